// Painting exports: the view's device context and size, lazy repaints of the
// dirty area with their paint-updated reports, and copies of the bitmap.
#include <cstring>

#include "platform/canvas.h"
#include "platform/display_painter.h"
#include "platform/engine.h"
#include "platform/fonts.h"
#include "platform/view.h"

namespace standin {

void RepaintNow(wkeWebView view) {
  Surface& surface = view->surface;
  view->page.EnsureLayout(surface.width(), surface.height(), SharedFonts());
  if (!surface.dirty()) return;
  std::vector<RECT> areas = surface.TakeDirty();
  DisplayList list = view->page.ViewportDisplayList(view->focused, SharedFonts());
  // A transparent view shows through where the page paints no background of its own.
  if (view->transparent && !view->page.layout().canvasFromPage && !list.items.empty() &&
      list.items.front().kind == DisplayItem::Kind::FillRect)
    list.items.front().color = Color{0, 0, 0, 0};
  for (const RECT& area : areas) {
    Canvas canvas(surface, SharedFonts(), area, view->transparent);
    if (view->transparent) canvas.Clear(Color{0, 0, 0, 0});  // an opaque page covers the area with its canvas
    PaintDisplayList(list, canvas, SharedFonts());
    GdiFlush();
    if (!view->transparent) surface.MakeOpaque(area);
  }
  for (const RECT& area : areas) {
    Notify(view, &Handlers::paintUpdated, surface.dc(), int(area.left), int(area.top), int(area.right - area.left),
           int(area.bottom - area.top));
    if (view->destroyed) return;
  }
}

void SchedulePaint(wkeWebView view) {
  if (view->paintPosted) return;
  view->paintPosted = true;
  PostViewTask(view, [](wkeWebView target) {
    target->paintPosted = false;
    RepaintNow(target);
  });
}

}  // namespace standin

using namespace standin;

void wkeRepaintIfNeeded(wkeWebView view) {
  if (!view) return;
  ViewFrame frame(view);
  RepaintNow(view);
}

HDC wkeGetViewDC(wkeWebView view) { return view ? view->surface.dc() : nullptr; }

void wkeResize(wkeWebView view, int w, int h) {
  if (!view || (w == view->surface.width() && h == view->surface.height())) return;
  view->surface.Resize(w, h);
  view->page.Relayout();
  SchedulePaint(view);
}

int wkeGetWidth(wkeWebView view) { return view ? view->surface.width() : 0; }
int wkeGetHeight(wkeWebView view) { return view ? view->surface.height() : 0; }

int wkeGetContentWidth(wkeWebView view) {
  if (!view) return 0;
  view->page.EnsureLayout(view->surface.width(), view->surface.height(), SharedFonts());
  return view->page.contentWidth();
}

int wkeGetContentHeight(wkeWebView view) {
  if (!view) return 0;
  view->page.EnsureLayout(view->surface.width(), view->surface.height(), SharedFonts());
  return view->page.contentHeight();
}

void wkeSetTransparent(wkeWebView view, bool transparent) {
  if (!view || view->transparent == transparent) return;
  view->transparent = transparent;
  view->surface.InvalidateAll();
  SchedulePaint(view);
}

// Copies the bitmap, brought up to date first, into bits: rows of pitch
// bytes (0: width * 4, one block).
void wkePaint(wkeWebView view, void* bits, int pitch) {
  if (!view || !bits) return;
  ViewFrame frame(view);
  RepaintNow(view);
  const Surface& surface = view->surface;
  if (view->destroyed || !surface.bits()) return;
  size_t rowBytes = size_t(surface.width()) * 4;
  if (pitch == 0 || size_t(pitch) == rowBytes) {
    std::memcpy(bits, surface.bits(), rowBytes * surface.height());
    return;
  }
  if (pitch < 0 || size_t(pitch) < rowBytes) return;  // rows that overlap cannot hold the bitmap
  for (int y = 0; y < surface.height(); ++y)
    std::memcpy(static_cast<char*>(bits) + size_t(y) * pitch, surface.bits() + size_t(y) * surface.width(), rowBytes);
}
