#pragma once
// The Search dialog's template, FINDBOX, and the ids of its controls. The Delete dialog's template
// (deletbox.h) reuses the name edit, the result box, the match list and the three bottom buttons
// under the same ids.

#include "platform/user/resources.h"
#include "platform/user/styles.h"

inline constexpr int kNameEditId = 104;    // the typed name; letters shown in upper case
inline constexpr int kResultBoxId = 114;   // painted by the dialog: found, not found, deleted
inline constexpr int kMatchListId = 105;   // the names from the key on, sorted
inline constexpr int kMoreButtonId = 113;  // FINDBOX only
inline constexpr int kInfoButtonId = 108;  // FINDBOX only
inline constexpr int kActionButtonId = 1;  // Search or Delete: the default button (Enter)
inline constexpr int kExitButtonId = 2;    // also Escape and the system menu's Close (IDCANCEL)
inline constexpr int kHelpButtonId = 109;

// The styles of the controls that both templates have.
namespace matchbox {
inline constexpr DWORD kShown = WS_VISIBLE | WS_CHILD;
// The edit scrolls, so that a full name longer than its narrow box can be typed whole.
inline constexpr DWORD kNameEdit = kShown | WS_BORDER | WS_TABSTOP | ES_UPPERCASE | ES_AUTOHSCROLL;
// Sorted, and tells the dialog of double-clicks.
inline constexpr DWORD kMatchList =
    kShown | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_DISABLENOSCROLL | LBS_HASSTRINGS | LBS_SORT | LBS_NOTIFY;
inline constexpr DWORD kButton = kShown | WS_TABSTOP | BS_PUSHBUTTON;
inline constexpr DWORD kDefaultButton = kShown | WS_TABSTOP | BS_DEFPUSHBUTTON;

// Both dialogs may be made larger: the match list takes all of the new room, the heading spans the
// new width, the buttons beside the list keep their distance from the right and those below it
// their distance from the bottom; the edit and the result box stay where they are.
inline constexpr DWORD kFrame = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
inline constexpr Growth kAcross{0, 0, 100, 0};
inline constexpr Growth kStretched{0, 0, 100, 100};
inline constexpr Growth kRight{100, 0, 100, 0};
inline constexpr Growth kBottom{0, 100, 0, 100};
}  // namespace matchbox

// Registered under the name "FINDBOX"; the main window asks for "FindBox".
extern const DialogTemplate FINDBOX;
