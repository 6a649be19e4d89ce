// The Search dialog on catalogues made for each test: the list on opening and on every change of
// the edit, Search with its result box, More, Info, help and the ways out.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "platform/kernel/faults.h"
#include "platform/kernel/memory.h"
#include "platform/user/dialog.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/user/winhelp.h"
#include "resources/ui/findbox.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "tests/app/dialog_fixture.h"

namespace {

using Strings = std::vector<std::string>;

// A start at or past the end gives an empty list, and the end is clamped to the size, so no
// iterator runs off the vector. With 5 names, a slice of 16 from 0 is those 5; with 40 names, a
// slice of 16 from 30 is the last 10.
Strings Slice(const Strings& all, std::size_t from, std::size_t count) {
  if (from >= all.size()) return {};
  return Strings(all.begin() + from, all.begin() + std::min(all.size(), from + count));
}

// The names stand in sorted order because tests compare whole lists with this one. The first two
// differ in the eighth character alone, and SUNSET2 begins with SUNSET, so a key cut short or
// matched by its start would give wrong rows. SUNSET must stay at row 4, counted from 0, for the
// Info tests.
const Strings kSunsetCatalogue = {"ABCDEFGH", "ABCDEFGI", "BEACH", "SUNRISE", "SUNSET", "SUNSET2", "TREE"};

class SearchDialogTest : public MatchDialogTest {};

TEST_F(SearchDialogTest, OpensWithTheFirstSixteenNamesAndAnEmptyBox) {
  // One catalogue is longer than the 16 rows listed at first, one is shorter, and one is empty.
  for (int size : {40, 5, 0}) {
    SCOPED_TRACE(size);
    const Strings names = Names(size);
    MakeCatalogue(names);
    OpenFind();
    EXPECT_EQ(uitest::Text(hDlg), "Search For a Match");
    EXPECT_EQ(Rows(), Slice(names, 0, 16));
    EXPECT_EQ(ResultBox(), kCleared);
    EXPECT_EQ(uitest::FocusId(hDlg), kNameEditId);
    // The passes share one home, so the dialog goes, then the store is closed, and then its folder
    // is removed. Without this the next pass would meet the names of the one before.
    DestroyWindow(hDlg);
    Fcpquit();
    std::filesystem::remove_all(home.host("tavro"));
  }
}

TEST_F(SearchDialogTest, EveryChangeOfTheEditListsFromTheKeySoFar) {
  struct Case {
    const char* typed;
    const char* shown;
    const char* firstRow;  // "" for an empty list
  } cases[] = {
      {"sunset.gif", "SUNSET.GIF", "SUNSET"},  // cut at the "." of the first 8 characters
      {"abcdefghij", "ABCDEFGHIJ", "ABCDEFGI"},  // a longer text is a full name, taken whole
      {".gif", ".GIF", "ABCDEFGH"},             // the empty key lists from the first name
      {"sunr", "SUNR", "SUNRISE"},
      {"zz", "ZZ", ""},
  };
  MakeCatalogue(kSunsetCatalogue);
  OpenFind();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The edit keeps its text between cases, so it is emptied first. Letters are typed one at a
    // time and each one lists again; the rows checked below come from the last one.
    SetDlgItemText(hDlg, kNameEditId, "");
    uitest::TypeText(Item(kNameEditId), c.typed);
    EXPECT_EQ(EditText(), c.shown);
    const Strings rows = Rows();
    if (*c.firstRow == '\0') {
      EXPECT_TRUE(rows.empty());
    } else {
      // A fatal check, because front() on an empty vector is undefined.
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows.front(), c.firstRow);
    }
  }
}

