#include "platform/kernel/profile.h"
#include "shell/TAVROLIN.h"

void StoreProf() {
  // A failed write keeps the previous value in the file; the next refresh tries again.
  WritePrivateProfileString(szAppName, "dir", dfault.dir, Inifile);
}
