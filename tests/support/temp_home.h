#pragma once
// A fresh, empty home folder for one test: $HOME and $XDG_CONFIG_HOME point into it, the drive map
// is back to C: = that home and Z: = "/", and everything is removed again afterwards.

#include <filesystem>
#include <string>
#include <vector>

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  // The home folder itself (drive C:).
  const std::filesystem::path& path() const { return root_; }
  // A host path inside it.
  std::string host(const std::string& relative) const;
  // Makes the folder (and its parents) and returns its host path.
  std::string mkdir(const std::string& relative) const;
  // Writes bytes into a file (making its folder) and returns its host path.
  std::string write(const std::string& relative, const std::string& bytes) const;
  // The whole content of a file; empty when it does not exist.
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;

 private:
  std::filesystem::path root_;
  std::string oldHome_, oldConfig_, oldCache_;
  bool hadHome_ = false, hadConfig_ = false, hadCache_ = false;
};
