/*
 * Hands out handles for brushes, pens and drawing contexts, and records drawing instead of
 * painting it. GetDC binds a context to a window, SelectObject and the Set calls change it, and
 * Rectangle and DrawText copy its settings into a DrawOp that Keep appends to the window's list.
 * The window's canvas, where there is one, is then asked to update. The tables live in one
 * GdiState without locking, so the calls belong on one thread.
 */
#include "platform/user/gdi.h"

#include <QFontMetrics>
#include <cstring>
#include <map>

#include "platform/user/internal/dialog_units.h"
#include "platform/user/internal/gdi_state.h"
#include "platform/user/internal/retained_canvas.h"
#include "platform/user/internal/window_table.h"

using namespace user_internal;

namespace {

struct GdiObject {
  enum class Kind { Brush, Pen, Font };
  Kind kind;
  COLORREF colour = 0;
  bool null = false;  // NULL_BRUSH, NULL_PEN
  bool stock = false;
};

struct DrawingContext {
  HWND hwnd = 0;
  HBRUSH brush = 0;
  HPEN pen = 0;
  int bkMode = OPAQUE;
  COLORREF textColour = RGB(0, 0, 0);
};

// Stock object n has handle n + 1; made objects and contexts are numbered from kFirstMade on.
constexpr HGDIOBJ kFirstMade = 0x100;

struct GdiState {
  std::map<HGDIOBJ, GdiObject> objects;
  std::map<HDC, DrawingContext> contexts;
  // Keyed by window, not by context, so a drawing outlives the ReleaseDC of the context that made
  // it.
  std::map<HWND, std::vector<DrawOp>> drawings;
  WORD lastObject = kFirstMade;
  WORD lastContext = 0;
};

GdiState& State() {
  // Built on first use, so the stock objects are in the table before any lookup can run.
  static GdiState state = [] {
    GdiState made;
    auto stock = [&made](int index, GdiObject object) {
      object.stock = true;
      made.objects[static_cast<HGDIOBJ>(index + 1)] = object;
    };
    using Kind = GdiObject::Kind;
    stock(WHITE_BRUSH, {Kind::Brush, RGB(255, 255, 255)});
    stock(LTGRAY_BRUSH, {Kind::Brush, RGB(192, 192, 192)});
    stock(GRAY_BRUSH, {Kind::Brush, RGB(128, 128, 128)});
    stock(DKGRAY_BRUSH, {Kind::Brush, RGB(64, 64, 64)});
    stock(BLACK_BRUSH, {Kind::Brush, RGB(0, 0, 0)});
    stock(NULL_BRUSH, {Kind::Brush, 0, true});
    stock(WHITE_PEN, {Kind::Pen, RGB(255, 255, 255)});
    stock(BLACK_PEN, {Kind::Pen, RGB(0, 0, 0)});
    stock(NULL_PEN, {Kind::Pen, 0, true});
    stock(SYSTEM_FONT, {Kind::Font});
    return made;
  }();
  return state;
}

// Searches upward from the last handle given out and wraps from 0xFFFF to first, so a freed handle
// is not reused at once. The size check leaves at least one free number in the range, without
// which the loop could run forever. With last at 0 and first at 1, the first context gets 1.
template <typename Map>
WORD NextFree(const Map& map, WORD& last, WORD first) {
  if (map.size() >= static_cast<std::size_t>(0xFFFF - first)) return 0;
  WORD candidate = last;
  do {
    candidate = static_cast<WORD>(candidate >= 0xFFFF || candidate < first ? first : candidate + 1);
  } while (map.count(candidate));
  last = candidate;
  return candidate;
}

// The pointer goes into a map node: adding other objects leaves it valid, erasing this one does
// not. Null for 0 and for deleted handles.
const GdiObject* Find(HGDIOBJ handle) {
  auto found = State().objects.find(handle);
  return found == State().objects.end() ? nullptr : &found->second;
}

DrawingContext* FindContext(HDC dc) {
  auto found = State().contexts.find(dc);
  return found == State().contexts.end() ? nullptr : &found->second;
}

QWidget* ClientOf(HWND hwnd) {
  auto window = FindWindowObject(hwnd);
  return window ? window->clientWidget() : nullptr;
}

void Keep(HWND hwnd, DrawOp op) {
  std::vector<DrawOp>& ops = State().drawings[hwnd];
  QWidget* client = ClientOf(hwnd);
  // A solid rectangle over the whole client area hides everything before it: drop that, so a box
  // drawn on every keystroke keeps only its latest picture.
  if (client && op.kind == DrawOp::Kind::Rectangle && op.filled) {
    QRect area = client->contentsRect();
    // In a client area 200 by 100, a filled rectangle 0,0,200,100 clears the list, while
    // 0,0,199,100 is merely added, as a column of older drawing still shows beside it.
    if (op.rect.left <= 0 && op.rect.top <= 0 && op.rect.right >= area.width() && op.rect.bottom >= area.height()) {
      ops.clear();
    }
  }
  ops.push_back(std::move(op));
  // Asks for a repaint through Qt's event loop; nothing is painted inside the drawing call.
  if (RetainedCanvas* canvas = CanvasFor(hwnd, client)) canvas->update();
}

}  // namespace

