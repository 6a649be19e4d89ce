// Which texts of the name edit go by the key rule and which are taken whole as full names.

#include "app/typedname.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(TypedNameTest, AFullNameIsTakenWholeAndEverythingElseByTheKeyRule) {
  struct Case {
    std::string_view text;
    bool whole;
    const char* name;  // what is looked up
  } cases[] = {
      {"SUNSET", false, "SUNSET"},
      {"sunset.gif", false, "SUNSET"},                // an 8.3 file name: the key rule, as ever
      {"ABCDEFGH.JPEG", false, "ABCDEFGH"},           // an 8.3 name's extension is cut to 3 anyway
      {"", false, " "},                               // a single blank
      {".GIF", false, ""},                            // the empty key
      {"..", false, ""},
      {"ABCDEFGHIJ", true, "ABCDEFGHIJ"},             // never cut to ABCDEFGH
      {"DSC00001 (copy)", true, "DSC00001 (copy)"},
      {"a.b.c", true, "a.b.c"},                       // several dots: not the name A
      {"A B", true, "A B"},                           // a blank
      {"caf\xC3\xA9", true, "caf\xC3\xA9"},           // 4 letters, one outside ASCII
      {".thumbnails", true, ".thumbnails"},           // past 8 letters, whatever it is
      {std::string_view("ab\0cdefghijk", 12), false, "AB"},  // the text ends at a zero byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const std::optional<TypedLookup> lookup = LookupOfTypedText(c.text, EmptyText::Blank);
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->whole, c.whole);
    EXPECT_EQ(lookup->name, c.name);
  }
  EXPECT_FALSE(LookupOfTypedText("", EmptyText::Refuse));
}

}  // namespace
