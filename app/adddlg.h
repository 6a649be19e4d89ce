#pragma once
// The Add Files dialog's companions of SELECTDLGPROC (declared in dialogs.h): the Add button's
// rule, the reset of the file-spec edit and the counter lines.

#include "platform/kernel/wintypes.h"

// Enables Add (116) when a row of the file list is selected, or else when dfault.name is a plain
// name (not empty, no "*"); otherwise disables it.
void SetAddBut(HWND hDlg);

// Gives the focus to the file-spec edit (104), sets its text to "*.*" and selects all of it.
// dfault is left alone: callers set its pattern themselves.
void Reduce(HWND hDlg);

// Writes "Selected: n", "Added: n", "Duplicates: n" and "Total Entries: " with the store's count
// (both kinds when the store of full names is open, else Fcpcount; in full) into the four counter
// lines.
void ShowStats(HWND hDlg, int Sels, int Adds, int Dupes);
