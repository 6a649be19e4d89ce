#pragma once
// Dialogs made from templates: the dialog window, its controls in template order, its keyboard
// (Enter, Escape, Tab, Alt+F4), and the default dialog handling of whatever the procedure leaves.

#include <QDialog>
#include <QPointer>
#include <string>
#include <vector>

#include "platform/user/dialog.h"
#include "platform/user/internal/dialog_units.h"
#include "platform/user/internal/window_table.h"

namespace user_internal {

class DialogWindow : public WindowObject {
 public:
  DialogWindow(const DialogTemplate& dialogTemplate, HWND owner, DialogProc proc);
  ~DialogWindow() override;

  // Makes the widget and the controls of the template (the handle must be known by then); the
  // template is not needed afterwards.
  void build(const DialogTemplate& dialogTemplate);

  QWidget* widget() const override;
  QWidget* focusTarget() const override;
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void release() override;

  // What the default dialog handling does with a message the procedure returned FALSE for.
  LRESULT defaultHandling(UINT message, WPARAM wParam, LPARAM lParam);

  const std::string& templateName() const { return templateName_; }
  DWORD style() const { return style_; }
  BaseUnits baseUnits() const { return base_; }
  // Where client coordinates start inside the widget (a frame painted by the dialog itself).
  QPoint clientOffset() const { return QPoint(frame_, frame_); }
  const std::vector<HWND>& controls() const { return controls_; }
  HWND control(int id) const;
  HWND firstTabStop() const;
  HWND defaultButton() const;

  // A dialog the user may make larger (WS_THICKFRAME): lays the controls out again for the size
  // its widget has now, each edge moved by its share of the growth (Growth, resources.h).
  bool resizable() const;
  void layOut();

  // Places the dialog over its owner, disables the owner, shows and activates it.
  void showModal();

  // The keys and the close box of the dialog, as the dialog manager maps them to commands.
  void enterPressed();
  void escapePressed();
  void closeRequested();
  void activated();

  void end(int result);
  bool ended() const { return ended_; }
  int result() const { return result_; }
  // DialogBox runs the dialog's modal loop (or driver): EndDialog then only ends that.
  void setRunByDialogBox() { runByDialogBox_ = true; }
  bool runByDialogBox() const { return runByDialogBox_; }

 private:
  void command(int id, HWND control);

  std::string templateName_;
  DialogProc proc_;
  DWORD style_;
  int x_;  // position over the owner's client area, dialog units
  int y_;
  QFont font_;
  BaseUnits base_{1, 1};
  int frame_ = 0;
  QPointer<QDialog> widget_;
  std::vector<HWND> controls_;
  // Of a resizable dialog: its client size and each control's rectangle and growth, as the
  // template has them (in pixels), in the order of controls_.
  QSize templateClient_;
  std::vector<QRect> templateRects_;
  std::vector<Growth> growths_;
  bool ended_ = false;
  int result_ = 0;
  bool runByDialogBox_ = false;
  bool ownerDisabled_ = false;
};

}  // namespace user_internal
