#include "platform/user/internal/focus_ring.h"

#include <QApplication>
#include <QFocusFrame>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace user_internal {

namespace {

constexpr const char* kRingName = "tavrolin-focus-ring";

// QFocusFrame keeps itself around its widget and masks itself to a band at its edge; the band is
// filled with the highlight colour, which light and dark themes alike make stand out from the
// window's background.
class FocusRing : public QFocusFrame {
 public:
  explicit FocusRing(QWidget* parent) : QFocusFrame(parent) { setObjectName(QLatin1String(kRingName)); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
  }
};

}  // namespace

void AttachFocusRing(QWidget* dialog) {
  if (!dialog || !qApp) return;
  auto* ring = new FocusRing(dialog);
  ring->hide();
  QPointer<QWidget> owner(dialog);
  QObject::connect(qApp, &QApplication::focusChanged, ring, [ring, owner](QWidget*, QWidget* now) {
    // Focus moving to another window leaves the ring where it was, as the dialog will give the
    // focus back to that control.
    if (!owner || !now || now->window() != owner) return;
    ring->setWidget(now == owner ? nullptr : now);
  });
}

QFocusFrame* FocusRingOf(const QWidget* dialog) {
  return dialog ? dialog->findChild<QFocusFrame*>(QLatin1String(kRingName)) : nullptr;
}

}  // namespace user_internal
