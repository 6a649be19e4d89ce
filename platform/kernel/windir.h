#pragma once
// The Windows directory, where the program INI file lives. On Linux it is the program's
// configuration folder: $XDG_CONFIG_HOME/tavrolin, or ~/.config/tavrolin when that is unset or
// not absolute. It is a host path without a trailing slash.

#include "platform/kernel/wintypes.h"

// Copies the folder into buffer (size bytes) and returns its length. When it does not fit,
// returns the size needed (terminator included) and copies nothing, as Windows does; returns 0
// when there is no home folder to build it from.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
