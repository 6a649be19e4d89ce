/*
 * Checks the line-by-line JSON form of a catalogue export, both written and read back, and the
 * JSON object reader on its own. An entry is built by the helper below, turned into one line by
 * AppendExportEntry and parsed again by ReadExportLine into an ExportLine, whose kind tells
 * header, entry and end apart. ReadExportLine returns an optional text: empty means the line was
 * taken, a value says what is wrong with it. That is why success is asserted with ASSERT_FALSE or
 * EXPECT_FALSE here.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cli/catalogue_json.h"
#include "cli/json_object.h"

namespace {

// Builds an entry by hand, without a catalogue. For an 8.3 entry the name is the bare base and the
// extension stands apart; for a full one the name holds everything.
fullcat::Entry Entry(std::string name, bool full, std::string ext, std::string date,
                     std::optional<names::Fingerprint> fingerprint = std::nullopt) {
  fullcat::Entry entry;
  entry.full = full;
  entry.extension = std::move(ext);
  // Must come before the name is moved from below. The base of a full name ends at its last ".",
  // so "Beach day 15.png" gives "Beach day 15" and ".profile" gives an empty base.
  entry.base = full ? name.substr(0, name.rfind('.')) : name;
  entry.name = std::move(name);
  entry.date = std::move(date);
  entry.fingerprint = fingerprint;
  return entry;
}

// Every entry's line reads back as the file name, date and fingerprint it was written from,
// whatever bytes its name holds and however large its numbers are.
TEST(CatalogueJson, AnEntryReadsBackExactlyAsItWasWritten) {
  // The limits of the unsigned and signed 64-bit fields, which a reader going through double would
  // round.
  const names::Fingerprint largest{std::numeric_limits<std::uint64_t>::max(),
                                   std::numeric_limits<std::int64_t>::min(),
                                   {0xffffffffffffffffu, 0x0123456789abcdefu}};
  const names::Fingerprint small{0, -1, {0, 1}};
  // fileName is the name with its extension, as the line is read back, and shown is the name the
  // catalogue lists. They differ for 8.3 entries alone: SUNSET.GIF is shown as SUNSET.
  struct Case {
    fullcat::Entry entry;
    std::string fileName, shown;
  };
  // The names cover what a JSON string must escape (quote, backslash, tab, \x01) and bytes that
  // are not valid UTF-8: a lone \xff, a \xc3 with no continuation byte, and the encoded surrogate
  // \xed\xa0\x80.
  const std::vector<Case> cases = {
      {Entry("SUNSET", false, "GIF", "12/25/26", small), "SUNSET.GIF", "SUNSET"},
      {Entry("NOEXT", false, "", "02/29/00"), "NOEXT", "NOEXT"},
      {Entry("Beach day 15.png", true, "png", "01/01/69", largest), "Beach day 15.png", "Beach day 15.png"},
      {Entry("café.déjà.vu.jpeg", true, "jpeg", "12/31/68"), "café.déjà.vu.jpeg", "café.déjà.vu.jpeg"},
      {Entry("tab\there \"q\" back\\slash\x7f\x01.jpg", true, "jpg", "03/06/96"),
       "tab\there \"q\" back\\slash\x7f\x01.jpg", "tab\there \"q\" back\\slash\x7f\x01.jpg"},
      {Entry("not utf8 \xff\xc3(\xed\xa0\x80.jpg", true, "jpg", "03/06/96"), "not utf8 \xff\xc3(\xed\xa0\x80.jpg",
       "not utf8 \xff\xc3(\xed\xa0\x80.jpg"},
      {Entry(".profile", true, "", "03/06/96"), ".profile", ".profile"},
  };
  for (const Case& c : cases) {
    std::string line;
    AppendExportEntry(line, c.entry);
    // The writer ends the line itself, while the reader is given it without the newline, so it is
    // taken off here. No other newline may be left, or one entry would span two lines.
    ASSERT_EQ(line.back(), '\n');
    line.pop_back();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    ExportLine read;
    std::optional<std::string> problem = ReadExportLine(line, read);
    ASSERT_FALSE(problem) << *problem << "\n" << line;
    EXPECT_EQ(read.kind, ExportLine::Kind::Entry);
    EXPECT_EQ(read.entry.name, c.fileName) << line;
    EXPECT_EQ(read.shown, c.shown) << line;
    EXPECT_EQ(read.entry.date, c.entry.date) << line;
    EXPECT_EQ(read.entry.fingerprint, c.entry.fingerprint) << line;
  }
}

TEST(CatalogueJson, TheFirstAndLastLinesAreKnownAndANewerFormatIsRefused) {
  std::string header, end;
  AppendExportHeader(header);
  AppendExportEnd(end);
  EXPECT_EQ(header, "{\"tavrolin_export\":1}\n");
  EXPECT_EQ(end, "{\"tavrolin_export_end\":true}\n");
  // One ExportLine is reused for the calls that follow, so each has to set kind anew.
  ExportLine read;
  EXPECT_FALSE(ReadExportLine(" { \"tavrolin_export\" : 1 , \"written_by\":\"x\" } ", read));
  EXPECT_EQ(read.kind, ExportLine::Kind::Header);
  EXPECT_FALSE(ReadExportLine("{\"tavrolin_export_end\":true}", read));
  EXPECT_EQ(read.kind, ExportLine::Kind::End);
  EXPECT_EQ(ReadExportLine("{\"tavrolin_export\":2}", read).value_or(""),
            "an export of format 2; this tavrolin-cli reads format 1");
}

// Members that a later version adds, of any kind, are passed over.
TEST(CatalogueJson, UnknownMembersOfAnyKindAreIgnored) {
  ExportLine read;
  // The unknown members include a fraction with an exponent, null and nested containers, so
  // passing over a value still means parsing all of its syntax. With an empty ext the file name is
  // the bare "A", without a dot.
  std::optional<std::string> problem = ReadExportLine(
      R"({"pictures":[{"hash":"ab","taken":null},[],{}],"kind":"8.3","name":"A","ext":"","stored_date":"01/02/03",)"
      R"("phash":-1.5e-3,"ok":false,"nested":{"a":{"b":[1,2,[3]]}}})",
      read);
  ASSERT_FALSE(problem) << *problem;
  EXPECT_EQ(read.entry.name, "A");
}

TEST(CatalogueJson, EveryBadLineSaysWhatIsWrong) {
  // Left without its closing brace, so that a case can append members before it adds "}".
  const std::string good = R"("kind":"full","name":"a b.jpg","ext":"jpg","stored_date":"01/02/03")";
  const std::string print = R"(,"size":1,"mtime_ns":2,"hash":"000102030405060708090a0b0c0d0e0f")";
  struct Case {
    std::string line, problem;
  };
  // Each problem is a part of the expected message. Numbers sit one past the limit:
  // 18446744073709551616 is 2^64 and 9223372036854775808 is 2^63. The hashes are one digit short,
  // or end in "g". The first 24 characters of good stop inside the name's string, after "a ",
  // which gives the unclosed string. Seventy "[" alone fail as no object, and nested in a member
  // they fail for depth.
  const std::vector<Case> cases = {
      {"", "not JSON: not a JSON object at byte 1"},
      {"[1]", "not JSON: not a JSON object at byte 1"},
      {"{" + good + "} x", "not JSON: more after the object at byte "},
      {"{" + good + ",\"kind\":\"full\"}", "not JSON: \"kind\" is given twice"},
      {"{" + good.substr(0, 24), "not JSON: a string is not closed"},
      {R"({"name":"a\ud800.jpg"})", "not JSON: a lone surrogate"},
      {R"({"name":"a\udc41.jpg"})", "not JSON: a lone surrogate"},
      {"{\"name\":\"a\xff.jpg\"}", "not JSON: a byte that is not UTF-8"},
      {"{\"name\":\"a\x01.jpg\"}", "not JSON: a control character in a string"},
      {R"({"x":01})", "not JSON: no \",\" or \"}\" after a member"},
      {std::string(70, '[') , "not JSON: not a JSON object"},
      {"{\"x\":" + std::string(70, '[') + std::string(70, ']') + "}", "not JSON: values nested too deep"},
      {R"({"kind":"full","ext":"jpg","stored_date":"01/02/03"})", "name is missing"},
      {R"({"kind":"photo","name":"a b.jpg","ext":"jpg","stored_date":"01/02/03"})", "kind is neither"},
      {R"({"kind":"full","name":5,"ext":"jpg","stored_date":"01/02/03"})", "name is not a string"},
      {R"({"kind":"full","name":"a b.jpg","ext":"jpg","stored_date":"2003-01-02"})",
       "stored_date is not a day written MM/DD/YY: \"2003-01-02\""},
      {R"({"kind":"full","name":"a b.jpg","ext":"jpg","stored_date":"02/29/01"})", "stored_date is not a day"},
      {"{" + good + R"(,"date":"2003-01-03"})", "date \"2003-01-03\" is not the day of stored_date \"01/02/03\""},
      {"{" + good + R"(,"size":1})", "a fingerprint needs size, mtime_ns and hash, all three"},
      {"{" + good + R"(,"size":1.5,"mtime_ns":2,"hash":"000102030405060708090a0b0c0d0e0f"})",
       "size is not a whole number"},
      {"{" + good + R"(,"size":18446744073709551616,"mtime_ns":2,"hash":"000102030405060708090a0b0c0d0e0f"})",
       "size is too large"},
      {"{" + good + R"(,"size":1,"mtime_ns":9223372036854775808,"hash":"000102030405060708090a0b0c0d0e0f"})",
       "mtime_ns is too large"},
      {"{" + good + R"(,"size":1,"mtime_ns":2,"hash":"000102030405060708090a0b0c0d0e0"})", "hash is not 32 hex"},
      {"{" + good + R"(,"size":1,"mtime_ns":2,"hash":"000102030405060708090a0b0c0d0e0g"})", "hash is not 32 hex"},
      {R"({"kind":"full","name":"a/b.jpg","ext":"jpg","stored_date":"01/02/03"})",
       "\"a/b.jpg\" is no file's name (not a file name)"},
      {R"({"kind":"full","name":"..","ext":"","stored_date":"01/02/03"})", "is no file's name"},
      {R"({"kind":"full","name":"","ext":"","stored_date":"01/02/03"})", "is no file's name (empty name)"},
      {R"({"kind":"full","name":")" + std::string(256, 'x') + R"(","ext":"","stored_date":"01/02/03"})",
       "(name over 255 bytes)"},
      {R"({"kind":"full","name":"a b.jpg","ext":"JPG","stored_date":"01/02/03"})",
       "ext \"JPG\" is not the extension of \"a b.jpg\""},
      {R"({"kind":"full","name":"SUNSET.GIF","ext":"GIF","stored_date":"01/02/03"})",
       "\"SUNSET.GIF\" is an 8.3 name, not a full one"},
      {R"({"kind":"8.3","name":"sunset","ext":"GIF","stored_date":"01/02/03"})", "is not an 8.3 name as stored"},
      {R"({"kind":"8.3","name":"SUNSET","ext":"JPEG","stored_date":"01/02/03"})", "is not an 8.3 name as stored"},
      {R"({"kind":"8.3","name":"A.B","ext":"","stored_date":"01/02/03"})", "is not an 8.3 name as stored"},
      {R"({"kind":"8.3","name":"LONGERNAME","ext":"","stored_date":"01/02/03"})", "is not an 8.3 name as stored"},
      {R"({"tavrolin_export":"1"})", "tavrolin_export is not a whole number"},
      {R"({"tavrolin_export_end":1})", "tavrolin_export_end is not true"},
  };
  ExportLine read;
  // The unspoiled line has to be accepted first; otherwise the cases below could fail for a fault
  // in the common part.
  ASSERT_FALSE(ReadExportLine("{" + good + print + "}", read));
  for (const Case& c : cases) {
    std::optional<std::string> problem = ReadExportLine(c.line, read);
    ASSERT_TRUE(problem) << c.line;
    EXPECT_NE(problem->find(c.problem), std::string::npos) << c.line << "\n" << *problem;
  }
}

TEST(JsonObject, EscapesAndSurrogatePairsAreDecodedToBytes) {
  JsonObject object;
  ASSERT_FALSE(ReadJsonObject(R"({"a":"\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00\udcff\u0000","b":-12,"c":true})", object));
  ASSERT_EQ(object.members.size(), 3u);
  EXPECT_EQ(object.Find("a")->text, std::string("\"\\/\b\f\n\r\t\xc3\xa9\xf0\x9f\x98\x80\xff\0", 16));
  EXPECT_EQ(object.Find("b")->kind, JsonValue::Kind::Integer);
  // An integer keeps its digits as text, so nothing is lost before its range is judged.
  EXPECT_EQ(object.Find("b")->text, "-12");
  EXPECT_TRUE(object.Find("c")->boolean);
  EXPECT_EQ(object.Find("d"), nullptr);
}

}  // namespace
