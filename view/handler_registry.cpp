// The registry of the view's engine event handlers: each handler's
// CallbackStub lives under its fixed user key, so it can always be found
// again, withdrawn from the engine and freed.
#include "engine/callback_stubs.h"
#include "engine/engine_api.h"
#include "view/browser_view.h"

namespace view {

namespace {

// A key holding a stub, and how its registration is withdrawn.
struct HandlerKey {
  const char* key;
  void (*withdraw)(wkeWebView view);
};

const HandlerKey kHandlerKeys[] = {
    {kPaintUpdateKey, [](wkeWebView view) { api::wkeOnPaintUpdated(view, nullptr, nullptr); }},
};

}  // namespace

void BrowserView::ReleaseHandlers() {
  if (!webView) return;
  // Each registration is withdrawn before its stub is freed, so the engine
  // never calls freed code.
  for (const HandlerKey& handler : kHandlerKeys) {
    void* stub = api::wkeGetUserKeyValue(webView, handler.key);
    if (!stub) continue;
    handler.withdraw(webView);
    engine::FreeCallbackStub(stub);
    api::wkeSetUserKeyValue(webView, handler.key, nullptr);
  }
}

}  // namespace view
