// The calls that every window answers, whatever its kind.

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include "platform/user/internal/gdi_state.h"
#include "platform/user/internal/teardown.h"
#include "platform/user/internal/top_window.h"
#include "platform/user/internal/window_table.h"
#include "platform/user/window.h"

using namespace user_internal;

namespace {

// The screen as a window.
class DesktopWindow : public WindowObject {
 public:
  DesktopWindow() : WindowObject(WindowKind::Desktop) {}
  // With no widget, calls that need one, such as ShowWindow and SetWindowPos, return FALSE for
  // this handle; the rectangle calls test for the Desktop kind before they ask for a widget.
  QWidget* widget() const override { return nullptr; }
  LRESULT handleMessage(UINT, WPARAM, LPARAM) override { return 0; }
};

QRect ScreenRect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, callers still get a usable 640 by 480 rectangle.
  return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

// QRect::right() is left + width - 1, while a RECT's right and bottom lie one past the last pixel,
// so the edges are added up here: a QRect at (10, 20) sized 100 by 50 becomes {10, 20, 110, 70}.
RECT ToRect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Takes the handle out of the table before releasing the object, so a lookup during release() no
// longer finds it. The caller must hold its own reference, because the table's goes away here.
// Sends no WM_DESTROY; that is left to DestroyWindow.
void DestroyOne(const std::shared_ptr<WindowObject>& window) {
  HWND hwnd = window->handle();
  ForgetDrawing(hwnd);
  RemoveWindow(hwnd);
  window->release();
}

}  // namespace

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The reference held here keeps the object alive through whatever its procedure does.
  std::shared_ptr<WindowObject> window = FindWindowObject(hwnd);
  return window ? window->handleMessage(message, wParam, lParam) : 0;
}

BOOL DestroyWindow(HWND hwnd) {
  std::shared_ptr<WindowObject> window = FindWindowObject(hwnd);
  if (!window || window->kind() == WindowKind::Desktop) return FALSE;
  // A procedure that calls DestroyWindow again while handling WM_DESTROY stops here, so the
  // teardown runs once.
  if (window->destroying()) return TRUE;
  window->setDestroying();

  // Owned dialogs go first, as they do on Windows.
  for (HWND other : AllWindows()) {
    // AllWindows returned a copy, so the nested DestroyWindow may change the table during this
    // loop. A handle that has gone meanwhile gives null and is skipped.
    auto owned = FindWindowObject(other);
    if (owned && owned->kind() == WindowKind::Dialog && owned->parent() == hwnd) DestroyWindow(other);
  }
  if (QWidget* widget = window->widget(); widget && window->kind() != WindowKind::Control) widget->hide();
  // The handle and the controls are still in the table at this point, so the procedure can read
  // its controls one last time.
  SendMessage(hwnd, WM_DESTROY, 0, 0);
  // The handles are listed afresh because the owned dialogs have gone and the procedure may have
  // created or destroyed windows. The controls are removed directly, without a WM_DESTROY of their
  // own.
  for (HWND other : AllWindows()) {
    auto child = FindWindowObject(other);
    if (child && child->kind() == WindowKind::Control && child->parent() == hwnd) {
      child->setDestroying();
      DestroyOne(child);
    }
  }
  DestroyOne(window);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindowObject(hwnd) ? TRUE : FALSE; }

BOOL ShowWindow(HWND hwnd, int command) {
  auto window = FindWindowObject(hwnd);
  QWidget* widget = window ? window->widget() : nullptr;
  if (!widget) return FALSE;
  BOOL wasVisible = widget->isVisible() ? TRUE : FALSE;
  if (window->kind() == WindowKind::Control) {
    widget->setVisible(command != SW_HIDE);
    return wasVisible;
  }
  switch (command) {
    case SW_HIDE:
      widget->hide();
      return wasVisible;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      widget->showMinimized();
      break;
    case SW_SHOWMAXIMIZED:
      widget->showMaximized();
      break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
      // Set for this one show and cleared again, so that later shows activate the window as usual.
      widget->setAttribute(Qt::WA_ShowWithoutActivating);
      widget->show();
      widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
      break;
    default:
      widget->showNormal();
      widget->raise();
      widget->activateWindow();
      break;
  }
  if (auto top = std::dynamic_pointer_cast<TopLevelWindow>(window)) {
    // The window manager adds its frame once the window is mapped; the size asked for is the
    // whole window's, so it is applied again then.
    QTimer::singleShot(0, widget, [hwnd] {
      // The timer holds the handle rather than a reference: a window destroyed before it fires is
      // not found, and is not kept alive by the wait.
      if (auto shown = FindWindowAs<TopLevelWindow>(hwnd)) shown->applyOuterSize();
    });
  }
  return wasVisible;
}

