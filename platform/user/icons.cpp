/*
 * Gives out icon handles and turns them into Qt icons. LoadIcon records each image it finds under
 * a handle, and IconOf later looks the handle up and paints the image's rows of palette digits.
 * The table keeps pointers only, so the images must outlive it.
 */
#include <QApplication>
#include <QPixmap>
#include <QStyle>
#include <map>

#include "platform/user/internal/icons.h"

using namespace user_internal;

namespace {

constexpr HICON kApplication = 1;
constexpr HICON kFirstImage = 0x100;

struct IconState {
  std::map<HICON, const IconImage*> images;
};

IconState& State() {
  static IconState state;
  return state;
}

int PaletteIndex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

HICON LoadIcon(HINSTANCE, LPCSTR iconName) {
  if (IS_INTRESOURCE(iconName)) return iconName == IDI_APPLICATION ? kApplication : 0;
  const IconImage* image = FindIconImage(iconName);
  if (!image) return 0;
  IconState& state = State();
  // Loading the same image again returns its first handle, so the table grows only with distinct
  // images.
  for (const auto& [handle, known] : state.images) {
    if (known == image) return handle;
  }
  // Entries are never removed, so the size yields an unused number: the third image gets 0x102.
  auto handle = static_cast<HICON>(kFirstImage + state.images.size());
  state.images[handle] = image;
  return handle;
}

namespace user_internal {

QImage ImageOf(const IconImage& icon) {
  QImage image(icon.width, icon.height, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  for (int y = 0; y < icon.height && y < static_cast<int>(icon.rows.size()); ++y) {
    const char* row = icon.rows[static_cast<std::size_t>(y)];
    for (int x = 0; row && x < icon.width && row[x]; ++x) {
      int index = PaletteIndex(row[x]);
      // A character that is no hex digit, such as '.', or one beyond the palette leaves the pixel
      // transparent.
      if (index < 0 || index >= static_cast<int>(icon.palette.size())) continue;
      COLORREF colour = icon.palette[static_cast<std::size_t>(index)];
      // COLORREF holds red in its low byte, QRgb in its third: 0x0000FF becomes 0xFFFF0000, opaque
      // red.
      image.setPixel(x, y, qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    }
  }
  return image;
}

QIcon IconOf(HICON icon) {
  if (icon == kApplication) {
    return qApp ? QApplication::style()->standardIcon(QStyle::SP_DesktopIcon) : QIcon();
  }
  auto found = State().images.find(icon);
  if (found == State().images.end()) return QIcon();
  return QIcon(QPixmap::fromImage(ImageOf(*found->second)));
}

}  // namespace user_internal
