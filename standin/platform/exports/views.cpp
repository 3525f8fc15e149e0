// The views-and-settings exports: the engine's life, views and their user
// keys, host window and callbacks, the settings a view keeps, and the one
// main frame.
#include <algorithm>

#include "core/dom.h"
#include "platform/cookie_store.h"
#include "platform/engine.h"
#include "platform/engine_strings.h"
#include "platform/exports/exports.h"
#include "platform/images.h"
#include "platform/fetch.h"
#include "platform/local_storage.h"
#include "platform/proxy.h"
#include "platform/script/script.h"
#include "platform/text.h"
#include "platform/view.h"

using namespace standin;

bool wkeIsInitialize() { return EngineInitialized(); }
void wkeInitialize() { InitializeEngine(); }

void wkeInitializeEx(const wkeSettings* settings) {
  constexpr uint32_t kProxySetting = 1;  // the mask bit that says the proxy record is filled in
  if (settings && (settings->mask & kProxySetting)) SetDefaultProxy(ProxyFromRecord(settings->proxy));
  InitializeEngine();
}

// Every part that keeps something for the process lets go of it here.
void wkeFinalize() {
  if (!EngineInitialized()) return;
  SaveCookies();
  SaveLocalStorage();
  ReleaseNet();
  ReleaseScripting();
  ReleaseImages();
  FinalizeEngine();
  ReleaseEngineStrings();
}

wkeWebView wkeCreateWebView() { return CreateView(); }

void wkeDestroyWebView(wkeWebView view) {
  if (view) DestroyView(view);
}

void wkeSetUserKeyValue(wkeWebView view, const char* key, void* value) {
  if (view && key) view->userKeys[key] = value;
}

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
template <class Fn>
void Register(wkeWebView view, Handler<Fn> Handlers::*field, Fn callback, void* param) {
  if (view && !view->destroyed) view->handlers.*field = {callback, param};
}
}  // namespace

// One registration function for each page event.
#define EVENT(setter, key, registration, callback)               \
  void registration(wkeWebView view, callback fn, void* param) { \
    Register(view, &Handlers::registration, fn, param);          \
  }
#define PAINT(key, registration, callback) EVENT(, key, registration, callback)
#define REQUEST(key, function, callback)
PAGE_EVENTS(EVENT, PAINT, REQUEST)
#undef EVENT
#undef PAINT
#undef REQUEST

// Local storage of the view's pages is kept in this folder from now on.
void wkeSetLocalStorageFullPath(wkeWebView view, const wchar_t* path) {
  if (view && path) view->localStorageFolder = path;
}

const char* wkeGetName(wkeWebView view) { return view ? view->name.c_str() : nullptr; }

void wkeSetName(wkeWebView view, const char* name) {
  if (view) view->name = name ? name : "";
}

void wkeSetUserAgentW(wkeWebView view, const wchar_t* userAgent) {
  if (view) view->userAgent = Utf8(userAgent);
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

void wkeSetViewProxy(wkeWebView view, wkeProxy* proxy) {
  if (view && proxy) view->proxy = ProxyFromRecord(*proxy);
}

void wkeSetZoomFactor(wkeWebView view, float factor) {
  if (view && factor > 0) view->zoomFactor = factor;
}

float wkeGetZoomFactor(wkeWebView view) { return view ? view->zoomFactor : 0.0f; }

void wkeSetMediaVolume(wkeWebView view, float volume) {
  if (view) view->mediaVolume = std::clamp(volume, 0.0f, 1.0f);
}

float wkeGetMediaVolume(wkeWebView view) { return view ? view->mediaVolume : 0.0f; }

// Device parameters by name, for the page's scripts ("navigator.platform").
void wkeSetDeviceParameter(wkeWebView view, const char* device, const char* paramStr, int paramInt, float paramFloat) {
  if (view && device) view->deviceParameters[device] = {paramStr ? paramStr : "", paramInt, paramFloat};
}

// The main frame's word is its page's address; another frame's is the frame's.
wkeWebFrameHandle wkeWebFrameGetMainFrame(wkeWebView view) { return view ? &view->page : nullptr; }

bool wkeIsMainFrame(wkeWebView view, wkeWebFrameHandle frame) { return view && frame == &view->page; }

bool wkeIsWebRemoteFrame(wkeWebView, wkeWebFrameHandle) { return false; }

namespace {
// The page a frame word names in the view; null for a word it does not have.
Page* FramePage(wkeWebView view, wkeWebFrameHandle frame) {
  if (!view) return nullptr;
  if (frame == &view->page) return &view->page;
  Frame* sub = view->FindFrame(frame);
  return sub ? &sub->page() : nullptr;
}
}  // namespace

const utf8* wkeGetFrameUrl(wkeWebView view, wkeWebFrameHandle frame) {
  Page* page = FramePage(view, frame);
  if (!page) return nullptr;
  view->urlOut = page->url().Serialize();
  return view->urlOut.c_str();
}

// Adds the style sheet to the document's head; it applies from the next paint.
void wkeInsertCSSByFrame(wkeWebView view, wkeWebFrameHandle frame, const utf8* cssText) {
  Page* page = FramePage(view, frame);
  if (!page || !cssText) return;
  Node* head = FindFirstElement(*page->document(), "head");
  if (!head) return;
  Node* style = head->AppendChild(MakeElement("style"));
  style->AppendChild(MakeText(cssText));
  page->Restyle();
  view->RepaintAll();
}
