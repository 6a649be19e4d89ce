/*
 * Orders texts byte by byte with a-z folded to A-Z; a text that begins the other comes first ("ab"
 * before "ABC").
 */
#include "platform/user/controls.h"
#include "platform/user/internal/text.h"

int CompareListText(std::string_view first, std::string_view second) {
  std::size_t common = first.size() < second.size() ? first.size() : second.size();
  for (std::size_t i = 0; i < common; ++i) {
    // Unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
    auto a = static_cast<unsigned char>(user_internal::FoldCase(first[i]));
    auto b = static_cast<unsigned char>(user_internal::FoldCase(second[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  if (first.size() == second.size()) return 0;
  return first.size() < second.size() ? -1 : 1;
}
