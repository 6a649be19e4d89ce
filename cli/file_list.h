#pragma once
// The files a command of add or check is given, in order: each argument as given, the regular
// files under a folder argument (with -r), and for the argument "-" the paths on standard input,
// one a line or NUL-terminated (with -0, as find -print0 writes them); of all of them, those that
// --exclude leaves out are passed over.

#include <cstdint>
#include <sys/stat.h>

#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/exclusion.h"
#include "cli/folder_walk.h"

// What one stat of a path found, so that a path is looked at once: its kind, or the errno of the
// failed call.
struct PathStatus {
  int error = 0;
  mode_t mode = 0;
  std::uint64_t size = 0;  // a regular file's, in bytes
};
PathStatus StatusOf(const std::string& path);

struct InputOptions {
  bool recursive = false;  // take the files under a folder (-r)
  WalkOptions walk;        // which of them (-L, --hidden)
  bool nul = false;        // standard input holds NUL-terminated paths (-0)
  std::vector<std::string> exclude = {};  // the globs of --exclude (exclusion.h), for every path
};

// The first of args that names a folder, when they may not (without -r): a folder is never an
// entry, so that is a mistake in the arguments, found before anything is opened.
std::optional<std::string> FolderAmong(const std::vector<std::string>& args, const InputOptions& options);

class FileList {
 public:
  // Problems with folders and standard input are written to err as they are met.
  FileList(std::vector<std::string> args, InputOptions options, std::istream& in, std::ostream& err);
  ~FileList();
  FileList(const FileList&) = delete;  // the walk's options point at exclusion_
  FileList& operator=(const FileList&) = delete;

  // The next path, or false when there are no more. A path need not name an existing file: the
  // catalogue holds names, and the file may be gone from the card already.
  bool Next(std::string& path);
  // What the list learnt of the path that Next gave last when it looked at it (to tell a folder),
  // else nothing.
  const std::optional<PathStatus>& status() const { return status_; }

  // Whether something given could not be read in full: a folder, standard input, or a folder on
  // standard input without -r. Each was reported on err.
  bool failed() const { return failed_; }

 private:
  std::vector<std::string> args_;
  InputOptions options_;
  std::istream& in_;
  std::ostream& err_;
  std::size_t nextArg_ = 0;
  bool reading_ = false;  // between "-" and the end of standard input
  std::unique_ptr<FolderWalk> walk_;
  std::size_t belowWalk_ = 0;  // where a path of the walk goes on below its folder
  Exclusion exclusion_;
  bool failed_ = false;
  std::optional<PathStatus> status_;
  // Standard input read a block at a time, not a character at a time; next_ is where the
  // lines not yet given start.
  std::string block_;
  std::size_t next_ = 0;
  bool ended_ = false;  // the last block has been read
  bool ReadLine(std::string& line);
};
