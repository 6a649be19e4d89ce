#pragma once
// The window program's procedures: its entry point, the main window's procedure and the five
// dialog procedures that the main window's commands run.
//
// Everything runs on the one GUI thread. The dialogs are modal, owned by the main window `hwnd`
// (shell/TAVROLIN.h), which they pass, never their own handle, as the owner of every message box,
// store call and help call.

#include "platform/user/usertypes.h"

// The program: allows one running copy, declares the class "TavroLin", makes the main window (whose
// creation runs StartUp), sizes it to two thirds of the screen's width and half its height, shows
// it and runs the message loop with the accelerators "zekmenu". Returns the quit message's code,
// 0; returns 0 at once, showing nothing, when hPrevInstance is nonzero (another copy runs).
// REQUIRES: RegisterUiResources has been called, and the store is closed.
int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdParam, int nCmdShow);

// The main window's procedure. WM_CREATE runs the start-up (a failure closes the window during its
// own creation); WM_COMMAND runs the menu's commands, each to its end; WM_DESTROY quits help,
// closes the store and posts the quit message with 0. Everything else, WM_CLOSE included, goes to
// DefWindowProc.
LRESULT WNDPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Dialog procedures, opened by WNDPROC through DialogBox; each ends its dialog with 0. They return
// TRUE for WM_INITDIALOG and for the commands they handle, FALSE for everything else.
BOOL ABOUTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);   // "AboutBox"
BOOL RESEQDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);   // "ReseqBox"
BOOL SELECTDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);  // "SelectBox", Add Files
BOOL FINDDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);    // "FindBox", Search
BOOL DELDLGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);     // "DeletBox", Delete
