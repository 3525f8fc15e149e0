// Drawing into the view's bitmap.
#include "platform/canvas.h"

#include <algorithm>
#include <cmath>

namespace standin {
namespace {

// A colour as a premultiplied BGRA pixel.
uint32_t Pixel(Color color, unsigned alpha) {
  // The two alphas multiply, then scale each channel. Alpha 128 with an opaque colour gives a =
  // 128, and a red of 200 is stored as 100.
  unsigned a = alpha * color.a / 255;
  return a << 24 | (color.r * a / 255) << 16 | (color.g * a / 255) << 8 | (color.b * a / 255);
}

// Source-over of a premultiplied pixel onto another.
uint32_t Over(uint32_t source, uint32_t target) {
  // Applies the same formula to all four channels, alpha included: a source value of 128 with
  // alpha 128 over 255 gives 128 + 255 * 127 / 255 = 255.
  unsigned inverse = 255 - (source >> 24);
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    unsigned s = (source >> shift) & 0xFF;
    unsigned t = (target >> shift) & 0xFF;
    // The cap keeps a sum above 255 from carrying into the next channel.
    result |= std::min(255u, s + t * inverse / 255) << shift;
  }
  return result;
}

// A premultiplied pixel with its every channel times scale / 255.
uint32_t Faded(uint32_t pixel, unsigned scale) {
  if (scale >= 255) return pixel;
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) result |= (((pixel >> shift) & 0xFF) * scale / 255) << shift;
  return result;
}

}  // namespace

Canvas::Canvas(Surface& surface, Fonts& fonts, const RECT& clip, bool transparent)
    : surface_(surface), fonts_(fonts), transparent_(transparent) {
  // Limiting the clip to the surface is what keeps the direct pixel writes below inside the
  // bitmap. A clip wholly outside becomes empty, and the row loops don't run.
  RECT whole{0, 0, surface.width(), surface.height()};
  IntersectRect(&clip_, &clip, &whole);
}

void Canvas::Clear(Color color) {
  GdiFlush();
  uint32_t pixel = Pixel(color, 255);
  for (LONG row = clip_.top; row < clip_.bottom; ++row) {
    uint32_t* line = surface_.bits() + size_t(row) * surface_.width();
    std::fill(line + clip_.left, line + clip_.right, pixel);
  }
}

void Canvas::FillRect(int x, int y, int width, int height, Color color) {
  // Callers may pass sizes that came out zero or negative, such as the sides of a very small
  // outline; nothing is drawn then.
  if (color.a == 0 || width <= 0 || height <= 0) return;
  RECT box{x, y, x + width, y + height};
  RECT area;
  if (!IntersectRect(&area, &box, &clip_)) return;
  GdiFlush();  // text drawn through GDI must land before pixels are written directly
  uint32_t pixel = Pixel(color, 255);
  bool opaque = color.a == 255;
  for (LONG row = area.top; row < area.bottom; ++row) {
    uint32_t* line = surface_.bits() + size_t(row) * surface_.width();
    if (opaque) {
      // With alpha 255, Over would return the source pixel anyway, so the row is simply filled.
      std::fill(line + area.left, line + area.right, pixel);
    } else {
      for (LONG column = area.left; column < area.right; ++column) line[column] = Over(pixel, line[column]);
    }
  }
}

