/*
 * Copies text into C string buffers and compares prefixes regardless of case. CopyOut cuts to fit:
 * "platform" into size 5 gives "plat" and returns 4.
 */
#include "platform/user/internal/text.h"

#include <algorithm>
#include <cstring>

namespace user_internal {

int CopyOut(std::string_view text, LPSTR buffer, int size) {
  if (!buffer || size < 1) return 0;
  std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

// The buffer must hold text.size() + 1 bytes; nothing here checks it.
int CopyOutWhole(std::string_view text, LPSTR buffer) {
  if (!buffer) return 0;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return static_cast<int>(text.size());
}

// An empty prefix matches any text.
bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (FoldCase(text[i]) != FoldCase(prefix[i])) return false;
  }
  return true;
}

}  // namespace user_internal
