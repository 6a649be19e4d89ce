// tavrolin-setup's work: the home folder the program INI file names and the help file in it, after
// which the window program's start-up opens the catalogue.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "setup/homesetup.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so that the comparison is byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Gives each test its own temporary home and a recorder for message boxes. Tests that call StartUp
// rely on TearDown to end what it opened.
class SetupTest : public ::testing::Test {
 protected:
  // gtest runs this before the fixture's members are destroyed, and also after a failed assertion,
  // so Fcpquit is called while the temporary home still exists.
  void TearDown() override { Fcpquit(); }

  // Sets only the source of the help file; everything else keeps its default, so an existing help
  // file is not replaced.
  SetupOptions Options() const {
    SetupOptions options;
    options.helpSource = TAVROLIN_HELP_FILE;
    return options;
  }

  TempHome home;
  MessageRecorder boxes;
};

TEST_F(SetupTest, MakesTheDefaultHomeWithTheHelpFileAndLeavesTheIniFilesAlone) {
  SetupResult result = SetUpHome(Options());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.homeFolder, home.path() / "tavro");
  EXPECT_EQ(result.helpFile, home.path() / "tavro" / "zekhelp.hlp");
  EXPECT_EQ(home.read("tavro/zekhelp.hlp"), Read(TAVROLIN_HELP_FILE));
  EXPECT_FALSE(home.exists("tavro/TAVRO.INI"));
  EXPECT_FALSE(home.exists(".config/tavrolin/TAVROLIN.INI"));
  // No partial copy may stay behind beside the finished help file.
  EXPECT_FALSE(home.exists("tavro/zekhelp.hlp.part"));

  // What the failed start-up asked for is done: the program starts.
  EXPECT_EQ(StartUp(), 0);
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_TRUE(fs::exists(fs::path(home.host("tavro/zekhelp.hlp"))));
}

// The configured home folder (on a drive of the program INI file's map) and help file name.
TEST_F(SetupTest, HonoursTheConfiguredHomeFolderAndHelpFileName) {
  std::string media = home.mkdir("media/usb");
  // With D mapped to the media folder, D:\pics\history becomes pics/history below it.
  home.write(".config/tavrolin/TAVROLIN.INI", "[TavroLin]\nhomedir=D:\\pics\\history\n[Drives]\nD=" + media + "\n");
  // The help file's name comes from a second INI file, which lies in the home folder itself. Setup
  // therefore has to resolve homedir before it can know what to call the file.
  home.write("media/usb/pics/history/TAVRO.INI", "[TavroLin]\nhlpfile=myhelp.hlp\n");
  SetupResult result = SetUpHome(Options());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.homeFolder, fs::path(media) / "pics" / "history");
  EXPECT_TRUE(home.exists("media/usb/pics/history/myhelp.hlp"));
  // The default home must not be made in addition to the configured one.
  EXPECT_FALSE(home.exists("tavro"));
  EXPECT_EQ(StartUp(), 0);
}

TEST_F(SetupTest, AnEmptyHomedirIsTheDefaultHomeAsAtStartUp) {
  home.write(".config/tavrolin/TAVROLIN.INI", "[TavroLin]\nhomedir=\n");
  SetupResult result = SetUpHome(Options());
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.homeFolder, home.path() / "tavro");
  // An empty homedir taken literally could put the help file straight into the user's folder
  // instead of into tavro.
  EXPECT_FALSE(home.exists("zekhelp.hlp"));
  EXPECT_EQ(StartUp(), 0);
  // Start-up has created its catalogue file in the same folder, so both read the empty value
  // alike.
  EXPECT_TRUE(home.exists("tavro/compfile.dat"));
}

