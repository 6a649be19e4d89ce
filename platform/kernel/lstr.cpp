/*
 * Puts the C library's string calls behind the Windows names; the two that take a size end the
 * text within it.
 */
#include "platform/kernel/lstr.h"

#include <cstring>

LPSTR lstrcpy(LPSTR target, LPCSTR source) { return std::strcpy(target, source); }

LPSTR lstrcat(LPSTR target, LPCSTR source) { return std::strcat(target, source); }

int lstrlen(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

int lstrcmp(LPCSTR first, LPCSTR second) {
  // strcmp compares as unsigned char, which is the order the store and every walk rely on.
  return std::strcmp(first, second);
}

LPSTR lstrcpyn(LPSTR target, LPCSTR source, int size) {
  if (size <= 0) return target;
  std::size_t length = strnlen(source, static_cast<std::size_t>(size - 1));
  std::memmove(target, source, length);
  target[length] = '\0';
  return target;
}

// With size 8 and "abc" in target, 5 bytes remain: up to 4 characters and the zero. A target with
// no zero within size is cut at its last byte.
LPSTR lstrcatn(LPSTR target, LPCSTR source, int size) {
  if (size <= 0) return target;
  std::size_t used = strnlen(target, static_cast<std::size_t>(size));
  if (used >= static_cast<std::size_t>(size)) {
    target[size - 1] = '\0';
    return target;
  }
  lstrcpyn(target + used, source, size - static_cast<int>(used));
  return target;
}
