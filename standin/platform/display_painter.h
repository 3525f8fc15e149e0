// Paints a display list (viewport coordinates) onto a canvas.
#pragma once

#include "core/display_list.h"
#include "platform/canvas.h"

namespace standin {

// Image items hold the address of a DecodedImage as their handle.
void PaintDisplayList(const DisplayList& list, Canvas& canvas);

}  // namespace standin
