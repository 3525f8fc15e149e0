// The stand-in engine's life and its views: initialization, view objects,
// their user keys and their host window.
#include <map>
#include <string>

#include "platform/exports.h"

struct wkeWebViewObject {
  HWND host = nullptr;
  std::map<std::string, void*, std::less<>> userKeys;
};

namespace {
bool initialized = false;
}

bool wkeIsInitialize() { return initialized; }
void wkeInitialize() { initialized = true; }
void wkeInitializeEx(const wkeSettings*) { initialized = true; }
void wkeFinalize() { initialized = false; }

wkeWebView wkeCreateWebView() { return initialized ? new wkeWebViewObject : nullptr; }
void wkeDestroyWebView(wkeWebView view) { delete view; }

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
