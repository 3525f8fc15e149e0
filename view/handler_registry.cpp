// The registry of the view's engine event handlers: one CallbackStub per event,
// kept under the event's fixed user key, so it can always be found again,
// replaced, withdrawn from the engine and freed. Every event comes from the
// one list of page events (PAGE_EVENTS in engine_interface.h).
#include "view/handler_registry.h"

#include <cstdint>

#include "engine/callback_stubs.h"
#include "engine/engine_api.h"
#include "engine/text.h"
#include "view/browser_view.h"

namespace view {

namespace {

// A registration function called with an untyped stub address.
template <auto Register, typename Callback>
void Registration(wkeWebView view, void* callback, void* userData) {
  Register(view, reinterpret_cast<Callback>(callback), userData);
}

// A registration: its user key, the word count of its callback and its engine
// registration function.
struct HandlerRow {
  const char* key;
  uint32_t words;
  void (*registration)(wkeWebView view, void* callback, void* userData);
};

template <auto Register, typename Callback>
constexpr HandlerRow Row(const char* key) {
  return {key, engine::kWordsOf<Callback>, Registration<Register, Callback>};
}

// The registrations, in the order ReleaseHandlers withdraws them.
#define EVENT(setter, key, registration, callback) Row<api::registration, callback>(key),
#define PAINT(key, registration, callback) Row<api::registration, callback>(key),
#define REQUEST(key, function, callback)
constexpr HandlerRow kRegistrations[] = {PAGE_EVENTS(EVENT, PAINT, REQUEST)};
#undef EVENT
#undef PAINT
#undef REQUEST

// The paint registration, and the type of its callback.
#define NONE(...)
#define PAINT(key, registration, callback)                                  \
  constexpr HandlerRow kPaintUpdated = Row<api::registration, callback>(key); \
  using PaintUpdatedCallback = callback;
PAGE_EVENTS(NONE, PAINT, NONE)
#undef PAINT

// The one-shot requests, named for their engine function: a stub each, but
// nothing to withdraw.
#define REQUEST(key, function, callback) \
  constexpr HandlerRow function##Request{key, engine::kWordsOf<callback>, nullptr};
PAGE_EVENTS(NONE, NONE, REQUEST)
#undef REQUEST
#define REQUEST(key, function, callback) &function##Request,
constexpr const HandlerRow* kRequests[] = {PAGE_EVENTS(NONE, NONE, REQUEST)};
#undef REQUEST
#undef NONE

// The stub that replaces the one under the row's key (null when none can be
// made) and whether there was one, which the engine may still call.
struct Replacement {
  void* stub;
  bool replaced;
};

// Frees the stub under the row's key and makes a new one for `handler`.
Replacement ReplaceStub(wkeWebView view, const HandlerRow& row, uint32_t handler) {
  void* old = api::wkeGetUserKeyValue(view, row.key);
  if (old) engine::FreeCallbackStub(old);
  return {engine::MakeCallbackStub(handler, row.words), old != nullptr};
}

// Registers the new stub; without one, withdraws the freed one's registration,
// so the engine keeps no freed stub.
void Register(wkeWebView view, const HandlerRow& row, Replacement replacement, void* userData) {
  if (replacement.stub)
    row.registration(view, replacement.stub, userData);
  else if (replacement.replaced)
    row.registration(view, nullptr, nullptr);
}

// The setters' order: the new stub is stored under the key, then registered,
// right away, with no message dispatched in between, so the engine never calls
// the freed one. Without a stub the key is cleared.
void SetHandler(wkeWebView view, const HandlerRow& row, uint32_t handler, void* userData) {
  if (!view) return;
  Replacement replacement = ReplaceStub(view, row, handler);
  api::wkeSetUserKeyValue(view, row.key, replacement.stub);
  Register(view, row, replacement, userData);
}

// Makes a one-shot request's stub; null (the key cleared) when none can be made.
void* RequestStub(wkeWebView view, const HandlerRow& row, uint32_t handler) {
  void* stub = ReplaceStub(view, row, handler).stub;
  api::wkeSetUserKeyValue(view, row.key, stub);
  return stub;
}

template <typename Handler>
uint32_t AddressOf(Handler handler) {
  return reinterpret_cast<uint32_t>(handler);
}

}  // namespace

// The paint registration goes the other way round: registered first, stored
// after.
void RegisterPaintUpdated(wkeWebView view, HWND hostWindow) {
  constexpr engine::HandlerOf<PaintUpdatedCallback> handler = PaintUpdatedHandler;
  Replacement replacement = ReplaceStub(view, kPaintUpdated, AddressOf(handler));
  Register(view, kPaintUpdated, replacement, hostWindow);
  api::wkeSetUserKeyValue(view, kPaintUpdated.key, replacement.stub);
}

#define EVENT(setter, key, registration, callback)                                         \
  void BrowserView::setter(engine::HandlerOf<callback> handler, void* userData) {          \
    static constexpr HandlerRow row = Row<api::registration, callback>(key);               \
    SetHandler(webView, row, AddressOf(handler), userData);                                \
  }
#define NOT_A_SETTER(...)
PAGE_EVENTS(EVENT, NOT_A_SETTER, NOT_A_SETTER)
#undef EVENT
#undef NOT_A_SETTER

void BrowserView::ShowDevtoolsWide(engine::HandlerOf<wkeOnShowDevtoolsCallback> handler,
                                   const engine::TextBlockRecord* path, void* userData) {
  if (!webView) return;
  void* stub = RequestStub(webView, wkeShowDevtoolsRequest, AddressOf(handler));
  if (!stub) return;
  api::wkeShowDevtools(webView, reinterpret_cast<const wchar_t*>(engine::BlockData(path)),
                       reinterpret_cast<wkeOnShowDevtoolsCallback>(stub), userData);
}

void BrowserView::ShowDevtools(engine::HandlerOf<wkeOnShowDevtoolsCallback> handler, const char* path,
                               void* userData) {
  if (!webView) return;
  void* stub = RequestStub(webView, wkeShowDevtoolsRequest, AddressOf(handler));
  if (!stub) return;
  engine::TextBlock widePath = engine::TextToWide(path);
  api::wkeShowDevtools(webView, widePath.wide(), reinterpret_cast<wkeOnShowDevtoolsCallback>(stub), userData);
}

void BrowserView::NetGetFavicon(engine::HandlerOf<wkeOnNetGetFaviconCallback> handler, void* userData) {
  if (!webView) return;
  void* stub = RequestStub(webView, wkeNetGetFaviconRequest, AddressOf(handler));
  if (!stub) return;
  api::wkeNetGetFavicon(webView, reinterpret_cast<wkeOnNetGetFaviconCallback>(stub), userData);
}

void BrowserView::ReleaseHandlers() {
  if (!webView) return;
  // Each registration is withdrawn before its stub is freed, so the engine
  // never calls freed code.
  for (const HandlerRow& row : kRegistrations) {
    void* stub = api::wkeGetUserKeyValue(webView, row.key);
    if (!stub) continue;
    row.registration(webView, nullptr, nullptr);
    engine::FreeCallbackStub(stub);
    api::wkeSetUserKeyValue(webView, row.key, nullptr);
  }
  for (const HandlerRow* row : kRequests) {
    void* stub = api::wkeGetUserKeyValue(webView, row->key);
    if (!stub) continue;
    engine::FreeCallbackStub(stub);
    api::wkeSetUserKeyValue(webView, row->key, nullptr);
  }
}

}  // namespace view
