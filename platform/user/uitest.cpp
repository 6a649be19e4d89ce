/*
 * Plays the user for tests: it presses keys, clicks, drops files and chooses menu commands through
 * Qt, and reads back what windows and dialogs show. A Session installs the harness hooks, and what
 * they record goes into one shared State that is cleared when a session starts and when it ends,
 * so sessions must not overlap. Tests queue dialog drivers and loop steps in advance; RunDialog
 * and IdleStep take them from the front as dialogs run and the loop asks for work. Most actions
 * first activate the window and end with SettleQt, so that a test can read the outcome straight
 * afterwards.
 */
#include "platform/user/uitest.h"

#include "platform/user/internal/dropfiles.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QTest>
#include <deque>
#include <map>

#include "platform/user/controls.h"
#include "platform/user/cursor.h"
#include "platform/user/dialog.h"
#include "platform/user/internal/controls.h"
#include "platform/user/internal/dialog_box.h"
#include "platform/user/internal/dialog_window.h"
#include "platform/user/internal/harness.h"
#include "platform/user/internal/list_access.h"
#include "platform/user/internal/menus.h"
#include "platform/user/internal/message_queue.h"
#include "platform/user/internal/teardown.h"
#include "platform/user/internal/text.h"
#include "platform/user/internal/top_window.h"
#include "platform/user/window.h"

using namespace user_internal;

