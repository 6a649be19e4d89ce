// The Add Files dialog: its opening state, the typed file specification, and adding files.

#include <QListView>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/dospath.h"
#include "platform/kernel/faults.h"
#include "platform/kernel/memory.h"
#include "platform/user/cursor.h"
#include "platform/user/internal/controls.h"
#include "platform/user/messages.h"
#include "platform/user/winhelp.h"
#include "tests/support/adddlg_fixture.h"

namespace {

using V = std::vector<std::string>;
using I = std::vector<int>;
using SelectDialogTest = AddDialogTest;

// Gives today's local date as mm/dd/yy, the form the tests expect in the date field of a stored
// record.
std::string Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Eight characters and the closing null; with less room strftime would return 0 and leave the
  // contents undefined.
  char date[9];
  std::strftime(date, sizeof date, "%m/%d/%y", &local);
  return date;
}

// Selects the file rows as the user would: a click on the first, Ctrl+click on the others.
void SelectFiles(HWND hDlg, const I& rows) {
  HWND hFiles = GetDlgItem(hDlg, kFileListId);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The plain first click drops what was selected before, so afterwards just the given rows are
    // selected. An empty list of rows leaves the selection alone. A failed ASSERT ends this
    // helper, not the test that called it.
    ASSERT_TRUE(uitest::ClickRow(hFiles, rows[i], i == 0 ? uitest::Mod::None : uitest::Mod::Ctrl));
  }
}

