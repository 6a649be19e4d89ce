#pragma once
// Style bits of windows, dialogs and controls, class styles, and the codes of ShowWindow and
// SetWindowPos. Values other than the ones the program relies on (CS_HREDRAW|CS_VREDRAW
// = 3, SWP_NOMOVE|SWP_NOZORDER = 6) are this layer's own.

#include "platform/kernel/wintypes.h"

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;

// Window styles (high word) shared by windows, dialogs and controls.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;     // a control the Tab key stops at
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;  // same bit, on top-level windows
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;  // same bit, on top-level windows
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;      // system menu, and with it the close box
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;     // a thick dialog frame
inline constexpr DWORD WS_BORDER = 0x00800000;       // a thin black border
inline constexpr DWORD WS_CAPTION = 0x01000000;      // a title bar
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;      // controls of a template are shown only with it
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Static controls.
inline constexpr DWORD SS_LEFT = 0x0000;
inline constexpr DWORD SS_CENTER = 0x0001;
inline constexpr DWORD SS_RIGHT = 0x0002;

// Buttons.
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;  // the dialog's default button (Enter)

// Edit controls.
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_UPPERCASE = 0x0008;   // letters typed are entered in upper case
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080; // without it, typing stops at the visible width

// List boxes.
inline constexpr DWORD LBS_NOTIFY = 0x0001;          // sends LBN_SELCHANGE and LBN_DBLCLK
inline constexpr DWORD LBS_SORT = 0x0002;            // rows are kept sorted
inline constexpr DWORD LBS_HASSTRINGS = 0x0040;      // rows are texts (always so here)
inline constexpr DWORD LBS_EXTENDEDSEL = 0x0800;     // several rows may be selected (Shift, Ctrl)
inline constexpr DWORD LBS_DISABLENOSCROLL = 0x1000; // the vertical scroll bar is always shown
inline constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

// Combo boxes.
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;

// ShowWindow.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = SW_SHOWNORMAL;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = SW_SHOWMAXIMIZED;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// SetWindowPos.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
