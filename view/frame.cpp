// The borderless frame: resizing from the client area's edges (WM_NCHITTEST)
// and the bounds a maximized window takes (WM_GETMINMAXINFO). Both are off
// until switched on, and both live in the engine view's user keys.
#include "view/frame.h"

#include <cstdint>

#include "engine/engine_api.h"
#include "view/browser_view.h"
#include "view/frame_hit.h"

namespace view {

namespace {

static_assert(kHitClient == HTCLIENT && kHitLeft == HTLEFT && kHitRight == HTRIGHT && kHitTop == HTTOP &&
              kHitTopLeft == HTTOPLEFT && kHitTopRight == HTTOPRIGHT && kHitBottom == HTBOTTOM &&
              kHitBottomLeft == HTBOTTOMLEFT && kHitBottomRight == HTBOTTOMRIGHT);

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
  return FrameHitAt(point.x, point.y, client.right - client.left, client.bottom - client.top);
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
