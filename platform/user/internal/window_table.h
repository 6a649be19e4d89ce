#pragma once
// The handle table: every window, dialog and control is a WindowObject under a 16-bit handle.
//
// The table owns the objects through shared pointers, and every call into an object holds one
// too, so a window destroyed from inside its own procedure stays a valid object until that call
// has returned; its handle is already gone from the table (IsWindow is FALSE) the moment
// DestroyWindow frees it. Handles are handed out in rotation, skipping those in use.

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/kernel/wintypes.h"

namespace user_internal {

enum class WindowKind { Desktop, TopLevel, Dialog, Control };

class WindowObject : public std::enable_shared_from_this<WindowObject> {
 public:
  explicit WindowObject(WindowKind kind) : kind_(kind) {}
  virtual ~WindowObject();
  WindowObject(const WindowObject&) = delete;
  WindowObject& operator=(const WindowObject&) = delete;

  WindowKind kind() const { return kind_; }
  HWND handle() const { return handle_; }
  // A control's dialog, a dialog's owner, 0 for top-level windows.
  HWND parent() const { return parent_; }
  void setParent(HWND parent) { parent_ = parent; }

  // The widget that is this window on screen; nullptr once Qt has deleted it (or for the desktop).
  virtual QWidget* widget() const = 0;
  // The part of the widget that is the client area (GetClientRect, GetDC); by default the widget.
  virtual QWidget* clientWidget() const { return widget(); }
  // The widget SetFocus gives the keyboard focus to.
  virtual QWidget* focusTarget() const { return kind_ == WindowKind::Control ? widget() : clientWidget(); }
  // The window's procedure with its default handling.
  virtual LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // Called by DestroyWindow after WM_DESTROY: the object lets its widget go.
  virtual void release() {}

  bool destroying() const { return destroying_; }
  void setDestroying() { destroying_ = true; }

  // EnableWindow's state. A top-level window or dialog keeps it as a flag (disabling one greys
  // nothing, as on Windows) and counts as disabled while a modal dialog it owns runs; controls
  // use their widget's state.
  virtual bool enabled() const { return enabled_ && modalDialogs_ == 0; }
  virtual bool enabledSetting() const { return enabled_; }
  virtual void setEnabledSetting(bool enabled) { enabled_ = enabled; }
  void beginModalDialog() { ++modalDialogs_; }
  void endModalDialog() {
    if (modalDialogs_ > 0) --modalDialogs_;
  }

 private:
  friend HWND AddWindow(std::shared_ptr<WindowObject> window);
  WindowKind kind_;
  HWND handle_ = 0;
  HWND parent_ = 0;
  bool destroying_ = false;
  bool enabled_ = true;
  int modalDialogs_ = 0;
};

// Puts window into the table and returns its new handle (0 when all 65535 are in use).
HWND AddWindow(std::shared_ptr<WindowObject> window);

// The object of a live handle, or nullptr.
std::shared_ptr<WindowObject> FindWindowObject(HWND hwnd);

template <typename T>
std::shared_ptr<T> FindWindowAs(HWND hwnd) {
  return std::dynamic_pointer_cast<T>(FindWindowObject(hwnd));
}

// Takes the handle out of the table; the object lives on while calls still hold it.
void RemoveWindow(HWND hwnd);

// Every live handle, in handle order.
std::vector<HWND> AllWindows();

// The window a widget is (or the nearest ancestor widget that is one); 0 when none.
HWND HandleOfWidget(const QWidget* widget);

// Marks widget as the widget of hwnd, for HandleOfWidget.
void TagWidget(QWidget* widget, HWND hwnd);

}  // namespace user_internal
