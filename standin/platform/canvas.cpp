// Drawing into the view's bitmap.
#include "platform/canvas.h"

#include <algorithm>

#include "platform/text.h"

namespace standin {
namespace {

// A colour as a premultiplied BGRA pixel.
uint32_t Pixel(Color color, unsigned alpha) {
  unsigned a = alpha * color.a / 255;
  return a << 24 | (color.r * a / 255) << 16 | (color.g * a / 255) << 8 | (color.b * a / 255);
}

// Source-over of a premultiplied pixel onto another.
uint32_t Over(uint32_t source, uint32_t target) {
  unsigned inverse = 255 - (source >> 24);
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    unsigned s = (source >> shift) & 0xFF;
    unsigned t = (target >> shift) & 0xFF;
    result |= std::min(255u, s + t * inverse / 255) << shift;
  }
  return result;
}

}  // namespace

Canvas::Canvas(Surface& surface, Fonts& fonts, const RECT& clip, bool transparent)
    : surface_(surface), fonts_(fonts), transparent_(transparent) {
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
      std::fill(line + area.left, line + area.right, pixel);
    } else {
      for (LONG column = area.left; column < area.right; ++column) line[column] = Over(pixel, line[column]);
    }
  }
}

void Canvas::Text(int x, int y, std::string_view utf8, const FontSpec& font, Color color, const RECT* within) {
  if (utf8.empty() || color.a == 0) return;
  HFONT hfont = fonts_.Get(font);
  int height = fonts_.LineHeight(font);
  // The run's width is not measured again here: the clip bounds it on the right.
  RECT box{x, y, std::max<LONG>(x, clip_.right), y + height};
  RECT area;
  if (!IntersectRect(&area, &box, &clip_)) return;
  if (within) {
    if (!IntersectRect(&area, &area, within)) return;
  }
  std::wstring text = Wide(utf8);
  if (transparent_ || color.a != 255) {
    MaskedText(box, area, text, hfont, color);
    return;
  }
  HDC dc = surface_.dc();
  SelectGuard select(dc, hfont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(color.r, color.g, color.b));
  ExtTextOutW(dc, box.left, box.top, ETO_CLIPPED, &area, text.data(), static_cast<UINT>(text.size()), nullptr);
  // GDI leaves alpha 0 where it draws: the text's box is made opaque again
  // (everything else is written with its alpha already).
  GdiFlush();
  surface_.MakeOpaque(area);
}

// Draws white text on black into a small bitmap, then uses its brightness as
// the coverage of the colour.
void Canvas::MaskedText(const RECT& box, const RECT& area, const std::wstring& text, HFONT font, Color color) {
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
    ExtTextOutW(maskDc.get(), box.left - area.left, box.top - area.top, 0, nullptr, text.data(),
                static_cast<UINT>(text.size()), nullptr);
    GdiFlush();
  }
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

}  // namespace standin
