// The template ABOUTBOX: a framed box without a title bar; every control spans its full width.

#include "resources/ui/aboutbox.h"

#include "platform/user/styles.h"

namespace {

constexpr DWORD kLine = WS_VISIBLE | SS_CENTER;

constexpr DialogItem kItems[] = {
    {ControlClass::Static, -1, 0, 12, 160, 8, kLine, "Tavrolin"},
    {ControlClass::Static, -1, 0, 26, 160, 8, kLine, "History Archive Manager"},
    {ControlClass::Static, -1, 0, 40, 160, 8, kLine, "Version 1.7 Mar 6 1996."},
    {ControlClass::Static, -1, 0, 54, 160, 8, kLine, "Tavrolin Project"},
    {ControlClass::Static, -1, 0, 68, 160, 8, kLine, "Contact: tavrolin@example.org"},
    {ControlClass::Button, IDOK, 0, 82, 160, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, "Exit"},
};

}  // namespace

const DialogTemplate ABOUTBOX{"ABOUTBOX", WS_POPUP | WS_DLGFRAME, 20, 20, 160, 104, "", kItems};
