#pragma once
// The window program's MessageBox service (platform/kernel/msgbox.h): a modal Qt message box with
// the caption, the text, the information icon (MB_ICONINFORMATION; no icon without it) and one OK
// button, modal to its owner window (or to the whole program without one). Returns IDOK.

#include "platform/kernel/msgbox.h"

int ShowWindowMessageBox(const MessageBoxCall& call);

// Installs ShowWindowMessageBox as the kernel's MessageBox service.
void UseWindowMessageBoxes();
