#include "shell/keyrule.h"

#include <cstddef>

bool KeyRule(std::string_view text, EmptyText empty, char (&picid)[9]) {
  // Step 1: what GetDlgItemText would have given with a buffer of 9.
  const std::size_t stop = text.find('\0');
  if (stop != std::string_view::npos) text = text.substr(0, stop);
  text = text.substr(0, kKeyTextBuffer - 1);

  // Step 2: an empty edit.
  if (text.empty()) {
    if (empty == EmptyText::Refuse) return false;
    text = " ";
  }

  // Steps 3 to 5: upper case, cut at the first ".", terminated into picid. The text is at most
  // 8 characters, so it always fits.
  std::size_t length = 0;
  for (char c : text) {
    if (c == '.') break;
    picid[length++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  picid[length] = '\0';
  return true;
}
