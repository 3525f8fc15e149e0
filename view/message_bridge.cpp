// The message bridge: every message of the host window, on its way to the
// window's previous procedure.
#include "engine/engine_api.h"
#include "view/browser_view.h"

namespace view {

LRESULT BrowserView::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto previous = webView ? reinterpret_cast<WNDPROC>(api::wkeGetUserKeyValue(webView, kOldProcedureKey)) : nullptr;
  // Without a recorded procedure there is nothing to pass on to: the window
  // gets default processing, as one without a view does.
  LRESULT result = previous ? api::CallWindowProcW(previous, window, message, wParam, lParam)
                            : api::DefWindowProcA(window, message, wParam, lParam);
  // The window's own handling of WM_DESTROY comes first; the view goes with
  // the window (if the application has not destroyed it already).
  if (message == WM_DESTROY) Destroy();
  return result;
}

}  // namespace view
