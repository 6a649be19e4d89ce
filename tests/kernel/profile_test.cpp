/*
 * Checks the reading and writing of INI files by GetPrivateProfileString and
 * WritePrivateProfileString on real files in a temporary folder. The tests lay down TAVRO.INI with
 * exact bytes, call the service with the full path, and compare either the returned text and
 * length or the whole file afterwards. The fixture gives each test a folder of its own, so there
 * is no TAVRO.INI until the test or the service writes one.
 */
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_home.h"

namespace {

class Profile : public ::testing::Test {
 protected:
  TempHome home;
  // Built from home, so it must stay declared after it. Only the path is made here, not the file.
  std::string file = home.host("TAVRO.INI");

  // Each read also checks that the returned length is that of the text without its terminator. The
  // service is told size, not the real 256 bytes of out, so size must not exceed 256.
  std::string Read(const char* section, const char* key, const char* fallback = "dflt", int size = 80) {
    char out[256];
    int n = GetPrivateProfileString(section, key, fallback, out, size, file.c_str());
    EXPECT_EQ(n, static_cast<int>(std::string(out).size()));
    return out;
  }
};

TEST_F(Profile, ReadsWithTheRulesOfTheProfileService) {
  home.write("TAVRO.INI",
             "; a comment\r\n"
             "[Other]\r\n"
             "drive=X:\r\n"
             "  [ tavrolin ]  \r\n"
             "  Drive =  D:\\  \r\n"
             "dir=\\first\\\r\n"
             "DIR=\\second\\\r\n"
             ";ext=.commented\r\n"
             "novalue\r\n"
             "empty=\r\n"
             "[TavroLin]\r\n"
             "fname=LATER\r\n"
             "hlpfile=last.hlp");  // no final newline
  struct Case {
    const char* section;
    const char* key;
    std::string expected;
  } cases[] = {
      {"TavroLin", "drive", "D:\\"},      // section and key without regard to case, blanks trimmed
      {"TAVROLIN", "dir", "\\first\\"},  // the first of two keys counts
      {"TavroLin", "fname", "dflt"},     // only the first of two sections counts
      {"TavroLin", "ext", "dflt"},       // a comment is no key
      {"TavroLin", "novalue", "dflt"},
      {"TavroLin", "empty", ""},
      {"Other", "drive", "X:"},
      {"Missing", "drive", "dflt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(Read(c.section, c.key), c.expected);
  }
}

TEST_F(Profile, CutsToTheBufferAndGivesDefaultsForAMissingFile) {
  // No file exists yet for these two reads, so the fallback comes back.
  EXPECT_EQ(Read("TavroLin", "ext", ".*"), ".*");
  EXPECT_EQ(Read("TavroLin", "ext", "default   "), "default") << "trailing blanks of the default go";
  home.write("TAVRO.INI", "[TavroLin]\ndrive=D:\\\next=.jpeg\nfname=ABCDEFGHIJ\n");
  // The size includes the terminator: 3 leaves room for "D:", 5 cuts ".jpeg" to ".jpe", 9 keeps
  // eight of ten letters, and 1 holds the terminator alone, with length 0.
  EXPECT_EQ(Read("TavroLin", "drive", "C:", 3), "D:");
  EXPECT_EQ(Read("TavroLin", "ext", ".*", 5), ".jpe");
  EXPECT_EQ(Read("TavroLin", "fname", "*", 9), "ABCDEFGH");
  char one[1] = {'x'};
  EXPECT_EQ(GetPrivateProfileString("TavroLin", "drive", "C:", one, 1, file.c_str()), 0);
  EXPECT_EQ(one[0], '\0');
}

TEST_F(Profile, ListsTheKeysOfASectionWithANullKey) {
  home.write("TAVRO.INI", "[Drives]\nD=/media/usb\n;x=1\nE = /mnt\n[Next]\nF=/f\n");
  char out[64];
  int n = GetPrivateProfileString("drives", nullptr, "", out, sizeof out, file.c_str());
  // n counts each key with its terminator but not the closing zero: D, 0, E, 0 make 4, so n + 1
  // takes in all 5 bytes.
  EXPECT_EQ(std::string(out, n + 1), std::string("D\0E\0\0", 5)) << "each key terminated, then one more";
}

TEST_F(Profile, WritingKeepsEveryOtherLineAsItWas) {
  struct Case {
    const char* name;
    std::string before;
    const char* key;
    const char* value;
    std::string after;
  } cases[] = {
      {"replace only the value", "; keep me\n[TavroLin]\n  Dir = \\old\\ \ndrive=C:\n",
       "dir", "\\new\\", "; keep me\n[TavroLin]\n  Dir =\\new\\\ndrive=C:\n"},
      {"new key at the end of its section", "[TavroLin]\ndrive=C:\n\n[Other]\nx=1\n",
       "dir", "\\a\\", "[TavroLin]\ndrive=C:\ndir=\\a\\\n\n[Other]\nx=1\n"},
      {"new section", "[Other]\nx=1\n", "dir", "\\a\\", "[Other]\nx=1\n\n[TavroLin]\ndir=\\a\\\n"},
      {"no final newline", "[TavroLin]\ndrive=C:", "dir", "\\a\\", "[TavroLin]\ndrive=C:\ndir=\\a\\\n"},
      {"CRLF stays CRLF", "[TavroLin]\r\ndrive=C:\r\n", "dir", "\\a\\", "[TavroLin]\r\ndrive=C:\r\ndir=\\a\\\r\n"},
      {"new file", "", "dir", "\\a\\", "[TavroLin]\ndir=\\a\\\n"},
      {"remove a key", "[TavroLin]\ndir=\\a\\\ndrive=C:\n", "dir", nullptr, "[TavroLin]\ndrive=C:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last case's file must go, since an empty before stands for no file at all.
    std::filesystem::remove(file);
    if (!c.before.empty()) home.write("TAVRO.INI", c.before);
    EXPECT_TRUE(WritePrivateProfileString("TavroLin", c.key, c.value, file.c_str()));
    EXPECT_EQ(home.read("TAVRO.INI"), c.after);
  }
}

TEST_F(Profile, AWriteLeavesNoTemporaryFileAndFailsCleanlyInAMissingFolder) {
  EXPECT_TRUE(WritePrivateProfileString("TavroLin", "dir", "\\x\\", file.c_str()));
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home.path())) entries += !entry.is_directory();
  // The one entry is TAVRO.INI itself; a leftover temporary file would make it two.
  EXPECT_EQ(entries, 1);
  std::string missing = home.host("no/such/TAVRO.INI");
  EXPECT_FALSE(WritePrivateProfileString("TavroLin", "dir", "\\x\\", missing.c_str()));
}

TEST_F(Profile, RefusesALineBreakThatWouldWriteLinesOfItsOwn) {
  home.write("TAVRO.INI", "[TavroLin]\ndir=\\a\\\n");
  // Written as it stands, this value would add a second section header and a homedir key. The call
  // is refused whole, so the old dir line stays too.
  EXPECT_FALSE(WritePrivateProfileString("TavroLin", "dir", "x\n[TavroLin]\nhomedir=/tmp", file.c_str()));
  EXPECT_FALSE(WritePrivateProfileString("TavroLin", "dir\r", "x", file.c_str()));
  EXPECT_EQ(home.read("TAVRO.INI"), "[TavroLin]\ndir=\\a\\\n");
}

}  // namespace
