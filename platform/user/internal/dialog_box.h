#pragma once
// Making a dialog as DialogBox does: build, WM_INITDIALOG, initial focus, show modal over owner.

#include <memory>

#include "platform/user/internal/dialog_window.h"

namespace user_internal {

// The dialog, made and initialised and shown (unless it ended or went during WM_INITDIALOG);
// nullptr when it could not be made.
std::shared_ptr<DialogWindow> OpenDialogWindow(const DialogTemplate& dialogTemplate, HWND owner, DialogProc proc,
                                               LPARAM initParam, bool runByDialogBox);

}  // namespace user_internal
