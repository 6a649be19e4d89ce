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
//   - a write may also be torn. The disk writes 512-byte sectors, each whole or not at all, so an
//     unflushed write reaches it as its pieces: the parts of it that fall into distinct sectors of
//     the file (a 30-byte record that straddles a sector boundary is two pieces). Each piece is
//     offered to survivors on its own; a piece not kept leaves the sector's old bytes. A write cut
//     short is the case of its first pieces kept and the rest lost. A write within one sector
//     survives whole or not at all;
//   - the write call that the power went in the middle of (the change number crashAfter + 1, when
//     it is a write) fails as every later call does, but may have reached the disk in part or in
//     whole: it is unflushed like the others, its pieces marked inFlight;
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
  // One unflushed change, or one sector's piece of an unflushed write, that a crash may or may not
  // keep.
  struct Pending {
    enum class Kind { Write, Empty, Create, Rename };
    Kind kind;
    std::string file;  // the file's name (the last path component); for a rename, its new name
    long number;       // its place among all changes, from 1
    int piece = 0;     // a write's piece, from 0 in file order; every other change is one piece
    int pieces = 1;    // how many pieces the change has
    bool inFlight = false;  // a piece of the write that the power cut in the middle of
  };
  static constexpr off_t kSectorBytes = 512;
  using Survivors = std::function<bool(const Pending&)>;

  // crashAfter: how many changes go through before the power goes; negative: it never goes.
  explicit CrashFiles(long crashAfter = -1);
  ~CrashFiles() override;
  CrashFiles(const CrashFiles&) = delete;
  CrashFiles& operator=(const CrashFiles&) = delete;

  long changes() const { return changes_; }
  bool crashed() const { return crashed_; }
  // How many changes had been made when a fault of platform/kernel/faults.h first fired, as seen
  // at the next change; -1 while none has been seen. Sweeps crash after it to cut an undo short.
  long changesBeforeFault() const { return faultAt_; }

  // The changes a crash now could lose, a write as each of its pieces.
  std::vector<Pending> Unflushed() const;

  // Puts on the real disk what it holds after the power went (or after a power cut now, when it
  // never went), keeping the unflushed changes (and pieces of writes) that survivors accepts. The object then passes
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
    Pending pending;  // its first piece
    off_t offset = 0;
    std::string bytes;  // a write's bytes; empty for an emptying
  };
  static int PiecesOf(off_t offset, std::size_t size);
  static Pending PieceOf(const Change& change, int piece);
  // Applies the pieces of change that keep accepts (all of them when keep is null) to bytes.
  static void Apply(const Change& change, std::string& bytes, const Survivors* keep);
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
  long faultAt_ = -1;
  bool crashed_ = false;
  std::vector<Inode> inodes_;
  std::map<std::string, int> live_;     // host path -> inode, as programs see it
  std::map<std::string, int> durable_;  // host path -> inode, as the disk holds it
  std::vector<FolderChange> folderChanges_;
  std::map<int, int> open_;  // fd -> inode
  HostFiles& real_;
  ScopedHostFiles installed_;
};
