#pragma once
// Mouse cursors. The current cursor is the application's: SetCursor(IDC_WAIT's handle) shows the
// wait cursor over every window of the program until another cursor is set.

#include "platform/kernel/wintypes.h"
#include "platform/user/usertypes.h"

inline const LPCSTR IDC_ARROW = MAKEINTRESOURCE(1);
inline const LPCSTR IDC_WAIT = MAKEINTRESOURCE(2);
inline const LPCSTR IDC_IBEAM = MAKEINTRESOURCE(3);
inline const LPCSTR IDC_CROSS = MAKEINTRESOURCE(4);

// A stock cursor (instance 0 and IDC_*); the same handle each time. 0 for anything else.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR cursorName);

// Makes cursor current and returns the one it replaces; at start the arrow is current.
// SetCursor(0) shows the arrow as well (the layer never hides the pointer).
HCURSOR SetCursor(HCURSOR cursor);

// The current cursor.
HCURSOR GetCursor();
