#include "cli/import_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr std::string_view kTempPrefix = ".tavrolin-import-";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kBlock = 1u << 20;

bool IsTempName(std::string_view name) {
  return name.size() > kTempPrefix.size() + kTempSuffix.size() && name.substr(0, kTempPrefix.size()) == kTempPrefix &&
         name.substr(name.size() - kTempSuffix.size()) == kTempSuffix;
}

// Removes the temporary files in folder that no running import holds: each writer keeps a lock
// on its file, which the system drops when the writer dies.
int RemoveLeftovers(int folder) {
  int removed = 0;
  int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return 0;
  DIR* dir = fdopendir(listed);
  if (!dir) {
    close(listed);
    return 0;
  }
  std::vector<std::string> stale;
  while (dirent* entry = readdir(dir)) {
    if (IsTempName(entry->d_name)) stale.emplace_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : stale) {
    int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        unlinkat(folder, name.c_str(), 0) == 0) {
      ++removed;
    }
    close(fd);
  }
  return removed;
}

// Writes all of size bytes, or fails with errno set.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Gives the temporary file its final name, never replacing one. A file system without renameat2's
// flag gets the same from a hard link and the removal of the temporary name.
int PlaceNoReplace(int folder, const std::string& temp, const std::string& name) {
  if (renameat2(folder, temp.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (linkat(folder, temp.c_str(), folder, name.c_str(), 0) != 0) return errno;
  unlinkat(folder, temp.c_str(), 0);
  return 0;
}

// A temporary file being written: removed when it goes out of scope without being placed.
class TempFile {
 public:
  explicit TempFile(int folder) : folder_(folder) {
    static std::atomic<unsigned> next{0};
    for (int tries = 0; tries < 100; ++tries) {
      name_ = std::string(kTempPrefix) + std::to_string(getpid()) + "-" + std::to_string(next++) +
              std::string(kTempSuffix);
      fd_ = openat(folder, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
      error_ = errno;
    } else if (flock(fd_, LOCK_EX) != 0) {
      error_ = errno;
    }
  }
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    if (!placed_ && fd_ >= 0) unlinkat(folder_, name_.c_str(), 0);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  int error() const { return error_; }
  const std::string& name() const { return name_; }
  void Placed() { placed_ = true; }

 private:
  int folder_;
  int fd_ = -1;
  int error_ = 0;
  std::string name_;
  bool placed_ = false;
};

}  // namespace

DestTree::DestTree(std::string dest, bool create) : dest_(std::move(dest)), create_(create) {
  while (dest_.size() > 1 && dest_.back() == '/') dest_.pop_back();
}

DestTree::~DestTree() {
  for (auto& [path, fd] : folders_) {
    if (fd >= 0) close(fd);
  }
}

std::string DestTree::FolderPath(const std::string& folder) const {
  return folder.empty() ? dest_ : dest_ + "/" + folder;
}

std::string DestTree::PathOf(const std::string& folder, const std::string& name) const {
  return FolderPath(folder) + "/" + name;
}

int DestTree::OpenBelow(int parent, const std::string& name, int* error) {
  int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) return fd;
  if (errno == ENOENT && create_) {
    if (mkdirat(parent, name.c_str(), 0777) == 0) {
      // The new folder's entry is made durable before anything is placed in it.
      if (fsync(parent) != 0) {
        *error = errno;
        return -2;
      }
    } else if (errno != EEXIST) {
      *error = errno;
      return -2;
    }
    fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return fd;
  }
  if (errno == ENOENT && !create_) return -1;
  *error = errno;
  // With O_DIRECTORY a link is refused as ENOTDIR, as a file in the folder's place is: they are
  // told apart, as the user mends them differently.
  struct stat status {};
  if ((*error == ENOTDIR || *error == ELOOP) && fstatat(parent, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    *error = S_ISLNK(status.st_mode) ? ELOOP : ENOTDIR;
  }
  return -2;
}

int DestTree::Folder(const std::string& folder, int* error) {
  *error = 0;
  if (auto known = folders_.find(folder); known != folders_.end()) {
    return known->second;
  }
  int fd = -1;
  if (folder.empty()) {
    // DEST itself, as the user named it; made when missing, its parent must be there.
    fd = open(dest_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create_ && mkdir(dest_.c_str(), 0777) == 0) {
      // DEST's own entry is made durable in its parent, as every folder made below it is.
      const std::string::size_type slash = dest_.rfind('/');
      const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : dest_.substr(0, slash);
      if (int up = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); up >= 0) {
        fsync(up);
        close(up);
      }
      fd = open(dest_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0) {
      if (errno == ENOENT && !create_) {
        fd = -1;
      } else {
        *error = errno;
        fd = -2;
      }
    }
  } else {
    std::string::size_type slash = folder.rfind('/');
    const std::string parentPath = slash == std::string::npos ? "" : folder.substr(0, slash);
    const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    int parent = Folder(parentPath, error);
    if (parent == -2) return -2;
    fd = parent == -1 ? -1 : OpenBelow(parent, name, error);
  }
  if (fd >= 0 && create_) leftovers_ += RemoveLeftovers(fd);
  if (fd != -2) folders_[folder] = fd;
  return fd;
}

Slot LookAt(int folder, const std::string& name, const std::string& path, const names::Fingerprint& wanted,
            names::Fingerprint* there) {
  if (folder == -1) return Slot::Free;
  struct stat status {};
  if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? Slot::Free : Slot::Taken;
  }
  if (!S_ISREG(status.st_mode) || static_cast<std::uint64_t>(status.st_size) != wanted.size) return Slot::Taken;
  names::FingerprintResult read = names::FingerprintFile(path);
  if (read.status != names::FingerprintStatus::Done) return Slot::Taken;
  if (read.fingerprint.size != wanted.size || !(read.fingerprint.hash == wanted.hash)) return Slot::Taken;
  if (there) *there = read.fingerprint;
  return Slot::Same;
}

CopyResult CopyVerified(const std::string& source, const names::Fingerprint& expected, int folder,
                        const std::string& folderPath, const std::string& name,
                        const std::function<void(std::uint64_t)>& bytes) {
  CopyResult result;
  // The card is opened for reading only, and never written or touched in any way.
  int in = open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) {
    result.error = errno;
    return result;
  }
  struct stat status {};
  if (fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
    result.error = errno != 0 ? errno : EINVAL;
    close(in);
    return result;
  }
  TempFile temp(folder);
  if (temp.error() != 0) {
    result.error = temp.error();
    close(in);
    return result;
  }
  std::vector<char> buffer(kBlock);
  for (;;) {
    ssize_t got = read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.error = errno;
      break;
    }
    if (got == 0) break;
    if (!WriteAll(temp.fd(), buffer.data(), static_cast<std::size_t>(got))) {
      result.error = errno;
      break;
    }
    if (bytes) bytes(static_cast<std::uint64_t>(got));
  }
  close(in);
  if (result.error != 0) return result;

  // The copy keeps the time the camera gave the picture, and is on the disk before it is read back.
  const timespec times[2] = {status.st_atim, status.st_mtim};
  if (futimens(temp.fd(), times) != 0 || fsync(temp.fd()) != 0) {
    result.error = errno;
    return result;
  }
  // Dropping the cached pages makes the reading back come from the disk, not from memory.
  posix_fadvise(temp.fd(), 0, 0, POSIX_FADV_DONTNEED);
  names::FingerprintResult back = names::FingerprintFile(folderPath + "/" + temp.name());
  if (back.status != names::FingerprintStatus::Done) {
    result.error = back.error != 0 ? back.error : EIO;
    return result;
  }
  if (back.fingerprint.size != expected.size || !(back.fingerprint.hash == expected.hash)) {
    result.mismatch = true;
    return result;
  }
  result.error = PlaceNoReplace(folder, temp.name(), name);
  if (result.error != 0) return result;
  temp.Placed();
  // The new name is durable before the copy is catalogued.
  if (fsync(folder) != 0) {
    result.error = errno;
    // The file is whole and verified under its name; only its name may not be durable yet. It
    // is not catalogued, and the next import finds it there and catalogues it then.
    return result;
  }
  result.copy = back.fingerprint;
  return result;
}
