/*
 * Implements top-level windows on Qt widgets, together with the registry of window classes and the
 * default handling of their messages. CreateWindow looks up the class, adds a window object to
 * obtain its handle and only then builds the widgets, because they keep that handle instead of a
 * pointer. Event handlers that need the window look it up by handle, so an event that arrives
 * after the window has gone finds nothing. Keys, menu commands and close requests are queued for
 * the message loop, while creation, size and activation messages are sent straight to the window's
 * procedure.
 */
#include "platform/user/internal/top_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <map>

#include "platform/user/cursor.h"
#include "platform/user/internal/dropfiles.h"
#include "platform/user/internal/gdi_state.h"
#include "platform/user/internal/teardown.h"
#include "platform/user/internal/icons.h"
#include "platform/user/internal/keys.h"
#include "platform/user/internal/menus.h"
#include "platform/user/internal/message_queue.h"
#include "platform/user/internal/screen_fit.h"
#include "platform/user/internal/text.h"

using namespace user_internal;

namespace {

// ---- The class registry ------------------------------------------------------------------------

std::string ClassKey(LPCSTR name) {
  // Folding every character makes class names compare without regard to case. A null name becomes
  // the empty key, which RegisterClass refuses to store, so looking it up fails.
  std::string key = name ? name : "";
  for (char& c : key) c = FoldCase(c);
  return key;
}

// The map is built on first use, so it is ready even if a class is registered during static
// initialisation.
std::map<std::string, ClassRecord>& Classes() {
  static std::map<std::string, ClassRecord> classes;
  return classes;
}

// ---- Widgets -----------------------------------------------------------------------------------

std::shared_ptr<TopLevelWindow> WindowOf(HWND hwnd) { return FindWindowAs<TopLevelWindow>(hwnd); }

// The wait cursor is the one handle told apart; every other value, 0 included, shows the arrow.
Qt::CursorShape CursorShapeOf(HCURSOR cursor) {
  return cursor == LoadCursor(0, IDC_WAIT) ? Qt::WaitCursor : Qt::ArrowCursor;
}

// The client area: the class's background, and the window's keyboard input.
class ClientArea : public QWidget {
 public:
  ClientArea(HWND hwnd, COLORREF background, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
    // Without a focus policy the area could not take the focus by click, and key presses would not
    // reach it.
    setFocusPolicy(Qt::StrongFocus);
    // A child widget does not paint its palette's window colour unless automatic filling is on, so
    // the class's background depends on this.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(GetRValue(background), GetGValue(background), GetBValue(background)));
    setPalette(palette);
  }

 protected:
  bool event(QEvent* event) override {
    // Tab is the program's key here, not Qt's focus movement.
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Qt reports Shift+Tab as Key_Backtab, so both codes are caught before QWidget::event would
      // move the focus.
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        keyPressEvent(key);
        return true;
      }
    }
    return QWidget::event(event);
  }
  // The base handler is not called, so the event stays accepted and does not travel on to the
  // frame, whose own keyPressEvent would report the same key again.
  void keyPressEvent(QKeyEvent* event) override {
    if (auto window = WindowOf(hwnd_)) window->keyInput(*event, true);
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    if (auto window = WindowOf(hwnd_)) window->keyInput(*event, false);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (WindowOf(hwnd_)) {
      // The width goes in the low word and the height in the high word: 640 by 480 gives
      // 0x01E00280. The message is sent, not queued, so the procedure runs while Qt is still
      // handling the resize.
      SendMessage(hwnd_, WM_SIZE, 0, MAKELONG(static_cast<WORD>(width()), static_cast<WORD>(height())));
    }
  }

 public:
  // An empty note removes the text. The call to update() only schedules a repaint, so the change
  // shows once Qt gets to painting.
  void setNote(const QString& note) {
    note_ = note;
    update();
  }
  const QString& note() const { return note_; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    if (note_.isEmpty()) return;
    // Grey on the class's white, quiet but readable, in the lower left corner.
    QPainter painter(this);
    painter.setPen(QColor(96, 96, 96));
    const QFontMetrics metrics(font());
    const int margin = metrics.averageCharWidth();
    const QStringList lines = note_.split(QLatin1Char('\n'));
    // The block is placed upwards from the bottom margin. With a height of 400, a margin of 7 and
    // two lines of 16, the first line starts at 361 and the second ends at 393.
    int y = height() - margin - static_cast<int>(lines.size()) * metrics.height();
    for (const QString& line : lines) {
      // A line too long for the area loses its middle, so that its beginning and end stay
      // readable.
      painter.drawText(QRect(margin, y, width() - 2 * margin, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(line, Qt::ElideMiddle, width() - 2 * margin));
      y += metrics.height();
    }
  }

 private:
  HWND hwnd_;
  QString note_;
};

