#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/dates.h"
#include "cli/escaping.h"
#include "cli/report.h"

namespace {

using namespace std::string_literals;

TEST(CliEscaped, LeavesNoTabOrLineBreakAndKeepsEveryOtherByte) {
  struct Case {
    std::string text;
    const char* escaped;
  } cases[] = {
      {"Beach day 15.png", "Beach day 15.png"},             // blanks and dots as they are
      {"caf\xC3\xA9 \xC3\xBC", "caf\xC3\xA9 \xC3\xBC"},     // so are UTF-8 letters
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {"back\\slash", "back\\\\slash"},                     // so that "\t" in a name stays two bytes
      {"\x01\x1f\x7f"s, "\\x01\\x1f\\x7f"},
      {"nul\0end"s, "nul\\x00end"},
      {"\xff\xfe", "\xff\xfe"},                             // not UTF-8, but no control byte either
      // Long runs, with the bytes to escape at every place of an 8-byte word.
      {"/media/card/DCIM/100CANON/IMG_0001.JPG", "/media/card/DCIM/100CANON/IMG_0001.JPG"},
      {"0123456\t89abcdef\\hijklmn\x7fpqrstuvwxyz\n", "0123456\\t89abcdef\\\\hijklmn\\x7fpqrstuvwxyz\\n"},
      {"\x1f" "1234567" "\x80\x9f\xa0\xff" "abcd" "\x19", "\\x1f1234567\x80\x9f\xa0\xff" "abcd\\x19"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Escaped(c.text), c.escaped) << c.escaped;
}

std::string Json(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

TEST(CliJsonString, KeepsUtf8AndWritesEveryOtherByteSoThatItComesBack) {
  struct Case {
    std::string text;
    const char* json;
  } cases[] = {
      {"Beach day 15.png", R"("Beach day 15.png")"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xB7\""},
      {"q\"b\\", R"("q\"b\\")"},
      {"a\tb\nc\r\b\f", R"("a\tb\nc\r\b\f")"},
      {"\x01\x7f\0"s, R"("\u0001\u007f\u0000")"},
      // Bytes that are not UTF-8: a stray continuation byte, a cut sequence, an overlong form, a
      // surrogate, and a code point past U+10FFFF.
      {"\x80", R"("\udc80")"},
      {"\xC3", R"("\udcc3")"},
      {"\xC3" "A", R"("\udcc3A")"},
      {"\xC0\x80", R"("\udcc0\udc80")"},
      {"\xED\xA0\x80", R"("\udced\udca0\udc80")"},
      {"\xF4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
  };
  for (const Case& c : cases) EXPECT_EQ(Json(c.text), c.json) << c.json;
}

TEST(CliIsoDate, GivesTheCenturyOfPosixAndNothingForNoDay) {
  struct Case {
    const char* stored;
    const char* iso;  // nullptr: no day
  } cases[] = {
      {"12/25/26", "2026-12-25"}, {"03/06/96", "1996-03-06"}, {"01/01/68", "2068-01-01"},
      {"12/31/69", "1969-12-31"}, {"02/29/00", "2000-02-29"}, {"12/35/26", nullptr},
      {"02/29/01", nullptr},      {"1/2/2026", nullptr},      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> iso = IsoDate(c.stored);
    EXPECT_EQ(iso.has_value(), c.iso != nullptr) << c.stored;
    if (iso && c.iso) {
      EXPECT_EQ(*iso, c.iso);
    }
  }
}

TEST(CliReport, WritesTheSameRecordInEachForm) {
  const std::string name = "T\tB", path = "card/t\tb.jpg";
  struct Case {
    OutputFormat format;
    std::string written;
  } cases[] = {
      {OutputFormat::Lines, "skipped\tT\\tB\tname over 8 characters\tcard/t\\tb.jpg\n7\n"},
      // -0: the path raw, every other field still escaped, so that only the path can hold a tab.
      {OutputFormat::Nul, "skipped\tT\\tB\tname over 8 characters\tcard/t\tb.jpg\0" "7\0"s},
      {OutputFormat::Json,
       R"({"outcome":"skipped","name":"T\tB","reason":"name over 8 characters","path":"card/t\tb.jpg"})"
       "\n"
       R"({"count":7})"
       "\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    Report report(out, c.format);
    report.Write({Field::Text("outcome", "skipped"), Field::Text("name", name),
                  Field::Text("reason", "name over 8 characters"), Field::Path(path)});
    report.Write({Field::Number("count", 7)});
    EXPECT_EQ(out.str(), c.written);
  }
}

}  // namespace
