/*
 * Gives 16-bit style file calls over the host-file table. Calls on DOS paths map them with
 * HostPath; those that open a handle enter its descriptor in one shared map at position 0, and
 * reads, writes and seeks work from that entry until _lclose drops it. A fault hook is asked just
 * before the host call it stands for. The map has no lock, so handle calls belong on one thread;
 * _lhostopen and _lhostread bypass it.
 */
#include "platform/kernel/fileio.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/kernel/dospath.h"
#include "platform/kernel/faults_internal.h"
#include "platform/kernel/hostfiles.h"

namespace {

constexpr UINT kError = static_cast<UINT>(HFILE_ERROR);

// The file position of every open handle. Seeking only moves this number; reads and writes happen
// at it, so positioning costs no system call.
std::unordered_map<HFILE, std::int64_t>& Positions() {
  static std::unordered_map<HFILE, std::int64_t> positions;
  return positions;
}

// Null means the handle is not open here. The pointer stays good while other handles come and go,
// since unordered_map never moves its elements, but not past _lclose of this one.
std::int64_t* PositionOf(HFILE file) {
  auto found = Positions().find(file);
  return found == Positions().end() ? nullptr : &found->second;
}

// The entry in Positions is made only after the host open succeeds, and later marks the handle as
// open. The mode 0666 counts only when posixFlags has O_CREAT.
HFILE OpenMapped(LPCSTR path, int posixFlags) {
  if (!path) return HFILE_ERROR;
  std::optional<std::string> host = HostPath(path);
  if (!host || host->empty()) return HFILE_ERROR;
  int fd = CurrentHostFiles().Open(*host, posixFlags, 0666);
  if (fd < 0) return HFILE_ERROR;
  Positions()[fd] = 0;
  return fd;
}

// Cuts at the last slash: "/srv/a" gives "/srv", "/a" gives "/" and "a" gives ".", so a root or
// bare name still yields a folder.
std::string FolderOf(const std::string& hostPath) {
  std::string::size_type slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return hostPath.substr(0, slash);
}

}  // namespace

HFILE _lopen(LPCSTR path, int mode) {
  if (faults::ShouldFailFileCall(FileCall::Open)) return HFILE_ERROR;
  int access = O_RDONLY;
  // Only the low two bits choose the access; OF_READ takes the default.
  switch (mode & 0x3) {
    case OF_WRITE: access = O_WRONLY; break;
    case OF_READWRITE: access = O_RDWR; break;
    default: break;
  }
  return OpenMapped(path, access);
}

HFILE _lcreat(LPCSTR path, int /*attribute*/) {
  if (faults::ShouldFailFileCall(FileCall::Create)) return HFILE_ERROR;
  return OpenMapped(path, O_RDWR | O_CREAT | O_TRUNC);
}

// At position 40 of a 100-byte file, a request for 100 gets 60, then 0, and returns 60. On an
// error the position stays put, though buffer may already hold bytes from earlier rounds.
UINT _lread(HFILE file, void* buffer, UINT count) {
  if (faults::ShouldFailFileCall(FileCall::Read)) return kError;
  std::int64_t* position = PositionOf(file);
  // Positions stay within kLargestFilePosition, so that position + count never overflows.
  if (!position || count > static_cast<UINT>(INT_MAX) || *position > kLargestFilePosition) return kError;
  auto* at = static_cast<char*>(buffer);
  UINT done = 0;
  // A regular file gives everything up to its end at once, but a signal may cut a read short.
  while (done < count) {
    ssize_t got = CurrentHostFiles().ReadAt(file, at + done, count - done, *position + done);
    if (got < 0) return kError;
    if (got == 0) break;
    done += static_cast<UINT>(got);
  }
  *position += done;
  return done;
}

UINT _lwrite(HFILE file, const void* buffer, UINT count) {
  if (faults::ShouldFailFileCall(FileCall::Write)) return kError;
  std::int64_t* position = PositionOf(file);
  // Positions stay within kLargestFilePosition, so that position + count never overflows.
  if (!position || count > static_cast<UINT>(INT_MAX) || *position > kLargestFilePosition) return kError;
  const auto* at = static_cast<const char*>(buffer);
  UINT done = 0;
  // Asks again for the rest after a short write. With count 100, a first write of 60 and then a
  // full disk, the position moves on by 60 and the result is kError.
  while (done < count) {
    ssize_t put = CurrentHostFiles().WriteAt(file, at + done, count - done, *position + done);
    // A write that moves nothing is a full disk: report it rather than spin. What was written
    // before it stays written, as on any disk, and the position moves past it.
    if (put <= 0) {
      *position += done;
      return kError;
    }
    done += static_cast<UINT>(put);
  }
  *position += done;
  return done;
}

