// The controls' messages and notification rules: edit, list box, combo box.

#include <optional>

#include "tests/support/temp_home.h"

#include "tests/platform/user/user_fixture.h"

namespace usertest {
namespace {

using uitest::Key;
using uitest::Mod;

// Opens the test dialog under a visible owner for each test. The tests address its controls by id:
// 103 is the combo box, 104 an upper-case edit that scrolls, 105 a sorted single-selection list
// box and 107 an edit with neither upper-casing nor scrolling.
class Controls : public UserTest {
 public:
  void SetUp() override {
    owner = MakeTestWindow();
    ShowWindow(owner, SW_SHOWNORMAL);
    hDlg = uitest::OpenDialogIndirect(kTestDialog, owner, RecordingDialogProc);
    ASSERT_NE(hDlg, 0);
    // Whatever was recorded while the dialog opened is dropped, so Notifications reports only what
    // the test itself causes.
    Log().clear();
  }
  HWND Item(int id) const { return GetDlgItem(hDlg, id); }
  LRESULT Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendDlgItemMessage(hDlg, id, message, wParam, lParam);
  }
  static LPARAM Text(const char* text) { return reinterpret_cast<LPARAM>(text); }

  // The notifications from one control, by code.
  std::vector<WORD> Notifications(int id) const {
    std::vector<WORD> codes;
    for (const auto& entry : Received(WM_COMMAND)) {
      // In these WM_COMMAND messages wParam is the control's id alone; the notification code is
      // the high word of lParam and the control's window the low word.
      if (entry.wParam == static_cast<WPARAM>(id)) codes.push_back(HIWORD(entry.lParam));
    }
    return codes;
  }

