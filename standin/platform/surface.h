// The view's bitmap: a 32-bit top-down DIB section selected into a memory
// device context (what wkeGetViewDC hands out), with the dirty rectangles
// that wait for the next repaint.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/owner.h"

namespace standin {

class Surface {
 public:
  Surface();

  // Reallocates the bitmap for a new size (0 allowed: the DC keeps no bitmap).
  // The whole new area is dirty.
  void Resize(int width, int height);

  HDC dc() const { return dc_.get(); }
  int width() const { return width_; }
  int height() const { return height_; }
  // Pixels as BGRA words, rows top first, width() words per row; null when empty.
  uint32_t* bits() const { return bits_; }

  // Adds a rectangle (clipped to the bitmap) to the dirty area.
  void Invalidate(const RECT& area);
  void InvalidateAll() { Invalidate(RECT{0, 0, width_, height_}); }
  bool dirty() const { return !dirty_.empty(); }
  // Hands out the dirty rectangles and forgets them.
  std::vector<RECT> TakeDirty();

  // Moves the pixels up by dy rows (down when dy < 0), with the dirty
  // rectangles; the rows left behind are dirty. Every pixel may have
  // changed: TakeMoved says so once.
  void Scroll(int dy);
  bool TakeMoved() { return std::exchange(moved_, false); }

  // Gives every pixel of the area the alpha 255 (GDI leaves 0 where it draws).
  void MakeOpaque(const RECT& area);

 private:
  // Released in reverse order: the original bitmap is selected back, then
  // the DIB section is deleted (a bitmap still selected cannot be), then the DC.
  OwnedMemoryDc dc_;
  OwnedBitmap bitmap_;
  std::optional<SelectGuard> selection_;  // bitmap_ in dc_
  uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::vector<RECT> dirty_;
  bool moved_ = false;
};

}  // namespace standin
