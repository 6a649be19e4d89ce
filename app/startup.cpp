#include <string>

#include "app/TAVROLIN.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/lstr.h"
#include "platform/kernel/msgbox.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/windir.h"
#include "store/FCP.h"

namespace {

// Joins parts into target, or says which path would not fit and returns false. With path fields
// as long as Linux allows this needs input that could never name a real file, but a cut path would
// silently name another one.
bool JoinPath(char (&target)[kPathWidth], std::initializer_list<LPCSTR> parts) {
  std::string joined;
  for (LPCSTR part : parts) joined += part;
  if (joined.size() >= sizeof target) {
    std::string text = "The path " + joined.substr(0, 60) + "... is too long.";
    MessageBox(hwnd, text.c_str(), szAppName, MB_OK | MB_ICONINFORMATION);
    return false;
  }
  lstrcpy(target, joined.c_str());
  return true;
}

}  // namespace

int StartUp() {
  char workbuf[kPathWidth];

  // An empty Windows directory means there is no program INI file: every key takes its default.
  UINT length = GetWindowsDirectory(workbuf, sizeof workbuf);
  if (length == 0 || length >= sizeof workbuf) workbuf[0] = '\0';
  lstrcpy(Inifile, workbuf);
  if (Inifile[0] != '\0') {
    int last = lstrlen(Inifile) - 1;
    if (Inifile[last] == '\\') Inifile[last] = '\0';
    if (!JoinPath(Inifile, {Inifile, "\\TAVROLIN.INI"})) return 1;
  }

  // The drive letters beyond C: and Z: come from the program INI file too.
  ResetDriveMap();
  if (Inifile[0] != '\0') LoadDriveMap(Inifile);

  GetPrivateProfileString(szAppName, "homedir", "C:\\tavro", Homedir, sizeof Homedir, Inifile);
  if (!JoinPath(Inifile, {Homedir, "\\TAVRO.INI"})) return 1;

  GetPrivateProfileString(szAppName, "drive", "C:", dfault.drive, sizeof dfault.drive, Inifile);
  GetPrivateProfileString(szAppName, "dir", "\\tavro\\", dfault.dir, sizeof dfault.dir, Inifile);
  GetPrivateProfileString(szAppName, "fname", "*", dfault.name, sizeof dfault.name, Inifile);
  GetPrivateProfileString(szAppName, "ext", ".*", dfault.ext, sizeof dfault.ext, Inifile);
  GetPrivateProfileString(szAppName, "hlpfile", "zekhelp.hlp", workbuf, sizeof workbuf, Inifile);
  if (!JoinPath(hlp_filename, {Homedir, "\\", workbuf})) return 1;

  return Fcpopen(hwnd, Homedir);
}
