#include "cli/catalogue.h"

#include <filesystem>

#include "app/TAVROLIN.h"
#include "store/FCP.h"

OpenCatalogue::OpenCatalogue(const std::optional<std::string>& home)
    : result_(home ? StartUp(home->c_str()) : StartUp()) {}

OpenCatalogue::~OpenCatalogue() { Fcpquit(); }

std::string HostFolder(std::string_view dir) {
  std::string folder = std::filesystem::absolute(std::filesystem::path(dir)).lexically_normal().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}
