#include "cli/folder_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/escaping.h"
#include "cli/exclusion.h"
#include "platform/kernel/hostfiles.h"

namespace {

unsigned char TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return DT_REG;
  if (S_ISDIR(mode)) return DT_DIR;
  if (S_ISLNK(mode)) return DT_LNK;
  return DT_UNKNOWN;  // anything else is no file to take
}

// The first 8 bytes of name as a number that orders as the bytes do (a shorter name is padded
// with zeros, and sorts first as it does as a string).
std::uint64_t SortPrefix(const char* name) {
  std::uint64_t prefix = 0;
  int i = 0;
  for (; i < 8 && name[i] != '\0'; ++i) prefix = prefix << 8 | static_cast<unsigned char>(name[i]);
  return i == 0 ? 0 : prefix << (8 * (8 - i));  // a shift by all 64 bits would be undefined
}

// folder/name into path, whose memory is reused from one file to the next.
void Join(const std::string& folder, const std::string& name, std::string& path) {
  path.assign(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
}

std::string Joined(const std::string& folder, const std::string& name) {
  std::string path;
  Join(folder, name, path);
  return path;
}

}  // namespace

FolderWalk::FolderWalk(std::string root, WalkOptions options, std::ostream& err) : options_(options), err_(err) {
  // The root is followed even when it is a link, as the user named it.
  int fd = CurrentHostFiles().OpenFolder(root);
  if (fd < 0) {
    Problem(root, "cannot read folder", errno);
    return;
  }
  Enter(fd, std::move(root));
}

FolderWalk::~FolderWalk() {
  for (Level& level : levels_) CurrentHostFiles().Close(level.fd);
}

void FolderWalk::Problem(const std::string& path, const char* what, int error) {
  err_ << "tavrolin-cli: " << what << ' ' << Escaped(path) << ": " << std::strerror(error) << '\n' << std::flush;
  failed_ = true;
}

void FolderWalk::Enter(int fd, std::string path) {
  HostFiles& host = CurrentHostFiles();
  struct stat status {};
  std::vector<HostFiles::FolderEntry> names;
  const bool looked = host.StatOpen(fd, &status) == 0;
  const int listed = !looked || host.ListFolder(fd, &names) == 0 ? 0 : errno;  // what cut the listing short
  if (!looked || (listed != 0 && names.empty())) {
    Problem(path, "cannot read folder", looked ? listed : errno);
    host.Close(fd);
    return;
  }
  Level level{fd, std::move(path), {}, 0, status.st_dev, status.st_ino};
  for (HostFiles::FolderEntry& entry : names) {
    if (entry.name[0] == '.' && !options_.hidden) continue;
    const std::uint64_t prefix = SortPrefix(entry.name.c_str());
    level.entries.push_back({prefix, std::move(entry.name), entry.type});
  }
  if (listed != 0) Problem(level.path, "cannot read folder", listed);
  // Names of one folder mostly differ within their first 8 bytes (a camera's counter), so those,
  // compared as one number, decide most comparisons without a call to compare the strings.
  std::sort(level.entries.begin(), level.entries.end(), [](const Entry& a, const Entry& b) {
    return a.prefix != b.prefix ? a.prefix < b.prefix : a.name < b.name;
  });
  levels_.push_back(std::move(level));
}

bool FolderWalk::Next(std::string& path) {
  while (!levels_.empty()) {
    Level& level = levels_.back();
    if (level.next == level.entries.size()) {
      CurrentHostFiles().Close(level.fd);
      levels_.pop_back();
      continue;
    }
    const Entry& entry = level.entries[level.next++];
    const int folderFd = level.fd;
    HostFiles& host = CurrentHostFiles();
    unsigned char type = entry.type;
    struct stat status {};
    if (type == DT_UNKNOWN) {  // a file system that does not tell the type in its listing
      if (host.StatAt(folderFd, entry.name, &status, false) != 0) continue;
      type = TypeOf(status.st_mode);
    }
    bool linked = false;
    if (type == DT_LNK) {
      if (host.StatAt(folderFd, entry.name, &status, true) != 0) continue;  // leads nowhere
      type = TypeOf(status.st_mode);
      linked = true;
    }
    if (type == DT_REG) {
      Join(level.path, entry.name, path);
      return true;
    }
    if (type != DT_DIR || (linked && !options_.follow)) continue;
    if (options_.exclude && options_.exclude->ExcludesFolder(entry.name)) continue;

    std::string folder = Joined(level.path, entry.name);
    if (linked) {
      // A link may lead back to a folder that is being walked: following it would never end.
      auto ancestor = std::find_if(levels_.begin(), levels_.end(), [&](const Level& open) {
        return open.device == status.st_dev && open.inode == status.st_ino;
      });
      if (ancestor != levels_.end()) {
        err_ << "tavrolin-cli: not following " << Escaped(folder) << ": it leads back to "
             << Escaped(ancestor->path) << '\n' << std::flush;
        continue;
      }
    }
    // Without the link option a folder is opened only if it still is one, not a link put in its place.
    int fd = host.OpenFolderAt(folderFd, entry.name, linked);
    if (fd < 0) {
      Problem(folder, "cannot read folder", errno);
      continue;
    }
    Enter(fd, std::move(folder));  // may move levels_, so level is not used after this
  }
  return false;
}
