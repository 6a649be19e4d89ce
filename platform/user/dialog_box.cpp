/*
 * Opens dialogs, runs them modally and reaches their controls by id. DialogBox and DialogBoxParam
 * look a template up and end in DialogBoxIndirect, which has OpenDialogWindow build, initialise
 * and show the dialog, then pumps Qt events and queued messages until the dialog has ended or its
 * window is gone. EndDialog marks and hides the dialog; the loop sees the mark once the current
 * message has returned, and the window is destroyed after that. The item calls find the control's
 * handle through GetDlgItem and talk to it with SendMessage.
 */
#include <QCoreApplication>
#include <QEventLoop>

#include "platform/user/dialog.h"
#include "platform/user/internal/controls.h"
#include "platform/user/internal/dialog_box.h"
#include "platform/user/internal/harness.h"
#include "platform/user/internal/message_queue.h"
#include "platform/user/internal/text.h"
#include "platform/user/window.h"

using namespace user_internal;

namespace user_internal {

// Gives null when there is no application object or no handle could be had. Otherwise the result
// may be a dialog that WM_INITDIALOG has already ended or destroyed, and which was then not shown,
// so callers must test for both.
std::shared_ptr<DialogWindow> OpenDialogWindow(const DialogTemplate& dialogTemplate, HWND owner, DialogProc proc,
                                               LPARAM initParam, bool runByDialogBox) {
  if (!qApp) return nullptr;
  auto dialog = std::make_shared<DialogWindow>(dialogTemplate, IsWindow(owner) ? owner : 0, proc);
  HWND hwnd = AddWindow(dialog);
  if (hwnd == 0) return nullptr;
  // Set before WM_INITDIALOG, because the procedure may call EndDialog there; without the mark,
  // end() would queue a destruction of its own.
  if (runByDialogBox) dialog->setRunByDialogBox();
  dialog->build(dialogTemplate);

  LRESULT focusFirst = SendMessage(hwnd, WM_INITDIALOG, dialog->firstTabStop(), initParam);
  if (!IsWindow(hwnd) || dialog->ended()) return dialog;
  // The first tab stop is looked up again, as the procedure may have hidden, disabled or enabled
  // controls since the message was sent.
  if (focusFirst) {
    if (HWND first = dialog->firstTabStop()) {
      SetFocus(first);
      // The dialog manager selects the whole text of an edit it gives the focus to.
      if (auto control = FindControl(first); control && control->controlClass() == ControlClass::Edit) {
        SendMessage(first, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
      }
    }
  }
  dialog->showModal();
  return dialog;
}

}  // namespace user_internal

int DialogBoxIndirect(HINSTANCE, const DialogTemplate& dialogTemplate, HWND owner, DialogProc proc, LPARAM initParam) {
  std::shared_ptr<DialogWindow> dialog = OpenDialogWindow(dialogTemplate, owner, proc, initParam, true);
  if (!dialog) return -1;
  HWND hwnd = dialog->handle();
  HarnessHooks& harness = Harness();
  if (harness.active) {
    // The test acts as the user; it ends the dialog or leaves that to be found out below.
    if (IsWindow(hwnd) && !dialog->ended() && harness.runDialog) harness.runDialog(hwnd, dialog->templateName());
  } else {
    // The modal loop: Qt's events (the dialog's input among them) and the program's posted
    // messages, until EndDialog or the dialog's destruction (its owner went, say).
    while (IsWindow(hwnd) && !dialog->ended()) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      DispatchQueued();
    }
  }
  // The shared pointer keeps the object readable after its window is gone. A dialog that went
  // without EndDialog, or that the test left open, gives -1.
  int result = dialog->ended() ? dialog->result() : -1;
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  return result;
}

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DialogProc proc, LPARAM initParam) {
  const DialogTemplate* dialogTemplate = FindDialogTemplate(templateName);
  if (!dialogTemplate) return -1;
  return DialogBoxIndirect(instance, *dialogTemplate, owner, proc, initParam);
}

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DialogProc proc) {
  return DialogBoxParam(instance, templateName, owner, proc, 0);
}

BOOL EndDialog(HWND hDlg, int result) {
  auto dialog = FindWindowAs<DialogWindow>(hDlg);
  if (!dialog) return FALSE;
  // A second call while the window still exists changes nothing: the first result stays.
  dialog->end(result);
  return TRUE;
}

HWND GetDlgItem(HWND hDlg, int id) {
  auto dialog = FindWindowAs<DialogWindow>(hDlg);
  return dialog ? dialog->control(id) : 0;
}

int GetDlgCtrlID(HWND control) {
  auto found = FindControl(control);
  return found ? found->id() : 0;
}

LRESULT SendDlgItemMessage(HWND hDlg, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(hDlg, id);
  return control ? SendMessage(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemText(HWND hDlg, int id, LPCSTR text) {
  HWND control = GetDlgItem(hDlg, id);
  if (!control) return FALSE;
  SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
  return TRUE;
}

UINT GetDlgItemText(HWND hDlg, int id, LPSTR buffer, int maxCount) {
  if (buffer && maxCount > 0) buffer[0] = '\0';
  HWND control = GetDlgItem(hDlg, id);
  if (!control || !buffer || maxCount <= 0) return 0;
  return static_cast<UINT>(SendMessage(control, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

// The same bits give "-1" when signed and "4294967295" when not.
BOOL SetDlgItemInt(HWND hDlg, int id, UINT value, BOOL isSigned) {
  std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemText(hDlg, id, text.c_str());
}

UINT GetDlgItemInt(HWND hDlg, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  char buffer[32];
  if (GetDlgItemText(hDlg, id, buffer, sizeof buffer) == 0) return 0;
  std::string_view text(buffer);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  bool negative = isSigned && !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty()) return 0;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<unsigned>(c - '0');
    // Tested after each digit, so the 64-bit value cannot overflow: "4294967295" passes,
    // "4294967296" gives 0 with translated left FALSE.
    if (value > 0xFFFFFFFFull) return 0;
  }
  if (translated) *translated = TRUE;
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

BOOL MapDialogRect(HWND hDlg, LPRECT rect) {
  auto dialog = FindWindowAs<DialogWindow>(hDlg);
  if (!dialog || !rect) return FALSE;
  // Each edge is rounded by itself. With a base width of 7, left 1 and right 3 become 2 and 5, a
  // width of 3 pixels, though 2 units alone would round to 4.
  BaseUnits base = dialog->baseUnits();
  *rect = RECT{UnitsToPixelsX(rect->left, base), UnitsToPixelsY(rect->top, base), UnitsToPixelsX(rect->right, base),
               UnitsToPixelsY(rect->bottom, base)};
  return TRUE;
}
