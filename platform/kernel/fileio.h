#pragma once
// File handles in the manner of the 16-bit Windows kernel, over POSIX files.
//
// Every path goes through HostPath (dospath.h) first, so "C:\tavro\compfile.dat", "\tavro\x" and
// "/srv/pics/x" all work. Every call goes through the replaceable HostFiles table (hostfiles.h)
// and counts towards the fault hooks (faults.h), so tests can fail or cut short any single call.

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "platform/kernel/wintypes.h"

// Opens an existing file. mode is OF_READ, OF_WRITE or OF_READWRITE.
// Returns the handle, or HFILE_ERROR when the file does not exist or cannot be opened so.
HFILE _lopen(LPCSTR path, int mode);

// Creates a file for reading and writing with ordinary attributes (attribute 0; mode 0666 less the
// umask); an existing file of that name is emptied. Returns the handle or HFILE_ERROR.
HFILE _lcreat(LPCSTR path, int attribute);

// Reads up to count bytes at the file position. Returns the number read (fewer at the end of the
// file, 0 at its end), or HFILE_ERROR cast to UINT when the read fails.
UINT _lread(HFILE file, void* buffer, UINT count);

// Writes count bytes at the file position. Returns count, or HFILE_ERROR cast to UINT when the
// write fails or moves fewer bytes (a full disk).
UINT _lwrite(HFILE file, const void* buffer, UINT count);

// Moves the file position: origin 0 from the start, 1 from the current position, 2 from the end.
// Returns the new position, or HFILE_ERROR (a position before the start or past 2^31 - 1, which a
// LONG cannot give back; the position then stays where it was).
// The position is the handle's own: moving it costs no system call, and a position past the end
// is allowed (a write there fills the gap with zero bytes).
LONG _llseek(HFILE file, LONG offset, int origin);

// Not in the 16-bit kernel: _llseek with 64-bit positions, for files past 2 GB. The position may be
// anything from 0 to kLargestFilePosition. Returns the new position or HFILE_ERROR. Counts as a seek.
inline constexpr std::int64_t kLargestFilePosition = INT64_MAX - INT32_MAX;
std::int64_t _llseek64(HFILE file, std::int64_t offset, int origin);

// Closes the handle. Returns 0, or HFILE_ERROR for a handle that is not open.
HFILE _lclose(HFILE file);

// Not in the 16-bit kernel; the store needs them to be durable on Linux.

// Flushes the file's data to the disk (fdatasync). Returns 0 or HFILE_ERROR.
int _lcommit(HFILE file);

// Takes an exclusive advisory lock on the whole file without waiting (flock), held until the handle
// is closed or the process ends, so a killed process never locks anyone out.
// Returns 0, or HFILE_ERROR when another open file description holds it or the call fails.
int _llock(HFILE file);

// Renames from over to, atomically: afterwards "to" is either its old file or the whole of "from".
// The containing folder is flushed, so the rename survives a crash. Returns 0 or HFILE_ERROR.
int _lreplace(LPCSTR from, LPCSTR to);

// Calls of our own for the catalogue's folder and its work files. Each sets errno on failure, so
// that a caller can say why.

// Opens a folder, so that it can be locked. Returns the handle or HFILE_ERROR. Counts as an open.
HFILE _lopenfolder(LPCSTR path);

// Takes or gives up an advisory lock (flock) on a file or folder, without waiting: shared, so that
// any number of holders may have it at once, or exclusive. Taking an exclusive lock over a shared
// one of the same handle converts it. Returns 0, or HFILE_ERROR (errno EWOULDBLOCK: another holds
// it). Taking counts as a lock call; giving up never fails on an open handle.
enum class LockMode { Shared, Exclusive };
int _llockmode(HFILE file, LockMode mode);
int _lunlock(HFILE file);

// Creates a new, empty file for reading and writing, only where nothing of that name exists (no
// file, no folder, no link). Returns the handle or HFILE_ERROR (errno EEXIST). Counts as a create.
HFILE _lcreatnew(LPCSTR path);

// Opens an existing regular file, never through a symbolic link and never waiting (a FIFO gives an
// error rather than blocking). Returns the handle, or HFILE_ERROR: errno ENOENT when nothing of
// that name exists, ELOOP for a link, EISDIR or EINVAL for anything else that is not a plain file.
// Counts as an open.
HFILE _lopenregular(LPCSTR path, int mode);

// Removes a file, never through a link to it (the link itself goes). 0 or HFILE_ERROR. Counts as a
// rename: both change the folder.
int _lunlink(LPCSTR path);

// Cuts the file to size bytes, or lengthens it with zero bytes (no more than kLargestFilePosition).
// 0 or HFILE_ERROR. Counts as a write: it changes the file's bytes.
int _ltruncate(HFILE file, std::int64_t size);

// What the host says of a file: whether it exists, its kind, and what changes whenever it is
// written (size, times, inode). Not counted by the fault hooks.
struct FileFacts {
  bool exists = false;
  bool regular = false;
  bool link = false;           // a symbolic link (only when links are not followed)
  bool folder = false;
  unsigned long long device = 0, inode = 0;
  long long size = 0;
  long long mtime_ns = 0, ctime_ns = 0;
  unsigned mode = 0;           // the permission bits
  bool operator==(const FileFacts&) const = default;
};
// Of a path; followLinks false tells a link from what it names. Returns 0, or HFILE_ERROR when the
// host cannot say (a missing file is not an error: exists is false).
int _lfacts(LPCSTR path, FileFacts* facts, bool followLinks = true);
// Of an open handle.
int _lfactsof(HFILE file, FileFacts* facts);

// Flushes a folder's own data (its names) to the disk, so that a file created in it survives a
// crash. path names the folder. 0 or HFILE_ERROR. Counts as a sync.
int _lcommitfolder(LPCSTR path);

// Marks on a file or folder: a read lock of this open file description on one byte (mark 0, 1,
// 2...), apart from the flock lock, which any number of programs may put up at once, which a folder
// opened only for reading can carry, and which goes with its process. The catalogue's lock uses
// them for its readers and for programs that wait. Not counted by the fault hooks.
int _lmark(HFILE file, int mark, bool on);
// Whether another open file description has put up mark on the file or folder.
bool _lmarked(HFILE file, int mark);

// Files read from any thread, as fingerprints are read on a pool of threads: plain descriptors of
// the host-file table (hostfiles.h) for host paths, apart from the handles above, which belong to
// the program's one thread. Each open and each read counts towards the fault hooks as one of its
// kind; a failed one sets errno EIO. Return what open and pread do.
int _lhostopen(const std::string& hostPath, int posixFlags);
ssize_t _lhostread(int fd, void* buffer, size_t count, off_t offset);
