// Painting the dirty area of a view's bitmap.
#include "platform/paint.h"

#include "platform/canvas.h"
#include "platform/display_painter.h"
#include "platform/fonts.h"

namespace standin {

std::vector<RECT> PaintDirtyArea(Surface& surface, Page& page, bool transparent, bool showCaret) {
  page.EnsureLayout();
  if (!surface.dirty()) return {};
  std::vector<RECT> areas = surface.TakeDirty();
  for (const RECT& area : areas) {
    // What the rectangle shows, and nothing of the page beyond it.
    const Rect dirty{area.left, area.top, area.right - area.left, area.bottom - area.top};
    DisplayList list = page.ViewportDisplayList(showCaret, &dirty);
    // A transparent view shows through where the page paints no background of its own.
    if (transparent && !page.layout().canvasFromPage && !list.items.empty() &&
        list.items.front().kind == DisplayItem::Kind::FillRect)
      list.items.front().color = Color{0, 0, 0, 0};
    Canvas canvas(surface, SharedFonts(), area, transparent);
    if (transparent) canvas.Clear(Color{0, 0, 0, 0});  // an opaque page covers the area with its canvas
    PaintDisplayList(list, canvas);
    GdiFlush();
  }
  // Moved pixels are new everywhere to whoever copies the bitmap.
  if (surface.TakeMoved()) return {RECT{0, 0, surface.width(), surface.height()}};
  return areas;
}

}  // namespace standin
