// Painting a page into its view's bitmap: the dirty area only, from the
// page's display list of the moment.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/page.h"
#include "platform/surface.h"

namespace standin {

// Brings the page's layout up to date, then paints the surface's dirty
// rectangles and returns them (none when nothing was dirty). A transparent
// view keeps alpha 0 where the page paints no background of its own; the
// caret shows only when showCaret.
std::vector<RECT> PaintDirtyArea(Surface& surface, Page& page, bool transparent, bool showCaret);

}  // namespace standin
