// Dialogs from templates: dialog units, tab order, the keys and the close box, WM_INITDIALOG and
// the focus, and the frames of the program's kinds of dialog.

#include <map>
#include <optional>

#include "tests/platform/user/user_fixture.h"

namespace usertest {
namespace {

using uitest::Key;
using uitest::Mod;

// The tests open dialogs from templates, mostly over an owner window, act on them through the
// uitest helpers or plain API calls, and then read either the state of the windows or the log that
// RecordingDialogProc fills. The log also holds what opening a dialog sent, so tests that count
// the messages of one action clear it first. Open overwrites owner on each call, so a test that
// opens dialogs in turn destroys the dialog and its owner before the next one.
class Dialogs : public UserTest {
 protected:
  HWND Open(const DialogTemplate& dialogTemplate = kTestDialog) {
    owner = MakeTestWindow();
    ShowWindow(owner, SW_SHOWNORMAL);
    return uitest::OpenDialogIndirect(dialogTemplate, owner, RecordingDialogProc);
  }
  HWND owner = 0;
};

TEST_F(Dialogs, DialogUnitsFollowTheSystemFont) {
  // Both base units come packed in one LONG, the width in the low word and the height in the high
  // word. A horizontal dialog unit is a quarter of that width, a vertical one an eighth of that
  // height.
  LONG base = GetDialogBaseUnits();
  int x = LOWORD(base), y = HIWORD(base);
  // DejaVu Sans at 10 points: about the old system font's 7 by 16 pixels.
  EXPECT_GE(x, 6);
  EXPECT_LE(x, 9);
  EXPECT_GE(y, 14);
  EXPECT_LE(y, 18);
  HWND hDlg = Open();
  ASSERT_NE(hDlg, 0);
  // Edit 104 is at 4, 12 and 68 by 12 units; position and size are each rounded to pixels.
  RECT position{4, 12, 0, 0}, size{68, 12, 0, 0};
  MapDialogRect(hDlg, &position);
  // The size has a RECT of its own because mapping the far edge can round differently. With y =
  // 15, 12 units give 184 / 8 = 23, so the edit ends at 23 + 23 = 46, while a bottom edge of 24
  // units would map to 364 / 8 = 45.
  MapDialogRect(hDlg, &size);
  RECT actual = uitest::ControlRect(GetDlgItem(hDlg, 104));
  // Adding half the divisor first rounds to the nearest pixel. With x = 7 the left edge is 30 / 4
  // = 7; with y = 16 the top is 196 / 8 = 24.
  EXPECT_EQ(actual.left, (4 * x + 2) / 4);
  EXPECT_EQ(actual.top, (12 * y + 4) / 8);
  EXPECT_EQ(actual.left, position.left);
  EXPECT_EQ(actual.top, position.top);
  EXPECT_EQ(actual.right - actual.left, size.left);
  EXPECT_EQ(actual.bottom - actual.top, size.top);
  RECT client;
  GetClientRect(hDlg, &client);
  // The template's 160 by 100 units measure the client area, without caption and frame: 280 by 200
  // pixels for a base of 7 by 16.
  EXPECT_EQ(client.right, (160 * x + 2) / 4);
  EXPECT_EQ(client.bottom, (100 * y + 4) / 8);
}

TEST_F(Dialogs, ADialogStandsAtItsPlaceOverTheOwnersClientArea) {
  HWND hDlg = Open();
  ASSERT_NE(hDlg, 0);
  RECT place{20, 20, 0, 0};
  MapDialogRect(hDlg, &place);
  RECT ownerWindow, ownerClient, dialog;
  GetWindowRect(owner, &ownerWindow);
  GetClientRect(owner, &ownerClient);
  GetWindowRect(hDlg, &dialog);
  // The client area lies below the menu bar and inside the frame, so the dialog's corner is at
  // least its offset from the owner's outer corner.
  EXPECT_GE(dialog.left - ownerWindow.left, place.left);
  EXPECT_GE(dialog.top - ownerWindow.top, place.top);
  EXPECT_LE(dialog.left - ownerWindow.left, place.left + 8);
  EXPECT_GT(dialog.top - ownerWindow.top, place.top + 10);  // the menu bar
}

TEST_F(Dialogs, TabOrderIsTemplateOrderOfTheTabStops) {
  HWND hDlg = Open();
  ASSERT_NE(hDlg, 0);
  // The items' places in the template decide, not their ids: 103 comes after 105.
  EXPECT_EQ(uitest::TabOrder(hDlg), (std::vector<int>{104, 105, 103, 1, 2, 109}));
  EXPECT_EQ(uitest::FocusId(hDlg), 104);  // WM_INITDIALOG returned TRUE
  std::vector<int> visited;
  // Six stops take six presses to go round, the last one from 109 to 104. Shift+Tab from there
  // wraps the other way, back to 109.
  for (int i = 0; i < 6; ++i) {
    uitest::PressKey(hDlg, Key::Tab);
    visited.push_back(uitest::FocusId(hDlg));
  }
  EXPECT_EQ(visited, (std::vector<int>{105, 103, 1, 2, 109, 104}));
  uitest::PressKey(hDlg, Key::Tab, Mod::Shift);
  EXPECT_EQ(uitest::FocusId(hDlg), 109);
  // A hidden control is passed over.
  ShowWindow(GetDlgItem(hDlg, 1), SW_HIDE);
  EXPECT_EQ(uitest::TabOrder(hDlg), (std::vector<int>{104, 105, 103, 2, 109}));
}

TEST_F(Dialogs, TheCaptionAndTheFocusAreTheProcedureChoiceAtInitialisation) {
  HWND hDlg = Open();
  ASSERT_NE(hDlg, 0);
  EXPECT_EQ(uitest::Text(hDlg), "Test Dialog");
  auto inits = Received(WM_INITDIALOG);
  ASSERT_EQ(inits.size(), 1u);
  // wParam names the control that gets the focus if the procedure returns TRUE, here the first tab
  // stop.
  EXPECT_EQ(static_cast<HWND>(inits[0].wParam), GetDlgItem(hDlg, 104));
  EXPECT_TRUE(uitest::IsModal(hDlg));
  // The owner is disabled while the dialog is up. Destroying the dialog has to enable it again, or
  // the owner would take no more input.
  EXPECT_FALSE(IsWindowEnabled(owner));
  DestroyWindow(hDlg);
  EXPECT_TRUE(IsWindowEnabled(owner));

  // FALSE from WM_INITDIALOG leaves the focus where the procedure put it.
  initResult = FALSE;
  // The hook moves the focus but returns nullopt, so the answer to WM_INITDIALOG stays the FALSE
  // of initResult. With TRUE the focus would go to 104 after all.
  onDialogMessage = [](HWND dialog, UINT message, WPARAM, LPARAM) -> std::optional<BOOL> {
    if (message == WM_INITDIALOG) SetFocus(GetDlgItem(dialog, 109));
    return std::nullopt;
  };
  // The first owner still exists and serves again; Open would make a second one and lose the
  // handle of the first.
  HWND second = uitest::OpenDialogIndirect(kTestDialog, owner, RecordingDialogProc);
  EXPECT_EQ(uitest::FocusId(second), 109);
}

TEST_F(Dialogs, EnterEscapeAndCloseGiveTheCommandsOfTheDialogManager) {
  // No item here has the id 1 and none is a default push button, yet Enter must still give command
  // 1.
  static const DialogItem kNoDefault[] = {
      {ControlClass::Edit, 104, 4, 12, 68, 12, WS_BORDER | WS_TABSTOP | WS_VISIBLE, ""},
      {ControlClass::Button, 2, 48, 82, 28, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, "Exit"},
  };
  static const DialogTemplate kNoDefaultDialog = {"NoDefault", WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 160, 100, "",
                                                   kNoDefault};
  // The controls of kTestDialog without WS_SYSMENU: closing then gives no command, while Escape
  // still gives 2.
  static const DialogTemplate kNoSystemMenu = {"NoSysMenu", WS_POPUP | WS_CAPTION, 20, 20, 160, 100, "",
                                                kTestDialog.items};
  // prepare may be left empty, act may not. commands lists the wParam of each WM_COMMAND that act
  // must cause, in order; an empty list means that none may arrive.
  struct Case {
    const char* name;
    const DialogTemplate& dialog;
    std::function<void(HWND)> prepare;
    std::function<void(HWND)> act;
    std::vector<WPARAM> commands;
  } cases[] = {
      {"Enter in the edit", kTestDialog, {}, [](HWND d) { uitest::PressKey(d, Key::Enter); }, {1}},
      {"Enter with the default button hidden", kTestDialog, [](HWND d) { ShowWindow(GetDlgItem(d, 1), SW_HIDE); },
       [](HWND d) { uitest::PressKey(d, Key::Enter); }, {1}},
      {"Enter with the default button disabled", kTestDialog, [](HWND d) { EnableWindow(GetDlgItem(d, 1), FALSE); },
       [](HWND d) { uitest::PressKey(d, Key::Enter); }, {}},
      {"Enter on a focused push button", kTestDialog, [](HWND d) { SetFocus(GetDlgItem(d, 109)); },
       [](HWND d) { uitest::PressKey(d, Key::Enter); }, {109}},
      {"Enter on the focused default button", kTestDialog, [](HWND d) { SetFocus(GetDlgItem(d, 1)); },
       [](HWND d) { uitest::PressKey(d, Key::Enter); }, {1}},
      {"Enter in the list", kTestDialog, [](HWND d) { SetFocus(GetDlgItem(d, 105)); },
       [](HWND d) { uitest::PressKey(d, Key::Enter); }, {1}},
      {"Enter without a default button", kNoDefaultDialog, {}, [](HWND d) { uitest::PressKey(d, Key::Enter); }, {1}},
      {"Space on a focused push button", kTestDialog, [](HWND d) { SetFocus(GetDlgItem(d, 109)); },
       [](HWND d) { uitest::PressKey(d, Key::Space); }, {109}},
      {"a click", kTestDialog, {}, [](HWND d) { uitest::Click(d, 109); }, {109}},
      {"a click on a hidden button", kTestDialog, [](HWND d) { ShowWindow(GetDlgItem(d, 1), SW_HIDE); },
       [](HWND d) { EXPECT_FALSE(uitest::Click(d, 1)); }, {}},
      {"Escape", kTestDialog, {}, [](HWND d) { uitest::PressKey(d, Key::Escape); }, {2}},
      {"the close box", kTestDialog, {}, [](HWND d) { uitest::CloseBySystemMenu(d); }, {2}},
      {"Alt+F4", kTestDialog, {}, [](HWND d) { uitest::PressKey(d, Key::F4, Mod::Alt); }, {2}},
      {"the close box without a system menu", kNoSystemMenu, {}, [](HWND d) { uitest::CloseBySystemMenu(d); }, {}},
      {"Escape without a system menu", kNoSystemMenu, {}, [](HWND d) { uitest::PressKey(d, Key::Escape); }, {2}},
  };
  for (const Case& c : cases) {
    HWND hDlg = Open(c.dialog);
    ASSERT_NE(hDlg, 0) << c.name;
    // Calling an empty std::function throws, so cases without preparation are passed over here.
    if (c.prepare) c.prepare(hDlg);
    std::map<WPARAM, HWND> buttons;
    // GetDlgItem gives 0 for an id the dialog lacks. In NoDefault, Enter must therefore send
    // command 1 with a window handle of 0, there being no button behind it.
    for (int id : {1, 2, 109}) buttons[static_cast<WPARAM>(id)] = GetDlgItem(hDlg, id);
    // From here on only the messages that act causes may count, not those of opening and
    // preparing.
    Log().clear();
    c.act(hDlg);
    std::vector<WPARAM> commands;
    for (const auto& entry : Received(WM_COMMAND)) {
      commands.push_back(entry.wParam);
      // lParam carries the notification code in its high word and the control's window in its low
      // word, so a handle must fit in 16 bits to compare equal. Keys and the close box report
      // BN_CLICKED just as a mouse click does.
      EXPECT_EQ(HIWORD(entry.lParam), BN_CLICKED) << c.name;
      EXPECT_EQ(static_cast<HWND>(LOWORD(entry.lParam)), buttons[entry.wParam]) << c.name;
    }
    EXPECT_EQ(commands, c.commands) << c.name;
    // The next case makes its own owner and class. The class goes last, since it cannot be
    // unregistered while a window of it exists.
    DestroyWindow(hDlg);
    DestroyWindow(owner);
    UnregisterClass("TestWindow", kProgramInstance);
  }
}

TEST_F(Dialogs, EndDialogEndsDialogBoxWithItsValue) {
  HWND hwnd = MakeTestWindow();
  onDialogMessage = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> std::optional<BOOL> {
    if (message == WM_COMMAND && wParam == 109) {
      EndDialog(dialog, 42);
      return TRUE;
    }
    return std::nullopt;
  };
  HWND seen = 0;
  // DialogBox does not return before the dialog ends, so the steps to take inside it are handed
  // over beforehand. The click sends command 109, the hook answers with EndDialog and 42, and
  // DialogBox returns that value.
  uitest::ExpectDialog("testbox", [&](HWND hDlg) {
    seen = hDlg;
    uitest::Click(hDlg, 109);
    EXPECT_FALSE(IsWindowVisible(hDlg));  // hidden at once
  });
  EXPECT_EQ(DialogBox(kProgramInstance, "TestBox", hwnd, RecordingDialogProc), 42);
  // During the callback the window was only hidden; once DialogBox has returned, it is destroyed.
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_EQ(Received(WM_DESTROY).back().hwnd, seen);
}

TEST_F(Dialogs, TheDialogIsToldWhenItGetsTheFocusBackAndTheControlGetsItAgain) {
  HWND hDlg = Open();
  ASSERT_NE(hDlg, 0);
  SetFocus(GetDlgItem(hDlg, 105));
  // Another window takes the activation (a message box, say), then the dialog has it again.
  HWND other = uitest::OpenDialogIndirect(kTestDialog, 0, RecordingDialogProc);
  ASSERT_NE(other, 0);
  // Both dialogs log through the same procedure, so the focus messages of their opening are
  // dropped here.
  Log().clear();
  uitest::ActivateWindow(hDlg);
  std::vector<HWND> told;
  for (const auto& entry : Received(WM_SETFOCUS)) told.push_back(entry.hwnd);
  // Exactly one WM_SETFOCUS arrives, at the dialog regaining the activation. The focus then goes
  // on to the list that had it before, not to the first tab stop, 104.
  EXPECT_EQ(told, (std::vector<HWND>{hDlg}));
  EXPECT_EQ(uitest::FocusId(hDlg), 105);
}

TEST_F(Dialogs, FramesOfThreeKinds) {
  static const DialogItem kExit[] = {{ControlClass::Button, 1, 0, 82, 160, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, "Exit"}};
  // In the Windows API, WS_CAPTION is WS_BORDER and WS_DLGFRAME together. WS_DLGFRAME alone must
  // not pass for a caption, so this dialog has no title bar.
  static const DialogTemplate kAbout = {"About", WS_POPUP | WS_DLGFRAME, 20, 20, 160, 104, "", kExit};
  static const DialogTemplate kReseq = {"Reseq", WS_POPUP | WS_CAPTION, 20, 20, 200, 188, "", kExit};
  struct Case {
    const DialogTemplate& dialog;
    bool titleBar, closeBox;
  } cases[] = {{kTestDialog, true, true}, {kAbout, false, false}, {kReseq, true, false}};
  for (const Case& c : cases) {
    HWND hDlg = Open(c.dialog);
    EXPECT_EQ(uitest::HasTitleBar(hDlg), c.titleBar) << c.dialog.name;
    EXPECT_EQ(uitest::HasCloseBox(hDlg), c.closeBox) << c.dialog.name;
    DestroyWindow(hDlg);
    DestroyWindow(owner);
    UnregisterClass("TestWindow", kProgramInstance);
  }
}

TEST_F(Dialogs, TextCallsByControlId) {
  HWND hDlg = Open();
  ASSERT_NE(hDlg, 0);
  EXPECT_EQ(GetDlgItem(hDlg, 999), 0);
  EXPECT_EQ(GetDlgItem(hDlg, -1), 0);  // statics without an id are not found
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(hDlg, 109)), 109);
  SetDlgItemText(hDlg, 104, "ABCDEFGHIJ");
  char buffer[9];
  // Ten characters meet a buffer of nine: eight are copied, the ninth place takes the terminator,
  // and the count leaves the terminator out.
  EXPECT_EQ(GetDlgItemText(hDlg, 104, buffer, sizeof buffer), 8u);
  EXPECT_STREQ(buffer, "ABCDEFGH");
  // For an unknown id the buffer is emptied, so the text of the call before does not linger in it.
  EXPECT_EQ(GetDlgItemText(hDlg, 999, buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
  // 40000 lies above 32767, the largest signed 16-bit value, so it comes back whole only if it is
  // treated as unsigned both ways.
  SetDlgItemInt(hDlg, 106, 40000, FALSE);
  BOOL ok = FALSE;
  EXPECT_EQ(GetDlgItemInt(hDlg, 106, &ok, FALSE), 40000u);
  EXPECT_TRUE(ok);
  EXPECT_EQ(uitest::Text(GetDlgItem(hDlg, 2)), "Exit");
  // The answer holds the default button's id in the low word and the DC_HASDEFID mark in the high
  // word.
  EXPECT_EQ(SendMessage(hDlg, DM_GETDEFID, 0, 0), MAKELONG(1, DC_HASDEFID));
}

}  // namespace
}  // namespace usertest