namespace {

// Where a seek from origin by offset lands; -1 when the handle is not open or the end cannot be had,
// -2 when the place is before the start or past kLargestFilePosition.
std::int64_t SeekTarget(HFILE file, std::int64_t offset, int origin) {
  std::int64_t* position = PositionOf(file);
  if (!position) return -1;
  std::int64_t base = 0;
  if (origin == 1) {
    base = *position;
  } else if (origin == 2) {
    off_t size = CurrentHostFiles().Size(file);
    if (size < 0) return -1;
    base = size;
  }
  // With a size of 100 and origin 2, offset -10 gives 90, while -101 gives -1, which is before the
  // start and so returns -2.
  std::int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target) || target < 0 || target > kLargestFilePosition) return -2;
  return target;
}

}  // namespace

LONG _llseek(HFILE file, LONG offset, int origin) {
  if (faults::ShouldFailFileCall(FileCall::Seek)) return HFILE_ERROR;
  std::int64_t target = SeekTarget(file, offset, origin);
  // Both error values of SeekTarget are negative, so one test covers them; it comes before the
  // store, so a refused seek leaves the position as it was.
  if (target < 0 || target > INT32_MAX) return HFILE_ERROR;
  *PositionOf(file) = target;
  return static_cast<LONG>(target);
}

std::int64_t _llseek64(HFILE file, std::int64_t offset, int origin) {
  if (faults::ShouldFailFileCall(FileCall::Seek)) return HFILE_ERROR;
  std::int64_t target = SeekTarget(file, offset, origin);
  if (target < 0) return HFILE_ERROR;
  *PositionOf(file) = target;
  return target;
}

// The entry goes first, so the handle counts as closed here even when the host's close reports an
// error.
HFILE _lclose(HFILE file) {
  if (!PositionOf(file)) return HFILE_ERROR;
  Positions().erase(file);
  return CurrentHostFiles().Close(file) == 0 ? 0 : HFILE_ERROR;
}

int _lcommit(HFILE file) {
  if (faults::ShouldFailFileCall(FileCall::Sync)) return HFILE_ERROR;
  return CurrentHostFiles().Sync(file) == 0 ? 0 : HFILE_ERROR;
}

int _llock(HFILE file) {
  if (faults::ShouldFailFileCall(FileCall::Lock)) return HFILE_ERROR;
  return CurrentHostFiles().Lock(file) == 0 ? 0 : HFILE_ERROR;
}

// HFILE_ERROR does not mean that nothing changed: when only the folder flush fails, the rename has
// already taken place.
int _lreplace(LPCSTR from, LPCSTR to) {
  if (!from || !to) return HFILE_ERROR;
  std::optional<std::string> hostFrom = HostPath(from);
  std::optional<std::string> hostTo = HostPath(to);
  if (!hostFrom || !hostTo) return HFILE_ERROR;
  if (faults::ShouldFailFileCall(FileCall::Rename)) return HFILE_ERROR;
  if (CurrentHostFiles().Rename(*hostFrom, *hostTo) != 0) return HFILE_ERROR;
  // The rename lives in the folder's own data: flush it, or a crash could bring the old file back.
  if (faults::ShouldFailFileCall(FileCall::Sync)) return HFILE_ERROR;
  return CurrentHostFiles().SyncFolder(FolderOf(*hostTo)) == 0 ? 0 : HFILE_ERROR;
}

namespace {

FileFacts FactsOf(const struct stat& info) {
  FileFacts facts;
  facts.exists = true;
  facts.regular = S_ISREG(info.st_mode);
  facts.link = S_ISLNK(info.st_mode);
  facts.folder = S_ISDIR(info.st_mode);
  facts.device = info.st_dev;
  facts.inode = info.st_ino;
  facts.size = info.st_size;
  facts.mtime_ns = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
  facts.ctime_ns = static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec;
  // Drops the file-type bits, which the flags above already carry: 0100644 becomes 0644.
  facts.mode = info.st_mode & 07777;
  return facts;
}

// A failed call reports EIO when a fault hook made it fail, so that errno always says something.
HFILE Faulted() {
  errno = EIO;
  return HFILE_ERROR;
}

}  // namespace

HFILE _lopenfolder(LPCSTR path) {
  if (faults::ShouldFailFileCall(FileCall::Open)) return Faulted();
  std::optional<std::string> host = path ? HostPath(path) : std::nullopt;
  if (!host || host->empty()) {
    errno = ENOENT;
    return HFILE_ERROR;
  }
  int fd = CurrentHostFiles().OpenFolder(*host);
  if (fd < 0) return HFILE_ERROR;
  Positions()[fd] = 0;
  return fd;
}

