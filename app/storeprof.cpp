#include "app/TAVROLIN.h"
#include "platform/kernel/profile.h"

void StoreProf() {
  // A failed write keeps the previous value in the file; the next refresh tries again.
  WritePrivateProfileString(szAppName, "dir", dfault.dir, Inifile);
}
