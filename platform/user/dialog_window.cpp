/*
 * Joins a Qt dialog widget to the window object that the program addresses by handle. build makes
 * the widget and its controls from a template, showModal places it and disables the owner, and
 * release undoes that. Keys, the close box and activation arrive at DialogWidget, which finds its
 * DialogWindow by handle and passes them on; they become messages to the program's procedure, and
 * defaultHandling takes those the procedure leaves. The window must have its handle before build,
 * since widget and controls are given it. Any message may end or destroy the dialog, hence the
 * many checks.
 */
#include "platform/user/internal/dialog_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "platform/user/internal/controls.h"
#include "platform/user/internal/focus_ring.h"
#include "platform/user/internal/harness.h"
#include "platform/user/internal/screen_fit.h"
#include "platform/user/internal/text.h"
#include "platform/user/styles.h"
#include "platform/user/window.h"

namespace user_internal {

namespace {

// The width of the frame a dialog without a title bar draws itself.
constexpr int kDialogFrame = 4;

std::shared_ptr<DialogWindow> DialogOf(HWND hwnd) { return FindWindowAs<DialogWindow>(hwnd); }

// Keeps the handle rather than a pointer to the DialogWindow: the widget is deleted later than the
// window goes, and an event arriving in between then simply finds no dialog.
class DialogWidget : public QDialog {
 public:
  DialogWidget(HWND hwnd, DWORD style, int frame, QWidget* owner) : QDialog(owner), hwnd_(hwnd), style_(style), frame_(frame) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    auto dialog = DialogOf(hwnd_);
    if (!dialog) return;
    bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (plain) dialog->enterPressed();
        return;
      case Qt::Key_Escape:
        if (plain) dialog->escapePressed();
        return;
      case Qt::Key_F4:
        if ((event->modifiers() & Qt::AltModifier) && (style_ & WS_SYSMENU)) dialog->closeRequested();
        return;
      default:
        // Skips QDialog's own key handling, which would click buttons or reject the dialog by Qt's
        // rules instead of the template's.
        QWidget::keyPressEvent(event);
    }
  }

  void closeEvent(QCloseEvent* event) override {
    // The close box is the system menu's Close: it asks the procedure, which ends the dialog or
    // not. A dialog without a system menu has no Close.
    event->ignore();
    if (!(style_ & WS_SYSMENU)) return;
    if (auto dialog = DialogOf(hwnd_); dialog && !dialog->destroying()) dialog->closeRequested();
  }

  void changeEvent(QEvent* event) override {
    QDialog::changeEvent(event);
    // Qt sends ActivationChange for gaining and for losing activation; only the gain becomes
    // WM_SETFOCUS.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
      if (auto dialog = DialogOf(hwnd_); dialog && !dialog->destroying() && !dialog->ended()) dialog->activated();
    }
  }

  void paintEvent(QPaintEvent* event) override {
    QDialog::paintEvent(event);
    if (frame_ == 0) return;
    // The thick frame of a dialog without a title bar: black lines around a light band.
    QPainter painter(this);
    QRect outer = rect().adjusted(0, 0, -1, -1);
    painter.setPen(Qt::black);
    painter.drawRect(outer);
    painter.setPen(QColor(192, 192, 192));
    // With a frame of 4 the black lines lie at 0 and 3 and the light ones at 1 and 2. With a frame
    // of 1 the loop does not run and both black rectangles fall on the same line.
    for (int i = 1; i < frame_ - 1; ++i) painter.drawRect(outer.adjusted(i, i, -i, -i));
    painter.setPen(Qt::black);
    painter.drawRect(outer.adjusted(frame_ - 1, frame_ - 1, -(frame_ - 1), -(frame_ - 1)));
  }

  void resizeEvent(QResizeEvent* event) override {
    QDialog::resizeEvent(event);
    if (auto dialog = DialogOf(hwnd_); dialog && !dialog->destroying()) dialog->layOut();
  }

  // QDialog's own endings (done/accept/reject) are not the program's: only EndDialog ends it.
  void reject() override {}
  void accept() override {}

 private:
  HWND hwnd_;
  DWORD style_;
  int frame_;
};

