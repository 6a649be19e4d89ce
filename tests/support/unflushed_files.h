#pragma once
// The real files, without flushes to the disk: what a flush keeps is the crash tests' matter, and
// waiting for the disk would make each run of a sweep or a fuzz target take milliseconds. The
// fault hooks count and fail the calls above this layer all the same. Header only, so that the
// fuzz targets can have it too.

#include <string>

#include "platform/kernel/hostfiles.h"

class UnflushedFiles final : public HostFiles {
 public:
  int Open(const std::string& path, int flags, mode_t mode) override { return real_.Open(path, flags, mode); }
  ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) override {
    return real_.ReadAt(fd, buffer, count, offset);
  }
  ssize_t WriteAt(int fd, const void* buffer, size_t count, off_t offset) override {
    return real_.WriteAt(fd, buffer, count, offset);
  }
  off_t Size(int fd) override { return real_.Size(fd); }
  int Sync(int) override { return 0; }
  int Lock(int fd) override { return real_.Lock(fd); }
  int Close(int fd) override { return real_.Close(fd); }
  int Rename(const std::string& from, const std::string& to) override { return real_.Rename(from, to); }
  int SyncFolder(const std::string&) override { return 0; }

 private:
  HostFiles& real_ = PosixHostFiles();
};
