/*
 * Replays a window's kept drawing operations on a child widget that covers the client's contents.
 * CanvasFor finds or makes that widget; at each paint event it fetches the list from KeptDrawing
 * and draws it in order, so later operations cover earlier ones. The canvas stores no drawing
 * itself, and it watches the client through an event filter to keep its size and its place on top.
 */
#include "platform/user/internal/retained_canvas.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "platform/user/internal/dialog_units.h"
#include "platform/user/internal/gdi_state.h"
#include "platform/user/internal/text.h"

namespace user_internal {

namespace {

QColor ToColour(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

void PaintRectangle(QPainter& painter, const DrawOp& op) {
  // The right and bottom edges are exclusive: left 10 and right 14 give width 4, pixels 10 to 13.
  QRect area(op.rect.left, op.rect.top, op.rect.right - op.rect.left, op.rect.bottom - op.rect.top);
  if (area.width() <= 0 || area.height() <= 0) return;
  if (op.filled) painter.fillRect(area, ToColour(op.fill));
  if (op.outlined) {
    painter.setPen(QPen(ToColour(op.pen), 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen without antialiasing covers left..left+w, so w = width - 1 stays inside.
    painter.drawRect(area.left(), area.top(), area.width() - 1, area.height() - 1);
  }
}

void PaintText(QPainter& painter, const DrawOp& op) {
  QFont font = SystemFont();
  QFontMetrics metrics(font);
  QString text = ToQt(op.text);
  // The advance counts trailing blanks, so "deleted  " is centred as the nine characters it is.
  int width = metrics.horizontalAdvance(text);
  int height = metrics.height();
  QRect area(op.rect.left, op.rect.top, op.rect.right - op.rect.left, op.rect.bottom - op.rect.top);
  int x = area.left();
  // Text 40 wide in an area 100 wide starts 30 in; text wider than the area gets a negative offset
  // and is clipped at both ends.
  if (op.format & DT_CENTER) x = area.left() + (area.width() - width) / 2;
  else if (op.format & DT_RIGHT) x = area.left() + area.width() - width;
  int top = area.top();
  if (op.format & DT_SINGLELINE) {
    if (op.format & DT_VCENTER) top = area.top() + (area.height() - height) / 2;
    else if (op.format & DT_BOTTOM) top = area.top() + area.height() - height;
  }
  // Save and restore confine the clip to this text; otherwise it would cut off the operations that
  // follow.
  painter.save();
  painter.setClipRect(area);
  if (op.bkMode == OPAQUE) painter.fillRect(QRect(x, top, width, height), Qt::white);
  painter.setFont(font);
  painter.setPen(ToColour(op.textColour));
  painter.drawText(QPoint(x, top + metrics.ascent()), text);
  painter.restore();
}

}  // namespace

RetainedCanvas::RetainedCanvas(HWND hwnd, QWidget* client) : QWidget(client), hwnd_(hwnd) {
  // Mouse input must pass through to the controls and client underneath, since the canvas lies
  // over them.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  client->installEventFilter(this);
  fitToClient();
  show();
}

void RetainedCanvas::fitToClient() {
  if (QWidget* client = parentWidget()) {
    setGeometry(client->contentsRect());
    raise();
  }
}

bool RetainedCanvas::eventFilter(QObject* watched, QEvent* event) {
  // A child added later would be stacked above the canvas, so this raises it again.
  if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
    fitToClient();
  }
  // False lets the client handle the event as usual.
  return false;
}

void RetainedCanvas::paintEvent(QPaintEvent*) {
  const std::vector<DrawOp>* ops = KeptDrawing(hwnd_);
  if (!ops) return;
  QPainter painter(this);
  for (const DrawOp& op : *ops) {
    if (op.kind == DrawOp::Kind::Rectangle) PaintRectangle(painter, op);
    else PaintText(painter, op);
  }
}

RetainedCanvas* CanvasFor(HWND hwnd, QWidget* client) {
  if (!client) return nullptr;
  for (QObject* child : client->children()) {
    if (auto* canvas = dynamic_cast<RetainedCanvas*>(child)) return canvas;
  }
  return new RetainedCanvas(hwnd, client);  // owned by client
}

}  // namespace user_internal
