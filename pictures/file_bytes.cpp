#include "pictures/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pictures {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

int NotRegularError(mode_t mode) {
  if (S_ISLNK(mode)) return ELOOP;
  if (S_ISDIR(mode)) return EISDIR;
  return EINVAL;
}

// Opens the regular file at path, or says why not in `error`.
int OpenRegular(const std::string& path, struct stat& opened, int& error) {
  struct stat seen {};
  if (::fstatat(AT_FDCWD, path.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
    error = errno;
    return -1;
  }
  if (!S_ISREG(seen.st_mode)) {
    error = NotRegularError(seen.st_mode);
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != seen.st_dev ||
      opened.st_ino != seen.st_ino) {
    error = S_ISREG(opened.st_mode) ? ESTALE : NotRegularError(opened.st_mode);
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads up to bytes.size() bytes; false on a read error (errno set).
bool ReadInto(int fd, std::vector<std::uint8_t>& bytes, std::size_t from) {
  std::size_t done = from;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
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
  struct stat opened {};
  int error = 0;
  const FileDescriptor file(OpenRegular(path, opened, error));
  if (file.get() < 0) return std::nullopt;
  const auto size = static_cast<std::uint64_t>(opened.st_size);
  if (size > max_file_bytes) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size < limit ? size : limit));
  if (!ReadInto(file.get(), bytes, 0)) return std::nullopt;
  return bytes;
}

WholeFile ReadWholeFile(const std::string& path, std::uint64_t max_file_bytes, std::size_t start_bytes,
                        const std::function<bool(std::span<const std::uint8_t>)>& wanted) {
  WholeFile result;
  struct stat before {};
  const FileDescriptor file(OpenRegular(path, before, result.error));
  if (file.get() < 0) return result;
  const auto size = static_cast<std::uint64_t>(before.st_size);
  if (size > max_file_bytes) {
    result.passed = true;
    return result;
  }
  result.bytes.resize(static_cast<std::size_t>(size < start_bytes ? size : start_bytes));
  if (!ReadInto(file.get(), result.bytes, 0)) {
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
  if (!ReadInto(file.get(), result.bytes, start)) {
    result.error = errno;
    return result;
  }
  // One more byte would mean the file grew while it was read.
  std::uint8_t extra = 0;
  ssize_t more = 0;
  do more = ::read(file.get(), &extra, 1); while (more < 0 && errno == EINTR);
  struct stat after {};
  if (::fstat(file.get(), &after) != 0) {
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
