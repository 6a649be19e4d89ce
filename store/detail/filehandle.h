#pragma once
// A file handle of fileio.h that closes itself, so that no path out of an operation leaves a file
// open.
//
// Private to the store.

#include <utility>

#include "platform/kernel/fileio.h"

class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(HFILE file) : file_(file) {}
  ~FileHandle() { Close(); }
  FileHandle(FileHandle&& other) noexcept : file_(other.Release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      Close();
      file_ = other.Release();
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  HFILE get() const { return file_; }
  explicit operator bool() const { return file_ != HFILE_ERROR; }

  // Gives up ownership without closing.
  HFILE Release() { return std::exchange(file_, HFILE_ERROR); }

  void Close() {
    if (file_ != HFILE_ERROR) _lclose(file_);
    file_ = HFILE_ERROR;
  }

 private:
  HFILE file_ = HFILE_ERROR;
};
