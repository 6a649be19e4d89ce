// The folder list, the drive box and the path line of the Add Files dialog, on real folders.

#include <string>
#include <vector>

#include "platform/kernel/dospath.h"
#include "platform/kernel/faults.h"
#include "platform/user/messages.h"
#include "shell/homefiles.h"
#include "tests/support/adddlg_fixture.h"

namespace {

using V = std::vector<std::string>;
using NavigateTest = AddDialogTest;

// Blanks in a row carry meaning: a subfolder's row ends in one, the current folder's row does not.
// A root has nothing above it, so no row stands for going up, and its subfolders go without the
// dashes used below a root. The folder tavro is there although the test makes just dos.
TEST_F(NavigateTest, ARootListsItsFoldersWithoutMarksOrCurrentFolderRow) {
  home.mkdir("dos");
  home.write("autoexec.bat", "");
  HWND hDlg = Open("\\");
  EXPECT_EQ(Rows(hDlg, kFolderListId), (V{" dos ", " tavro "}));
  EXPECT_EQ(Rows(hDlg, kFileListId), (V{"autoexec.bat"}));
  EXPECT_EQ(Text(hDlg, kPathLineId), "Path: C:\\*.*");
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(NavigateTest, BelowARootTheCurrentFolderComesFirstAndSubfoldersCarryTheMark) {
  home.mkdir("tavro/pics/1995");
  home.mkdir("tavro/pics/misc");
  home.write("tavro/pics/b.jpg", "");
  home.write("tavro/pics/A.JPG", "");
  HWND hDlg = Open("\\tavro\\pics\\");
  EXPECT_EQ(Rows(hDlg, kFolderListId), (V{" pics", "---- 1995 ", "---- misc "}));
  // The targets hold the real names behind the decorated rows, row for row. The row " pics" stands
  // for "..", which is why choosing it goes up.
  EXPECT_EQ(uitest::Targets(Item(hDlg, kFolderListId)), (V{"..", "1995", "misc"}));
  EXPECT_EQ(Rows(hDlg, kFileListId), (V{"A.JPG", "b.jpg"}));
  EXPECT_EQ(Text(hDlg, kPathLineId), "Path: C:\\tavro\\pics\\*.*");
}

// IsHomeFile takes a bare file name and the path of the help file. The help file's name is cut
// from that path after either kind of slash, so zekhelp.hlp is own beside one help path and an
// ordinary file beside the other. A name that merely contains compfile, or has no extension after
// it, is not own.
TEST(HomeFiles, TheProgramsOwnFilesAreKnownByNameWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* help;
    bool own;
  } cases[] = {
      {"compfile.dat", "C:\\tavro\\zekhelp.hlp", true},
      {"COMPFILE.IDX", "C:\\tavro\\zekhelp.hlp", true},
      {"compfile.db-journal", "C:\\tavro\\zekhelp.hlp", true},
      {"TAVRO.INI", "C:\\tavro\\zekhelp.hlp", true},
      {"tavro.ini", "C:\\tavro\\zekhelp.hlp", true},
      {"ZEKHELP.HLP", "C:\\tavro\\zekhelp.hlp", true},
      {"own.hlp", "/srv/tavro/own.hlp", true},
      {"zekhelp.hlp", "/srv/tavro/own.hlp", false},
      {"compfile", "C:\\tavro\\zekhelp.hlp", false},
      {"mycompfile.dat", "C:\\tavro\\zekhelp.hlp", false},
      {"IMG-20241213-WA0013.jpg", "C:\\tavro\\zekhelp.hlp", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsHomeFile(c.name, c.help), c.own) << c.name << " with " << c.help;
}

TEST_F(NavigateTest, TheCataloguesOwnFilesAreNotOfferedInItsFolderOnly) {
  home.write("tavro/zekhelp.hlp", "help");
  home.write("tavro/IMG-20241213-WA0013.jpg", "");
  home.write("tavro/pics/compfile.dat", "");  // a copy elsewhere is only a file
  // The default folder is the catalogue's home, where the store has made its files.
  HWND hDlg = Open("\\tavro\\");
  // The help file written above and the store's own files lie in this folder too, yet the picture
  // is the one row, and so Select All below counts 1.
  EXPECT_EQ(Rows(hDlg, kFileListId), (V{"IMG-20241213-WA0013.jpg"}));
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  EXPECT_EQ(Text(hDlg, kSelectedLineId), "Selected: 1");

  // Reached another way (a typed folder in other letters) it is the same folder.
  Enter(hDlg, "\\TAVRO\\");
  EXPECT_EQ(Rows(hDlg, kFileListId), (V{"IMG-20241213-WA0013.jpg"}));
  ChooseFolder(hDlg, "---- pics ");
  EXPECT_EQ(Rows(hDlg, kFileListId), (V{"compfile.dat"}));
}

TEST_F(NavigateTest, EveryChoiceGoesDownOrUpOneLevelAndResetsTheDialog) {
  home.mkdir("tavro/pics/1995");
  home.write("tavro/pics/1995/x.jpg", "");
  HWND hDlg = Open("\\tavro\\pics\\");
  // A pattern other than the default has to be in force here; with *.* the checks for the reset
  // below would pass without any reset.
  Enter(hDlg, "X*");
  ASSERT_STREQ(dfault.name, "X*");

  ChooseFolder(hDlg, "---- 1995 ");
  EXPECT_STREQ(dfault.dir, "\\tavro\\pics\\1995\\");
  EXPECT_STREQ(dfault.name, "*");
  EXPECT_STREQ(dfault.ext, ".*");
  EXPECT_EQ(Rows(hDlg, kFolderListId), (V{" 1995"}));
  EXPECT_EQ(Rows(hDlg, kFileListId), (V{"x.jpg"}));
  EXPECT_EQ(Text(hDlg, kFileSpecEditId), "*.*");
  EXPECT_EQ(uitest::FocusId(hDlg), kFileSpecEditId);
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 0", "Added: 0", "Duplicates: 0", "Total Entries: 0"}));
  EXPECT_FALSE(AddEnabled(hDlg));

  // The steps are one walk, each starting where the one before ended: three rows go up to the
  // root, then one goes down again. The last two differ in nothing but the trailing blank, "
  // tavro" for up and " tavro " for down.
  struct Step {
    const char* row;
    const char* dir;
  } steps[] = {{" 1995", "\\tavro\\pics\\"}, {" pics", "\\tavro\\"}, {" tavro", "\\"}, {" tavro ", "\\tavro\\"}};
  for (const Step& step : steps) {
    ChooseFolder(hDlg, step.row);
    EXPECT_STREQ(dfault.dir, step.dir) << "after choosing \"" << step.row << "\"";
  }
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(NavigateTest, FromTheNinthLevelOnTheCurrentRowShowsTheRestAndStillGoesUpOneLevel) {
  home.mkdir("1/2/3/4/5/6/7/8/9/10");
  HWND hDlg = Open("\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10\\");
  EXPECT_EQ(Rows(hDlg, kFolderListId), (V{" 9\\10\\"}));
  ChooseFolder(hDlg, " 9\\10\\");
  // The row shows the path without its first eight folders, so it names two, 9 and 10. Choosing it
  // still leaves just the last one.
  EXPECT_STREQ(dfault.dir, "\\1\\2\\3\\4\\5\\6\\7\\8\\9\\");
  EXPECT_EQ(Rows(hDlg, kFolderListId), (V{" 9\\", "---- 10 "}));
  ChooseFolder(hDlg, " 9\\");
  EXPECT_STREQ(dfault.dir, "\\1\\2\\3\\4\\5\\6\\7\\8\\");
}

// The subfolder rows follow from one rule: write the name as [name], drop the opening bracket and
// turn the first "]" into a blank. So [misc] gives "misc ", while [x] goes from [[x]] to "[x ]"
// and x-]y from [x-]y] to "x- y]". Such a text does not lead back to the name reliably, so the way
// in has to come from the row's target.
TEST_F(NavigateTest, FoldersWhoseNamesTheRowsCannotCarryAreEnteredAndLeft) {
  struct Case {
    const char* folder;   // on disk, in \tavro\pics\ (so named like the current folder for "pics")
    const char* row;      // its row in the folder list
    const char* current;  // the current folder's row once inside
  } cases[] = {
      {"-misc", " -misc ", " -misc"},  // sorts before the parent entry: no mark
      {"[x]", "---- [x ]", " [x]"},
      {"a b ", "---- a b  ", " a b "},
      {"pics", "---- pics ", " pics"},
      {"-]", " - ]", " -]"},
      {"x-]y", "---- x- y]", " x-]y"},  // only the first "]" of a row gives way
      {"long folder name beyond twenty characters", "---- long folder name beyond twenty characters ",
       " long folder name beyond twenty characters"},
  };
  for (const Case& c : cases) home.mkdir(std::string("tavro/pics/") + c.folder);
  HWND hDlg = Open("\\tavro\\pics\\");
  // The two names that begin with "-" stand above the current folder's row and have no dashes; the
  // rows below it carry them.
  EXPECT_EQ(Rows(hDlg, kFolderListId), (V{" - ]", " -misc ", " pics", "---- a b  ",
                                                "---- long folder name beyond twenty characters ", "---- pics ",
                                                "---- x- y]", "---- [x ]"}));

  // Each folder is entered by its subfolder row and left by the current folder's row. For pics
  // inside pics both rows hold the same name and differ in the dashes and the trailing blank.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    ChooseFolder(hDlg, c.row);
    EXPECT_EQ(std::string(dfault.dir), std::string("\\tavro\\pics\\") + c.folder + "\\");
    EXPECT_EQ(Rows(hDlg, kFolderListId), (V{c.current}));
    ChooseFolder(hDlg, c.current);
    EXPECT_STREQ(dfault.dir, "\\tavro\\pics\\");
  }
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(NavigateTest, AFolderPathThatWouldNotFitIsRefusedNotCut) {
  HWND hDlg = Open("\\tavro\\");
  // A path just short of the field, and a row that would take it over.
  const std::string longDir = "\\" + std::string(kPathWidth - 8, 'd') + "\\";
  // Writing the field directly spares making the folder on disk. longDir has kPathWidth - 6
  // characters (kPathWidth - 8 letters and two backslashes); sub12345 and its backslash would
  // bring it to kPathWidth + 3.
  lstrcpyn(dfault.dir, longDir.c_str());
  HWND hFolders = Item(hDlg, kFolderListId);
  const int row = static_cast<int>(SendMessage(hFolders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("---- sub12345 ")));
  SendMessage(hFolders, LB_SETTARGET, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>("sub12345"));
  ChooseFolder(hDlg, "---- sub12345 ");
  EXPECT_EQ(std::string(dfault.dir), longDir);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "The path of that folder is too long; the folder is not entered.");
}

TEST_F(NavigateTest, ARowWithoutTargetIsReadInTheRowNotation) {
  home.mkdir("tavro/pics");
  HWND hDlg = Open("\\tavro\\pics\\");
  HWND hFolders = Item(hDlg, kFolderListId);
  // Rows added with LB_ADDSTRING alone have no target, so their text is read instead: dashes and a
  // trailing blank mean a subfolder, a leading blank without a trailing one means the way up.
  SendMessage(hFolders, LB_RESETCONTENT, 0, 0);
  SendMessage(hFolders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(" pics"));
  SendMessage(hFolders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("---- new "));
  ChooseFolder(hDlg, "---- new ");
  // No folder called new was made on disk, so the path comes from the row's text.
  EXPECT_STREQ(dfault.dir, "\\tavro\\pics\\new\\");
  lstrcpyn(dfault.dir, "\\tavro\\pics\\");
  SendMessage(hFolders, LB_RESETCONTENT, 0, 0);
  SendMessage(hFolders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(" pics"));
  ChooseFolder(hDlg, " pics");
  EXPECT_STREQ(dfault.dir, "\\tavro\\");
}

TEST_F(NavigateTest, NoMemoryForTheRowsLeavesThePlatformRowsAndAnEmptyFileList) {
  home.mkdir("tavro/pics/1995");
  home.write("tavro/pics/1995/x.jpg", "");
  HWND hDlg = Open("\\tavro\\pics\\");
  faults::Scope scope;
  // Armed after Open, so that the opening gets its memory and the first request of the folder
  // change is the one that fails.
  faults::FailMemoryRequest(1);
  ChooseFolder(hDlg, "---- 1995 ");
  EXPECT_EQ(boxes.texts(), (V{"INF034 error on local memory allocate"}));
  EXPECT_EQ(Rows(hDlg, kFolderListId), (V{"[..]"}));
  EXPECT_TRUE(Rows(hDlg, kFileListId).empty());
  // The path line still names the folder just left, while the folder list already belongs to 1995
  // and shows the platform's bracketed row.
  EXPECT_EQ(Text(hDlg, kPathLineId), "Path: C:\\tavro\\pics\\*.*");
  // The platform's rows still know what they stand for: the way back works.
  ChooseFolder(hDlg, "[..]");
  EXPECT_STREQ(dfault.dir, "\\tavro\\pics\\");
  // One request was set to fail, so this change gets its memory and the rows are back in the usual
  // notation.
  EXPECT_EQ(Rows(hDlg, kFolderListId), (V{" pics", "---- 1995 "}));
}

TEST_F(NavigateTest, TheDriveBoxListsEveryDriveAndChoosingOneStartsInItsRoot) {
  SetDriveFolder('D', home.mkdir("d"));
  home.mkdir("d/photos");
  home.mkdir("tavro/pics");
  HWND hDlg = Open("\\tavro\\pics\\");
  HWND hDrives = Item(hDlg, kDriveBoxId);
  EXPECT_EQ(uitest::Rows(hDrives), (V{"[-c-]", "[-d-]", "[-z-]"}));
  EXPECT_EQ(uitest::SelectedRows(hDrives), (std::vector<int>{0}));

  ASSERT_TRUE(uitest::ChooseComboRow(hDrives, 1));
  EXPECT_STREQ(dfault.drive, "D:");
  // The folder of the old drive is dropped. A drive typed into the edit behaves differently and
  // keeps the folder.
  EXPECT_STREQ(dfault.dir, "\\");
  EXPECT_EQ(Rows(hDlg, kFolderListId), (V{" photos "}));
  EXPECT_EQ(Text(hDlg, kPathLineId), "Path: D:\\*.*");
  EXPECT_EQ(uitest::SelectedRows(hDrives), (std::vector<int>{1}));
  EXPECT_EQ(HomeIni("drive"), "D:");
  EXPECT_EQ(HomeIni("dir"), "\\");
}

TEST_F(NavigateTest, AMissingDriveIsReportedAndADriveRowRecovers) {
  lstrcpyn(dfault.drive, "Q:");
  home.mkdir("dos");
  HWND hDlg = Open("\\tavro\\");
  EXPECT_EQ(boxes.texts(), (V{"INF021 drive does not exist "}));
  EXPECT_TRUE(Selected(hDlg, kDriveBoxId).empty());
  EXPECT_STREQ(dfault.drive, "Q:");
  EXPECT_TRUE(Rows(hDlg, kFolderListId).empty());
  EXPECT_TRUE(Rows(hDlg, kFileListId).empty());
  EXPECT_EQ(Text(hDlg, kPathLineId), "Path: Q:\\tavro\\*.*");
  EXPECT_EQ(HomeIni("drive"), "<none>");

  ASSERT_TRUE(uitest::ChooseComboRow(Item(hDlg, kDriveBoxId), 0));
  EXPECT_STREQ(dfault.drive, "C:");
  EXPECT_STREQ(dfault.dir, "\\");
  EXPECT_EQ(Rows(hDlg, kFolderListId), (V{" dos ", " tavro "}));
  EXPECT_EQ(HomeIni("drive"), "C:");
  EXPECT_EQ(boxes.calls().size(), 1u);
}

TEST_F(NavigateTest, ADriveRowLongerThanNineCharactersChangesNothing) {
  HWND hDlg = Open("\\tavro\\");
  HWND hDrives = Item(hDlg, kDriveBoxId);
  // Eleven characters, where nine are the most a drive row may have; "[-c-]" has five.
  SendMessage(hDrives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[-toolong-]"));
  ASSERT_TRUE(uitest::ChooseComboRow(hDrives, static_cast<int>(uitest::Rows(hDrives).size()) - 1));
  EXPECT_EQ(boxes.texts(), (V{"INF020 unsupported drive string length "}));
  EXPECT_STREQ(dfault.dir, "\\tavro\\");
  EXPECT_STREQ(dfault.drive, "C:");
}

TEST_F(NavigateTest, TheDriveIsWrittenOnlyWhenItChangesTheFolderAtEveryRefresh) {
  // Lower case on purpose: opening turns the drive into capitals, and that difference does not
  // count as a change, so no drive is written.
  lstrcpyn(dfault.drive, "c:");
  home.mkdir("tavro/pics");
  HWND hDlg = Open("\\tavro\\");
  EXPECT_STREQ(dfault.drive, "C:");
  EXPECT_EQ(HomeIni("drive"), "<none>");
  EXPECT_EQ(HomeIni("dir"), "\\tavro\\");

  // Each refresh writes the folder anew, even into a file that has gone meanwhile.
  std::filesystem::remove(home.host("tavro/TAVRO.INI"));
  ChooseFolder(hDlg, "---- pics ");
  EXPECT_EQ(HomeIni("dir"), "\\tavro\\pics\\");
  // The INI file was removed before this refresh, so it holds what the refresh itself wrote: the
  // folder and no drive.
  EXPECT_EQ(HomeIni("drive"), "<none>");

  // Typing the current drive writes no drive; choosing or typing another one does.
  Enter(hDlg, "C:");
  EXPECT_EQ(HomeIni("drive"), "<none>");
  ASSERT_EQ(uitest::Rows(Item(hDlg, kDriveBoxId)), (V{"[-c-]", "[-z-]"}));
  ASSERT_TRUE(uitest::ChooseComboRow(Item(hDlg, kDriveBoxId), 1));
  EXPECT_EQ(HomeIni("drive"), "Z:");
  Enter(hDlg, "c:");
  EXPECT_STREQ(dfault.drive, "C:");
  // With Z: current, C: is another drive again, so typing it is written, and in capitals.
  EXPECT_EQ(HomeIni("drive"), "C:");
  EXPECT_TRUE(boxes.calls().empty());
}

}  // namespace