Qt::WindowFlags FlagsOf(DWORD style) {
  if ((style & WS_CAPTION) != WS_CAPTION) return Qt::Dialog | Qt::FramelessWindowHint;
  // CustomizeWindowHint turns off Qt's default title bar buttons, so a close box appears only with
  // WS_SYSMENU.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  return flags;
}

}  // namespace

DialogWindow::DialogWindow(const DialogTemplate& dialogTemplate, HWND owner, DialogProc proc)
    : WindowObject(WindowKind::Dialog),
      templateName_(dialogTemplate.name ? dialogTemplate.name : ""),
      proc_(proc),
      style_(dialogTemplate.style),
      x_(dialogTemplate.x),
      y_(dialogTemplate.y) {
  setParent(owner);
}

DialogWindow::~DialogWindow() {
  // Deferred, because the last reference may be dropped while one of the widget's own event
  // handlers is still running.
  if (widget_) widget_->deleteLater();
}

void DialogWindow::build(const DialogTemplate& dialogTemplate) {
  font_ = dialogTemplate.fontName ? QFont(ToQt(dialogTemplate.fontName), dialogTemplate.pointSize > 0 ? dialogTemplate.pointSize : 10)
                                  : SystemFont();
  base_ = BaseUnitsOf(font_);
  bool titled = (style_ & WS_CAPTION) == WS_CAPTION;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so all its bits must be set for a title bar;
  // either bit alone asks for a frame drawn here.
  frame_ = titled ? 0 : ((style_ & WS_DLGFRAME) ? kDialogFrame : ((style_ & WS_BORDER) ? 1 : 0));

  auto owner = FindWindowObject(parent());
  QWidget* ownerWidget = owner ? owner->widget() : nullptr;
  auto* dialog = new DialogWidget(handle(), style_, frame_, ownerWidget);
  widget_ = dialog;
  TagWidget(dialog, handle());
  dialog->setWindowFlags(FlagsOf(style_));
  dialog->setWindowTitle(ToQt(dialogTemplate.caption));
  dialog->setFont(font_);
  dialog->setAutoFillBackground(true);
  QPalette palette = dialog->palette();
  palette.setColor(QPalette::Window, Qt::white);
  dialog->setPalette(palette);
  QSize client(UnitsToPixelsX(dialogTemplate.cx, base_), UnitsToPixelsY(dialogTemplate.cy, base_));
  if (resizable()) {
    // It opens at the template's size, which is also the least it can be made.
    templateClient_ = client;
    // The frame is drawn inside the widget, so it is added on both sides: a client width of 280
    // with a frame of 4 makes a widget 288 wide. Controls are shifted by the frame for the same
    // reason.
    dialog->setMinimumSize(client + QSize(2 * frame_, 2 * frame_));
    dialog->resize(client + QSize(2 * frame_, 2 * frame_));
    dialog->setSizeGripEnabled(true);
  } else {
    dialog->setSizeGripEnabled(false);
    dialog->setFixedSize(client + QSize(2 * frame_, 2 * frame_));
  }

  QWidget* previous = nullptr;
  for (const DialogItem& item : dialogTemplate.items) {
    std::shared_ptr<ControlObject> control = MakeControl(item, handle());
    if (!control) continue;
    HWND hwnd = AddWindow(control);
    if (hwnd == 0) continue;
    QRect geometry(UnitsToPixelsX(item.x, base_) + frame_, UnitsToPixelsY(item.y, base_) + frame_,
                   UnitsToPixelsX(item.cx, base_), UnitsToPixelsY(item.cy, base_));
    control->create(dialog, item, font_, geometry);
    // Filled only after the skips above, together with the two lists below, because layOut pairs
    // the three by index and not by the template's items.
    controls_.push_back(hwnd);
    if (resizable()) {
      templateRects_.push_back(geometry);
      growths_.push_back(item.growth);
    }
    // Tab order is template order.
    if (QWidget* current = control->widget()) {
      if (previous) QWidget::setTabOrder(previous, current);
      previous = current;
    }
  }
  AttachFocusRing(dialog);
}

QWidget* DialogWindow::widget() const { return widget_; }

bool DialogWindow::resizable() const { return style_ & WS_THICKFRAME; }

