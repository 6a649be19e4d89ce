#pragma once
// The Add Files dialog's template, SELECTBOX, and the ids of its controls.

#include "platform/user/resources.h"

inline constexpr int kSelectedLineId = 107;    // "Selected: n"
inline constexpr int kAddedLineId = 110;       // "Added: n"
inline constexpr int kDuplicatesLineId = 111;  // "Duplicates: n"
inline constexpr int kTotalLineId = 115;       // "Total Entries: n"
inline constexpr int kFileSpecEditId = 104;    // the typed file specification, applied by Enter
inline constexpr int kFileListId = 101;        // the plain files of the current folder and pattern
inline constexpr int kPathLineId = 106;        // "Path: " and the pattern of the file list
inline constexpr int kDriveBoxId = 103;        // the drive rows "[-c-]"
inline constexpr int kFolderListId = 102;      // the current folder's row and its subfolders
inline constexpr int kSelectAllButtonId = 112;
inline constexpr int kApplyButtonId = 1;       // hidden, but the default button: Enter applies the edit
inline constexpr int kAddButtonId = 116;
inline constexpr int kAddExitButtonId = 2;     // also Escape and the system menu's Close (IDCANCEL)
inline constexpr int kAddHelpButtonId = 109;

// Registered under the name "SELECTBOX"; the main window asks for "SelectBox".
extern const DialogTemplate SELECTBOX;
