// Push buttons. Enter is the dialog's business (dialog_window.cpp), so no button is a Qt
// auto-default button; the default button is drawn as Qt's default.

#include <QPushButton>

#include "platform/user/internal/controls.h"
#include "platform/user/internal/text.h"
#include "platform/user/styles.h"

namespace user_internal {

namespace {

// A click by the user and BM_CLICK take the same path: both end in Qt's clicked signal, which is
// passed to the dialog as BN_CLICKED.
class ButtonControl : public ControlObject {
 public:
  using ControlObject::ControlObject;

  void create(QWidget* parent, const DialogItem& item, const QFont& font, const QRect& geometry) override {
    auto* button = new QPushButton(ToQt(item.text), parent);
    button_ = button;
    button->setAutoDefault(false);
    // The low four bits hold the kind of button and the rest are other flags, so they are masked
    // before comparing: 0x50010001 gives 1, the value of BS_DEFPUSHBUTTON.
    button->setDefault((style() & 0xF) == BS_DEFPUSHBUTTON);
    // The handler captures the handle and looks the control up on each click, so a signal that
    // comes after the control object is gone finds nothing instead of a dangling pointer.
    HWND hwnd = handle();
    QObject::connect(button, &QPushButton::clicked, button, [hwnd] {
      if (auto control = FindWindowAs<ButtonControl>(hwnd)) control->notify(BN_CLICKED);
    });
    adopt(button, font, geometry);
  }

  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == BM_CLICK) {
      // click() runs the dialog's handler before it returns, and that may destroy the button;
      // nothing here touches it afterwards.
      if (button_ && button_->isEnabled()) button_->click();
      return 0;
    }
    return ControlObject::handleMessage(message, wParam, lParam);
  }

 protected:
  std::string text() const override { return button_ ? FromQt(button_->text()) : std::string(); }
  void setText(std::string_view text) override {
    if (button_) button_->setText(ToQt(text));
  }

 private:
  // Becomes null by itself when Qt deletes the button along with its parent.
  QPointer<QPushButton> button_;
};

}  // namespace

std::shared_ptr<ControlObject> MakeButton(const DialogItem& item, HWND dialog) {
  return std::make_shared<ButtonControl>(item, dialog);
}

// A handle that belongs to no control gives false.
bool IsPushButton(HWND hwnd) {
  auto control = FindControl(hwnd);
  return control && control->controlClass() == ControlClass::Button;
}

// Judged by the control's style, not by what the Qt button currently shows as default.
bool IsDefaultPushButton(HWND hwnd) {
  auto control = FindControl(hwnd);
  return control && control->controlClass() == ControlClass::Button && (control->style() & 0xF) == BS_DEFPUSHBUTTON;
}

}  // namespace user_internal
