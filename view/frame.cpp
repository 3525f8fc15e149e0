// The borderless frame: resizing from the client area's edges (WM_NCHITTEST)
// and the bounds a maximized window takes (WM_GETMINMAXINFO). Both are off
// until switched on, and both live in the engine view's user keys.
#include "view/frame.h"

#include <cstdint>

#include "engine/engine_api.h"
#include "view/browser_view.h"

namespace view {

namespace {

// The resize band along each edge, and the larger grip at the bottom right.
constexpr int kBand = 5;
constexpr int kGrip = 10;

// The maximized-bounds block under "qmMaxRect": left, top, right, bottom.
static_assert(sizeof(RECT) == 16);

// Sums and differences of window coordinates wrap as 32-bit words do, so a
// rectangle made from a width gives exactly that width back.
LONG Wrapped(int64_t value) { return static_cast<LONG>(static_cast<uint32_t>(value)); }

}  // namespace

int BrowserView::HitTest(HWND window, LPARAM lParam) {
  // A maximized window offers no resize borders.
  if (api::IsZoomed(window)) return HTCLIENT;
  POINT point = PointFrom(lParam);
  api::ScreenToClient(window, &point);
  RECT client{};
  api::GetClientRect(window, &client);
  const LONG w = client.right - client.left;
  const LONG h = client.bottom - client.top;

  // The first zone that holds the point decides; in windows smaller than
  // 15 by 15 the zones overlap and this order settles it.
  const struct {
    RECT area;
    int code;
  } zones[] = {
      {{kBand, 0, w - kBand, kBand}, HTTOP},
      {{0, kBand, kBand, h - kBand}, HTLEFT},
      {{w - kBand, kBand, w, h - kGrip}, HTRIGHT},
      {{kBand, h - kBand, w - kGrip, h}, HTBOTTOM},
      {{0, 0, kBand, kBand}, HTTOPLEFT},
      {{0, h - kBand, kBand, h}, HTBOTTOMLEFT},
      {{w - kBand, 0, w, kBand}, HTTOPRIGHT},
      {{w - kGrip, h - kGrip, w, h}, HTBOTTOMRIGHT},
  };
  for (const auto& zone : zones)
    if (api::PtInRect(&zone.area, point)) return zone.code;
  return HTCLIENT;
}

int BrowserView::ApplyMaxBounds(HWND, LPARAM lParam) {
  auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
  if (!webView || !info) return 1;
  const auto* bounds = static_cast<const RECT*>(api::wkeGetUserKeyValue(webView, kMaxRectKey));
  if (!bounds) return 1;
  // The reserved point and both tracking sizes keep what the window system gave.
  info->ptMaxPosition = {bounds->left, bounds->top};
  info->ptMaxSize = {Wrapped(int64_t(bounds->right) - bounds->left), Wrapped(int64_t(bounds->bottom) - bounds->top)};
  return 0;
}

void BrowserView::SetMaxRect(int x, int y, int width, int height) {
  if (!webView) return;
  auto* bounds = static_cast<RECT*>(api::wkeGetUserKeyValue(webView, kMaxRectKey));
  if (!bounds) {
    // No block, no bounds: a failed allocation leaves the window's own
    // maximize behaviour in place.
    bounds = static_cast<RECT*>(api::HeapAlloc(api::GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(RECT)));
    if (!bounds) return;
    api::wkeSetUserKeyValue(webView, kMaxRectKey, bounds);
  }
  *bounds = {x, y, Wrapped(int64_t(x) + width), Wrapped(int64_t(y) + height)};
}

void BrowserView::SetResizable(bool flag) {
  if (!webView) return;
  api::wkeSetUserKeyValue(webView, kIsZoomKey, reinterpret_cast<void*>(flag ? 1 : 0));
}

}  // namespace view
