#pragma once
// The catalogue a command works on, opened through StartUp as the window program opens it: the
// configuration is read from both INI files and the store takes its lock on the catalogue, so a
// second program on the same catalogue is turned away by the store's message.

#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "store/FCP.h"

class OpenCatalogue {
 public:
  // home: a host folder that stands in for the configured home directory, or nothing. It is taken
  // literally, down to the store's own file names: a folder named "a\\b" or "H1" is the one opened,
  // never "a/b" or "h1". An INI file that is ignored (not a regular file, too large, unreadable)
  // is named once on notes as "tavrolin-cli: ignoring PATH: REASON". access: Read for the
  // commands that only look, which then create and change nothing.
  OpenCatalogue(const std::optional<std::string>& home, std::ostream& notes, FcpAccess access = FcpAccess::Write);
  // As above, with the notes on standard error.
  explicit OpenCatalogue(const std::optional<std::string>& home, FcpAccess access = FcpAccess::Write);
  // Closes the store, also after a failed opening, which may have held files open.
  ~OpenCatalogue();
  OpenCatalogue(const OpenCatalogue&) = delete;
  OpenCatalogue& operator=(const OpenCatalogue&) = delete;

  // Whether the store opened; when not, its message has been shown.
  bool opened() const { return result_ == 0; }

 private:
  std::set<std::string, std::less<>> ignored_;  // INI files already named on notes
  int result_ = 1;
};

// An absolute host folder for dir, relative to the working folder, without a trailing "/", so that
// the catalogue's paths built from it name the folder meant whatever the drive map says. Nothing
// else is changed: "." and ".." stay for the system to follow, as it would for any other program.
std::string HostFolder(std::string_view dir);
