#pragma once
// Host files as the real system has them, except that opening the file or folder of one name, in
// any folder, fails with a chosen errno: a folder or a file that cannot be read, whoever runs the
// tests (root reads every folder whatever its permissions say).

#include <cerrno>
#include <string>

#include "platform/kernel/hostfiles.h"

class RefusingFiles final : public HostFiles {
 public:
  RefusingFiles(std::string name, int error) : name_(std::move(name)), error_(error) {}

  int Open(const std::string& path, int flags, mode_t mode) override {
    return Named(path) ? Refuse() : real_.Open(path, flags, mode);
  }
  int OpenFolder(const std::string& path) override { return Named(path) ? Refuse() : real_.OpenFolder(path); }
  int OpenFolderAt(int folderFd, const std::string& name, bool followLinks) override {
    return Named(name) ? Refuse() : real_.OpenFolderAt(folderFd, name, followLinks);
  }
  ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) override {
    return real_.ReadAt(fd, buffer, count, offset);
  }
  ssize_t WriteAt(int fd, const void* buffer, size_t count, off_t offset) override {
    return real_.WriteAt(fd, buffer, count, offset);
  }
  off_t Size(int fd) override { return real_.Size(fd); }
  int Sync(int fd) override { return real_.Sync(fd); }
  int Lock(int fd) override { return real_.Lock(fd); }
  int Close(int fd) override { return real_.Close(fd); }
  int Rename(const std::string& from, const std::string& to) override { return real_.Rename(from, to); }
  int SyncFolder(const std::string& folder) override { return real_.SyncFolder(folder); }

  // How many opens were refused.
  int refused() const { return refused_; }

 private:
  bool Named(const std::string& path) const {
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
  int refused_ = 0;
};
