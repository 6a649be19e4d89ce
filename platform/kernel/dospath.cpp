#include "platform/kernel/dospath.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "platform/kernel/profile.h"

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UserHome() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

// The map is made on first use, so a program that never resets it still sees the user's home.
std::map<char, std::string>& Drives() {
  static std::map<char, std::string> drives;
  static bool made = false;
  if (!made) {
    made = true;
    drives = {{'C', UserHome()}, {'Z', "/"}};
  }
  return drives;
}

std::string& LiteralFolder() {
  static std::string folder;
  return folder;
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

// The entry of folder whose name equals component without regard to case; the first in byte order
// when several do, so the choice never depends on the order the folder lists them in.
std::optional<std::string> FindIgnoringCase(const std::string& folder, std::string_view component) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (SameIgnoringCase(name, component) && (!best || name < *best)) best = std::string(name);
  }
  closedir(dir);
  return best;
}

// Joins the components of relative to base, each looked up as described in the header. Once a
// component matches nothing, the rest cannot exist either and is appended as given.
std::string Resolve(std::string base, std::string_view relative) {
  bool lookingUp = true;
  std::string::size_type start = 0;
  while (start <= relative.size()) {
    std::string::size_type end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    std::string_view component = relative.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    std::string name(component);
    if (lookingUp && component != "." && component != "..") {
      std::string exact = base.empty() ? name : (base.back() == '/' ? base + name : base + "/" + name);
      if (!Exists(exact)) {
        std::optional<std::string> found = FindIgnoringCase(base, component);
        if (found) name = *found; else lookingUp = false;
      }
    }
    if (!base.empty() && base.back() != '/') base += '/';
    base += name;
  }
  if (!relative.empty() && relative.back() == '/' && (base.empty() || base.back() != '/')) base += '/';
  return base;
}

}  // namespace

void ResetDriveMap() {
  Drives() = {{'C', UserHome()}, {'Z', "/"}};
}

void SetDriveFolder(char letter, std::string hostFolder) {
  char drive = Upper(letter);
  if (drive < 'A' || drive > 'Z') return;
  if (hostFolder.empty()) {
    Drives().erase(drive);
  } else {
    Drives()[drive] = std::move(hostFolder);
  }
}

void LoadDriveMap(LPCSTR iniPath) {
  // With no key, the profile service lists the section's keys, each terminated, ending in "\0\0".
  std::vector<char> keys(8192);
  int length = GetPrivateProfileString("Drives", nullptr, "", keys.data(), static_cast<int>(keys.size()), iniPath);
  for (int at = 0; at < length && keys[at] != '\0';) {
    std::string key(&keys[at]);
    at += static_cast<int>(key.size()) + 1;
    if (key.size() != 1) continue;
    char folder[4096];
    GetPrivateProfileString("Drives", key.c_str(), "", folder, sizeof folder, iniPath);
    // An empty value takes the letter away, so a user can hide Z: (the whole machine) if wanted.
    SetDriveFolder(key[0], folder);
  }
}

std::optional<std::string> DriveFolder(char letter) {
  auto found = Drives().find(Upper(letter));
  if (found == Drives().end()) return std::nullopt;
  return found->second;
}

std::string MappedDrives() {
  std::string letters;
  for (const auto& [letter, folder] : Drives()) letters += letter;
  return letters;
}

void SetLiteralHostFolder(std::string hostFolder) { LiteralFolder() = std::move(hostFolder); }

std::optional<std::string> HostPath(std::string_view dosPath) {
  if (const std::string& literal = LiteralFolder(); !literal.empty() && dosPath.starts_with(literal)) {
    std::string rest(dosPath.substr(literal.size()));
    if (rest.empty()) return literal;
    if (literal.back() == '/' || rest.front() == '\\' || rest.front() == '/') {
      std::replace(rest.begin(), rest.end(), '\\', '/');
      return Resolve(literal, rest);
    }
  }

  std::string path(dosPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty()) return std::string();

  if (dosPath.front() == '/') return Resolve("/", std::string_view(path).substr(1));

  std::string root;
  std::string_view rest = path;
  if (path.size() >= 2 && path[1] == ':' && Upper(path[0]) >= 'A' && Upper(path[0]) <= 'Z') {
    std::optional<std::string> folder = DriveFolder(path[0]);
    if (!folder) return std::nullopt;
    root = *folder;
    rest.remove_prefix(2);
  } else if (path.front() == '/') {
    // "\a\b" as the program builds it: on drive C:.
    std::optional<std::string> folder = DriveFolder('C');
    if (!folder) return std::nullopt;
    root = *folder;
  } else {
    return Resolve("", rest);
  }
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  if (rest.empty()) return root;
  return Resolve(root, rest);
}
