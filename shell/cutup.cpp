#include "shell/cutup.h"

#include <cstring>

int CutUp(LPSTR xin, std::span<int, kCutUpSlots> offtbl, CutUpBrackets brackets) {
  const int len = static_cast<int>(std::strlen(xin));
  if (len == 0) return 0;

  if (brackets == CutUpBrackets::Strip) {
    // A drive row: the closing "-]" first, then the opening "[-" in what is left before it.
    if (char* close = std::strstr(xin, "-]")) close[0] = close[1] = '\0';
    if (char* open = std::strstr(xin, "[-")) open[0] = open[1] = '\0';
  }

  // The scan runs over the length as it was, stepping over the terminators just written.
  int count = 0;
  for (int i = 0; i < len && count < kCutUpMost; ++i) {
    if (xin[i] == '\0') continue;
    if (xin[i] == '\\') {
      xin[i] = '\0';
      // xin[len] is the text's own terminator, so i + 1 is always readable.
      if (xin[i + 1] != '\0') {
        offtbl[count++] = i + 1;
        ++i;  // the component's first character is not looked at again
      }
    } else if (count == 0) {
      offtbl[count++] = i;
    }
  }
  return count;
}

void TrimFolderRow(LPSTR row) {
  std::size_t start = 0;
  while (row[start] == ' ' || row[start] == '-') ++start;
  std::size_t length = std::strlen(row + start);
  std::memmove(row, row + start, length + 1);
  // Trailing blanks, never the first character.
  while (length > 1 && row[length - 1] == ' ') row[--length] = '\0';
}
