#pragma once
// The menu "zekmenu" of the main window's class, its command numbers, and the accelerator table of
// the same name.

#include "platform/user/resources.h"

// The command numbers, as WM_COMMAND's wParam.
inline constexpr UINT IDM_DELETE = 2;    // "&Delete": the Delete dialog (Ctrl+D)
inline constexpr UINT IDM_EXIT = 4;      // "E&xit": closes the program (Ctrl+X)
inline constexpr UINT IDM_ADD = 5;       // "&ADD": the Add Files dialog (Ctrl+A)
inline constexpr UINT IDM_SPECIAL = 6;   // "S&pecial": the Resequence dialog
inline constexpr UINT IDM_SEARCH = 10;   // "&Search": the Search dialog (Ctrl+F)
inline constexpr UINT IDM_HELP = 20;     // "&Help..." under "&Help": the help file's contents
inline constexpr UINT IDM_ABOUT = 21;    // "&ABOUT TAVROLIN..." under "&Help": the About box
inline constexpr UINT IDM_CHECKCARD = 30;  // "Check &Card...", after the others: the Check Card dialog

// Registered under the name "ZEKMENU"; the class asks for "zekmenu".
extern const MenuTemplate ZEKMENU;

// Registered under the name "ZEKMENU" too, as an accelerator table.
extern const AcceleratorTable ZEKMENU_ACCEL;
