// Writes the program's icon as a PNG file for the desktop (share/icons/hicolor/32x32/apps), from
// the same XPM image the window program is built with. Usage: tavrolin-icon-png OUTPUT.png

#include <QImage>
#include <cstdio>

#include "resources/ui/tavricon.xpm"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: tavrolin-icon-png OUTPUT.png\n");
    return 2;
  }
  QImage icon(tavricon_xpm);
  if (icon.isNull() || !icon.save(argv[1], "PNG")) {
    std::fprintf(stderr, "tavrolin-icon-png: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
