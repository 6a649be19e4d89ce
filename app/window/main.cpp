// The executable tavrolin. The layer makes the application, the message boxes and the one-copy
// lock; the help engine and the built-in resources are the program's own.

#include "app/window/dialogs.h"
#include "platform/user/helpengine.h"
#include "platform/user/winmain.h"
#include "resources/ui/uiresources.h"

int main(int argc, char** argv) {
  RegisterUiResources();
  UseHelpEngine();
  return RunWinMain(argc, argv, WINMAIN);
}
