#pragma once
// Upper-casing as the program does it to what the user types or selects: the letters a to z
// become A to Z, every other byte (digits, punctuation, the bytes of UTF-8 characters) stays.
// The result never depends on the locale. No Qt.

#include "platform/kernel/wintypes.h"

// Upper-cases the terminated text in place; returns text.
LPSTR UpperCase(LPSTR text);
