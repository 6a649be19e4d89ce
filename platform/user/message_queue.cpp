/*
 * Runs the program's message loop on top of Qt's event loop. Posted messages go into one first-in,
 * first-out queue; GetMessage takes from it and, when it is empty, lets Qt process events, whose
 * handlers may queue more. DispatchMessage then sends each message to its window. A quit request
 * is kept beside the queue, not in it, and the queue has no lock.
 */
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <deque>

#include "platform/user/internal/harness.h"
#include "platform/user/internal/message_queue.h"
#include "platform/user/internal/window_table.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"

using namespace user_internal;

namespace {

struct QueueState {
  std::deque<MSG> messages;
  std::optional<int> quit;
};

QueueState& State() {
  static QueueState state;
  return state;
}

// Milliseconds since the first call, not since the system started; as 32 bits they wrap after
// about 49.7 days.
DWORD Now() {
  static QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return static_cast<DWORD>(clock.elapsed());
}

// GetMessage may be asleep waiting for Qt events, and a change to the queue or the quit code alone
// would not rouse it.
void Wake() {
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
}

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR || message == WM_SYSKEYDOWN ||
         message == WM_SYSKEYUP || message == WM_SYSCHAR;
}

}  // namespace

namespace user_internal {

void QueueMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{hwnd, message, wParam, lParam, Now(), POINT{}};
  // The cursor can be asked for only with a GUI application; without one the position stays 0, 0.
  if (qGuiApp) {
    QPoint cursor = QCursor::pos();
    msg.pt = POINT{cursor.x(), cursor.y()};
  }
  State().messages.push_back(msg);
  Wake();
}

bool TakeMessage(MSG& msg) {
  QueueState& state = State();
  if (state.messages.empty()) return false;
  msg = state.messages.front();
  state.messages.pop_front();
  return true;
}

int DispatchQueued() {
  std::size_t count = State().messages.size();
  int dispatched = 0;
  MSG msg;
  // The count is fixed beforehand: with two messages queued and the first posting a third, two are
  // dispatched and the third stays. It is tested before TakeMessage, which would otherwise remove
  // a message that nobody dispatches. TakeMessage ends the loop early if a procedure has emptied
  // the queue.
  for (std::size_t i = 0; i < count && TakeMessage(msg); ++i) {
    DispatchMessage(&msg);
    ++dispatched;
  }
  return dispatched;
}

std::optional<int> PendingQuitCode() { return State().quit; }
void TakeQuit() { State().quit.reset(); }

std::vector<MSG> QueuedSnapshot() { return {State().messages.begin(), State().messages.end()}; }

void ResetQueue() {
  State().messages.clear();
  State().quit.reset();
}

}  // namespace user_internal

BOOL GetMessage(LPMSG msg, HWND, UINT, UINT) {
  if (!msg) return FALSE;
  for (;;) {
    if (TakeMessage(*msg)) return msg->message != WM_QUIT;
    // Looked at only when the queue is empty, so messages still queued at PostQuitMessage are
    // delivered first. The code is taken, so WM_QUIT is reported once for it.
    if (std::optional<int> code = PendingQuitCode()) {
      TakeQuit();
      *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(*code), 0, Now(), POINT{}};
      return FALSE;
    }
    if (!QCoreApplication::instance()) {
      // Without Qt there is no input to wait for: the loop could never end.
      *msg = MSG{0, WM_QUIT, 0, 0, Now(), POINT{}};
      return FALSE;
    }
    HarnessHooks& harness = Harness();
    if (harness.active) {
      SettleQt();
      // Settling Qt may have queued messages or a quit; these go before the next idle step.
      if (!State().messages.empty() || State().quit) continue;
      if (harness.idleStep && harness.idleStep()) continue;
      // Nothing queued, nothing to run: a test loop that would wait forever ends here instead.
      *msg = MSG{0, WM_QUIT, 0, 0, Now(), POINT{}};
      msg->wParam = static_cast<WPARAM>(static_cast<LPARAM>(kStarvedExitCode));
      return FALSE;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // processEvents leaves deferred deletions pending, so objects given to deleteLater are deleted
    // here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Only reports whether this is a key message; it queues no character message.
BOOL TranslateMessage(const MSG* msg) { return msg && IsKeyMessage(msg->message) ? TRUE : FALSE; }

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || msg->hwnd == 0 || msg->message == WM_QUIT) return 0;
  // The window may have been destroyed since the message was posted; the message is then dropped.
  if (!FindWindowObject(msg->hwnd)) return 0;
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Handle 0 is accepted: GetMessage returns such a message, but DispatchMessage sends it nowhere.
  if (hwnd != 0 && !FindWindowObject(hwnd)) return FALSE;
  QueueMessage(hwnd, message, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  // A second call before the quit is taken replaces the exit code.
  State().quit = exitCode;
  Wake();
}