namespace uitest {

// The public constant repeats the internal one; the build stops if the two drift apart.
static_assert(kStarvedExitCode == user_internal::kStarvedExitCode);

namespace {

// Everything a session records or has in store. Drivers and steps are used up from the front,
// while the other collections grow until they are cleared. Results are keyed by dialog handle,
// with 0 standing for a dialog that had already ended when it was opened.
struct State {
  std::deque<std::pair<std::string, DialogDriver>> drivers;
  std::vector<std::string> dialogsRun;
  std::map<HWND, int> results;
  std::vector<HCURSOR> cursors;
  std::vector<UINT> highlights;
  std::vector<std::string> problems;
  std::deque<std::function<void()>> steps;
  bool starved = false;
};

State& TheState() {
  static State state;
  return state;
}

bool SameName(std::string_view a, std::string_view b) {
  // A prefix of equal length is the whole text, so this is equality without regard to case.
  return a.size() == b.size() && StartsWithFolded(a, b);
}

QWidget* WidgetOf(HWND hwnd) {
  auto window = FindWindowObject(hwnd);
  return window ? window->widget() : nullptr;
}

// The widget that takes a key meant for target: a control itself, else the focused control of the
// window, else the window's client area.
QWidget* KeyTarget(HWND target) {
  auto window = FindWindowObject(target);
  if (!window || !window->widget()) return nullptr;
  if (window->kind() == WindowKind::Control) return window->widget();
  // Qt remembers a window's focus widget even while the window is not active, so the key still
  // finds the right control.
  QWidget* focused = window->widget()->focusWidget();
  if (focused && focused != window->widget()) return focused;
  return window->kind() == WindowKind::TopLevel ? window->clientWidget() : window->widget();
}

// The top-level window or dialog a handle belongs to.
HWND WindowOfHandle(HWND hwnd) {
  auto window = FindWindowObject(hwnd);
  if (window && window->kind() == WindowKind::Control) return window->parent();
  return hwnd;
}

// Runs the next driver in the queue on a dialog that has just opened. A missing driver, a wrong
// name or a dialog left open is noted as a problem and does not stop the test here.
void RunDialog(HWND hDlg, const std::string& name) {
  State& state = TheState();
  state.dialogsRun.push_back(name);
  if (state.drivers.empty()) {
    state.problems.push_back("DialogBox(\"" + name + "\") ran without a driver");
    return;
  }
  // The driver is moved out and removed before it runs, so a nested dialog that it opens takes the
  // next one in the queue. On a wrong name the driver is used up as well.
  auto [expected, driver] = std::move(state.drivers.front());
  state.drivers.pop_front();
  // An empty expected name accepts any dialog.
  if (!expected.empty() && !SameName(expected, name)) {
    state.problems.push_back("DialogBox(\"" + name + "\") ran where \"" + expected + "\" was expected");
    return;
  }
  ActivateWindow(hDlg);
  SettleQt();
  if (driver) driver(hDlg);
  SettleQt();
  // Looked up again, because the driver may have closed the dialog; one that can no longer be
  // found counts as closed.
  auto dialog = FindWindowAs<DialogWindow>(hDlg);
  if (dialog && !dialog->ended()) state.problems.push_back("dialog \"" + name + "\" was left open by its driver");
}

// Runs one queued step and returns true, or marks the loop as starved and returns false when none
// is left. The step leaves the queue before it runs, so it may itself queue further ones.
bool IdleStep() {
  State& state = TheState();
  if (state.steps.empty()) {
    state.starved = true;
    return false;
  }
  std::function<void()> step = std::move(state.steps.front());
  state.steps.pop_front();
  if (step) step();
  return true;
}

Qt::KeyboardModifiers ModifiersOf(Mod mods) {
  Qt::KeyboardModifiers modifiers;
  auto bits = static_cast<unsigned>(mods);
  if (bits & static_cast<unsigned>(Mod::Shift)) modifiers |= Qt::ShiftModifier;
  if (bits & static_cast<unsigned>(Mod::Ctrl)) modifiers |= Qt::ControlModifier;
  if (bits & static_cast<unsigned>(Mod::Alt)) modifiers |= Qt::AltModifier;
  return modifiers;
}

Qt::Key QtKeyOf(Key key, Mod mods) {
  switch (key) {
    case Key::Enter: return Qt::Key_Return;
    case Key::Escape: return Qt::Key_Escape;
    // Qt knows Shift+Tab as a key of its own, Key_Backtab, so the modifier alone would not be
    // enough.
    case Key::Tab: return (static_cast<unsigned>(mods) & static_cast<unsigned>(Mod::Shift)) ? Qt::Key_Backtab : Qt::Key_Tab;
    case Key::Backspace: return Qt::Key_Backspace;
    case Key::Delete: return Qt::Key_Delete;
    case Key::Left: return Qt::Key_Left;
    case Key::Right: return Qt::Key_Right;
    case Key::Up: return Qt::Key_Up;
    case Key::Down: return Qt::Key_Down;
    case Key::Home: return Qt::Key_Home;
    case Key::End: return Qt::Key_End;
    case Key::Space: return Qt::Key_Space;
    case Key::F1: return Qt::Key_F1;
    case Key::F4: return Qt::Key_F4;
  }
  return Qt::Key_unknown;
}

QListView* ListViewOf(HWND list) {
  auto control = FindControl(list);
  return control && control->controlClass() == ControlClass::ListBox ? qobject_cast<QListView*>(control->widget()) : nullptr;
}

// A control inside a disabled dialog still looks usable by itself, so the parent is asked too. If
// no parent is found, nothing stands in the way.
bool DialogAcceptsInput(HWND control) {
  auto dialog = FindWindowObject(GetParent(control));
  return !dialog || dialog->enabled();
}

}  // namespace

// ---- Session -----------------------------------------------------------------------------------

Session::Session() {
  TheState() = State{};
  // Qt quits by default when the last window closes, which would end the application between two
  // windows of a test.
  if (qApp) QApplication::setQuitOnLastWindowClosed(false);
  HarnessHooks& hooks = Harness();
  hooks.active = true;
  hooks.runDialog = RunDialog;
  hooks.idleStep = IdleStep;
  hooks.cursorSet = [](HCURSOR cursor) { TheState().cursors.push_back(cursor); };
  hooks.menuHighlighted = [](UINT command) { TheState().highlights.push_back(command); };
  hooks.dialogEnded = [](HWND hDlg, int result) { TheState().results[hDlg] = result; };
}

// The hooks go first, so that nothing done while tearing down is recorded. The windows are
// discarded before their classes, and the queue is emptied after Qt has settled, so messages
// queued on the way out are dropped as well.
Session::~Session() {
  Harness() = HarnessHooks{};
  DiscardAllWindows();
  SettleQt();
  UnregisterAllClasses();
  ResetQueue();
  SetCursor(LoadCursor(0, IDC_ARROW));
  TheState() = State{};
}

// ---- Dialogs -----------------------------------------------------------------------------------

void ExpectDialog(std::string templateName, DialogDriver driver) {
  // Calls must come in the order in which the dialogs will run. An empty template name fits any
  // dialog.
  TheState().drivers.emplace_back(std::move(templateName), std::move(driver));
}

std::size_t PendingDialogs() { return TheState().drivers.size(); }

std::vector<std::string> DialogsRun() { return TheState().dialogsRun; }

HWND OpenDialogIndirect(const DialogTemplate& dialogTemplate, HWND owner, DialogProc proc, LPARAM initParam) {
  std::shared_ptr<DialogWindow> dialog = OpenDialogWindow(dialogTemplate, owner, proc, initParam, false);
  if (!dialog) return 0;
  HWND hwnd = dialog->handle();
  // A dialog can end while it is still being opened. The caller then gets 0 and has no handle to
  // ask with, so the result is kept under 0, where DialogResult(0) finds it. The shared pointer
  // keeps the object readable although its window may be gone.
  if (!IsWindow(hwnd) || dialog->ended()) {
    if (dialog->ended()) TheState().results[0] = dialog->result();
    SettleQt();
    return 0;
  }
  ActivateWindow(hwnd);
  SettleQt();
  return hwnd;
}

HWND OpenDialog(LPCSTR templateName, HWND owner, DialogProc proc, LPARAM initParam) {
  const DialogTemplate* dialogTemplate = FindDialogTemplate(templateName);
  return dialogTemplate ? OpenDialogIndirect(*dialogTemplate, owner, proc, initParam) : 0;
}

// Empty as long as no result has been recorded for the handle, which sets a running dialog apart
// from one that ended with 0.
std::optional<int> DialogResult(HWND hDlg) {
  auto found = TheState().results.find(hDlg);
  if (found == TheState().results.end()) return std::nullopt;
  return found->second;
}

// ---- Acting as the user ------------------------------------------------------------------------

void ActivateWindow(HWND window) {
  HWND top = WindowOfHandle(window);
  auto object = FindWindowObject(top);
  QWidget* widget = object ? object->widget() : nullptr;
  // A window whose modal dialog runs cannot be activated; a click on it would reach nothing.
  if (!widget || !widget->isVisible() || !object->enabled()) return;
  if (QApplication::activeWindow() != widget->window()) {
    widget->activateWindow();
    // Makes Qt treat the window as active at once, without waiting for the window system to grant
    // the request.
    QApplication::setActiveWindow(widget->window());
  }
}

// True means that the key was delivered, not that it had an effect. The receiver is chosen after
// activation, since activating can change which control has the focus.
bool PressKey(HWND target, Key key, Mod mods) {
  if (!IsWindow(target)) return false;
  ActivateWindow(target);
  QWidget* widget = KeyTarget(target);
  if (!widget) return false;
  QTest::keyClick(widget, QtKeyOf(key, mods), ModifiersOf(mods));
  SettleQt();
  return true;
}

// Shift alone decides the case of a letter: 'A' without Mod::Shift is typed as 'a', and 'a' with
// it as 'A'. Other characters are sent as given.
bool PressChar(HWND target, char key, Mod mods) {
  if (!IsWindow(target)) return false;
  ActivateWindow(target);
  QWidget* widget = KeyTarget(target);
  if (!widget) return false;
  bool shift = static_cast<unsigned>(mods) & static_cast<unsigned>(Mod::Shift);
  char typed = key;
  if (typed >= 'A' && typed <= 'Z' && !shift) typed = static_cast<char>(typed - 'A' + 'a');
  if (typed >= 'a' && typed <= 'z' && shift) typed = static_cast<char>(typed - 'a' + 'A');
  QTest::keyClick(widget, typed, ModifiersOf(mods));
  SettleQt();
  return true;
}

// Sends the characters straight to the control's widget, without activating its window and without
// looking at the focus.
void TypeText(HWND control, std::string_view text) {
  QWidget* widget = WidgetOf(control);
  if (!widget) return;
  for (char c : text) {
    // A typed character can make the program close the window, after which the widget pointer must
    // not be used.
    if (!IsWindow(control)) return;
    Qt::KeyboardModifiers modifiers = (c >= 'A' && c <= 'Z') ? Qt::ShiftModifier : Qt::NoModifier;
    QTest::keyClick(widget, c, modifiers);
  }
  SettleQt();
}

// Returns false where a user could not click: on a missing, hidden or disabled control, or in a
// disabled dialog.
bool Click(HWND hDlg, int id) {
  HWND control = GetDlgItem(hDlg, id);
  QWidget* widget = WidgetOf(control);
  if (!widget || !widget->isVisible() || !widget->isEnabled() || !DialogAcceptsInput(control)) return false;
  ActivateWindow(hDlg);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  SettleQt();
  return true;
}

// The row is scrolled into view first, because the click needs a position inside the visible part.
// It goes to the viewport, the inner widget on which a Qt list receives its mouse events.
bool ClickRow(HWND list, int row, Mod mods) {
  QListView* view = ListViewOf(list);
  if (!view || !view->model() || row < 0 || row >= view->model()->rowCount() || !DialogAcceptsInput(list)) return false;
  ActivateWindow(list);
  QModelIndex index = view->model()->index(row, 0);
  view->scrollTo(index);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, ModifiersOf(mods), view->visualRect(index).center());
  SettleQt();
  return true;
}

