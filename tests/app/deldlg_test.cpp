// The Delete dialog on catalogues made for each test: deleting a typed or picked name, the result
// box, the list afterwards, the wait cursor, help and the ways out.

#include <algorithm>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "platform/kernel/faults.h"
#include "platform/kernel/memory.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/gdi.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/winhelp.h"
#include "resources/ui/deletbox.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "tests/app/dialog_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// The names stand in store order, so they can be compared directly with what Catalogue() and
// Rows() return. SUNSET is also the start of SUNSET2, which shows that a delete takes the exact
// name and not its neighbour.
const Strings kCatalogue = {"BEACH", "SUNRISE", "SUNSET", "SUNSET2", "TREE"};

class DeleteDialogTest : public MatchDialogTest {
 protected:
  // The edit is emptied first because typing would otherwise mix with the text of an earlier
  // round. The click leaves the focus on the button, so a later check that finds it in the edit
  // proves that the dialog moved it there.
  void TypeAndDelete(const char* typed) {
    SetDlgItemText(hDlg, kNameEditId, "");
    uitest::TypeText(Item(kNameEditId), typed);
    uitest::Click(hDlg, kActionButtonId);
  }
};

TEST_F(DeleteDialogTest, OpensWithTheFirstSixteenNamesAndAnEmptyBox) {
  // 40 names are more than the 16 that the list takes at opening, so the check of the rows also
  // proves where the page ends.
  const Strings names = Names(40);
  MakeCatalogue(names);
  OpenDelete();
  EXPECT_EQ(uitest::Text(hDlg), "Delete Item from History");
  EXPECT_EQ(Rows(), Strings(names.begin(), names.begin() + 16));
  EXPECT_EQ(ResultBox(), kCleared);
  EXPECT_EQ(uitest::FocusId(hDlg), kNameEditId);
}

TEST_F(DeleteDialogTest, DeletesTheTypedNameOnceAndListsFromIt) {
  // The cases run in order on one catalogue, so each row of the table starts from what the deletes
  // before it left. The list begins at the first name not below the typed key: with SUNSET gone,
  // "sunset" lists from SUNSET2. A lone "." leaves an empty key, which matches no name but lists
  // from the start.
  struct Case {
    const char* typed;
    BoxShown result;
    Strings catalogue;  // afterwards
    Strings rows;
  } cases[] = {
      {"sunset", kDeleted, {"BEACH", "SUNRISE", "SUNSET2", "TREE"}, {"SUNSET2", "TREE"}},
      {"sunset", kNotFound, {"BEACH", "SUNRISE", "SUNSET2", "TREE"}, {"SUNSET2", "TREE"}},
      {"sunset2.gif", kDeleted, {"BEACH", "SUNRISE", "TREE"}, {"TREE"}},  // "SUNSET2." cut at the "."
      {".", kNotFound, {"BEACH", "SUNRISE", "TREE"}, {"BEACH", "SUNRISE", "TREE"}},
      {"sun", kNotFound, {"BEACH", "SUNRISE", "TREE"}, {"SUNRISE", "TREE"}},
      {"tree", kDeleted, {"BEACH", "SUNRISE"}, {}},  // the name that sorts last
  };
  MakeCatalogue(kCatalogue);
  OpenDelete();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TypeAndDelete(c.typed);
    EXPECT_EQ(ResultBox(), c.result);
    EXPECT_EQ(Catalogue(), c.catalogue);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(uitest::FocusId(hDlg), kNameEditId);
    // Characters 0 to 10 are selected: all of any name.
    const int selected = std::min(10, static_cast<int>(EditText().size()));
    // For "sunset" the selection ends at 6; for the 11 characters of "sunset2.gif" it ends at 10.
    EXPECT_EQ(uitest::EditSelection(Item(kNameEditId)), std::make_pair(0, selected));
  }
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(DeleteDialogTest, DeletingTheOnlyNameEmptiesCatalogueAndList) {
  MakeCatalogue({"SUNSET"});
  OpenDelete();
  TypeAndDelete("SUNSET");
  EXPECT_EQ(ResultBox(), kDeleted);
  EXPECT_EQ(Fcpcount(), 0);
  EXPECT_TRUE(Rows().empty());
  // The index file holds the record count in four bytes, so an emptied catalogue keeps the file
  // with a count of zero.
  EXPECT_EQ(home.read("tavro/compfile.idx"), std::string(4, '\0'));
}

