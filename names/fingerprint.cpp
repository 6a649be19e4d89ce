/*
 * Hashes the contents of regular files with 128-bit XXH3, several files at a time, and gives for
 * each path a fingerprint or the reason there is none. Worker threads draw indexes from one shared
 * counter, read their files block by block through a replaceable reader and write only to the
 * result slots they drew. A file is examined by name, once opened and again after its last read,
 * and a digest is given only when these looks agree. Progress counts are shared under a mutex, and
 * cancellation is polled before each read and each file.
 */
#include "names/fingerprint.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace names {
namespace {

struct StateDeleter {
  void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
};
using HashState = std::unique_ptr<XXH3_state_t, StateDeleter>;

class Posix final : public FileReader {
 public:
  int LookAt(const std::string& path, struct stat* info) override {
    // A symbolic link is reported as itself, not as its target, so the regular-file test in
    // HashOneFile turns it away.
    return ::fstatat(AT_FDCWD, path.c_str(), info, AT_SYMLINK_NOFOLLOW);
  }
  int OpenToRead(const std::string& path) override {
    return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  }
  int LookAtOpen(int fd, struct stat* info) override { return ::fstat(fd, info); }
  ssize_t ReadAt(int fd, void* buffer, std::size_t count, off_t offset) override {
    return ::pread(fd, buffer, count, offset);
  }
  int Close(int fd) override { return ::close(fd); }
};

// Null stands for the host's own reader. The pointer is not owned: a reader set here must outlive
// every batch that may use it.
std::atomic<FileReader*> reader_in_use{nullptr};

// Closes the descriptor through the same reader that opened it, even if another reader is set
// meanwhile. A negative descriptor, from a failed open, is not closed.
class FileDescriptor {
 public:
  FileDescriptor(FileReader& files, int fd) : files_(files), fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) files_.Close(fd_);
  }
  int get() const { return fd_; }

 private:
  FileReader& files_;
  int fd_;
};

std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

FingerprintResult Failure(int error) { return {FingerprintStatus::Failed, error, {}}; }
FingerprintResult Outcome(FingerprintStatus status) { return {status, 0, {}}; }

// The errno for a file that is not a regular one.
int NotRegularError(mode_t mode) {
  // The same error that opening a link with O_NOFOLLOW gives, so a link reads alike whichever step
  // meets it.
  if (S_ISLNK(mode)) return ELOOP;
  if (S_ISDIR(mode)) return EISDIR;
  return EINVAL;
}

bool Cancelled(const HashOptions& options) {
  return options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed);
}

// The batch's counts, handed to the progress callback one call at a time.
class ProgressCounter {
 public:
  // Keeps a reference to the callback inside options, so options must outlive the counter.
  ProgressCounter(const HashOptions& options, std::size_t files_total)
      : callback_(options.progress) {
    counts_.files_total = files_total;
  }
  void Add(std::uint64_t bytes, std::size_t files) {
    if (!callback_) return;
    // Held during the callback too, so calls never overlap and the counts never go backwards; a
    // slow callback holds up the other threads.
    std::lock_guard lock(mutex_);
    counts_.bytes_done += bytes;
    counts_.files_done += files;
    callback_(counts_);
  }

 private:
  const std::function<void(const HashProgress&)>& callback_;
  std::mutex mutex_;
  HashProgress counts_;
};

