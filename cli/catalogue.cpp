#include "cli/catalogue.h"

#include <filesystem>

#include "app/TAVROLIN.h"
#include "store/FCP.h"

OpenCatalogue::OpenCatalogue(const std::optional<std::string>& home, FcpAccess access)
    : result_(StartUp(home ? home->c_str() : nullptr, access)) {}

OpenCatalogue::~OpenCatalogue() { Fcpquit(); }

std::string HostFolder(std::string_view dir) {
  std::string folder = std::filesystem::absolute(std::filesystem::path(dir)).lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}
