#pragma once
// The program's message queue and loop, and keyboard accelerators.
//
// The queue holds the layer's own messages: those posted with PostMessage, the WM_COMMANDs of menu
// clicks, the system-menu closes, and the keyboard input of top-level windows (each key press as
// WM_KEYDOWN, or WM_SYSKEYDOWN with Alt, followed by WM_CHAR/WM_SYSCHAR when it yields a
// character; Ctrl+A yields 1, Ctrl+X 24). Dialogs and their controls take their keyboard input
// themselves. While a top-level window is disabled (EnableWindow, or a modal dialog it owns is
// running), its input and menu clicks are dropped, not queued.

#include "platform/kernel/wintypes.h"
#include "platform/user/usertypes.h"

struct MSG {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;  // milliseconds since the layer started
  POINT pt;
};
using LPMSG = MSG*;

// Takes the next message of the queue into msg; while there is none, runs Qt's event loop (which
// paints, and turns input into queued messages) until one arrives. Once PostQuitMessage has been
// called and no posted message is left, returns FALSE with msg->message = WM_QUIT and
// msg->wParam = the exit code, also when the quit came before the loop started. The window
// filter (hwnd, first, last) is ignored: the program only ever asks for everything.
// Returns TRUE for any other message.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT firstMessage, UINT lastMessage);

// Keyboard characters are queued with their keys already, so this only reports whether msg is a
// key message (TRUE) and changes nothing.
BOOL TranslateMessage(const MSG* msg);

// Sends msg to its window's procedure and returns the result; 0 for a message without a window
// or to a window that is gone.
LRESULT DispatchMessage(const MSG* msg);

// Appends a message to the queue for GetMessage. Returns FALSE when hwnd is neither 0 nor a window.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Makes GetMessage return FALSE with exitCode once the posted messages before it are taken.
void PostQuitMessage(int exitCode);

// Accelerator tables (see resources.h for the table type).
// Loads a registered accelerator table by name (without regard to case); 0 when unknown.
HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR tableName);

// When msg is keyboard input for hwnd (or one of its controls) that matches an entry of the table,
// and hwnd is enabled: highlights the menu-bar item of the entry's command briefly (unless the
// entry has FNOINVERT), sends WM_COMMAND with wParam = the command and lParam = MAKELONG(0, 1) to
// hwnd, and returns 1. Character-code entries (flags without FVIRTKEY) match WM_CHAR (WM_SYSCHAR
// with FALT) of that character code; FVIRTKEY entries match WM_KEYDOWN/WM_SYSKEYDOWN of the key
// with exactly the FSHIFT/FCONTROL/FALT modifiers. Returns 0 otherwise.
int TranslateAccelerator(HWND hwnd, HACCEL table, LPMSG msg);
