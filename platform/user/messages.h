#pragma once
// Message numbers, notification codes and key codes of the window layer.
//
// Numbers the program relies on by value (the notification codes, IDOK/IDCANCEL, the
// result LB_ERR) have those values; every other number is this layer's own and means nothing
// outside it. Code must use the names, never the values.
//
// WM_COMMAND is packed as in 16-bit Windows: wParam = the control id (or menu command number),
// LOWORD(lParam) = the sending control's window handle (0 for menus, 0 with HIWORD 1 for
// accelerators), HIWORD(lParam) = the notification code.

#include "platform/kernel/wintypes.h"

// Window messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;        // lParam: const CREATESTRUCT*; return -1 to refuse
inline constexpr UINT WM_DESTROY = 0x0002;       // the window is going; its children still exist
inline constexpr UINT WM_CLOSE = 0x0003;         // default: DestroyWindow (dialogs: IDCANCEL)
inline constexpr UINT WM_QUIT = 0x0004;          // only ever returned by GetMessage
inline constexpr UINT WM_SIZE = 0x0005;          // lParam: MAKELONG(client width, client height)
inline constexpr UINT WM_PAINT = 0x0006;         // never sent: the layer paints (see window.h)
inline constexpr UINT WM_SETFOCUS = 0x0007;      // wParam: the window that lost the focus (or 0)
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x0009;        // wParam: TRUE when enabled
inline constexpr UINT WM_SETTEXT = 0x000A;       // lParam: LPCSTR (nullptr counts as "")
inline constexpr UINT WM_GETTEXT = 0x000B;       // wParam: buffer size, lParam: LPSTR; returns length
inline constexpr UINT WM_GETTEXTLENGTH = 0x000C;
inline constexpr UINT WM_SHOWWINDOW = 0x000D;    // wParam: TRUE when shown
inline constexpr UINT WM_ACTIVATE = 0x000E;      // a top-level window: wParam WA_ACTIVE or WA_INACTIVE
inline constexpr UINT WM_KEYDOWN = 0x0010;       // wParam: virtual key (VK_*, 'A'..'Z', '0'..'9')
inline constexpr UINT WM_KEYUP = 0x0011;
inline constexpr UINT WM_CHAR = 0x0012;          // wParam: character code (Ctrl+A is 1)
inline constexpr UINT WM_SYSKEYDOWN = 0x0013;    // a key pressed with Alt (and F10)
inline constexpr UINT WM_SYSKEYUP = 0x0014;
inline constexpr UINT WM_SYSCHAR = 0x0015;       // wParam: the character typed with Alt
inline constexpr UINT WM_COMMAND = 0x0020;       // see the packing above
inline constexpr UINT WM_SYSCOMMAND = 0x0021;    // wParam: SC_*
inline constexpr UINT WM_INITDIALOG = 0x0022;    // wParam: first tab-stop control, lParam: init value
inline constexpr UINT WM_DROPFILES = 0x0233;     // wParam: HDROP (dropfiles.h), after DragAcceptFiles
inline constexpr UINT WM_USER = 0x0400;          // the first number free for a program's own use

// Key data of WM_KEYDOWN/WM_KEYUP/WM_SYSKEYDOWN/WM_CHAR/WM_SYSCHAR: lParam bit 29 is set when Alt
// was held (as on Windows); bits 24 and 25, the layer's own, are set for Ctrl and Shift.
inline constexpr LPARAM KF_ALTDOWN = LPARAM{1} << 29;
inline constexpr LPARAM KF_CTRLDOWN = LPARAM{1} << 24;
inline constexpr LPARAM KF_SHIFTDOWN = LPARAM{1} << 25;

// WM_ACTIVATE codes.
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;

// WM_SYSCOMMAND codes.
inline constexpr WPARAM SC_CLOSE = 0x0010;  // the system menu's Close, the close box, Alt+F4

// Virtual keys. Letters and digits are their upper-case character codes ('A', '7').
inline constexpr WPARAM VK_BACK = 0x08;
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_SHIFT = 0x10;
inline constexpr WPARAM VK_CONTROL = 0x11;
inline constexpr WPARAM VK_MENU = 0x12;  // Alt
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr WPARAM VK_SPACE = 0x20;
inline constexpr WPARAM VK_END = 0x23;
inline constexpr WPARAM VK_HOME = 0x24;
inline constexpr WPARAM VK_LEFT = 0x25;
inline constexpr WPARAM VK_UP = 0x26;
inline constexpr WPARAM VK_RIGHT = 0x27;
inline constexpr WPARAM VK_DOWN = 0x28;
inline constexpr WPARAM VK_DELETE = 0x2E;
inline constexpr WPARAM VK_F1 = 0x70;
inline constexpr WPARAM VK_F4 = 0x73;
inline constexpr WPARAM VK_F10 = 0x79;

// Notification codes (HIWORD of a WM_COMMAND's lParam).
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
inline constexpr WORD CBN_SELCHANGE = 1;

// Edit controls.
inline constexpr UINT EM_GETSEL = 0x0500;      // returns MAKELONG(start, end); wParam/lParam: int* or 0
inline constexpr UINT EM_SETSEL = 0x0501;      // lParam: MAKELONG(start, end), see edit rules below
inline constexpr UINT EM_REPLACESEL = 0x0502;  // lParam: LPCSTR that replaces the selection
inline constexpr UINT EM_LIMITTEXT = 0x0503;   // wParam: most characters the user may enter, 0 = no limit
// EM_SETSEL: start and end are swapped when start > end (the caret goes to end); an end of 0xFFFF
// means the end of the text; positions past the text are cut to it; a start of 0xFFFF removes the
// selection and leaves the caret. So MAKELONG(10, 0) selects characters 0 to 10.

// List boxes. Rows are numbered from 0; counts and rows are ints of 32 bits.
inline constexpr UINT LB_ADDSTRING = 0x0600;     // lParam: LPCSTR; sorted lists insert in order; returns the row
inline constexpr UINT LB_INSERTSTRING = 0x0601;  // wParam: row (-1 = end), never sorted; returns the row
inline constexpr UINT LB_DELETESTRING = 0x0602;  // wParam: row; returns the rows left
inline constexpr UINT LB_RESETCONTENT = 0x0603;
inline constexpr UINT LB_SETSEL = 0x0604;        // multiple selection only: wParam TRUE/FALSE, lParam row, -1 = all
inline constexpr UINT LB_SETCURSEL = 0x0605;     // single selection only: wParam row, -1 = none
inline constexpr UINT LB_GETSEL = 0x0606;        // wParam: row; returns >0 selected, 0 not, LB_ERR
inline constexpr UINT LB_GETCURSEL = 0x0607;     // single: the selected row; multiple: the caret row; LB_ERR
inline constexpr UINT LB_GETTEXT = 0x0608;       // wParam: row, lParam: LPSTR of LB_GETTEXTLEN + 1 bytes
inline constexpr UINT LB_GETTEXTLEN = 0x0609;    // wParam: row; returns the length, LB_ERR
inline constexpr UINT LB_GETCOUNT = 0x060A;
inline constexpr UINT LB_DIR = 0x060B;           // wParam: DDL_* attributes, lParam: LPCSTR DOS pattern
inline constexpr UINT LB_GETSELCOUNT = 0x060C;   // multiple selection only
inline constexpr UINT LB_GETSELITEMS = 0x060D;   // wParam: most rows, lParam: int*; ascending; returns count
inline constexpr UINT LB_SETITEMDATA = 0x060E;   // wParam: row, lParam: the row's value
inline constexpr UINT LB_GETITEMDATA = 0x060F;   // wParam: row; returns the row's value, LB_ERR
inline constexpr UINT LB_GETTOPINDEX = 0x0610;
inline constexpr UINT LB_SETTOPINDEX = 0x0611;   // wParam: row to scroll to the top
inline constexpr UINT LB_FINDSTRING = 0x0612;    // wParam: row before the first searched (-1 = top), lParam: prefix
// The layer's own: what a row stands for, its "target". LB_DIR sets it to the entry's name on disk
// ("pics" for the row "[pics]", ".." for "[..]", the file name for a file row); rows added by text
// have an empty target until LB_SETTARGET (or ListBoxAddRows) gives one. The target moves with
// its row when the list re-sorts, so navigation can enter folders whose names the row notation
// cannot carry.
inline constexpr UINT LB_GETTARGET = 0x0680;     // wParam: row, lParam: LPSTR of LB_GETTARGETLEN + 1 bytes
inline constexpr UINT LB_GETTARGETLEN = 0x0681;  // wParam: row; returns the length, LB_ERR
inline constexpr UINT LB_SETTARGET = 0x0682;     // wParam: row, lParam: LPCSTR

