/*
 * Peels drive and directory off the front of a file specification, splits the rest at its last
 * dot, and copies each part into its field.
 */
#include "app/fnsplit.h"

#include <algorithm>

namespace {

// Copies text into field, cut to the field's width less its terminator.
template <std::size_t N>
void Take(char (&field)[N], std::string_view text) {
  text = text.substr(0, N - 1);
  std::copy(text.begin(), text.end(), field);
  field[text.size()] = '\0';
}

}  // namespace

std::string_view fnsplit(std::string_view filespec, defform& parts) {
  const std::size_t first = filespec.find_first_not_of(' ');
  filespec = first == std::string_view::npos ? std::string_view() : filespec.substr(first);
  // On an all-blank text npos + 1 wraps to 0, leaving it empty.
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
  // The dot stays with the extension: "a.b.c" gives "a.b" and ".c".
  const std::size_t dot = filespec.rfind('.');
  if (dot != std::string_view::npos) {
    name = filespec.substr(0, dot);
    ext = filespec.substr(dot);
  }

  Take(parts.drive, drive);
  Take(parts.dir, dir);
  Take(parts.name, name);
  Take(parts.ext, ext);
  // Unlike parts.name this is uncut, and it views the caller's text.
  return name;
}
