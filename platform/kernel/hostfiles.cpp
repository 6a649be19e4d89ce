/*
 * Carries out the host-file table with real system calls and keeps the pointer that selects the
 * table in use. CurrentHostFiles hands out the installed replacement, or else the single Posix
 * object. The HostFiles methods defined here are defaults that a replacement inherits, so one that
 * hands out descriptors of its own making must override those that take a descriptor.
 */
#include "platform/kernel/hostfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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
    // O_CLOEXEC keeps the descriptor out of programs started later; an inherited one would share
    // the open file description and so hold its flock after this process closes its own.
    return RetryInterrupted([&] { return ::open(hostPath.c_str(), posixFlags | O_CLOEXEC, mode); });
  }
  ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) override {
    return RetryInterrupted([&] { return ::pread(fd, buffer, count, offset); });
  }
  ssize_t WriteAt(int fd, const void* buffer, size_t count, off_t offset) override {
    return RetryInterrupted([&] { return ::pwrite(fd, buffer, count, offset); });
  }
  off_t Size(int fd) override {
    struct stat info;
    return ::fstat(fd, &info) == 0 ? info.st_size : -1;
  }
  int Sync(int fd) override {
    return RetryInterrupted([&] { return ::fdatasync(fd); });
  }
  int Lock(int fd) override {
    return RetryInterrupted([&] { return ::flock(fd, LOCK_EX | LOCK_NB); });
  }
  // Not retried on EINTR: Linux has released the descriptor by then, and a second close could hit
  // one that another thread has just opened.
  int Close(int fd) override { return ::close(fd); }
  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str());
  }
  int SyncFolder(const std::string& hostFolder) override {
    int fd = RetryInterrupted([&] { return ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return -1;
    int result = RetryInterrupted([&] { return ::fsync(fd); });
    // The close may change errno, so the value left by fsync is put back for the caller.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return result;
  }
};

// Null selects the real calls. The object is not owned and must outlive its use here.
HostFiles* replacement = nullptr;

}  // namespace

int HostFiles::OpenFolder(const std::string& hostFolder) {
  return RetryInterrupted([&] { return ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
}

int HostFiles::Flock(int fd, int operation) {
  return RetryInterrupted([&] { return ::flock(fd, operation); });
}

int HostFiles::Unlink(const std::string& hostPath) { return ::unlink(hostPath.c_str()); }

int HostFiles::Truncate(int fd, off_t size) {
  return RetryInterrupted([&] { return ::ftruncate(fd, size); });
}

int HostFiles::StatPath(const std::string& hostPath, struct stat* info, bool followLinks) {
  return followLinks ? ::stat(hostPath.c_str(), info) : ::lstat(hostPath.c_str(), info);
}

int HostFiles::StatOpen(int fd, struct stat* info) { return ::fstat(fd, info); }

int HostFiles::OpenFolderAt(int folderFd, const std::string& name, bool followLinks) {
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW);
  return RetryInterrupted([&] { return ::openat(folderFd, name.c_str(), flags); });
}

int HostFiles::StatAt(int folderFd, const std::string& name, struct stat* info, bool followLinks) {
  return ::fstatat(folderFd, name.c_str(), info, followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
}

int HostFiles::ListFolder(int folderFd, std::vector<FolderEntry>* entries) {
  // readdir needs a DIR of its own, which takes the handle it is made from: it is made from a copy.
  const int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
  DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (!dir) {
    const int saved = errno;
    // A failed fdopendir does not take over the copy, so it is closed here.
    if (copy >= 0) ::close(copy);
    errno = saved;
    return -1;
  }
  ::rewinddir(dir);  // the copy shares the folder's position with the handle it was made from
  // readdir returns null both at the end and on an error; only errno tells them apart, so it
  // starts at 0.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    // Skips exactly "." and ".."; names such as ".a" or "..." are kept.
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    entries->push_back({name, entry->d_type});
  }
  // Taken before closedir, which may overwrite it.
  const int error = errno;
  ::closedir(dir);
  errno = error;
  return error == 0 ? 0 : -1;
}

HostFiles& PosixHostFiles() {
  static Posix posix;
  return posix;
}

HostFiles& CurrentHostFiles() { return replacement ? *replacement : PosixHostFiles(); }

void SetHostFiles(HostFiles* files) { replacement = files; }
