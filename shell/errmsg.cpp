#include <cstdio>

#include "platform/kernel/loadstring.h"
#include "platform/kernel/msgbox.h"
#include "shell/TAVROLIN.h"

void ErrMsg(HWND owner, UINT errnum) {
  char szFormat[80];
  if (LoadString(ghInst, errnum, szFormat, sizeof szFormat) == 0) {
    // No caller passes a number the catalogue lacks; if one ever does, the box says so plainly
    // rather than showing an empty text.
    std::snprintf(szFormat, sizeof szFormat, "Unknown message number %u", errnum);
  }
  MessageBox(owner, szFormat, szAppName, MB_OK | MB_ICONINFORMATION);
}
