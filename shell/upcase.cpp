/*
 * Folds ASCII letters in one pass that ends at the terminator.
 */
#include "shell/upcase.h"

LPSTR UpperCase(LPSTR text) {
  for (char* c = text; *c != '\0'; ++c) {
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  }
  return text;
}
