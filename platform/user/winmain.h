#pragma once
// Starting the window program: what Windows did before calling WinMain.

#include <functional>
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
  // The lock file's path ("" when the Windows directory is unknown).
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  bool otherCopy_ = false;
  std::string path_;
};

// The local socket by which a second start asks the running copy to come to the front: one per lock
// file (so one per user and configuration), in $XDG_RUNTIME_DIR, or in the temporary folder under
// the user's number when that is unset.
std::string RaiseSocketPath(const InstanceLock& lock);

// Held by the copy that holds the lock: listens on the raise socket and calls onRaise for each
// request, from the event loop (any loop: the message loop, a dialog's, a message box's). A socket
// left behind by a copy that was killed is replaced, since the lock says no copy uses it.
class RaiseListener {
 public:
  RaiseListener(const InstanceLock& lock, std::function<void()> onRaise);
  ~RaiseListener();
  RaiseListener(const RaiseListener&) = delete;
  RaiseListener& operator=(const RaiseListener&) = delete;

  // TRUE when requests can reach this copy.
  bool listening() const;

 private:
  std::unique_ptr<class QLocalServer> server_;
  std::function<void()> onRaise_;
};

// Asks the copy that holds lock to come to the front; waits at most timeoutMs. FALSE when no
// copy answered (one that is still starting, say): the second start ends all the same.
bool AskRunningCopyToRaise(const InstanceLock& lock, int timeoutMs = 1000);

// Brings the program's main windows to the front, restored when minimized, and over them the
// modal dialog or message box that is open.
void RaiseProgramWindows();

// Makes the QApplication (quitting only through the program's own loop), installs the window
// message boxes, takes the instance lock, and calls winMain(kProgramInstance, hPrevInstance,
// the command line joined by blanks, SW_SHOWNORMAL), where hPrevInstance is kProgramInstance when
// another copy holds the lock and 0 otherwise. Returns winMain's result. The copy that holds the
// lock listens for raise requests while winMain runs; a second copy first asks the running one
// to come to the front.
int RunWinMain(int argc, char** argv, WinMainProc winMain);
