// The registry of the view's engine event handlers: one CallbackStub per event,
// kept under the event's fixed user key, so it can always be found again,
// replaced, withdrawn from the engine and freed.
#include <cstdint>

#include "engine/callback_stubs.h"
#include "engine/engine_api.h"
#include "engine/text.h"
#include "view/browser_view.h"

namespace view {

namespace {

// The callback type of a registration function (view, callback, user data).
template <typename Registration>
struct CallbackOf;
template <typename Callback>
struct CallbackOf<void (*)(wkeWebView, Callback, void*)> {
  using type = Callback;
};

// A registration function called with an untyped stub address.
template <auto Register>
void Registration(wkeWebView view, void* callback, void* userData) {
  Register(view, reinterpret_cast<typename CallbackOf<decltype(Register)>::type>(callback), userData);
}

// An event: its user key, the word count of its callback and its engine
// registration function.
struct HandlerRow {
  const char* key;
  uint32_t words;
  void (*registration)(wkeWebView view, void* callback, void* userData);
};

constexpr HandlerRow kTitleChange{"qmOnTitleChange", 3, Registration<api::wkeOnTitleChanged>};
constexpr HandlerRow kUrlChange{"qmOnUrlChange", 3, Registration<api::wkeOnURLChanged>};
constexpr HandlerRow kUrlChange2{"qmOnUrlChange2", 4, Registration<api::wkeOnURLChanged2>};
constexpr HandlerRow kAlertBox{"qmOnAlertBox", 3, Registration<api::wkeOnAlertBox>};
constexpr HandlerRow kConfirmBox{"qmOnConfirmBox", 3, Registration<api::wkeOnConfirmBox>};
constexpr HandlerRow kPromptBox{"qmOnPromptBox", 5, Registration<api::wkeOnPromptBox>};
constexpr HandlerRow kNavigation{"qmOnNavigation", 4, Registration<api::wkeOnNavigation>};
constexpr HandlerRow kCreateView{"qmOnCreateView", 5, Registration<api::wkeOnCreateView>};
constexpr HandlerRow kDocumentReady{"qmOnDocumentReady", 2, Registration<api::wkeOnDocumentReady>};
constexpr HandlerRow kDocumentReady2{"qmOnDocumentReady2", 3, Registration<api::wkeOnDocumentReady2>};
constexpr HandlerRow kLoadingFinish{"qmOnLoadingFinish", 5, Registration<api::wkeOnLoadingFinish>};
constexpr HandlerRow kDownload{"qmOnDownload", 3, Registration<api::wkeOnDownload>};
constexpr HandlerRow kConsole{"qmOnConsole", 7, Registration<api::wkeOnConsole>};
constexpr HandlerRow kLoadUrlBegin{"qmOnLoadUrlBegin", 4, Registration<api::wkeOnLoadUrlBegin>};
constexpr HandlerRow kLoadUrlEnd{"qmOnLoadUrlEnd", 6, Registration<api::wkeOnLoadUrlEnd>};
constexpr HandlerRow kPaintUpdate{kPaintUpdateKey, 7, Registration<api::wkeOnPaintUpdated>};
constexpr HandlerRow kDidCreateScriptContext{"qmOnDidCreateScriptContext", 6,
                                             Registration<api::wkeOnDidCreateScriptContext>};
constexpr HandlerRow kWillReleaseScriptContext{"qmOnWillReleaseScriptContext", 5,
                                               Registration<api::wkeOnWillReleaseScriptContext>};
constexpr HandlerRow kResponse{"qmOnResponse", 4, Registration<api::wkeNetOnResponse>};
constexpr HandlerRow kMouseOverUrlChanged{"qmOnMouseOverUrlChanged", 3, Registration<api::wkeOnMouseOverUrlChanged>};
constexpr HandlerRow kWillMediaLoad{"qmOnWillMediaLoad", 4, Registration<api::wkeOnWillMediaLoad>};

// The persistent registrations, in the order ReleaseHandlers withdraws them.
constexpr const HandlerRow* kRegistrations[] = {
    &kTitleChange,   &kUrlChange,          &kUrlChange2,       &kAlertBox,
    &kConfirmBox,    &kPromptBox,          &kNavigation,       &kCreateView,
    &kDocumentReady, &kDocumentReady2,     &kLoadingFinish,    &kDownload,
    &kConsole,       &kLoadUrlBegin,       &kLoadUrlEnd,       &kPaintUpdate,
    &kDidCreateScriptContext, &kWillReleaseScriptContext, &kResponse, &kMouseOverUrlChanged,
    &kWillMediaLoad,
};

// The one-shot requests: a stub each, but nothing to withdraw.
constexpr char kShowDevtoolsKey[] = "qmOnShowDevtools";
constexpr char kNetGetFaviconKey[] = "qmOnNetGetFavicon";
constexpr uint32_t kShowDevtoolsWords = 2;
constexpr uint32_t kNetGetFaviconWords = 4;

// Frees the stub under `key` and keeps a new one for `handler` there; null,
// with the key cleared, when no stub can be made. The caller registers the
// new stub right away, with no message dispatched in between, so the engine
// never calls the freed one.
void* ReplaceStub(wkeWebView view, const char* key, const void* handler, uint32_t words) {
  if (void* old = api::wkeGetUserKeyValue(view, key)) engine::FreeCallbackStub(old);
  void* stub = engine::MakeCallbackStub(reinterpret_cast<uint32_t>(handler), words);
  api::wkeSetUserKeyValue(view, key, stub);
  return stub;
}

void SetHandler(wkeWebView view, const HandlerRow& row, const void* handler, void* userData) {
  if (!view) return;
  void* stub = ReplaceStub(view, row.key, handler, row.words);
  // Without a stub the event is withdrawn, so the engine keeps no freed one.
  row.registration(view, stub, stub ? userData : nullptr);
}

}  // namespace

void BrowserView::SetOnTitleChange(const void* handler, void* userData) {
  SetHandler(webView, kTitleChange, handler, userData);
}
void BrowserView::SetOnUrlChange(const void* handler, void* userData) {
  SetHandler(webView, kUrlChange, handler, userData);
}
void BrowserView::SetOnUrlChange2(const void* handler, void* userData) {
  SetHandler(webView, kUrlChange2, handler, userData);
}
void BrowserView::SetOnAlertBox(const void* handler, void* userData) {
  SetHandler(webView, kAlertBox, handler, userData);
}
void BrowserView::SetOnConfirmBox(const void* handler, void* userData) {
  SetHandler(webView, kConfirmBox, handler, userData);
}
void BrowserView::SetOnPromptBox(const void* handler, void* userData) {
  SetHandler(webView, kPromptBox, handler, userData);
}
void BrowserView::SetOnNavigation(const void* handler, void* userData) {
  SetHandler(webView, kNavigation, handler, userData);
}
void BrowserView::SetOnCreateView(const void* handler, void* userData) {
  SetHandler(webView, kCreateView, handler, userData);
}
void BrowserView::SetOnDocumentReady(const void* handler, void* userData) {
  SetHandler(webView, kDocumentReady, handler, userData);
}
void BrowserView::SetOnDocumentReady2(const void* handler, void* userData) {
  SetHandler(webView, kDocumentReady2, handler, userData);
}
void BrowserView::SetOnLoadingFinish(const void* handler, void* userData) {
  SetHandler(webView, kLoadingFinish, handler, userData);
}
void BrowserView::SetOnDownload(const void* handler, void* userData) {
  SetHandler(webView, kDownload, handler, userData);
}
void BrowserView::SetOnConsole(const void* handler, void* userData) {
  SetHandler(webView, kConsole, handler, userData);
}
void BrowserView::SetOnLoadUrlBegin(const void* handler, void* userData) {
  SetHandler(webView, kLoadUrlBegin, handler, userData);
}
void BrowserView::SetOnLoadUrlEnd(const void* handler, void* userData) {
  SetHandler(webView, kLoadUrlEnd, handler, userData);
}
void BrowserView::SetOnDidCreateScriptContext(const void* handler, void* userData) {
  SetHandler(webView, kDidCreateScriptContext, handler, userData);
}
void BrowserView::SetOnWillReleaseScriptContext(const void* handler, void* userData) {
  SetHandler(webView, kWillReleaseScriptContext, handler, userData);
}
void BrowserView::SetOnResponse(const void* handler, void* userData) {
  SetHandler(webView, kResponse, handler, userData);
}
void BrowserView::SetOnMouseOverUrlChanged(const void* handler, void* userData) {
  SetHandler(webView, kMouseOverUrlChanged, handler, userData);
}
void BrowserView::SetOnWillMediaLoad(const void* handler, void* userData) {
  SetHandler(webView, kWillMediaLoad, handler, userData);
}

void BrowserView::ShowDevtoolsWide(const void* handler, const engine::TextBlockRecord* path, void* userData) {
  if (!webView) return;
  void* stub = ReplaceStub(webView, kShowDevtoolsKey, handler, kShowDevtoolsWords);
  if (!stub) return;
  api::wkeShowDevtools(webView, reinterpret_cast<const wchar_t*>(engine::BlockData(path)),
                       reinterpret_cast<wkeOnShowDevtoolsCallback>(stub), userData);
}

void BrowserView::ShowDevtools(const void* handler, const char* path, void* userData) {
  if (!webView) return;
  void* stub = ReplaceStub(webView, kShowDevtoolsKey, handler, kShowDevtoolsWords);
  if (!stub) return;
  engine::TextBlock widePath = engine::TextToWide(path);
  api::wkeShowDevtools(webView, widePath.wide(), reinterpret_cast<wkeOnShowDevtoolsCallback>(stub), userData);
}

void BrowserView::NetGetFavicon(const void* handler, void* userData) {
  if (!webView) return;
  void* stub = ReplaceStub(webView, kNetGetFaviconKey, handler, kNetGetFaviconWords);
  if (!stub) return;
  api::wkeNetGetFavicon(webView, reinterpret_cast<wkeOnNetGetFaviconCallback>(stub), userData);
}

void BrowserView::ReleaseHandlers() {
  if (!webView) return;
  // Each registration is withdrawn before its stub is freed, so the engine
  // never calls freed code.
  for (const HandlerRow* row : kRegistrations) {
    void* stub = api::wkeGetUserKeyValue(webView, row->key);
    if (!stub) continue;
    row->registration(webView, nullptr, nullptr);
    engine::FreeCallbackStub(stub);
    api::wkeSetUserKeyValue(webView, row->key, nullptr);
  }
  for (const char* key : {kShowDevtoolsKey, kNetGetFaviconKey}) {
    void* stub = api::wkeGetUserKeyValue(webView, key);
    if (!stub) continue;
    engine::FreeCallbackStub(stub);
    api::wkeSetUserKeyValue(webView, key, nullptr);
  }
}

}  // namespace view