TEST_F(SetupTest, KeepsAHelpFileThatIsThereUnlessAskedToReplaceIt) {
  home.write("tavro/zekhelp.hlp", "mine");
  SetupOptions options = Options();
  ASSERT_TRUE(SetUpHome(options).ok);
  EXPECT_EQ(home.read("tavro/zekhelp.hlp"), "mine");
  options.replaceHelp = true;
  ASSERT_TRUE(SetUpHome(options).ok);
  EXPECT_EQ(home.read("tavro/zekhelp.hlp"), Read(TAVROLIN_HELP_FILE));
}

// Each case spoils one thing: the source file, the drive of the home folder, or the place where
// the folder should go. All must return an error text and leave no help file in the default home,
// so an unmapped drive does not fall back to it.
TEST_F(SetupTest, FailsWithAReason) {
  struct Case {
    const char* name;
    const char* programIni;   // "" for none
    const char* helpSource;   // "" for none
    const char* inTheWay;     // a file where the home folder should be, "" for none
  };
  const Case cases[] = {
      {"no help file to install", "", "/nonexistent/zekhelp.hlp", ""},
      {"home on a drive nobody mapped", "[TavroLin]\nhomedir=Q:\\tavro\n", TAVROLIN_HELP_FILE, ""},
      {"a file named like the home folder", "", TAVROLIN_HELP_FILE, "tavro"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new home for each case keeps the INI file or the obstacle of one from reaching the next.
    TempHome fresh;
    if (*c.programIni) fresh.write(".config/tavrolin/TAVROLIN.INI", c.programIni);
    if (*c.inTheWay) fresh.write(c.inTheWay, "x");
    SetupOptions options;
    options.helpSource = c.helpSource;
    SetupResult result = SetUpHome(options);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    EXPECT_FALSE(fresh.exists("tavro/zekhelp.hlp"));
  }
}

// Two things must hold together: homedir is absent or empty, and the default folder is missing.
// C:\pics\history is missing as well, yet it is no first start, because the user named it.
TEST_F(SetupTest, AFirstStartIsAMissingDefaultHomeThatNoProgramIniNames) {
  struct Case {
    const char* name;
    const char* programIni;  // nullptr for none
    bool homeThere;
    bool first;
  } cases[] = {
      {"a fresh install", nullptr, false, true},
      {"a program INI file without homedir", "[Drives]\nD=/media/usb\n", false, true},
      {"the default home is there", nullptr, true, false},
      {"a home folder the user named", "[TavroLin]\nhomedir=C:\\pics\\history\n", false, false},
      {"an empty homedir, which stands for the default", "[TavroLin]\nhomedir=\n", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome fresh;
    if (c.programIni) fresh.write(".config/tavrolin/TAVROLIN.INI", c.programIni);
    if (c.homeThere) fresh.mkdir("tavro");
    EXPECT_EQ(IsFirstStart(), c.first);
    EXPECT_FALSE(fresh.exists("pics")) << "a named home is never made";
  }
}

// Covers the layouts in turn: a program in usr/bin finds the file in usr/share/tavrolin, one in a
// build folder finds it right beside itself, and one elsewhere finds it only through the folder
// passed as second argument. With none of these the result is an empty path.
TEST_F(SetupTest, FindsTheInstalledHelpFileBesideTheProgram) {
  std::string installed = home.write("usr/share/tavrolin/zekhelp.hlp", "installed");
  std::string built = home.write("build/setup/zekhelp.hlp", "built");
  EXPECT_EQ(FindInstalledHelpFile(home.path() / "usr/bin/tavrolin-setup", ""), fs::path(installed));
  EXPECT_EQ(FindInstalledHelpFile(home.path() / "build/setup/tavrolin-setup", ""), fs::path(built));
  EXPECT_EQ(FindInstalledHelpFile(home.path() / "elsewhere/tavrolin-setup", home.path() / "usr/share/tavrolin"),
            fs::path(installed));
  EXPECT_EQ(FindInstalledHelpFile(home.path() / "elsewhere/tavrolin-setup", ""), fs::path());
}

}  // namespace
