/*
 * Exercises the conversions from file names and typed patterns to the fixed-width fields of a
 * recform. FileNameToRecord and PatternToRecord fill picid and ext, while TypedFullName builds a
 * whole name that no field width limits. StampRecord then sets the date and clears the two
 * integers. The date tests read the clock in local time, so one of them pins TZ for the whole
 * process and must put it back.
 */
#include "shell/fcprec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/kernel/clock.h"
#include "platform/kernel/lstr.h"
#include "shell/upcase.h"

namespace {

TEST(FileNameToRecord, CutsAtTheFirstDotAndKeepsAtMostThreeExtensionCharacters) {
  struct Case {
    const char* name;
    const char *picid, *ext;
  } cases[] = {
      {"PHOTO.JPG", "PHOTO", "JPG"}, {"README", "README", ""}, {"A.B.C", "A", "B.C"},
      {"PHOTO.JPEG", "PHOTO", "JPE"}, {"ABCDEFGH.X", "ABCDEFGH", "X"}, {"A.", "A", ""},
  };
  // In A.B.C the first dot ends picid, and the rest, B.C, just fits the three characters of ext;
  // PHOTO.JPEG loses its last E.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recform rec{};
    ASSERT_TRUE(FileNameToRecord(c.name, rec));
    EXPECT_STREQ(rec.picid, c.picid);
    EXPECT_STREQ(rec.ext, c.ext);
  }
}

TEST(FileNameToRecord, RefusesABaseNameThatIsEmptyOrLongerThanEight) {
  for (const char* name : {"ABCDEFGHI.JPG", "HOLIDAY2024", "", ".X"}) {
    SCOPED_TRACE(name);
    recform rec{};
    // A marker put in beforehand shows that a refusal leaves picid as it was: ABCDEFGHI has nine
    // characters, and .X has none before its dot.
    lstrcpyn(rec.picid, "KEPT");
    EXPECT_FALSE(FileNameToRecord(name, rec));
    EXPECT_STREQ(rec.picid, "KEPT");
  }
}

TEST(PatternToRecord, TakesTheExtensionPatternWithoutItsDot) {
  defform pattern{};
  lstrcpyn(pattern.name, "PHOTO");
  lstrcpyn(pattern.ext, ".*");
  recform rec{};
  PatternToRecord(pattern, rec);
  EXPECT_STREQ(rec.picid, "PHOTO");
  EXPECT_STREQ(rec.ext, "*");
  lstrcpyn(pattern.ext, ".JPG");
  PatternToRecord(pattern, rec);
  EXPECT_STREQ(rec.ext, "JPG");
  // The record is reused, so an empty pattern must overwrite the JPG left by the step before.
  lstrcpyn(pattern.ext, "");
  PatternToRecord(pattern, rec);
  EXPECT_STREQ(rec.ext, "");
}

TEST(TypedFullName, KeepsTheSpellingAndTakesThePatternsExtensionWhenItHasNone) {
  struct Case {
    const char *typed, *pattern, *name;
  } cases[] = {
      {"abcdefghij", ".gif", "abcdefghij.gif"},
      {"Holiday 2024", ".Jpeg", "Holiday 2024.Jpeg"},    // the extension whole, as typed
      {"abcdefghij.png", ".png", "abcdefghij.png"},      // its own extension
      {"a.b.c", ".gif", "a.b.c"},
      {"abcdefghij.", ".gif", "abcdefghij."},            // an empty extension is its own
      {".thumbnails", ".png", ".thumbnails.png"},        // a leading dot is no extension
      {"abcdefghij", ".*", "abcdefghij"},                // a wildcard is no extension
      {"abcdefghij", ".jp?", "abcdefghij"},
      {"abcdefghij", ".", "abcdefghij"},
      {"abcdefghij", "", "abcdefghij"},
  };
  for (const Case& c : cases) EXPECT_EQ(TypedFullName(c.typed, c.pattern), c.name) << c.typed << " " << c.pattern;
}

std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[9];
  std::strftime(date, sizeof date, "%m/%d/%y", &local);
  return date;
}

TEST(StampRecord, DatesTodayAndZeroesTheReservedFields) {
  recform rec{};
  // Nonzero values come first, since the record starts zeroed and the checks would pass even if
  // StampRecord wrote nothing.
  rec.p1 = 7;
  rec.p2 = -1;
  // Midnight may pass during the call, so the day is taken on both sides and the stamp may match
  // either.
  const std::string before = Today();
  StampRecord(rec);
  const std::string after = Today();
  EXPECT_TRUE(rec.date == before || rec.date == after) << rec.date;
  EXPECT_EQ(std::string(rec.date).size(), 8u);
  EXPECT_EQ(rec.date[2], '/');
  // Copies: the record is packed, and a reference to its integers would be misaligned.
  const std::int32_t p1 = rec.p1, p2 = rec.p2;
  EXPECT_EQ(p1, 0);
  EXPECT_EQ(p2, 0);
}

// Today is the host clock's, in local time, with two digits of the year.
TEST(StampRecord, DatesByTheHostClockAcrossCenturies) {
  struct FixedClock final : HostClock {
    std::time_t now = 0;
    std::time_t Now() override { return now; }
  } clock;
  const char* zone = std::getenv("TZ");
  // Copied because a later setenv may invalidate the pointer that getenv returned.
  const std::string saved = zone ? zone : "";
  setenv("TZ", "UTC0", 1);
  // localtime_r need not look at TZ again by itself, so tzset follows each change of the variable.
  tzset();
  struct Case {
    std::time_t now;
    const char* date;
  } cases[] = {{946641599, "12/31/99"},   // 1999-12-31 11:59:59
               {946728000, "01/01/00"},   // 2000-01-01 12:00:00
               {1772323199, "02/28/26"},  // 2026-02-28 23:59:59
               {1772323200, "03/01/26"}};
  {
    ScopedClock fixed(clock);
    for (const Case& c : cases) {
      clock.now = c.now;
      recform rec{};
      StampRecord(rec);
      EXPECT_STREQ(rec.date, c.date) << c.now;
    }
  }
  // A TZ that was not set is removed, since an empty value is not the same as none.
  if (zone) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

TEST(UpperCase, ChangesOnlyTheLettersAToZ) {
  std::string text = "photo_1.jpg caf\xC3\xA9 [x]";
  UpperCase(text.data());
  EXPECT_EQ(text, "PHOTO_1.JPG CAF\xC3\xA9 [X]");
}

}  // namespace