TEST_F(SelectDialogTest, OpensWithThePatternSelectedZeroedCountersAndAddDisabled) {
  HWND hDlg = Open("\\tavro\\");
  EXPECT_EQ(uitest::Text(hDlg), "Add File(s) To History");
  EXPECT_EQ(Text(hDlg, kFileSpecEditId), "*.*");
  EXPECT_EQ(uitest::EditSelection(Item(hDlg, kFileSpecEditId)), std::make_pair(0, 3));
  EXPECT_EQ(uitest::FocusId(hDlg), kFileSpecEditId);
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 0", "Added: 0", "Duplicates: 0", "Total Entries: 0"}));
  EXPECT_FALSE(AddEnabled(hDlg));
  // The Apply button is hidden and yet the default one, so Enter has a button to act on without
  // one being seen. It is missing from the tab order below as well.
  EXPECT_FALSE(IsWindowVisible(Item(hDlg, kApplyButtonId)));
  EXPECT_TRUE(uitest::IsDefaultButton(Item(hDlg, kApplyButtonId)));
  EnableWindow(Item(hDlg, kAddButtonId), TRUE);  // the walk passes disabled controls by
  EXPECT_EQ(uitest::TabOrder(hDlg), (I{kFileSpecEditId, kFileListId, kDriveBoxId, kFolderListId, kSelectAllButtonId,
                                       kAddButtonId, kAddExitButtonId, kAddHelpButtonId}));
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(SelectDialogTest, HelpAsksForAddAndExitQuitsHelpThenEnds) {
  HWND hDlg = Open("\\tavro\\");
  ASSERT_TRUE(uitest::Click(hDlg, kAddHelpButtonId));
  ASSERT_TRUE(uitest::Click(hDlg, kAddExitButtonId));
  ASSERT_EQ(help.calls().size(), 2u);
  EXPECT_EQ(help.calls()[0].command, HELP_KEY);
  EXPECT_EQ(help.calls()[0].keyword, "ADD");
  EXPECT_EQ(help.calls()[0].file, hlp_filename);
  // Exit first sends HELP_QUIT, the second of the two calls, and ends the dialog with 0. Escape,
  // tried next, has the same effect.
  EXPECT_EQ(help.calls()[1].command, HELP_QUIT);
  EXPECT_EQ(uitest::DialogResult(hDlg), 0);

  HWND again = Open();
  uitest::PressKey(again, uitest::Key::Escape);
  EXPECT_EQ(uitest::DialogResult(again), 0);
  EXPECT_EQ(help.calls().back().command, HELP_QUIT);
}

TEST_F(SelectDialogTest, ATypedPlainNameNarrowsTheListAndCanBeAddedItself) {
  for (const char* file : {"photo.jpg", "PHOTO.PNG", "other.jpg"}) home.write(std::string("tavro/pics/") + file, "");
  HWND hDlg = Open("\\tavro\\pics\\");
  Enter(hDlg, "photo");
  EXPECT_STREQ(dfault.name, "PHOTO");
  EXPECT_STREQ(dfault.ext, ".*");
  EXPECT_EQ(Rows(hDlg, kFileListId), (V{"photo.jpg", "PHOTO.PNG"}));
  EXPECT_EQ(Text(hDlg, kPathLineId), "Path: C:\\tavro\\pics\\PHOTO.*");
  // No row is selected and the count is still 1: a typed name without wildcards counts as the one
  // file to add, and that is also what enables Add.
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 1", "Added: 0", "Duplicates: 0", "Total Entries: 0"}));
  EXPECT_EQ(Text(hDlg, kFileSpecEditId), "photo");  // the edit keeps the typed text
  EXPECT_TRUE(Selected(hDlg, kFileListId).empty());
  EXPECT_TRUE(AddEnabled(hDlg));

  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  const recform rec = Stored("PHOTO");
  EXPECT_STREQ(rec.picid, "PHOTO");
  // No extension was typed, so it comes from the pattern in force: ".*" without its dot.
  EXPECT_STREQ(rec.ext, "*");
  EXPECT_EQ(rec.date, Today());
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 1", "Added: 1", "Duplicates: 0", "Total Entries: 1"}));
  // Add is off after the press, so a second click cannot send the same name again; typing a name
  // turns it back on.
  EXPECT_FALSE(AddEnabled(hDlg));
  EXPECT_EQ(uitest::FocusId(hDlg), kFileSpecEditId);

  // The same name again is a duplicate.
  Enter(hDlg, "PHOTO.JPG");
  ASSERT_TRUE(AddEnabled(hDlg));
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  // The stored record has the extension "*" and the new one would have JPG. The name alone decides
  // what is a duplicate.
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 1", "Added: 0", "Duplicates: 1", "Total Entries: 1"}));
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(SelectDialogTest, TypedSpecificationsChangeOnlyWhatTheyName) {
  SetDriveFolder('D', home.mkdir("d"));
  home.write("tavro/pics/a.jpg", "");
  home.write("tavro/pics/b.png", "");
  home.write("pics/p.jpg", "");
  home.write("d/pics/q.jpg", "");
  HWND hDlg = Open("\\tavro\\pics\\");

  Enter(hDlg, "*.JPG");
  EXPECT_STREQ(dfault.name, "*");
  EXPECT_STREQ(dfault.ext, ".JPG");
  EXPECT_EQ(Rows(hDlg, kFileListId), (V{"a.jpg"}));
  // "*.JPG" is a pattern and no row is selected, so there is nothing to add until the click below.
  EXPECT_FALSE(AddEnabled(hDlg));
  ASSERT_TRUE(uitest::ClickRow(Item(hDlg, kFileListId), 0));
  EXPECT_TRUE(AddEnabled(hDlg));
  EXPECT_EQ(Text(hDlg, kSelectedLineId), "Selected: 1");

  Enter(hDlg, "\\PICS\\");
  // The folder is kept as typed, in capitals, while on disk it is pics; the listing finds it
  // without regard to case.
  EXPECT_STREQ(dfault.dir, "\\PICS\\");
  EXPECT_STREQ(dfault.ext, ".JPG");
  EXPECT_EQ(Rows(hDlg, kFileListId), (V{"p.jpg"}));
  EXPECT_EQ(HomeIni("dir"), "\\PICS\\");

  Enter(hDlg, "D:");
  EXPECT_STREQ(dfault.drive, "D:");
  // The folder typed before is carried over to the new drive, whereas a choice in the drive box
  // starts at the root.
  EXPECT_STREQ(dfault.dir, "\\PICS\\");
  EXPECT_EQ(Rows(hDlg, kFileListId), (V{"q.jpg"}));
  EXPECT_EQ(Text(hDlg, kPathLineId), "Path: D:\\PICS\\*.JPG");
  EXPECT_EQ(HomeIni("drive"), "D:");
  EXPECT_TRUE(boxes.calls().empty());

  // A drive that is not there: message 21, and the folder is listed on the drive still current.
  Enter(hDlg, "Q:\\PICS\\*.JPG");
  EXPECT_EQ(boxes.texts(), (V{"INF021 drive does not exist "}));
  EXPECT_STREQ(dfault.drive, "D:");
  EXPECT_EQ(Rows(hDlg, kFileListId), (V{"q.jpg"}));
}

TEST_F(SelectDialogTest, EnterWithBlanksResetsThePatternWithNothingTypedOrUnchangedItDoesNothing) {
  home.write("tavro/pics/photo.jpg", "");
  home.write("tavro/pics/other.jpg", "");
  HWND hDlg = Open("\\tavro\\pics\\");
  Enter(hDlg, "PHOTO");
  ASSERT_EQ(Rows(hDlg, kFileListId), (V{"photo.jpg"}));

  // Blanks count as input and bring back the default pattern, in the edit as well as in dfault. An
  // empty edit, tried next, is left empty.
  Enter(hDlg, "   ");
  EXPECT_EQ(Text(hDlg, kFileSpecEditId), "*.*");
  EXPECT_STREQ(dfault.name, "*");
  EXPECT_STREQ(dfault.ext, ".*");
  EXPECT_EQ(Rows(hDlg, kFileListId), (V{"photo.jpg"}));  // not refreshed

  Enter(hDlg, "");
  EXPECT_EQ(Text(hDlg, kFileSpecEditId), "");
  EXPECT_STREQ(dfault.name, "*");

  // The pattern in force typed again refreshes nothing: a new file stays unlisted, no INI is written.
  lstrcpyn(dfault.name, "*");
  home.write("tavro/pics/new.jpg", "");
  // A refresh would write this file again, so its absence afterwards shows that none took place.
  std::filesystem::remove(home.host("tavro/TAVRO.INI"));
  Enter(hDlg, "*.*");
  EXPECT_EQ(Rows(hDlg, kFileListId), (V{"photo.jpg"}));
  EXPECT_FALSE(home.exists("tavro/TAVRO.INI"));
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(SelectDialogTest, ABatchAddsInOnePassAndLeavesTheDuplicatesSelected) {
  for (const char* file : {"a.jpg", "b.jpg", "c.jpg"}) home.write(std::string("tavro/pics/") + file, "");
  // A record already in the store keeps the total apart from the Added count: the first add gives
  // 1 added and 2 in total.
  recform earlier{};
  lstrcpyn(earlier.picid, "ZZ");
  ASSERT_EQ(Fcpadd(hwnd, &earlier, 0), 0);
  HWND hDlg = Open("\\tavro\\pics\\");
  faults::Scope scope;

  // b alone first: one add that ends its batch, whose flushes are the yardstick for one batch end.
  SelectFiles(hDlg, {1});
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  const long syncsOfOneBatchEnd = faults::FileCallsMade(FileCall::Sync);
  ASSERT_GT(syncsOfOneBatchEnd, 0);
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 1", "Added: 1", "Duplicates: 0", "Total Entries: 2"}));

  const HCURSOR arrow = GetCursor();
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  EXPECT_EQ(Text(hDlg, kSelectedLineId), "Selected: 3");
  EXPECT_EQ(uitest::FocusId(hDlg), kAddButtonId);
  // The count starts again from zero, so the flushes compared below belong to the second press
  // alone.
  faults::Reset();
  const std::size_t cursorsBefore = uitest::CursorsSet().size();
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));

  // a and c are new and b is already in the store, so the 3 selected split into 2 and 1, and the
  // total goes from 2 to 4.
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 3", "Added: 2", "Duplicates: 1", "Total Entries: 4"}));
  EXPECT_EQ(Selected(hDlg, kFileListId), (I{1}));
  // The duplicate is still selected and Add is off all the same; pressing again would just find b
  // in the store once more.
  EXPECT_FALSE(AddEnabled(hDlg));
  EXPECT_EQ(uitest::FocusId(hDlg), kFileListId);
  // more = 2, 1, 0: the store ended the batch once, after its last add.
  EXPECT_EQ(faults::FileCallsMade(FileCall::Sync), syncsOfOneBatchEnd);
  // The wait cursor during the batch, and the cursor of before after it.
  const std::vector<HCURSOR> cursors = uitest::CursorsSet();
  // Makes the index below valid and asks for at least two changes of cursor, to the wait cursor
  // and back.
  ASSERT_GE(cursors.size(), cursorsBefore + 2);
  EXPECT_EQ(cursors[cursorsBefore], LoadCursor(0, IDC_WAIT));
  EXPECT_EQ(GetCursor(), arrow);

  for (const char* name : {"A", "B", "C"}) {
    const recform rec = Stored(name);
    EXPECT_STREQ(rec.picid, name);
    EXPECT_STREQ(rec.ext, "JPG");
    EXPECT_EQ(rec.date, Today());
  }
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(SelectDialogTest, EveryPressCountsAfresh) {
  for (const char* file : {"a.jpg", "b.jpg", "c.jpg"}) home.write(std::string("tavro/pics/") + file, "");
  HWND hDlg = Open("\\tavro\\pics\\");
  SelectFiles(hDlg, {0, 1});
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 2", "Added: 2", "Duplicates: 0", "Total Entries: 2"}));

  // b went in with the first press and c did not, which makes one duplicate and one addition. Had
  // the counters run on, Added would read 3.
  SelectFiles(hDlg, {1, 2});
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 2", "Added: 1", "Duplicates: 1", "Total Entries: 3"}));

  // No file in the folder is called NEW; a typed name is added without one.
  Enter(hDlg, "NEW");
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 1", "Added: 1", "Duplicates: 0", "Total Entries: 4"}));
  // Typing NEW had narrowed the list, and rows 0 and 2 are needed again for the last press.
  Enter(hDlg, "*");
  SelectFiles(hDlg, {0, 2});
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 2", "Added: 0", "Duplicates: 2", "Total Entries: 4"}));
  EXPECT_EQ(Selected(hDlg, kFileListId), (I{0, 2}));
}

TEST_F(SelectDialogTest, ATypedFolderOrDriveClearsTheCountersOfTheFolderLeft) {
  SetDriveFolder('D', home.mkdir("d"));
  for (const char* file : {"a.jpg", "b.jpg"}) home.write(std::string("tavro/pics/") + file, "");
  home.write("tavro/pics/1995/c.jpg", "");
  struct Case {
    const char* typed;
    const char* row;  // the only file row then
  } cases[] = {{"\\TAVRO\\PICS\\1995\\", "c.jpg"}, {"D:", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The dialog is opened anew in each round while the store keeps its records, so the second
    // round finds a and b there from its first press on. The total is therefore 2 in both.
    HWND hDlg = Open("\\tavro\\pics\\");
    lstrcpyn(dfault.drive, "C:");
    ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
    ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
    // Adding the same files again turns both into duplicates, so there is a count other than zero
    // for the typed folder to clear.
    ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
    ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
    ASSERT_EQ(Text(hDlg, kDuplicatesLineId), "Duplicates: 2");

    Enter(hDlg, c.typed);
    // An empty text in the table stands for an empty list. D: has no tavro\pics, which gives no
    // rows and no message box.
    EXPECT_EQ(Rows(hDlg, kFileListId), c.row[0] ? V{c.row} : V{});
    // The total counts the store and not the folder, so it is the one line that keeps its number.
    EXPECT_EQ(Counters(hDlg), (V{"Selected: 0", "Added: 0", "Duplicates: 0", "Total Entries: 2"}));
    ASSERT_TRUE(uitest::Click(hDlg, kAddExitButtonId));
    uitest::PumpUntilIdle();
  }
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(SelectDialogTest, MadeLargerTheListsGrowAndTheButtonsKeepToTheBottom) {
  home.write("tavro/pics/IMG-20241213-WA0013.jpg", "");
  HWND hDlg = Open("\\tavro\\pics\\");
  RECT client;
  GetClientRect(hDlg, &client);
  // These are dialog units; MapDialogRect turns them into pixels by the dialog's font, so the
  // check does not depend on one font size.
  RECT size{240, 160, 0, 0};
  MapDialogRect(hDlg, &size);
  EXPECT_EQ(std::make_pair(client.right, client.bottom), std::make_pair(size.left, size.top)) << "opens at its size";

  const int ids[] = {kFileListId, kFolderListId, kFileSpecEditId, kPathLineId, kAddButtonId, kAddHelpButtonId,
                     kSelectAllButtonId, kTotalLineId, kDuplicatesLineId};
  std::map<int, RECT> was;
  for (int id : ids) was[id] = uitest::ControlRect(Item(hDlg, id));
  RECT outer;
  GetWindowRect(hDlg, &outer);
  // Even numbers, so that dx / 2 is exact: 150 for each list, 300 together.
  const int dx = 300, dy = 200;
  SetWindowPos(hDlg, 0, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy, SWP_NOMOVE | SWP_NOZORDER);
  uitest::PumpUntilIdle();
  GetClientRect(hDlg, &client);
  ASSERT_EQ(client.right, size.left + dx);

  std::map<int, RECT> now;
  for (int id : ids) now[id] = uitest::ControlRect(Item(hDlg, id));
  auto width = [](const RECT& r) { return r.right - r.left; };
  auto height = [](const RECT& r) { return r.bottom - r.top; };
  // Both lists take half of the new width and most of the new height, side by side.
  EXPECT_EQ(width(now[kFileListId]) - width(was[kFileListId]), dx / 2);
  EXPECT_EQ(width(now[kFolderListId]) - width(was[kFolderListId]), dx / 2);
  EXPECT_GT(height(now[kFileListId]), height(was[kFileListId]) + dy / 2);
  EXPECT_GT(height(now[kFolderListId]), height(was[kFolderListId]) + dy / 2);
  EXPECT_LT(now[kFileListId].right, now[kFolderListId].left);
  EXPECT_LT(now[kFileListId].right, now[kPathLineId].left);
  // The buttons and the total line keep their distance from the bottom, and nothing leaves the dialog.
  for (int id : {kAddButtonId, kAddHelpButtonId, kSelectAllButtonId, kTotalLineId}) {
    EXPECT_EQ(now[id].top - was[id].top, dy) << "control " << id;
    EXPECT_EQ(height(now[id]), height(was[id])) << "control " << id;
  }
  for (int id : ids) EXPECT_LE(now[id].right, client.right) << "control " << id;
  EXPECT_EQ(now[kDuplicatesLineId].right, client.right);
  // The long name fits the wider list whole.
  auto* view = static_cast<QListView*>(user_internal::FindControl(Item(hDlg, kFileListId))->widget());
  // The viewport is the part inside the frame and scroll bar, where the text is drawn, so its
  // width is what the name has to fit.
  EXPECT_LT(view->fontMetrics().horizontalAdvance("IMG-20241213-WA0013.jpg"), view->viewport()->width());
}

TEST_F(SelectDialogTest, NamesAreCutAtTheFirstDotAndUpperCased) {
  for (const char* file : {"readme", "a.b.c", "Photo.jpeg", "x."}) home.write(std::string("tavro/pics/") + file, "");
  HWND hDlg = Open("\\tavro\\pics\\");
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  EXPECT_EQ(Text(hDlg, kAddedLineId), "Added: 4");
  // The first dot parts the name from the extension, and both are put into capitals. a.b.c gives A
  // and B.C, jpeg keeps its first three letters, and a name with no dot, or with nothing after it,
  // gets an empty extension.
  struct Case {
    const char *picid, *ext;
  } cases[] = {{"README", ""}, {"A", "B.C"}, {"PHOTO", "JPE"}, {"X", ""}};
  for (const Case& c : cases) {
    const recform rec = Stored(c.picid);
    EXPECT_STREQ(rec.picid, c.picid);
    EXPECT_STREQ(rec.ext, c.ext) << c.picid;
  }
}

TEST_F(SelectDialogTest, ANameLongerThanEightIsNeverCutAndTheUserIsTold) {
  // holiday2024 has eleven characters. Cut to eight it would become HOLIDAY2, the name of
  // holiday2.jpg, and one of the two would be taken for a duplicate.
  for (const char* file : {"aa.jpg", "bb.jpg", "holiday2024.jpg", "holiday2.jpg", "zzzzzzzzz.png"}) {
    home.write(std::string("tavro/pics/") + file, "");
  }
  HWND hDlg = Open("\\tavro\\pics\\");
  faults::Scope scope;
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));

  // The two refused files count as selected but as neither added nor duplicate: 5 against 3 and 0.
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 5", "Added: 3", "Duplicates: 0", "Total Entries: 3"}));
  EXPECT_STREQ(Stored("HOLIDAY2").picid, "HOLIDAY2");
  EXPECT_EQ(Fcpcount(), 3);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text,
            "These files were not added: a catalogue name has 1 to 8 characters before the first dot.\n"
            "holiday2024.jpg\nzzzzzzzzz.png");
  EXPECT_EQ(boxes.calls()[0].caption, "TavroLin");
  // The last file handed to the store still ended the batch, though a longer name came after it.
  EXPECT_GT(faults::FileCallsMade(FileCall::Sync), 0);
  // Refused files lose their selection; a row left selected after a press marks a duplicate.
  EXPECT_TRUE(Selected(hDlg, kFileListId).empty());

  // A typed name too long for the catalogue is not cut either.
  boxes.clear();
  Enter(hDlg, "HOLIDAY2024");
  // The field in dfault holds eight characters of the name. Add has to go by the text as typed,
  // since by this field it would report a duplicate of the HOLIDAY2 stored above.
  EXPECT_STREQ(dfault.name, "HOLIDAY2");
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  EXPECT_EQ(boxes.texts(),
            (V{"This file was not added: a catalogue name has 1 to 8 characters before the first dot.\nHOLIDAY2024"}));
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 1", "Added: 0", "Duplicates: 0", "Total Entries: 3"}));
}

TEST_F(SelectDialogTest, ALongTypedPathIsTakenWholeAndOneLongerThanAnyPathIsRefused) {
  // Folders whose names together run to about 200 characters: a path cut anywhere would end inside
  // one of them, and that fragment would be taken for the file's name.
  const std::string folders = "Summer holidays in Greece 2024/Phone backup of the second camera/"
                              "Pictures sorted by the day they were taken/Day four on the island of Naxos/"
                              "Evening at the old harbour of Naxos town/";
  home.write("tavro/" + folders + "IMG_0001.JPG", "");
  home.write("tavro/" + folders + "IMG_0002.JPG", "");
  // The home helper is given forward slashes and the dialog backslashes, hence the conversion on
  // the next line.
  std::string typed = "\\tavro\\" + folders + "IMG_0001.JPG";
  for (char& c : typed) c = c == '/' ? '\\' : c;
  ASSERT_GE(typed.size(), 200u);

  HWND hDlg = Open("\\tavro\\");
  Enter(hDlg, typed);
  // IMG_0002.JPG lies in the same folder, so a single row shows that the file name at the end was
  // taken as well as the folders.
  EXPECT_EQ(Rows(hDlg, kFileListId), (V{"IMG_0001.JPG"}));
  EXPECT_STREQ(dfault.name, "IMG_0001");
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  EXPECT_STREQ(Stored("IMG_0001").ext, "JPG");
  EXPECT_EQ(Fcpcount(), 1);
  EXPECT_TRUE(boxes.calls().empty());

  // Longer than any path: refused whole, with nothing of it taken.
  const defform before = dfault;
  // 1 + 5000 + 10 characters make the 5011 given in the message.
  Enter(hDlg, "\\" + std::string(5000, 'A') + "\\PHOTO.JPG");
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text,
            "This file specification is too long (5011 characters); a path has at most 4095. Nothing was changed.");
  EXPECT_STREQ(dfault.dir, before.dir);
  EXPECT_STREQ(dfault.name, before.name);
  EXPECT_EQ(Rows(hDlg, kFileListId), (V{"IMG_0001.JPG"}));
  EXPECT_EQ(Fcpcount(), 1);
}