bool DoubleClickRow(HWND list, int row) {
  QListView* view = ListViewOf(list);
  if (!view || !view->model() || row < 0 || row >= view->model()->rowCount() || !DialogAcceptsInput(list)) return false;
  ActivateWindow(list);
  QModelIndex index = view->model()->index(row, 0);
  view->scrollTo(index);
  QPoint at = view->visualRect(index).center();
  // A double-click is a first click (which selects) and a second press that Qt reports as one.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  // The first click may already have closed the dialog and its list, and then there is nothing
  // left to press.
  if (IsWindow(list)) QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  SettleQt();
  return true;
}

bool ChooseComboRow(HWND combo, int row) {
  auto control = FindControl(combo);
  auto* box = control ? qobject_cast<QComboBox*>(control->widget()) : nullptr;
  if (!box || row < 0 || row >= box->count() || !box->isEnabled() || !DialogAcceptsInput(combo)) return false;
  ActivateWindow(combo);
  box->setFocus(Qt::MouseFocusReason);
  // Qt reports a change only if the index differs, so choosing the row that is already current
  // sends no notification.
  box->setCurrentIndex(row);  // as a choice in the drop-down list: the box reports a change
  SettleQt();
  return true;
}

// Hands the paths over directly, without a Qt drag, so the check for acceptDrops stands in for the
// refusal a real drop would meet.
bool DropFiles(HWND window, const std::vector<std::string>& paths) {
  QWidget* widget = WidgetOf(window);
  if (!widget || !widget->acceptDrops()) return false;
  user_internal::SendDroppedFiles(window, paths);
  SettleQt();
  return true;
}

