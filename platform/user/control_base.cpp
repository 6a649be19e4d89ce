/*
 * Holds what the control classes have in common: identity and style from the dialog template, the
 * text messages, notifications to the dialog, and the link to the Qt widget. The factory at the
 * end picks the class; a control's create() then builds its widget and passes it to adopt(), which
 * applies the shared settings. Until then, and after the widget is gone, the methods that test the
 * widget do nothing or answer false.
 */
#include "platform/user/internal/controls.h"
#include "platform/user/internal/text.h"
#include "platform/user/styles.h"
#include "platform/user/window.h"

namespace user_internal {

ControlObject::ControlObject(const DialogItem& item, HWND dialog)
    : WindowObject(WindowKind::Control), class_(item.control), id_(item.id), style_(item.style) {
  setParent(dialog);
}

bool ControlObject::enabled() const { return widget_ && widget_->isEnabled(); }
bool ControlObject::enabledSetting() const { return widget_ && widget_->isEnabledTo(nullptr); }
void ControlObject::setEnabledSetting(bool enabled) {
  if (widget_) widget_->setEnabled(enabled);
}

// The fallback for messages a control class does not handle itself. Text goes through the virtual
// text() and setText(), so a class that overrides these gets the three text messages without
// further code. A null text in WM_SETTEXT counts as empty.
LRESULT ControlObject::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT:
      setText(reinterpret_cast<LPCSTR>(lParam) ? reinterpret_cast<LPCSTR>(lParam) : "");
      return TRUE;
    case WM_GETTEXT:
      return CopyOut(text(), reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(text().size());
    default:
      return 0;
  }
}

// Sent synchronously, so the dialog may change or destroy this control before it returns. MAKELONG
// keeps 16 bits of each part: handle 5 with code 1 gives 0x00010005.
void ControlObject::notify(WORD code) {
  SendMessage(parent(), WM_COMMAND, static_cast<WORD>(id_), MAKELONG(handle(), code));
}

// The widget is tagged with this control's handle, so the handle must be assigned before create()
// runs.
void ControlObject::adopt(QWidget* widget, const QFont& font, const QRect& geometry) {
  widget_ = widget;
  TagWidget(widget, handle());
  widget->setFont(font);
  widget->setGeometry(geometry);
  if (class_ == ControlClass::Static) {
    widget->setFocusPolicy(Qt::NoFocus);
  } else {
    // Without WS_TABSTOP the control still takes the focus by a click, but Tab passes over it.
    widget->setFocusPolicy((style_ & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
  }
  widget->setEnabled(!(style_ & WS_DISABLED));
  widget->setHidden(!(style_ & WS_VISIBLE));
}

void ControlObject::place(const QRect& geometry) {
  if (widget_) widget_->setGeometry(geometry);
}

std::shared_ptr<ControlObject> MakeControl(const DialogItem& item, HWND dialog) {
  switch (item.control) {
    case ControlClass::Static: return MakeStatic(item, dialog);
    case ControlClass::Button: return MakeButton(item, dialog);
    case ControlClass::Edit: return MakeEdit(item, dialog);
    case ControlClass::ListBox: return MakeListBox(item, dialog);
    case ControlClass::ComboBox: return MakeComboBox(item, dialog);
  }
  // Reached when the template holds a value outside the enumeration; callers must expect null.
  return nullptr;
}

}  // namespace user_internal