// Places the controls afresh from their template rectangles at each resize, so rounding never adds
// up over many small steps. Each edge moves by its own percentage of the growth: at 50 extra
// pixels, left 0 and right 100 widen a control by 50, while 100 and 100 move it by 50 unchanged in
// size.
void DialogWindow::layOut() {
  if (!widget_ || !resizable() || templateRects_.size() != controls_.size()) return;
  const QSize client = widget_->size() - QSize(2 * frame_, 2 * frame_);
  const int dx = std::max(0, client.width() - templateClient_.width());
  const int dy = std::max(0, client.height() - templateClient_.height());
  auto share = [](int growth, unsigned char percent) { return growth * percent / 100; };
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    auto control = FindControl(controls_[i]);
    if (!control) continue;
    const QRect& from = templateRects_[i];
    const Growth& growth = growths_[i];
    QRect placed(QPoint(from.left() + share(dx, growth.left), from.top() + share(dy, growth.top)),
                 QPoint(from.right() + share(dx, growth.right), from.bottom() + share(dy, growth.bottom)));
    // Percentages that would carry the left edge past the right, or the top past the bottom, still
    // give a valid rectangle.
    control->place(placed.normalized());
  }
}

QWidget* DialogWindow::focusTarget() const {
  if (!widget_) return nullptr;
  // Qt remembers the focus child of a window even while the window is inactive, which is what lets
  // the focus come back to it.
  if (QWidget* last = widget_->focusWidget(); last && last != widget_) return last;
  if (auto first = FindWindowObject(firstTabStop())) return first->widget();
  return widget_;
}

HWND DialogWindow::control(int id) const {
  if (id == -1) return 0;
  for (HWND hwnd : controls_) {
    auto control = FindControl(hwnd);
    if (control && control->id() == id) return hwnd;
  }
  return 0;
}

HWND DialogWindow::firstTabStop() const {
  for (HWND hwnd : controls_) {
    auto control = FindControl(hwnd);
    QWidget* widget = control ? control->widget() : nullptr;
    // Asks isHidden and not isVisible, because OpenDialogWindow calls this before the dialog is
    // shown, when no child is visible yet and only an explicit hide should count.
    if (widget && (control->style() & WS_TABSTOP) && !widget->isHidden() && widget->isEnabledTo(nullptr)) return hwnd;
  }
  return 0;
}

HWND DialogWindow::defaultButton() const {
  for (HWND hwnd : controls_) {
    if (IsDefaultPushButton(hwnd)) return hwnd;
  }
  return 0;
}

LRESULT DialogWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL handled = proc_ ? proc_(handle(), message, wParam, lParam) : FALSE;
  // For WM_INITDIALOG, FALSE is an answer about the focus and not a request for default handling.
  // For other messages a nonzero return goes back to the sender as the result.
  if (message == WM_INITDIALOG || handled) return handled;
  if (!FindWindowObject(handle())) return 0;  // the procedure destroyed the dialog
  return defaultHandling(message, wParam, lParam);
}

LRESULT DialogWindow::defaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      command(IDCANCEL, control(IDCANCEL));
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits are masked off, so a close command that carries something in them still
      // counts.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(handle(), WM_CLOSE, 0, 0);
      return 0;
    case WM_SETTEXT:
      if (widget_) widget_->setWindowTitle(ToQt(reinterpret_cast<LPCSTR>(lParam)));
      return TRUE;
    case WM_GETTEXT:
      return widget_ ? CopyOut(FromQt(widget_->windowTitle()), reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam)) : 0;
    case WM_GETTEXTLENGTH:
      return widget_ ? static_cast<LRESULT>(FromQt(widget_->windowTitle()).size()) : 0;
    case WM_SETFOCUS:
      // Back to the control that last had the focus.
      if (widget_ && widget_->isActiveWindow()) {
        if (QWidget* target = focusTarget(); target && !target->hasFocus()) target->setFocus(Qt::ActiveWindowFocusReason);
      }
      return 0;
    case DM_GETDEFID: {
      HWND button = defaultButton();
      auto control = FindControl(button);
      return control ? MAKELONG(static_cast<WORD>(control->id()), DC_HASDEFID) : 0;
    }
    default:
      return 0;
  }
}