TEST_F(SelectDialogTest, ALongListOfRefusedNamesIsShortened) {
  // The names run from longname10 to longname21 and have ten characters each, so all twelve are
  // refused.
  for (int i = 0; i < 12; ++i) home.write("tavro/pics/longname" + std::to_string(10 + i) + ".jpg", "");
  HWND hDlg = Open("\\tavro\\pics\\");
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  ASSERT_EQ(boxes.calls().size(), 1u);
  const std::string& text = boxes.calls()[0].text;
  // Ten names are listed, longname10 to longname19, and the remaining two are just counted.
  EXPECT_NE(text.find("\nlongname19.jpg\n... and 2 more."), std::string::npos) << text;
  EXPECT_EQ(text.find("longname20"), std::string::npos);
}

TEST_F(SelectDialogTest, NoMemoryForTheBatchTablesAddsNothing) {
  home.write("tavro/pics/a.jpg", "");
  home.write("tavro/pics/b.jpg", "");
  // The first and the second memory request fail in turn. In the second case a block has already
  // been handed out and must be given back, which the block count below checks.
  for (long failing : {1, 2}) {
    SCOPED_TRACE(failing);
    HWND hDlg = Open("\\tavro\\pics\\");
    ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
    faults::Scope scope;
    faults::FailMemoryRequest(failing);
    boxes.clear();
    // Taken with the dialog open, so that blocks it already holds are not mistaken for ones left
    // behind by the press.
    const long blocksBefore = LiveMemoryBlocks();
    ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
    EXPECT_EQ(boxes.texts(), (V{"INF034 error on local memory allocate"}));
    EXPECT_EQ(Fcpcount(), 0);
    EXPECT_EQ(Counters(hDlg), (V{"Selected: 2", "Added: 0", "Duplicates: 0", "Total Entries: 0"}));
    EXPECT_EQ(Selected(hDlg, kFileListId), (I{0, 1}));
    EXPECT_EQ(LiveMemoryBlocks(), blocksBefore);
    EXPECT_EQ(HeldMemoryLocks(), 0);
    ASSERT_TRUE(uitest::Click(hDlg, kAddExitButtonId));
  }
}

