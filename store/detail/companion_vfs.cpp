#include "store/detail/companion_vfs.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/kernel/fileio.h"
#include "platform/kernel/hostfiles.h"
#include "store/detail/page_checksum.h"

// The companion store's files are reached through the kernel's file calls (fileio.h), as the
// store's own files are: they then go through the replaceable HostFiles table and count towards
// the fault hooks, so that the tests' I/O sweeps and power cuts reach the companion store too.
//
// Files: never opened through a symbolic link, and only when they are plain files. Temporary
// files, which have no name or go when closed, are left to SQLite's own VFS.
//
// Pages: each page of the database keeps a checksum in the bytes that its header reserves per page
// (store/detail/page_checksum.h), set here as the page is written and checked as it is read, so that
// damage fails a read (SQLITE_IOERR_DATA) instead of answering. A database made before pages had
// them (its header reserves nothing) is read unchecked until a writer converts it (companion.cpp).
// Pages are sealed in the buffer SQLite writes from, its cache: the copies it puts into the
// rollback journal then carry their sums too, and are written back as they are when a change is
// undone, so that damage to the journal shows at the next read of the page. While the journal is
// played back, a page is never sealed anew: the journal of a conversion holds pages of the old
// layout, whose last bytes are data.
//
// Locks: one flock lock on each open file, taken exclusively for every level SQLite asks for
// (shared, reserved, pending, exclusive). Readers then take turns rather than read at once; in
// return no lock is ever converted, so nothing can slip in between a reader's look and its write
// (flock converts a lock by letting go of it first), and no program waits for another to let go
// of a shared lock while holding one itself. Every program that opens a companion store uses
// this VFS; a program that opens it through SQLite's own locks (fcntl) is not excluded by it.

namespace {

constexpr char kVfsName[] = "tavrolin-host";
static_assert(sizeof(off_t) == 8);

struct HostFile {
  sqlite3_file base;
  HFILE handle;
  int lock;          // SQLITE_LOCK_NONE ... SQLITE_LOCK_EXCLUSIVE
  bool folder_sync;  // the file was created: its folder is flushed with its first flush
  bool journal;      // the rollback journal
  char* path;        // for the folder's flush (sqlite3_malloc'd)
  bool database;     // the main database, whose pages carry sums
  bool sealed;       // its page 1, as last read or written, reserves the bytes of the sums
  bool playback;     // its journal is being played back: pages are written as the journal has them
  HostFile* owner;   // of the journal: the database it belongs to, when that is ours
};

sqlite3_vfs* Default() { return sqlite3_vfs_find(nullptr); }

std::string FolderOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  if (!slash) return ".";
  if (slash == path) return "/";
  return std::string(path, slash);
}

HostFile* Of(sqlite3_file* file) { return reinterpret_cast<HostFile*>(file); }

bool Seek(HostFile* file, sqlite3_int64 offset) {
  return offset >= 0 && _llseek64(file->handle, offset, 0) == offset;
}

// Played back, the journal's page images are read in whole pages; its own fields are a few bytes.
bool IsJournalPage(int amount) { return amount >= 512 && (amount & (amount - 1)) == 0; }

void EndPlayback(HostFile* file) {
  if (file->journal && file->owner) file->owner->playback = false;
}

// Checks a page just read into page. Page 1 also says whether the pages carry sums; one that does
// not say so, but holds the sum it would hold if it did, had that byte of its header damaged.
int CheckPage(HostFile* file, unsigned char* page, int size, sqlite3_int64 offset) {
  if (offset == 0) {
    file->sealed = page[kReservedBytesAt] == kPageChecksumBytes;
    if (!file->sealed) {
      const unsigned char said = page[kReservedBytesAt];
      page[kReservedBytesAt] = kPageChecksumBytes;
      const bool damaged = PageIsSealed(page, size, 0);
      page[kReservedBytesAt] = said;
      if (damaged) return SQLITE_IOERR_DATA;
    }
  }
  return file->sealed && !PageIsSealed(page, size, offset) ? SQLITE_IOERR_DATA : SQLITE_OK;
}

