/*
 * Calls that change something are counted by Go before they reach the real file, then noted in
 * memory as not yet on disk. Bytes are tracked per inode and names per path, so a rename moves a
 * name without touching contents. Sync and SyncFolder move noted changes into the durable state
 * and leave the real files alone, which already show them. Once the power is gone, calls other
 * than Close fail until Reboot rebuilds the real files from the durable state and the chosen
 * survivors.
 */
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

#include "platform/kernel/faults.h"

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

// With crashAfter 2, changes 1 and 2 pass; the third raises the count to 3, which cuts the power.
// Later calls return before counting, so the count stays at 3.
bool CrashFiles::Go() {
  if (crashed_) return false;
  // Taken before the increment, so the change now being counted is not among those made before the
  // fault.
  if (faultAt_ < 0 && faults::FaultFired()) faultAt_ = changes_;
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

// The bytes now in the real file become the flushed ones, so this must run before a truncation or
// rename. Callers first make sure that the file exists, since a missing one would be read as
// empty.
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
  // The old bytes stay in flushed, so losing this change brings them back.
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
  // Read before Go, which may set crashed_: it tells the write cut short from calls made after the
  // power went.
  const bool powered = !crashed_;
  auto file = open_.find(fd);
  const auto record = [&](std::size_t size, bool inFlight) {
    Inode& inode = inodes_[static_cast<std::size_t>(file->second)];
    Change change{{Pending::Kind::Write, inode.name, changes_}, offset, std::string(static_cast<const char*>(buffer), size)};
    change.pending.pieces = PiecesOf(offset, size);
    change.pending.inFlight = inFlight;
    inode.unflushed.push_back(std::move(change));
  };
  if (!Go()) {
    // The power went during this call: the program never sees it end, and the disk may have
    // taken any of its pieces.
    if (powered && count > 0 && file != open_.end()) record(count, true);
    return Fail();
  }
  const ssize_t put = real_.WriteAt(fd, buffer, count, offset);
  if (put > 0 && file != open_.end()) record(static_cast<std::size_t>(put), false);
  return put;
}

int CrashFiles::PiecesOf(off_t offset, std::size_t size) {
  if (size == 0) return 1;
  // 30 bytes at offset 500 end at 529, so 529 / 512 - 500 / 512 + 1 = 2 pieces.
  const off_t last = offset + static_cast<off_t>(size) - 1;
  return static_cast<int>(last / kSectorBytes - offset / kSectorBytes + 1);
}

CrashFiles::Pending CrashFiles::PieceOf(const Change& change, int piece) {
  Pending pending = change.pending;
  pending.piece = piece;
  return pending;
}

void CrashFiles::Apply(const Change& change, std::string& bytes, const Survivors* keep) {
  if (change.pending.kind == Pending::Kind::Empty) {
    if (!keep || (*keep)(change.pending)) bytes.clear();
    return;
  }
  const off_t end = change.offset + static_cast<off_t>(change.bytes.size());
  for (int piece = 0; piece < change.pending.pieces; ++piece) {
    if (keep && !(*keep)(PieceOf(change, piece))) continue;
    // Piece 0 of 30 bytes at offset 500 covers 500 to 512; piece 1 covers 512 to 530 and is copied
    // from byte 12 of the write.
    const off_t sector = change.offset / kSectorBytes + piece;
    const off_t from = std::max(change.offset, sector * kSectorBytes);
    const off_t to = std::min(end, (sector + 1) * kSectorBytes);
    if (to <= from) continue;
    // A piece kept beyond the current end leaves zeros in the gap, as when only piece 1 reaches an
    // empty file.
    if (bytes.size() < static_cast<std::size_t>(to)) bytes.resize(static_cast<std::size_t>(to), '\0');
    bytes.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from),
                  change.bytes, static_cast<std::size_t>(from - change.offset), static_cast<std::size_t>(to - from));
  }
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
  // Applied oldest first, so the later write wins where two overlap.
  for (const Change& change : inode.unflushed) Apply(change, inode.flushed, nullptr);
  inode.unflushed.clear();
  // A flushed new file exists on disk: its creation, and the folder changes journalled before it.
  for (std::size_t i = 0; i < folderChanges_.size(); ++i) {
    // Renames journalled after the creation stay pending. The loop must stop here because the
    // flush erases entries from the list it walks.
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
  // Looked up before the rename, while the bytes can still be read under the old path. Anything
  // but a regular file gets -1 and is renamed without being journalled.
  const int inode = IsRegularFile(from) || live_.count(from) ? Adopt(from) : -1;
  if (!Go()) return Fail();
  const int result = real_.Rename(from, to);
  if (result != 0 || inode < 0) return result;
  live_.erase(from);
  // durable_ is left as it was, so until the folder changes are flushed a crash can still undo the
  // rename.
  live_[to] = inode;
  inodes_[static_cast<std::size_t>(inode)].name = BaseName(to);
  folderChanges_.push_back({{Pending::Kind::Rename, BaseName(to), changes_}, from, to, inode});
  return 0;
}

// One journal serves all folders, so a flush of any folder makes every pending folder change
// durable.
int CrashFiles::SyncFolder(const std::string& /*hostFolder*/) {
  if (!Go()) return Fail();
  FlushFolderChanges(folderChanges_.size());
  return 0;
}

std::vector<CrashFiles::Pending> CrashFiles::Unflushed() const {
  std::vector<Pending> all;
  for (const Inode& inode : inodes_) {
    for (const Change& change : inode.unflushed) {
      for (int piece = 0; piece < change.pending.pieces; ++piece) all.push_back(PieceOf(change, piece));
    }
  }
  for (const FolderChange& change : folderChanges_) all.push_back(change.pending);
  // Collected file by file; change numbers are unique, so sorting restores the order in which the
  // changes were made.
  std::sort(all.begin(), all.end(), [](const Pending& a, const Pending& b) {
    return a.number != b.number ? a.number < b.number : a.piece < b.piece;
  });
  return all;
}

void CrashFiles::Reboot(const Survivors& survivors) {
  // The folders: the journal keeps a first run of its changes.
  std::map<std::string, int> names = durable_;
  // The first change refused ends the run: later ones may depend on it, as a rename does on the
  // creation before it.
  for (const FolderChange& change : folderChanges_) {
    if (!survivors(change.pending)) break;
    if (!change.from.empty()) names.erase(change.from);
    names[change.to] = change.inode;
  }

  // The bytes: what was flushed, and each unflushed change, or piece of a write, that the disk
  // happened to keep.
  std::map<int, std::string> contents;
  for (const auto& [path, inode] : names) {
    const Inode& file = inodes_[static_cast<std::size_t>(inode)];
    std::string bytes = file.flushed;
    for (const Change& change : file.unflushed) Apply(change, bytes, &survivors);
    contents[inode] = std::move(bytes);
  }

  // The real files become what the disk holds.
  std::set<std::string> paths;
  for (const auto& [path, inode] : live_) paths.insert(path);
  for (const auto& [path, inode] : durable_) paths.insert(path);
  // Passing names count too: after creating a and renaming it to b, a is found only here, yet it
  // must be written if just the creation survived.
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
  // Must follow the clearing, or Adopt would return the old inodes. Descriptors opened before the
  // reboot are no longer tracked.
  for (const auto& [path, inode] : names) Adopt(path);
  crashed_ = false;
  crashAfter_ = -1;
}