// Reads and hashes one file with the thread's own buffer and hash state.
FingerprintResult HashOneFile(const std::string& path, std::span<char> buffer, XXH3_state_t* state,
                              const HashOptions& options, ProgressCounter& progress) {
  FileReader& files = CurrentFileReader();
  // The name is looked at first so that a FIFO or a device is never opened at all.
  struct stat seen {};
  if (files.LookAt(path, &seen) != 0) return Failure(errno);
  if (!S_ISREG(seen.st_mode)) return Failure(NotRegularError(seen.st_mode));

  // O_NONBLOCK: should the name have become a FIFO since, the open returns at once.
  const FileDescriptor file(files, files.OpenToRead(path));
  if (file.get() < 0) return Failure(errno);
  struct stat before {};
  if (files.LookAtOpen(file.get(), &before) != 0) return Failure(errno);
  if (!S_ISREG(before.st_mode)) return Failure(NotRegularError(before.st_mode));
  // Another file may have taken the name between the look and the open; device and inode together
  // tell.
  if (before.st_dev != seen.st_dev || before.st_ino != seen.st_ino) return Outcome(FingerprintStatus::Changed);
  ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);  // a hint only: its failure changes nothing

  if (XXH3_128bits_reset(state) != XXH_OK) return Failure(ENOMEM);
  std::uint64_t total = 0;
  for (;;) {
    if (Cancelled(options)) return Outcome(FingerprintStatus::Cancelled);
    // Reading at offset total makes a short read harmless: the next one carries on where it ended,
    // and only 0 bytes means the end.
    const ssize_t got = files.ReadAt(file.get(), buffer.data(), buffer.size(), static_cast<off_t>(total));
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failure(errno);
    }
    if (got == 0) break;
    XXH3_128bits_update(state, buffer.data(), static_cast<std::size_t>(got));
    total += static_cast<std::uint64_t>(got);
    progress.Add(static_cast<std::uint64_t>(got), 0);
  }

  struct stat after {};
  if (files.LookAtOpen(file.get(), &after) != 0) return Failure(errno);
  // A file of 10 bytes that grows to 12 while being read gives total 12 against 10, so it is
  // Changed. A rewrite of equal length shows in the times; ctime also catches an mtime that was
  // set back.
  if (total != static_cast<std::uint64_t>(before.st_size) || after.st_size != before.st_size ||
      !SameTime(after.st_mtim, before.st_mtim) || !SameTime(after.st_ctim, before.st_ctim)) {
    return Outcome(FingerprintStatus::Changed);
  }
  const XXH128_hash_t digest = XXH3_128bits_digest(state);
  FingerprintResult result{FingerprintStatus::Done, 0, {}};
  result.fingerprint.size = total;
  result.fingerprint.mtime_ns = Nanoseconds(before.st_mtim);
  result.fingerprint.hash = {digest.high64, digest.low64};
  return result;
}

// One thread's share of a batch: the files whose turn it takes from next.
void HashShare(std::span<const std::string> paths, std::span<FingerprintResult> results,
               std::atomic<std::size_t>& next, const HashOptions& options, ProgressCounter& progress) {
  // A block of 0 bytes would make every read return 0, which looks like the end of the file.
  const std::size_t block = options.block_bytes == 0 ? 1 : options.block_bytes;
  const std::unique_ptr<char[]> buffer(new char[block]);
  const HashState state(XXH3_createState());
  // Each index is handed out once, so the slots need no lock. With 3 paths and 2 threads, 0 to 2
  // are files, and 3 and 4 end the two loops.
  for (std::size_t i = next++; i < paths.size(); i = next++) {
    if (!state) {
      results[i] = Failure(ENOMEM);
    } else if (Cancelled(options)) {
      results[i] = Outcome(FingerprintStatus::Cancelled);
    } else {
      results[i] = HashOneFile(paths[i], {buffer.get(), block}, state.get(), options, progress);
    }
    // Failed and cancelled files count as well, so files_done reaches files_total in every batch
    // that runs to its end.
    progress.Add(0, 1);
  }
}

}  // namespace

FileReader& HostFileReader() {
  static Posix posix;
  return posix;
}

FileReader& CurrentFileReader() {
  FileReader* set = reader_in_use.load(std::memory_order_acquire);
  return set ? *set : HostFileReader();
}

void SetFileReader(FileReader* reader) { reader_in_use.store(reader, std::memory_order_release); }

std::string ContentHash::Hex() const {
  // Two halves of 16 digits, padded with zeros, and the closing NUL.
  char text[33];
  std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(high),
                static_cast<unsigned long long>(low));
  return text;
}

FingerprintResult FingerprintFile(const std::string& path, const HashOptions& options) {
  std::vector<FingerprintResult> results = FingerprintFiles(std::span(&path, 1), HashOptions{
      .threads = 1, .block_bytes = options.block_bytes, .progress = options.progress, .cancel = options.cancel});
  return results.front();
}

std::vector<FingerprintResult> FingerprintFiles(std::span<const std::string> paths, const HashOptions& options) {
  std::vector<FingerprintResult> results(paths.size());
  if (paths.empty()) return results;
  unsigned threads = options.threads != 0 ? options.threads : std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the number is not known.
  if (threads == 0) threads = 1;
  if (threads > paths.size()) threads = static_cast<unsigned>(paths.size());

  ProgressCounter progress(options, paths.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> pool;
  pool.reserve(threads - 1);
  for (unsigned t = 1; t < threads; ++t) {
    pool.emplace_back([&] { HashShare(paths, results, next, options, progress); });
  }
  HashShare(paths, results, next, options, progress);  // the calling thread takes a share too
  // The threads refer to results, next and progress, so they must end before this function
  // returns. Since pool is declared last, it is also destroyed, and so joined, first if starting a
  // thread throws.
  pool.clear();                                         // joins
  return results;
}

}  // namespace names
