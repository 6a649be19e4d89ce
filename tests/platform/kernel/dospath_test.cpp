#include "platform/kernel/dospath.h"

#include <gtest/gtest.h>

#include "tests/support/temp_home.h"

namespace {

TEST(DosPath, MapsDrivesFoldersAndSeparators) {
  TempHome home;
  home.mkdir("Pics/Sub");
  const std::string h = home.path().string();
  struct Case {
    const char* dos;
    std::string host;
  } cases[] = {
      {"C:\\tavro\\compfile.dat", h + "/tavro/compfile.dat"},
      {"c:\\tavro\\compfile.dat", h + "/tavro/compfile.dat"},
      {"\\tavro\\TAVRO.INI", h + "/tavro/TAVRO.INI"},
      {"C:", h},
      {"C:\\", h},
      {"C:\\tavro\\", h + "/tavro/"},
      {"C:\\tavro\\\\compfile.dat", h + "/tavro/compfile.dat"},  // a Homedir with a trailing backslash
      {"Z:\\etc", "/etc"},
      {"/srv/no-such-pics/a.jpg", "/srv/no-such-pics/a.jpg"},
      {"/srv/x\\TAVROLIN.INI", "/srv/x/TAVROLIN.INI"},
      {"C:\\PICS\\sub\\new.jpg", h + "/Pics/Sub/new.jpg"},  // typed upper case finds the folders
      {"zekhelp.hlp", "zekhelp.hlp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dos);
    auto host = HostPath(c.dos);
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(*host, c.host);
  }
}

TEST(DosPath, PrefersAnExactMatchAndOtherwiseTheFirstInByteOrder) {
  TempHome home;
  home.mkdir("pics");
  home.mkdir("PICS");
  home.mkdir("Pics");
  const std::string h = home.path().string();
  EXPECT_EQ(*HostPath("C:\\pics"), h + "/pics");
  EXPECT_EQ(*HostPath("C:\\Pics"), h + "/Pics");
  EXPECT_EQ(*HostPath("C:\\pICS"), h + "/PICS");
}

TEST(DosPath, UnmappedDrivesHaveNoHostPath) {
  TempHome home;
  EXPECT_FALSE(HostPath("Q:\\x").has_value());
  EXPECT_FALSE(DriveFolder('q').has_value());
  EXPECT_EQ(MappedDrives(), "CZ");
}

TEST(DosPath, DriveLettersComeFromTheDrivesSection) {
  TempHome home;
  std::string usb = home.mkdir("media/usb");
  std::string ini = home.write(".config/tavrolin/TAVROLIN.INI",
                               "[TavroLin]\nhomedir=C:\\tavro\n[drives]\nd = " + usb +
                                   "\nZ=\nlong=/ignored\n");
  LoadDriveMap(ini.c_str());
  EXPECT_EQ(MappedDrives(), "CD") << "an empty value takes a letter away; other keys are ignored";
  EXPECT_EQ(*HostPath("D:\\a.jpg"), usb + "/a.jpg");
  ResetDriveMap();
  EXPECT_EQ(MappedDrives(), "CZ");
}

// A folder whose name holds a backslash, beside one that the DOS rules would take it for, and one
// whose name differs from another only in case: the literal folder is the one meant in each.
TEST(DosPath, ALiteralHostFolderKeepsItsNameAndMapsOnlyWhatFollowsIt) {
  TempHome home;
  const std::string h = home.path().string();
  home.mkdir("a/b");
  const std::string backslashed = home.mkdir("a\\b");
  home.mkdir("x/h1");
  home.write("x/h1/COMPFILE.DAT", "");
  const std::string upper = h + "/x/H1";  // missing: only "h1" exists
  struct Case {
    std::string literal;
    std::string dos;
    std::string host;
  } cases[] = {
      {backslashed, backslashed + "\\compfile.dat", backslashed + "/compfile.dat"},
      {backslashed, backslashed, backslashed},
      {backslashed, backslashed + "\\", backslashed + "/"},
      {backslashed, backslashed + "\\\\TAVRO.INI", backslashed + "/TAVRO.INI"},  // a Homedir ending in "\"
      {upper, upper + "\\compfile.dat", upper + "/compfile.dat"},
      // What follows the folder is the program's own DOS path, found as ever.
      {h + "/x/h1", h + "/x/h1\\compfile.dat", h + "/x/h1/COMPFILE.DAT"},
      // A longer name that only begins like the folder is not in it.
      {h + "/a", h + "/a\\b\\x", h + "/a/b/x"},
      {h + "/a", h + "/ab\\x", h + "/ab/x"},
      // Without a literal folder, the DOS rules apply to host paths as before.
      {"", backslashed + "\\compfile.dat", h + "/a/b/compfile.dat"},
      {"", upper + "\\compfile.dat", h + "/x/h1/COMPFILE.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal + " " + c.dos);
    SetLiteralHostFolder(c.literal);
    EXPECT_EQ(HostPath(c.dos), c.host);
  }
  SetLiteralHostFolder("");
}

}  // namespace
