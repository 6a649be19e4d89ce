/*
 * Sorts the globs once by whether they hold a "/", then tests a folder against the name globs
 * alone and a file against both lists.
 */
#include "cli/exclusion.h"

#include <fnmatch.h>

namespace {

bool Matches(const std::string& glob, std::string_view text) {
  const std::string subject(text);  // fnmatch needs its terminator
  // With no flags, "*" and "?" match a "/" and also a leading dot.
  return fnmatch(glob.c_str(), subject.c_str(), 0) == 0;
}

}  // namespace

Exclusion::Exclusion(std::vector<std::string> globs) {
  for (std::string& glob : globs) {
    (glob.find('/') == std::string::npos ? names_ : paths_).push_back(std::move(glob));
  }
}

bool Exclusion::MatchesName(std::string_view name) const {
  for (const std::string& glob : names_) {
    if (Matches(glob, name)) return true;
  }
  return false;
}

bool Exclusion::ExcludesFolder(std::string_view name) const { return MatchesName(name); }

bool Exclusion::ExcludesFile(std::string_view below) const {
  for (const std::string& glob : paths_) {
    if (Matches(glob, below)) return true;
  }
  // The folders between were left out already, before they were read.
  const std::size_t slash = below.rfind('/');
  // For "DCIM/100/a.tmp" the last slash is at 8, so "a.tmp" is tested.
  return MatchesName(slash == std::string_view::npos ? below : below.substr(slash + 1));
}
