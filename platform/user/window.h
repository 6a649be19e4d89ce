#pragma once
// Window classes, top-level windows, and the calls that every window (top-level window, dialog or
// control) answers.
//
// Qt is the window manager: each window is a Qt widget, and a 16-bit handle names it in the
// layer's table. A handle stays invalid once its window is destroyed (IsWindow is FALSE, and the
// calls below do nothing and return 0/FALSE); numbers are handed out in rotation, so a stale
// handle is not soon reused. Everything runs on the GUI thread of an existing QApplication.
//
// The main window of a class is a title bar with the class's menu bar over a client area filled
// with the class's background brush. The layer paints it; WM_PAINT is never sent. The close box,
// the system menu's Close and Alt+F4 each post WM_SYSCOMMAND SC_CLOSE, whose default handling
// sends WM_CLOSE, whose default handling destroys the window: nothing closes a window behind its
// procedure's back.

#include "platform/kernel/wintypes.h"
#include "platform/user/messages.h"
#include "platform/user/styles.h"
#include "platform/user/usertypes.h"

struct WNDCLASS {
  UINT style = 0;                 // CS_HREDRAW | CS_VREDRAW (kept; every resize repaints anyway)
  WindowProc lpfnWndProc = nullptr;
  int cbClsExtra = 0;             // must be 0: no extra bytes are kept
  int cbWndExtra = 0;
  HINSTANCE hInstance = 0;
  HICON hIcon = 0;                // LoadIcon; shown as the window's icon
  HCURSOR hCursor = 0;            // LoadCursor(0, IDC_ARROW)
  HBRUSH hbrBackground = 0;       // GetStockObject(WHITE_BRUSH) or a solid brush; 0 = white
  LPCSTR lpszMenuName = nullptr;  // a registered menu template ("zekmenu"), or nullptr
  LPCSTR lpszClassName = nullptr;
};

// What WM_CREATE's lParam points to, for the duration of that message.
struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = 0;
  HMENU hMenu = 0;
  HWND hwndParent = 0;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  DWORD style = 0;
  LPCSTR lpszName = nullptr;
  LPCSTR lpszClass = nullptr;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// Position or size left to the system.
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// Declares a class under its name (compared without regard to case). Returns a nonzero atom, or
// 0 when the name is taken, empty, or the procedure missing. The strings are copied.
ATOM RegisterClass(const WNDCLASS* wndClass);

// Forgets a class. Windows already made keep their procedure. Returns FALSE for an unknown name.
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);

// Creates a hidden top-level window (parent must be 0: controls come only from dialog templates)
// with the class's menu (or hMenu when nonzero) and sends WM_CREATE synchronously with a
// CREATESTRUCT of these arguments. Returns 0 when the class is unknown, when the procedure
// returns -1 for WM_CREATE, or when the window was destroyed during its own WM_CREATE (a failed
// start-up); otherwise the handle. WS_VISIBLE shows the window after WM_CREATE. CW_USEDEFAULT
// leaves position and size to the system.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param);

// The default handling of a top-level window's messages:
//   WM_CLOSE: DestroyWindow.            WM_SYSCOMMAND SC_CLOSE: sends WM_CLOSE.
//   WM_SYSKEYDOWN VK_F4 (Alt+F4): sends WM_SYSCOMMAND SC_CLOSE.
//   WM_SYSCHAR c: the menu-bar item whose mnemonic is c (& mark, either case) acts as if clicked:
//     a command item posts its WM_COMMAND, a drop-down opens.
//   WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH: the title.
//   Anything else: 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Calls the window's procedure (a control's own handling, a dialog's procedure followed by the
// default dialog handling, a window's class procedure) at once and returns its result.
// Returns 0 for an invalid handle.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Destroys owned windows first (dialogs whose owner this is), then hides the window, sends it
// WM_DESTROY, destroys its controls, and frees its handle. A dialog run by DialogBox ends its
// modal loop. Safe to call from inside the window's own procedure; the Qt widget goes away once
// control returns to the event loop. Returns FALSE for an invalid handle.
BOOL DestroyWindow(HWND hwnd);

BOOL IsWindow(HWND hwnd);

// SW_HIDE hides; SW_SHOW*, SW_NORMAL, SW_RESTORE show (top-level windows are also activated,
// SW_SHOWMINIMIZED/SW_MINIMIZE minimise, SW_SHOWMAXIMIZED maximise). Returns TRUE when the window
// was visible before.
BOOL ShowWindow(HWND hwnd, int command);

// Paints the window now if it has anything to paint. Returns FALSE for an invalid handle.
BOOL UpdateWindow(HWND hwnd);

// Moves and sizes a window (screen pixels for top-level windows, client pixels of the parent for
// controls). The size is that of the whole window, frame and title bar included, as GetWindowRect
// reports it. SWP_NOMOVE, SWP_NOSIZE, SWP_NOZORDER, SWP_SHOWWINDOW and SWP_HIDEWINDOW are
// honoured; insertAfter is ignored (Qt stacks the windows).
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

// A window standing for the screen: GetWindowRect gives (0, 0, screen width, screen height).
HWND GetDesktopWindow();

// The window's rectangle in screen pixels, frame included (as far as the window manager has told).
BOOL GetWindowRect(HWND hwnd, LPRECT rect);

// The client area: (0, 0, width, height); for the main window the part below the menu bar.
BOOL GetClientRect(HWND hwnd, LPRECT rect);

// A quiet note at the foot of a top-level window's client area, in grey, one line for each line of
// text ("\n" between them); a line too long for the window keeps its start and end with an
// ellipsis between. nullptr or "" removes it. FALSE for a handle that is no top-level window.
// The layer's own: Windows had no such call.
BOOL SetWindowNote(HWND hwnd, LPCSTR text);

// WM_SETTEXT / WM_GETTEXT. GetWindowText copies at most maxCount - 1 bytes and a terminator and
// returns the bytes copied; texts are UTF-8.
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount);
int GetWindowTextLength(HWND hwnd);

// Enables or disables input to a window (a disabled control is greyed). Returns TRUE when the
// window was disabled before. A window that owns a running modal dialog counts as disabled.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

// TRUE when the window and every parent of it is shown.
BOOL IsWindowVisible(HWND hwnd);

// Gives the keyboard focus to a window (a control: it becomes the focus of its dialog, which is
// activated when shown). SetFocus(0) changes nothing, since there is always a control to return
// to. Returns the window that had the focus, or 0.
HWND SetFocus(HWND hwnd);

// The control (or window) with the keyboard focus in the active window, or 0.
HWND GetFocus();

// A control's dialog; a dialog's owner; 0 for top-level windows.
HWND GetParent(HWND hwnd);

// The menu of a top-level window, or 0.
HMENU GetMenu(HWND hwnd);
