// Drawing into the view's bitmap: filled rectangles written straight into
// the pixels, text through GDI. For an opaque view text is drawn directly
// and its box made opaque afterwards; for a transparent view it goes
// through a coverage mask, so every pixel keeps a real, premultiplied alpha.
#pragma once

#include <windows.h>

#include <string_view>

#include "core/css.h"
#include "core/text_metrics.h"
#include "platform/fonts.h"
#include "platform/surface.h"

namespace standin {

class Canvas {
 public:
  // Draws into surface (view coordinates), never outside clip.
  Canvas(Surface& surface, Fonts& fonts, const RECT& clip, bool transparent);

  // Sets every pixel of the clip to the colour (no blending: a transparent
  // colour clears).
  void Clear(Color color);
  void FillRect(int x, int y, int width, int height, Color color);
  // Text with its top-left corner at (x, y), also clipped to `within` when given.
  void Text(int x, int y, std::string_view utf8, const FontSpec& font, Color color, const RECT* within = nullptr);

  const RECT& clip() const { return clip_; }

 private:
  void MaskedText(const RECT& box, const RECT& area, const std::wstring& text, HFONT font, Color color);

  Surface& surface_;
  Fonts& fonts_;
  RECT clip_;
  bool transparent_;
};

}  // namespace standin
