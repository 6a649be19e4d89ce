#pragma once
// String resources: the message catalogue of resources/stringtable.cpp, by number.

#include "platform/kernel/wintypes.h"

// Copies text id into buffer (size bytes), cut to size - 1 characters, and returns the number of
// characters copied; returns 0 and leaves an empty string when the catalogue has no such text.
// The program has one instance, so instance only identifies the caller.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);
