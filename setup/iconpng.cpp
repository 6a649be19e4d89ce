// Draws the desktop's icons from the program's scalable icon (resources/tavrolin.svg): one PNG a
// size, in the hicolor theme's layout, OUTPUT/<n>x<n>/apps/tavrolin.png.
// Usage: tavrolin-icon-png ICON.svg OUTPUT

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

namespace {

// The sizes desktops ask a theme for, from menus (16) to large launchers (256).
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "Usage: tavrolin-icon-png ICON.svg OUTPUT\n");
    return 2;
  }
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "tavrolin-icon-png: cannot read %s\n", argv[1]);
    return 1;
  }
  for (int size : kSizes) {
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    renderer.render(&painter);
    painter.end();
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
    if (!QDir().mkpath(folder) || !icon.save(folder + QStringLiteral("/tavrolin.png"), "PNG")) {
      std::fprintf(stderr, "tavrolin-icon-png: cannot write %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
