#pragma once
// The ring that marks the control holding the keyboard focus in a dialog (and in a message box or
// the help window). It is drawn outside the
// control in the palette's highlight colour, so it cannot be mistaken for the default button's
// darker outline, and it follows the focus from control to control.

class QFocusFrame;
class QWidget;

namespace user_internal {

// Gives dialog (any window) its ring; the ring goes with the window.
void AttachFocusRing(QWidget* dialog);

// The ring of dialog, or nullptr (for tests).
QFocusFrame* FocusRingOf(const QWidget* dialog);

}  // namespace user_internal
