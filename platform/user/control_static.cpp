// Static controls: a line of text, left, centred or right, at the top of the rectangle.

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include "platform/user/internal/controls.h"
#include "platform/user/internal/text.h"
#include "platform/user/styles.h"

namespace user_internal {

namespace {

// A line that does not fit keeps its start and its end, with an ellipsis between, and shows the whole
// text as its tooltip: the Add Files dialog's path line thus keeps "Path: " and the drive. The text
// itself (WM_GETTEXT) stays whole; only the drawing is shortened.
class ElidingLabel : public QLabel {
 public:
  using QLabel::QLabel;

  void setLine(const QString& text) {
    setText(text);
    updateTip();
  }
  bool elided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!elided()) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    style()->drawItemText(&painter, area, Qt::AlignLeft | Qt::AlignTop, palette(), isEnabled(), shown, foregroundRole());
  }
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    updateTip();
  }
  void changeEvent(QEvent* event) override {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) updateTip();
  }

 private:
  void updateTip() { setToolTip(elided() ? text() : QString()); }
};

class StaticControl : public ControlObject {
 public:
  using ControlObject::ControlObject;

  void create(QWidget* parent, const DialogItem& item, const QFont& font, const QRect& geometry) override {
    auto* label = new ElidingLabel(parent);
    label_ = label;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setContentsMargins(0, 0, 0, 0);
    label->setIndent(0);
    Qt::Alignment horizontal = Qt::AlignLeft;
    if ((style() & 0x3) == SS_CENTER) horizontal = Qt::AlignHCenter;
    else if ((style() & 0x3) == SS_RIGHT) horizontal = Qt::AlignRight;
    label->setAlignment(horizontal | Qt::AlignTop);
    adopt(label, font, geometry);
    label->setLine(ToQt(item.text));
  }

 protected:
  std::string text() const override { return label_ ? FromQt(label_->text()) : std::string(); }
  void setText(std::string_view text) override {
    if (label_) label_->setLine(ToQt(text));
  }

 private:
  QPointer<ElidingLabel> label_;
};

}  // namespace

std::shared_ptr<ControlObject> MakeStatic(const DialogItem& item, HWND dialog) {
  return std::make_shared<StaticControl>(item, dialog);
}

}  // namespace user_internal