// The frame around the menu bar and client area, which turns Qt's close, activation and drop
// events into window messages. It holds the handle because deletion is deferred and the widget can
// outlive its window object for a while.
class TopLevelWidget : public QWidget {
 public:
  explicit TopLevelWidget(HWND hwnd) : hwnd_(hwnd) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Only the window's procedure closes it: the close box asks, through the queue.
    event->ignore();
    auto window = WindowOf(hwnd_);
    // A disabled window, such as one whose modal dialog is running, ignores its close box.
    // Otherwise the queued command leads through WM_SYSCOMMAND and WM_CLOSE to DestroyWindow,
    // unless the window's procedure stops it on the way.
    if (window && !window->destroying() && window->enabled()) {
      QueueMessage(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
  }
  bool event(QEvent* event) override {
    // Qt's own handling comes first, so the widget's state is up to date when the size is adjusted
    // and the procedure is told.
    bool handled = QWidget::event(event);
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Expose:
      case QEvent::WindowActivate:
        // The frame arrives some time after the window is shown.
        if (auto window = WindowOf(hwnd_)) window->applyOuterSize();
        break;
      default:
        break;
    }
    // The window's procedure hears when it becomes the active window and when it stops being it.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
      auto window = WindowOf(hwnd_);
      if (window && !window->destroying()) {
        SendMessage(hwnd_, WM_ACTIVATE, event->type() == QEvent::WindowActivate ? WA_ACTIVE : WA_INACTIVE, 0);
      }
    }
    return handled;
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (OffersFiles(*event)) event->acceptProposedAction();
  }
  // Qt sends move events only after the enter event was accepted, so the check for files need not
  // be repeated.
  void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
  void dropEvent(QDropEvent* event) override {
    event->acceptProposedAction();
    DropFiles(hwnd_, *event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    // Keys that reach the frame (the menu bar had the focus): the window's keys all the same.
    if (auto window = WindowOf(hwnd_)) window->keyInput(*event, true);
  }

 private:
  HWND hwnd_;
};

// Qt::CustomizeWindowHint switches off Qt's default decorations, so each one has to be asked for
// by a style bit. WS_OVERLAPPEDWINDOW yields a title, a system menu and all three buttons.
// WS_OVERLAPPED alone is 0 and, like a bare WS_POPUP, yields a frameless window.
Qt::WindowFlags FlagsOf(DWORD style) {
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
  if ((style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
  if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
  if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  if (!(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME))) flags |= Qt::FramelessWindowHint;
  return flags;
}

}  // namespace

namespace user_internal {

// Copies what it needs from the class record, so the window keeps working after its class is
// unregistered. There are no widgets yet: they need the handle, which the object gets only when it
// is added. The menu belongs to the window from here on, and release() frees it.
TopLevelWindow::TopLevelWindow(const ClassRecord& windowClass, HMENU menu)
    : WindowObject(WindowKind::TopLevel),
      proc_(windowClass.proc),
      background_(windowClass.background),
      cursor_(windowClass.cursor),
      icon_(windowClass.icon),
      menu_(menu) {}

TopLevelWindow::~TopLevelWindow() {
  // Deletion waits for the event loop, since the window may go while one of its widget's event
  // handlers is still running.
  if (widget_) widget_->deleteLater();
}

// Must run after the window has been added, because the widgets, their tags and the menu callback
// all take handle() at this point.
void TopLevelWindow::build(LPCSTR title, DWORD style) {
  auto* top = new TopLevelWidget(handle());
  widget_ = top;
  TagWidget(top, handle());
  top->setWindowFlags(FlagsOf(style));
  top->setWindowTitle(ToQt(title));
  if (QIcon icon = IconOf(icon_); !icon.isNull()) top->setWindowIcon(icon);

  auto* layout = new QVBoxLayout(top);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (const MenuTemplate* menu = MenuTemplateOf(menu_)) {
    AttachMenu(menu_);
    bar_ = new QMenuBar(top);
    // The callback captures the handle and not this, so a menu command that fires after the window
    // has gone is simply dropped.
    HWND hwnd = handle();
    BuildMenuBar(bar_, *menu, [hwnd](UINT command) {
      if (auto window = FindWindowAs<TopLevelWindow>(hwnd)) window->menuCommand(command);
    });
    layout->setMenuBar(bar_);
  }
  auto* client = new ClientArea(handle(), background_, top);
  client_ = client;
  TagWidget(client, handle());
  client->setCursor(CursorShapeOf(cursor_));
  layout->addWidget(client, 1);
  // Focus given to the frame passes on to the client area, where key presses and releases are both
  // reported.
  top->setFocusProxy(client);
  client->setFocus();
  // The window manager places the window; should that leave part of it off the screen, it is
  // moved on.
  KeepOnScreen(top, nullptr);
}

QWidget* TopLevelWindow::widget() const { return widget_; }
QWidget* TopLevelWindow::clientWidget() const { return client_; }

LRESULT TopLevelWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return proc_ ? proc_(handle(), message, wParam, lParam) : DefWindowProc(handle(), message, wParam, lParam);
}