TEST_F(DeleteDialogTest, AnEmptyEditDoesNothingAtAll) {
  MakeCatalogue(kCatalogue);
  OpenDelete();
  // A selected row gives the list something to lose: refilling it would drop the selection even if
  // the names stayed the same.
  uitest::ClickRow(Item(kMatchListId), 1);
  // The amounts of drawing and of cursor changes are compared, not their looks, so repainting the
  // same box or setting the same cursor again would also fail the test.
  const std::size_t drawn = RetainedDrawing(Item(kResultBoxId)).size();
  const std::size_t cursors = uitest::CursorsSet().size();
  uitest::Click(hDlg, kActionButtonId);
  EXPECT_EQ(Catalogue(), kCatalogue);
  EXPECT_EQ(Rows(), kCatalogue);
  EXPECT_EQ(uitest::SelectedRows(Item(kMatchListId)), std::vector<int>{1});
  EXPECT_EQ(RetainedDrawing(Item(kResultBoxId)).size(), drawn);
  EXPECT_EQ(uitest::CursorsSet().size(), cursors);
  EXPECT_EQ(uitest::FocusId(hDlg), kActionButtonId);
}

TEST_F(DeleteDialogTest, DoubleClickPutsTheNameInTheEditAndEnterDeletesIt) {
  const Strings names = Names(40);
  MakeCatalogue(names);
  OpenDelete();
  uitest::TypeText(Item(kNameEditId), "pic0001");
  ASSERT_EQ(Rows().front(), "PIC00010");
  uitest::TypeText(Item(kNameEditId), "2");  // only the list follows the edit: lists from PIC00012
  uitest::Click(hDlg, kActionButtonId);
  ASSERT_EQ(ResultBox(), kDeleted);

  // The delete of PIC00012 left the list starting at PIC00013, so row 3 is PIC00016.
  uitest::DoubleClickRow(Item(kMatchListId), 3);  // PIC00016
  EXPECT_EQ(EditText(), "PIC00016");
  EXPECT_EQ(Rows().front(), "PIC00016");
  EXPECT_EQ(ResultBox(), kCleared);
  EXPECT_TRUE(uitest::SelectedRows(Item(kMatchListId)).empty());
  EXPECT_EQ(uitest::EditSelection(Item(kNameEditId)), std::make_pair(0, 8));
  EXPECT_EQ(uitest::FocusId(hDlg), kActionButtonId);

  uitest::PressKey(hDlg, uitest::Key::Enter);
  EXPECT_EQ(ResultBox(), kDeleted);
  EXPECT_EQ(Rows().front(), "PIC00017");
  // Two of the 40 names are gone: PIC00012 by the click and PIC00016 by Enter.
  EXPECT_EQ(Fcpcount(), 38);
  EXPECT_EQ(uitest::FocusId(hDlg), kNameEditId);
}

TEST_F(DeleteDialogTest, APickedNameReplacesTheWholeOfALongText) {
  // The names are chosen so that a wrong replacement hits a real entry. If only the first 10 of
  // the 11 characters were replaced, the last K would stay behind "AB" and Enter would delete ABK
  // instead of AB.
  MakeCatalogue({"AB", "ABK", "TREE"});
  OpenDelete();
  SetDlgItemText(hDlg, kNameEditId, "AAAAAAAAAAK");  // longer than the 10 characters selected
  ASSERT_EQ(Rows(), (Strings{"AB", "ABK", "TREE"}));
  uitest::DoubleClickRow(Item(kMatchListId), 0);
  EXPECT_EQ(EditText(), "AB");
  uitest::PressKey(hDlg, uitest::Key::Enter);
  EXPECT_EQ(Catalogue(), (Strings{"ABK", "TREE"}));
}

TEST_F(DeleteDialogTest, DoubleClickWithoutASelectedRowDoesNothing) {
  MakeCatalogue(kCatalogue);
  OpenDelete();
  uitest::TypeText(Item(kNameEditId), "tr");
  // The notification is sent by hand because a real double click would select a row first. The low
  // word of lParam carries the list's handle and the high word the notification code.
  SendMessage(hDlg, WM_COMMAND, kMatchListId, MAKELONG(Item(kMatchListId), LBN_DBLCLK));
  EXPECT_EQ(EditText(), "TR");
  EXPECT_EQ(uitest::FocusId(hDlg), kNameEditId);
}

TEST_F(DeleteDialogTest, TheWaitCursorIsShownAroundTheStoreCallOnly) {
  MakeCatalogue(kCatalogue);
  OpenDelete();
  const HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  const HCURSOR wait = LoadCursor(0, IDC_WAIT);
  ASSERT_EQ(GetCursor(), arrow);
  // The cursors set while the dialog opened are counted here and skipped below, so the comparison
  // covers this one delete and fails on any extra change.
  const std::size_t before = uitest::CursorsSet().size();
  TypeAndDelete("beach");
  const std::vector<HCURSOR> all = uitest::CursorsSet();
  EXPECT_EQ(std::vector<HCURSOR>(all.begin() + before, all.end()), (std::vector<HCURSOR>{wait, arrow}));
  EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(DeleteDialogTest, AFailedDeleteShowsTheStoresMessageAndNotFound) {
  MakeCatalogue(kCatalogue);
  OpenDelete();
  faults::FailFileCall(FileCall::Write, 1, true);
  TypeAndDelete("beach");
  // The fault is lifted before the checks, which read the catalogue through the same store.
  faults::Reset();
  EXPECT_FALSE(boxes.calls().empty());
  // The store reports to the window it was given, so the owner is the main window and not the
  // dialog.
  for (const MessageBoxCall& call : boxes.calls()) EXPECT_EQ(call.owner, hwnd);
  EXPECT_EQ(ResultBox(), kNotFound);
  EXPECT_EQ(Catalogue(), kCatalogue);
  // BEACH is the first name, so a list that starts from it shows the whole catalogue.
  EXPECT_EQ(Rows(), kCatalogue);
  EXPECT_EQ(uitest::FocusId(hDlg), kNameEditId);
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_ARROW));
}

