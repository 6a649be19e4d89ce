// tavrolin-setup: makes the catalogue's home folder and puts the help file into it, so that the
// window program starts. With --start it then starts the window program, quietly: the desktop
// entry runs it that way, so the first start from a menu works as well as from a shell.

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "setup/homesetup.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: tavrolin-setup [--update-help] [--help-file FILE] [--quiet] [--start]\n"
    "Makes the Tavrolin home folder (homedir of TAVROLIN.INI, by default ~/tavro) and copies the\n"
    "help file into it. Safe to run again: what is there already is kept.\n"
    "  --update-help     replace a help file that is there already\n"
    "  --help-file FILE  the help file to copy (default: the one installed with the program)\n"
    "  --quiet           say nothing unless something fails\n"
    "  --start           then start the window program tavrolin\n";

fs::path RunningExecutable() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self;
}

// Starts tavrolin from the folder of this program when it is there, else from the PATH.
int StartWindowProgram(const fs::path& self) {
  fs::path beside = self.parent_path() / "tavrolin";
  std::error_code error;
  if (!self.empty() && fs::is_regular_file(beside, error)) {
    std::string path = beside.string();
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
  }
  execlp("tavrolin", "tavrolin", static_cast<char*>(nullptr));
  std::cerr << "tavrolin-setup: cannot start tavrolin: " << std::strerror(errno) << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  SetupOptions options;
  bool quiet = false;
  bool start = false;
  fs::path self = RunningExecutable();

  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--update-help") {
      options.replaceHelp = true;
    } else if (arg == "--help-file" && i + 1 < argc) {
      options.helpSource = argv[++i];
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--start") {
      start = true;
      quiet = true;
    } else if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    } else {
      std::cerr << "tavrolin-setup: unknown argument " << arg << "\n" << kUsage;
      return 2;
    }
  }
  if (options.helpSource.empty()) options.helpSource = FindInstalledHelpFile(self, TAVROLIN_DATADIR);

  SetupResult result = SetUpHome(options);
  if (!quiet) {
    for (const std::string& line : result.done) std::cout << line << "\n";
  }
  if (!result.ok) {
    std::cerr << "tavrolin-setup: " << result.error << "\n";
    // The window program says itself that it cannot start; from a desktop entry that box is
    // the only word the user gets.
    if (!start) return 1;
  } else if (!quiet) {
    std::cout << "Tavrolin is set up. Start it with: tavrolin\n";
  }
  return start ? StartWindowProgram(self) : 0;
}
