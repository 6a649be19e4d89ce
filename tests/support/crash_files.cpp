#include "tests/support/crash_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

CrashFiles::CrashFiles(long crashAfter) : crashAfter_(crashAfter), real_(PosixHostFiles()), installed_(*this) {}

CrashFiles::~CrashFiles() = default;

bool CrashFiles::Go() {
  if (crashed_) return false;
  ++changes_;
  if (crashAfter_ >= 0 && changes_ > crashAfter_) {
    crashed_ = true;
    return false;
  }
  return true;
}

int CrashFiles::Fail() {
  errno = EIO;
  return -1;
}

int CrashFiles::Adopt(const std::string& hostPath) {
  auto known = live_.find(hostPath);
  if (known != live_.end()) return known->second;
  inodes_.push_back(Inode{ReadWhole(hostPath), {}, BaseName(hostPath)});
  const int inode = static_cast<int>(inodes_.size()) - 1;
  live_[hostPath] = durable_[hostPath] = inode;
  return inode;
}

void CrashFiles::FlushFolderChanges(std::size_t upTo) {
  upTo = std::min(upTo, folderChanges_.size());
  for (std::size_t i = 0; i < upTo; ++i) {
    const FolderChange& change = folderChanges_[i];
    if (!change.from.empty()) durable_.erase(change.from);
    durable_[change.to] = change.inode;
  }
  folderChanges_.erase(folderChanges_.begin(), folderChanges_.begin() + static_cast<long>(upTo));
}

int CrashFiles::Open(const std::string& hostPath, int posixFlags, mode_t mode) {
  if (crashed_) return Fail();
  const bool exists = live_.count(hostPath) > 0 || IsRegularFile(hostPath);
  if (!exists && (posixFlags & O_CREAT)) {
    if (!Go()) return Fail();
    const int fd = real_.Open(hostPath, posixFlags, mode);
    if (fd < 0) return fd;
    inodes_.push_back(Inode{"", {}, BaseName(hostPath)});
    const int inode = static_cast<int>(inodes_.size()) - 1;
    live_[hostPath] = inode;
    folderChanges_.push_back({{Pending::Kind::Create, BaseName(hostPath), changes_}, "", hostPath, inode});
    open_[fd] = inode;
    return fd;
  }
  if (!exists) return real_.Open(hostPath, posixFlags, mode);
  const int inode = Adopt(hostPath);
  if (posixFlags & O_TRUNC) {
    if (!Go()) return Fail();
    const int fd = real_.Open(hostPath, posixFlags, mode);
    if (fd < 0) return fd;
    inodes_[inode].unflushed.push_back({{Pending::Kind::Empty, inodes_[inode].name, changes_}, 0, ""});
    open_[fd] = inode;
    return fd;
  }
  const int fd = real_.Open(hostPath, posixFlags, mode);
  if (fd >= 0) open_[fd] = inode;
  return fd;
}

ssize_t CrashFiles::ReadAt(int fd, void* buffer, size_t count, off_t offset) {
  if (crashed_) return Fail();
  return real_.ReadAt(fd, buffer, count, offset);
}

ssize_t CrashFiles::WriteAt(int fd, const void* buffer, size_t count, off_t offset) {
  if (!Go()) return Fail();
  const ssize_t put = real_.WriteAt(fd, buffer, count, offset);
  auto file = open_.find(fd);
  if (put > 0 && file != open_.end()) {
    Inode& inode = inodes_[static_cast<std::size_t>(file->second)];
    inode.unflushed.push_back({{Pending::Kind::Write, inode.name, changes_},
                               offset,
                               std::string(static_cast<const char*>(buffer), static_cast<std::size_t>(put))});
  }
  return put;
}

off_t CrashFiles::Size(int fd) {
  if (crashed_) return Fail();
  return real_.Size(fd);
}

