#pragma once
// The files that --exclude GLOB leaves out of add and check. A GLOB (fnmatch(3): *, ?, [...]) is
// matched one of two ways:
// - without a "/", against a name: the file's own, and under a folder given with -r the name of
//   every folder between that folder and the file, so that "*.tmp" leaves out a kind of file and
//   ".thumbnails" or "@eaDir" a whole folder, which is then not even read;
// - with a "/", against a whole path: under a folder given with -r the file's path below that
//   folder ("DCIM/1*/*.THM"), otherwise the path as it was given; "*" and "?" match "/" too.
// The folders that lead to a folder given with -r, or to a file given, never count, so that
// "tmp*" leaves out temporary files and not everything under /tmp.

#include <string>
#include <string_view>
#include <vector>

class Exclusion {
 public:
  Exclusion() = default;
  explicit Exclusion(std::vector<std::string> globs);

  // Whether a folder met under a folder given with -r is left out, with all that it holds.
  bool ExcludesFolder(std::string_view name) const;

  // Whether a file is left out by its name or its path; below is its path under the folder given
  // with -r, or the path as given. The folders between are the walk's to leave out (above).
  bool ExcludesFile(std::string_view below) const;

 private:
  bool MatchesName(std::string_view name) const;

  std::vector<std::string> names_;  // the globs without a "/"
  std::vector<std::string> paths_;  // the globs with one
};
