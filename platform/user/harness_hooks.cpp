#include <QApplication>
#include <QEvent>

#include "platform/user/internal/harness.h"

namespace user_internal {

HarnessHooks& Harness() {
  static HarnessHooks hooks;
  return hooks;
}

void SettleQt() {
  if (!QCoreApplication::instance()) return;
  // Twice, so that what the first round posts (a repaint after a resize, say) is handled too.
  for (int round = 0; round < 2; ++round) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Deferred deletions of objects deleted outside any event handler wait for an explicit
    // request when no QEventLoop::exec is running, which is how the program's loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace user_internal
