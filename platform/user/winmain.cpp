#include "platform/user/winmain.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/kernel/windir.h"
#include "platform/user/internal/window_table.h"
#include "platform/user/msgbox_window.h"
#include "platform/user/styles.h"

InstanceLock::InstanceLock() {
  char folder[4096];
  UINT length = GetWindowsDirectory(folder, sizeof folder);
  if (length == 0 || length >= sizeof folder) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::string path = std::string(folder) + "/tavrolin.lock";
  path_ = path;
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

namespace {

// What a second start sends; anything else on the socket is ignored.
constexpr char kRaiseRequest[] = "raise\n";

}  // namespace

std::string RaiseSocketPath(const InstanceLock& lock) {
  // The lock's path may be long; a socket's path may not (about 100 bytes), so it is hashed.
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromStdString(lock.path()), QCryptographicHash::Sha256).toHex().left(16);
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  std::string folder = runtime.isEmpty() ? QDir::tempPath().toStdString() : runtime.toStdString();
  std::string user = runtime.isEmpty() ? std::to_string(getuid()) + "-" : std::string();
  return folder + "/tavrolin-" + user + digest.toStdString() + ".sock";
}

RaiseListener::RaiseListener(const InstanceLock& lock, std::function<void()> onRaise)
    : server_(std::make_unique<QLocalServer>()), onRaise_(std::move(onRaise)) {
  if (!lock.held()) return;
  const QString name = QString::fromStdString(RaiseSocketPath(lock));
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(name)) {
    QLocalServer::removeServer(name);
    server_->listen(name);
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        if (!socket->canReadLine()) return;
        if (socket->readLine() == kRaiseRequest && onRaise_) onRaise_();
        socket->disconnectFromServer();
      });
    }
  });
}

RaiseListener::~RaiseListener() = default;

bool RaiseListener::listening() const { return server_ && server_->isListening(); }

bool AskRunningCopyToRaise(const InstanceLock& lock, int timeoutMs) {
  if (lock.path().empty()) return false;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(RaiseSocketPath(lock)));
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(kRaiseRequest);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The running copy hangs up once it has read the request.
  if (socket.state() == QLocalSocket::ConnectedState) socket.waitForDisconnected(timeoutMs);
  return true;
}

void RaiseProgramWindows() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto window = user_internal::FindWindowObject(user_internal::HandleOfWidget(widget));
    if (!window || window->kind() != user_internal::WindowKind::TopLevel || !widget->isVisible()) continue;
    if (widget->isMinimized()) widget->showNormal();
    widget->raise();
    widget->activateWindow();
  }
  // A modal dialog (or a message box) stays above the window it belongs to, and keeps the input.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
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
  // A user who lost the window behind others and starts the program again sees it come forward;
  // this copy still ends at once and shows nothing of its own.
  if (previous) AskRunningCopyToRaise(lock);
  RaiseListener listener(lock, RaiseProgramWindows);
  return winMain(kProgramInstance, previous, commandLine.data(), SW_SHOWNORMAL);
}
