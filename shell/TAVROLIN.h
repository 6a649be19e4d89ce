#pragma once
// The program-wide state of the application shell, and the start-up that fills it.
//
// One thread uses all of this, without locks. The window program and tavrolin-cli share it; it
// includes no Qt.

#include "platform/kernel/wintypes.h"
#include "store/FCP.h"

// Every path field holds any path Linux accepts (PATH_MAX, terminator included). The 16-bit
// program had 80 characters here; a path cut to fit would name another folder without a word.
inline constexpr int kPathWidth = 4096;

// The current file specification of the Add Files dialog: drive, folder and file pattern.
struct defform {
  char drive[3];          // letter and colon: "C:"
  char dir[kPathWidth];   // folder on that drive with leading and trailing backslash: "\tavro\"
  char name[9];           // file-name pattern without extension: "*"
  char ext[5];            // extension pattern with its dot: ".*"
};

extern const char szAppName[9];  // "TavroLin": class name, INI section, caption of every box
extern HINSTANCE ghInst;         // set before the main window is created
extern HWND hwnd;                // the main window; 0 until its creation returns, and in the CLI
extern char Homedir[kPathWidth];       // the catalogue's home folder, as read, no trailing backslash
extern char Inifile[kPathWidth];       // the home INI file once StartUp has run
extern char hlp_filename[kPathWidth];  // the help file
extern defform dfault;

// Reads the program INI file and the home INI file, sets Homedir, Inifile, hlp_filename and
// dfault, and opens the store. Returns 0 when the store opened, otherwise nonzero after the
// store's (or start-up's own) message. REQUIRES: the store is closed.
int StartUp();

// As StartUp, but with homedirOverride taken as Homedir instead of the program INI file's
// "homedir" (tavrolin-cli's --home); null reads it as usual. The program INI file is still read
// for its drive map. A path that would not fit its field is refused with a message and gives 1.
// access is passed to Fcpopen: tavrolin-cli's reading commands open for reading only.
int StartUp(LPCSTR homedirOverride, FcpAccess access = FcpAccess::Write);

// Writes dfault.dir as key "dir" of section "TavroLin" of Inifile. The result is not examined.
void StoreProf();

// Shows text errnum of the message catalogue in a modal box owned by owner, captioned "TavroLin",
// with the information icon and one OK button.
void ErrMsg(HWND owner, UINT errnum);
