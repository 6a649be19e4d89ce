/*
 * Turns keyboard messages into WM_COMMAND messages. Loading a table by name puts it in one
 * process-wide map and hands out a small number as its handle; translating looks that handle up,
 * checks that the message is meant for the given window, and takes the first entry that matches.
 * The command is sent synchronously, so the window's handler has run by the time the caller sees
 * 1. A result of 0 means the message was not used and should go on through the message loop.
 */
#include <QPointer>
#include <QTimer>
#include <map>

#include "platform/user/internal/harness.h"
#include "platform/user/internal/menus.h"
#include "platform/user/internal/top_window.h"
#include "platform/user/msgloop.h"
#include "platform/user/resources.h"

using namespace user_internal;

namespace {

// How long a menu-bar item stays highlighted after its accelerator fired.
constexpr int kHighlightMilliseconds = 150;

std::map<HACCEL, const AcceleratorTable*>& Tables() {
  static std::map<HACCEL, const AcceleratorTable*> tables;
  return tables;
}

// TRUE when msg was meant for window or for one of its controls.
bool IsFor(HWND window, HWND target) {
  // The target itself counts, not just its ancestors; a target of 0 skips the loop and gives
  // false.
  for (HWND hwnd = target; hwnd != 0; hwnd = GetParent(hwnd)) {
    if (hwnd == window) return true;
  }
  return false;
}

// An entry without FVIRTKEY compares the character, and FALT merely chooses WM_SYSCHAR over
// WM_CHAR; its FCONTROL and FSHIFT are not looked at. A virtual-key entry needs all three
// modifiers to agree, so an entry for Ctrl+S does not match Ctrl+Shift+S.
bool Matches(const AccelEntry& entry, const MSG& msg) {
  bool alt = msg.lParam & KF_ALTDOWN;
  if (!(entry.flags & FVIRTKEY)) {
    UINT wanted = (entry.flags & FALT) ? WM_SYSCHAR : WM_CHAR;
    return msg.message == wanted && msg.wParam == entry.key;
  }
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  bool ctrl = msg.lParam & KF_CTRLDOWN;
  bool shift = msg.lParam & KF_SHIFTDOWN;
  return msg.wParam == entry.key && alt == bool(entry.flags & FALT) && ctrl == bool(entry.flags & FCONTROL) &&
         shift == bool(entry.flags & FSHIFT);
}

void Highlight(HWND hwnd, UINT command) {
  auto window = FindWindowAs<TopLevelWindow>(hwnd);
  QMenuBar* bar = window ? window->menuBar() : nullptr;
  QAction* action = bar ? BarAction(bar, command) : nullptr;
  if (!action) return;
  if (auto& hook = Harness().menuHighlighted) hook(command);
  // A drop-down's title is left alone: highlighting it would open the drop-down.
  if (action->menu()) return;
  bar->setActiveAction(action);
  // Painted at once, because the command sent next may keep the event loop from repainting for a
  // while.
  bar->repaint();
  QPointer<QMenuBar> guard(bar);
  QPointer<QAction> shown(action);
  // The bar or the action may be destroyed before the timer fires, hence the guarded pointers. The
  // comparison leaves alone an item that became active in the meantime.
  QTimer::singleShot(kHighlightMilliseconds, bar, [guard, shown] {
    if (guard && guard->activeAction() == shown) guard->setActiveAction(nullptr);
  });
}

}  // namespace

HACCEL LoadAccelerators(HINSTANCE, LPCSTR tableName) {
  const AcceleratorTable* table = FindAcceleratorTable(tableName);
  if (!table) return 0;
  // Loading the same table again gives the handle it already has.
  for (const auto& [handle, known] : Tables()) {
    if (known == table) return handle;
  }
  // Handles start at 1 because 0 reports failure. Nothing is removed from the map, so size + 1 is
  // always unused: with two tables loaded the next handle is 3.
  auto handle = static_cast<HACCEL>(Tables().size() + 1);
  Tables()[handle] = table;
  return handle;
}

int TranslateAccelerator(HWND hwnd, HACCEL accelerators, LPMSG msg) {
  auto found = Tables().find(accelerators);
  if (!msg || found == Tables().end() || !IsWindow(hwnd) || !IsFor(hwnd, msg->hwnd)) return 0;
  // A disabled window (one whose modal dialog runs) takes no accelerators.
  if (!IsWindowEnabled(hwnd)) return 0;
  for (const AccelEntry& entry : found->second->entries) {
    if (!Matches(entry, *msg)) continue;
    // Highlighted before the command is sent, since the handler may run long or destroy the
    // window.
    if (!(entry.flags & FNOINVERT)) Highlight(hwnd, entry.cmd);
    // The 1 in the high word of lParam marks the command as coming from an accelerator; the low
    // word, where a control's handle would be, stays 0.
    SendMessage(hwnd, WM_COMMAND, entry.cmd, MAKELONG(0, 1));
    return 1;
  }
  return 0;
}
