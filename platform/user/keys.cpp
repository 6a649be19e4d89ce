/*
 * Translates Qt key events into the values that Windows key messages carry: a virtual key code, a
 * character and modifier bits. The functions keep no state and do not call each other. From the
 * first two, 0 means that the key has no code or gives no character here.
 */
#include "platform/user/internal/keys.h"

namespace user_internal {

// The ranges rely on Qt numbering these keys consecutively: Key_C is Key_A + 2, which gives 'A' +
// 2 = 'C', whether or not Shift is held.
WPARAM VirtualKeyOf(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<WPARAM>('A' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<WPARAM>('0' + (qtKey - Qt::Key_0));
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return VK_F1 + static_cast<WPARAM>(qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
  }
}

unsigned CharacterOf(const QKeyEvent& event) {
  int key = event.key();
  Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers & Qt::ControlModifier) {
    // The control characters, whatever text the platform attaches to the event.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<unsigned>(key - Qt::Key_A + 1);
    // Ctrl with anything but a letter gives no character, even where the event has text.
    return 0;
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    default: break;
  }
  QString text = event.text();
  if (text.isEmpty()) return 0;
  // UCS-4 joins a surrogate pair into one code point; of a longer text only the first code point
  // counts.
  char32_t code = text.toUcs4().value(0);
  return code >= 0x20 && code != 0x7F ? static_cast<unsigned>(code) : 0;
}

LPARAM KeyDataOf(Qt::KeyboardModifiers modifiers) {
  LPARAM data = 1;  // repeat count
  if (modifiers & Qt::AltModifier) data |= KF_ALTDOWN;
  if (modifiers & Qt::ControlModifier) data |= KF_CTRLDOWN;
  if (modifiers & Qt::ShiftModifier) data |= KF_SHIFTDOWN;
  return data;
}

}  // namespace user_internal
