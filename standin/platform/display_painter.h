// Paints a display list (viewport coordinates) onto a canvas.
#pragma once

#include "core/display_list.h"
#include "platform/canvas.h"

namespace standin {

void PaintDisplayList(const DisplayList& list, Canvas& canvas, Fonts& fonts);

}  // namespace standin
