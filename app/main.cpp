// The executable tavrolin. The layer makes the application, the message boxes and the one-copy
// lock; the help engine and the built-in resources are the program's own. A first start sets the
// home folder up as tavrolin-setup does, so the program starts however it was started (a menu, a
// shell, a file manager) without "Init Failed".

#include <QApplication>

#include <filesystem>
#include <new>
#include <system_error>

#include "app/dialogs.h"
#include "platform/user/helpengine.h"
#include "platform/user/winmain.h"
#include "resources/ui/uiresources.h"
#include "setup/homesetup.h"
#include "shell/TAVROLIN.h"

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

// The home folder and its help file, when this is the first start. What cannot be made is said by
// the start-up that follows, which then finds no home ("Init Failed"); a help file that cannot be
// found leaves help to say that it is missing.
void SetUpHomeOnFirstStart() {
  try {
    if (!IsFirstStart()) return;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    SetupOptions options;
    options.helpSource = FindInstalledHelpFile(error ? std::filesystem::path() : self, TAVROLIN_DATADIR);
    SetUpHome(options);
  } catch (const std::filesystem::filesystem_error&) {
    // A folder that cannot even be looked at: the start-up says the home cannot be used.
  }
}

}  // namespace

int main(int argc, char** argv) {
  SetUpHomeOnFirstStart();
  RegisterUiResources();
  UseHelpEngine();
  try {
    return RunWinMain(argc, argv, WINMAIN);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(argc, argv);
  }
}
