// WM_PAINT through the message bridge against a bare WM_PAINT procedure that
// copies the same pixels, on visible windows over the stand-in: both pay the
// window system's paint bookkeeping, so the figure is what the bridge adds.
// The two windows stand side by side, each wholly on the screen: one over
// the other paints at another cost whichever it is.
#include <windows.h>

#include "bench.h"
#include "engine/engine_api.h"
#include "view/browser_view.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr RECT kArea{20, 30, 220, 180};  // what each round repaints

HDC viewDC = nullptr;

// The least a window can do for WM_PAINT: the same copy, inside BeginPaint and EndPaint.
LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  const RECT& area = paint.rcPaint;
  BitBlt(paint.hdc, area.left, area.top, area.right - area.left, area.bottom - area.top, viewDC, area.left, area.top,
         SRCCOPY);
  EndPaint(window, &paint);
  return 0;
}

HWND MakeWindow(const wchar_t* className, WNDPROC procedure, int x) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, className, L"", WS_POPUP, x, 0, kWidth, kHeight, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

void PumpUntilLoaded(view::BrowserView& object) {
  DWORD start = GetTickCount();
  while (!object.IsLoadingCompleted() && GetTickCount() - start < 5000) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// One WM_PAINT of the area: invalidated, then painted at once.
void PaintArea(HWND window) {
  InvalidateRect(window, &kArea, FALSE);
  UpdateWindow(window);
}

}  // namespace

int main() {
  const int repeat = 1000;

  HWND host = MakeWindow(L"PaintBenchHost", DefWindowProcW, 0);
  view::BrowserView object;
  if (!object.Create(host, false)) return 1;
  object.LoadHTML("<body style='background:#204060;color:white'><p>paint bench</p><p><input value='text'></p></body>");
  PumpUntilLoaded(object);
  viewDC = api::wkeGetViewDC(object.GetWebView());
  HWND bare = MakeWindow(L"PaintBenchBare", BareProc, kWidth);

  bench::Print("WM_PAINT through the bridge", "a bare WM_PAINT procedure copying the same pixels",
               bench::Compare(repeat, [&] { PaintArea(host); }, [&] { PaintArea(bare); }));

  object.Destroy();
  DestroyWindow(bare);
  DestroyWindow(host);
  api::wkeFinalize();
}
