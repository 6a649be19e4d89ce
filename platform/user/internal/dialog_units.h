#pragma once
// The system font and the conversion of dialog units to pixels through a font's metrics.

#include <QFont>

namespace user_internal {

// The font of every dialog without a font of its own, of the controls in it, and of GDI text.
QFont SystemFont();

// Pixels per 4 horizontal and per 8 vertical dialog units: the average advance of the Latin
// letters and the font's height, as Windows measured its dialog fonts.
struct BaseUnits {
  int x;
  int y;
};
BaseUnits BaseUnitsOf(const QFont& font);

// Dialog units to pixels, rounded to the nearest pixel.
int UnitsToPixelsX(int units, BaseUnits base);
int UnitsToPixelsY(int units, BaseUnits base);

}  // namespace user_internal
