#pragma once
// Keeping windows wholly on screen. A window is placed where the program (or the window manager)
// puts it; when that would leave part of it off the screen that holds its owner, it is moved just
// enough to fit, and made smaller only where it is larger than that screen.

#include <QMargins>
#include <QRect>

class QScreen;
class QWidget;

namespace user_internal {

// frame moved just enough to lie within area: each edge that sticks out is brought back, the
// left and top edges winning when frame is larger than area. The size is kept.
QRect FitRect(const QRect& frame, const QRect& area);

// The screen that holds the centre of widget's window, or the primary screen (widget null, or
// not on any screen).
QScreen* ScreenHolding(const QWidget* widget);

// The area windows may use on that screen (the screen without the desktop's panels).
QRect UsableArea(const QWidget* owner);

// The frame that the window manager draws around window: what it has drawn already, or else the
// frame of its owner's window (the same window manager frames both alike), or else none.
QMargins FrameOf(const QWidget* window, const QWidget* owner);

// Keeps the top-level window on the screen of owner (or its own screen when owner is null): fits
// it at once, as far as its frame is known, and again each time it is shown, moved or resized
// until the window manager has framed it. After that the user may move it where they like.
// Does nothing for a widget that is no window. The watch goes with the window.
void KeepOnScreen(QWidget* window, const QWidget* owner);

}  // namespace user_internal
