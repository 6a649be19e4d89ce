#include "platform/user/internal/window_table.h"

#include <QVariant>
#include <map>

namespace user_internal {

namespace {

constexpr const char* kHandleProperty = "tavrolinHwnd";

struct Table {
  std::map<HWND, std::shared_ptr<WindowObject>> windows;
  HWND last = 0;
};

Table& TheTable() {
  static Table table;
  return table;
}

}  // namespace

WindowObject::~WindowObject() = default;

HWND AddWindow(std::shared_ptr<WindowObject> window) {
  Table& table = TheTable();
  if (table.windows.size() >= 0xFFFF) return 0;
  // The next free number after the last one given out, so a freed handle is reused as late as
  // possible and a stale one is almost never mistaken for a new window.
  HWND candidate = table.last;
  do {
    candidate = static_cast<HWND>(candidate == 0xFFFF ? 1 : candidate + 1);
  } while (table.windows.count(candidate));
  table.last = candidate;
  window->handle_ = candidate;
  table.windows[candidate] = std::move(window);
  return candidate;
}

std::shared_ptr<WindowObject> FindWindowObject(HWND hwnd) {
  if (hwnd == 0) return nullptr;
  Table& table = TheTable();
  auto found = table.windows.find(hwnd);
  return found == table.windows.end() ? nullptr : found->second;
}

void RemoveWindow(HWND hwnd) {
  // The object may be the one whose call is running; the caller's own reference keeps it alive.
  std::shared_ptr<WindowObject> keep = FindWindowObject(hwnd);
  TheTable().windows.erase(hwnd);
}

std::vector<HWND> AllWindows() {
  std::vector<HWND> handles;
  for (const auto& [handle, window] : TheTable().windows) handles.push_back(handle);
  return handles;
}

HWND HandleOfWidget(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    QVariant value = w->property(kHandleProperty);
    if (value.isValid()) {
      HWND hwnd = static_cast<HWND>(value.toUInt());
      if (FindWindowObject(hwnd)) return hwnd;
      return 0;
    }
    // Another window (a message box, a combo box's drop-down list) is not part of ours.
    if (w->isWindow()) return 0;
  }
  return 0;
}

void TagWidget(QWidget* widget, HWND hwnd) { widget->setProperty(kHandleProperty, QVariant(static_cast<uint>(hwnd))); }

}  // namespace user_internal