// Returns true once the menu item is found. For an enabled item the trigger leads to the window's
// menuCommand, which queues WM_COMMAND, so the procedure sees it when the queue is dispatched.
bool ChooseMenuCommand(HWND window, UINT command) {
  auto top = FindWindowAs<TopLevelWindow>(window);
  QMenuBar* bar = top ? top->menuBar() : nullptr;
  QAction* action = bar ? ItemAction(bar, command) : nullptr;
  if (!action) return false;
  action->trigger();
  SettleQt();
  return true;
}

// Given a control, this closes the window or dialog around it. A top-level window only queues
// SC_CLOSE in answer, so it still exists until that message has been handled.
void CloseBySystemMenu(HWND window) {
  if (QWidget* widget = WidgetOf(WindowOfHandle(window))) widget->close();
  SettleQt();
}

// ---- Reading back ------------------------------------------------------------------------------

std::string Text(HWND window) {
  // One character more than the length is reserved for the terminating zero, and then the text is
  // cut to what was copied: for "OK" a buffer of 3 shrinks back to 2.
  int length = GetWindowTextLength(window);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  int copied = GetWindowText(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(0, copied)));
  return text;
}

// Works for list boxes and combo boxes alike; a handle that is neither gives an empty result,
// which looks the same as an empty list.
std::vector<std::string> Rows(HWND listOrCombo) {
  std::vector<std::string> rows;
  if (auto list = FindList(listOrCombo)) {
    for (int i = 0; i < list->rowCount(); ++i) rows.push_back(list->rowText(i));
  }
  return rows;
}

