/*
 * Tells the program's own files by name alone and its home folder by file identity; IsHomeFile
 * knows nothing of the folder, which the caller must check separately.
 */
#include "shell/homefiles.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/kernel/dospath.h"

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

std::string_view LastComponent(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

bool IsHomeFile(std::string_view name, std::string_view helpFile) {
  constexpr std::string_view kStorePrefix = "compfile.";
  // The name must go on after the prefix: "COMPFILE.DAT" matches, "compfile." alone does not.
  if (name.size() > kStorePrefix.size() && SameLetters(name.substr(0, kStorePrefix.size()), kStorePrefix)) return true;
  if (SameLetters(name, "TAVRO.INI")) return true;
  const std::string_view help = LastComponent(helpFile);
  // A help path that ends in a slash has an empty last component, which matches nothing.
  return !help.empty() && SameLetters(name, help);
}

bool IsHomeFolder(const std::string& folder, const std::string& homedir) {
  const std::optional<std::string> shown = HostPath(folder);
  const std::optional<std::string> home = HostPath(homedir);
  if (!shown || !home) return false;
  std::error_code error;
  // Two spellings of one folder, or a symbolic link to it, match; a failed comparison counts as a
  // different folder.
  return std::filesystem::equivalent(*shown, *home, error) && !error;
}
