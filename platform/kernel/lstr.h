#pragma once
// The kernel's string routines over zero-terminated strings.

#include "platform/kernel/wintypes.h"

// Copies source with its terminator over target; returns target. The caller guarantees room.
LPSTR lstrcpy(LPSTR target, LPCSTR source);

// Appends source to target; returns target. The caller guarantees room.
LPSTR lstrcat(LPSTR target, LPCSTR source);

// Length without the terminator; 0 for a null pointer.
int lstrlen(LPCSTR text);

// Three-way comparison of the bytes as unsigned characters: negative, zero or positive.
int lstrcmp(LPCSTR first, LPCSTR second);

// Bounded forms that the rest of the program uses where a fixed-size field receives outside text:
// copy or append at most size - 1 characters in all, always terminating. Return target.
LPSTR lstrcpyn(LPSTR target, LPCSTR source, int size);
LPSTR lstrcatn(LPSTR target, LPCSTR source, int size);

// The bounded forms for a fixed-size array, whose size the compiler knows.
template <std::size_t N>
LPSTR lstrcpyn(char (&target)[N], LPCSTR source) {
  return lstrcpyn(target, source, static_cast<int>(N));
}
template <std::size_t N>
LPSTR lstrcatn(char (&target)[N], LPCSTR source) {
  return lstrcatn(target, source, static_cast<int>(N));
}
