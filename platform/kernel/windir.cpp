/*
 * Builds the configuration folder's path from the environment, or from the user's password entry
 * when HOME is unset or empty, and copies it out whole or not at all.
 */
#include "platform/kernel/windir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string ConfigFolder() {
  // The XDG rules: a relative $XDG_CONFIG_HOME is to be ignored.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
    return std::string(config) + "/tavrolin";
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* entry = getpwuid(getuid());
    home = entry ? entry->pw_dir : nullptr;
  }
  if (!home || !*home) return {};
  std::string folder = std::string(home) + "/.config/tavrolin";
  return folder;
}

}  // namespace

UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
  std::string folder = ConfigFolder();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  // The terminator counts: a folder of 20 characters with size 20 returns 21, so a result of size
  // or more means nothing was copied.
  if (!buffer || folder.size() + 1 > size) return static_cast<UINT>(folder.size() + 1);
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return static_cast<UINT>(folder.size());
}