namespace user_internal {

COLORREF BrushColour(HBRUSH brush, COLORREF fallback) {
  const GdiObject* object = Find(brush);
  // A null brush has no colour to give, so it gets the fallback just as a pen, a font or an
  // unknown handle does.
  if (!object || object->kind != GdiObject::Kind::Brush || object->null) return fallback;
  return object->colour;
}

const std::vector<DrawOp>* KeptDrawing(HWND hwnd) {
  auto found = State().drawings.find(hwnd);
  return found == State().drawings.end() ? nullptr : &found->second;
}

// Drops the window's contexts along with its drawing, so a program still holding one gets failure
// from Rectangle or DrawText instead of starting a new list for that window.
void ForgetDrawing(HWND hwnd) {
  State().drawings.erase(hwnd);
  for (auto it = State().contexts.begin(); it != State().contexts.end();) {
    // erase returns the next element, so the loop does not step from an erased one.
    it = it->second.hwnd == hwnd ? State().contexts.erase(it) : std::next(it);
  }
}

}  // namespace user_internal

HDC GetDC(HWND hwnd) {
  if (!ClientOf(hwnd)) return 0;
  GdiState& state = State();
  HDC dc = NextFree(state.contexts, state.lastContext, 1);
  if (dc == 0) return 0;
  state.contexts[dc] = DrawingContext{hwnd, static_cast<HBRUSH>(WHITE_BRUSH + 1), static_cast<HPEN>(BLACK_PEN + 1)};
  return dc;
}

// The window argument is ignored, since the context already knows its window.
int ReleaseDC(HWND, HDC dc) { return State().contexts.erase(dc) ? 1 : 0; }

HBRUSH CreateSolidBrush(COLORREF colour) {
  GdiState& state = State();
  HGDIOBJ handle = NextFree(state.objects, state.lastObject, kFirstMade);
  if (handle == 0) return 0;
  state.objects[handle] = GdiObject{GdiObject::Kind::Brush, colour};
  return handle;
}

HGDIOBJ GetStockObject(int object) {
  HGDIOBJ handle = static_cast<HGDIOBJ>(object + 1);
  const GdiObject* found = object >= 0 ? Find(handle) : nullptr;
  // The stock flag matters for large indexes: 0x100 would give handle 0x101, which may be a made
  // brush. Gaps such as 9 to 12 have no entry and give 0.
  return found && found->stock ? handle : 0;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DrawingContext* context = FindContext(dc);
  const GdiObject* found = Find(object);
  if (!context || !found) return 0;
  HGDIOBJ previous = 0;
  if (found->kind == GdiObject::Kind::Brush) {
    previous = context->brush;
    context->brush = object;
  } else if (found->kind == GdiObject::Kind::Pen) {
    previous = context->pen;
    context->pen = object;
  } else {
    // The context stores no font, so selecting one changes nothing; the handle returned can still
    // be selected back later.
    previous = static_cast<HGDIOBJ>(SYSTEM_FONT + 1);  // one font only
  }
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  const GdiObject* found = Find(object);
  if (!found || found->stock) return FALSE;
  State().objects.erase(object);
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  DrawingContext* context = FindContext(dc);
  if (!context) return FALSE;
  const GdiObject* brush = Find(context->brush);
  const GdiObject* pen = Find(context->pen);
  DrawOp op;
  op.kind = DrawOp::Kind::Rectangle;
  op.rect = RECT{left, top, right, bottom};
  // Colours are copied into the operation now, so the program may delete its brush straight after
  // drawing. A handle no longer in the table counts as no fill or no outline.
  op.filled = brush && !brush->null;
  op.fill = brush ? brush->colour : RGB(255, 255, 255);
  op.outlined = pen && !pen->null;
  op.pen = pen ? pen->colour : RGB(0, 0, 0);
  Keep(context->hwnd, std::move(op));
  return TRUE;
}

int SetBkMode(HDC dc, int mode) {
  DrawingContext* context = FindContext(dc);
  // 0 can mean failure because the two modes are 1 and 2.
  if (!context || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int previous = context->bkMode;
  context->bkMode = mode;
  return previous;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  DrawingContext* context = FindContext(dc);
  if (!context) return 0;
  COLORREF previous = context->textColour;
  context->textColour = colour;
  return previous;
}

int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
  DrawingContext* context = FindContext(dc);
  if (!context || !text || !rect) return 0;
  // A count of zero or more is taken as given, so text must hold that many bytes; NULs among them
  // are kept.
  std::size_t length = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
  DrawOp op;
  op.kind = DrawOp::Kind::Text;
  op.rect = *rect;
  op.text.assign(text, length);
  op.format = format;
  op.bkMode = context->bkMode;
  op.textColour = context->textColour;
  Keep(context->hwnd, std::move(op));
  // The height of one line in the system font, whatever the text or the rectangle.
  return QFontMetrics(SystemFont()).height();
}

std::vector<DrawOp> RetainedDrawing(HWND hwnd) {
  const std::vector<DrawOp>* ops = KeptDrawing(hwnd);
  return ops ? *ops : std::vector<DrawOp>{};
}

// Unlike ForgetDrawing, leaves the contexts usable and asks for a repaint, so the old picture goes
// from the screen too.
void ClearRetainedDrawing(HWND hwnd) {
  State().drawings.erase(hwnd);
  if (RetainedCanvas* canvas = CanvasFor(hwnd, ClientOf(hwnd))) canvas->update();
}
