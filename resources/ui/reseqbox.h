#pragma once
// The Resequence dialog's template, RESEQBOX: ten lines of text, "Proceed" (IDOK, the default
// button) and "Exit" (IDCANCEL).

#include "platform/user/resources.h"

// Registered under the name "RESEQBOX"; the main window asks for "ReseqBox".
extern const DialogTemplate RESEQBOX;
