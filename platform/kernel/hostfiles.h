#pragma once
// The one place where the file calls of fileio.h meet the host's system calls.
//
// fileio.h keeps each handle's position itself and reads and writes at it (pread, pwrite), so a
// positioned read costs one system call, not a seek and a read.
//
// Tests replace the table to simulate what a real disk does to a program: a crash that keeps only
// what was flushed, a full disk, a torn write. The replacement sees host paths (already mapped
// from DOS paths) and POSIX flags; every function returns what the POSIX call would, with errno
// set on failure.
//
// Files read for their fingerprints go through the table too, from a pool of threads: the real
// calls are made from them at once, but a replacement is called one call at a time
// (store/fingerprint_files.h), so that it needs no locks of its own.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

class HostFiles {
 public:
  virtual ~HostFiles() = default;
  virtual int Open(const std::string& hostPath, int posixFlags, mode_t mode) = 0;
  virtual ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) = 0;         // pread
  virtual ssize_t WriteAt(int fd, const void* buffer, size_t count, off_t offset) = 0;  // pwrite
  virtual off_t Size(int fd) = 0;                 // the file's length (fstat)
  virtual int Sync(int fd) = 0;                   // fdatasync
  virtual int Lock(int fd) = 0;                   // flock(LOCK_EX | LOCK_NB)
  virtual int Close(int fd) = 0;
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int SyncFolder(const std::string& hostFolder) = 0;  // fsync of the folder itself

  // Calls that replacements may leave to the real system: by default each makes the system call.
  virtual int OpenFolder(const std::string& hostFolder);      // open(O_RDONLY | O_DIRECTORY)
  virtual int Flock(int fd, int operation);                   // flock
  virtual int Unlink(const std::string& hostPath);            // unlink
  virtual int Truncate(int fd, off_t size);                   // ftruncate
  virtual int StatPath(const std::string& hostPath, struct stat* info, bool followLinks);  // stat, lstat
  virtual int StatOpen(int fd, struct stat* info);            // fstat

  // Folder walks: a folder inside an open one, what a name in it is, and the names it holds.
  // openat(O_RDONLY | O_DIRECTORY), with O_NOFOLLOW unless followLinks
  virtual int OpenFolderAt(int folderFd, const std::string& name, bool followLinks);
  // fstatat, with AT_SYMLINK_NOFOLLOW unless followLinks
  virtual int StatAt(int folderFd, const std::string& name, struct stat* info, bool followLinks);
  struct FolderEntry {
    std::string name;
    unsigned char type;  // a DT_ value of readdir; DT_UNKNOWN where the file system does not say
  };
  // The names in the open folder, "." and ".." left out, in the order the host gives them; the
  // folder's handle stays open and its own. -1 with errno when it cannot be read to its end
  // (entries then holds what was read).
  virtual int ListFolder(int folderFd, std::vector<FolderEntry>* entries);
};

// The real system calls.
HostFiles& PosixHostFiles();

// The table in use: PosixHostFiles() unless a test installed another.
HostFiles& CurrentHostFiles();

// Installs a replacement (nullptr restores the real calls). The caller keeps ownership.
void SetHostFiles(HostFiles* replacement);

// Installs a replacement for the lifetime of this object.
class ScopedHostFiles {
 public:
  explicit ScopedHostFiles(HostFiles& replacement) { SetHostFiles(&replacement); }
  ~ScopedHostFiles() { SetHostFiles(nullptr); }
  ScopedHostFiles(const ScopedHostFiles&) = delete;
  ScopedHostFiles& operator=(const ScopedHostFiles&) = delete;
};
