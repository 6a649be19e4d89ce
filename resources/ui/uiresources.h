#pragma once
// The resources the window program is built with, made known to the window layer by name.

// Registers the menu and accelerators "zekmenu", the icon "tavricon" and every dialog template of
// the program. Call once before the first window is made; calling it again changes nothing.
void RegisterUiResources();
