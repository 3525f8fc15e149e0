// Drawing into the view's bitmap: filled rectangles, images and shapes
// written straight into the pixels, text through GDI. For an opaque view
// text is drawn directly and its box made opaque afterwards; for a
// transparent view it goes through a coverage mask, so every pixel keeps a
// real, premultiplied alpha.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/css.h"
#include "core/display_list.h"
#include "core/text_metrics.h"
#include "platform/fonts.h"
#include "platform/images.h"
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
  // Text starting at x on the baseline, also clipped to `within` when given;
  // each run in the font that has its characters.
  void Text(int x, int baseline, std::string_view utf8, const FontSpec& font, Color color,
            const RECT* within = nullptr);
  // The image scaled into rect (smoothly: averaged down, interpolated up),
  // also clipped to `within`, its alpha times opacity / 255.
  void Image(const DecodedImage& image, const Rect& rect, const RECT* within, unsigned opacity);
  // A filled circle (or its 1 px outline) inside the square rect, smooth edged.
  void Circle(const Rect& rect, Color color, bool outline);
  // The rect with its corners rounded by radius, filled, or (lineWidth > 0)
  // only its border that wide; smooth edged.
  void RoundRect(const Rect& rect, int radius, Color color, int lineWidth = 0);

  const RECT& clip() const { return clip_; }

 private:
  // Text through a coverage mask, placed at dx when given.
  void MaskedText(const RECT& area, int x, int baseline, HFONT font, const wchar_t* text, int length, const INT* dx,
                  int spacing, Color color);

  Surface& surface_;
  Fonts& fonts_;
  RECT clip_;
  bool transparent_;
  std::wstring wide_;
  std::vector<Fonts::Run> runs_;
  std::vector<INT> dx_;
};

}  // namespace standin
