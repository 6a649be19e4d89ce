#include "resources/ui/deletbox.h"

namespace {

using namespace matchbox;

constexpr DialogItem kItems[] = {
    {ControlClass::Static, -1, 0, 0, 140, 8, kShown | SS_CENTER, "Enter text or Select from list", kAcross},
    {ControlClass::Edit, kNameEditId, 4, 12, 68, 12, kNameEdit, ""},
    {ControlClass::Static, kResultBoxId, 74, 12, 40, 12, kShown | SS_CENTER, ""},
    {ControlClass::ListBox, kMatchListId, 4, 28, 96, 48, kMatchList, "", kStretched},
    {ControlClass::Button, kActionButtonId, 8, 82, 28, 14, kDefaultButton, "Delete", kBottom},
    {ControlClass::Button, kExitButtonId, 48, 82, 28, 14, kButton, "Exit", kBottom},
    {ControlClass::Button, kHelpButtonId, 88, 82, 28, 14, kButton, "Help", kBottom},
};

}  // namespace

// The same frame as FINDBOX, with an empty caption that the dialog replaces when it opens.
const DialogTemplate DELETBOX{"DELETBOX", kFrame, 20, 20, 160, 100, "", kItems};