void DialogWindow::command(int id, HWND control) {
  SendMessage(handle(), WM_COMMAND, static_cast<WORD>(id), MAKELONG(control, BN_CLICKED));
}

void DialogWindow::enterPressed() {
  if (ended() || !enabled()) return;
  HWND focused = widget_ ? HandleOfWidget(widget_->focusWidget()) : 0;
  // A focused push button takes Enter for itself: when it is disabled nothing happens, and the
  // default button is not tried.
  if (IsPushButton(focused) && GetParent(focused) == handle()) {
    if (IsWindowEnabled(focused)) command(GetDlgCtrlID(focused), focused);
    return;
  }
  // The default button takes Enter also while hidden (the Add Files dialog's OK is), not while
  // disabled; a dialog without one gets IDOK.
  if (HWND button = defaultButton()) {
    if (IsWindowEnabled(button)) command(GetDlgCtrlID(button), button);
    return;
  }
  command(IDOK, control(IDOK));
}

void DialogWindow::escapePressed() {
  if (ended() || !enabled()) return;
  command(IDCANCEL, control(IDCANCEL));
}

// Starts a chain of SC_CLOSE, WM_CLOSE and WM_COMMAND with IDCANCEL. The procedure sees each step
// and can stop there by returning nonzero; the dialog stays open unless the procedure ends it.
void DialogWindow::closeRequested() {
  if (ended() || !enabled()) return;
  SendMessage(handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogWindow::activated() { SendMessage(handle(), WM_SETFOCUS, 0, 0); }

void DialogWindow::showModal() {
  if (!widget_) return;
  auto owner = FindWindowObject(parent());
  QPoint origin;
  if (owner && owner->clientWidget()) {
    QWidget* client = owner->clientWidget();
    // An owner that is itself a dialog may draw a frame inside its widget, so its client area
    // starts further in.
    QPoint offset = owner->kind() == WindowKind::Dialog ? std::static_pointer_cast<DialogWindow>(owner)->clientOffset() : QPoint();
    origin = client->mapToGlobal(offset);
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    origin = screen->geometry().topLeft();
  }
  // The flag pairs this call with endModalDialog in release, so the owner is disabled and enabled
  // once each.
  if (owner && !ownerDisabled_) {
    owner->beginModalDialog();
    ownerDisabled_ = true;
  }
  widget_->setWindowModality(Qt::ApplicationModal);
  widget_->move(origin + QPoint(UnitsToPixelsX(x_, base_), UnitsToPixelsY(y_, base_)));
  // Where the template's place would leave part of the dialog off its owner's screen (a large
  // scale, a small screen, an owner near the edge), the dialog moves just enough to fit.
  KeepOnScreen(widget_, owner ? owner->widget() : nullptr);
  widget_->show();
  widget_->raise();
  // Activation comes back through changeEvent and reaches the procedure as WM_SETFOCUS.
  widget_->activateWindow();
}

// Also works for a dialog that was never shown: ownerDisabled_ is then false and the owner is left
// alone. The owner is enabled before it is activated, so that it can take input again.
void DialogWindow::release() {
  if (ownerDisabled_) {
    ownerDisabled_ = false;
    if (auto owner = FindWindowObject(parent())) {
      owner->endModalDialog();
      if (QWidget* ownerWidget = owner->widget(); ownerWidget && ownerWidget->isVisible()) ownerWidget->activateWindow();
    }
  }
  if (widget_) {
    widget_->hide();
    widget_->deleteLater();
  }
}

void DialogWindow::end(int result) {
  // The first result wins. The window is only hidden here, because the procedure that called
  // EndDialog is usually still running on it.
  if (ended_) return;
  ended_ = true;
  result_ = result;
  if (widget_) widget_->hide();
  if (auto& hook = Harness().dialogEnded) hook(handle(), result);
  if (!runByDialogBox_) {
    // A dialog without a modal loop (the harness opened it) goes once the current message is done.
    HWND hwnd = handle();
    // Captures the handle and not the object, and looks it up again, since the dialog may be
    // destroyed before the timer fires.
    QTimer::singleShot(0, qApp, [hwnd] {
      if (auto dialog = FindWindowAs<DialogWindow>(hwnd); dialog && dialog->ended()) DestroyWindow(hwnd);
    });
  }
}

}  // namespace user_internal
