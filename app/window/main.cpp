// The executable tavrolin. The layer makes the application, the message boxes and the one-copy
// lock; the help engine and the built-in resources are the program's own.

#include <QApplication>

#include <new>

#include "app/TAVROLIN.h"
#include "app/window/dialogs.h"
#include "platform/user/helpengine.h"
#include "platform/user/winmain.h"
#include "resources/ui/uiresources.h"

namespace {

constexpr UINT kNoMemory = 15;  // "INF015 memory allocte failed"

// Out of memory ends as the store's memory message and the exit code of a failure, never as an
// abort. The application went with the stack that held it, so the box needs one of its own; when
// even that cannot be had, the program ends without the box.
int OutOfMemory(int argc, char** argv) {
  try {
    QApplication application(argc, argv);
    ErrMsg(0, kNoMemory);
  } catch (const std::bad_alloc&) {
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterUiResources();
  UseHelpEngine();
  try {
    return RunWinMain(argc, argv, WINMAIN);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(argc, argv);
  }
}
