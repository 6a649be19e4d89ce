// The key rule alone: from the text of the name edit to the key the store is asked about.

#include "shell/keyrule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

TEST(KeyRuleTest, TurnsTheTextIntoTheKey) {
  struct Case {
    std::string_view text;
    const char* key;
  } cases[] = {
      {"SUNSET", "SUNSET"},
      {"sunset.gif", "SUNSET"},       // upper case, cut at the "."
      {"SUNSET.GIF", "SUNSET"},
      {"ABCDEFGHIJ", "ABCDEFGH"},     // the first 8 characters only
      {"ABCDEFGH.I", "ABCDEFGH"},     // the "." is past them
      {"ABCDEFG.IJ", "ABCDEFG"},
      {".GIF", ""},                   // a leading "." gives the empty key
      {".", ""},
      {"a.b.c", "A"},                 // the first "." cuts
      {"", " "},                      // an empty text looks for a single blank
      {" x", " X"},
      {"az`{@[", "AZ`{@["},           // only a to z change
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9"},  // other bytes stay as they are
      {std::string_view("ab\0cd", 5), "AB"},     // the text ends at a zero byte
      {std::string_view("\0ab", 3), " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    char picid[9];
    std::memset(picid, '#', sizeof picid);
    ASSERT_TRUE(KeyRule(c.text, EmptyText::Blank, picid));
    EXPECT_STREQ(picid, c.key);
  }
}

TEST(KeyRuleTest, RefusesAnEmptyTextOnlyWhenAskedTo) {
  char picid[9] = "UNTOUCH";
  EXPECT_FALSE(KeyRule("", EmptyText::Refuse, picid));
  EXPECT_STREQ(picid, "UNTOUCH");
  EXPECT_TRUE(KeyRule(".", EmptyText::Refuse, picid));  // not empty: the empty key
  EXPECT_STREQ(picid, "");
  EXPECT_TRUE(KeyRule("tree", EmptyText::Refuse, picid));
  EXPECT_STREQ(picid, "TREE");
}

}  // namespace
