#include "resources/ui/selectbox.h"

#include "platform/user/styles.h"

namespace {

constexpr DWORD kShown = WS_VISIBLE | WS_CHILD;
constexpr DWORD kCentred = kShown | SS_CENTER;

// The edit scrolls, so a long file specification can be typed into its narrow box.
constexpr DWORD kFileSpecEdit = kShown | WS_BORDER | WS_TABSTOP | ES_UPPERCASE | ES_AUTOHSCROLL;
// The file list scrolls sideways too, when a name is wider than the list.
constexpr DWORD kFileList = kShown | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_DISABLENOSCROLL | WS_TABSTOP |
                            LBS_HASSTRINGS | LBS_SORT | LBS_EXTENDEDSEL | LBS_NOTIFY;
constexpr DWORD kDriveBox = kShown | CBS_DROPDOWNLIST | WS_VSCROLL | CBS_DISABLENOSCROLL | WS_TABSTOP;
constexpr DWORD kFolderList =
    kShown | WS_BORDER | WS_VSCROLL | LBS_DISABLENOSCROLL | WS_TABSTOP | LBS_HASSTRINGS | LBS_SORT | LBS_NOTIFY;
constexpr DWORD kButton = kShown | WS_TABSTOP | BS_PUSHBUTTON;
// Shown in the template and hidden by the dialog when it opens; it stays the default button.
constexpr DWORD kApplyButton = kShown | BS_DEFPUSHBUTTON;

constexpr DialogItem kItems[] = {
    {ControlClass::Static, kSelectedLineId, 0, 8, 80, 8, kCentred, "Selected: 0"},
    {ControlClass::Static, kAddedLineId, 80, 8, 80, 8, kCentred, "Added: 0"},
    {ControlClass::Static, kDuplicatesLineId, 160, 8, 80, 8, kCentred, "Duplicates: 0"},
    {ControlClass::Edit, kFileSpecEditId, 8, 16, 88, 12, kFileSpecEdit, ""},
    {ControlClass::ListBox, kFileListId, 8, 30, 88, 100, kFileList, ""},
    {ControlClass::Static, kPathLineId, 122, 22, 100, 8, kCentred, ":"},
    {ControlClass::ComboBox, kDriveBoxId, 136, 38, 44, 50, kDriveBox, ""},
    {ControlClass::ListBox, kFolderListId, 136, 50, 88, 70, kFolderList, ""},
    {ControlClass::Static, kTotalLineId, 0, 128, 80, 8, kCentred, " "},
    {ControlClass::Button, kSelectAllButtonId, 136, 120, 44, 14, kButton, "Select All"},
    {ControlClass::Button, kApplyButtonId, 8, 140, 28, 14, kApplyButton, "OK"},
    {ControlClass::Button, kAddButtonId, 48, 140, 28, 14, kButton, "Add"},
    {ControlClass::Button, kAddExitButtonId, 88, 140, 28, 14, kButton, "Exit"},
    {ControlClass::Button, kAddHelpButtonId, 168, 140, 28, 14, kButton, "Help"},
};

}  // namespace

// The caption is empty: the dialog sets its title when it opens.
const DialogTemplate SELECTBOX{"SELECTBOX", WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 240, 160, "", kItems};
