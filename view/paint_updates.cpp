// Paint updates: the engine has repainted an area of the view into its own
// device context, and the host window is brought up to date. An ordinary
// window has the area invalidated and copies it at its next WM_PAINT; a
// layered window is handed the engine's whole bitmap, per-pixel alpha and all.
#include "engine/engine_api.h"
#include "engine/owned.h"
#include "view/browser_view.h"

namespace view {

namespace {

// Both pushes to a layered window: the source's own per-pixel alpha, at full
// constant alpha.
constexpr BLENDFUNCTION kPerPixelAlpha{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
// The fallback's copies include layered windows on the screen.
constexpr DWORD kFallbackCopy = SRCCOPY | CAPTUREBLT;

using WindowDC = engine::WindowDC<api::GetDC, api::ReleaseDC>;
using MemoryDC = engine::Owned<HDC, api::DeleteDC>;
using Bitmap = engine::Owned<HBITMAP, api::DeleteObject>;
using Selection = engine::Selection<api::SelectObject>;

// The size of the bitmap selected into the engine's device context.
SIZE ViewBitmapSize(HDC engineDC) {
  BITMAP bitmap{};
  api::GetObjectA(api::GetCurrentObject(engineDC, OBJ_BITMAP), sizeof bitmap, &bitmap);
  return {bitmap.bmWidth, bitmap.bmHeight};
}

// Hands the engine's whole bitmap to the layered window, which keeps its
// position and takes the bitmap's size. When the window system refuses the
// engine's device context, the bitmap goes through one of the window's format.
void UpdateLayered(HWND window, HDC engineDC) {
  SIZE size = ViewBitmapSize(engineDC);
  POINT origin{0, 0};
  BLENDFUNCTION blend = kPerPixelAlpha;
  WindowDC windowDC(window);
  if (api::UpdateLayeredWindow(window, windowDC.get(), nullptr, &size, engineDC, &origin, 0, &blend, ULW_ALPHA))
    return;

  MemoryDC memoryDC(api::CreateCompatibleDC(windowDC.get()));
  Bitmap memoryBitmap(api::CreateCompatibleBitmap(windowDC.get(), size.cx, size.cy));
  Selection selected(memoryDC.get(), memoryBitmap.get());
  api::BitBlt(memoryDC.get(), 0, 0, size.cx, size.cy, engineDC, 0, 0, kFallbackCopy);
  // The engine's own bitmap takes the converted copy too, so what it shows
  // and what the window shows stay the same.
  api::BitBlt(engineDC, 0, 0, size.cx, size.cy, memoryDC.get(), 0, 0, kFallbackCopy);
  api::UpdateLayeredWindow(window, windowDC.get(), nullptr, &size, memoryDC.get(), &origin, 0, &blend, ULW_ALPHA);
}

}  // namespace

// Chosen anew on every call from the window's style of the moment, so a
// window that becomes layered (or stops being so) switches at the next update.
void WINAPI PaintUpdatedHandler(wkeWebView, void* param, HDC hdc, int x, int y, int width, int height) {
  auto hostWindow = static_cast<HWND>(param);
  LONG style = api::GetWindowLongW(hostWindow, GWL_EXSTYLE);
  if ((style & WS_EX_LAYERED) != WS_EX_LAYERED) {
    // No drawing here: the window system coalesces the areas until the
    // window's next WM_PAINT copies them.
    RECT updated{x, y, x + width, y + height};
    api::InvalidateRect(hostWindow, &updated, TRUE);
    return;
  }
  UpdateLayered(hostWindow, hdc);
}

}  // namespace view
