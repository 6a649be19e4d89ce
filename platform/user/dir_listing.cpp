#include "platform/user/internal/dir_listing.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/kernel/dospath.h"
#include "platform/kernel/hostfiles.h"
#include "platform/user/internal/text.h"
#include "platform/user/messages.h"

namespace user_internal {

namespace {

// A glob of "*" and "?" over one part of a name, letters folded. Iterative, with one point to
// return to after the last "*", so it runs in linear time on ordinary patterns.
bool Glob(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(text[t]))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::size_t LastSeparator(std::string_view path) {
  std::size_t at = path.find_last_of("\\/");
  if (at == std::string_view::npos && path.size() >= 2 && path[1] == ':') at = 1;
  return at;
}

// Whether the folder part of a pattern is the root of its drive: nothing but separators after
// the drive letter (a host path "/" counts as the root too).
bool IsDriveRoot(std::string_view folder) {
  if (folder.size() >= 2 && folder[1] == ':') folder.remove_prefix(2);
  else if (folder.empty()) return false;  // the working folder: it has a parent
  return folder.find_first_not_of("\\/") == std::string_view::npos;
}

void SortRows(std::vector<ListRow>::iterator first, std::vector<ListRow>::iterator last) {
  std::stable_sort(first, last, [](const ListRow& a, const ListRow& b) { return CompareListText(a.text, b.text) < 0; });
}

}  // namespace

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  std::size_t patternDot = pattern.rfind('.');
  if (patternDot == std::string_view::npos) return Glob(pattern, name);
  std::size_t nameDot = name.rfind('.');
  std::string_view base = nameDot == std::string_view::npos ? name : name.substr(0, nameDot);
  std::string_view extension = nameDot == std::string_view::npos ? std::string_view() : name.substr(nameDot + 1);
  return Glob(pattern.substr(0, patternDot), base) && Glob(pattern.substr(patternDot + 1), extension);
}

std::vector<ListRow> DirectoryRows(unsigned attributes, std::string_view dosPattern) {
  std::vector<ListRow> rows;
  bool wantFiles = !(attributes & DDL_EXCLUSIVE);
  bool wantFolders = attributes & DDL_DIRECTORY;
  bool wantDrives = attributes & DDL_DRIVES;

  if (wantFiles || wantFolders) {
    std::size_t separator = LastSeparator(dosPattern);
    std::string_view folder = separator == std::string_view::npos ? std::string_view() : dosPattern.substr(0, separator + 1);
    std::string_view pattern = separator == std::string_view::npos ? dosPattern : dosPattern.substr(separator + 1);
    if (pattern.empty()) pattern = "*.*";
    std::optional<std::string> host = folder.empty() ? std::optional<std::string>(".") : HostPath(folder);
    // Read through the host-file table, as the store's files are, so that tests can refuse it.
    HostFiles& files = CurrentHostFiles();
    const int fd = host ? files.OpenFolder(host->empty() ? "." : *host) : -1;
    if (fd >= 0) {
      std::vector<HostFiles::FolderEntry> entries;
      files.ListFolder(fd, &entries);  // a listing cut short shows what was read
      std::vector<ListRow> folders;
      for (const HostFiles::FolderEntry& entry : entries) {
        const std::string& name = entry.name;
        if (name.empty() || name[0] == '.') continue;
        unsigned char type = entry.type;
        if (type == DT_LNK || type == DT_UNKNOWN) {  // a link counts as what it leads to
          struct stat info {};
          type = files.StatAt(fd, name, &info, true) != 0 ? DT_UNKNOWN
                 : S_ISDIR(info.st_mode)                ? DT_DIR
                 : S_ISREG(info.st_mode)                ? DT_REG
                                                        : DT_UNKNOWN;
        }
        if (wantFolders && type == DT_DIR) {
          folders.push_back(ListRow{"[" + name + "]", name, 0});
        } else if (wantFiles && type == DT_REG && MatchesDosPattern(pattern, name)) {
          rows.push_back(ListRow{name, name, 0});
        }
      }
      files.Close(fd);
      SortRows(rows.begin(), rows.end());
      SortRows(folders.begin(), folders.end());
      if (wantFolders && !IsDriveRoot(folder)) rows.push_back(ListRow{"[..]", "..", 0});
      std::move(folders.begin(), folders.end(), std::back_inserter(rows));
    }
  }
  if (wantDrives) {
    for (char letter : MappedDrives()) {
      char lower = static_cast<char>(letter - 'A' + 'a');
      rows.push_back(ListRow{std::string("[-") + lower + "-]", std::string(1, letter) + ":", 0});
    }
  }
  return rows;
}

}  // namespace user_internal
