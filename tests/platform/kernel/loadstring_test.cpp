/*
 * Walks the whole string table first and then reads single entries through LoadString, so that the
 * ids, prefixes and longest length are fixed separately from the copying into a caller's buffer.
 */
#include "platform/kernel/loadstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "resources/stringtable.h"

namespace {

TEST(LoadString, HoldsExactlyTheCatalogueTexts) {
  const std::set<unsigned> ids = {1, 2, 3, 5, 10, 11, 12, 13, 14, 15, 16, 17, 20, 21, 32, 33, 34, 35};
  std::set<unsigned> seen;
  std::size_t longest = 0;
  for (const StringResource& entry : StringTable()) {
    seen.insert(entry.id);
    std::string text = entry.text;
    longest = std::max(longest, text.size());
    char code[8];
    std::snprintf(code, sizeof code, "%03u ", entry.id);
    // Offset 3 skips the three-letter prefix. For entry 5 the four characters compared are "005 ",
    // so the blank after the number is part of the rule.
    EXPECT_EQ(text.substr(3, 4), code) << "the code's digits equal the number: " << text;
    EXPECT_TRUE(text.rfind("FCP", 0) == 0 || text.rfind("INF", 0) == 0) << text;
  }
  EXPECT_EQ(seen, ids);
  EXPECT_EQ(longest, 43u);

  char buffer[80];
  EXPECT_EQ(LoadString(0, 21, buffer, sizeof buffer), 28);
  EXPECT_STREQ(buffer, "INF021 drive does not exist ") << "trailing blank kept";
  EXPECT_EQ(LoadString(0, 15, buffer, sizeof buffer), 28);
  EXPECT_STREQ(buffer, "INF015 memory allocte failed") << "spelling kept";
}

TEST(LoadString, UnknownNumbersGiveNothingAndLongTextsAreCut) {
  char buffer[10] = "junk";
  EXPECT_EQ(LoadString(0, 4, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  // Ten bytes hold nine characters and the terminator, and the result is the count copied, not the
  // full length of the text.
  EXPECT_EQ(LoadString(0, 5, buffer, sizeof buffer), 9);
  EXPECT_STREQ(buffer, "FCP005 er");
}

}  // namespace