BOOL UpdateWindow(HWND hwnd) {
  auto window = FindWindowObject(hwnd);
  if (!window) return FALSE;
  // repaint() paints before returning, where update() would only queue it. A hidden window is left
  // unpainted and the result is still TRUE.
  if (QWidget* widget = window->widget(); widget && widget->isVisible()) widget->repaint();
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  auto window = FindWindowObject(hwnd);
  QWidget* widget = window ? window->widget() : nullptr;
  if (!widget) return FALSE;
  if (window->kind() == WindowKind::Control) {
    QRect geometry = widget->geometry();
    if (!(flags & SWP_NOMOVE)) geometry.moveTo(x, y);
    if (!(flags & SWP_NOSIZE)) geometry.setSize(QSize(std::max(0, cx), std::max(0, cy)));
    widget->setGeometry(geometry);
  } else {
    if (!(flags & SWP_NOMOVE)) widget->move(x, y);
    if (!(flags & SWP_NOSIZE)) {
      if (auto top = std::dynamic_pointer_cast<TopLevelWindow>(window)) {
        top->setOuterSize(cx, cy);
      } else {
        // The caller gives the outer size but resize() takes the inner one. With a frame adding 10
        // by 30, a request for 300 by 200 resizes the widget to 290 by 170; the result is kept to
        // at least 1 by 1.
        QSize frame = widget->frameGeometry().size() - widget->size();
        widget->resize(std::max(1, cx - frame.width()), std::max(1, cy - frame.height()));
      }
    }
  }
  // Showing comes after the move and resize, so the window appears in its new place. With both
  // flags given, hiding comes last and wins.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

HWND GetDesktopWindow() {
  static HWND desktop = 0;
  // DiscardAllWindows removes the desktop object too, so the remembered handle is checked on each
  // call and a new object is made when it is stale.
  if (!IsWindow(desktop)) desktop = AddWindow(std::make_shared<DesktopWindow>());
  return desktop;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  auto window = FindWindowObject(hwnd);
  if (!window || !rect) return FALSE;
  if (window->kind() == WindowKind::Desktop) {
    *rect = ToRect(ScreenRect());
    return TRUE;
  }
  QWidget* widget = window->widget();
  if (!widget) return FALSE;
  // Only a widget that is its own window has a frame and screen coordinates; a control's position
  // is relative to its parent and has to be mapped.
  if (widget->isWindow()) {
    *rect = ToRect(widget->frameGeometry());
  } else {
    *rect = ToRect(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
  }
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  auto window = FindWindowObject(hwnd);
  if (!window || !rect) return FALSE;
  if (window->kind() == WindowKind::Desktop) {
    QRect screen = ScreenRect();
    *rect = RECT{0, 0, screen.width(), screen.height()};
    return TRUE;
  }
  QWidget* client = window->clientWidget();
  if (!client) return FALSE;
  QRect area = client->contentsRect();
  *rect = RECT{0, 0, area.width(), area.height()};
  return TRUE;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
  if (!IsWindow(hwnd)) return FALSE;
  // A null text is sent as an empty string, so procedures get a valid pointer from here. The
  // result is TRUE whatever the procedure answers.
  SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
  return TRUE;
}

int GetWindowText(HWND hwnd, LPSTR buffer, int maxCount) {
  // Terminated before the other checks, so a caller that ignores the result reads an empty string
  // even for an invalid handle.
  if (buffer && maxCount > 0) buffer[0] = '\0';
  if (!IsWindow(hwnd) || !buffer || maxCount <= 0) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) { return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)); }

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  auto window = FindWindowObject(hwnd);
  if (!window) return FALSE;
  BOOL wasDisabled = window->enabledSetting() ? FALSE : TRUE;
  // WM_ENABLE is sent only on a real change, and after the new setting is stored, so the procedure
  // already sees the new state.
  if ((enable != FALSE) != window->enabledSetting()) {
    window->setEnabledSetting(enable != FALSE);
    SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  }
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  auto window = FindWindowObject(hwnd);
  return window && window->enabled() ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  auto window = FindWindowObject(hwnd);
  QWidget* widget = window ? window->widget() : nullptr;
  return widget && widget->isVisible() ? TRUE : FALSE;
}

HWND GetFocus() {
  QWidget* focus = QApplication::focusWidget();
  if (!focus) {
    // When the application reports no focus widget, the one remembered by the active window is
    // used. HandleOfWidget then climbs from an inner widget to the control that carries a handle.
    if (QWidget* active = QApplication::activeWindow()) focus = active->focusWidget();
  }
  return HandleOfWidget(focus);
}

HWND SetFocus(HWND hwnd) {
  // Read before the focus moves, since afterwards the earlier holder could not be told.
  HWND previous = GetFocus();
  auto window = FindWindowObject(hwnd);
  if (!window) return previous;
  if (QWidget* target = window->focusTarget()) {
    target->setFocus(Qt::OtherFocusReason);
  }
  return previous;
}

HWND GetParent(HWND hwnd) {
  auto window = FindWindowObject(hwnd);
  return window ? window->parent() : 0;
}

HMENU GetMenu(HWND hwnd) {
  auto window = FindWindowAs<TopLevelWindow>(hwnd);
  return window ? window->menu() : 0;
}

namespace user_internal {

// Unlike DestroyWindow, this sends no WM_DESTROY. Each kind gets its own pass over a fresh list of
// handles, so entries removed by an earlier pass do not matter.
void DiscardAllWindows() {
  // Dialogs first, so that their owners are still there to be given back their input.
  for (WindowKind kind : {WindowKind::Dialog, WindowKind::Control, WindowKind::TopLevel, WindowKind::Desktop}) {
    for (HWND hwnd : AllWindows()) {
      auto window = FindWindowObject(hwnd);
      if (!window || window->kind() != kind) continue;
      window->setDestroying();
      DestroyOne(window);
    }
  }
}

}  // namespace user_internal
