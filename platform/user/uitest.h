#pragma once
// The test harness of the window layer (library tavrolin_uitest): the same window and dialog
// procedures run in tests without a display (Qt's offscreen platform) and without a blocking loop.
//
// A Session switches the harness on:
//   - DialogBox, called by program code, runs the driver that the test queued with ExpectDialog
//     instead of a blocking modal loop, then returns the dialog's EndDialog value;
//   - GetMessage never blocks: when the queue is empty and Qt has nothing left to do, it runs the
//     next step queued with QueueStep; with no step left, it ends the loop (returns FALSE with
//     wParam kStarvedExitCode) and LoopStarved() turns true;
//   - OpenDialog opens a dialog from a template and a procedure and returns at once, with
//     WM_INITDIALOG done and the dialog shown and active.
// The functions below act as a user would: key presses and mouse clicks go through Qt to the
// widgets, so notifications, focus, ES_UPPERCASE, Tab order and the default button behave as they
// do on screen. Message boxes are recorded with tests/support's MessageRecorder (the kernel
// service); help calls with HelpRecorder below.
//
// The test main (tavrolin_qt_test_main) makes the QApplication on the offscreen platform.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/wintypes.h"
#include "platform/user/msgloop.h"
#include "platform/user/resources.h"
#include "platform/user/usertypes.h"
#include "platform/user/winhelp.h"