  HWND owner = 0;
  HWND hDlg = 0;
};

// ---- Edit ----------------------------------------------------------------------------------------

TEST_F(Controls, EditChangesAreAnnouncedAfterEveryChangeWhoeverMakesIt) {
  // Each case starts from an empty edit. A change counts even when the text stays the same, as
  // long as the program sets it: emptying an empty edit gives one EN_CHANGE, while Backspace in an
  // empty edit gives none.
  struct Case {
    const char* name;
    std::function<void(Controls&)> act;
    std::size_t changes;
    const char* text;
  } cases[] = {
      {"the program empties an empty edit", [](Controls& t) { SetDlgItemText(t.hDlg, 104, ""); }, 1, ""},
      {"the program sets a text", [](Controls& t) { SetDlgItemText(t.hDlg, 104, "abc"); }, 1, "abc"},
      {"WM_SETTEXT with nullptr", [](Controls& t) { t.Send(104, WM_SETTEXT, 0, 0); }, 1, ""},
      {"EM_REPLACESEL of nothing", [](Controls& t) { t.Send(104, EM_REPLACESEL, 0, Text("")); }, 1, ""},
      {"EM_REPLACESEL", [](Controls& t) { t.Send(104, EM_REPLACESEL, 0, Text("xy")); }, 1, "xy"},
      {"typing two letters", [](Controls& t) { uitest::TypeText(t.Item(104), "ab"); }, 2, "AB"},
      {"Backspace in an empty edit", [](Controls& t) { uitest::PressKey(t.Item(104), Key::Backspace); }, 0, ""},
  };
  for (const Case& c : cases) {
    SetDlgItemText(hDlg, 104, "");
    // Emptying the edit announces a change of its own, so the log has to be cleared after it and
    // not before.
    Log().clear();
    c.act(*this);
    // The expected list is EN_CHANGE repeated changes times, so a notification of another kind
    // would fail the case as well as a wrong count.
    EXPECT_EQ(Notifications(104), std::vector<WORD>(c.changes, EN_CHANGE)) << c.name;
    EXPECT_EQ(uitest::Text(Item(104)), c.text) << c.name;
  }
}

TEST_F(Controls, EnChangeArrivesWithTheNewTextInPlace) {
  std::string seen;
  // The text is read back from inside the notification. Since seen is filled nowhere else, finding
  // "NEW" in it shows that the edit held the new text before the dialog was told.
  onDialogMessage = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<BOOL> {
    if (message == WM_COMMAND && wParam == 104 && HIWORD(lParam) == EN_CHANGE) {
      char buffer[20];
      GetDlgItemText(dialog, 104, buffer, sizeof buffer);
      seen = buffer;
      EXPECT_EQ(static_cast<HWND>(LOWORD(lParam)), GetDlgItem(dialog, 104));
    }
    return std::nullopt;
  };
  SetDlgItemText(hDlg, 104, "NEW");
  EXPECT_EQ(seen, "NEW");
}

TEST_F(Controls, UpperCaseEditsEnterTypedLettersInUpperCase) {
  uitest::TypeText(Item(104), "sunset.gif");
  EXPECT_EQ(uitest::Text(Item(104)), "SUNSET.GIF");
  // The program's own text is taken as it is.
  SetDlgItemText(hDlg, 104, "lower");
  EXPECT_EQ(uitest::Text(Item(104)), "lower");
  // An edit without ES_UPPERCASE keeps what is typed.
  uitest::TypeText(Item(107), "MiXed");
  EXPECT_EQ(uitest::Text(Item(107)), "MiXed");
}

TEST_F(Controls, TypingStopsAtTheVisibleWidthUnlessTheEditScrolls) {
  std::string many(200, 'W');
  uitest::TypeText(Item(107), many);  // 40 units wide, no ES_AUTOHSCROLL
  // Only bounds are checked, because how many letters fit depends on their drawn width. The same
  // 200 letters are then kept in full by the scrolling edit.
  std::string kept = uitest::Text(Item(107));
  EXPECT_GT(kept.size(), 0u);
  EXPECT_LT(kept.size(), 20u);
  uitest::TypeText(Item(104), many);  // ES_AUTOHSCROLL
  EXPECT_EQ(uitest::Text(Item(104)), many);
}

TEST_F(Controls, EditSelectionRules) {
  // start and end travel as the low and high word of lParam. For {10, 0} the selection comes back
  // in order as 0 to 10, while the caret stands at 0, the end as given.
  struct Case {
    WORD start, end;
    std::pair<int, int> selection;
    int caret;
  } cases[] = {
      {10, 0, {0, 10}, 0},        // swapped: the range 0 to 10, the caret at the end given
      {0, 0xFFFF, {0, 14}, 14},   // to the end of the text
      {0, 50, {0, 14}, 14},       // cut to the text
      {2, 5, {2, 5}, 5},
      {3, 3, {3, 3}, 3},          // no selection, the caret there
      {0xFFFF, 4, {9, 9}, 9},     // -1 as start removes the selection
  };
  for (const Case& c : cases) {
    SetDlgItemText(hDlg, 104, "ABCDEFGHIJKLMN");
    // Puts the caret at a known place, 9, with nothing selected. The case with 0xFFFF as start
    // relies on it: the caret stays at 9 and the given end, 4, is ignored.
    Send(104, EM_SETSEL, 0, MAKELONG(9, 9));
    Send(104, EM_SETSEL, 0, MAKELONG(c.start, c.end));
    EXPECT_EQ(uitest::EditSelection(Item(104)), c.selection) << c.start << "," << c.end;
    EXPECT_EQ(uitest::EditCaret(Item(104)), c.caret) << c.start << "," << c.end;
    int start = -1, end = -1;
    // The result packs the start into the low word and the end into the high word, so a selection
    // from 2 to 5 answers MAKELONG(2, 5).
    LRESULT packed = Send(104, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(packed, MAKELONG(static_cast<WORD>(c.selection.first), static_cast<WORD>(c.selection.second)));
  }
}

TEST_F(Controls, ReplacingTheSelectionAndKeepingItWhenTheFocusLeaves) {
  SetDlgItemText(hDlg, 104, "OLDNAME.TXT");
  // Selects the first ten characters, "OLDNAME.TX", with the caret at the front. Replacing them
  // with "NEW" leaves the final T behind it.
  Send(104, EM_SETSEL, 0, MAKELONG(10, 0));
  Send(104, EM_REPLACESEL, 0, Text("NEW"));
  EXPECT_EQ(uitest::Text(Item(104)), "NEWT");  // characters after the tenth stay
  // The text now has four characters, so the same 10 is cut to 4. The range 0 to 4 must still be
  // there after the focus has gone to the edit and on to control 1.
  Send(104, EM_SETSEL, 0, MAKELONG(10, 0));
  SetFocus(Item(104));
  SetFocus(Item(1));
  EXPECT_EQ(uitest::EditSelection(Item(104)), std::make_pair(0, 4));
}

TEST_F(Controls, EditLimitRefusesTypingBeyondIt) {
  Send(104, EM_LIMITTEXT, 3);
  uitest::TypeText(Item(104), "abcdef");
  EXPECT_EQ(uitest::Text(Item(104)), "ABC");
}

// ---- List box ------------------------------------------------------------------------------------

TEST_F(Controls, SortedListsInsertInOrderAndAnswerByRow) {
  const char* added[] = {"TREE", "beach", "SUNSET", "Sunrise", "_X", "1995"};
  std::vector<LRESULT> indexes;
  for (const char* text : added) indexes.push_back(Send(105, LB_ADDSTRING, 0, Text(text)));
  // Each index is the row's place at the moment of its insertion: "beach" goes before TREE at 0,
  // SUNSET between them at 1, and Sunrise before SUNSET, again at 1. "_X" comes last, which fits
  // comparing in upper case, where the underscore (95) lies above Z (90); in lower case it would
  // lie below a (97).
  EXPECT_EQ(indexes, (std::vector<LRESULT>{0, 0, 1, 1, 4, 0}));
  EXPECT_EQ(uitest::Rows(Item(105)), (std::vector<std::string>{"1995", "beach", "Sunrise", "SUNSET", "TREE", "_X"}));
  EXPECT_EQ(Send(105, LB_GETCOUNT), 6);
  char buffer[16];
  EXPECT_EQ(Send(105, LB_GETTEXT, 2, Text(buffer)), 7);
  EXPECT_STREQ(buffer, "Sunrise");
  EXPECT_EQ(Send(105, LB_GETTEXTLEN, 3), 6);
  EXPECT_EQ(Send(105, LB_GETTEXT, 6, Text(buffer)), LB_ERR);
  EXPECT_EQ(Send(105, LB_GETTEXTLEN, -1), LB_ERR);
  // The result is the number of rows left, 5 of 6, whereas LB_INSERTSTRING below answers with the
  // index of the new row.
  EXPECT_EQ(Send(105, LB_DELETESTRING, 0), 5);
  EXPECT_EQ(Send(105, LB_INSERTSTRING, 0, Text("ZZZ")), 0);  // never sorted
  EXPECT_EQ(uitest::Rows(Item(105)).front(), "ZZZ");
  // Row 1 is "beach" now that "1995" is gone and "ZZZ" stands first. The size 4 includes the
  // terminator, so three characters are copied and 3 is returned.
  EXPECT_EQ(ListBoxGetTextN(Item(105), 1, buffer, 4), 3);
  EXPECT_STREQ(buffer, "bea");
  Send(105, LB_RESETCONTENT);
  EXPECT_EQ(Send(105, LB_GETCOUNT), 0);
  EXPECT_EQ(Send(105, LB_GETCURSEL), LB_ERR);
  EXPECT_EQ(Send(105, LB_DIR, 0, Text("C:\\no such folder\\*.*")), LB_ERR);
}

TEST_F(Controls, OnlyTheUsersSelectionChangesAreAnnounced) {
  for (const char* text : {"A", "B", "C"}) Send(105, LB_ADDSTRING, 0, Text(text));
  struct Case {
    const char* name;
    std::function<void(Controls&)> act;
    std::vector<WORD> notifications;
    int selected;
  } cases[] = {
      {"LB_SETCURSEL", [](Controls& t) { t.Send(105, LB_SETCURSEL, 1); }, {}, 1},
      {"LB_SETCURSEL -1", [](Controls& t) { t.Send(105, LB_SETCURSEL, static_cast<WPARAM>(-1)); }, {}, LB_ERR},
      {"a click", [](Controls& t) { uitest::ClickRow(t.Item(105), 2); }, {LBN_SELCHANGE}, 2},
      {"the Down key", [](Controls& t) {
         // The key moves from the current row, so the program first selects row 0; that step is
         // silent, and the single LBN_SELCHANGE belongs to the move to row 1.
         t.Send(105, LB_SETCURSEL, 0);
         uitest::PressKey(t.Item(105), Key::Down);
       }, {LBN_SELCHANGE}, 1},
      {"a double-click", [](Controls& t) { uitest::DoubleClickRow(t.Item(105), 0); }, {LBN_SELCHANGE, LBN_DBLCLK}, 0},
      {"a program refill", [](Controls& t) {
         // Deleting the selected row drops the selection, and inserting the same text at the same
         // index does not bring it back, hence LB_ERR.
         t.Send(105, LB_SETCURSEL, 1);
         t.Send(105, LB_DELETESTRING, 1);
         t.Send(105, LB_INSERTSTRING, 1, Text("B"));
       }, {}, LB_ERR},
  };
  for (const Case& c : cases) {
    // Each case starts with nothing selected, so a click on a row is a real change and the
    // selection left by the case before cannot decide the result.
    Send(105, LB_SETCURSEL, static_cast<WPARAM>(-1));
    Log().clear();
    c.act(*this);
    EXPECT_EQ(Notifications(105), c.notifications) << c.name;
    EXPECT_EQ(Send(105, LB_GETCURSEL), c.selected) << c.name;
  }
  // Single selection refuses the multiple-selection messages.
  EXPECT_EQ(Send(105, LB_SETSEL, TRUE, 0), LB_ERR);
  EXPECT_EQ(Send(105, LB_GETSELCOUNT), LB_ERR);
}

// Opens a dialog of its own, without an owner, because these tests need a list box with
// LBS_EXTENDEDSEL. Send goes straight to that list, 101, whose window is kept in list.
class ExtendedList : public UserTest {
 protected:
  void SetUp() override {
    static const DialogItem kItems[] = {
        {ControlClass::ListBox, 101, 8, 30, 88, 100,
         WS_BORDER | WS_VSCROLL | LBS_DISABLENOSCROLL | WS_TABSTOP | LBS_SORT | LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VISIBLE},
        {ControlClass::ListBox, 102, 136, 50, 88, 70, WS_BORDER | WS_VSCROLL | LBS_SORT | WS_VISIBLE},
    };
    static const DialogTemplate kDialog = {"Lists", WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 240, 160, "", kItems};
    hDlg = uitest::OpenDialogIndirect(kDialog, 0, RecordingDialogProc);
    ASSERT_NE(hDlg, 0);
    list = GetDlgItem(hDlg, 101);
  }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return SendMessage(list, message, wParam, lParam); }
  std::vector<int> SelectedItems() const {
    // One slot more than there are rows, so the buffer is not empty even for an empty list. The
    // filler -7 is no possible row and would stand out if the count returned were larger than the
    // rows written.
    std::vector<int> rows(static_cast<std::size_t>(Send(LB_GETCOUNT)) + 1, -7);
    LRESULT count = Send(LB_GETSELITEMS, rows.size(), reinterpret_cast<LPARAM>(rows.data()));
    rows.resize(static_cast<std::size_t>(count));
    return rows;
  }
  HWND hDlg = 0;
  HWND list = 0;
};

TEST_F(ExtendedList, TheUserSelectsSeveralRowsWithCtrlAndShift) {
  for (const char* text : {"A", "B", "C", "D", "E"}) Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  uitest::ClickRow(list, 1);
  uitest::ClickRow(list, 3, Mod::Ctrl);
  EXPECT_EQ(SelectedItems(), (std::vector<int>{1, 3}));
  uitest::ClickRow(list, 1, Mod::Ctrl);  // toggles off
  EXPECT_EQ(SelectedItems(), (std::vector<int>{3}));
  // A plain click drops row 3 and leaves row 0 as the starting point of the Shift click, which
  // then selects everything from 0 to 2.
  uitest::ClickRow(list, 0);
  uitest::ClickRow(list, 2, Mod::Shift);
  EXPECT_EQ(SelectedItems(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Send(LB_GETSELCOUNT), 3);
  EXPECT_EQ(Send(LB_GETSEL, 1), 1);
  EXPECT_EQ(Send(LB_GETSEL, 4), 0);
  std::size_t changes = 0;
  for (const auto& entry : Received(WM_COMMAND)) changes += HIWORD(entry.lParam) == LBN_SELCHANGE;
  // Five clicks were made, on rows 1, 3, 1, 0 and 2, and each is announced once, including the one
  // that switched row 1 off.
  EXPECT_EQ(changes, 5u);
  // LB_SETCURSEL is for single selection only.
  EXPECT_EQ(Send(LB_SETCURSEL, 0), LB_ERR);
}

TEST_F(ExtendedList, TheProgramSelectsAllNoneAndSomeWithoutNotifications) {
  for (const char* text : {"A", "B", "C", "D"}) Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  Log().clear();
  // With -1 in place of a row, LB_SETSEL applies to the whole list; a row that does not exist,
  // such as 9 below, gives LB_ERR.
  Send(LB_SETSEL, TRUE, -1);
  EXPECT_EQ(SelectedItems(), (std::vector<int>{0, 1, 2, 3}));
  Send(LB_SETSEL, FALSE, -1);
  EXPECT_TRUE(SelectedItems().empty());
  Send(LB_SETSEL, TRUE, 3);
  Send(LB_SETSEL, TRUE, 0);
  EXPECT_EQ(SelectedItems(), (std::vector<int>{0, 3}));  // ascending, whatever the order set
  EXPECT_EQ(Send(LB_SETSEL, TRUE, 9), LB_ERR);
  EXPECT_TRUE(Received(WM_COMMAND).empty());
  // At most wParam rows are written.
  int two[2] = {-1, -1};
  Send(LB_SETSEL, TRUE, -1);
  EXPECT_EQ(Send(LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(two)), 1);
  EXPECT_EQ(two[1], -1);
}

// 40000 does not fit a signed 16-bit number, where it would turn into -25536, so counts and row
// numbers must stay wide all the way through.
TEST_F(ExtendedList, RowsPastThirtyTwoThousandAreCountedInFull) {
  std::vector<ListRow> rows;
  for (int i = 0; i < 40000; ++i) {
    char name[16];
    // Six digits with leading zeros make the sorted order equal the numeric order, so row i holds
    // value i. The LB_GETITEMDATA check on row 39000 depends on this.
    std::snprintf(name, sizeof name, "F%06d.JPG", i);
    rows.push_back(ListRow{name, name, i});
  }
  EXPECT_EQ(ListBoxAddRows(list, rows), 40000);
  Send(LB_SETSEL, TRUE, -1);
  EXPECT_EQ(Send(LB_GETSELCOUNT), 40000);
  std::vector<int> selected = SelectedItems();
  ASSERT_EQ(selected.size(), 40000u);
  EXPECT_EQ(selected[39999], 39999);
  Send(LB_SETSEL, FALSE, -1);
  Send(LB_SETSEL, TRUE, 39000);
  EXPECT_EQ(SelectedItems(), (std::vector<int>{39000}));
  EXPECT_EQ(Send(LB_GETITEMDATA, 39000), 39000);
}

TEST_F(ExtendedList, ValuesTargetsAndSelectionMoveWithTheirRowsWhenTheListReSorts) {
  Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("M"));
  Send(LB_SETITEMDATA, 0, 77);
  Send(LB_SETTARGET, 0, reinterpret_cast<LPARAM>("m-target"));
  Send(LB_SETSEL, TRUE, 0);
  const ListRow added[] = {{"Z", "z", 26}, {"A", "a", 1}, {"M", "second m", 13}};
  // The result is the number of rows in the list, one old and three new, not the number added.
  EXPECT_EQ(ListBoxAddRows(list, added), 4);
  EXPECT_EQ(uitest::Rows(list), (std::vector<std::string>{"A", "M", "M", "Z"}));
  EXPECT_EQ(uitest::Targets(list), (std::vector<std::string>{"a", "m-target", "second m", "z"}));
  EXPECT_EQ(uitest::ItemData(list), (std::vector<LPARAM>{1, 77, 13, 26}));
  // The old "M" was selected as row 0 and now stands at 1, after "A" and ahead of the new "M" with
  // the equal text. Its value 77 and its target have moved with it.
  EXPECT_EQ(SelectedItems(), (std::vector<int>{1}));
  char buffer[32];
  EXPECT_EQ(Send(LB_GETTARGET, 2, reinterpret_cast<LPARAM>(buffer)), 8);
  EXPECT_STREQ(buffer, "second m");
  EXPECT_EQ(Send(LB_GETTARGETLEN, 9), LB_ERR);
  EXPECT_EQ(ListBoxRowTarget(list, 3), "z");
}

TEST_F(Controls, ListBoxesListFoldersThemselves) {
  TempHome home;
  home.mkdir("tavro/pics");
  home.mkdir("tavro/-misc");
  home.write("tavro/a.jpg", "x");
  Send(105, LB_ADDSTRING, 0, Text(" tavro"));  // a row of the program's own stays in order
  EXPECT_EQ(Send(105, LB_DIR, 0x8010, Text("C:\\TAVRO\\*.*")), 3);
  // The row shows the folder's name in brackets, while its target is the bare name; the program's
  // own row has an empty target. Sorting puts the blank before the brackets, then '-' before '.'
  // before letters. The file a.jpg is not listed with these flags.
  EXPECT_EQ(uitest::Rows(Item(105)), (std::vector<std::string>{" tavro", "[-misc]", "[..]", "[pics]"}));
  EXPECT_EQ(uitest::Targets(Item(105)), (std::vector<std::string>{"", "-misc", "..", "pics"}));
  EXPECT_TRUE(Notifications(105).empty());
}

// ---- Combo box -----------------------------------------------------------------------------------

TEST_F(Controls, ComboBoxesSelectNothingUntilToldAndSearchByPrefix) {
  for (const char* text : {"[-c-]", "[-d-]", "[-z-]"}) Send(103, CB_ADDSTRING, 0, Text(text));
  EXPECT_EQ(Send(103, CB_GETCOUNT), 3);
  EXPECT_EQ(Send(103, CB_GETCURSEL), CB_ERR);
  // start is the row before the first one tried: -1 begins at row 0, 1 begins at row 2, and 2, the
  // last row, wraps round to row 0.
  struct Case {
    WPARAM start;
    const char* prefix;
    LRESULT found;
  } cases[] = {
      {static_cast<WPARAM>(-1), "[-D-]", 1},  // without regard to case
      {static_cast<WPARAM>(-1), "[-z", 2},
      {1, "[-", 2},                           // from the row after the start
      {2, "[-", 0},                           // wrapping
      {static_cast<WPARAM>(-1), "[-q", CB_ERR},
  };
  for (const Case& c : cases) {
    // Row 0 is selected before each search so that a failed one can be told apart: it must leave
    // row 0 selected rather than clear the selection.
    Send(103, CB_SETCURSEL, 0);
    EXPECT_EQ(Send(103, CB_SELECTSTRING, c.start, Text(c.prefix)), c.found) << c.prefix;
    EXPECT_EQ(Send(103, CB_GETCURSEL), c.found == CB_ERR ? 0 : c.found) << c.prefix;
  }
  char buffer[8];
  EXPECT_EQ(Send(103, CB_GETLBTEXT, 2, Text(buffer)), 5);
  EXPECT_STREQ(buffer, "[-z-]");
  EXPECT_EQ(Send(103, CB_GETLBTEXTLEN, 3), CB_ERR);
  // CB_ERR is the answer here even though the message works: the next line shows that the
  // selection is gone.
  EXPECT_EQ(Send(103, CB_SETCURSEL, static_cast<WPARAM>(-1)), CB_ERR);
  EXPECT_EQ(Send(103, CB_GETCURSEL), CB_ERR);
  EXPECT_TRUE(Notifications(103).empty());
  Send(103, CB_RESETCONTENT);
  EXPECT_EQ(Send(103, CB_GETCOUNT), 0);
}

TEST_F(Controls, TheUsersChoiceInAComboBoxIsAnnounced) {
  Send(103, CB_DIR, 0xC000, Text("*"));
  // Row 1 is chosen below, so the list needs at least two rows; how many more there are does not
  // matter.
  ASSERT_GE(Send(103, CB_GETCOUNT), 2);
  EXPECT_EQ(uitest::Rows(Item(103)).front(), "[-c-]");
  EXPECT_EQ(uitest::Targets(Item(103)).front(), "C:");
  // The program's own selection must stay silent, so the one CBN_SELCHANGE expected below can only
  // come from the user's choice of row 1.
  Send(103, CB_SETCURSEL, 0);
  EXPECT_TRUE(Notifications(103).empty());
  uitest::ChooseComboRow(Item(103), 1);
  EXPECT_EQ(Notifications(103), (std::vector<WORD>{CBN_SELCHANGE}));
  EXPECT_EQ(Send(103, CB_GETCURSEL), 1);
}

}  // namespace
}  // namespace usertest
