#include "store/detail/readertable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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
