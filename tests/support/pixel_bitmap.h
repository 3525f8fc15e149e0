// A 32-bit top-down bitmap selected into a memory device context of its own,
// with its pixels (0xAARRGGBB, row after row) open to the test.
#pragma once

#include <windows.h>

#include <cstdint>

#include "engine/owned.h"

class PixelBitmap {
 public:
  PixelBitmap(int width, int height)
      : width_(width), dc_(CreateCompatibleDC(nullptr)), bitmap_(MakeBitmap(dc_.get(), width, height, &pixels_)),
        selected_(dc_.get(), bitmap_.get()) {}

  HDC dc() const { return dc_.get(); }
  // GDI's drawing into the bitmap is finished before the pixels are read.
  uint32_t* pixels() const {
    GdiFlush();
    return pixels_;
  }
  uint32_t& At(int x, int y) const { return pixels()[y * width_ + x]; }

 private:
  static HBITMAP MakeBitmap(HDC dc, int width, int height, uint32_t** pixels) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    *pixels = static_cast<uint32_t*>(bits);
    return bitmap;
  }

  int width_;
  uint32_t* pixels_ = nullptr;
  // Released in the reverse order: the selection undone, the bitmap deleted,
  // then the device context.
  engine::Owned<HDC, DeleteDC> dc_;
  engine::Owned<HBITMAP, DeleteObject> bitmap_;
  engine::Selection<SelectObject> selected_;
};
