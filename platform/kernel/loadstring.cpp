/*
 * Finds a message by number with a binary search, so StringTable must stay sorted by ascending id.
 */
#include "platform/kernel/loadstring.h"

#include <algorithm>
#include <cstring>

#include "resources/stringtable.h"

int LoadString(HINSTANCE /*instance*/, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  auto table = StringTable();
  auto found = std::lower_bound(table.begin(), table.end(), id,
                                [](const StringResource& entry, UINT key) { return entry.id < key; });
  if (found == table.end() || found->id != id) {
    buffer[0] = '\0';
    return 0;
  }
  // Leaves room for the closing zero: "abcdef" with size 4 is stored as "abc" and returns 3.
  std::size_t length = std::min(std::strlen(found->text), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, found->text, length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}
