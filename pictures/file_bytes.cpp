#include "pictures/file_bytes.h"

#include <sys/stat.h>

#include <cerrno>

#include "names/fingerprint.h"

namespace pictures {
namespace {

// Pictures are opened and read through the same calls as the fingerprints of their bytes, so that
// a test's replacement of those calls (a fault, a file that cannot be read) reaches them too, and
// the rule of what may be opened is the one the fingerprints keep.
class OpenFile {
 public:
  OpenFile(names::FileReader& files, int fd) : files_(files), fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) files_.Close(fd_);
  }
  int get() const { return fd_; }

 private:
  names::FileReader& files_;
  int fd_;
};

int NotRegularError(mode_t mode) {
  if (S_ISLNK(mode)) return ELOOP;
  if (S_ISDIR(mode)) return EISDIR;
  return EINVAL;
}

// Opens the regular file at path, or says why not in `error`: the name is looked at without
// following a link first, so that a FIFO or a device is never opened, and the file opened must be
// the one looked at.
int OpenRegular(names::FileReader& files, const std::string& path, struct stat& opened, int& error) {
  struct stat seen {};
  if (files.LookAt(path, &seen) != 0) {
    error = errno;
    return -1;
  }
  if (!S_ISREG(seen.st_mode)) {
    error = NotRegularError(seen.st_mode);
    return -1;
  }
  const int fd = files.OpenToRead(path);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (files.LookAtOpen(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != seen.st_dev ||
      opened.st_ino != seen.st_ino) {
    error = S_ISREG(opened.st_mode) ? ESTALE : NotRegularError(opened.st_mode);
    files.Close(fd);
    return -1;
  }
  return fd;
}

// Reads bytes [from, bytes.size()) of the file, from that position on; false on a read error
// (errno set). A file that ends sooner leaves bytes shorter.
bool ReadInto(names::FileReader& files, int fd, std::vector<std::uint8_t>& bytes, std::size_t from) {
  std::size_t done = from;
  while (done < bytes.size()) {
    const ssize_t got = files.ReadAt(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;  // the file shrank since
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return true;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, std::size_t limit,
                                                       std::uint64_t max_file_bytes) {
  names::FileReader& files = names::CurrentFileReader();
  struct stat opened {};
  int error = 0;
  const OpenFile file(files, OpenRegular(files, path, opened, error));
  if (file.get() < 0) return std::nullopt;
  const auto size = static_cast<std::uint64_t>(opened.st_size);
  if (size > max_file_bytes) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size < limit ? size : limit));
  if (!ReadInto(files, file.get(), bytes, 0)) return std::nullopt;
  return bytes;
}

WholeFile ReadWholeFile(const std::string& path, std::uint64_t max_file_bytes, std::size_t start_bytes,
                        const std::function<bool(std::span<const std::uint8_t>)>& wanted) {
  WholeFile result;
  names::FileReader& files = names::CurrentFileReader();
  struct stat before {};
  const OpenFile file(files, OpenRegular(files, path, before, result.error));
  if (file.get() < 0) return result;
  const auto size = static_cast<std::uint64_t>(before.st_size);
  if (size > max_file_bytes) {
    result.passed = true;
    return result;
  }
  result.bytes.resize(static_cast<std::size_t>(size < start_bytes ? size : start_bytes));
  if (!ReadInto(files, file.get(), result.bytes, 0)) {
    result.error = errno;
    return result;
  }
  if (!wanted(result.bytes)) {
    result.passed = true;
    result.bytes.clear();
    return result;
  }
  const std::size_t start = result.bytes.size();
  result.bytes.resize(static_cast<std::size_t>(size));
  if (!ReadInto(files, file.get(), result.bytes, start)) {
    result.error = errno;
    return result;
  }
  // One more byte would mean the file grew while it was read.
  std::uint8_t extra = 0;
  ssize_t more = 0;
  do more = files.ReadAt(file.get(), &extra, 1, static_cast<off_t>(size)); while (more < 0 && errno == EINTR);
  struct stat after {};
  if (files.LookAtOpen(file.get(), &after) != 0) {
    result.error = errno;
    return result;
  }
  if (more != 0 || result.bytes.size() != size || after.st_size != before.st_size ||
      !SameTime(after.st_mtim, before.st_mtim) || !SameTime(after.st_ctim, before.st_ctim)) {
    result.changed = true;
  }
  result.mtime_ns = static_cast<std::int64_t>(before.st_mtim.tv_sec) * 1'000'000'000 + before.st_mtim.tv_nsec;
  return result;
}

}  // namespace pictures
