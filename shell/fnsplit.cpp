/*
 * Peels drive and then folder off the front of a shrinking view, so that the extension dot is
 * sought in the last component only: "\A.B\C" has no extension.
 */
#include "shell/fnsplit.h"

#include <algorithm>

#include "platform/kernel/lstr.h"

std::string_view fnsplit(std::string_view filespec, defform& parts) {
  const std::size_t first = filespec.find_first_not_of(' ');
  filespec = first == std::string_view::npos ? std::string_view() : filespec.substr(first);
  // For an all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, which keeps the
  // view empty.
  filespec = filespec.substr(0, filespec.find_last_not_of(' ') + 1);

  std::string_view drive;
  if (filespec.size() >= 2 && filespec[1] == ':') {
    drive = filespec.substr(0, 2);
    filespec.remove_prefix(2);
  }

  std::string_view dir;
  const std::size_t slash = filespec.find_last_of("\\/");
  if (slash != std::string_view::npos) {
    dir = filespec.substr(0, slash + 1);
    filespec.remove_prefix(slash + 1);
  }

  std::string_view name = filespec, ext;
  // "A.B.C" gives A.B and .C here, whereas FileNameToRecord splits at the first dot.
  const std::size_t dot = filespec.rfind('.');
  if (dot != std::string_view::npos) {
    name = filespec.substr(0, dot);
    ext = filespec.substr(dot);
  }

  lstrcpyn(parts.drive, drive);
  lstrcpyn(parts.dir, dir);
  lstrcpyn(parts.name, name);
  lstrcpyn(parts.ext, ext);
  return name;
}