// Hiding takes effect at once, whereas deleteLater removes the widget only when control is back in
// the event loop. Without the hide, a destroyed window could stay on screen until then.
void TopLevelWindow::release() {
  FreeMenu(menu_);
  if (widget_) {
    widget_->hide();
    widget_->deleteLater();
  }
}

// Queued, so that the procedure handles the command from the message loop and not from inside Qt's
// menu code.
void TopLevelWindow::menuCommand(UINT command) {
  if (destroying() || !enabled()) return;
  QueueMessage(handle(), WM_COMMAND, command, 0);
}

// Turns one Qt key event into a key message and, on a press that yields a character, a character
// message after it. Alt+F, for example, queues WM_SYSKEYDOWN with 'F' and then WM_SYSCHAR with
// 'f'. Keys without a virtual key code queue no key message, but may still queue their character.
void TopLevelWindow::keyInput(const QKeyEvent& event, bool pressed) {
  if (destroying() || !enabled()) return;
  WPARAM key = VirtualKeyOf(event.key());
  bool alt = event.modifiers() & Qt::AltModifier;
  LPARAM data = KeyDataOf(event.modifiers());
  if (!pressed) {
    // Bits 30 and 31 mark a release: the key was down before and is now going up.
    if (key) QueueMessage(handle(), alt ? WM_SYSKEYUP : WM_KEYUP, key, data | (LPARAM{3} << 30));
    return;
  }
  // F10 counts as a system key even without Alt.
  bool system = alt || key == VK_F10;
  if (key) QueueMessage(handle(), system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, data);
  unsigned character = CharacterOf(event);
  // With Alt held there may be no character for the key, so a letter is derived from its key code
  // and Shift: 'F' is 70, and 70 - 65 + 97 is 102, 'f'. Without this, menu mnemonics would get no
  // WM_SYSCHAR.
  if (alt && character == 0 && key >= 'A' && key <= 'Z') {
    character = (event.modifiers() & Qt::ShiftModifier) ? static_cast<unsigned>(key) : static_cast<unsigned>(key - 'A' + 'a');
  }
  if (character) QueueMessage(handle(), alt ? WM_SYSCHAR : WM_CHAR, character, data);
}

void TopLevelWindow::setOuterSize(int width, int height) {
  outerSize_ = QSize(width, height);
  applyOuterSize();
}

// Qt sizes a widget without its frame, so the frame is subtracted from the requested outer size:
// 640 by 480 with a frame of 8 by 30 leaves 632 by 450. Neither side goes below 1. QSize::isEmpty
// is true if either side is zero, so the request is dropped only once the frame has both a width
// and a height.
void TopLevelWindow::applyOuterSize() {
  if (!widget_ || !outerSize_) return;
  QSize frame = widget_->frameGeometry().size() - widget_->size();
  QSize inner(std::max(1, outerSize_->width() - frame.width()), std::max(1, outerSize_->height() - frame.height()));
  if (inner != widget_->size()) widget_->resize(inner);
  // Once the window manager has told its frame, the size is settled; until then (and for good
  // where nothing frames the window) the request stands and is applied again as events come.
  if (!frame.isEmpty()) outerSize_.reset();
}

}  // namespace user_internal

// ---- The calls ---------------------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wndClass) {
  // Fails with 0 if the procedure or the name is missing, or if a class of the same name, in
  // whatever case, is already registered; the earlier class is then left as it was.
  if (!wndClass || !wndClass->lpfnWndProc || !wndClass->lpszClassName || !*wndClass->lpszClassName) return 0;
  std::string key = ClassKey(wndClass->lpszClassName);
  if (Classes().count(key)) return 0;
  ClassRecord record;
  record.name = wndClass->lpszClassName;
  record.style = wndClass->style;
  record.proc = wndClass->lpfnWndProc;
  record.instance = wndClass->hInstance;
  record.icon = wndClass->hIcon;
  record.cursor = wndClass->hCursor;
  record.background = BrushColour(wndClass->hbrBackground, RGB(255, 255, 255));
  // Only a menu given by name is kept. A numeric resource identifier is not a readable string and
  // is stored as no menu.
  record.menuName = wndClass->lpszMenuName && !IS_INTRESOURCE(wndClass->lpszMenuName) ? wndClass->lpszMenuName : "";
  Classes()[key] = std::move(record);
  return static_cast<ATOM>(0xC000 + Classes().size());
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) { return Classes().erase(ClassKey(className)) ? TRUE : FALSE; }