void Canvas::Text(int x, int baseline, std::string_view utf8, const FontSpec& font, Color color, const RECT* within) {
  if (utf8.empty() || color.a == 0) return;
  fonts_.Shape(utf8, font, &wide_, &runs_, false);
  if (runs_.size() < 2) return;
  int ascent = 0, descent = 0;
  for (size_t i = 0; i + 1 < runs_.size(); ++i) {
    ascent = std::max(ascent, runs_[i].ascent);
    descent = std::max(descent, runs_[i].descent);
  }
  // The clip bounds the text on the right (its width is not measured again).
  RECT box{x - 2, baseline - ascent - 1, std::max<LONG>(x, clip_.right), baseline + descent + 1};
  RECT area;
  if (!IntersectRect(&area, &box, &clip_)) return;
  if (within && !IntersectRect(&area, &area, within)) return;
  HDC dc = surface_.dc();
  if (!transparent_ && color.a == 255) {
    // Drawn on the baseline, without a box, in the colour.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(color.r, color.g, color.b));
    SetTextAlign(dc, TA_LEFT | TA_BASELINE);
  }
  // A bold the face has none of is its regular glyphs drawn twice, the
  // second a little to the right at half strength: browsers thicken strokes
  // by about a twenty-fourth of the size, half a pixel at 12-16 px, and a
  // whole pixel closes the one-pixel gaps of dense characters. (GDI's own
  // made-up bold draws the small, pre-drawn sizes of CJK faces from their
  // outlines, blurred and without some strokes.) The runs of each font are
  // drawn together: a font is selected once, whatever the runs.
  const int offset = 1 + font.sizePx / 36;
  HGDIOBJ original = nullptr;
  for (size_t first = 0; first + 1 < runs_.size(); ++first) {
    HFONT drawn = runs_[first].advances ? runs_[first].advances : runs_[first].font;
    bool seen = false;
    for (size_t k = 0; k < first && !seen; ++k) seen = (runs_[k].advances ? runs_[k].advances : runs_[k].font) == drawn;
    if (seen) continue;
    if (!transparent_ && color.a == 255) {
      HGDIOBJ previous = SelectObject(dc, drawn);
      if (!original) original = previous;
    }
    for (size_t i = first; i + 1 < runs_.size(); ++i) {
      const Fonts::Run& run = runs_[i];
      if ((run.advances ? run.advances : run.font) != drawn) continue;
      const wchar_t* text = wide_.data() + run.begin;
      const int length = int(run.end - run.begin);
      // Placed glyph by glyph where GDI's own places differ from the widths
      // layout measured, the spacing in the steps.
      const INT* dx = nullptr;
      int spacing = font.letterSpacing;
      if (run.steps) {
        run.steps->Of(text, length, spacing, &dx_);
        dx = dx_.data();
        spacing = 0;
      }
      for (int pass = 0; pass < (run.advances ? 2 : 1); ++pass) {
        const int at = x + run.x + pass * offset;
        if (pass == 1) {
          const Color half{color.r, color.g, color.b, uint8_t(color.a / 2)};
          MaskedText(area, at, baseline, drawn, text, length, dx, spacing, half);
          continue;
        }
        if (transparent_ || color.a != 255) {
          MaskedText(area, at, baseline, drawn, text, length, dx, spacing, color);
          continue;
        }
        if (spacing) SetTextCharacterExtra(dc, spacing);
        ExtTextOutW(dc, at, baseline, ETO_CLIPPED, &area, text, static_cast<UINT>(length), dx);
        if (spacing) SetTextCharacterExtra(dc, 0);
      }
    }
  }
  if (original) SelectObject(dc, original);
  if (!transparent_ && color.a == 255) {
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    // GDI leaves alpha 0 where it draws: the text's box is made opaque again
    // (everything else is written with its alpha already).
    GdiFlush();
    surface_.MakeOpaque(area);
  }
}

