#pragma once
// A disk that loses power, for crash tests in the manner of leveldb's fault-injection Env.
//
// Installed for the lifetime of the object, it passes every file call on to the real files, which
// stand for what running programs see (the system's cache), and keeps beside them what the disk
// itself holds: each file's bytes as of its last flush, and every change made since, in order.
// Changes are writes, the emptying of a file on creation, the creation of a file, renames, and the
// flushes themselves. After change number crashAfter the power goes: that change and every later
// call fail with EIO, as if the program had stopped there (Close still closes). Reboot() then
// rewrites the real files as the disk may have kept them:
//
//   - a flushed write always survives; of the unflushed ones, those that survivors keeps, each on
//     its own, since a disk may persist unflushed writes in any order;
//   - a new file exists once it or its folder was flushed; a rename, only once its folder was
//     flushed. Changes to folders are journalled: survivors keeps a first run of them, in order.
//
// Files that existed before the object was installed count as on disk as they stand.

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/hostfiles.h"

class CrashFiles final : public HostFiles {
 public:
  // One unflushed change that a crash may or may not keep.
  struct Pending {
    enum class Kind { Write, Empty, Create, Rename };
    Kind kind;
    std::string file;  // the file's name (the last path component); for a rename, its new name
    long number;       // its place among all changes, from 1
  };
  using Survivors = std::function<bool(const Pending&)>;

  // crashAfter: how many changes go through before the power goes; negative: it never goes.
  explicit CrashFiles(long crashAfter = -1);
  ~CrashFiles() override;
  CrashFiles(const CrashFiles&) = delete;
  CrashFiles& operator=(const CrashFiles&) = delete;

  long changes() const { return changes_; }
  bool crashed() const { return crashed_; }

  // The changes a crash now could lose.
  std::vector<Pending> Unflushed() const;

  // Puts on the real disk what it holds after the power went (or after a power cut now, when it
  // never went), keeping the unflushed changes that survivors accepts. The object then passes
  // calls on as if freshly installed.
  void Reboot(const Survivors& survivors);

  int Open(const std::string& hostPath, int posixFlags, mode_t mode) override;
  ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) override;
  ssize_t WriteAt(int fd, const void* buffer, size_t count, off_t offset) override;
  off_t Size(int fd) override;
  int Sync(int fd) override;
  int Lock(int fd) override;
  int Close(int fd) override;
  int Rename(const std::string& from, const std::string& to) override;
  int SyncFolder(const std::string& hostFolder) override;

 private:
  struct Change {  // a change to a file's bytes
    Pending pending;
    off_t offset = 0;
    std::string bytes;  // a write's bytes; empty for an emptying
  };
  struct Inode {
    std::string flushed;            // the bytes on disk as of the last flush
    std::vector<Change> unflushed;  // changes since, in order
    std::string name;               // the file's name as it now stands
  };
  struct FolderChange {
    Pending pending;
    std::string from, to;  // host paths; a creation has only to
    int inode = -1;
  };

  bool Go();  // counts one change; false when the power is gone (or goes now)
  static int Fail();
  int Adopt(const std::string& hostPath);  // the inode of an existing file, known from now on
  void FlushFolderChanges(std::size_t upTo);  // makes folder changes [0, upTo) durable

  long crashAfter_;
  long changes_ = 0;
  bool crashed_ = false;
  std::vector<Inode> inodes_;
  std::map<std::string, int> live_;     // host path -> inode, as programs see it
  std::map<std::string, int> durable_;  // host path -> inode, as the disk holds it
  std::vector<FolderChange> folderChanges_;
  std::map<int, int> open_;  // fd -> inode
  HostFiles& real_;
  ScopedHostFiles installed_;
};
