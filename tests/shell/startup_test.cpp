/*
 * Drives StartUp with INI files planted in a temporary home, then checks the globals it fills, the
 * message boxes and the catalogue files on disk. The program INI gives the home folder, the
 * TAVRO.INI in that folder gives the dialog defaults and the help file, and the store is opened
 * after both. StartUp returns 0 with the store open, or 1 after showing a message. Tests that
 * start up repeatedly in this process call Fcpquit in between, so that each run opens the store
 * anew.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/kernel/dospath.h"
#include "platform/kernel/lstr.h"
#include "platform/kernel/profile.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/bounded_child.h"

namespace {

using StartUpTest = ShellTest;

TEST_F(StartUpTest, WithoutIniFilesEveryKeyTakesItsDefault) {
  // StartUp creates the catalogue files but not the home folder itself; without this line it would
  // end with FCP005.
  home.mkdir("tavro");
  ASSERT_EQ(StartUp(), 0);
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_STREQ(Homedir, "C:\\tavro");
  EXPECT_STREQ(Inifile, "C:\\tavro\\TAVRO.INI");
  EXPECT_STREQ(hlp_filename, "C:\\tavro\\zekhelp.hlp");
  EXPECT_STREQ(dfault.drive, "C:");
  EXPECT_STREQ(dfault.dir, "\\tavro\\");
  EXPECT_STREQ(dfault.name, "*");
  EXPECT_STREQ(dfault.ext, ".*");
  // C: is the home folder, so the default catalogue is ~/tavro, created empty.
  EXPECT_EQ(home.read("tavro/compfile.idx"), std::string(4, '\0'));
  // A new data file already holds one 30-byte record slot although the count is 0, and the first
  // add overwrites that slot.
  EXPECT_EQ(home.read("tavro/compfile.dat").size(), 30u);
  EXPECT_EQ(Fcpcount(), 0);
}

TEST_F(StartUpTest, TheProgramIniLiesInTheWindowsDirectory) {
  std::string cat = home.mkdir("cat");
  WriteProgramIni("[TavroLin]\nhomedir=" + cat + "\n");
  ASSERT_EQ(StartUp(), 0);
  EXPECT_EQ(std::string(Homedir), cat);
  EXPECT_EQ(std::string(Inifile), cat + "\\TAVRO.INI");
  EXPECT_TRUE(home.exists("cat/compfile.dat"));
  EXPECT_FALSE(home.exists("tavro"));
}

TEST_F(StartUpTest, AnEmptyHomedirIsTheDefaultNotTheUsersHome) {
  // An empty homedir= means nothing is set, as for every other key; taken as it stands it would
  // make the home folder itself (C:\) the catalogue, beside the user's own files.
  for (const char* line : {"homedir=\n", "homedir=   \n"}) {
    SCOPED_TRACE(line);
    // The pass before left its catalogue here, and the check for compfile.dat below would be met
    // by that old file.
    std::filesystem::remove_all(home.host("tavro"));
    home.mkdir("tavro");
    WriteProgramIni(std::string("[TavroLin]\n") + line);
    ASSERT_EQ(StartUp(), 0);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_STREQ(Homedir, "C:\\tavro");
    EXPECT_STREQ(Inifile, "C:\\tavro\\TAVRO.INI");
    EXPECT_TRUE(home.exists("tavro/compfile.dat"));
    EXPECT_FALSE(home.exists("compfile.dat"));
    Fcpquit();
  }
}

TEST_F(StartUpTest, HomeIniValuesAreCutToTheirFields) {
  const std::string longDir = "\\" + std::string(200, 'd') + "\\";
  struct Case {
    const char* key;
    std::string value;
    // Read through a function because the globals get their values only when the loop below calls
    // StartUp.
    std::function<std::string()> field;
    std::string expected;
  } cases[] = {
      {"drive", "D:\\", [] { return std::string(dfault.drive); }, "D:"},
      {"ext", ".jpeg", [] { return std::string(dfault.ext); }, ".jpe"},
      {"fname", "ABCDEFGHIJ", [] { return std::string(dfault.name); }, "ABCDEFGH"},
      // A folder is a path, and paths are never cut.
      {"dir", longDir, [] { return std::string(dfault.dir); }, longDir},
      {"hlpfile", "guide.hlp", [] { return std::string(hlp_filename); }, "C:\\tavro\\guide.hlp"},
  };
  home.mkdir("tavro");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The file is replaced with one that holds a single key, so a value from an earlier case
    // cannot carry over.
    WriteHomeIni("tavro", std::string("[TavroLin]\n") + c.key + "=" + c.value + "\n");
    ASSERT_EQ(StartUp(), 0);
    EXPECT_EQ(c.field(), c.expected);
    Fcpquit();
  }
}

TEST_F(StartUpTest, HomedirIsUsedExactlyAsRead) {
  std::string cat = home.mkdir("cat");
  // The C++ escape leaves one backslash at the end of the value. StartUp adds its own separator,
  // so paths built from Homedir carry two.
  WriteProgramIni("[TavroLin]\nhomedir=" + cat + "\\\n");
  WriteHomeIni("cat", "[TavroLin]\nfname=PHOTO\n");
  ASSERT_EQ(StartUp(), 0);
  EXPECT_EQ(std::string(Homedir), cat + "\\");
  EXPECT_EQ(std::string(Inifile), cat + "\\\\TAVRO.INI");
  EXPECT_EQ(std::string(hlp_filename), cat + "\\\\zekhelp.hlp");
  // The doubled separator still names the same folder.
  EXPECT_STREQ(dfault.name, "PHOTO");
  EXPECT_TRUE(home.exists("cat/compfile.idx"));
}

TEST_F(StartUpTest, AMissingHomeFolderFailsWithTheStoreMessageAndKeepsTheConfiguration) {
  // This only builds the path; the folder is never made, so opening the store has to fail.
  std::string missing = home.host("missing");
  WriteProgramIni("[TavroLin]\nhomedir=" + missing + "\n");
  EXPECT_EQ(StartUp(), 1);
  ASSERT_EQ(boxes.texts(), std::vector<std::string>{"FCP005 error reopening data file"});
  EXPECT_EQ(boxes.calls()[0].owner, 0);  // during the first start-up there is no main window yet
  EXPECT_EQ(boxes.calls()[0].caption, "TavroLin");
  // Both INI files were dealt with before the store failed, so the help file already points into
  // the missing folder.
  EXPECT_EQ(std::string(hlp_filename), missing + "\\zekhelp.hlp");
  EXPECT_STREQ(dfault.dir, "\\tavro\\");
  EXPECT_FALSE(home.exists("missing"));
}

TEST_F(StartUpTest, TheStoreMessagesBelongToTheMainWindowOnceThereIsOne) {
  WriteProgramIni("[TavroLin]\nhomedir=" + home.host("missing") + "\n");
  // The owner of the store's messages comes from this global, which TearDown sets back to 0 so
  // that no later test inherits the window.
  hwnd = 5;
  EXPECT_EQ(StartUp(), 1);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].owner, 5);
}

TEST_F(StartUpTest, ASecondStartUpReadsBothFilesAgain) {
  home.mkdir("tavro");
  WriteHomeIni("tavro", "[TavroLin]\nfname=ONE\n");
  ASSERT_EQ(StartUp(), 0);
  EXPECT_STREQ(dfault.name, "ONE");
  Fcpquit();

  // Meanwhile the dialog moved on, and the user pointed the program at another catalogue.
  lstrcpyn(dfault.name, "X");
  lstrcpyn(dfault.dir, "\\elsewhere\\");
  std::string other = home.mkdir("other");
  WriteProgramIni("[TavroLin]\nhomedir=" + other + "\n");
  WriteHomeIni("other", "[TavroLin]\nfname=TWO\ndir=\\pics\\\n");

  ASSERT_EQ(StartUp(), 0);
  EXPECT_EQ(std::string(Homedir), other);
  EXPECT_EQ(std::string(Inifile), other + "\\TAVRO.INI");
  EXPECT_STREQ(dfault.name, "TWO");
  EXPECT_STREQ(dfault.dir, "\\pics\\");
  // The second home INI has no ext key, so the default must apply.
  EXPECT_STREQ(dfault.ext, ".*");
  EXPECT_TRUE(home.exists("other/compfile.dat"));
}

TEST_F(StartUpTest, TheProgramIniMapsMoreDrivesAndForgetsThemWhenTakenOut) {
  std::string media = home.mkdir("media/cat");
  // Drive D stands for the parent folder, not for the cat folder whose path mkdir returned, so
  // that D:\cat leads to media/cat.
  media = home.host("media");
  // The home folder lies on D:, so the mapping has to be in force before this same start-up opens
  // the store.
  WriteProgramIni("[TavroLin]\nhomedir=D:\\cat\n[Drives]\nD=" + media + "\n");
  ASSERT_EQ(StartUp(), 0);
  EXPECT_EQ(DriveFolder('D'), media);
  EXPECT_TRUE(home.exists("media/cat/compfile.dat"));
  Fcpquit();

  home.mkdir("tavro");
  // Without a [Drives] section the mapping from the first start-up must go, or D: would still lead
  // to media.
  WriteProgramIni("[TavroLin]\n");
  ASSERT_EQ(StartUp(), 0);
  EXPECT_EQ(DriveFolder('D'), std::nullopt);
}

TEST_F(StartUpTest, APathThatWouldNotFitItsFieldIsRefused) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"Windows directory",
       [] { setenv("XDG_CONFIG_HOME", ("/" + std::string(kPathWidth, 'w')).c_str(), 1); }},
      // Homedir itself fits; Homedir with "\TAVRO.INI" does not.
      {"home INI file",
       [this] { WriteProgramIni("[TavroLin]\nhomedir=/" + std::string(kPathWidth - 8, 'h') + "\n"); }},
      {"help file",
       [this] {
         WriteProgramIni("[TavroLin]\nhomedir=" + home.mkdir("cat") + "\n");
         WriteHomeIni("cat", "[TavroLin]\nhlpfile=" + std::string(kPathWidth - 8, 'x') + "\n");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    c.arrange();
    EXPECT_EQ(StartUp(), 1);
    ASSERT_EQ(boxes.calls().size(), 1u);
    const std::string& text = boxes.calls()[0].text;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(text.rfind("The path ", 0), 0u) << text;
    EXPECT_NE(text.find("... is too long."), std::string::npos) << text;
    EXPECT_EQ(boxes.calls()[0].caption, "TavroLin");
    EXPECT_EQ(boxes.calls()[0].style, MB_OK | MB_ICONINFORMATION);
    EXPECT_FALSE(home.exists("cat/compfile.dat"));  // the store was never opened
    Fcpquit();
  }
}

TEST_F(StartUpTest, AGivenHomeTakesThePlaceOfTheConfiguredOne) {
  // Both folders exist, so a start-up that chose the configured one would succeed too; the paths
  // and the place of compfile.dat tell them apart.
  home.mkdir("configured");
  std::string mine = home.mkdir("mine");
  WriteProgramIni("[TavroLin]\nhomedir=" + home.host("configured") + "\n");
  WriteHomeIni("mine", "[TavroLin]\nfname=MINE\n");
  ASSERT_EQ(StartUp(mine.c_str()), 0);
  EXPECT_EQ(std::string(Homedir), mine);
  EXPECT_EQ(std::string(Inifile), mine + "\\TAVRO.INI");
  EXPECT_STREQ(dfault.name, "MINE");
  EXPECT_TRUE(home.exists("mine/compfile.dat"));
  EXPECT_FALSE(home.exists("configured/compfile.dat"));
}

// An INI file that is no INI file is read as a missing one: the start-up neither hangs on a FIFO
// nor dies of a link to /dev/zero, shows nothing, and opens the default catalogue with the
// defaults. Each start-up runs in a child with an alarm, so one that blocks fails the test.
TEST_F(StartUpTest, AnIniFileThatIsNoFileIsTakenForAMissingOne) {
  struct Kind {
    const char* what;
    std::function<void(const std::string& path)> plant;
  } kinds[] = {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
      {"a link to /dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
      {"a file over 1 MiB",
       [](const std::string& path) {
         std::string ini = "[TavroLin]\nhomedir=C:\\elsewhere\nfname=BIG\n";
         // Semicolons bring the file one byte over the limit. The valid keys in front would show
         // as C:\elsewhere or BIG in the child's output if the file were read after all.
         ini.resize(kProfileSizeLimit + 1, ';');
         std::FILE* out = std::fopen(path.c_str(), "wb");
         ASSERT_NE(out, nullptr);
         std::fwrite(ini.data(), 1, ini.size(), out);
         std::fclose(out);
       }},
  };
  const std::string ini[] = {".config/tavrolin/TAVROLIN.INI", "tavro/TAVRO.INI"};
  home.mkdir(".config/tavrolin");
  // It exists so that a start-up led here by the oversized file could create a catalogue, which
  // the check below would find.
  home.mkdir("elsewhere");
  for (const std::string& which : ini) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(which + " is " + kind.what);
      // This also removes the catalogue made by the previous child, so a compfile.dat found below
      // comes from this pass.
      std::filesystem::remove_all(home.path() / "tavro");
      home.mkdir("tavro");
      kind.plant(home.host(which));
      // The globals change only in the child, so it hands back one line of text: the result,
      // Homedir, the name pattern and the number of boxes. "0 C:\tavro * 0" is thus a quiet start
      // with the defaults.
      ChildOutcome child = RunBounded([&] {
        int result = StartUp();
        return std::to_string(result) + " " + Homedir + " " + dfault.name + " " + std::to_string(boxes.calls().size());
      });
      ASSERT_TRUE(child.exited) << "ended by signal " << child.signal;
      EXPECT_EQ(child.output, "0 C:\\tavro * 0");
      EXPECT_TRUE(home.exists("tavro/compfile.dat"));
      EXPECT_FALSE(home.exists("elsewhere/compfile.dat"));
      // The planted item must go before the next kind takes the same path, since mkfifo and
      // create_symlink fail on a name that exists.
      std::filesystem::remove_all(home.path() / which);
    }
  }
}

}  // namespace