TEST_F(SearchDialogTest, SearchTellsFoundOrNotFoundAndListsFromTheKey) {
  // The result needs a whole name, while the rows start at the first name that does not sort
  // before the key. "sun" is therefore not found yet lists from SUNRISE. ABCDEFGHIJ sorts after
  // ABCDEFGH and before ABCDEFGI, so its rows start at ABCDEFGI.
  struct Case {
    const char* typed;
    BoxShown result;
    Strings rows;
  } cases[] = {
      {"sunset", kWasFound, {"SUNSET", "SUNSET2", "TREE"}},
      {"sunset.gif", kWasFound, {"SUNSET", "SUNSET2", "TREE"}},
      // Never cut to its first 8: ABCDEFGH is another name.
      {"abcdefghij", kNotFound, {"ABCDEFGI", "BEACH", "SUNRISE", "SUNSET", "SUNSET2", "TREE"}},
      {"sun", kNotFound, {"SUNRISE", "SUNSET", "SUNSET2", "TREE"}},
      {"zebra", kNotFound, {}},
      {".gif", kNotFound, kSunsetCatalogue},
      {"", kNotFound, kSunsetCatalogue},  // a single blank is looked for
  };
  MakeCatalogue(kSunsetCatalogue);
  OpenFind();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SetDlgItemText(hDlg, kNameEditId, "");
    uitest::TypeText(Item(kNameEditId), c.typed);
    uitest::Click(hDlg, kActionButtonId);
    EXPECT_EQ(ResultBox(), c.result);
    EXPECT_EQ(Rows(), c.rows);
    // Search leaves the whole text selected, from 0 to its length, so that the next typing
    // replaces it. For "sunset.gif" the pair is 0 and 10.
    EXPECT_EQ(uitest::EditSelection(Item(kNameEditId)), std::make_pair(0, static_cast<int>(EditText().size())));
  }
  // A name that is not found is told in the result box alone, without a message box.
  EXPECT_TRUE(boxes.calls().empty());
}

