#include "platform/user/winmain.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/kernel/windir.h"
#include "platform/user/msgbox_window.h"
#include "platform/user/styles.h"

InstanceLock::InstanceLock() {
  char folder[4096];
  UINT length = GetWindowsDirectory(folder, sizeof folder);
  if (length == 0 || length >= sizeof folder) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::string path = std::string(folder) + "/tavrolin.lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // flock belongs to this open file, so a second InstanceLock in the same process is refused
  // just as one in another process is.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    otherCopy_ = errno == EWOULDBLOCK;
    close(fd);
    return;
  }
  fd_ = fd;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);  // closing releases the lock
}

int RunWinMain(int argc, char** argv, WinMainProc winMain) {
  std::unique_ptr<QApplication> application;
  if (!qApp) application = std::make_unique<QApplication>(argc, argv);
  // The program ends through its own message loop (WM_QUIT), never because Qt saw no window.
  QApplication::setQuitOnLastWindowClosed(false);
  UseWindowMessageBoxes();

  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  InstanceLock lock;
  HINSTANCE previous = lock.otherCopyRunning() ? kProgramInstance : 0;
  return winMain(kProgramInstance, previous, commandLine.data(), SW_SHOWNORMAL);
}
