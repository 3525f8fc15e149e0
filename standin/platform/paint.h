// Painting a page into its view's bitmap: the dirty area only, from the
// page's display list of the moment.
#pragma once

#include <windows.h>

#include <span>
#include <vector>

#include "platform/page.h"
#include "platform/surface.h"

namespace standin {

// A page shown inside another one (a frame's document in its element's
// box, view coordinates: its viewport's origin at the box's corner, and the
// part of the box that shows), laid out already, painted over the page around it.
struct InsetPage {
  const Page* page;
  Rect box;
  Rect shown;
  bool showCaret;
};

// Brings the page's layout up to date, then paints the surface's dirty
// rectangles and returns them (none when nothing was dirty), the inset
// pages over the page in their order. A transparent view keeps alpha 0
// where the page paints no background of its own; the caret shows only
// when showCaret.
std::vector<RECT> PaintDirtyArea(Surface& surface, Page& page, bool transparent, bool showCaret,
                                 std::span<const InsetPage> insets = {});

}  // namespace standin
