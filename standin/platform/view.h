// The view object of the stand-in engine and the frame guard that lets a
// callback destroy the view it was called for.
#pragma once

#include <map>
#include <type_traits>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/exports.h"
#include "platform/fonts.h"
#include "platform/loader.h"
#include "platform/page.h"
#include "platform/script.h"
#include "platform/surface.h"

namespace standin {

// One registered callback with the user parameter handed back as word 2.
template <class Fn>
struct Handler {
  Fn fn = nullptr;
  void* param = nullptr;
};

struct Handlers {
  Handler<wkeTitleChangedCallback> titleChanged;
  Handler<wkeURLChangedCallback> urlChanged;
  Handler<wkeURLChangedCallback2> urlChanged2;
  Handler<wkeAlertBoxCallback> alertBox;
  Handler<wkeConfirmBoxCallback> confirmBox;
  Handler<wkePromptBoxCallback> promptBox;
  Handler<wkeNavigationCallback> navigation;
  Handler<wkeCreateViewCallback> createView;
  Handler<wkeDocumentReadyCallback> documentReady;
  Handler<wkeDocumentReady2Callback> documentReady2;
  Handler<wkeLoadingFinishCallback> loadingFinish;
  Handler<wkeDownloadCallback> download;
  Handler<wkeConsoleCallback> console;
  Handler<wkeLoadUrlBeginCallback> loadUrlBegin;
  Handler<wkeLoadUrlEndCallback> loadUrlEnd;
  Handler<wkePaintUpdatedCallback> paintUpdated;
  Handler<wkeDidCreateScriptContextCallback> didCreateScriptContext;
  Handler<wkeWillReleaseScriptContextCallback> willReleaseScriptContext;
  Handler<wkeNetResponseCallback> netResponse;
  Handler<wkeMouseOverUrlChangedCallback> mouseOverUrlChanged;
  Handler<wkeWillMediaLoadCallback> willMediaLoad;
};

}  // namespace standin

// An engine string: UTF-16 text the engine owns. Those handed to a callback
// live for the callback's duration; wkeCreateStringW's live in a process
// list until wkeFinalize.
struct wkeStringObject {
  std::wstring text;
};

struct wkeWebViewObject {
  unsigned id = 0;  // never reused, so posted work finds a destroyed view gone
  HWND host = nullptr;
  std::map<std::string, void*, std::less<>> userKeys;
  standin::Handlers handlers;

  // Settings.
  std::string name;
  std::string userAgent;
  bool transparent = false;
  bool mouseEnabled = true;
  bool newWindowNavigation = true;  // target=_blank asks the create-view callback
  bool awake = true;
  bool focused = false;
  standin::ProxySetting proxy;
  float zoomFactor = 1.0f;
  float mediaVolume = 1.0f;
  // Device parameters by name ("navigator.platform"), for the page's scripts.
  struct DeviceParameter {
    std::string text;
    int number = 0;
    float real = 0;
  };
  std::map<std::string, DeviceParameter, std::less<>> deviceParameters;

  standin::Surface surface;
  standin::Page page{standin::SharedFonts()};
  standin::Loader loader;
  // The script context of the document shown (one counted reference), or
  // null before a script needs one; see script.h.
  standin::ScriptContext* script = nullptr;
  standin::Cursor cursor = standin::Cursor::Arrow;  // what WM_SETCURSOR shows
  wchar_t highSurrogate = 0;  // the first half of a character typed in two key presses

  // Strings handed out by the getters, valid until the next call that changes them.
  std::string urlOut;
  std::string cookieOut;
  std::wstring cookieOutW;
  std::wstring titleOut;
  std::string sourceOut;

  int frames = 0;          // engine frames open for this view (see ViewFrame)
  bool destroyed = false;  // wkeDestroyWebView ran; deleted when the last frame ends
  bool paintPosted = false;  // a deferred repaint is on its way
};

namespace standin {

// Keeps a view alive while the engine works on it: a callback may destroy
// the view (wkeDestroyWebView only marks it then); the outermost frame
// deletes it. After each callback, stop working on a view whose `destroyed`
// is set.
class ViewFrame {
 public:
  explicit ViewFrame(wkeWebView view) : view_(view) { ++view_->frames; }
  ViewFrame(const ViewFrame&) = delete;
  ViewFrame& operator=(const ViewFrame&) = delete;
  ~ViewFrame();

 private:
  wkeWebView view_;
};

// Calls a registered callback with the view and its parameter, then the
// event's arguments. Nothing happens when none is registered or the view is
// already destroyed.
template <class Fn, class... Args>
void Notify(wkeWebView view, Handler<Fn> Handlers::*which, Args... args) {
  const Handler<Fn>& handler = view->handlers.*which;
  if (handler.fn && !view->destroyed) handler.fn(view, handler.param, args...);
}

// The same for a callback that answers: its answer, or `otherwise`.
template <class Fn, class Result, class... Args>
Result Ask(wkeWebView view, Handler<Fn> Handlers::*which, Result otherwise, Args... args) {
  const Handler<Fn>& handler = view->handlers.*which;
  if (!handler.fn || view->destroyed) return otherwise;
  return handler.fn(view, handler.param, args...);
}

// Asks for a repaint of the dirty area from the message loop, for when the
// program does not call wkeRepaintIfNeeded itself.
void SchedulePaint(wkeWebView view);

// Paints the dirty area and reports each rectangle to the paint-updated callback.
void RepaintNow(wkeWebView view);

}  // namespace standin
