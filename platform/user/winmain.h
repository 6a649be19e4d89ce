#pragma once
// Starting the window program: what Windows did before calling WinMain.

#include <memory>
#include <string>

#include "platform/kernel/wintypes.h"

// The program's entry point in its Win16 shape.
using WinMainProc = int (*)(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdParam, int nCmdShow);

// The instance number the layer gives the one running program.
inline constexpr HINSTANCE kProgramInstance = 1;

// Holds the per-user lock that tells a second copy of the program from the first: an exclusive
// lock (flock) on "tavrolin.lock" in the Windows directory (GetWindowsDirectory), which is made
// when missing. The lock is released when the object goes.
class InstanceLock {
 public:
  InstanceLock();
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // TRUE when this object holds the lock; FALSE when another holder (another copy) has it, or
  // when the lock file cannot be made (then the program runs as the only copy it can tell of).
  bool held() const { return fd_ >= 0; }
  // TRUE when another copy holds the lock.
  bool otherCopyRunning() const { return otherCopy_; }

 private:
  int fd_ = -1;
  bool otherCopy_ = false;
};

// Makes the QApplication (quitting only through the program's own loop), installs the window
// message boxes, takes the instance lock, and calls winMain(kProgramInstance, hPrevInstance,
// the command line joined by blanks, SW_SHOWNORMAL), where hPrevInstance is kProgramInstance when
// another copy holds the lock and 0 otherwise. Returns winMain's result.
int RunWinMain(int argc, char** argv, WinMainProc winMain);
