// The menu "zekmenu" and its accelerator table. Five commands sit on the menu bar itself, and the
// Check Card dialog's after them; only "&Help" opens a drop-down. No item is ever greyed, checked or changed.

#include "resources/ui/zekmenu.h"

namespace {

constexpr MenuCommand kHelpItems[] = {
    {"&Help...", IDM_HELP},
    {"&ABOUT TAVROLIN...", IDM_ABOUT},
};

constexpr MenuBarItem kMenuBar[] = {
    {"&Search", IDM_SEARCH},
    {"&ADD", IDM_ADD},
    {"&Delete", IDM_DELETE},
    {"E&xit", IDM_EXIT},
    {"S&pecial", IDM_SPECIAL},
    {"&Help", 0, kHelpItems},
    // Beside the program's own menu, which stays as it always was.
    {"Check &Card...", IDM_CHECKCARD},
};

// Character-code entries (flags 0): each fires on the control character the keyboard produces, and
// highlights its command's menu-bar item briefly. Ctrl+X closes the program; it is no cut command.
constexpr AccelEntry kAccelerators[] = {
    {0, 1, IDM_ADD},      // Ctrl+A
    {0, 4, IDM_DELETE},   // Ctrl+D
    {0, 24, IDM_EXIT},    // Ctrl+X
    {0, 6, IDM_SEARCH},   // Ctrl+F
};

}  // namespace

const MenuTemplate ZEKMENU{"ZEKMENU", kMenuBar};
const AcceleratorTable ZEKMENU_ACCEL{"ZEKMENU", kAccelerators};