int Close(sqlite3_file* base) {
  HostFile* file = Of(base);
  EndPlayback(file);
  if (file->handle != HFILE_ERROR) _lclose(file->handle);  // closing lets go of the lock
  file->handle = HFILE_ERROR;
  sqlite3_free(file->path);
  file->path = nullptr;
  return SQLITE_OK;
}

int Read(sqlite3_file* base, void* buffer, int amount, sqlite3_int64 offset) {
  HostFile* file = Of(base);
  if (amount < 0 || !Seek(file, offset)) return SQLITE_IOERR_READ;
  const UINT got = _lread(file->handle, buffer, static_cast<UINT>(amount));
  if (got == static_cast<UINT>(HFILE_ERROR)) return SQLITE_IOERR_READ;
  if (got < static_cast<UINT>(amount)) {
    // SQLite needs the rest zeroed: it reads a short page as a page of zeros.
    std::memset(static_cast<char*>(buffer) + got, 0, static_cast<std::size_t>(amount) - got);
    return SQLITE_IOERR_SHORT_READ;
  }
  if (file->journal && file->owner && IsJournalPage(amount)) file->owner->playback = true;
  if (file->database && IsWholePage(amount, offset))
    return CheckPage(file, static_cast<unsigned char*>(buffer), amount, offset);
  return SQLITE_OK;
}

int Write(sqlite3_file* base, const void* buffer, int amount, sqlite3_int64 offset) {
  HostFile* file = Of(base);
  // A file cannot grow past the largest position of the file layer: that is a full disk.
  if (amount < 0 || offset < 0 || offset > kLargestFilePosition - amount) return SQLITE_FULL;
  if (!Seek(file, offset)) return SQLITE_IOERR_SEEK;
  EndPlayback(file);  // the journal's header is zeroed once it has been played back, and written anew
  if (file->database && IsWholePage(amount, offset)) {
    // The buffer is SQLite's page, whose reserved bytes are ours (see above).
    auto* page = const_cast<unsigned char*>(static_cast<const unsigned char*>(buffer));
    if (offset == 0) file->sealed = page[kReservedBytesAt] == kPageChecksumBytes;
    if (file->sealed && !file->playback) SealPage(page, amount, offset);
  }
  errno = 0;
  if (_lwrite(file->handle, buffer, static_cast<UINT>(amount)) != static_cast<UINT>(amount))
    return errno == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
  return SQLITE_OK;
}

int Truncate(sqlite3_file* base, sqlite3_int64 size) {
  HostFile* file = Of(base);
  EndPlayback(file);
  if (size < 0) return SQLITE_IOERR_TRUNCATE;
  if (_ltruncate(file->handle, size) == 0) return SQLITE_OK;
  // The journal is cut down only after a commit, its header zeroed and flushed: the commit is
  // done, and a journal left longer holds nothing that would be played back. Failing here would
  // report a commit that landed as failed.
  return file->journal ? SQLITE_OK : SQLITE_IOERR_TRUNCATE;
}

int Sync(sqlite3_file* base, int /*flags*/) {
  HostFile* file = Of(base);
  if (_lcommit(file->handle) != 0) return SQLITE_IOERR_FSYNC;
  if (file->folder_sync) {
    // A new file (the journal, a new database) survives a crash once its folder is flushed.
    if (_lcommitfolder(FolderOf(file->path).c_str()) != 0) return SQLITE_IOERR_DIR_FSYNC;
    file->folder_sync = false;
  }
  return SQLITE_OK;
}

int FileSize(sqlite3_file* base, sqlite3_int64* size) {
  FileFacts facts;
  if (_lfactsof(Of(base)->handle, &facts) != 0) return SQLITE_IOERR_FSTAT;
  *size = facts.size;
  return SQLITE_OK;
}

