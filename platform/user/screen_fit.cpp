#include "platform/user/internal/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace user_internal {

namespace {

// Watches one window until the window manager has framed it, fitting it at each step.
class ScreenWatch : public QObject {
 public:
  ScreenWatch(QWidget* window, const QWidget* owner) : QObject(window), window_(window), owner_(owner) {}

  void fit() {
    if (fitting_ || !window_) return;
    fitting_ = true;
    const QWidget* reference = owner_ ? owner_.data() : window_.data();
    QRect area = UsableArea(reference);
    // At a fractional scale a logical pixel's edge falls inside a device pixel, and the frame
    // that the window manager adds in device pixels rounds up: one logical pixel is kept free.
    if (QScreen* screen = ScreenHolding(reference); screen && screen->devicePixelRatio() != qRound(screen->devicePixelRatio())) {
      area.adjust(0, 0, -1, -1);
    }
    const QMargins frame = FrameOf(window_, owner_);
    if (!area.isEmpty()) {
      // A window larger than the screen is made smaller, as far as its own minimum allows; a
      // dialog of fixed size keeps its size, and its title bar stays on the screen.
      QSize inner = window_->size();
      const QSize room = area.size().shrunkBy(frame);
      const QSize smallest = window_->minimumSize();
      QSize fitted(std::max(smallest.width(), std::min(inner.width(), room.width())),
                   std::max(smallest.height(), std::min(inner.height(), room.height())));
      if (fitted != inner && window_->maximumSize().expandedTo(fitted) == window_->maximumSize()) {
        window_->resize(fitted);
        inner = fitted;
      }
      const QRect outer(window_->pos(), inner.grownBy(frame));
      const QRect placed = FitRect(outer, area);
      if (placed.topLeft() != outer.topLeft()) window_->move(placed.topLeft());
    }
    fitting_ = false;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_) return false;
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Expose:
      case QEvent::WindowActivate:
        fit();
        // Once framed, the window is where the user may move it from; the watch ends.
        if (window_->isVisible() && window_->frameGeometry() != window_->geometry()) deleteLater();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  QPointer<const QWidget> owner_;
  bool fitting_ = false;
};

}  // namespace

QRect FitRect(const QRect& frame, const QRect& area) {
  QRect placed = frame;
  if (placed.right() > area.right()) placed.moveRight(area.right());
  if (placed.bottom() > area.bottom()) placed.moveBottom(area.bottom());
  if (placed.left() < area.left()) placed.moveLeft(area.left());
  if (placed.top() < area.top()) placed.moveTop(area.top());
  return placed;
}

QScreen* ScreenHolding(const QWidget* widget) {
  if (widget) {
    const QWidget* window = widget->window();
    if (QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center())) return screen;
    if (QScreen* screen = window->screen()) return screen;
  }
  return QGuiApplication::primaryScreen();
}

QRect UsableArea(const QWidget* owner) {
  QScreen* screen = ScreenHolding(owner);
  return screen ? screen->availableGeometry() : QRect();
}

QMargins FrameOf(const QWidget* window, const QWidget* owner) {
  if (!window || (window->windowFlags() & Qt::FramelessWindowHint)) return QMargins();
  auto marginsOf = [](const QWidget* w) {
    const QRect outer = w->frameGeometry();
    const QRect inner = w->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
  };
  if (window->isVisible()) {
    QMargins own = marginsOf(window);
    if (!own.isNull()) return own;
  }
  if (owner) {
    const QWidget* ownerWindow = owner->window();
    if (!(ownerWindow->windowFlags() & Qt::FramelessWindowHint)) return marginsOf(ownerWindow);
  }
  return QMargins();
}

void KeepOnScreen(QWidget* window, const QWidget* owner) {
  if (!window || !window->isWindow()) return;
  auto* watch = new ScreenWatch(window, owner ? owner->window() : nullptr);
  window->installEventFilter(watch);
  watch->fit();
}

}  // namespace user_internal