int _llockmode(HFILE file, LockMode mode) {
  if (faults::ShouldFailFileCall(FileCall::Lock)) return Faulted();
  if (!PositionOf(file)) {
    errno = EBADF;
    return HFILE_ERROR;
  }
  const int operation = (mode == LockMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  return CurrentHostFiles().Flock(file, operation) == 0 ? 0 : HFILE_ERROR;
}

int _lunlock(HFILE file) {
  if (!PositionOf(file)) {
    errno = EBADF;
    return HFILE_ERROR;
  }
  return CurrentHostFiles().Flock(file, LOCK_UN) == 0 ? 0 : HFILE_ERROR;
}

// O_EXCL makes the test for an existing name and the creation one step, so of two programs trying
// at once only one succeeds.
HFILE _lcreatnew(LPCSTR path) {
  if (faults::ShouldFailFileCall(FileCall::Create)) return Faulted();
  return OpenMapped(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
}

HFILE _lopenregular(LPCSTR path, int mode) {
  if (faults::ShouldFailFileCall(FileCall::Open)) return Faulted();
  int access = O_RDONLY;
  switch (mode & 0x3) {
    case OF_WRITE: access = O_WRONLY; break;
    case OF_READWRITE: access = O_RDWR; break;
    default: break;
  }
  // O_NONBLOCK keeps the open of a FIFO from waiting for the other end. The kind is then checked
  // on the open handle, not the path, so renaming another file into place meanwhile cannot change
  // the answer.
  HFILE file = OpenMapped(path, access | O_NOFOLLOW | O_NONBLOCK);
  if (file == HFILE_ERROR) return HFILE_ERROR;
  struct stat info;
  if (CurrentHostFiles().StatOpen(file, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int why = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    _lclose(file);
    errno = why;
    return HFILE_ERROR;
  }
  return file;
}

int _lunlink(LPCSTR path) {
  std::optional<std::string> host = path ? HostPath(path) : std::nullopt;
  if (!host || host->empty()) {
    errno = ENOENT;
    return HFILE_ERROR;
  }
  if (faults::ShouldFailFileCall(FileCall::Rename)) return Faulted();
  return CurrentHostFiles().Unlink(*host) == 0 ? 0 : HFILE_ERROR;
}

// The handle's position is left alone: cut a file to 10 bytes while at 50, and the next write
// lands at 50, with zero bytes filling 10 to 49.
int _ltruncate(HFILE file, std::int64_t size) {
  if (faults::ShouldFailFileCall(FileCall::Write)) return Faulted();
  if (!PositionOf(file) || size < 0 || size > kLargestFilePosition) {
    errno = PositionOf(file) ? EINVAL : EBADF;
    return HFILE_ERROR;
  }
  return CurrentHostFiles().Truncate(file, size) == 0 ? 0 : HFILE_ERROR;
}

int _lfacts(LPCSTR path, FileFacts* facts, bool followLinks) {
  *facts = FileFacts{};
  std::optional<std::string> host = path ? HostPath(path) : std::nullopt;
  if (!host || host->empty()) return 0;
  struct stat info;
  if (CurrentHostFiles().StatPath(*host, &info, followLinks) != 0) {
    // ENOTDIR means that an earlier part of the path is not a folder, so nothing of that name can
    // exist; it counts as missing, like ENOENT.
    return (errno == ENOENT || errno == ENOTDIR) ? 0 : HFILE_ERROR;
  }
  *facts = FactsOf(info);
  return 0;
}

int _lfactsof(HFILE file, FileFacts* facts) {
  *facts = FileFacts{};
  struct stat info;
  if (!PositionOf(file) || CurrentHostFiles().StatOpen(file, &info) != 0) return HFILE_ERROR;
  *facts = FactsOf(info);
  return 0;
}

int _lcommitfolder(LPCSTR path) {
  std::optional<std::string> host = path ? HostPath(path) : std::nullopt;
  if (!host || host->empty()) {
    errno = ENOENT;
    return HFILE_ERROR;
  }
  if (faults::ShouldFailFileCall(FileCall::Sync)) return Faulted();
  return CurrentHostFiles().SyncFolder(*host) == 0 ? 0 : HFILE_ERROR;
}

int _lmark(HFILE file, int mark, bool on) {
  // The braces zero l_pid, which the F_OFD_ commands require. The lock covers the byte at offset
  // mark, which need not exist in the file.
  struct flock range {};
  range.l_type = on ? F_RDLCK : F_UNLCK;
  range.l_whence = SEEK_SET;
  range.l_start = mark;
  range.l_len = 1;
  return ::fcntl(file, F_OFD_SETLK, &range) == 0 ? 0 : HFILE_ERROR;
}

bool _lmarked(HFILE file, int mark) {
  struct flock probe {};
  // Asks about a write lock because that clashes with the read locks _lmark sets; nothing gets
  // locked. The kernel sets l_type to F_UNLCK when no other description stands in the way. A
  // failed call answers false.
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = mark;
  probe.l_len = 1;
  return ::fcntl(file, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// Makes no entry in Positions, so _lread and _lclose refuse the descriptor.
int _lhostopen(const std::string& hostPath, int posixFlags) {
  if (faults::ShouldFailFileCall(FileCall::Open)) return Faulted();
  return CurrentHostFiles().Open(hostPath, posixFlags, 0);
}

ssize_t _lhostread(int fd, void* buffer, size_t count, off_t offset) {
  if (faults::ShouldFailFileCall(FileCall::Read)) return Faulted();
  return CurrentHostFiles().ReadAt(fd, buffer, count, offset);
}
