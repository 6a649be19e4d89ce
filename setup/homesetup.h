#pragma once
// The set-up of a user's catalogue, which the window program's failed start-up asks for ("have you
// run install.exe?"): makes the home folder that the program INI file names (by default C:\tavro,
// that is ~/tavro) and puts the help file into it under the name the home INI file gives (by
// default zekhelp.hlp). Neither INI file is written: both keep their defaults until the user
// changes them, and the catalogue files are made by the program's first start.
//
// Paths are found as the program finds them (StartUp): the program INI file in the Windows
// directory, its drive map and "homedir", then the home INI file's "hlpfile". No Qt.

#include <filesystem>
#include <string>
#include <vector>

struct SetupOptions {
  std::filesystem::path helpSource;  // the help file to copy (see FindInstalledHelpFile)
  bool replaceHelp = false;          // replace a help file already in the home folder
};

struct SetupResult {
  bool ok = false;
  std::filesystem::path homeFolder;     // host path of the home folder
  std::filesystem::path helpFile;       // host path of the help file in it
  std::vector<std::string> done;        // what was made, copied or left, one line each
  std::string error;                    // why it failed, when !ok
};

// Sets up the home folder. Safe to run again: what is there already is left as it is (the help
// file is replaced only with replaceHelp). The help file is written beside its final name and
// renamed over it, so an interrupted set-up never leaves half a help file.
SetupResult SetUpHome(const SetupOptions& options);

// A first start: the program INI file names no home folder (it is missing, or has no "homedir"
// key) and the default home folder is not there. The window program then sets the home up itself,
// as tavrolin-setup does, so that it starts however it was started. A home folder that the user
// named, and that is missing (a drive not mounted, a typing error), is no first start: it is
// never made behind the user's back.
bool IsFirstStart();

// The help file shipped with the program: share/tavrolin/zekhelp.hlp beside the folder of the
// running executable (an installed program), else zekhelp.hlp beside the executable (the build
// tree), else dataDir/zekhelp.hlp. Empty when none exists.
std::filesystem::path FindInstalledHelpFile(const std::filesystem::path& executable,
                                            const std::filesystem::path& dataDir);
