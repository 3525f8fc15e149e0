// A 32-bit top-down bitmap selected into a memory device context of its own,
// with its pixels (0xAARRGGBB, row after row) open to the test.
#pragma once

#include <windows.h>

#include <cstdint>

class PixelBitmap {
 public:
  PixelBitmap(int width, int height) : width_(width), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels_ = static_cast<uint32_t*>(bits);
    previous_ = SelectObject(dc_, bitmap_);
  }
  PixelBitmap(const PixelBitmap&) = delete;
  PixelBitmap& operator=(const PixelBitmap&) = delete;
  ~PixelBitmap() {
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }

  HDC dc() const { return dc_; }
  // GDI's drawing into the bitmap is finished before the pixels are read.
  uint32_t* pixels() const {
    GdiFlush();
    return pixels_;
  }
  uint32_t& At(int x, int y) const { return pixels()[y * width_ + x]; }

 private:
  int width_;
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
  uint32_t* pixels_ = nullptr;
};
