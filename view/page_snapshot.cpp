// The page snapshot: CapturePage paints the whole page, not only the part in
// view, into a BMP file image.
//
// The view is grown to the page's content size for the one paint, with the
// page's scroll bars hidden so they take no room, and then given its own size
// back. The engine paints 32-bit pixels (blue, green, red, fourth byte) row by
// row from the top, which is the pixel layout of a top-down 32-bit BMP, so the
// painted bytes go into the image as they are.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "engine/engine_api.h"
#include "view/browser_view.h"

namespace view {

namespace {

using engine::TextBlock;

constexpr char kHideScrollBars[] = "document.body.style.overflow='hidden'";
constexpr char kShowScrollBars[] = "document.body.style.overflow='visible'";

static_assert(sizeof(BITMAPFILEHEADER) == 14 && sizeof(BITMAPINFOHEADER) == 40);
constexpr int32_t kHeadersSize = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
constexpr LONG kPixelsPerMetre = 3780;  // 96 dots per inch

using PixelBuffer = engine::HeapBlock<unsigned char>;

// The byte count of width × height pixels, or -1 when the image cannot be
// held: a negative size, or pixels and headers beyond the 32-bit sizes of the
// file and of the block. Measured before anything is resized or allocated.
int32_t PixelBytes(int width, int height) {
  if (width < 0 || height < 0) return -1;
  int64_t pixels = int64_t{width} * height;  // below 2^62, so no overflow
  return pixels > (INT32_MAX - kHeadersSize) / 4 ? -1 : static_cast<int32_t>(pixels * 4);
}

// The BMP image of the view as it is now, width × height pixels taking
// pixelBytes; none when the heap is exhausted. Without pixels the engine is
// not asked to paint, and the image is the two headers alone.
TextBlock PaintImage(wkeWebView view, int width, int height, int32_t pixelBytes) {
  PixelBuffer pixels;
  if (pixelBytes > 0) {
    pixels.reset(static_cast<unsigned char*>(api::HeapAlloc(api::GetProcessHeap(), HEAP_ZERO_MEMORY, pixelBytes)));
    if (!pixels) return TextBlock();
    api::wkePaint(view, pixels.get(), 0);  // pitch 0: the whole bitmap as one block
  }

  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfSize = kHeadersSize + pixelBytes;
  file.bfOffBits = kHeadersSize;
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = -height;  // negative: the rows run from the top down
  info.biPlanes = 1;
  info.biBitCount = 32;
  info.biCompression = BI_RGB;
  info.biSizeImage = pixelBytes;
  info.biXPelsPerMeter = kPixelsPerMetre;
  info.biYPelsPerMeter = kPixelsPerMetre;

  TextBlock image = engine::AllocateBlock(kHeadersSize + pixelBytes);
  if (!image) return image;
  std::memcpy(image.data(), &file, sizeof file);
  std::memcpy(image.data() + sizeof file, &info, sizeof info);
  if (pixels) std::memcpy(image.data() + kHeadersSize, pixels.get(), pixelBytes);
  return image;
}

}  // namespace

// A page too large for one image gives the empty block without the view being
// resized; the scroll bars are shown again in every case.
TextBlock BrowserView::CapturePage() {
  if (!webView) return engine::AllocateBlock(0);
  api::wkeRunJS(webView, kHideScrollBars);
  int width = api::wkeGetContentWidth(webView);
  int height = api::wkeGetContentHeight(webView);
  int viewWidth = api::wkeGetWidth(webView);
  int viewHeight = api::wkeGetHeight(webView);

  TextBlock image;
  int32_t pixelBytes = PixelBytes(width, height);
  if (pixelBytes >= 0) {
    api::wkeResize(webView, width, height);
    image = PaintImage(webView, width, height, pixelBytes);
    api::wkeResize(webView, viewWidth, viewHeight);
  }
  api::wkeRunJS(webView, kShowScrollBars);
  return image ? std::move(image) : engine::AllocateBlock(0);
}

}  // namespace view