// Where only 8.3 names are catalogued, a text that starts with "." is the empty key, as ever: the
// lists begin with the first name, also where names sort before "." ("(", "-"), and nothing is
// found or deleted.
TEST_F(SearchDialogTest, ADotFirstIsTheEmptyKeyWhereOnlyEightThreeNamesAreCatalogued) {
  // "(" and "-" sort before ".", so if the dot were taken as part of the key, the first two names
  // would be missing from the rows.
  const Strings catalogue = {"(B)", "-A", "C"};
  MakeCatalogue(catalogue);
  for (const bool search : {true, false}) {
    SCOPED_TRACE(search ? "Search" : "Delete");
    hDlg = search ? OpenFind() : OpenDelete();
    for (const char* typed : {".gif", ".profile", ".a.jpg"}) {
      SCOPED_TRACE(typed);
      // The text is set in one go, so the list is made from the finished text and not from each
      // letter in turn.
      SetDlgItemText(hDlg, kNameEditId, typed);
      EXPECT_EQ(Rows(), catalogue);
      uitest::Click(hDlg, kActionButtonId);
      EXPECT_EQ(ResultBox(), kNotFound);
      EXPECT_EQ(Rows(), catalogue);
    }
    DestroyWindow(hDlg);
  }
  // Read back from the store after the Delete pass, since unchanged rows in a dialog would not
  // prove that the records are still there.
  EXPECT_EQ(Catalogue(), catalogue);
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(SearchDialogTest, EnterSearchesAndLeavesTheFocusInTheEdit) {
  MakeCatalogue(kSunsetCatalogue);
  OpenFind();
  uitest::TypeText(Item(kNameEditId), "tree");
  uitest::PressKey(hDlg, uitest::Key::Enter);
  EXPECT_EQ(ResultBox(), kWasFound);
  EXPECT_EQ(uitest::FocusId(hDlg), kNameEditId);
}

TEST_F(SearchDialogTest, AnyChangeOfTheEditClearsTheResultBox) {
  MakeCatalogue(kSunsetCatalogue);
  OpenFind();
  uitest::TypeText(Item(kNameEditId), "sunset");
  uitest::Click(hDlg, kActionButtonId);
  ASSERT_EQ(ResultBox(), kWasFound);
  uitest::PressKey(Item(kNameEditId), uitest::Key::Backspace);
  EXPECT_EQ(ResultBox(), kCleared);

  // What Backspace left is not a catalogued name, so this Search puts the other result in the box,
  // and clearing is tested from both.
  uitest::Click(hDlg, kActionButtonId);
  ASSERT_EQ(ResultBox(), kNotFound);
  // TREE is in the catalogue, yet the box is cleared and does not say found: a change of the edit
  // lists names but gives no result.
  SetDlgItemText(hDlg, kNameEditId, "TREE");
  EXPECT_EQ(ResultBox(), kCleared);
}

TEST_F(SearchDialogTest, MoreAppendsUpToFifteenNamesAfterTheLastRow) {
  const Strings names = Names(40);
  MakeCatalogue(names);
  OpenFind();
  ASSERT_EQ(Rows(), Slice(names, 0, 16));

  uitest::Click(hDlg, kMoreButtonId);
  EXPECT_EQ(Rows(), Slice(names, 0, 31));  // 15 new rows; the last row is not listed twice
  uitest::Click(hDlg, kMoreButtonId);
  EXPECT_EQ(Rows(), names);  // the last 9
  uitest::Click(hDlg, kMoreButtonId);
  EXPECT_EQ(Rows(), names);  // the last row sorts last: nothing more
  EXPECT_EQ(ResultBox(), kCleared);
}

TEST_F(SearchDialogTest, MoreLeavesSelectionEditAndResultBoxAlone) {
  const Strings names = Names(40);
  MakeCatalogue(names);
  OpenFind();
  uitest::TypeText(Item(kNameEditId), "PIC00030");
  uitest::Click(hDlg, kActionButtonId);
  // PIC00030 has index 30 of 40, so the 10 names from there to the end are already listed and More
  // finds nothing to add. What is tested is that it leaves the rest of the dialog as it was.
  ASSERT_EQ(Rows(), Slice(names, 30, 10));
  uitest::ClickRow(Item(kMatchListId), 2);

  uitest::Click(hDlg, kMoreButtonId);
  EXPECT_EQ(Rows(), Slice(names, 30, 10));
  EXPECT_EQ(uitest::SelectedRows(Item(kMatchListId)), std::vector<int>{2});
  EXPECT_EQ(EditText(), "PIC00030");
  EXPECT_EQ(ResultBox(), kWasFound);
}

// With no rows there is no last name to go on from, and the click must pass without a message.
TEST_F(SearchDialogTest, MoreOnAnEmptyListDoesNothing) {
  MakeCatalogue({});
  OpenFind();
  uitest::Click(hDlg, kMoreButtonId);
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(SearchDialogTest, InfoShowsTheStoredExtensionAndDateOfTheSelectedRow) {
  MakeCatalogue(kSunsetCatalogue);
  OpenFind();
  struct Way {
    const char* name;
    bool doubleClick;
    int focus;
  } ways[] = {{"Info button", false, kInfoButtonId}, {"double-click", true, kMatchListId}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Emptied on each pass so that the count of one below belongs to this way alone.
    boxes.clear();
    if (way.doubleClick) {
      uitest::DoubleClickRow(Item(kMatchListId), 4);
    } else {
      // The row is clicked again for the button because Info drops the selection, as checked
      // below.
      uitest::ClickRow(Item(kMatchListId), 4);
      uitest::Click(hDlg, kInfoButtonId);
    }
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Name SUNSET .GIF\n Date 03/06/96");
    EXPECT_EQ(boxes.calls()[0].caption, "TavroLin");
    // The box belongs to the main window, not to the dialog that asked for it.
    EXPECT_EQ(boxes.calls()[0].owner, hwnd);
    EXPECT_EQ(boxes.calls()[0].style, MB_OK | MB_ICONINFORMATION);
    EXPECT_TRUE(uitest::SelectedRows(Item(kMatchListId)).empty());
    EXPECT_EQ(uitest::FocusId(hDlg), way.focus);
  }
  EXPECT_EQ(ResultBox(), kCleared);
}

TEST_F(SearchDialogTest, InfoWithoutASelectedRowDoesNothing) {
  MakeCatalogue(kSunsetCatalogue);
  OpenFind();
  uitest::Click(hDlg, kInfoButtonId);
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_EQ(ResultBox(), kCleared);
}

TEST_F(SearchDialogTest, InfoOnANameTheStoreCannotReadShowsNoRecord) {
  MakeCatalogue(kSunsetCatalogue);
  OpenFind();
  uitest::ClickRow(Item(kMatchListId), 4);
  // Set after the row is clicked, so that the first read to fail is the one Info makes and not one
  // made to fill the list.
  faults::FailFileCall(FileCall::Read, 1, true);
  uitest::Click(hDlg, kInfoButtonId);
  faults::Reset();
  // The store's own message, and no detail box made of a record that was not read.
  for (const std::string& text : boxes.texts()) EXPECT_EQ(text.find("Name "), std::string::npos) << text;
  // Unlike an Info that succeeds, which leaves the box cleared, a failed one shows not found. The
  // selection is dropped in both cases.
  EXPECT_EQ(ResultBox(), kNotFound);
  EXPECT_TRUE(uitest::SelectedRows(Item(kMatchListId)).empty());
}

// A record whose name fills all 9 bytes is entered as "BADREC"; its stored bytes reach the dialog.
std::string Record(const std::string& picid9, const std::string& ext4, const std::string& date9) {
  // The fields are joined without padding or checks, so callers must pass exactly 9, 4 and 9
  // bytes. With the 8 zero bytes at the end a record is 30 bytes long.
  std::string record = picid9 + ext4 + date9 + std::string(8, '\0');
  return record;
}

TEST_F(SearchDialogTest, BadRecordIsFoundListedFromItsStoredNameAndShownWithinItsFields) {
  // The literals with zero bytes inside are given with their length, because a string made from a
  // plain literal ends at the first zero and would shift the fields after it.
  MakeCatalogueFromRecords({
      Record(std::string("APPLE\0\0\0\0", 9), std::string("GIF\0", 4), std::string("03/06/96\0", 9)),
      Record("NINECHARS", "JPEG", "12/31/99X"),  // no terminator in any field
      Record(std::string("ZOO\0\0\0\0\0\0", 9), std::string("BMP\0", 4), std::string("01/01/95\0", 9)),
  });
  OpenFind();
  ASSERT_EQ(Rows(), (Strings{"APPLE", "BADREC", "ZOO"}));

  uitest::TypeText(Item(kNameEditId), "badrec");
  uitest::Click(hDlg, kActionButtonId);
  EXPECT_EQ(ResultBox(), kWasFound);
  EXPECT_EQ(Rows(), (Strings{"ZOO"}));  // from the stored name's first 8 characters, "NINECHAR"

  // The Search left ZOO as the one row. Emptying the edit lists from the first name again, which
  // puts BADREC back at row 1.
  SetDlgItemText(hDlg, kNameEditId, "");
  uitest::ClickRow(Item(kMatchListId), 1);
  uitest::Click(hDlg, kInfoButtonId);
  // Each field ends at its own width. Without that limit the name would run on into "JPEG" and the
  // extension into the date.
  ASSERT_EQ(boxes.texts(), Strings{"Name NINECHARS .JPEG\n Date 12/31/99X"});
}

TEST_F(SearchDialogTest, RefusedMatchBlockShowsMessage34WithEachCallersAftermath) {
  const Strings names = Names(40);
  MakeCatalogue(names);
  // Counted once the store is open and before the dialog is, so an equal count at the end shows
  // that the refused requests left no block behind.
  const long storeBlocks = LiveMemoryBlocks();
  OpenFind();
  const std::string kMessage34 = "INF034 error on local memory allocate";

  // A change of the edit: the rows and the box stay as they were.
  uitest::TypeText(Item(kNameEditId), "pic00020");
  uitest::Click(hDlg, kActionButtonId);
  ASSERT_EQ(ResultBox(), kWasFound);
  // Refuses the next memory request. It is set anew before each of the three steps, and each adds
  // one message to the list.
  faults::FailMemoryRequest(1);
  uitest::PressKey(Item(kNameEditId), uitest::Key::Backspace);
  EXPECT_EQ(boxes.texts(), Strings{kMessage34});
  EXPECT_EQ(boxes.calls().back().owner, hwnd);
  EXPECT_EQ(Rows(), Slice(names, 20, 16));
  EXPECT_EQ(ResultBox(), kWasFound);

  // More: nothing is added.
  faults::FailMemoryRequest(1);
  uitest::Click(hDlg, kMoreButtonId);
  EXPECT_EQ(boxes.texts(), (Strings{kMessage34, kMessage34}));
  EXPECT_EQ(Rows(), Slice(names, 20, 16));

  // Search: the list is left empty, the box shows the result.
  faults::FailMemoryRequest(1);
  uitest::Click(hDlg, kActionButtonId);
  EXPECT_EQ(boxes.texts(), (Strings{kMessage34, kMessage34, kMessage34}));
  EXPECT_TRUE(Rows().empty());
  // The look-up does not depend on the match block, so a result is shown although the rows could
  // not be made.
  EXPECT_EQ(ResultBox(), kNotFound);  // "PIC0002" is not a name

  EXPECT_TRUE(IsWindowVisible(hDlg));
  EXPECT_EQ(LiveMemoryBlocks(), storeBlocks);
}

TEST_F(SearchDialogTest, EveryStepFreesItsMatchBlock) {
  MakeCatalogue(Names(40));
  const long storeBlocks = LiveMemoryBlocks();
  // Taken before the dialog opens so that the opening list counts too: 1 + 3 + 1 + 1 is 6
  // requests, one for each time names are listed.
  const long requestsBefore = faults::MemoryRequestsMade();
  OpenFind();
  uitest::TypeText(Item(kNameEditId), "pic");
  uitest::Click(hDlg, kActionButtonId);
  uitest::Click(hDlg, kMoreButtonId);
  EXPECT_EQ(faults::MemoryRequestsMade() - requestsBefore, 1 + 3 + 1 + 1);  // open, 3 letters, Search, More
  EXPECT_EQ(LiveMemoryBlocks(), storeBlocks);
  EXPECT_EQ(HeldMemoryLocks(), 0);
}

TEST_F(SearchDialogTest, HelpAsksForTheSearchTopicOfTheMainWindow) {
  MakeCatalogue(kSunsetCatalogue);
  OpenFind();
  uitest::Click(hDlg, kHelpButtonId);
  ASSERT_EQ(help.calls().size(), 1u);
  EXPECT_EQ(help.calls()[0].owner, hwnd);
  EXPECT_EQ(help.calls()[0].file, "C:\\tavro\\zekhelp.hlp");
  EXPECT_EQ(help.calls()[0].command, HELP_KEY);
  EXPECT_EQ(help.calls()[0].keyword, "SEARCH");
  EXPECT_TRUE(IsWindowVisible(hDlg));
}

TEST_F(SearchDialogTest, ExitEscapeAndCloseQuitHelpAndEndTheDialogWithZero) {
  MakeCatalogue(kSunsetCatalogue);
  struct Way {
    const char* name;
    void (*leave)(HWND);
  } ways[] = {
      {"Exit", [](HWND dlg) { uitest::Click(dlg, kExitButtonId); }},
      {"Escape", [](HWND dlg) { uitest::PressKey(dlg, uitest::Key::Escape); }},
      {"Close", [](HWND dlg) { uitest::CloseBySystemMenu(dlg); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Each way out must make one help call of its own, so the calls of the pass before are
    // dropped.
    help.clear();
    OpenFind();
    // The handle is kept in a local so that the result can be asked for by the same handle after
    // the dialog has ended.
    const HWND dialog = hDlg;
    way.leave(dialog);
    uitest::PumpUntilIdle();
    EXPECT_EQ(uitest::DialogResult(dialog), 0);
    ASSERT_EQ(help.calls().size(), 1u);
    EXPECT_EQ(help.calls()[0].owner, hwnd);
    EXPECT_EQ(help.calls()[0].command, HELP_QUIT);
    EXPECT_EQ(help.calls()[0].data, 0u);
  }
}

}  // namespace
