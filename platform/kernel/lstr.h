#pragma once
// The kernel's string routines over zero-terminated strings.

#include <algorithm>
#include <string_view>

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

// Copies text, which need not be terminated, into a fixed-size array, cut to its width less one.
template <std::size_t N>
LPSTR lstrcpyn(char (&target)[N], std::string_view text) {
  text = text.substr(0, N - 1);
  std::copy(text.begin(), text.end(), target);
  target[text.size()] = '\0';
  return target;
}
