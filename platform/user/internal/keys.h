#pragma once
// Qt's key events in the terms of the Win16 keyboard messages.

#include <QKeyEvent>

#include "platform/user/messages.h"

namespace user_internal {

// The virtual key of a Qt key (letters and digits as their upper-case codes); 0 when it has none.
WPARAM VirtualKeyOf(int qtKey);

// The character a key press yields as WM_CHAR would carry it: Ctrl+letter gives 1 to 26, Enter
// 13, Escape 27, Backspace 8, Tab 9, otherwise the event's text; 0 when there is none.
unsigned CharacterOf(const QKeyEvent& event);

// The key data of WM_KEYDOWN and friends for the modifiers held.
LPARAM KeyDataOf(Qt::KeyboardModifiers modifiers);

}  // namespace user_internal
