/*
 * Keeps a table from menu handles to templates and builds Qt menu bars from those templates.
 * LoadMenu adds an entry; once AttachMenu has marked it, DestroyMenu refuses it and only FreeMenu
 * takes it out. BuildMenuBar tags each action that carries a command, and the lookups by command
 * search those tags on the bar and one level down.
 */
#include <QMenu>
#include <map>

#include "platform/user/internal/menus.h"
#include "platform/user/internal/text.h"

using namespace user_internal;

namespace {

struct MenuRecord {
  // Not owned: erasing the record leaves the template alone, and the template must outlive the
  // record.
  const MenuTemplate* menu;
  bool attached = false;
};

struct MenuState {
  std::map<HMENU, MenuRecord> menus;
  // The handle given out last. The search for a free one goes on from here, so a freed handle is
  // not reused at once.
  HMENU last = 0;
};

MenuState& State() {
  static MenuState state;
  return state;
}

constexpr const char* kCommandProperty = "tavrolinCommand";

QAction* Tagged(QAction* action, UINT command) {
  action->setData(QVariant(command));
  action->setProperty(kCommandProperty, true);
  return action;
}

// The property marks real commands. Without it a drop-down's title, whose empty data reads as 0,
// would match command 0.
bool IsCommand(const QAction* action, UINT command) {
  return action->property(kCommandProperty).toBool() && action->data().toUInt() == command;
}

// The letter after the first single "&" of a menu text, or 0.
QChar Mnemonic(const QString& text) {
  // "&&" is a literal ampersand and is skipped as a pair: "A&&B &Cut" gives C. An "&" at the very
  // end has no letter after it and is ignored.
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return text[i + 1];
  }
  return QChar();
}

}  // namespace

HMENU LoadMenu(HINSTANCE, LPCSTR menuName) {
  const MenuTemplate* menu = FindMenuTemplate(menuName);
  if (!menu) return 0;
  MenuState& state = State();
  // With all 65535 handles in use the search below would never end.
  if (state.menus.size() >= 0xFFFF) return 0;
  HMENU handle = state.last;
  do {
    // Wraps from 0xFFFF to 1, since 0 means failure.
    handle = static_cast<HMENU>(handle == 0xFFFF ? 1 : handle + 1);
  } while (state.menus.count(handle));
  state.last = handle;
  state.menus[handle] = MenuRecord{menu};
  return handle;
}

BOOL DestroyMenu(HMENU menu) {
  auto found = State().menus.find(menu);
  if (found == State().menus.end() || found->second.attached) return FALSE;
  State().menus.erase(found);
  return TRUE;
}

namespace user_internal {

const MenuTemplate* MenuTemplateOf(HMENU menu) {
  auto found = State().menus.find(menu);
  return found == State().menus.end() ? nullptr : found->second.menu;
}

void AttachMenu(HMENU menu) {
  auto found = State().menus.find(menu);
  if (found != State().menus.end()) found->second.attached = true;
}

void FreeMenu(HMENU menu) { State().menus.erase(menu); }

void BuildMenuBar(QMenuBar* bar, const MenuTemplate& menu, std::function<void(UINT)> onCommand) {
  for (const MenuBarItem& item : menu.items) {
    if (item.popup.empty()) {
      QAction* action = Tagged(bar->addAction(ToQt(item.text)), item.id);
      UINT command = item.id;
      // The lambda holds its own copies of onCommand and command, as both are gone when the user
      // chooses an item. With bar as the context, the connection ends when the bar is deleted.
      QObject::connect(action, &QAction::triggered, bar, [onCommand, command] { onCommand(command); });
      continue;
    }
    QMenu* dropDown = bar->addMenu(ToQt(item.text));
    for (const MenuCommand& entry : item.popup) {
      if (!entry.text) {
        dropDown->addSeparator();
        continue;
      }
      QAction* action = Tagged(dropDown->addAction(ToQt(entry.text)), entry.id);
      UINT command = entry.id;
      QObject::connect(action, &QAction::triggered, bar, [onCommand, command] { onCommand(command); });
    }
  }
}

QAction* ItemAction(QMenuBar* bar, UINT command) {
  for (QAction* action : bar->actions()) {
    if (IsCommand(action, command)) return action;
    if (QMenu* dropDown = action->menu()) {
      for (QAction* entry : dropDown->actions()) {
        if (IsCommand(entry, command)) return entry;
      }
    }
  }
  return nullptr;
}

QAction* BarAction(QMenuBar* bar, UINT command) {
  for (QAction* action : bar->actions()) {
    if (IsCommand(action, command)) return action;
    if (QMenu* dropDown = action->menu()) {
      for (QAction* entry : dropDown->actions()) {
        // Gives the title on the bar, where ItemAction gives the entry itself.
        if (IsCommand(entry, command)) return action;
      }
    }
  }
  return nullptr;
}

QAction* BarActionForMnemonic(QMenuBar* bar, unsigned character) {
  QChar wanted = QChar(static_cast<char16_t>(character)).toUpper();
  for (QAction* action : bar->actions()) {
    QChar letter = Mnemonic(action->text());
    // A title without a mnemonic gives a null letter, which would otherwise match character 0.
    // Where two titles share a letter, the first wins.
    if (!letter.isNull() && letter.toUpper() == wanted) return action;
  }
  return nullptr;
}

}  // namespace user_internal
