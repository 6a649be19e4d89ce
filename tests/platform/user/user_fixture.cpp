/*
 * Records what the window layer sends to a test's window and dialog procedures, and supplies the
 * small menu, accelerators and dialog that the tests work on. Both procedures write a message to
 * one shared log first, then offer it to an optional hook, and act on it themselves only when the
 * hook gave no answer. Tests read the log back, often through the filters. Log, hooks and switches
 * are globals, so the fixture resets them before a test, and afterwards drops the hooks and fails
 * the test if the harness still has problems on record.
 */
#include "tests/platform/user/user_fixture.h"

#include <optional>

namespace usertest {

std::vector<Logged>& Log() {
  // One log serves windows and dialogs alike, so the order of messages between them can be checked
  // too.
  static std::vector<Logged> log;
  return log;
}

std::vector<Logged> Received(UINT message) {
  std::vector<Logged> found;
  for (const auto& entry : Log()) {
    if (entry.message == message) found.push_back(entry);
  }
  return found;
}

std::vector<std::pair<WPARAM, WORD>> Commands() {
  std::vector<std::pair<WPARAM, WORD>> commands;
  // The high word is 1 for an accelerator and 0 for a menu choice.
  for (const auto& entry : Received(WM_COMMAND)) commands.emplace_back(entry.wParam, HIWORD(entry.lParam));
  return commands;
}

std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> onWindowMessage;

LRESULT RecordingWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Logging comes before the hook, so a message that the hook answers is on record too, and one
  // sent from inside a handler stands after the message that caused it.
  Log().push_back({hwnd, message, wParam, lParam});
  if (onWindowMessage) {
    // What is tested is whether there is an answer, not its value: a hook that returns 0 has
    // answered, and only nullopt goes on to the default.
    if (std::optional<LRESULT> answer = onWindowMessage(hwnd, message, wParam, lParam)) return *answer;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

BOOL initResult = TRUE;
bool endOnOk = false;
std::function<std::optional<BOOL>(HWND, UINT, WPARAM, LPARAM)> onDialogMessage;

BOOL RecordingDialogProc(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back({hDlg, message, wParam, lParam});
  if (onDialogMessage) {
    if (std::optional<BOOL> answer = onDialogMessage(hDlg, message, wParam, lParam)) return *answer;
  }
  switch (message) {
    case WM_INITDIALOG:
      SetWindowText(hDlg, "Test Dialog");
      return initResult;
    case WM_COMMAND:
      // The dialog's result is the id of the command, so Escape or Exit gives IDCANCEL. IDOK does
      // nothing unless a test sets endOnOk.
      if (wParam == IDCANCEL || (endOnOk && wParam == IDOK)) EndDialog(hDlg, static_cast<int>(wParam));
      return FALSE;
    default:
      return FALSE;
  }
}

namespace {

const MenuCommand kHelpItems[] = {{"&Help...", 20}, {"&ABOUT TAVROLIN...", 21}};
// Help has command 0 because it opens the drop-down and is no command itself.
const MenuBarItem kBarItems[] = {{"&Search", 10}, {"&ADD", 5},     {"&Delete", 2},
                                 {"E&xit", 4},    {"S&pecial", 6}, {"&Help", 0, kHelpItems}};
// The second number is the character code and the third the command: 24 is Ctrl+X and gives 4, the
// number of E&xit.
const AccelEntry kAccelEntries[] = {{0, 1, 5}, {0, 4, 2}, {0, 24, 4}, {0, 6, 10}};

// The ids 1 and 2 are IDOK and IDCANCEL, the two commands on which RecordingDialogProc may end the
// dialog.
const DialogItem kTestItems[] = {
    {ControlClass::Static, -1, 0, 0, 140, 8, SS_CENTER | WS_VISIBLE, "Enter a name"},
    {ControlClass::Edit, 104, 4, 12, 68, 12, WS_BORDER | WS_TABSTOP | ES_UPPERCASE | ES_AUTOHSCROLL | WS_VISIBLE, ""},
    {ControlClass::ListBox, 105, 4, 28, 96, 48, WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | WS_VISIBLE},
    {ControlClass::ComboBox, 103, 104, 28, 44, 50, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
    {ControlClass::Button, 1, 8, 82, 28, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, "OK"},
    {ControlClass::Button, 2, 48, 82, 28, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, "Exit"},
    {ControlClass::Button, 109, 88, 82, 28, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, "Help"},
    {ControlClass::Static, 106, 74, 12, 40, 12, SS_CENTER | WS_VISIBLE, ""},
    {ControlClass::Edit, 107, 104, 50, 40, 12, WS_BORDER | WS_VISIBLE, ""},
};

}  // namespace

const MenuTemplate kTestMenu = {"testmenu", kBarItems};
const AcceleratorTable kTestAccelerators = {"testmenu", kAccelEntries};
const DialogTemplate kTestDialog = {"TestBox", WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 160, 100, "", kTestItems};

HWND MakeTestWindow() {
  RegisterMenu(kTestMenu);
  RegisterAccelerators(kTestAccelerators);
  RegisterDialog(kTestDialog);
  WNDCLASS wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = RecordingWindowProc;
  wc.hInstance = kProgramInstance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = GetStockObject(WHITE_BRUSH);
  wc.lpszMenuName = "TESTMENU";
  wc.lpszClassName = "TestWindow";
  // A test may make several windows. The class is refused from the second time on, and the result
  // is not looked at because CreateWindow then finds the class from the first time.
  RegisterClass(&wc);
  return CreateWindow("TestWindow", "Test Window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, 0, 0, kProgramInstance, nullptr);
}

UserTest::UserTest() {
  // The members are built before this body runs, so the log is cleared after the session has
  // started.
  Log().clear();
  onWindowMessage = nullptr;
  onDialogMessage = nullptr;
  initResult = TRUE;
  endOnOk = false;
}

UserTest::~UserTest() {
  // Hooks often refer to locals of the test, which are gone by now. They are dropped before the
  // session member is destroyed, so a message sent while it ends cannot reach them.
  onWindowMessage = nullptr;
  onDialogMessage = nullptr;
  // The message is built only when the check fails, and then the list has a first entry.
  EXPECT_TRUE(uitest::Problems().empty()) << uitest::Problems().front();
}

}  // namespace usertest
