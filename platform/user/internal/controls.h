#pragma once
// The controls of dialog templates: each a WindowObject whose widget is a child of its dialog's
// widget, answering its class's messages and sending its notifications to the dialog.

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/user/internal/window_table.h"
#include "platform/user/messages.h"
#include "platform/user/resources.h"

namespace user_internal {

class ControlObject : public WindowObject {
 public:
  ControlObject(const DialogItem& item, HWND dialog);

  ControlClass controlClass() const { return class_; }
  int id() const { return id_; }
  DWORD style() const { return style_; }

  // Makes the widget inside parent at geometry (pixels); the handle is known by then.
  virtual void create(QWidget* parent, const DialogItem& item, const QFont& font, const QRect& geometry) = 0;

  // Moves the widget to geometry (pixels), when a resizable dialog lays its controls out again.
  // A control whose size follows its content (a list of whole rows, a combo box) adjusts it.
  virtual void place(const QRect& geometry);

  QWidget* widget() const override { return widget_; }
  bool enabled() const override;
  bool enabledSetting() const override;
  void setEnabledSetting(bool enabled) override;

  // The default handling of WM_SETTEXT/WM_GETTEXT/WM_GETTEXTLENGTH through text()/setText().
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  virtual std::string text() const { return {}; }
  virtual void setText(std::string_view) {}
  // Sends WM_COMMAND with this control's id and handle and the code to the dialog, at once.
  void notify(WORD code);
  // Sets the common parts: handle tag, geometry, font, focus policy, visibility, enabled state.
  void adopt(QWidget* widget, const QFont& font, const QRect& geometry);
  QPointer<QWidget> widget_;

 private:
  ControlClass class_;
  int id_;
  DWORD style_;
};

std::shared_ptr<ControlObject> MakeControl(const DialogItem& item, HWND dialog);

// One maker per class, each in the file of its control.
std::shared_ptr<ControlObject> MakeStatic(const DialogItem& item, HWND dialog);
std::shared_ptr<ControlObject> MakeButton(const DialogItem& item, HWND dialog);
std::shared_ptr<ControlObject> MakeEdit(const DialogItem& item, HWND dialog);
std::shared_ptr<ControlObject> MakeListBox(const DialogItem& item, HWND dialog);
std::shared_ptr<ControlObject> MakeComboBox(const DialogItem& item, HWND dialog);

// TRUE for a push button control.
bool IsPushButton(HWND hwnd);
// TRUE for the default push button (BS_DEFPUSHBUTTON).
bool IsDefaultPushButton(HWND hwnd);

// The control of that handle, or nullptr.
inline std::shared_ptr<ControlObject> FindControl(HWND hwnd) { return FindWindowAs<ControlObject>(hwnd); }

}  // namespace user_internal
