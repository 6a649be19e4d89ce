/*
 * Gives the fuzz targets folders, files and a counting message box; the count and the folder list
 * last for the whole process.
 */
#include "fuzz/targets/fuzz_check.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/kernel/msgbox.h"

namespace {
long shown = 0;
}

long QuietMessageBoxes() { return shown; }

void InstallQuietMessageBoxes() {
  SetMessageBoxService([](const MessageBoxCall&) {
    ++shown;
    return IDOK;
  });
}

std::string FuzzFolder(const char* name) {
  // Built before the exit handler is registered, so it is destroyed only after that handler has
  // used it.
  static std::vector<std::string> folders;
  std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/tavrolin-fuzz-" + name + "-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  // The fuzzer ends its runs through exit(), which takes the folders away again.
  if (folders.empty()) std::atexit([] {
    std::error_code ignored;
    for (const std::string& folder : folders) std::filesystem::remove_all(folder, ignored);
  });
  folders.push_back(pattern);
  return pattern;
}

void PlaceFile(const std::string& path, const std::optional<std::string>& bytes) {
  // Unlinking first means a descriptor or mapping still on the old file keeps its old bytes.
  unlink(path.c_str());
  if (!bytes) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << *bytes;
}
