#pragma once
// The main window's icon, drawn in tavricon.xpm: 32 by 32 pixels in 16 colours, with a
// transparent background.

#include "platform/user/resources.h"

// Registered under the name "TAVRICON"; the class asks for "tavricon".
extern const IconImage TAVRICON;