int Lock(sqlite3_file* base, int level) {
  HostFile* file = Of(base);
  if (file->lock == SQLITE_LOCK_NONE && level > SQLITE_LOCK_NONE) {
    if (_llockmode(file->handle, LockMode::Exclusive) != 0)
      return errno == EWOULDBLOCK || errno == EAGAIN ? SQLITE_BUSY : SQLITE_IOERR_LOCK;
  }
  if (level > file->lock) file->lock = level;
  return SQLITE_OK;
}

int Unlock(sqlite3_file* base, int level) {
  HostFile* file = Of(base);
  if (level == SQLITE_LOCK_NONE && file->lock != SQLITE_LOCK_NONE) {
    if (_lunlock(file->handle) != 0) return SQLITE_IOERR_UNLOCK;
  }
  if (level < file->lock) file->lock = level;
  return SQLITE_OK;
}

int CheckReservedLock(sqlite3_file* base, int* reserved) {
  HostFile* file = Of(base);
  *reserved = 0;
  if (file->lock != SQLITE_LOCK_NONE) return SQLITE_OK;  // held here, so by nobody else
  if (_llockmode(file->handle, LockMode::Exclusive) != 0) {
    if (errno != EWOULDBLOCK && errno != EAGAIN) return SQLITE_IOERR_CHECKRESERVEDLOCK;
    *reserved = 1;
    return SQLITE_OK;
  }
  _lunlock(file->handle);
  return SQLITE_OK;
}

int FileControl(sqlite3_file*, int, void*) { return SQLITE_NOTFOUND; }
// The disk's sector, at which a crash may tear a write; nothing is taken as written atomically.
int SectorSize(sqlite3_file*) { return 512; }
int DeviceCharacteristics(sqlite3_file*) { return 0; }

