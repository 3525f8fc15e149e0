// The view object and its window attachment: Create, Destroy, SetView and the
// host window's procedure.
#include "view/browser_view.h"

#include <cstdint>

#include "engine/engine_api.h"
#include "engine/engine_init.h"
#include "view/handler_registry.h"

namespace view {

// The operations table and the engine view, nothing else.
static_assert(sizeof(BrowserView) == 2 * sizeof(void*));

namespace {

// A view made transparent paints with per-pixel alpha, which needs a layered
// host window. An opaque view leaves the window's style as it is.
void ApplyTransparency(wkeWebView view, HWND hostWindow, bool transparent) {
  api::wkeSetTransparent(view, transparent);
  if (transparent) {
    LONG style = api::GetWindowLongW(hostWindow, GWL_EXSTYLE);
    api::SetWindowLongW(hostWindow, GWL_EXSTYLE, style | WS_EX_LAYERED);
  }
}

}  // namespace

void BrowserView::ReleaseHook() {}

std::unique_ptr<BrowserView> BrowserView::Copy() const { return std::unique_ptr<BrowserView>(new BrowserView(*this)); }

bool BrowserView::Create(HWND hostWindow, bool transparent) {
  engine::InitEngine(false);
  if (webView) return false;
  if (!api::IsWindow(hostWindow)) return false;
  webView = api::wkeCreateWebView();
  if (!webView) return false;

  api::wkeSetUserKeyValue(webView, kHostWindowKey, hostWindow);
  api::wkeSetHandle(webView, hostWindow);
  RegisterPaintUpdated(webView, hostWindow);
  ApplyTransparency(webView, hostWindow, transparent);

  // A window that already runs ViewWindowProc keeps the object it names; this
  // view then records no previous procedure.
  auto ownProcedure = reinterpret_cast<LONG>(&ViewWindowProc);
  if (api::GetWindowLongW(hostWindow, GWL_WNDPROC) != ownProcedure) {
    LONG previous = api::SetWindowLongW(hostWindow, GWL_WNDPROC, ownProcedure);
    api::wkeSetUserKeyValue(webView, kOldProcedureKey, reinterpret_cast<void*>(previous));
    api::SetPropA(hostWindow, kThisProperty, reinterpret_cast<HANDLE>(this));
  }

  RECT client{};
  api::GetClientRect(hostWindow, &client);
  api::wkeResize(webView, client.right - client.left, client.bottom - client.top);
  return true;
}

void BrowserView::SetView(wkeWebView handle) { webView = handle; }

void BrowserView::Destroy() {
  if (!webView) return;
  if (void* maxRect = api::wkeGetUserKeyValue(webView, kMaxRectKey))
    api::HeapFree(api::GetProcessHeap(), 0, maxRect);

  auto host = static_cast<HWND>(api::wkeGetUserKeyValue(webView, kHostWindowKey));
  auto previous = reinterpret_cast<LONG>(api::wkeGetUserKeyValue(webView, kOldProcedureKey));
  // Only the view that subclassed the window has a previous procedure to put
  // back; a view that found the window already subclassed leaves it alone.
  if (previous && api::IsWindow(host)) {
    api::SetWindowLongW(host, GWL_WNDPROC, previous);
    api::RemovePropA(host, kThisProperty);
  }

  ReleaseHandlers();
  api::wkeSetHandle(webView, nullptr);
  api::wkeDestroyWebView(webView);
  webView = nullptr;
}

HWND BrowserView::GetHostWindow() { return webView ? api::wkeGetHostHWND(webView) : nullptr; }

LRESULT CALLBACK ViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* object = static_cast<BrowserView*>(api::GetPropA(window, kThisProperty));
  if (!object) return api::DefWindowProcA(window, message, wParam, lParam);
  return object->HandleMessage(window, message, wParam, lParam);
}

}  // namespace view
