// Views: creation and destruction (deferred while a callback runs), user
// keys, the host window, callback registration and the plain settings.
#include "platform/view.h"

#include "core/charset.h"
#include "platform/engine.h"
#include "platform/fonts.h"

namespace standin {

// Creates views, ends them, and stores the callbacks and settings that Notify, Ask and the getters
// read back. A view's end is counted: each ViewFrame raises `frames` for its lifetime, and
// wkeDestroyWebView deletes at once only when the count is zero. Otherwise it just sets
// `destroyed`, and the frame that brings the count back to zero deletes the view here. Code that
// outlives the outermost frame must therefore not touch a view that a callback may have destroyed.
// The callback exports share Register, and the exports here accept a null view.
ViewFrame::~ViewFrame() {
  if (--view_->frames == 0 && view_->destroyed) delete view_;
}

}  // namespace standin

using namespace standin;

namespace {
constexpr const char* kDefaultUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/69.0.3497.100 Safari/537.36";
}

// Gives null until the engine is initialised. The caller holds the view until it passes it to
// wkeDestroyWebView; the default proxy is read once, here, and wkeSetViewProxy replaces it for
// this view.
wkeWebView wkeCreateWebView() {
  if (!EngineInitialized()) return nullptr;
  auto* view = new wkeWebViewObject;
  view->userAgent = kDefaultUserAgent;
  view->proxy = DefaultProxy();
  RegisterView(view);
  return view;
}

// Can be called inside a callback of the same view. With one frame open, the count goes 1, 2, 1
// and the caller's frame deletes later; with none open it goes 0, 1, 0 and the last line deletes.
void wkeDestroyWebView(wkeWebView view) {
  if (!view || view->destroyed) return;
  {
    ViewFrame frame(view);  // the will-release callback may destroy the view itself
    // Scripts close while the handlers are still registered and `destroyed` is still false; after
    // either change Notify would skip the will-release callback.
    CloseScripts(view);
    // A nested call has already done the whole teardown. It left `frames` at 1 or more, so this
    // return ends the guard and, if that was the last frame, deletes the view.
    if (view->destroyed) return;
  }
  // From here on no callback runs and no posted work finds the view.
  view->handlers = {};
  AbandonLoading(view);
  UnregisterView(view);
  view->destroyed = true;
  // A frame still open here belongs to a caller further up the stack, whose guard does the delete.
  if (view->frames == 0) delete view;
}

// Copies the key text but stores the pointer as it is: replacing a value or deleting the view does
// not free what it points to.
void wkeSetUserKeyValue(wkeWebView view, const char* key, void* value) {
  if (view && key) view->userKeys[key] = value;
}

// A key stored with a null value and a key never stored both give null.
void* wkeGetUserKeyValue(wkeWebView view, const char* key) {
  if (!view || !key) return nullptr;
  auto found = view->userKeys.find(std::string_view(key));
  return found == view->userKeys.end() ? nullptr : found->second;
}

void wkeSetHandle(wkeWebView view, HWND wnd) {
  if (view) view->host = wnd;
}

HWND wkeGetHostHWND(wkeWebView view) { return view ? view->host : nullptr; }

// Callback registration: a null callback withdraws the registration.
namespace {
// The member pointer selects the field, and Fn is deduced from field and callback alike, so a
// callback of the wrong signature does not compile. A destroyed view kept alive by a frame takes
// no new callback, which keeps its cleared handlers empty.
template <class Fn>
void Register(wkeWebView view, Handler<Fn> Handlers::*field, Fn callback, void* param) {
  if (view && !view->destroyed) view->handlers.*field = {callback, param};
}
}  // namespace

