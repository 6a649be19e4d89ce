#pragma once
// Drawing on a window with retained results.
//
// What the program draws through a drawing context (GetDC) is kept by the window it was drawn on
// and painted again, over the window's own content, whenever Qt repaints it (covered and uncovered,
// resized): a result box stays as drawn until it is drawn over. A Rectangle that covers the whole
// client area with a solid brush replaces everything drawn before it, so repeated drawing does not
// pile up. RetainedDrawing reads the kept operations back.

#include <string>
#include <vector>

#include "platform/kernel/wintypes.h"
#include "platform/user/usertypes.h"

// Stock objects (GetStockObject). Never deleted; DeleteObject on them does nothing.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;  // draws no fill
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;   // the default pen: black, one pixel
inline constexpr int NULL_PEN = 8;    // draws no outline
inline constexpr int SYSTEM_FONT = 13;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;  // the default: text cells are filled with the background colour (white)

// DrawText formats. Without DT_SINGLELINE the text is still drawn as one line; line breaks are
// not interpreted. DT_CENTER centres the text, trailing blanks included, across the rectangle.
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;  // with DT_SINGLELINE
inline constexpr UINT DT_BOTTOM = 0x0008;   // with DT_SINGLELINE
inline constexpr UINT DT_SINGLELINE = 0x0020;

// A drawing context for the client area of hwnd: default pen (black, one pixel), WHITE_BRUSH,
// OPAQUE, black text, the system font. 0 for an invalid window. Release it with ReleaseDC.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

HBRUSH CreateSolidBrush(COLORREF colour);
HGDIOBJ GetStockObject(int object);

// Selects a brush or pen into dc and returns the one it replaces (0 on error).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// Frees a brush made by CreateSolidBrush. Returns FALSE for stock objects and invalid handles.
BOOL DeleteObject(HGDIOBJ object);

// Fills left..right-1 x top..bottom-1 with the selected brush and outlines it with the selected
// pen, inside those bounds.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);

// Returns the previous mode.
int SetBkMode(HDC dc, int mode);
COLORREF SetTextColor(HDC dc, COLORREF colour);

// Draws count bytes of text (-1: up to the terminator) in rect with the format above, in the
// system font. Returns the height of the text drawn.
int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);

// One kept drawing operation.
struct DrawOp {
  enum class Kind { Rectangle, Text };
  Kind kind = Kind::Rectangle;
  RECT rect;
  COLORREF fill = 0;        // Rectangle: brush colour
  bool filled = true;       // Rectangle: false with NULL_BRUSH
  bool outlined = true;     // Rectangle: false with NULL_PEN
  COLORREF pen = 0;         // Rectangle: outline colour
  std::string text;         // Text: the bytes drawn
  UINT format = 0;          // Text
  int bkMode = OPAQUE;      // Text
  COLORREF textColour = 0;  // Text
};

// What is kept for hwnd, oldest first; empty for a window nothing was drawn on.
std::vector<DrawOp> RetainedDrawing(HWND hwnd);

// Forgets what was drawn on hwnd.
void ClearRetainedDrawing(HWND hwnd);
