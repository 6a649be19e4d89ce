/*
 * Gives a test its own folder under the system's temporary one and points three environment
 * variables at it until destruction. The constructor saves the old values before overwriting them,
 * so nested homes must end in reverse order. The drive map is reset after each change of the
 * environment.
 */
#include "tests/support/temp_home.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/kernel/dospath.h"

namespace fs = std::filesystem;

TempHome::TempHome() {
  std::string pattern = (fs::temp_directory_path() / "tavrolin-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  // The flags tell a variable that was unset from one set to an empty string.
  if (const char* h = std::getenv("HOME")) hadHome_ = true, oldHome_ = h;
  if (const char* c = std::getenv("XDG_CONFIG_HOME")) hadConfig_ = true, oldConfig_ = c;
  if (const char* c = std::getenv("XDG_CACHE_HOME")) hadCache_ = true, oldCache_ = c;
  setenv("HOME", root_.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root_ / ".config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root_ / ".cache").c_str(), 1);
  ResetDriveMap();
}

TempHome::~TempHome() {
  if (hadHome_) setenv("HOME", oldHome_.c_str(), 1); else unsetenv("HOME");
  if (hadConfig_) setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
  if (hadCache_) setenv("XDG_CACHE_HOME", oldCache_.c_str(), 1); else unsetenv("XDG_CACHE_HOME");
  ResetDriveMap();
  std::error_code ignored;
  // A test may have taken rights away from the root, which would stop the removal. Errors are
  // dropped because a destructor must not throw.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

// Here and in the helpers below, a relative with a leading slash would replace root_ instead of
// extending it.
std::string TempHome::host(const std::string& relative) const { return (root_ / relative).string(); }

std::string TempHome::mkdir(const std::string& relative) const {
  fs::create_directories(root_ / relative);
  return host(relative);
}

std::string TempHome::write(const std::string& relative, const std::string& bytes) const {
  fs::path file = root_ / relative;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  return file.string();
}

std::string TempHome::read(const std::string& relative) const {
  std::ifstream in(root_ / relative, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool TempHome::exists(const std::string& relative) const { return fs::exists(root_ / relative); }
