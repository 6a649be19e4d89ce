#include "store/detail/readertable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/kernel/hostfiles.h"

namespace {

// The folder exists (made now when missing), is a folder and not a link, is this user's, and no
// one else may write in it.
bool SafeFolder(const std::string& path, bool make) {
  if (make && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (PosixHostFiles().StatPath(path, &info, false) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::optional<std::string> CacheFolder() {
  // A relative $XDG_CACHE_HOME is to be ignored, as the XDG rules say.
  std::string base;
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/') {
    base = cache;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.cache";
  } else {
    return std::nullopt;
  }
  // The base folder may be shared as the user set it up; only ours must be the user's alone.
  if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  const std::string ours = base + "/tavrolin";
  if (!SafeFolder(ours, true)) return std::nullopt;
  return ours;
}

constexpr std::time_t kDay = 24 * 60 * 60;

// What a name in the cache folder is: one that ReaderCachePath gives ("table-DEV-INO.tbl" for the
// table, "looks-DEV-INO.lks" for the index of looks, both numbers in lower-case hex), one that
// ReaderTableMadePath gives for it ("table-DEV-INO.tbl.PID.new"), or another's.
enum class CachedKind { NotOurs, Table, Made };

// Takes a run of at least one of the characters that `is` accepts from the front of text.
template <typename Is>
bool TakeRun(std::string_view& text, Is is) {
  std::size_t n = 0;
  while (n < text.size() && is(text[n])) ++n;
  text.remove_prefix(n);
  return n > 0;
}

bool Take(std::string_view& text, std::string_view part) {
  if (!text.starts_with(part)) return false;
  text.remove_prefix(part.size());
  return true;
}

CachedKind KindOf(std::string_view name) {
  const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const bool table = Take(name, "table-");
  if (!table && !Take(name, "looks-")) return CachedKind::NotOurs;
  if (!TakeRun(name, hex) || !Take(name, "-") || !TakeRun(name, hex) || !Take(name, table ? ".tbl" : ".lks")) {
    return CachedKind::NotOurs;
  }
  if (name.empty()) return CachedKind::Table;
  if (Take(name, ".") && TakeRun(name, digit) && name == ".new") return CachedKind::Made;
  return CachedKind::NotOurs;
}

std::string FolderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> ReaderTablePath(const std::string& dataHostPath, unsigned long long* inode) {
  return ReaderCachePath(dataHostPath, "table", "tbl", inode);
}

std::optional<std::string> ReaderCachePath(const std::string& sourceHostPath, const char* kind, const char* extension,
                                           unsigned long long* inode) {
  struct stat data {};
  if (PosixHostFiles().StatPath(sourceHostPath, &data, false) != 0 || !S_ISREG(data.st_mode)) return std::nullopt;
  std::optional<std::string> folder = CacheFolder();
  if (!folder) return std::nullopt;
  char name[120];
  std::snprintf(name, sizeof name, "/%s-%llx-%llx.%s", kind, static_cast<unsigned long long>(data.st_dev),
                static_cast<unsigned long long>(data.st_ino), extension);
  *inode = static_cast<unsigned long long>(data.st_ino);
  return *folder + name;
}

std::string ReaderTableMadePath(const std::string& path) {
  return path + "." + std::to_string(static_cast<long long>(getpid())) + ".new";
}

void NoteReaderTableUsed(const std::string& path) {
  struct stat info {};
  if (PosixHostFiles().StatPath(path, &info, false) != 0 || !S_ISREG(info.st_mode)) return;
  if (std::time(nullptr) - info.st_mtime < kDay) return;
  // The mark is what tells a table in use from a stale one: without it, leave the folder alone.
  if (utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW) != 0) return;
  SweepReaderTables(path);
}

void SweepReaderTables(const std::string& path) {
  HostFiles& files = PosixHostFiles();
  const std::string folder = FolderOf(path);
  const std::string kept = path.substr(path.rfind('/') + 1);
  const int fd = files.OpenFolder(folder);
  if (fd < 0) return;
  std::vector<HostFiles::FolderEntry> entries;
  files.ListFolder(fd, &entries);  // what could be read is looked at
  const std::time_t now = std::time(nullptr);
  for (const HostFiles::FolderEntry& entry : entries) {
    const CachedKind kind = KindOf(entry.name);
    if (kind == CachedKind::NotOurs || entry.name == kept) continue;
    struct stat info {};
    if (files.StatAt(fd, entry.name, &info, false) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
    const std::time_t age = now - info.st_mtime;
    if (age > (kind == CachedKind::Table ? kUnusedDays * kDay : kDay)) files.Unlink(folder + "/" + entry.name);
  }
  files.Close(fd);
}
