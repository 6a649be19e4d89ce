#pragma once
// A transparent widget over a window's client area that paints what was drawn on the window
// through GetDC, each time Qt paints the window, so the drawing survives being covered, uncovered
// or resized. It lets every mouse event through to the window under it.

#include <QWidget>

#include "platform/kernel/wintypes.h"

namespace user_internal {

class RetainedCanvas : public QWidget {
 public:
  RetainedCanvas(HWND hwnd, QWidget* client);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fitToClient();
  HWND hwnd_;
};

// The canvas of a window's client widget, made on first use.
RetainedCanvas* CanvasFor(HWND hwnd, QWidget* client);

}  // namespace user_internal