// Draws white text on black into a small bitmap, then uses its brightness as
// the coverage of the colour.
void Canvas::MaskedText(const RECT& area, int x, int baseline, HFONT font, const wchar_t* text, int length,
                        const INT* dx, int spacing, Color color) {
  int width = area.right - area.left;
  int height = area.bottom - area.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* maskBits = nullptr;
  OwnedMemoryDc maskDc(CreateCompatibleDC(nullptr));
  OwnedBitmap mask(CreateDIBSection(maskDc.get(), &info, DIB_RGB_COLORS, &maskBits, nullptr, 0));
  if (!mask) return;
  {
    SelectGuard selectBitmap(maskDc.get(), mask.get());
    SelectGuard selectFont(maskDc.get(), font);
    SetBkMode(maskDc.get(), TRANSPARENT);
    SetTextColor(maskDc.get(), RGB(255, 255, 255));
    SetTextAlign(maskDc.get(), TA_LEFT | TA_BASELINE);
    SetTextCharacterExtra(maskDc.get(), spacing);
    ExtTextOutW(maskDc.get(), x - area.left, baseline - area.top, 0, nullptr, text, static_cast<UINT>(length), dx);
    GdiFlush();
  }
  GdiFlush();
  const uint32_t* coverage = static_cast<const uint32_t*>(maskBits);
  for (int row = 0; row < height; ++row) {
    uint32_t* line = surface_.bits() + size_t(area.top + row) * surface_.width() + area.left;
    for (int column = 0; column < width; ++column) {
      uint32_t sample = coverage[size_t(row) * width + column];
      unsigned level = std::max({sample & 0xFF, (sample >> 8) & 0xFF, (sample >> 16) & 0xFF});
      if (level) line[column] = Over(Pixel(color, level), line[column]);
    }
  }
}

void Canvas::Image(const DecodedImage& image, const Rect& rect, const RECT* within, unsigned opacity) {
  if (rect.Empty() || image.width <= 0 || image.height <= 0 || opacity == 0) return;
  RECT box{rect.x, rect.y, rect.Right(), rect.Bottom()};
  RECT area;
  if (!IntersectRect(&area, &box, &clip_)) return;
  if (within && !IntersectRect(&area, &area, within)) return;
  GdiFlush();
  const double scaleX = double(image.width) / rect.width, scaleY = double(image.height) / rect.height;
  const uint32_t* source = image.pixels.data();
  auto at = [&](int sx, int sy) {
    return source[size_t(std::clamp(sy, 0, image.height - 1)) * image.width + std::clamp(sx, 0, image.width - 1)];
  };
  for (LONG row = area.top; row < area.bottom; ++row) {
    uint32_t* line = surface_.bits() + size_t(row) * surface_.width();
    const double y0 = (row - rect.y) * scaleY, y1 = y0 + scaleY;
    for (LONG column = area.left; column < area.right; ++column) {
      const double x0 = (column - rect.x) * scaleX, x1 = x0 + scaleX;
      uint32_t pixel;
      if (scaleX > 1 || scaleY > 1) {
        // Smaller than the image: the average of the pixels it covers.
        int sx0 = int(x0), sx1 = std::max(sx0 + 1, int(std::ceil(x1))), sy0 = int(y0),
            sy1 = std::max(sy0 + 1, int(std::ceil(y1)));
        sx1 = std::min(sx1, image.width);
        sy1 = std::min(sy1, image.height);
        unsigned sum[4] = {0, 0, 0, 0}, count = 0;
        for (int sy = sy0; sy < sy1; ++sy)
          for (int sx = sx0; sx < sx1; ++sx) {
            uint32_t p = at(sx, sy);
            for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
            ++count;
          }
        pixel = 0;
        for (int c = 0; c < 4; ++c) pixel |= (count ? sum[c] / count : 0) << (8 * c);
      } else {
        // Larger: interpolated between the four nearest.
        double fx = (x0 + x1) / 2 - 0.5, fy = (y0 + y1) / 2 - 0.5;
        int ix = int(std::floor(fx)), iy = int(std::floor(fy));
        double ax = fx - ix, ay = fy - iy;
        uint32_t p00 = at(ix, iy), p10 = at(ix + 1, iy), p01 = at(ix, iy + 1), p11 = at(ix + 1, iy + 1);
        pixel = 0;
        for (int c = 0; c < 4; ++c) {
          auto channel = [&](uint32_t p) { return double((p >> (8 * c)) & 0xFF); };
          double top = channel(p00) * (1 - ax) + channel(p10) * ax;
          double bottom = channel(p01) * (1 - ax) + channel(p11) * ax;
          pixel |= uint32_t(std::lround(top * (1 - ay) + bottom * ay)) << (8 * c);
        }
      }
      pixel = Faded(pixel, opacity);
      line[column] = (pixel >> 24) == 255 ? pixel : Over(pixel, line[column]);
    }
  }
}