inline constexpr int LB_OKAY = 0;
inline constexpr int LB_ERR = -1;
inline constexpr int LB_ERRSPACE = -2;

// Combo boxes (drop-down lists).
inline constexpr UINT CB_ADDSTRING = 0x0700;      // lParam: LPCSTR; appended unless CBS_SORT; returns the row
inline constexpr UINT CB_INSERTSTRING = 0x0701;   // wParam: row (-1 = end)
inline constexpr UINT CB_DELETESTRING = 0x0702;   // wParam: row; returns the rows left
inline constexpr UINT CB_RESETCONTENT = 0x0703;
inline constexpr UINT CB_DIR = 0x0704;            // wParam: DDL_* attributes, lParam: LPCSTR pattern
inline constexpr UINT CB_GETCOUNT = 0x0705;
inline constexpr UINT CB_GETCURSEL = 0x0706;      // the selected row, CB_ERR when none
inline constexpr UINT CB_SETCURSEL = 0x0707;      // wParam: row, -1 = none; returns the row, CB_ERR for -1 or a bad row
inline constexpr UINT CB_GETLBTEXT = 0x0708;      // wParam: row, lParam: LPSTR of CB_GETLBTEXTLEN + 1 bytes; returns length
inline constexpr UINT CB_GETLBTEXTLEN = 0x0709;
inline constexpr UINT CB_SELECTSTRING = 0x070A;   // wParam: row before the first searched (-1 = top), lParam: prefix
inline constexpr UINT CB_FINDSTRING = 0x070B;     // as CB_SELECTSTRING, without selecting
inline constexpr UINT CB_SETITEMDATA = 0x070C;
inline constexpr UINT CB_GETITEMDATA = 0x070D;
inline constexpr UINT CB_GETTARGET = 0x0780;      // as LB_GETTARGET; CB_DIR's drive rows stand for "C:" etc.
inline constexpr UINT CB_GETTARGETLEN = 0x0781;
inline constexpr UINT CB_SETTARGET = 0x0782;
// The prefix searches (LB_FINDSTRING, CB_FINDSTRING, CB_SELECTSTRING) go from the row after wParam
// to the end, then wrap from the top back to wParam, and find the first row whose text begins with
// the prefix, letters compared without regard to case.

inline constexpr int CB_OKAY = 0;
inline constexpr int CB_ERR = -1;
inline constexpr int CB_ERRSPACE = -2;

// Buttons and dialogs.
inline constexpr UINT BM_CLICK = 0x0800;     // as if the user clicked the button (nothing when disabled)
inline constexpr UINT DM_GETDEFID = 0x0900;  // returns MAKELONG(default button id, 0x534B) or 0
inline constexpr WORD DC_HASDEFID = 0x534B;

// Attributes of LB_DIR and CB_DIR.
inline constexpr UINT DDL_READWRITE = 0x0000;  // plain files (regular files not beginning with ".")
inline constexpr UINT DDL_DIRECTORY = 0x0010;  // folders as "[name]", "[..]" below a drive's root
inline constexpr UINT DDL_DRIVES = 0x4000;     // mapped drives as "[-c-]"
inline constexpr UINT DDL_EXCLUSIVE = 0x8000;  // only the kinds named, no plain files
