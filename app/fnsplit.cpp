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

std::string_view fnsplit(std::string_view spec, defform& parts) {
  const std::size_t first = spec.find_first_not_of(' ');
  spec = first == std::string_view::npos ? std::string_view() : spec.substr(first);
  spec = spec.substr(0, spec.find_last_not_of(' ') + 1);

  std::string_view drive;
  if (spec.size() >= 2 && spec[1] == ':') {
    drive = spec.substr(0, 2);
    spec.remove_prefix(2);
  }

  std::string_view dir;
  const std::size_t slash = spec.find_last_of("\\/");
  if (slash != std::string_view::npos) {
    dir = spec.substr(0, slash + 1);
    spec.remove_prefix(slash + 1);
  }

  std::string_view name = spec, ext;
  const std::size_t dot = spec.rfind('.');
  if (dot != std::string_view::npos) {
    name = spec.substr(0, dot);
    ext = spec.substr(dot);
  }

  Take(parts.drive, drive);
  Take(parts.dir, dir);
  Take(parts.name, name);
  Take(parts.ext, ext);
  return name;
}