namespace uitest {

inline constexpr int kStarvedExitCode = -999;

// While it exists, the harness is on. At its end every window still open is destroyed (without
// its procedure being called again), every class is unregistered, the queue, a pending quit,
// queued drivers and steps are dropped, the cursor is back to the arrow, and the records below are
// cleared. One at a time.
class Session {
 public:
  Session();
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

// ---- Dialogs -----------------------------------------------------------------------------------

// Acts on the open dialog hDlg as the user; should end it (click Exit, press Escape...).
using DialogDriver = std::function<void(HWND hDlg)>;

// The next DialogBox call runs driver. templateName (without regard to case) is what DialogBox is
// expected to be asked for; "" accepts any. Drivers are taken in the order queued. A dialog left
// open by its driver is destroyed and DialogBox returns -1; a DialogBox without a matching driver
// returns -1 at once. Both are recorded in Problems().
void ExpectDialog(std::string templateName, DialogDriver driver);

// Drivers queued and not yet used.
std::size_t PendingDialogs();

// The template names DialogBox was called with, in order.
std::vector<std::string> DialogsRun();

// Opens a dialog as DialogBox would (owner disabled, modal), without a loop. EndDialog then hides
// and destroys it; DialogResult tells the value. 0 when the template is unknown or the dialog
// ended during WM_INITDIALOG (DialogResult(0) then has its value).
HWND OpenDialog(LPCSTR templateName, HWND owner, DialogProc proc, LPARAM initParam = 0);
HWND OpenDialogIndirect(const DialogTemplate& dialogTemplate, HWND owner, DialogProc proc, LPARAM initParam = 0);

// EndDialog's value for a dialog opened in this session, also once its handle is gone; nothing
// while it is still running.
std::optional<int> DialogResult(HWND hDlg);

// ---- Acting as the user ------------------------------------------------------------------------

enum class Key { Enter, Escape, Tab, Backspace, Delete, Left, Right, Up, Down, Home, End, Space, F1, F4 };

enum class Mod : unsigned { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };
constexpr Mod operator|(Mod a, Mod b) { return static_cast<Mod>(static_cast<unsigned>(a) | static_cast<unsigned>(b)); }

// A key press (press and release). target: a dialog or top-level window (the key goes to its
// focused control, or the window itself) or a control (the key goes to that control). The target's
// window is activated first, as clicking it would. FALSE when target is not a window.
bool PressKey(HWND target, Key key, Mod mods = Mod::None);

// The same for a letter, digit or punctuation key: PressChar(hwnd, 'A', Mod::Ctrl) is Ctrl+A,
// PressChar(hwnd, 'P', Mod::Alt) is Alt+P. Letters are given in either case; Shift is explicit.
bool PressChar(HWND target, char key, Mod mods = Mod::None);

// Types text into a control, one key press per character, without moving the focus (as if it had
// it). Upper-case letters are typed with Shift.
void TypeText(HWND control, std::string_view text);

// A left click on the centre of a control (a button, usually). FALSE, and nothing happens, when
// the control is missing, hidden or disabled, or its dialog is disabled.
bool Click(HWND hDlg, int id);

// A click on a row of a list box (scrolled into view first); Mod::Ctrl toggles the row, Mod::Shift
// extends from the anchor, as with the mouse. FALSE for a row that does not exist.
bool ClickRow(HWND list, int row, Mod mods = Mod::None);

// A double-click on a row of a list box.
bool DoubleClickRow(HWND list, int row);

// The user's choice of a row of a combo box (as from its drop-down list).
bool ChooseComboRow(HWND combo, int row);

// A click on the menu item of that command: a menu-bar item, or an item of a drop-down menu
// (opened and chosen). FALSE when the window has no such item.
bool ChooseMenuCommand(HWND window, UINT command);

// The close box (the system menu's Close).
void CloseBySystemMenu(HWND window);

// Makes the window (a top-level window or dialog) the active window, as a click on it would.
void ActivateWindow(HWND window);

// ---- Reading back ------------------------------------------------------------------------------

std::string Text(HWND window);
std::vector<std::string> Rows(HWND listOrCombo);
std::vector<std::string> Targets(HWND listOrCombo);
std::vector<LPARAM> ItemData(HWND listOrCombo);
std::vector<int> SelectedRows(HWND listOrCombo);  // a combo box: its one selected row, if any
std::pair<int, int> EditSelection(HWND edit);     // start, end (start <= end)
int EditCaret(HWND edit);

// The id of the control of hDlg that has the focus; 0 when none of its controls has it.
int FocusId(HWND hDlg);

// The ids of hDlg's controls in the order Tab visits them, starting from the first tab stop.
std::vector<int> TabOrder(HWND hDlg);

// A control's rectangle in its dialog's client pixels.
RECT ControlRect(HWND control);

bool HasTitleBar(HWND window);
bool HasCloseBox(HWND window);
bool IsDefaultButton(HWND button);
bool IsModal(HWND dialog);

// The window painted now, as on screen, and the colour of its client pixel (x, y). Painting again
// shows again whatever was drawn through GetDC.
COLORREF PixelAt(HWND window, int x, int y);

// Every cursor handle passed to SetCursor, in order, and the current one.
std::vector<HCURSOR> CursorsSet();

// The commands whose menu-bar item an accelerator highlighted, in order.
std::vector<UINT> MenuHighlights();

// The menu bar of a top-level window: the item texts as given ("&Search").
std::vector<std::string> MenuBarTexts(HWND window);

// Drops files or folders (host paths) on window as a file manager would; false when the window
// does not take drops (DragAcceptFiles).
bool DropFiles(HWND window, const std::vector<std::string>& paths);

// What went wrong in the harness itself (dialogs without a driver, dialogs left open).
std::vector<std::string> Problems();
void ClearProblems();

// ---- The message loop --------------------------------------------------------------------------

// A step GetMessage runs when the program has nothing else to do, in the order queued.
void QueueStep(std::function<void()> step);

// TRUE when GetMessage ended the loop for want of steps (see above).
bool LoopStarved();

// Lets Qt handle what is pending (painting, input, deferred deletions) and dispatches the queued
// messages (without accelerators) until nothing is left. A posted quit stays pending.
void PumpUntilIdle();

// The exit code of a PostQuitMessage not yet taken by GetMessage.
std::optional<int> PendingQuit();

// The messages in the queue, oldest first (not taken out).
std::vector<MSG> QueuedMessages();

// ---- Help --------------------------------------------------------------------------------------

// Records help calls instead of showing help (each answered TRUE). Installed for its lifetime.
class HelpRecorder {
 public:
  HelpRecorder();
  ~HelpRecorder();
  HelpRecorder(const HelpRecorder&) = delete;
  HelpRecorder& operator=(const HelpRecorder&) = delete;

  const std::vector<HelpCall>& calls() const { return calls_; }
  void clear() { calls_.clear(); }

 private:
  std::vector<HelpCall> calls_;
};

}  // namespace uitest