void Canvas::Circle(const Rect& rect, Color color, bool outline) {
  if (rect.Empty() || color.a == 0) return;
  RECT box{rect.x, rect.y, rect.Right(), rect.Bottom()};
  RECT area;
  if (!IntersectRect(&area, &box, &clip_)) return;
  GdiFlush();
  const double radius = rect.width / 2.0, cx = rect.x + radius, cy = rect.y + rect.height / 2.0;
  constexpr int kSamples = 4;  // per side of a pixel
  for (LONG row = area.top; row < area.bottom; ++row) {
    uint32_t* line = surface_.bits() + size_t(row) * surface_.width();
    for (LONG column = area.left; column < area.right; ++column) {
      int inside = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          double dx = column + (sx + 0.5) / kSamples - cx, dy = row + (sy + 0.5) / kSamples - cy;
          double distance = std::sqrt(dx * dx + dy * dy);
          if (distance <= radius && (!outline || distance >= radius - 1)) ++inside;
        }
      if (inside) line[column] = Over(Pixel(color, 255u * inside / (kSamples * kSamples)), line[column]);
    }
  }
}

// How much of the pixel at (px, py) lies inside the rect rounded by radius
// (0..16, sampled 4 x 4).
int RoundedCoverage(const Rect& rect, double radius, int px, int py) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx) {
      double x = px + (sx + 0.5) / 4, y = py + (sy + 0.5) / 4;
      if (x < rect.x || y < rect.y || x >= rect.Right() || y >= rect.Bottom()) continue;
      double cx = std::clamp(x, rect.x + radius, rect.Right() - radius);
      double cy = std::clamp(y, rect.y + radius, rect.Bottom() - radius);
      double dx = x - cx, dy = y - cy;
      if (dx * dx + dy * dy <= radius * radius) ++inside;
    }
  return inside;
}

void Canvas::RoundRect(const Rect& rect, int radius, Color color, int lineWidth) {
  if (rect.Empty() || color.a == 0) return;
  RECT box{rect.x, rect.y, rect.Right(), rect.Bottom()};
  RECT area;
  if (!IntersectRect(&area, &box, &clip_)) return;
  GdiFlush();
  const double outer = std::max(0, radius);
  const Rect inner{rect.x + lineWidth, rect.y + lineWidth, rect.width - 2 * lineWidth, rect.height - 2 * lineWidth};
  const double innerRadius = std::max(0.0, outer - lineWidth);
  const uint32_t solid = Pixel(color, 255);
  for (LONG row = area.top; row < area.bottom; ++row) {
    uint32_t* line = surface_.bits() + size_t(row) * surface_.width();
    // Away from the corners a row is plain: the inside of a border is left alone.
    bool nearCorner = row < rect.y + outer || row >= rect.Bottom() - outer;
    for (LONG column = area.left; column < area.right; ++column) {
      bool cornerColumn = column < rect.x + outer || column >= rect.Right() - outer;
      int coverage;
      if (!(nearCorner && cornerColumn)) {
        bool inBorder = lineWidth <= 0 || row < inner.y || row >= inner.Bottom() || column < inner.x ||
                        column >= inner.Right();
        if (!inBorder) continue;
        coverage = 16;
      } else {
        coverage = RoundedCoverage(rect, outer, column, row);
        if (lineWidth > 0 && !inner.Empty()) coverage -= std::min(coverage, RoundedCoverage(inner, innerRadius, column, row));
      }
      if (coverage <= 0) continue;
      line[column] = coverage == 16 && color.a == 255 ? solid : Over(Pixel(color, 255u * coverage / 16), line[column]);
    }
  }
}

}  // namespace standin
