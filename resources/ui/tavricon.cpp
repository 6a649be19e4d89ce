// The icon "tavricon", read from the XPM image beside this file, so that the installed desktop icon
// and the window's icon are one picture.

#include <array>

#include "resources/ui/tavricon.h"

namespace {

#include "resources/ui/tavricon.xpm"

constexpr int kSize = 32;
constexpr int kColours = 16;
constexpr int kFirstColourLine = 2;  // after the header and the transparent "." line
constexpr int kFirstRowLine = kFirstColourLine + kColours;

constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A colour line of the XPM, "k c #RRGGBB", as a COLORREF.
constexpr COLORREF ColourOf(const char* line) {
  auto byteAt = [line](int at) { return static_cast<BYTE>(HexDigit(line[at]) * 16 + HexDigit(line[at + 1])); };
  return RGB(byteAt(5), byteAt(7), byteAt(9));
}

// The palette in key order: the XPM's colour line for key k is its k-th.
constexpr std::array<COLORREF, kColours> MakePalette() {
  std::array<COLORREF, kColours> palette{};
  for (int k = 0; k < kColours; ++k) palette[k] = ColourOf(tavricon_xpm[kFirstColourLine + k]);
  return palette;
}

constexpr bool ColoursInKeyOrder() {
  for (int k = 0; k < kColours; ++k) {
    const char* line = tavricon_xpm[kFirstColourLine + k];
    if (HexDigit(line[0]) != k || line[1] != ' ' || line[2] != 'c' || line[4] != '#') return false;
  }
  return true;
}
static_assert(ColoursInKeyOrder(), "tavricon.xpm: colours must be \"k c #RRGGBB\" lines in key order 0-f");
static_assert(std::size(tavricon_xpm) == kFirstRowLine + kSize, "tavricon.xpm: 32 rows expected");

constexpr std::array<COLORREF, kColours> kPalette = MakePalette();

}  // namespace

const IconImage TAVRICON{
    "TAVRICON", kSize, kSize, kPalette,
    std::span<const char* const>(tavricon_xpm + kFirstRowLine, kSize),
};
