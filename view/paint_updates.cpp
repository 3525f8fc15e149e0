// Paint updates: the engine has repainted an area of the view into its own
// device context, and the host window is brought up to date.
#include "engine/engine_api.h"
#include "view/browser_view.h"

namespace view {

// The updated area is invalidated, and the window's next WM_PAINT copies it
// from the engine. No drawing happens here; the window system coalesces the
// areas until then.
void WINAPI PaintUpdatedHandler(wkeWebView, HWND hostWindow, HDC, int x, int y, int width, int height) {
  RECT updated{x, y, x + width, y + height};
  api::InvalidateRect(hostWindow, &updated, TRUE);
}

}  // namespace view
