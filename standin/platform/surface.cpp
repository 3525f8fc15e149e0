// The view's bitmap and its dirty area.
#include "platform/surface.h"

#include <algorithm>
#include <cstring>

namespace standin {
namespace {

long long Area(const RECT& area) { return (long long)(area.right - area.left) * (area.bottom - area.top); }

// Whether one rectangle around both covers no more pixels than the two do
// apart: a strip and a column at the view's edges stay two, not the view.
bool MergedCostsNothing(const RECT& a, const RECT& b) {
  RECT both;
  UnionRect(&both, &a, &b);
  return Area(both) <= Area(a) + Area(b);
}

}  // namespace

Surface::Surface() : dc_(CreateCompatibleDC(nullptr)) {}

void Surface::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_ && (bits_ || width == 0 || height == 0)) return;
  selection_.reset();
  bitmap_.reset();
  bits_ = nullptr;
  width_ = height_ = 0;
  dirty_.clear();
  if (width == 0 || height == 0) return;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_.reset(CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap_) return;  // out of memory: the view stays empty rather than failing later
  selection_.emplace(dc_.get(), bitmap_.get());
  bits_ = static_cast<uint32_t*>(bits);
  width_ = width;
  height_ = height;
  InvalidateAll();
}

void Surface::Invalidate(const RECT& area) {
  RECT clipped{std::max(area.left, 0L), std::max(area.top, 0L), std::min(area.right, LONG(width_)),
               std::min(area.bottom, LONG(height_))};
  if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return;
  // Keep the list short: a rectangle that overlaps or touches one already
  // listed is merged into it, when that paints no more than the two would.
  for (RECT& listed : dirty_) {
    if (clipped.left <= listed.right && listed.left <= clipped.right && clipped.top <= listed.bottom &&
        listed.top <= clipped.bottom && MergedCostsNothing(listed, clipped)) {
      UnionRect(&listed, &listed, &clipped);
      return;
    }
  }
  dirty_.push_back(clipped);
}

std::vector<RECT> Surface::TakeDirty() {
  std::vector<RECT> taken;
  taken.swap(dirty_);
  // Merging can make two listed rectangles overlap; fold them once more.
  for (size_t i = 0; i < taken.size(); ++i)
    for (size_t j = i + 1; j < taken.size();) {
      RECT both;
      if (IntersectRect(&both, &taken[i], &taken[j]) && MergedCostsNothing(taken[i], taken[j])) {
        UnionRect(&taken[i], &taken[i], &taken[j]);
        taken.erase(taken.begin() + j);
        j = i + 1;
      } else {
        ++j;
      }
    }
  return taken;
}

void Surface::Scroll(int dy) {
  if (dy == 0 || !bits_) return;
  moved_ = true;
  if (dy >= height_ || -dy >= height_) {
    InvalidateAll();
    return;
  }
  GdiFlush();  // drawing still queued lands before the pixels move
  const size_t row = size_t(width_) * sizeof(uint32_t);
  const int kept = height_ - (dy > 0 ? dy : -dy);
  if (dy > 0)
    std::memmove(bits_, bits_ + size_t(dy) * width_, row * kept);
  else
    std::memmove(bits_ + size_t(-dy) * width_, bits_, row * kept);
  std::vector<RECT> moved;
  moved.swap(dirty_);
  for (RECT area : moved) {
    OffsetRect(&area, 0, -dy);
    Invalidate(area);
  }
  Invalidate(dy > 0 ? RECT{0, kept, width_, height_} : RECT{0, 0, width_, -dy});
}

void Surface::MakeOpaque(const RECT& area) {
  const int top = std::max(int(area.top), 0), bottom = std::min(int(area.bottom), height_);
  const int left = std::max(int(area.left), 0), right = std::min(int(area.right), width_);
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = bits_ + size_t(y) * width_;
    for (int x = left; x < right; ++x) row[x] |= 0xFF000000u;
  }
}

}  // namespace standin
