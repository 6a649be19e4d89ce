/*
 * Prepares the home folder and tells whether a start looks like the first. SetUpHome reads the INI
 * files, turns DOS paths into host paths through the drive map, makes the folder and copies the
 * help file into it, stopping at the first failure. FindInstalledHelpFile supplies a path that can
 * serve as its helpSource. SetUpHome and IsFirstStart both reset and reload the shared drive map,
 * so a call to either affects later HostPath results elsewhere.
 */
#include "setup/homesetup.h"

#include <fstream>
#include <optional>
#include <system_error>

#include "platform/kernel/dospath.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/windir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "TavroLin";
constexpr const char* kHelpName = "zekhelp.hlp";
constexpr const char* kDefaultHome = "C:\\tavro";  // StartUp's default for "homedir"

std::string ProfileString(const std::string& file, const char* key, const char* fallback) {
  std::string value(4096, '\0');
  // As StartUp reads each key: homedir empty is the default folder, never the root of drive C:.
  auto read = std::string_view(key) == "homedir" ? GetPrivateProfileSetting : GetPrivateProfileString;
  int length = read(kSection, key, fallback, value.data(), static_cast<int>(value.size()), file.c_str());
  value.resize(static_cast<std::size_t>(length));
  return value;
}

std::string WindowsDirectory() {
  std::string folder(4096, '\0');
  UINT length = GetWindowsDirectory(folder.data(), static_cast<UINT>(folder.size()));
  // A result as large as the buffer means the path did not fit, so it counts as unknown and
  // callers get "".
  if (length >= folder.size()) length = 0;
  folder.resize(length);
  return folder;
}

// Takes the result filled in so far, so the caller still sees the steps done and the paths found
// before the failure.
SetupResult Failed(SetupResult result, std::string why) {
  result.ok = false;
  result.error = std::move(why);
  return result;
}

// Copies source to target through a file beside it, renamed into place once it is whole.
std::optional<std::string> CopyWhole(const fs::path& source, const fs::path& target) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return "cannot read " + source.string();
  // The partial file sits in the target's own folder because a rename cannot cross file systems.
  // Until that rename an existing target stays as it was.
  fs::path partial = target;
  partial += ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    // Flushed before the test, since the destructor would hide a late write error such as a full
    // disk.
    out.flush();
    if (!out || in.bad()) {
      std::error_code ignored;
      fs::remove(partial, ignored);
      return "cannot write " + target.string();
    }
  }
  std::error_code error;
  fs::rename(partial, target, error);
  if (error) {
    fs::remove(partial, error);
    return "cannot write " + target.string();
  }
  return std::nullopt;
}

}  // namespace

SetupResult SetUpHome(const SetupOptions& options) {
  SetupResult result;

  // The program INI file, its drive map and the home folder, as StartUp reads them.
  std::string windowsDir = WindowsDirectory();
  std::string programIni = windowsDir.empty() ? std::string() : windowsDir + "\\TAVROLIN.INI";
  // HostPath depends on the drive map, so the map must be loaded before homedir is translated
  // below.
  ResetDriveMap();
  if (!programIni.empty()) LoadDriveMap(programIni.c_str());
  std::string homedir = programIni.empty() ? std::string(kDefaultHome) : ProfileString(programIni, "homedir", kDefaultHome);

  std::optional<std::string> homeHost = HostPath(homedir);
  if (!homeHost) {
    return Failed(result, "the home folder " + homedir +
                              " is on a drive that is not mapped; add its letter to section [Drives] of " +
                              (programIni.empty() ? std::string("TAVROLIN.INI") : programIni));
  }
  result.homeFolder = *homeHost;

  std::error_code error;
  if (fs::is_directory(result.homeFolder, error)) {
    result.done.push_back("Home folder " + result.homeFolder.string() + " is there already.");
  } else {
    fs::create_directories(result.homeFolder, error);
    // A plain file of that name may leave error clear, so the folder itself is tested again.
    if (error || !fs::is_directory(result.homeFolder)) {
      return Failed(result, "cannot make the home folder " + result.homeFolder.string() + ": " +
                                (error ? error.message() : std::string("a file of that name is in the way")));
    }
    result.done.push_back("Made the home folder " + result.homeFolder.string() + ".");
  }

  // The help file, under the name the home INI file gives it.
  std::string helpName = ProfileString(homedir + "\\TAVRO.INI", "hlpfile", kHelpName);
  // With neither INI key set this is C:\tavro\zekhelp.hlp, translated to its host path.
  std::optional<std::string> helpHost = HostPath(homedir + "\\" + helpName);
  if (!helpHost) return Failed(result, "the help file " + helpName + " cannot be placed in " + homedir);
  result.helpFile = *helpHost;

  bool present = fs::exists(result.helpFile, error);
  // A help file already in place is kept unless replaceHelp is set, and helpSource is not looked
  // at then, so a repeated run succeeds without one.
  if (present && !options.replaceHelp) {
    result.done.push_back("Help file " + result.helpFile.string() + " is there already.");
    result.ok = true;
    return result;
  }
  if (options.helpSource.empty() || !fs::is_regular_file(options.helpSource, error)) {
    return Failed(result, "the help file to install is missing" +
                              (options.helpSource.empty() ? std::string() : ": " + options.helpSource.string()));
  }
  if (std::optional<std::string> why = CopyWhole(options.helpSource, result.helpFile)) return Failed(result, *why);
  result.done.push_back((present ? "Replaced the help file " : "Copied the help file to ") +
                        result.helpFile.string() + ".");
  result.ok = true;
  return result;
}

// True only when homedir is not set, the default folder's drive is mapped and that folder does not
// exist. With no Windows directory the INI test is skipped and the map stays as ResetDriveMap
// leaves it.
bool IsFirstStart() {
  constexpr const char* kUnset = "\x01";  // a default no INI file can hold
  const std::string windowsDir = WindowsDirectory();
  ResetDriveMap();
  if (!windowsDir.empty()) {
    const std::string programIni = windowsDir + "\\TAVROLIN.INI";
    // Getting kUnset back means the key gave no value; a real setting, even one equal to the
    // default folder, rules out a first start.
    if (ProfileString(programIni, "homedir", kUnset) != kUnset) return false;
    LoadDriveMap(programIni.c_str());
  }
  const std::optional<std::string> homeHost = HostPath(kDefaultHome);
  std::error_code error;
  // If the folder cannot be checked the answer is false, so an access error is not taken for a
  // first start.
  return homeHost && !fs::exists(*homeHost, error) && !error;
}

// Returns the first candidate that is a regular file, or an empty path, which SetUpHome reports as
// missing when it needs to copy. For an executable in /usr/bin the order is
// /usr/share/tavrolin/zekhelp.hlp, /usr/bin/zekhelp.hlp, then dataDir.
fs::path FindInstalledHelpFile(const fs::path& executable, const fs::path& dataDir) {
  std::vector<fs::path> candidates;
  if (!executable.empty()) {
    fs::path folder = executable.parent_path();
    candidates.push_back(folder.parent_path() / "share" / "tavrolin" / kHelpName);
    candidates.push_back(folder / kHelpName);
  }
  if (!dataDir.empty()) candidates.push_back(dataDir / kHelpName);
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return {};
}
