#pragma once
// Menus by handle, and the Qt menu bar made from a menu template.

#include <QAction>
#include <QMenuBar>
#include <functional>

#include "platform/user/resources.h"

namespace user_internal {

// The template of a menu handle, or nullptr.
const MenuTemplate* MenuTemplateOf(HMENU menu);

// A window has taken the menu: DestroyMenu no longer frees it; FreeMenu does, with the window.
void AttachMenu(HMENU menu);
void FreeMenu(HMENU menu);

// Fills bar from the template; choosing an item calls onCommand with its number.
void BuildMenuBar(QMenuBar* bar, const MenuTemplate& menu, std::function<void(UINT)> onCommand);

// The action of the item with that command (on the bar or in a drop-down), or nullptr.
QAction* ItemAction(QMenuBar* bar, UINT command);

// The menu-bar action that shows that command: the item itself or its drop-down's title.
QAction* BarAction(QMenuBar* bar, UINT command);

// The menu-bar action whose mnemonic ("&" letter) is character, without regard to case.
QAction* BarActionForMnemonic(QMenuBar* bar, unsigned character);

}  // namespace user_internal
