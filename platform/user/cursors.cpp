#include "platform/user/cursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/user/internal/harness.h"

namespace {

// The stock cursors' handles are their IDC_ numbers.
constexpr HCURSOR kArrow = 1;
constexpr HCURSOR kWait = 2;
constexpr HCURSOR kIBeam = 3;
constexpr HCURSOR kCross = 4;

struct CursorState {
  HCURSOR current = kArrow;
  bool overriding = false;  // our override cursor is on Qt's stack
};

CursorState& State() {
  static CursorState state;
  return state;
}

Qt::CursorShape ShapeOf(HCURSOR cursor) {
  switch (cursor) {
    case kWait: return Qt::WaitCursor;
    case kIBeam: return Qt::IBeamCursor;
    case kCross: return Qt::CrossCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR cursorName) {
  if (instance != 0 || !IS_INTRESOURCE(cursorName)) return 0;
  auto id = static_cast<HCURSOR>(reinterpret_cast<std::uintptr_t>(cursorName));
  return id >= kArrow && id <= kCross ? id : 0;
}

HCURSOR SetCursor(HCURSOR cursor) {
  CursorState& state = State();
  HCURSOR previous = state.current;
  state.current = cursor == 0 ? kArrow : cursor;
  if (auto& hook = user_internal::Harness().cursorSet) hook(cursor);
  if (qGuiApp) {
    // One override for the whole program, changed in place, so that a cursor set and restored
    // any number of times leaves Qt's override stack as it found it.
    if (state.current == kArrow) {
      if (state.overriding) QGuiApplication::restoreOverrideCursor();
      state.overriding = false;
    } else if (state.overriding) {
      QGuiApplication::changeOverrideCursor(QCursor(ShapeOf(state.current)));
    } else {
      QGuiApplication::setOverrideCursor(QCursor(ShapeOf(state.current)));
      state.overriding = true;
    }
  }
  return previous;
}

HCURSOR GetCursor() { return State().current; }
