// Painting the dirty area of a view's bitmap.
#include "platform/paint.h"

#include <algorithm>

#include "platform/canvas.h"
#include "platform/display_painter.h"
#include "platform/fonts.h"

namespace standin {
namespace {

// A display list in the coordinates of a box whose corner is at (dx, dy).
void Offset(DisplayList& list, int dx, int dy) {
  for (DisplayItem& item : list.items) {
    item.rect.x += dx;
    item.rect.y += dy;
    item.clip.x += dx;
    item.clip.y += dy;
    item.thumb.x += dx;
    item.thumb.y += dy;
    item.baseline += dy;
  }
}

// The part of the dirty area an inset page shows, painted from its own display list.
void PaintInset(Surface& surface, const InsetPage& inset, const Rect& dirty, bool transparent) {
  const Rect shown = dirty.Intersection(inset.shown);
  if (shown.Empty()) return;
  const Rect inside{shown.x - inset.box.x, shown.y - inset.box.y, shown.width, shown.height};
  DisplayList list = inset.page->ViewportDisplayList(inset.showCaret, &inside);
  Offset(list, inset.box.x, inset.box.y);
  Canvas canvas(surface, SharedFonts(), RECT{shown.x, shown.y, shown.Right(), shown.Bottom()}, transparent);
  PaintDisplayList(list, canvas);
}

}  // namespace

std::vector<RECT> PaintDirtyArea(Surface& surface, Page& page, bool transparent, bool showCaret,
                                 std::span<const InsetPage> insets) {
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
    for (const InsetPage& inset : insets) PaintInset(surface, inset, dirty, transparent);
    GdiFlush();
  }
  // Moved pixels are new everywhere to whoever copies the bitmap.
  if (surface.TakeMoved()) return {RECT{0, 0, surface.width(), surface.height()}};
  return areas;
}

}  // namespace standin
