#pragma once
// The catalogue a command works on, opened through StartUp as the window program opens it: the
// configuration is read from both INI files and the store takes its lock on the catalogue, so a
// second program on the same catalogue is turned away by the store's message.

#include <optional>
#include <string>
#include <string_view>

#include "store/FCP.h"

class OpenCatalogue {
 public:
  // home: a host folder that stands in for the configured home directory, or nothing.
  // access: Read for the commands that only look, which then need no write permission.
  explicit OpenCatalogue(const std::optional<std::string>& home, FcpAccess access = FcpAccess::Write);
  // Closes the store, also after a failed opening, which may have held files open.
  ~OpenCatalogue();
  OpenCatalogue(const OpenCatalogue&) = delete;
  OpenCatalogue& operator=(const OpenCatalogue&) = delete;

  // Whether the store opened; when not, its message has been shown.
  bool opened() const { return result_ == 0; }

 private:
  int result_;
};

// An absolute host folder for dir, relative to the working folder, without a trailing "/", so that
// the catalogue's paths built from it name the folder meant whatever the drive map says.
std::string HostFolder(std::string_view dir);
