#include "platform/kernel/hostfiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Each call retries when a signal interrupts it, so a caller never sees EINTR as a failure.
template <typename Call>
auto RetryInterrupted(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

class Posix final : public HostFiles {
 public:
  int Open(const std::string& hostPath, int posixFlags, mode_t mode) override {
    return RetryInterrupted([&] { return ::open(hostPath.c_str(), posixFlags | O_CLOEXEC, mode); });
  }
  ssize_t Read(int fd, void* buffer, size_t count) override {
    return RetryInterrupted([&] { return ::read(fd, buffer, count); });
  }
  ssize_t Write(int fd, const void* buffer, size_t count) override {
    return RetryInterrupted([&] { return ::write(fd, buffer, count); });
  }
  off_t Seek(int fd, off_t offset, int whence) override { return ::lseek(fd, offset, whence); }
  int Sync(int fd) override {
    return RetryInterrupted([&] { return ::fdatasync(fd); });
  }
  int Lock(int fd) override {
    return RetryInterrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); });
  }
  int Close(int fd) override { return ::close(fd); }
  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str());
  }
  int SyncFolder(const std::string& hostFolder) override {
    int fd = RetryInterrupted([&] { return ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return -1;
    int result = RetryInterrupted([&] { return ::fsync(fd); });
    int saved = errno;
    ::close(fd);
    errno = saved;
    return result;
  }
};

HostFiles* replacement = nullptr;

}  // namespace

HostFiles& PosixHostFiles() {
  static Posix posix;
  return posix;
}

HostFiles& CurrentHostFiles() { return replacement ? *replacement : PosixHostFiles(); }

void SetHostFiles(HostFiles* files) { replacement = files; }