std::vector<std::string> Targets(HWND listOrCombo) {
  std::vector<std::string> targets;
  if (auto list = FindList(listOrCombo)) {
    for (int i = 0; i < list->rowCount(); ++i) targets.push_back(list->rowTarget(i));
  }
  return targets;
}

std::vector<LPARAM> ItemData(HWND listOrCombo) {
  std::vector<LPARAM> data;
  if (auto list = FindList(listOrCombo)) {
    for (int i = 0; i < list->rowCount(); ++i) data.push_back(list->rowData(i));
  }
  return data;
}

std::vector<int> SelectedRows(HWND listOrCombo) {
  auto list = FindList(listOrCombo);
  return list ? list->selectedRows() : std::vector<int>{};
}

std::pair<int, int> EditSelection(HWND edit) {
  // The control writes through the two addresses; if nothing answers, both ends stay 0.
  int start = 0, end = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return {start, end};
}

int EditCaret(HWND edit) {
  auto* line = qobject_cast<QLineEdit*>(WidgetOf(edit));
  return line ? line->cursorPosition() : -1;
}

// Returns 0 when the focus is nowhere or belongs to another window.
int FocusId(HWND hDlg) {
  HWND focused = GetFocus();
  if (focused && GetParent(focused) == hDlg) return GetDlgCtrlID(focused);
  return 0;
}

std::vector<int> TabOrder(HWND hDlg) {
  std::vector<int> ids;
  auto dialog = FindWindowAs<DialogWindow>(hDlg);
  auto first = FindWindowObject(dialog ? dialog->firstTabStop() : 0);
  QWidget* start = first ? first->widget() : nullptr;
  if (!start) return ids;
  QWidget* widget = start;
  // Qt's focus chain is a ring through all widgets of the window, so the walk ends when it is back
  // at the start. It also passes the dialog itself and the inner parts of controls; comparing
  // control->widget() with the widget keeps an inner part from being counted as its control.
  do {
    HWND hwnd = HandleOfWidget(widget);
    auto control = FindControl(hwnd);
    if (control && control->widget() == widget && control->parent() == hDlg && (widget->focusPolicy() & Qt::TabFocus) &&
        !widget->isHidden() && widget->isEnabled()) {
      ids.push_back(control->id());
    }
    widget = widget->nextInFocusChain();
  } while (widget && widget != start);
  return ids;
}