int CrashFiles::Sync(int fd) {
  if (!Go()) return Fail();
  auto file = open_.find(fd);
  if (file == open_.end()) return 0;
  Inode& inode = inodes_[static_cast<std::size_t>(file->second)];
  for (const Change& change : inode.unflushed) {
    if (change.pending.kind == Pending::Kind::Empty) {
      inode.flushed.clear();
      continue;
    }
    const auto end = static_cast<std::size_t>(change.offset) + change.bytes.size();
    if (inode.flushed.size() < end) inode.flushed.resize(end, '\0');
    inode.flushed.replace(static_cast<std::size_t>(change.offset), change.bytes.size(), change.bytes);
  }
  inode.unflushed.clear();
  // A flushed new file exists on disk: its creation, and the folder changes journalled before it.
  for (std::size_t i = 0; i < folderChanges_.size(); ++i) {
    if (folderChanges_[i].inode == file->second && folderChanges_[i].pending.kind == Pending::Kind::Create) {
      FlushFolderChanges(i + 1);
      break;
    }
  }
  return 0;
}

int CrashFiles::Lock(int fd) {
  if (crashed_) return Fail();
  return real_.Lock(fd);
}

int CrashFiles::Close(int fd) {
  open_.erase(fd);
  return real_.Close(fd);
}

int CrashFiles::Rename(const std::string& from, const std::string& to) {
  if (crashed_) return Fail();
  const int inode = IsRegularFile(from) || live_.count(from) ? Adopt(from) : -1;
  if (!Go()) return Fail();
  const int result = real_.Rename(from, to);
  if (result != 0 || inode < 0) return result;
  live_.erase(from);
  live_[to] = inode;
  inodes_[static_cast<std::size_t>(inode)].name = BaseName(to);
  folderChanges_.push_back({{Pending::Kind::Rename, BaseName(to), changes_}, from, to, inode});
  return 0;
}

int CrashFiles::SyncFolder(const std::string& /*hostFolder*/) {
  if (!Go()) return Fail();
  FlushFolderChanges(folderChanges_.size());
  return 0;
}

std::vector<CrashFiles::Pending> CrashFiles::Unflushed() const {
  std::vector<Pending> all;
  for (const Inode& inode : inodes_) {
    for (const Change& change : inode.unflushed) all.push_back(change.pending);
  }
  for (const FolderChange& change : folderChanges_) all.push_back(change.pending);
  std::sort(all.begin(), all.end(), [](const Pending& a, const Pending& b) { return a.number < b.number; });
  return all;
}

void CrashFiles::Reboot(const Survivors& survivors) {
  // The folders: the journal keeps a first run of its changes.
  std::map<std::string, int> names = durable_;
  for (const FolderChange& change : folderChanges_) {
    if (!survivors(change.pending)) break;
    if (!change.from.empty()) names.erase(change.from);
    names[change.to] = change.inode;
  }

  // The bytes: what was flushed, and each unflushed change that the disk happened to keep.
  std::map<int, std::string> contents;
  for (const auto& [path, inode] : names) {
    const Inode& file = inodes_[static_cast<std::size_t>(inode)];
    std::string bytes = file.flushed;
    for (const Change& change : file.unflushed) {
      if (!survivors(change.pending)) continue;
      if (change.pending.kind == Pending::Kind::Empty) {
        bytes.clear();
        continue;
      }
      const auto end = static_cast<std::size_t>(change.offset) + change.bytes.size();
      if (bytes.size() < end) bytes.resize(end, '\0');
      bytes.replace(static_cast<std::size_t>(change.offset), change.bytes.size(), change.bytes);
    }
    contents[inode] = std::move(bytes);
  }

  // The real files become what the disk holds.
  std::set<std::string> paths;
  for (const auto& [path, inode] : live_) paths.insert(path);
  for (const auto& [path, inode] : durable_) paths.insert(path);
  for (const FolderChange& change : folderChanges_) {
    if (!change.from.empty()) paths.insert(change.from);
    paths.insert(change.to);
  }
  for (const std::string& path : paths) {
    auto kept = names.find(path);
    if (kept == names.end()) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      continue;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents[kept->second];
  }

  // From here on the disk is as it now stands, all of it on disk.
  inodes_.clear();
  live_.clear();
  durable_.clear();
  folderChanges_.clear();
  open_.clear();
  for (const auto& [path, inode] : names) Adopt(path);
  crashed_ = false;
  crashAfter_ = -1;
}
