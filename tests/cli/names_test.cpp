#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/catalogue.h"
#include "cli/dates.h"
#include "cli/names.h"
#include "names/catalogue_name.h"

namespace {

TEST(CliNameOfFile, AnEightThreeNameIsItsPicidAndEveryOtherNameIsWhole) {
  struct Case {
    const char* file;
    const char* shown;
    names::NameKind kind;
    const char* problem;
  } cases[] = {
      // 8.3 names, shown as the Add Files dialog stores them.
      {"/srv/pics/sunset.gif", "SUNSET", names::NameKind::EightThree, nullptr},
      {"photo.jpeg", "PHOTO", names::NameKind::EightThree, nullptr},  // the record keeps JPE
      {"README", "README", names::NameKind::EightThree, nullptr},
      {"notes.", "NOTES", names::NameKind::EightThree, nullptr},
      {"pics/ABCDEFGH.png", "ABCDEFGH", names::NameKind::EightThree, nullptr},
      // Full names, whole and in their own spelling: never cut, never merged with another.
      {"/card/IMG_20230103_215292.jpg", "IMG_20230103_215292.jpg", names::NameKind::Full, nullptr},
      {"PXL_20240601_101112345.jpg", "PXL_20240601_101112345.jpg", names::NameKind::Full, nullptr},
      {"IMG-20241213-WA0013.jpeg", "IMG-20241213-WA0013.jpeg", names::NameKind::Full, nullptr},
      {"Beach day 15.png", "Beach day 15.png", names::NameKind::Full, nullptr},
      {"caf\xC3\xA9.jpg", "caf\xC3\xA9.jpg", names::NameKind::Full, nullptr},
      {"a.b.c.jpeg", "a.b.c.jpeg", names::NameKind::Full, nullptr},  // not A, which a.jpg is
      {"abcdefghi.png", "abcdefghi.png", names::NameKind::Full, nullptr},
      {".bashrc", ".bashrc", names::NameKind::Full, nullptr},
      // Nothing a file can be named.
      {"pics/", "", names::NameKind::Full, "empty name"},
      {"", "", names::NameKind::Full, "empty name"},
      {"pics/..", "..", names::NameKind::Full, "not a file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FileName name = NameOfFile(c.file);
    EXPECT_EQ(name.shown, c.shown);
    if (c.problem) {
      ASSERT_NE(name.problem, nullptr);
      EXPECT_STREQ(name.problem, c.problem);
    } else {
      EXPECT_EQ(name.problem, nullptr) << name.problem;
      EXPECT_EQ(name.split.kind, c.kind);
    }
  }
  EXPECT_STREQ(NameOfFile("pics/" + std::string(256, 'a')).problem, "name over 255 bytes");
}

TEST(CliSearchKey, TakesEightCharactersThenCutsAtTheFirstDot) {
  struct Case {
    const char* text;
    const char* key;
  } cases[] = {
      {"sunset.gif", "SUNSET"},
      {"ABCDEFGHIJ", "ABCDEFGH"},
      {"abcdefgh.ij", "ABCDEFGH"},
      {"sunsetxy.gif", "SUNSETXY"},
      {".gif", ""},
      {"", " "},  // an empty text searches for a blank
  };
  for (const Case& c : cases) EXPECT_EQ(SearchKey(c.text), c.key) << c.text;
}

TEST(CliTypedName, AnEightThreeNameGoesByItsPicidAndAnyOtherIsTakenWhole) {
  struct Case {
    const char* text;
    const char* asked;
  } cases[] = {
      {"sunset.gif", "SUNSET"},
      {"abcdefgh.ij", "ABCDEFGH"},
      {"sun", "SUN"},
      {"", " "},                      // the Search dialog's blank
      {"ABCDEFGHIJ", "ABCDEFGHIJ"},   // never cut to another file's ABCDEFGH
      {"a.b.c", "a.b.c"},             // never A
      {"Beach day 15.png", "Beach day 15.png"},
      {"\xE2\x84\xAA", "K"},          // the Kelvin sign folds to the 8.3 name K
  };
  for (const Case& c : cases) EXPECT_EQ(TypedName(c.text), c.asked) << c.text;
}

TEST(CliStoredField, StopsAtTheWidthWhenThereIsNoTerminator) {
  const char full[4] = {'A', 'B', 'C', 'D'};
  EXPECT_EQ(StoredField(full, sizeof full), "ABCD");
  EXPECT_EQ(StoredField("AB\0D", 4), "AB");
}

TEST(CliIsCatalogueDate, TakesRealDaysWrittenMmDdYy) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"03/06/96", true},  {"12/31/99", true},   {"01/01/00", true},  {"02/29/96", true},
      {"02/29/00", true},  {"02/29/97", false},  {"02/30/96", false}, {"04/31/96", false},
      {"13/01/96", false}, {"00/10/96", false},  {"01/00/96", false}, {"1/6/96", false},
      {"03-06-96", false}, {"03/06/1996", false}, {"0a/06/96", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCatalogueDate(c.text), c.valid) << c.text;
}

TEST(CliHostFolder, IsAbsoluteWithoutATrailingSlash) {
  EXPECT_EQ(HostFolder("/srv/cat/"), "/srv/cat");
  // Nothing else changes: ".." after a link leads where the system says, not where the text does.
  EXPECT_EQ(HostFolder("/srv/./pics/../cat"), "/srv/./pics/../cat");
  EXPECT_EQ(HostFolder("a\\B"), (std::filesystem::current_path() / "a\\B").string());
  EXPECT_EQ(HostFolder("/"), "/");
  EXPECT_EQ(HostFolder("cat"), (std::filesystem::current_path() / "cat").string());
}

}  // namespace
