#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/catalogue.h"
#include "cli/dates.h"
#include "cli/names.h"

namespace {

TEST(CliNameOfFile, MakesTheNameAsTheAddFilesDialogDoes) {
  struct Case {
    const char* file;
    const char* picid;
    const char* ext;
    const char* problem;
  } cases[] = {
      {"/srv/pics/sunset.gif", "SUNSET", "GIF", nullptr},
      {"photo.jpeg", "PHOTO", "JPE", nullptr},         // extensions are cut to 3
      {"a.b.c", "A", "B.C", nullptr},                  // the name ends at the first "."
      {"README", "README", "", nullptr},
      {"notes.", "NOTES", "", nullptr},
      {"pics/ABCDEFGH.png", "ABCDEFGH", "PNG", nullptr},
      {"Mixed.Case", "MIXED", "CAS", nullptr},
      {"\xC3\xA4rger.gif", "\xC3\xA4RGER", "GIF", nullptr},  // only a to z change case
      {"abcdefghi.png", "ABCDEFGHI", "PNG", "name over 8 characters"},  // never cut
      {".bashrc", "", "BAS", "empty name"},
      {"pics/", "", "", "empty name"},
      {"", "", "", "empty name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CatalogueName name = NameOfFile(c.file);
    EXPECT_EQ(name.shown, c.picid);
    if (c.problem) {
      ASSERT_NE(name.problem, nullptr);
      EXPECT_STREQ(name.problem, c.problem);
    } else {
      EXPECT_EQ(name.problem, nullptr) << name.problem;
      EXPECT_STREQ(name.record.picid, c.picid);
      EXPECT_STREQ(name.record.ext, c.ext);
    }
  }
}

TEST(CliNameOf, KeepsThePathInTheName) {
  CatalogueName name = NameOf("a/b.gif");
  EXPECT_EQ(name.problem, nullptr);
  EXPECT_STREQ(name.record.picid, "A/B");
  EXPECT_STREQ(name.record.ext, "GIF");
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
