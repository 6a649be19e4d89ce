/*
 * Holds the program's shared state; StartUp fills the paths and dfault.
 */
#include "shell/TAVROLIN.h"

const char szAppName[9] = "TavroLin";
HINSTANCE ghInst = 0;
HWND hwnd = 0;
char Homedir[kPathWidth];
char Inifile[kPathWidth];
char hlp_filename[kPathWidth];
defform dfault;
