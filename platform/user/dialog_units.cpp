#include <QFontMetrics>

#include "platform/user/dialog.h"
#include "platform/user/internal/dialog_units.h"

namespace {

// DejaVu Sans is on every Debian desktop (fonts-dejavu-core). At 10 points on a 96 dpi screen
// its letters average 7 pixels and its lines are 16 pixels high, the measure of the old system
// font, so the templates look as they were laid out.
constexpr const char* kFamily = "DejaVu Sans";
constexpr int kPointSize = 10;

int MulDivRounded(int value, int multiplier, int divisor) {
  long long product = static_cast<long long>(value) * multiplier;
  long long half = divisor / 2;
  return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

}  // namespace

namespace user_internal {

QFont SystemFont() {
  QFont font(kFamily, kPointSize);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

BaseUnits BaseUnitsOf(const QFont& font) {
  QFontMetrics metrics(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int average = (metrics.horizontalAdvance(letters) + 26) / 52;
  return BaseUnits{average > 0 ? average : 1, metrics.height() > 0 ? metrics.height() : 1};
}

int UnitsToPixelsX(int units, BaseUnits base) { return MulDivRounded(units, base.x, 4); }
int UnitsToPixelsY(int units, BaseUnits base) { return MulDivRounded(units, base.y, 8); }

}  // namespace user_internal

LONG GetDialogBaseUnits() {
  user_internal::BaseUnits base = user_internal::BaseUnitsOf(user_internal::SystemFont());
  return static_cast<LONG>(MAKELONG(static_cast<WORD>(base.x), static_cast<WORD>(base.y)));
}

const char* SystemFontFamily() { return kFamily; }
int SystemFontPointSize() { return kPointSize; }
