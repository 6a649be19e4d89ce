#pragma once
// Host files as the real system has them, except that opening the file or folder of one name, in
// any folder, or reading from it once open, or looking at it, fails with a chosen errno: a folder or a file that
// cannot be read, whoever runs the tests (root reads every file whatever its permissions say).

#include <cerrno>
#include <set>
#include <string>

#include "platform/kernel/hostfiles.h"

class RefusingFiles final : public HostFiles {
 public:
  enum class Refused { Opens, Reads, Looks };
  RefusingFiles(std::string name, int error, Refused what = Refused::Opens)
      : name_(std::move(name)), error_(error), what_(what) {}

  // Whether reads of the name's open handles are refused now: a disk that goes bad under a file
  // opened while it was sound.
  bool armed = true;

  int Open(const std::string& path, int flags, mode_t mode) override {
    if (!Named(path)) return real_.Open(path, flags, mode);
    if (what_ == Refused::Opens) return Refuse();
    const int fd = real_.Open(path, flags, mode);
    if (fd >= 0) named_.insert(fd);
    return fd;
  }
  int OpenFolder(const std::string& path) override {
    return Named(path) && what_ == Refused::Opens ? Refuse() : real_.OpenFolder(path);
  }
  int OpenFolderAt(int folderFd, const std::string& name, bool followLinks) override {
    return Named(name) && what_ == Refused::Opens ? Refuse() : real_.OpenFolderAt(folderFd, name, followLinks);
  }
  int StatPath(const std::string& path, struct stat* info, bool followLinks) override {
    return Named(path) && what_ == Refused::Looks ? Refuse() : real_.StatPath(path, info, followLinks);
  }
  ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) override {
    return armed && named_.count(fd) ? Refuse() : real_.ReadAt(fd, buffer, count, offset);
  }
  ssize_t WriteAt(int fd, const void* buffer, size_t count, off_t offset) override {
    return real_.WriteAt(fd, buffer, count, offset);
  }
  off_t Size(int fd) override { return real_.Size(fd); }
  int Sync(int fd) override { return real_.Sync(fd); }
  int Lock(int fd) override { return real_.Lock(fd); }
  int Close(int fd) override {
    named_.erase(fd);
    return real_.Close(fd);
  }
  int Rename(const std::string& from, const std::string& to) override { return real_.Rename(from, to); }
  int SyncFolder(const std::string& folder) override { return real_.SyncFolder(folder); }

  // How many calls were refused.
  int refused() const { return refused_; }

 private:
  bool Named(std::string path) const {
    while (path.size() > 1 && path.back() == '/') path.pop_back();  // a folder as "a/b/"
    const std::string::size_type slash = path.find_last_of('/');
    return path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, name_) == 0;
  }
  int Refuse() {
    ++refused_;
    errno = error_;
    return -1;
  }

  HostFiles& real_ = PosixHostFiles();
  std::string name_;
  int error_;
  Refused what_;
  std::set<int> named_;  // open handles of the name, whose reads are refused
  int refused_ = 0;
};
