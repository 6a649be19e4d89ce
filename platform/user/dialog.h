#pragma once
// Dialogs made from templates (resources.h), and the calls that address their controls by id.
//
// Dialog units: a template's positions and sizes become pixels through the dialog's font, as on
// Windows: one horizontal unit is a quarter of the font's average character width (the average
// advance of A-Z and a-z), one vertical unit an eighth of its height. The system font, which every
// template without a font of its own uses, is DejaVu Sans (see SystemFontFamily), so the layouts
// keep their proportions at any screen resolution.
//
// Keyboard in a dialog: Tab and Shift+Tab walk the WS_TABSTOP controls in template order. Enter
// gives the command of the push button that has the focus, else the command of the default push
// button (BS_DEFPUSHBUTTON), also while that button is hidden, but not while it is disabled;
// without a default button, IDOK. Escape gives IDCANCEL (2); so does the close box or the system
// menu's Close (WS_SYSMENU) and Alt+F4 (only with WS_SYSMENU), by way of WM_SYSCOMMAND SC_CLOSE
// and WM_CLOSE. Each arrives at the procedure as WM_COMMAND with wParam = the id and lParam =
// MAKELONG(the button's handle or 0, BN_CLICKED).
//
// Messages a dialog procedure receives: WM_INITDIALOG once the controls exist (wParam: the first
// tab-stop control; returning TRUE puts the focus there, FALSE leaves it where the procedure put
// it); WM_COMMAND from its controls (notifications, messages.h) and keys; WM_SETFOCUS each time
// the dialog window is activated (wParam 0, lParam 0), after which the default handling gives the
// focus back to the control that last had it; WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY; and whatever
// is sent to it. When the procedure returns FALSE the default dialog handling runs: WM_CLOSE sends
// WM_COMMAND IDCANCEL, WM_SETTEXT/WM_GETTEXT act on the caption, DM_GETDEFID names the default
// button, WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE; anything else gives 0.

#include <string>

#include "platform/kernel/wintypes.h"
#include "platform/user/resources.h"
#include "platform/user/usertypes.h"

// Runs a modal dialog of the registered template templateName (without regard to case) owned by
// owner (0 for none): makes the dialog and its controls, sends WM_INITDIALOG (lParam = initParam),
// shows it over the owner, disables the owner, and runs a nested loop (Qt events and posted
// messages) until EndDialog, or until the dialog is destroyed (then -1). Returns EndDialog's value;
// -1 when the template is unknown. Under the test harness (uitest.h) the dialog's driver runs
// instead of the loop.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DialogProc proc);
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DialogProc proc, LPARAM initParam);

// The same from a template that need not be registered (tests, and dialogs built at run time).
int DialogBoxIndirect(HINSTANCE instance, const DialogTemplate& dialogTemplate, HWND owner, DialogProc proc,
                      LPARAM initParam = 0);

// Ends a modal dialog with result: the dialog is hidden at once and DialogBox returns result when
// the procedure's current message is done. Returns FALSE when hDlg is not a running dialog.
BOOL EndDialog(HWND hDlg, int result);

// The control with that id (the first in template order), or 0. Ids of -1 are never found.
HWND GetDlgItem(HWND hDlg, int id);

// A control's id (-1 for statics without one); 0 for windows that are not controls.
int GetDlgCtrlID(HWND control);

// SendMessage to the control with that id; 0 when there is none.
LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT message, WPARAM wParam, LPARAM lParam);

// WM_SETTEXT to the control (nullptr text counts as ""). For an edit this sends EN_CHANGE even when
// the text does not change.
BOOL SetDlgItemText(HWND hDlg, int id, LPCSTR text);

// WM_GETTEXT: copies at most maxCount - 1 bytes of the control's text and a terminator into
// buffer; returns the bytes copied (0, with an empty buffer, when there is no such control).
UINT GetDlgItemText(HWND hDlg, int id, LPSTR buffer, int maxCount);

// The control's text as a number, and a number as its text.
BOOL SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned);

// Turns a rectangle of dialog units of hDlg into client pixels.
BOOL MapDialogRect(HWND hDlg, LPRECT rect);

// The system font's base units: MAKELONG(average character width, height) in pixels.
LONG GetDialogBaseUnits();

// The family and point size of the system font.
const char* SystemFontFamily();
int SystemFontPointSize();
