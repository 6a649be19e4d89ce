// Which texts of the name edit go by the key rule and which are taken whole as full names.

#include "shell/typedname.h"
#include "tests/support/typed_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(TypedNameTest, AFullNameIsTakenWholeAndEverythingElseByTheKeyRule) {
  for (const typed_names::Case& c : typed_names::kCases) {
    SCOPED_TRACE(c.text);
    const std::optional<TypedLookup> lookup = LookupOfTypedText(c.text, EmptyText::Blank);
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->whole, c.whole);
    EXPECT_EQ(lookup->name, c.name);
  }
  struct Case {
    std::string_view text;
    bool whole;
    const char* name;
  } more[] = {
      {std::string_view("ab\0cdefghijk", 12), false, "AB"},  // the text ends at a zero byte
      {"\xE2\x84\xAA", false, "K"},                        // the Kelvin sign is the 8.3 name K
      {"caf\xC3\xA9", true, "caf\xC3\xA9"},                 // 4 letters, one outside ASCII
      {"A B", true, "A B"},                                  // a blank
      {"DSC00001 (copy)", true, "DSC00001 (copy)"},
      {".thumbnails", true, ".thumbnails"},
  };
  for (const Case& c : more) {
    SCOPED_TRACE(std::string(c.text));
    const std::optional<TypedLookup> lookup = LookupOfTypedText(c.text, EmptyText::Blank);
    ASSERT_TRUE(lookup);
    EXPECT_EQ(lookup->whole, c.whole);
    EXPECT_EQ(lookup->name, c.name);
  }
  EXPECT_FALSE(LookupOfTypedText("", EmptyText::Refuse));
  EXPECT_FALSE(LookupOfTypedText(std::string_view("\0x", 2), EmptyText::Refuse));
}

}  // namespace