namespace user_internal {
// For the harness: forgets every class.
void UnregisterAllClasses() { Classes().clear(); }
}  // namespace user_internal

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menu, HINSTANCE instance, void* param) {
  // Fails with 0 for an unknown class, for any parent, and as long as no QApplication exists,
  // since widgets cannot be made without one.
  auto found = Classes().find(ClassKey(className));
  if (found == Classes().end() || parent != 0 || !qApp) return 0;
  const ClassRecord& windowClass = found->second;
  // A menu passed by the caller takes the place of the class's menu.
  HMENU windowMenu = menu ? menu : (windowClass.menuName.empty() ? 0 : LoadMenu(instance, windowClass.menuName.c_str()));
  auto window = std::make_shared<TopLevelWindow>(windowClass, windowMenu);
  HWND hwnd = AddWindow(window);
  if (hwnd == 0) return 0;
  window->build(windowName, style);

  QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 640, 480);
  // If either dimension is left to the system, both are replaced by three quarters of the screen:
  // 1920 by 1080 gives 1440 by 810.
  if (width == CW_USEDEFAULT || height == CW_USEDEFAULT) {
    window->setOuterSize(screen.width() * 3 / 4, screen.height() * 3 / 4);
  } else {
    window->setOuterSize(width, height);
  }
  // Both coordinates must be given; otherwise the window manager picks the place.
  if (x != CW_USEDEFAULT && y != CW_USEDEFAULT) window->widget()->move(x, y);

  // Carries the caller's own values, so cx or x may still be CW_USEDEFAULT. The structure lives on
  // the stack, and the procedure must not keep its address beyond WM_CREATE.
  CREATESTRUCT create;
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = windowMenu;
  create.hwndParent = parent;
  create.cx = width;
  create.cy = height;
  create.x = x;
  create.y = y;
  create.style = style;
  create.lpszName = windowName;
  create.lpszClass = className;
  LRESULT created = SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
  // A result of -1 refuses the creation. The procedure may already have destroyed the window
  // itself, hence the check before destroying it.
  if (created == -1 && IsWindow(hwnd)) DestroyWindow(hwnd);
  // A window closed during its own creation (a start-up that failed) is no window.
  if (!IsWindow(hwnd)) return 0;
  // Shown only after WM_CREATE, so the procedure can finish its preparations before the window
  // appears.
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

// Closing goes step by step: Alt+F4 sends WM_SYSCOMMAND, that sends WM_CLOSE, and that destroys
// the window. Each step is a message of its own, so a window's procedure can intercept any of
// them, for instance to ask before closing.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto window = FindWindowObject(hwnd);
  if (!window) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are masked off before comparing, as they are not part of
      // its code.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & KF_ALTDOWN)) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCHAR:
      if (auto top = std::dynamic_pointer_cast<TopLevelWindow>(window); top && top->menuBar()) {
        if (QAction* action = BarActionForMnemonic(top->menuBar(), static_cast<unsigned>(wParam))) {
          // A bar item with a submenu is opened; one without is carried out at once.
          if (action->menu()) top->menuBar()->setActiveAction(action);
          else action->trigger();
        }
      }
      return 0;
    case WM_SETTEXT:
      if (QWidget* widget = window->widget()) widget->setWindowTitle(ToQt(reinterpret_cast<LPCSTR>(lParam)));
      return TRUE;
    case WM_GETTEXT:
      if (QWidget* widget = window->widget()) {
        // For this message wParam is the size of the buffer and lParam its address. The title is
        // cut to fit, and the result does not count the terminating zero.
        return CopyOut(FromQt(widget->windowTitle()), reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
      }
      return 0;
    case WM_GETTEXTLENGTH:
      return window->widget() ? static_cast<LRESULT>(FromQt(window->widget()->windowTitle()).size()) : 0;
    default:
      return 0;
  }
}

BOOL SetWindowNote(HWND hwnd, LPCSTR text) {
  auto window = WindowOf(hwnd);
  if (!window) return FALSE;
  auto* client = dynamic_cast<ClientArea*>(window->clientWidget());
  if (!client) return FALSE;
  // A null text clears the note.
  client->setNote(text ? ToQt(text) : QString());
  return TRUE;
}

namespace user_internal {
// For tests: the note a top-level window shows ("" for none).
std::string WindowNote(HWND hwnd) {
  auto window = WindowOf(hwnd);
  auto* client = window ? dynamic_cast<ClientArea*>(window->clientWidget()) : nullptr;
  return client ? FromQt(client->note()) : std::string();
}
}  // namespace user_internal
