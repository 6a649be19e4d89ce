/*
 * Runs fnsplit on typed file specifications and checks the parts it puts in a defform, the uncut
 * name it returns and the limit of the folder field.
 */
#include "shell/fnsplit.h"

#include <gtest/gtest.h>

namespace {

TEST(Fnsplit, SplitsATypedSpecificationIntoItsParts) {
  struct Case {
    const char* filespec;
    const char *drive, *dir, *name, *ext;
  } cases[] = {
      {"PHOTO", "", "", "PHOTO", ""},
      {"*.JPG", "", "", "*", ".JPG"},
      {"\\PICS\\", "", "\\PICS\\", "", ""},
      {"D:", "D:", "", "", ""},
      {"   ", "", "", "", ""},
      {"  C:\\TAVRO\\PICS\\A.TXT  ", "C:", "\\TAVRO\\PICS\\", "A", ".TXT"},
      {"C:FOO", "C:", "", "FOO", ""},
      {"/SRV/PICS/X", "", "/SRV/PICS/", "X", ""},
      {"\\A.B\\C", "", "\\A.B\\", "C", ""},
      {"A.B.C", "", "", "A.B", ".C"},
      {"LONGFILENAME.JPEG", "", "", "LONGFILE", ".JPE"},
      {":X", "", "", ":X", ""},
      {"X", "", "", "X", ""},
  };
  // In \A.B\C the dot belongs to the folder and starts no extension; in A.B.C the last dot counts,
  // unlike in FileNameToRecord, which cuts at the first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filespec);
    defform parts{};
    fnsplit(c.filespec, parts);
    EXPECT_STREQ(parts.drive, c.drive);
    EXPECT_STREQ(parts.dir, c.dir);
    EXPECT_STREQ(parts.name, c.name);
    EXPECT_STREQ(parts.ext, c.ext);
  }
}

TEST(Fnsplit, ReturnsTheNamePartWholeAsTyped) {
  defform parts{};
  EXPECT_EQ(fnsplit("C:\\PICS\\HOLIDAY2024.JPG", parts), "HOLIDAY2024");
  EXPECT_STREQ(parts.name, "HOLIDAY2");
  EXPECT_EQ(fnsplit("\\PICS\\", parts), "");
}

TEST(Fnsplit, CutsAFolderPartTooLongForItsField) {
  // With its two backslashes the folder part has kPathWidth + 12 characters; the field keeps
  // kPathWidth - 1, and the name behind it is still found.
  const std::string filespec = "\\" + std::string(kPathWidth + 10, 'A') + "\\NAME";
  defform parts{};
  fnsplit(filespec, parts);
  EXPECT_EQ(std::string(parts.dir).size(), static_cast<std::size_t>(kPathWidth - 1));
  EXPECT_STREQ(parts.name, "NAME");
}

}  // namespace