const sqlite3_io_methods kMethods = {
    1,  // iVersion: no shared memory, so no WAL
    Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock, FileControl, SectorSize,
    DeviceCharacteristics,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Opens a plain file, never through a link: an existing one, or a new one when create allows.
HFILE OpenPlain(const char* path, bool write, bool create, bool exclusive, bool* made) {
  *made = false;
  const int mode = write ? OF_READWRITE : OF_READ;
  if (!exclusive) {
    HFILE handle = _lopenregular(path, mode);
    if (handle != HFILE_ERROR || errno != ENOENT || !create) return handle;
  }
  if (!create) return HFILE_ERROR;
  HFILE handle = _lcreatnew(path);
  if (handle != HFILE_ERROR) {
    *made = true;
    return handle;
  }
  // Made by another program in between: open it as it stands.
  return errno == EEXIST && !exclusive ? _lopenregular(path, mode) : HFILE_ERROR;
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* base, int flags, int* outFlags) {
  if (!name || (flags & SQLITE_OPEN_DELETEONCLOSE)) {
    sqlite3_vfs* fallback = Default();
    return fallback->xOpen(fallback, name, base, flags, outFlags);
  }
  HostFile* file = Of(base);
  std::memset(file, 0, sizeof *file);
  file->handle = HFILE_ERROR;
  const bool create = (flags & SQLITE_OPEN_CREATE) != 0;
  const bool exclusive = (flags & SQLITE_OPEN_EXCLUSIVE) != 0;
  bool write = (flags & SQLITE_OPEN_READWRITE) != 0;
  bool made = false;
  HFILE handle = OpenPlain(name, write, create, exclusive, &made);
  if (handle == HFILE_ERROR && write && !create && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // A database that may only be read is still read.
    write = false;
    handle = OpenPlain(name, false, false, false, &made);
  }
  if (handle == HFILE_ERROR) return SQLITE_CANTOPEN;
  file->path = sqlite3_mprintf("%s", name);
  if (!file->path) {
    _lclose(handle);
    return SQLITE_NOMEM;
  }
  file->handle = handle;
  file->lock = SQLITE_LOCK_NONE;
  file->folder_sync = made;
  file->journal = (flags & SQLITE_OPEN_MAIN_JOURNAL) != 0;
  file->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  if (file->journal) {
    sqlite3_file* database = sqlite3_database_file_object(name);
    // SQLite closes a journal before its database, so the pointer never outlives what it names.
    if (database && database->pMethods == &kMethods) file->owner = Of(database);
  }
  file->base.pMethods = &kMethods;
  if (outFlags) *outFlags = write ? (flags & ~SQLITE_OPEN_READONLY) : ((flags & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY);
  return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncFolder) {
  if (_lunlink(name) != 0) return errno == ENOENT ? SQLITE_IOERR_DELETE_NOENT : SQLITE_IOERR_DELETE;
  if (syncFolder && _lcommitfolder(FolderOf(name).c_str()) != 0) return SQLITE_IOERR_DIR_FSYNC;
  return SQLITE_OK;
}

// A journal no longer than its header's 28 bytes is less than the sector that SQLite reads a
// header from, and so holds nothing that it would play back: one that a commit cut down to its
// zeroed header (journal_size_limit) counts as none, so that a reader does not open and read it
// before each of its transactions.
constexpr off_t kNothingToPlayBack = 28;

int Access(sqlite3_vfs*, const char* name, int flags, int* result) {
  *result = 0;
  if (flags == SQLITE_ACCESS_EXISTS) {
    // A host path as SQLite gives it: looked at as it is, without the drive map's lookups.
    struct stat info{};
    if (CurrentHostFiles().StatPath(name, &info, false) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return SQLITE_OK;
      return SQLITE_IOERR_ACCESS;
    }
    *result = !S_ISREG(info.st_mode) || info.st_size > kNothingToPlayBack;
    return SQLITE_OK;
  }
  *result = ::access(name, flags == SQLITE_ACCESS_READWRITE ? R_OK | W_OK : R_OK) == 0;
  return SQLITE_OK;
}

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  std::string full = name;
  if (full.empty() || full[0] != '/') {
    char here[PATH_MAX];
    if (!::getcwd(here, sizeof here)) return SQLITE_CANTOPEN;
    full = std::string(here) + "/" + full;
  }
  if (static_cast<int>(full.size()) >= size) return SQLITE_CANTOPEN;
  std::memcpy(out, full.c_str(), full.size() + 1);
  return SQLITE_OK;
}

// What has nothing to do with files goes to SQLite's own VFS.
void* DlOpen(sqlite3_vfs*, const char* name) { return Default()->xDlOpen(Default(), name); }
void DlError(sqlite3_vfs*, int size, char* out) { Default()->xDlError(Default(), size, out); }
void (*DlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
  return Default()->xDlSym(Default(), library, symbol);
}
void DlClose(sqlite3_vfs*, void* library) { Default()->xDlClose(Default(), library); }
int Randomness(sqlite3_vfs*, int size, char* out) { return Default()->xRandomness(Default(), size, out); }
int Sleep(sqlite3_vfs*, int microseconds) { return Default()->xSleep(Default(), microseconds); }
int CurrentTime(sqlite3_vfs*, double* now) { return Default()->xCurrentTime(Default(), now); }
int GetLastError(sqlite3_vfs*, int, char*) { return errno; }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
  return Default()->xCurrentTimeInt64(Default(), now);
}

sqlite3_vfs vfs = {
    2,  // iVersion
    0,  // szOsFile: set at registration, for SQLite's own temporary files too
    PATH_MAX,
    nullptr,
    kVfsName,
    nullptr,
    Open, Delete, Access, FullPathname, DlOpen, DlError, DlSym, DlClose, Randomness, Sleep, CurrentTime,
    GetLastError, CurrentTimeInt64,
    nullptr, nullptr, nullptr,
};

}  // namespace

const char* CompanionVfsName() {
  static std::once_flag registered;
  static bool ok = false;
  std::call_once(registered, [] {
    if (sqlite3_initialize() != SQLITE_OK || !Default()) return;
    vfs.szOsFile = std::max(static_cast<int>(sizeof(HostFile)), Default()->szOsFile);
    ok = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
  });
  return ok ? kVfsName : nullptr;
}
