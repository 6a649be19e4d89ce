#pragma once
// What the drawing calls keep: the brushes and pens by handle, and the retained drawing of each
// window, which the window's canvas (retained_canvas.h) paints.

#include <vector>

#include "platform/user/gdi.h"

namespace user_internal {

// The colour of a brush handle; fallback for 0, NULL_BRUSH or an unknown handle.
COLORREF BrushColour(HBRUSH brush, COLORREF fallback);

// The kept operations of hwnd (nullptr when none) and the forgetting of them all when the
// window goes.
const std::vector<DrawOp>* KeptDrawing(HWND hwnd);
void ForgetDrawing(HWND hwnd);

}  // namespace user_internal
