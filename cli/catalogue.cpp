#include "cli/catalogue.h"

#include <filesystem>
#include <iostream>

#include "platform/kernel/dospath.h"
#include "platform/kernel/profile.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "store/full_catalogue.h"

namespace {

int Open(const std::optional<std::string>& home, FcpAccess access) {
  // Set before the first path is built from it, and kept until the store is closed, since every
  // command's file calls go through it.
  SetLiteralHostFolder(home.value_or(std::string()));
  if (StartUp(home ? home->c_str() : nullptr, access) != 0) return 1;
  // The full names and fingerprints beside the 8.3 files: without them a command would answer
  // for full names from half the catalogue, so a damaged companion store stops it, after the
  // store's message that names it. The 8.3 files are untouched either way.
  const StoreStatus opened = fullcat::Open(Homedir, access);
  ShowStatus(hwnd, opened);
  return opened.ok() ? 0 : 1;
}

}  // namespace

OpenCatalogue::OpenCatalogue(const std::optional<std::string>& home, std::ostream& notes, FcpAccess access) {
  // StartUp reads each INI file once per key: the same file is named only the first time. The
  // handler is taken away again however StartUp ends, since it refers to this object.
  struct Handler {
    Handler(std::set<std::string, std::less<>>& ignored, std::ostream& notes) {
      SetProfileProblemHandler([&ignored, &notes](std::string_view hostPath, std::string_view reason) {
        if (!ignored.emplace(hostPath).second) return;
        notes << "tavrolin-cli: ignoring " << hostPath << ": " << reason << '\n' << std::flush;
      });
    }
    ~Handler() { SetProfileProblemHandler({}); }
  } handler(ignored_, notes);
  result_ = Open(home, access);
}

OpenCatalogue::OpenCatalogue(const std::optional<std::string>& home, FcpAccess access)
    : OpenCatalogue(home, std::cerr, access) {}

OpenCatalogue::~OpenCatalogue() {
  if (fullcat::IsOpen()) fullcat::Close();
  Fcpquit();
  SetLiteralHostFolder(std::string());
}

std::string HostFolder(std::string_view dir) {
  std::string folder = std::filesystem::absolute(std::filesystem::path(dir)).string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}
