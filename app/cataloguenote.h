#pragma once
// The main window's quiet note of where the user is: the catalogue's folder and how many entries it
// holds. Nothing else of the main window shows anything.

#include <string>

#include "platform/kernel/wintypes.h"

// The note's text for the catalogue in folder Homedir (as configured: a DOS path, shown as the
// host folder it maps to where it maps) holding count entries:
// "Catalogue: /home/ann/tavro\n22 entries".
std::string CatalogueNoteText(const char* homedir, long count);

// Shows the note for the open catalogue (Homedir, and its entries of both kinds) on the main window
// hWnd.
void ShowCatalogueNote(HWND hWnd);
