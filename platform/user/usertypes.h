#pragma once
// The value types of the window layer: rectangles, points, colours and the procedure types that
// windows and dialogs are driven by.
//
// Everything in platform/user runs on the one GUI thread, inside a QApplication that the program
// (or the test main) has created. Handles are the 16-bit numbers of platform/kernel/wintypes.h.

#include <cstdint>

#include "platform/kernel/wintypes.h"

using ATOM = WORD;
using COLORREF = DWORD;  // 0x00BBGGRR

struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
using LPRECT = RECT*;

struct POINT {
  int x = 0;
  int y = 0;
};

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
  return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) | (static_cast<COLORREF>(blue) << 16);
}
constexpr BYTE GetRValue(COLORREF colour) { return static_cast<BYTE>(colour & 0xFF); }
constexpr BYTE GetGValue(COLORREF colour) { return static_cast<BYTE>((colour >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF colour) { return static_cast<BYTE>((colour >> 16) & 0xFF); }

// The procedure of a window class. The program's main window procedure is itself named WNDPROC,
// so the type carries another name.
using WindowProc = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The procedure of a dialog: TRUE for a message it handled, FALSE to leave it to the default
// dialog handling (see dialog.h).
using DialogProc = BOOL (*)(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// Procedures need no binding to an instance here: MakeProcInstance returns proc itself, and
// FreeProcInstance does nothing. They exist so the program keeps its Win16 shape.
template <typename Proc>
Proc MakeProcInstance(Proc proc, HINSTANCE) {
  return proc;
}
template <typename Proc>
void FreeProcInstance(Proc) {}

// Resource names for stock cursors and icons are small numbers cast to a string pointer, as
// MAKEINTRESOURCE did; LoadCursor and LoadIcon tell them from real names by value (< 0x10000).
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }
