/*
 * Describes the Search dialog as constant data: kItems gives each control its place, size, style,
 * text and growth, and FINDBOX puts them in a resizable frame.
 */
#include "resources/ui/findbox.h"

namespace {

using namespace matchbox;

// If the dialog grows 40 units wider, kStretched widens the match list from 96 to 136, while
// kRight moves More from 104 to 144 and keeps its width.
constexpr DialogItem kItems[] = {
    {ControlClass::Static, -1, 0, 0, 140, 8, kShown | SS_CENTER, "Enter Search Name (no extension)", kAcross},
    {ControlClass::Edit, kNameEditId, 4, 12, 68, 12, kNameEdit, ""},
    {ControlClass::Static, kResultBoxId, 74, 12, 40, 12, kShown | SS_CENTER, ""},
    {ControlClass::ListBox, kMatchListId, 4, 28, 96, 48, kMatchList, "", kStretched},
    {ControlClass::Button, kMoreButtonId, 104, 28, 28, 14, kButton, "More", kRight},
    {ControlClass::Button, kInfoButtonId, 104, 50, 28, 14, kButton, "Info", kRight},
    {ControlClass::Button, kActionButtonId, 8, 82, 28, 14, kDefaultButton, "Search", kBottom},
    {ControlClass::Button, kExitButtonId, 48, 82, 28, 14, kButton, "Exit", kBottom},
    {ControlClass::Button, kHelpButtonId, 88, 82, 28, 14, kButton, "Help", kBottom},
};

}  // namespace

// The caption is empty: the dialog sets its title when it opens.
const DialogTemplate FINDBOX{"FINDBOX", kFrame, 20, 20, 160, 100, "", kItems};
