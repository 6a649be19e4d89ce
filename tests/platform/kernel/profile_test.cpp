#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/bounded_child.h"
#include "tests/support/temp_home.h"

namespace {

class Profile : public ::testing::Test {
 protected:
  TempHome home;
  std::string file = home.host("TAVRO.INI");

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
  EXPECT_EQ(Read("TavroLin", "ext", ".*"), ".*");
  EXPECT_EQ(Read("TavroLin", "ext", "default   "), "default") << "trailing blanks of the default go";
  home.write("TAVRO.INI", "[TavroLin]\ndrive=D:\\\next=.jpeg\nfname=ABCDEFGHIJ\n");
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
  EXPECT_EQ(entries, 1);
  std::string missing = home.host("no/such/TAVRO.INI");
  EXPECT_FALSE(WritePrivateProfileString("TavroLin", "dir", "\\x\\", missing.c_str()));
}

TEST_F(Profile, RefusesALineBreakThatWouldWriteLinesOfItsOwn) {
  home.write("TAVRO.INI", "[TavroLin]\ndir=\\a\\\n");
  EXPECT_FALSE(WritePrivateProfileString("TavroLin", "dir", "x\n[TavroLin]\nhomedir=/tmp", file.c_str()));
  EXPECT_FALSE(WritePrivateProfileString("TavroLin", "dir\r", "x", file.c_str()));
  EXPECT_EQ(home.read("TAVRO.INI"), "[TavroLin]\ndir=\\a\\\n");
}

// What stands at a path, by lstat: so a test can tell that a write left a FIFO or a link alone.
std::string Kind(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return "missing";
  if (S_ISLNK(info.st_mode)) return "link";
  if (S_ISFIFO(info.st_mode)) return "fifo";
  if (S_ISDIR(info.st_mode)) return "folder";
  return S_ISREG(info.st_mode) ? "file" : "other";
}

// The problems the handler heard, one "reason" line each, while it is installed.
class HeardProblems {
 public:
  explicit HeardProblems(std::string expectedPath) : path_(std::move(expectedPath)) {
    SetProfileProblemHandler([this](std::string_view hostPath, std::string_view reason) {
      heard_ += (hostPath == path_ ? "" : "elsewhere ") + std::string(reason) + "\n";
    });
  }
  ~HeardProblems() { SetProfileProblemHandler({}); }
  const std::string& heard() const { return heard_; }

 private:
  std::string path_;
  std::string heard_;
};

// An INI file of exactly bytes bytes whose [TavroLin] section has dir=\big\, padded with comments.
std::string IniOfSize(std::size_t bytes) {
  std::string ini = "[TavroLin]\ndir=\\big\\\n";
  while (ini.size() < bytes) ini += std::string(std::min<std::size_t>(79, bytes - ini.size() - 1), ';') + "\n";
  return ini.substr(0, bytes);
}

// Each of these would hang the reader (a FIFO waits for a writer) or feed it without end (a link to
// /dev/zero), or is no INI file at all. Each is read as a missing file and never written, in a child
// with an alarm so that a reader that blocks fails the test instead of hanging it.
TEST_F(Profile, ReadsOnlyARegularFileOfAtMostTheLimitAndWritesNothingElse) {
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string kind;    // what stands at the path, before and after
    std::string readReason;   // what the handler hears of the read
    std::string writeReason;  // and of the write
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }, "fifo", "not a regular file",
       "not a regular file"},
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); }, "link",
       "not a regular file", "a symbolic link"},
      {"a link to a FIFO",
       [&] {
         ASSERT_EQ(mkfifo(home.host("fifo").c_str(), 0644), 0);
         std::filesystem::create_symlink(home.host("fifo"), file);
       },
       "link", "not a regular file", "a symbolic link"},
      {"a folder", [&] { home.mkdir("TAVRO.INI"); }, "folder", "not a regular file", "not a regular file"},
      {"a file one byte over the limit", [&] { home.write("TAVRO.INI", IniOfSize(kProfileSizeLimit + 1)); }, "file",
       "larger than 1 MiB", "larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(home.path() / "TAVRO.INI");
    std::filesystem::remove_all(home.path() / "fifo");
    c.plant();
    ASSERT_EQ(Kind(file), c.kind);
    ChildOutcome child = RunBounded([&] {
      HeardProblems problems(file);
      std::string value = Read("TavroLin", "dir");
      BOOL written = WritePrivateProfileString("TavroLin", "dir", "\\new\\", file.c_str());
      return value + "|" + std::to_string(written) + "|" + problems.heard();
    });
    ASSERT_TRUE(child.exited) << "ended by signal " << child.signal;
    EXPECT_EQ(child.output, "dflt|0|" + c.readReason + "\n" + c.writeReason + "\n");
    EXPECT_EQ(Kind(file), c.kind);
  }
  // No refused write left its temporary file ("TAVRO.INI.XXXXXX") behind.
  for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
    EXPECT_EQ(entry.path().filename().string().rfind("TAVRO.INI.", 0), std::string::npos) << entry.path();
  }
}

TEST_F(Profile, AFileOfExactlyTheLimitIsRead) {
  home.write("TAVRO.INI", IniOfSize(kProfileSizeLimit));
  HeardProblems problems(file);
  EXPECT_EQ(Read("TavroLin", "dir"), "\\big\\");
  EXPECT_TRUE(WritePrivateProfileString("TavroLin", "dir", "\\new\\", file.c_str()));
  EXPECT_EQ(Read("TavroLin", "dir"), "\\new\\");
  EXPECT_EQ(problems.heard(), "");
}

// A link to a regular INI file is read through; a write neither replaces the link nor changes the
// file it leads to, which may lie anywhere.
TEST_F(Profile, ALinkToAnIniFileIsReadButNeverWritten) {
  std::string target = home.write("elsewhere/real.ini", "[TavroLin]\ndir=\\linked\\\n");
  std::filesystem::create_symlink(target, file);
  HeardProblems problems(file);
  EXPECT_EQ(Read("TavroLin", "dir"), "\\linked\\");
  EXPECT_FALSE(WritePrivateProfileString("TavroLin", "dir", "\\new\\", file.c_str()));
  EXPECT_EQ(problems.heard(), "a symbolic link\n");
  EXPECT_EQ(Kind(file), "link");
  EXPECT_EQ(home.read("elsewhere/real.ini"), "[TavroLin]\ndir=\\linked\\\n");
}

}  // namespace
