// The template RESEQBOX: ten lines that explain resequencing, "Proceed" (the default button) and
// "Exit". A title bar without a system menu, so without a close box; the title is set when the
// dialog opens, over the empty caption.

#include "resources/ui/reseqbox.h"

#include "platform/user/styles.h"

namespace {

constexpr DWORD kLine = WS_VISIBLE | SS_LEFT;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP;

// Each line is 39 characters, trailing blanks included: the blanks are part of the text.
constexpr DialogItem kItems[] = {
    {ControlClass::Static, -1, 4, 26, 166, 8, kLine, "This function is provided to allow you "},
    {ControlClass::Static, -1, 4, 40, 166, 8, kLine, "to resequence the database file. This  "},
    {ControlClass::Static, -1, 4, 54, 166, 8, kLine, "procedure will speed up the initial    "},
    {ControlClass::Static, -1, 4, 68, 166, 8, kLine, "sort process that takes place when the "},
    {ControlClass::Static, -1, 4, 82, 166, 8, kLine, "Tavrolin program starts up. It is not  "},
    {ControlClass::Static, -1, 4, 96, 166, 8, kLine, "necessary to do this often.  In case of"},
    {ControlClass::Static, -1, 4, 110, 166, 8, kLine, "a catastrophic event (running out of   "},
    {ControlClass::Static, -1, 4, 124, 166, 8, kLine, "space, etc) see the help topic dealing "},
    {ControlClass::Static, -1, 4, 138, 166, 8, kLine, "with the Resequence topic before you   "},
    {ControlClass::Static, -1, 4, 152, 166, 8, kLine, "rerun this function.                   "},
    {ControlClass::Button, IDOK, 10, 166, 40, 14, kButton | BS_DEFPUSHBUTTON, "Proceed"},
    {ControlClass::Button, IDCANCEL, 58, 166, 28, 14, kButton | BS_PUSHBUTTON, "Exit"},
};

}  // namespace

const DialogTemplate RESEQBOX{"RESEQBOX", WS_POPUP | WS_CAPTION, 20, 20, 200, 188, "", kItems};
