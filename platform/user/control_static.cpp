// Static controls: a line of text, left, centred or right, at the top of the rectangle.

#include <QLabel>

#include "platform/user/internal/controls.h"
#include "platform/user/internal/text.h"
#include "platform/user/styles.h"

namespace user_internal {

namespace {

class StaticControl : public ControlObject {
 public:
  using ControlObject::ControlObject;

  void create(QWidget* parent, const DialogItem& item, const QFont& font, const QRect& geometry) override {
    auto* label = new QLabel(parent);
    label_ = label;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setContentsMargins(0, 0, 0, 0);
    label->setIndent(0);
    Qt::Alignment horizontal = Qt::AlignLeft;
    if ((style() & 0x3) == SS_CENTER) horizontal = Qt::AlignHCenter;
    else if ((style() & 0x3) == SS_RIGHT) horizontal = Qt::AlignRight;
    label->setAlignment(horizontal | Qt::AlignTop);
    label->setText(ToQt(item.text));
    adopt(label, font, geometry);
  }

 protected:
  std::string text() const override { return label_ ? FromQt(label_->text()) : std::string(); }
  void setText(std::string_view text) override {
    if (label_) label_->setText(ToQt(text));
  }

 private:
  QPointer<QLabel> label_;
};

}  // namespace

std::shared_ptr<ControlObject> MakeStatic(const DialogItem& item, HWND dialog) {
  return std::make_shared<StaticControl>(item, dialog);
}

}  // namespace user_internal