RECT ControlRect(HWND control) {
  auto found = FindControl(control);
  auto dialog = FindWindowAs<DialogWindow>(found ? found->parent() : 0);
  if (!found || !found->widget() || !dialog) return RECT{};
  // Widget positions include the offset of the dialog's client area, which is subtracted here.
  // Right and bottom lie one past the last pixel: left 10 and width 50 give 60, where
  // QRect::right() would give 59.
  QRect geometry = found->widget()->geometry().translated(-dialog->clientOffset());
  return RECT{geometry.left(), geometry.top(), geometry.left() + geometry.width(), geometry.top() + geometry.height()};
}

bool HasTitleBar(HWND window) {
  QWidget* widget = WidgetOf(window);
  if (!widget) return false;
  Qt::WindowFlags flags = widget->windowFlags();
  return !(flags & Qt::FramelessWindowHint) && (flags & Qt::WindowTitleHint);
}

bool HasCloseBox(HWND window) {
  QWidget* widget = WidgetOf(window);
  return widget && HasTitleBar(window) && (widget->windowFlags() & Qt::WindowCloseButtonHint);
}

bool IsDefaultButton(HWND button) { return IsDefaultPushButton(button); }

bool IsModal(HWND dialog) {
  QWidget* widget = WidgetOf(dialog);
  return widget && widget->isWindow() && widget->windowModality() != Qt::NonModal;
}

// Renders the client area into an image, so it does not matter whether another window covers it. A
// result of 0 can mean black, a missing window or a point outside the image.
COLORREF PixelAt(HWND window, int x, int y) {
  auto object = FindWindowObject(window);
  QWidget* client = object ? object->clientWidget() : nullptr;
  if (!client) return 0;
  QImage image = client->grab().toImage();
  QPoint at = client->contentsRect().topLeft() + QPoint(x, y);
  if (!image.rect().contains(at)) return 0;
  QRgb pixel = image.pixel(at);
  return RGB(static_cast<BYTE>(qRed(pixel)), static_cast<BYTE>(qGreen(pixel)), static_cast<BYTE>(qBlue(pixel)));
}

std::vector<HCURSOR> CursorsSet() { return TheState().cursors; }

std::vector<UINT> MenuHighlights() { return TheState().highlights; }

std::vector<std::string> MenuBarTexts(HWND window) {
  std::vector<std::string> texts;
  auto top = FindWindowAs<TopLevelWindow>(window);
  if (top && top->menuBar()) {
    for (QAction* action : top->menuBar()->actions()) texts.push_back(FromQt(action->text()));
  }
  return texts;
}

std::vector<std::string> Problems() { return TheState().problems; }
void ClearProblems() { TheState().problems.clear(); }

// ---- The message loop --------------------------------------------------------------------------

void QueueStep(std::function<void()> step) { TheState().steps.push_back(std::move(step)); }

// Once set, the mark stays until a session starts or ends.
bool LoopStarved() { return TheState().starved; }

// Alternates between Qt's events and the queue, because handling either can produce work for the
// other. It stops at the first round that dispatches nothing, or after 1000 rounds.
void PumpUntilIdle() {
  // Bounded, so a window that keeps posting to itself cannot hang a test.
  for (int round = 0; round < 1000; ++round) {
    SettleQt();
    if (DispatchQueued() == 0) break;
  }
  SettleQt();
}

std::optional<int> PendingQuit() { return PendingQuitCode(); }

std::vector<MSG> QueuedMessages() { return QueuedSnapshot(); }

// ---- Help --------------------------------------------------------------------------------------

HelpRecorder::HelpRecorder() {
  // The service holds a pointer to this recorder, so the destructor has to take it away again.
  // Answering TRUE tells the program that each help call succeeded.
  SetHelpService([this](const HelpCall& call) {
    calls_.push_back(call);
    return TRUE;
  });
}

HelpRecorder::~HelpRecorder() { SetHelpService({}); }

}  // namespace uitest
