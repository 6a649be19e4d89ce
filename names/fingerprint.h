#pragma once
// What tells one file's content from another's: its size, its modification time and an XXH3-128
// hash of its bytes (Debian's libxxhash). A file is read once, start to end, in large blocks.
//
// Only regular files are read. The name is looked at without following a symbolic link and then
// opened with O_NOFOLLOW | O_NONBLOCK, and the opened file must be the one looked at: a link
// fails with ELOOP, a folder with EISDIR, and a FIFO, socket or device with EINVAL before it is
// ever opened, so that nothing can block on a FIFO or wake a device. Once open, the file is
// checked again (it may have been swapped for a FIFO in between; the open then could not block).
//
// A file that changes while it is read (a camera still writing it, a copy under way) is not given
// a fingerprint that matches none of its states: when the bytes read differ in number from its
// size, or its size, modification time or change time moved during the read, the result says
// Changed. A change that keeps the size and lands within one tick of the file system's clock can
// pass unseen; nothing short of reading twice would see it.

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace names {

struct ContentHash {
  std::uint64_t high = 0;  // XXH128_hash_t's high64 and low64
  std::uint64_t low = 0;
  // 32 lower-case hex digits, high half first: the canonical (big-endian) form that xxhsum prints.
  std::string Hex() const;
  friend bool operator==(const ContentHash&, const ContentHash&) = default;
};

struct Fingerprint {
  std::uint64_t size = 0;      // bytes, all of them hashed
  std::int64_t mtime_ns = 0;   // modification time, nanoseconds since 1970 (UTC)
  ContentHash hash;
  friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

enum class FingerprintStatus {
  Done,       // fingerprint holds the file's
  Failed,     // error holds the errno of the step that failed
  Changed,    // the file changed while it was read; reading it again may succeed
  Cancelled,  // cancel was set before the file was read to its end
};

struct FingerprintResult {
  FingerprintStatus status = FingerprintStatus::Failed;
  int error = 0;  // Failed only: ENOENT, EACCES, ELOOP (a link), EISDIR, EINVAL (not a regular
                  // file), EIO, ...
  Fingerprint fingerprint;  // Done only
};

// How fingerprints reach the files: the host's own calls, unless the program hands them others
// (the house hands them its host-file table, through which tests fail or refuse any call). Each
// returns what the POSIX call would, with errno set on failure, and may be called from any thread.
class FileReader {
 public:
  virtual ~FileReader() = default;
  virtual int LookAt(const std::string& path, struct stat* info) = 0;  // lstat
  // open(O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
  virtual int OpenToRead(const std::string& path) = 0;
  virtual int LookAtOpen(int fd, struct stat* info) = 0;                                 // fstat
  virtual ssize_t ReadAt(int fd, void* buffer, std::size_t count, off_t offset) = 0;  // pread
  virtual int Close(int fd) = 0;
};

// The host's own calls.
FileReader& HostFileReader();
// The calls in use: HostFileReader() unless another was set.
FileReader& CurrentFileReader();
// Sets the calls that fingerprints use from now on (nullptr: the host's own). The caller keeps
// ownership; set it while no batch is being hashed.
void SetFileReader(FileReader* reader);

// How far a batch has got: files finished (whatever their result) and bytes read so far.
struct HashProgress {
  std::size_t files_done = 0;
  std::size_t files_total = 0;
  std::uint64_t bytes_done = 0;
};

struct HashOptions {
  // Worker threads; 0 for std::thread::hardware_concurrency(). Never more than there are files.
  unsigned threads = 0;
  // The size of each read; each thread has one buffer of it.
  std::size_t block_bytes = 1u << 20;
  // Called after every block read and every file finished, one call at a time, from the workers'
  // threads (a window must hand it on to its own thread). Counts never go down from one call to
  // the next. May be empty.
  std::function<void(const HashProgress&)> progress = {};
  // When set (by any thread), each file stops at its next block and the files not yet started
  // are not opened: they all come back Cancelled. May be null.
  const std::atomic<bool>* cancel = nullptr;
};

// The fingerprint of the regular file at path, or why there is none. options.threads is not
// used; progress is called after each block with files_total 1.
FingerprintResult FingerprintFile(const std::string& path, const HashOptions& options = {});

// The fingerprints of every file in paths, hashed on a pool of threads, each file read once by one
// thread; the results are in the order of paths. Returns when every file has its result.
std::vector<FingerprintResult> FingerprintFiles(std::span<const std::string> paths,
                                                const HashOptions& options = {});

}  // namespace names