TEST_F(SelectDialogTest, AFailedAddOfATypedNameCountsNeitherAddedNorDuplicate) {
  HWND hDlg = Open("\\tavro\\");
  Enter(hDlg, "PHOTO");
  faults::Scope scope;
  // Armed after the name was entered, because entering it refreshes the dialog and writes the INI
  // file; the write that fails must be the store's.
  faults::FailFileCall(FileCall::Write, 1, true);
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  EXPECT_EQ(boxes.calls().size(), 1u);  // the store's own message
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 1", "Added: 0", "Duplicates: 0", "Total Entries: 0"}));
}

TEST_F(SelectDialogTest, SelectAllOnAnEmptyListLeavesAddToTheRule) {
  home.mkdir("tavro/empty");
  HWND hDlg = Open("\\tavro\\");
  ChooseFolder(hDlg, "---- empty ");
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  // On a list with rows Select All moves the focus to Add. Here there is nothing to select, the
  // count stays 0 and Add stays off.
  EXPECT_EQ(Text(hDlg, kSelectedLineId), "Selected: 0");
  EXPECT_FALSE(AddEnabled(hDlg));
}

TEST_F(SelectDialogTest, TheTotalLineShowsTheWholeCountBeyond32767) {
  // The store has to let go of its files before they are replaced below; StartUp then opens it on
  // the new ones.
  Fcpquit();
  // Above 32767, the largest signed 16-bit number. A count squeezed into 16 bits would show as
  // 40000 - 65536 = -25536.
  constexpr std::int32_t kCount = 40000;
  std::string data(static_cast<std::size_t>(kCount) * sizeof(recform), '\0');
  for (std::int32_t i = 0; i < kCount; ++i) {
    recform rec{};
    std::snprintf(rec.picid, sizeof rec.picid, "N%05d", i);
    lstrcpyn(rec.date, "01/02/95");
    // The data file is the bare records one after another, so record i begins at i times
    // sizeof(recform).
    std::memcpy(data.data() + static_cast<std::size_t>(i) * sizeof rec, &rec, sizeof rec);
  }
  home.write("tavro/compfile.dat", data);
  // The index file gets just the count, four bytes in the machine's own order, with no table of
  // names after it.
  home.write("tavro/compfile.idx", std::string(reinterpret_cast<const char*>(&kCount), sizeof kCount));
  ASSERT_EQ(StartUp(), 0);
  HWND hDlg = Open("\\tavro\\");
  EXPECT_EQ(Text(hDlg, kTotalLineId), "Total Entries: 40000");
}

}  // namespace
