#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/kernel/dospath.h"
#include "platform/kernel/lstr.h"
#include "platform/kernel/msgbox.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/windir.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "store/fingerprint_files.h"

namespace {

// Tells the user that a path would not fit its field. A cut path would silently name another
// file, so the configuration is refused instead.
void RefusePath(std::string_view path) {
  std::string text = "The path " + std::string(path.substr(0, 60)) + "... is too long.";
  MessageBox(hwnd, text.c_str(), szAppName, MB_OK | MB_ICONINFORMATION);
}

// Joins parts into target, or says which path would not fit and returns false. With path fields
// as long as Linux allows this needs input that could never name a real file.
bool JoinPath(char (&target)[kPathWidth], std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) joined += part;
  if (joined.size() >= sizeof target) {
    RefusePath(joined);
    return false;
  }
  lstrcpy(target, joined.c_str());
  return true;
}

// The Windows directory whatever its length, so that one too long for a field is refused by
// JoinPath like any other path rather than taken for "no program INI file".
std::string WindowsDirectory() {
  std::string folder(kPathWidth, '\0');
  UINT length = GetWindowsDirectory(folder.data(), static_cast<UINT>(folder.size()));
  if (length >= folder.size()) {
    folder.assign(length, '\0');
    length = GetWindowsDirectory(folder.data(), static_cast<UINT>(folder.size()));
    if (length >= folder.size()) length = 0;
  }
  folder.resize(length);
  return folder;
}

}  // namespace

int StartUp() { return StartUp(nullptr); }

int StartUp(LPCSTR homedirOverride, FcpAccess access) {
  char workbuf[kPathWidth];
  // Files are read for their fingerprints through the same host-file table as the store's own.
  names::SetFileReader(&HostFilesForFingerprints());

  // Steps 1 to 3: the program INI file in the Windows directory. Without a Windows directory
  // there is no program INI file, and every key of it takes its default.
  std::string windowsDir = WindowsDirectory();
  Inifile[0] = '\0';
  if (!windowsDir.empty()) {
    if (windowsDir.back() == '\\') windowsDir.pop_back();
    if (!JoinPath(Inifile, {windowsDir, "\\TAVROLIN.INI"})) return 1;
  }

  // The drive letters beyond C: and Z: come from the program INI file too, read afresh each time
  // so that a letter taken out of the file is forgotten at the next start-up.
  ResetDriveMap();
  if (Inifile[0] != '\0') LoadDriveMap(Inifile);

  // Step 4: the home directory, used exactly as read (or as the caller gave it). An empty value
  // means that nothing is set, as it does for every other key: taken as it stands, it would make
  // the root of drive C:, the user's home folder, the catalogue's folder.
  if (homedirOverride) {
    if (!JoinPath(Homedir, {homedirOverride})) return 1;
  } else {
    GetPrivateProfileSetting(szAppName, "homedir", "C:\\tavro", Homedir, sizeof Homedir, Inifile);
  }

  // Step 5: from here on Inifile names the home INI file.
  if (!JoinPath(Inifile, {Homedir, "\\TAVRO.INI"})) return 1;

  // Step 6: the file specification of the Add Files dialog and the help file's name.
  GetPrivateProfileString(szAppName, "drive", "C:", dfault.drive, sizeof dfault.drive, Inifile);
  GetPrivateProfileString(szAppName, "dir", "\\tavro\\", dfault.dir, sizeof dfault.dir, Inifile);
  GetPrivateProfileString(szAppName, "fname", "*", dfault.name, sizeof dfault.name, Inifile);
  GetPrivateProfileString(szAppName, "ext", ".*", dfault.ext, sizeof dfault.ext, Inifile);
  GetPrivateProfileString(szAppName, "hlpfile", "zekhelp.hlp", workbuf, sizeof workbuf, Inifile);

  // Step 7: the help file lies in the home directory.
  if (!JoinPath(hlp_filename, {Homedir, "\\", workbuf})) return 1;

  // Step 8.
  return Fcpopen(hwnd, Homedir, access);
}
