// The painting exports: the view's device context and size, lazy repaints of
// the dirty area with their paint-updated reports, and copies of the bitmap.
#include <cstring>

#include "platform/exports/exports.h"
#include "platform/view.h"

using namespace standin;

void wkeRepaintIfNeeded(wkeWebView view) {
  if (!view) return;
  ViewFrame frame(view);
  view->RepaintNow();
}

HDC wkeGetViewDC(wkeWebView view) { return view ? view->surface.dc() : nullptr; }

void wkeResize(wkeWebView view, int w, int h) {
  if (view) view->Resize(w, h);
}

int wkeGetWidth(wkeWebView view) { return view ? view->surface.width() : 0; }
int wkeGetHeight(wkeWebView view) { return view ? view->surface.height() : 0; }

int wkeGetContentWidth(wkeWebView view) {
  if (!view) return 0;
  view->page.EnsureLayout();
  return view->page.contentWidth();
}

int wkeGetContentHeight(wkeWebView view) {
  if (!view) return 0;
  view->page.EnsureLayout();
  return view->page.contentHeight();
}

void wkeSetTransparent(wkeWebView view, bool transparent) {
  if (!view || view->transparent == transparent) return;
  view->transparent = transparent;
  view->RepaintAll();
}

// Copies the bitmap, brought up to date first, into bits: rows of pitch
// bytes (0: width * 4, one block).
void wkePaint(wkeWebView view, void* bits, int pitch) {
  if (!view || !bits) return;
  ViewFrame frame(view);
  view->RepaintNow();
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
