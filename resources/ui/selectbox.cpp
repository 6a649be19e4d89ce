#include "resources/ui/selectbox.h"

#include "platform/user/styles.h"

namespace {

constexpr DWORD kShown = WS_VISIBLE | WS_CHILD;
constexpr DWORD kCentred = kShown | SS_CENTER;

// The edit scrolls, so a long file specification can be typed into its narrow box.
constexpr DWORD kFileSpecEdit = kShown | WS_BORDER | WS_TABSTOP | ES_UPPERCASE | ES_AUTOHSCROLL;
// A name too long for the file list is shortened in its middle, and shown whole on hover.
constexpr DWORD kFileList =
    kShown | WS_BORDER | WS_VSCROLL | LBS_DISABLENOSCROLL | WS_TABSTOP | LBS_HASSTRINGS | LBS_SORT | LBS_EXTENDEDSEL | LBS_NOTIFY;
constexpr DWORD kDriveBox = kShown | CBS_DROPDOWNLIST | WS_VSCROLL | CBS_DISABLENOSCROLL | WS_TABSTOP;
constexpr DWORD kFolderList =
    kShown | WS_BORDER | WS_VSCROLL | LBS_DISABLENOSCROLL | WS_TABSTOP | LBS_HASSTRINGS | LBS_SORT | LBS_NOTIFY;
constexpr DWORD kButton = kShown | WS_TABSTOP | BS_PUSHBUTTON;
// Shown in the template and hidden by the dialog when it opens; it stays the default button.
constexpr DWORD kApplyButton = kShown | BS_DEFPUSHBUTTON;

// Made larger, the dialog gives half of the new width to the file list and its edit, half to the
// folder column on the right, and all of the new height to the two lists; the counter lines share
// the width in thirds, and the buttons keep their distance from the bottom.
constexpr Growth kLeftThird{0, 0, 33, 0};
constexpr Growth kMiddleThird{33, 0, 67, 0};
constexpr Growth kRightThird{67, 0, 100, 0};
constexpr Growth kLeftHalf{0, 0, 50, 0};
constexpr Growth kFileColumn{0, 0, 50, 100};
constexpr Growth kRightHalf{50, 0, 100, 0};
constexpr Growth kWithRightHalf{50, 0, 50, 0};
constexpr Growth kFolderColumn{50, 0, 100, 100};
constexpr Growth kBottomLeftThird{0, 100, 33, 100};
constexpr Growth kBottom{0, 100, 0, 100};
constexpr Growth kBottomWithRightHalf{50, 100, 50, 100};

constexpr DialogItem kItems[] = {
    {ControlClass::Static, kSelectedLineId, 0, 8, 80, 8, kCentred, "Selected: 0", kLeftThird},
    {ControlClass::Static, kAddedLineId, 80, 8, 80, 8, kCentred, "Added: 0", kMiddleThird},
    {ControlClass::Static, kDuplicatesLineId, 160, 8, 80, 8, kCentred, "Duplicates: 0", kRightThird},
    {ControlClass::Edit, kFileSpecEditId, 8, 16, 88, 12, kFileSpecEdit, "", kLeftHalf},
    {ControlClass::ListBox, kFileListId, 8, 30, 88, 100, kFileList, "", kFileColumn},
    {ControlClass::Static, kPathLineId, 122, 22, 100, 8, kCentred, ":", kRightHalf},
    {ControlClass::ComboBox, kDriveBoxId, 136, 38, 44, 50, kDriveBox, "", kWithRightHalf},
    {ControlClass::ListBox, kFolderListId, 136, 50, 88, 70, kFolderList, "", kFolderColumn},
    {ControlClass::Static, kTotalLineId, 0, 128, 80, 8, kCentred, " ", kBottomLeftThird},
    {ControlClass::Button, kSelectAllButtonId, 136, 120, 44, 14, kButton, "Select All", kBottomWithRightHalf},
    {ControlClass::Button, kApplyButtonId, 8, 140, 28, 14, kApplyButton, "OK", kBottom},
    {ControlClass::Button, kAddButtonId, 48, 140, 28, 14, kButton, "Add", kBottom},
    {ControlClass::Button, kAddExitButtonId, 88, 140, 28, 14, kButton, "Exit", kBottom},
    {ControlClass::Button, kAddHelpButtonId, 168, 140, 28, 14, kButton, "Help", kBottomWithRightHalf},
};

}  // namespace

// The caption is empty: the dialog sets its title when it opens. It opens at this size and may be
// made larger.
const DialogTemplate SELECTBOX{"SELECTBOX", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 20, 20, 240, 160, "", kItems};
