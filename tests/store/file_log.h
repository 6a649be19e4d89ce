#pragma once
// Records the changes that code makes to files (writes, flushes, creations, renames), each with
// the name of the file, while every call goes on to the real system calls. Installed for the
// lifetime of the object. The order of changes is what decides what a crash can leave behind.

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/kernel/hostfiles.h"

class FileLog final : public HostFiles {
 public:
  FileLog() : installed_(*this) {}

  // Every change, in order: "write compfile.dat", "sync compfile.idx", "create compfile.new",
  // "rename compfile.new compfile.dat", "sync folder".
  const std::vector<std::string>& Changes() const { return changes_; }

  // The same with each run of equal changes given once.
  std::vector<std::string> Runs() const {
    std::vector<std::string> runs;
    for (const std::string& change : changes_) {
      if (runs.empty() || runs.back() != change) runs.push_back(change);
    }
    return runs;
  }

  // The file of every read, in order.
  const std::vector<std::string>& Reads() const { return reads_; }

  int Open(const std::string& hostPath, int posixFlags, mode_t mode) override {
    if (posixFlags & O_TRUNC) changes_.push_back("create " + BaseName(hostPath));
    return real_.Open(hostPath, posixFlags, mode);
  }
  ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) override {
    reads_.push_back(NameOf(fd));
    return real_.ReadAt(fd, buffer, count, offset);
  }
  ssize_t WriteAt(int fd, const void* buffer, size_t count, off_t offset) override {
    changes_.push_back("write " + NameOf(fd));
    return real_.WriteAt(fd, buffer, count, offset);
  }
  off_t Size(int fd) override { return real_.Size(fd); }
  int Sync(int fd) override {
    changes_.push_back("sync " + NameOf(fd));
    return real_.Sync(fd);
  }
  int Lock(int fd) override { return real_.Lock(fd); }
  int Close(int fd) override { return real_.Close(fd); }
  int Rename(const std::string& from, const std::string& to) override {
    changes_.push_back("rename " + BaseName(from) + " " + BaseName(to));
    return real_.Rename(from, to);
  }
  int SyncFolder(const std::string& hostFolder) override {
    changes_.push_back("sync folder");
    return real_.SyncFolder(hostFolder);
  }

 private:
  static std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

  // The file behind an open handle, whoever opened it.
  static std::string NameOf(int fd) {
    char target[4096];
    ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    if (length < 0) return "?";
    std::string path(target, static_cast<std::size_t>(length));
    if (path.size() > 10 && path.ends_with(" (deleted)")) path.resize(path.size() - 10);
    return BaseName(path);
  }

  HostFiles& real_ = PosixHostFiles();
  std::vector<std::string> changes_;
  std::vector<std::string> reads_;
  ScopedHostFiles installed_;
};
