#pragma once
// What the window layer's tests share: a harness session per test, a log of the messages that
// the test procedures receive, those procedures, and small resources.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/user/uitest.h"
#include "platform/user/user.h"
#include "tests/support/message_recorder.h"

namespace usertest {

struct Logged {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<Logged>& Log();

// The logged messages of one kind, in order.
std::vector<Logged> Received(UINT message);
// The WM_COMMANDs logged, as (wParam, HIWORD(lParam)) pairs.
std::vector<std::pair<WPARAM, WORD>> Commands();

// A window procedure that logs everything and leaves it to DefWindowProc; WM_DESTROY posts the
// quit message, as the program's does. onMessage, when set, runs first and may answer instead.
extern std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> onWindowMessage;
LRESULT RecordingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A dialog procedure that logs everything; WM_INITDIALOG sets the caption "Test Dialog" and
// returns initResult; WM_COMMAND 2 (and 1 when endOnOk) ends the dialog with the id. onMessage,
// when set, runs first and may answer instead.
extern BOOL initResult;
extern bool endOnOk;
extern std::function<std::optional<BOOL>(HWND, UINT, WPARAM, LPARAM)> onDialogMessage;
BOOL RecordingDialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// A menu like the program's: five commands on the bar and a drop-down, and its accelerators.
extern const MenuTemplate kTestMenu;
extern const AcceleratorTable kTestAccelerators;

// Registers the class "TestWindow" (white background, the test menu) and makes a hidden window.
HWND MakeTestWindow();

// A dialog template of every control kind, tab stops as noted.
//   -1 static, 104 edit (tab, upper case, auto-scroll), 105 list (tab, sorted, notify),
//   103 combo (tab), 1 default button "OK" (tab), 2 "Exit" (tab), 109 "Help" (tab),
//   106 static, 107 edit without tab stop.
extern const DialogTemplate kTestDialog;

class UserTest : public testing::Test {
 protected:
  UserTest();
  ~UserTest() override;

  uitest::Session session;
  MessageRecorder boxes;
};

}  // namespace usertest