void wkeOnTitleChanged(wkeWebView view, wkeTitleChangedCallback callback, void* param) {
  Register(view, &Handlers::titleChanged, callback, param);
}
void wkeOnURLChanged(wkeWebView view, wkeURLChangedCallback callback, void* param) {
  Register(view, &Handlers::urlChanged, callback, param);
}
// Has a field of its own, so it neither replaces nor withdraws a callback set by wkeOnURLChanged.
void wkeOnURLChanged2(wkeWebView view, wkeURLChangedCallback2 callback, void* param) {
  Register(view, &Handlers::urlChanged2, callback, param);
}
void wkeOnAlertBox(wkeWebView view, wkeAlertBoxCallback callback, void* param) {
  Register(view, &Handlers::alertBox, callback, param);
}
void wkeOnConfirmBox(wkeWebView view, wkeConfirmBoxCallback callback, void* param) {
  Register(view, &Handlers::confirmBox, callback, param);
}
void wkeOnPromptBox(wkeWebView view, wkePromptBoxCallback callback, void* param) {
  Register(view, &Handlers::promptBox, callback, param);
}
void wkeOnNavigation(wkeWebView view, wkeNavigationCallback callback, void* param) {
  Register(view, &Handlers::navigation, callback, param);
}
void wkeOnCreateView(wkeWebView view, wkeCreateViewCallback callback, void* param) {
  Register(view, &Handlers::createView, callback, param);
}
void wkeOnDocumentReady(wkeWebView view, wkeDocumentReadyCallback callback, void* param) {
  Register(view, &Handlers::documentReady, callback, param);
}
void wkeOnDocumentReady2(wkeWebView view, wkeDocumentReady2Callback callback, void* param) {
  Register(view, &Handlers::documentReady2, callback, param);
}
void wkeOnLoadingFinish(wkeWebView view, wkeLoadingFinishCallback callback, void* param) {
  Register(view, &Handlers::loadingFinish, callback, param);
}
void wkeOnDownload(wkeWebView view, wkeDownloadCallback callback, void* param) {
  Register(view, &Handlers::download, callback, param);
}
void wkeOnConsole(wkeWebView view, wkeConsoleCallback callback, void* param) {
  Register(view, &Handlers::console, callback, param);
}
void wkeOnLoadUrlBegin(wkeWebView view, wkeLoadUrlBeginCallback callback, void* param) {
  Register(view, &Handlers::loadUrlBegin, callback, param);
}
void wkeOnLoadUrlEnd(wkeWebView view, wkeLoadUrlEndCallback callback, void* param) {
  Register(view, &Handlers::loadUrlEnd, callback, param);
}
void wkeOnPaintUpdated(wkeWebView view, wkePaintUpdatedCallback callback, void* param) {
  Register(view, &Handlers::paintUpdated, callback, param);
}
void wkeOnDidCreateScriptContext(wkeWebView view, wkeDidCreateScriptContextCallback callback, void* param) {
  Register(view, &Handlers::didCreateScriptContext, callback, param);
}
void wkeOnWillReleaseScriptContext(wkeWebView view, wkeWillReleaseScriptContextCallback callback, void* param) {
  Register(view, &Handlers::willReleaseScriptContext, callback, param);
}
void wkeNetOnResponse(wkeWebView view, wkeNetResponseCallback callback, void* param) {
  Register(view, &Handlers::netResponse, callback, param);
}
void wkeOnMouseOverUrlChanged(wkeWebView view, wkeMouseOverUrlChangedCallback callback, void* param) {
  Register(view, &Handlers::mouseOverUrlChanged, callback, param);
}
void wkeOnWillMediaLoad(wkeWebView view, wkeWillMediaLoadCallback callback, void* param) {
  Register(view, &Handlers::willMediaLoad, callback, param);
}

// The pointer leads into the view's own string: it ends with the next wkeSetName or with the view.
const char* wkeGetName(wkeWebView view) { return view ? view->name.c_str() : nullptr; }

void wkeSetName(wkeWebView view, const char* name) {
  if (view) view->name = name ? name : "";
}

void wkeSetUserAgentW(wkeWebView view, const wchar_t* userAgent) {
  if (!view) return;
  // Null sets an empty user agent; it does not bring back the default.
  std::wstring_view text = userAgent ? userAgent : L"";
  // wchar_t is 16 bits wide on Windows, so the same code units can be read as char16_t.
  view->userAgent = Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

const char* wkeGetUserAgent(wkeWebView view) { return view ? view->userAgent.c_str() : nullptr; }

void wkeSleep(wkeWebView view) {
  if (view) view->awake = false;
}
void wkeWake(wkeWebView view) {
  if (view) view->awake = true;
}
bool wkeIsAwake(wkeWebView view) { return view && view->awake; }

void wkeSetMouseEnabled(wkeWebView view, bool enable) {
  if (view) view->mouseEnabled = enable;
}

void wkeSetNavigationToNewWindowEnable(wkeWebView view, bool enable) {
  if (view) view->newWindowNavigation = enable;
}

// The handle is the address of the page inside the view, so it ends with the view and never equals
// another view's handle.
wkeWebFrameHandle wkeWebFrameGetMainFrame(wkeWebView view) { return view ? &view->page : nullptr; }

bool wkeIsMainFrame(wkeWebView view, wkeWebFrameHandle frame) { return view && frame == &view->page; }

bool wkeIsWebRemoteFrame(wkeWebView, wkeWebFrameHandle) { return false; }

// A null record leaves the current proxy in force.
void wkeSetViewProxy(wkeWebView view, wkeProxy* proxy) {
  if (view && proxy) view->proxy = ProxyFromRecord(*proxy);
}