TEST_F(DeleteDialogTest, RefusedMatchBlockShowsMessage34WithEachCallersAftermath) {
  Strings names = kCatalogue;
  // AAA is there only for the trial delete below. As the first name it makes the records behind it
  // move, just as the later delete of BEACH does, and its removal leaves kCatalogue.
  names.insert(names.begin(), "AAA");
  MakeCatalogue(names);
  // The store takes memory of its own for a delete that moves records; the match block is the
  // request after those.
  const long before = faults::MemoryRequestsMade();
  ASSERT_EQ(Fcpdel(hwnd, "AAA"), 0);
  // The number of requests is measured rather than written down, so the test holds if the store
  // comes to need more or fewer of them.
  const long storeRequests = faults::MemoryRequestsMade() - before;
  // Taken before the dialog opens; the same count at the end shows that neither refused request
  // left a block behind.
  const long storeBlocks = LiveMemoryBlocks();
  OpenDelete();
  const std::string kMessage34 = "INF034 error on local memory allocate";

  // Delete: the name is gone, the list stays empty, the focus is not moved to the edit.
  uitest::TypeText(Item(kNameEditId), "beach");
  faults::FailMemoryRequest(storeRequests + 1);
  uitest::Click(hDlg, kActionButtonId);
  EXPECT_EQ(boxes.texts(), Strings{kMessage34});
  EXPECT_EQ(boxes.calls().back().owner, hwnd);
  EXPECT_EQ(ResultBox(), kDeleted);
  EXPECT_EQ(Catalogue(), (Strings{"SUNRISE", "SUNSET", "SUNSET2", "TREE"}));
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(uitest::FocusId(hDlg), kActionButtonId);

  // A pick from the list: EditFill leaves the rows that were there.
  SetDlgItemText(hDlg, kNameEditId, "");
  // Emptying the edit fills the list again from the start, now that memory is granted, so the pick
  // has rows to work on.
  ASSERT_EQ(Rows().size(), 4u);
  // A pick calls no delete in the store, so here the match block is the very first request.
  faults::FailMemoryRequest(1);
  uitest::DoubleClickRow(Item(kMatchListId), 2);
  EXPECT_EQ(boxes.texts(), (Strings{kMessage34, kMessage34}));
  EXPECT_EQ(EditText(), "SUNSET2");
  // A refill that had gone through would start at SUNSET2, so the unchanged four rows prove that
  // the old list was kept.
  EXPECT_EQ(Rows(), (Strings{"SUNRISE", "SUNSET", "SUNSET2", "TREE"}));
  EXPECT_EQ(uitest::FocusId(hDlg), kActionButtonId);

  EXPECT_TRUE(IsWindowVisible(hDlg));
  EXPECT_EQ(LiveMemoryBlocks(), storeBlocks);
}

TEST_F(DeleteDialogTest, HelpAsksForTheDeleteTopicAndEveryWayOutQuitsHelp) {
  MakeCatalogue(kCatalogue);
  OpenDelete();
  uitest::Click(hDlg, kHelpButtonId);
  ASSERT_EQ(help.calls().size(), 1u);
  EXPECT_EQ(help.calls()[0].owner, hwnd);
  EXPECT_EQ(help.calls()[0].command, HELP_KEY);
  EXPECT_EQ(help.calls()[0].keyword, "DELETE");

  struct Way {
    const char* name;
    void (*leave)(HWND);
  } ways[] = {
      {"Exit", [](HWND dlg) { uitest::Click(dlg, kExitButtonId); }},
      {"Escape", [](HWND dlg) { uitest::PressKey(dlg, uitest::Key::Escape); }},
      {"Close", [](HWND dlg) { uitest::CloseBySystemMenu(dlg); }},
  };
  // The dialog used for the help check goes first, since each way out below opens one of its own.
  DestroyWindow(hDlg);
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Forgetting the earlier calls makes the count of one below stand for this way out alone.
    help.clear();
    OpenDelete();
    const HWND dialog = hDlg;
    way.leave(dialog);
    uitest::PumpUntilIdle();
    EXPECT_EQ(uitest::DialogResult(dialog), 0);
    ASSERT_EQ(help.calls().size(), 1u);
    EXPECT_EQ(help.calls()[0].command, HELP_QUIT);
    EXPECT_EQ(help.calls()[0].owner, hwnd);
  }
}

}  // namespace
