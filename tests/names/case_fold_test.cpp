// Simple case folding: the table made from CaseFolding.txt agrees with ICU's simple folding for
// every code point, bad UTF-8 bytes stay letters of their own, and the key sorts as old records.

#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "names/case_fold.h"

namespace {

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

TEST(CaseFold, FoldsLettersOfEveryScriptOneToOne) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"CAFÉ", "café"},
      {"café", "café"},
      {"IMG_20230103_215292.JPG", "img_20230103_215292.jpg"},
      {"\u212A", "k"},          // KELVIN SIGN
      {"\u017F", "s"},          // LATIN SMALL LETTER LONG S
      {"ΣΟΦΟΣ σοφος", "σοφοσ σοφοσ"},  // final sigma folds to sigma
      {"\u1E9E", "ß"},          // capital sharp s: the simple mapping, never "ss"
      {"ß", "ß"},
      {"\u0130", "\u0130"},     // I with dot above has only full and Turkic foldings
      {"\U00010400", "\U00010428"},  // Deseret, four bytes each
      {"ÅNGSTRÖM \u212B", "ångström å"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names::FoldCase(c.text), c.folded) << c.text;
  }
}

TEST(CaseFold, EveryCodePointAgreesWithIcuAndFoldsOnceForAll) {
  const std::string icu_version = [] {
    UVersionInfo version;
    u_getUnicodeVersion(version);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(version, text);
    return std::string(text);
  }();
  // ICU writes "15.0" where the data file says "15.0.0".
  const bool same_unicode = std::string(names::CaseFoldingVersion()).starts_with(icu_version);
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (IsSurrogate(c)) continue;
    const char32_t folded = names::FoldCodePoint(c);
    ASSERT_EQ(std::uint32_t{names::FoldCodePoint(folded)}, std::uint32_t{folded}) << std::hex << std::uint32_t{c};
    ASSERT_EQ(names::FoldCase(Utf8(c)), Utf8(folded)) << std::hex << std::uint32_t{c};
    if (same_unicode) {
      ASSERT_EQ(std::uint32_t{folded}, static_cast<std::uint32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)))
          << std::hex << std::uint32_t{c};
    }
  }
  if (!same_unicode) {
    GTEST_SKIP() << "ICU has Unicode " << icu_version << ", the table " << names::CaseFoldingVersion();
  }
}

TEST(CaseFold, BadBytesAreLettersOfTheirOwnAndStayAsTheyAre) {
  const struct {
    std::string text;
    std::size_t letters;
    std::string folded;
  } cases[] = {
      {"\xC3", 1, "\xC3"},                       // a lead byte at the end
      {"\xC3" "A", 2, "\xC3" "a"},               // never joined with the letter after it
      {"\xE2\x84" "K", 3, "\xE2\x84" "k"},       // a cut Kelvin sign: two bad bytes and a K
      {"\xC0\xAF", 2, "\xC0\xAF"},               // overlong "/"
      {"\xED\xA0\x80", 3, "\xED\xA0\x80"},       // a surrogate
      {"\xF4\x90\x80\x80", 4, "\xF4\x90\x80\x80"},  // past U+10FFFF
      {"\x80" "É", 2, "\x80" "é"},               // a lone continuation byte, then a valid letter
      {"É\xFF" "É", 3, "é\xFF" "é"},
      {"caf\xC9", 4, "caf\xC9"},                 // Latin-1 É, as an old system may have written it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names::LetterCount(c.text), c.letters) << c.text;
    const std::string folded = names::FoldCase(c.text);
    EXPECT_EQ(folded, c.folded) << c.text;
    EXPECT_EQ(names::LetterCount(folded), c.letters) << c.text;
    EXPECT_EQ(names::FoldCase(folded), folded) << c.text;
  }
}

TEST(CaseFold, LengthIsCountedInLetters) {
  EXPECT_EQ(names::LetterCount(""), 0u);
  EXPECT_EQ(names::LetterCount("cafébars"), 8u);  // nine bytes
  EXPECT_EQ(names::LetterCount("\U0001F4F7.jpg"), 5u);
}

TEST(CaseFold, KeysOfUpperCaseAsciiAreTheTextItselfAndFoldAlikeTextsMeet) {
  for (const char* upper : {"IMG_2023", "A", "AB!", "~{}", "0123ABCD", "DSC01513"}) {
    EXPECT_EQ(names::FoldKey(upper), upper);
  }
  EXPECT_EQ(names::FoldKey("img_2023"), "IMG_2023");
  EXPECT_EQ(names::FoldKey("café"), names::FoldKey("CAFÉ"));
  EXPECT_EQ(names::FoldKey("café"), "CAF\u00E9");
  EXPECT_EQ(names::FoldKey("\u212Aelvin"), "KELVIN");
  EXPECT_EQ(names::FoldKey("\u017Fun"), "SUN");
  EXPECT_NE(names::FoldKey("cafe"), names::FoldKey("café"));
  // Upper-case ASCII sorts by byte, "_" (5F) after "A" (41), as the old records do; a fold to
  // lower case alone would put "_" before "a".
  EXPECT_LT(names::FoldKey("a"), names::FoldKey("_"));
}

TEST(CaseFold, TheTableNamesItsUnicodeVersion) {
  const std::string version(names::CaseFoldingVersion());
  EXPECT_FALSE(version.empty());
  EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
}

}  // namespace
