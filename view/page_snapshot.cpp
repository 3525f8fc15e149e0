// The page snapshot: CapturePage paints the whole page, not only the part in
// view, into a BMP file image.
//
// The view is grown to the page's content size for the one paint, with the
// page's scroll bars hidden so they take no room, and then given its own size
// back. The engine paints 32-bit pixels (blue, green, red, fourth byte) row by
// row from the top, which is the pixel layout of a top-down 32-bit BMP, so the
// painted bytes go into the image as they are.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/engine_api.h"
#include "view/bmp_headers.h"
#include "view/browser_view.h"

namespace view {

namespace {

using engine::TextBlock;

constexpr char kHideScrollBars[] = "document.body.style.overflow='hidden'";
constexpr char kShowScrollBars[] = "document.body.style.overflow='visible'";

// The headers are the system's BMP headers, written byte by byte.
static_assert(sizeof(BITMAPFILEHEADER) == kBmpFileHeaderSize && sizeof(BITMAPINFOHEADER) == kBmpInfoHeaderSize);
static_assert(offsetof(BITMAPFILEHEADER, bfSize) == 2 && offsetof(BITMAPFILEHEADER, bfOffBits) == 10);
static_assert(offsetof(BITMAPINFOHEADER, biWidth) == 18 - kBmpFileHeaderSize &&
              offsetof(BITMAPINFOHEADER, biHeight) == 22 - kBmpFileHeaderSize &&
              offsetof(BITMAPINFOHEADER, biSizeImage) == 34 - kBmpFileHeaderSize &&
              offsetof(BITMAPINFOHEADER, biXPelsPerMeter) == 38 - kBmpFileHeaderSize);

// The BMP image of the view as it is now, with the given headers; none when
// the heap is exhausted. The engine paints straight into the image's zero-filled
// pixel area, so its pixels are written once; without pixels the engine is not
// asked to paint, and the image is the two headers alone.
TextBlock PaintImage(wkeWebView view, const BmpHeaders& headers) {
  TextBlock image = engine::AllocateBlock(kBmpHeadersSize + headers.pixelBytes);
  if (!image) return image;
  std::memcpy(image.data(), headers.bytes.data(), kBmpHeadersSize);
  if (headers.pixelBytes > 0)
    api::wkePaint(view, image.data() + kBmpHeadersSize, 0);  // pitch 0: the whole bitmap as one block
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
  std::optional<BmpHeaders> headers = MakeBmpHeaders(width, height);
  if (headers) {
    api::wkeResize(webView, width, height);
    image = PaintImage(webView, *headers);
    api::wkeResize(webView, viewWidth, viewHeight);
  }
  api::wkeRunJS(webView, kShowScrollBars);
  return image ? std::move(image) : engine::AllocateBlock(0);
}

}  // namespace view
