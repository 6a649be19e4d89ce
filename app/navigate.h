#pragma once
// Folder and drive navigation of the Add Files dialog: keeps dfault's drive, folder and pattern in
// step with the drive box (103), the folder list (102), the file list (101) and the path line
// (106), and writes the folder ("dir") and drive ("drive") back to the home INI file.
//
// The folder list shows the current folder's row first (a blank and the folder's name) and then its
// subfolders (" name " in a drive's root, "---- name " below it). Every row also keeps the name
// on disk it stands for (its target), so a folder whose name the row cannot carry ("-misc", "[x]",
// "a b ", one named like its parent) is entered all the same. Failures are shown through ErrMsg
// over the main window; nothing is returned.

#include "platform/kernel/wintypes.h"

// Refreshes the folder list, the file list and the path line of hDlg from dfault, and writes
// dfault.dir as key "dir" (StoreProf) before listing. Message 17 when the folder list cannot be
// counted or the current folder has no name to show, 34 without memory for the rows; the file list
// then stays empty and the path line keeps its text.
void DoDlg(HWND hDlg);

// Makes the drive that sdrive names current: a drive row "[-c-]", a drive with a colon ("C:"), or
// anything else for the current drive. Upper-cases sdrive in place, refills the drive box and
// selects the drive; writes dfault.drive and key "drive" only when the drive really changes.
// Message 21 when the drive is malformed or not in the listing: the box then has no selected
// row and dfault.drive stays. Never changes dfault.dir.
void ChgDrive(HWND hDlg, LPSTR sdrive);

// Trims a folder-list row in place to a bare folder name (leading blanks and dashes, trailing
// blanks). Message 34 over owner, and the row left as it is, when no copy can be had.
void Scrunch(HWND owner, LPSTR tar_get);

// The user chose a row of the folder list: go up for the current folder's row, else down into the
// row's folder; then the pattern goes back to "*" ".*" and the lists are refreshed. Returns false
// when nothing was done: no row selected, or a path that would not fit dfault.dir (refused with a
// message, so that no folder is entered under a cut name).
bool ChooseFolderRow(HWND hDlg);

// The user chose a row of the drive box: the root of that drive (or of the current one, when the
// drive cannot be made current), pattern "*" ".*", lists refreshed. Returns false when nothing was
// done: no row selected, or message 20 for a row longer than 9 characters.
bool ChooseDriveRow(HWND hDlg);
