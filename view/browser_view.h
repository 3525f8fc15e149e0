// BrowserView: one off-screen engine view, attached to a window of the process
// (the host window) by subclassing it.
//
// The object holds nothing but its operations table and the engine view
// (`webView`). Everything else it needs lives where it can always be found
// again: in the engine's per-view user keys (the host window, the window's
// previous procedure, the paint registration's stub) and in the window
// property "wkeEThis" of the host window, which names the owning object.
//
// Calling order: Create first, Destroy last. Without an engine view
// (webView 0) every operation that would reach the engine returns its empty
// result (0, false, the empty text, EmptyWideBlock) and calls nothing.
#pragma once

#include <windows.h>

#include <memory>
#include <span>

#include "engine/callback_stubs.h"
#include "engine/engine_interface.h"
#include "engine/text.h"

namespace view {

// The user keys of the engine view and the host window's property. The engine
// is handed these addresses, so they are static texts.
inline constexpr char kHostWindowKey[] = "qmhWnd";
inline constexpr char kOldProcedureKey[] = "qmOldPorc";
inline constexpr char kMaxRectKey[] = "qmMaxRect";
inline constexpr char kThisProperty[] = "wkeEThis";

class BrowserView {
 public:
  BrowserView() = default;

  // The end-of-life hook, run just before the object's storage is released.
  // Does nothing.
  virtual void ReleaseHook();
  // A new object with the same engine view: the view is shared, not
  // duplicated, and neither object knows of the other.
  virtual std::unique_ptr<BrowserView> Copy() const;
  // Every message of the host window, from ViewWindowProc.
  virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // WM_GETMINMAXINFO's record at lParam gets the bounds set by SetMaxRect as
  // its maximized position and size: 0 when it did, 1 (record untouched) when
  // no bounds are set.
  virtual int ApplyMaxBounds(HWND window, LPARAM lParam);
  // The hit code for the screen point in lParam on a borderless window: the
  // resize band along the client area's edges, HTCLIENT elsewhere and on a
  // maximized window.
  virtual int HitTest(HWND window, LPARAM lParam);
  // Withdraws every engine event registration of the view and frees its stub.
  virtual void ReleaseHandlers();

  // Creates the engine view and attaches it to hostWindow: the engine paints
  // for that window, the window runs ViewWindowProc, and the view takes the
  // window's client size. False, with nothing attached, when the object
  // already has a view, hostWindow is not a window, or the engine makes none.
  virtual bool Create(HWND hostWindow, bool transparent);
  // Stores an engine view and does nothing else (no keys, no window).
  virtual void SetView(wkeWebView handle);
  // Detaches and destroys the engine view; does nothing without one.
  virtual void Destroy();
  virtual HWND GetHostWindow();
  // The bounds the window takes when maximized: top-left (x, y), width by
  // height. Can be changed, not cleared.
  virtual void SetMaxRect(int x, int y, int width, int height);
  // Switches resizing from the client area's edges on or off.
  virtual void SetResizable(bool flag);

  // The view operations. Texts are program text (code page 936) unless the
  // name ends in W (a UTF-16 TextBlock) or Utf8 (bytes handed over as they
  // are); a null text counts as the empty text. Returned texts and blocks are
  // new copies owned by the caller.
  virtual wkeWebView GetWebView();
  virtual engine::ProgramText GetSource();
  virtual void SetDebugConfig(const char* setting, const char* value);
  virtual void SetDebugConfigUtf8(const char* setting, const char* value);
  virtual void SetNavigationToNewWindowEnable(bool enable);
  virtual void SetMouseEnabled(bool enable);
  virtual void SetTouchEnabled(bool enable);
  virtual void SetNpapiPluginsEnabled(bool enable);
  virtual void SetHeadlessEnabled(bool enable);
  virtual void SetDragEnable(bool enable);
  virtual void SetDragDropEnable(bool enable);
  virtual void SetMemoryCacheEnable(bool enable);
  // Routes the view's traffic through a proxy: type is the engine's proxy
  // type code (0 none, 1 HTTP, 2 SOCKS4, 3 SOCKS4A, 4 SOCKS5, 5 SOCKS5 with
  // host names resolved by the proxy), passed on unchecked. The engine gets
  // the texts in UTF-8, cut to 99 bytes (host) and 49 bytes (user, password),
  // and the low 16 bits of the port.
  virtual void SetViewProxy(int type, const char* host, int port, const char* user = "", const char* password = "");
  virtual engine::ProgramText GetName();
  virtual void SetName(const char* name);
  virtual void Sleep();
  virtual void Wake();
  virtual bool IsAwake();
  virtual void SetUserAgent(const char* userAgent);
  virtual void SetUserAgentW(const engine::TextBlockRecord* userAgent);
  virtual engine::ProgramText GetUserAgent();
  virtual void LoadW(const engine::TextBlockRecord* url);
  virtual void Load(const char* url);
  virtual void LoadURLW(const engine::TextBlockRecord* url);
  virtual void LoadURL(const char* url);
  virtual void LoadHTMLW(const engine::TextBlockRecord* html);
  virtual void LoadHTML(const char* html);
  virtual void LoadHtmlWithBaseUrl(const char* html, const char* baseUrl);
  virtual void LoadHtmlWithBaseUrlUtf8(const char* html, const char* baseUrl);
  virtual void LoadFileW(const engine::TextBlockRecord* path);
  virtual void LoadFile(const char* path);
  // The body is any bytes, sent as they are.
  virtual void PostURLW(const engine::TextBlockRecord* url, const engine::TextBlockRecord* body);
  virtual void PostURL(const char* url, const engine::TextBlockRecord* body);
  virtual engine::ProgramText GetURLUtf8();
  virtual engine::ProgramText GetURL();
  virtual bool IsLoading();
  virtual bool IsLoadingSucceeded();
  virtual bool IsLoadingFailed();
  virtual bool IsLoadingCompleted();
  virtual bool IsDocumentReady();
  virtual void StopLoading();
  virtual void Reload();
  virtual engine::ProgramText GetTitle();
  virtual engine::TextBlock GetTitleW();
  virtual int GetWidth();
  virtual int GetHeight();
  virtual int GetContentWidth();
  virtual int GetContentHeight();
  virtual bool CanGoBack();
  virtual bool GoBack();
  virtual bool CanGoForward();
  virtual bool GoForward();
  virtual void EditorSelectAll();
  virtual void EditorUnSelect();
  virtual void EditorCopy();
  virtual void EditorCut();
  virtual void EditorPaste();
  virtual void EditorDelete();
  virtual void EditorUndo();
  virtual void EditorRedo();
  virtual engine::ProgramText GetCookie();
  virtual engine::TextBlock GetCookieW();
  virtual void SetCookie(const char* url, const char* cookie);
  virtual void SetCookieEnabled(bool enable);
  virtual bool IsCookieEnabled();
  virtual void SetCookieJarPathW(const engine::TextBlockRecord* path);
  virtual void SetCookieJarPath(const char* path);
  virtual void SetCookieJarFullPathW(const engine::TextBlockRecord* path);
  virtual void SetCookieJarFullPath(const char* path);
  virtual void SetLocalStorageFullPathW(const engine::TextBlockRecord* path);
  virtual void SetLocalStorageFullPath(const char* path);
  virtual void SetMediaVolume(float volume);
  virtual float GetMediaVolume();
  virtual void SetViewFocus();
  virtual void KillViewFocus();
  virtual jsValue RunJSW(const engine::TextBlockRecord* script);
  virtual jsValue RunJS(const char* script);
  virtual jsValue RunJSUtf8(const char* script);
  virtual jsValue RunJsByFrameUtf8(wkeWebFrameHandle frame, const char* script, bool inClosure = false);
  virtual jsValue RunJsByFrame(wkeWebFrameHandle frame, const char* script, bool inClosure = false);
  // The engine writes the frame's script context to contextOut.
  virtual void WebFrameGetMainWorldScriptContext(wkeWebFrameHandle frame, void* contextOut);
  virtual jsExecState GlobalExec();
  virtual void SetZoomFactor(float factor);
  virtual float GetZoomFactor();
  virtual void SetEditable(bool editable);
  virtual int GetCursorInfoType();
  virtual void SetUserKeyValue(const char* key, void* value);
  virtual void* GetUserKeyValue(const char* key);
  // Drags the named files over the page at the client point, which is the
  // screen point on the screen.
  virtual void SetDragFiles(int clientX, int clientY, int screenX, int screenY, std::span<const char* const> names);
  virtual wkeWebFrameHandle WebFrameGetMainFrame();
  virtual void SetCspCheckEnable(bool enable);
  virtual void SetViewNetInterface(const char* netInterface);
  virtual bool IsMainFrame(wkeWebFrameHandle frame);
  virtual bool IsWebRemoteFrame(wkeWebFrameHandle frame);
  // The whole page, not only the part in view, as a BMP file image: 32 bits
  // per pixel, rows from the top down. The view keeps its size, and the page's
  // body overflow style is "visible" afterwards. The empty block (length 0)
  // without a view, or for a page too large to be held in one.
  virtual engine::TextBlock CapturePage();
  virtual void GC(int value);
  // The engine decides which of the three values applies to the device name.
  virtual void SetDeviceParameter(const char* device, const char* textValue = "", int intValue = 0,
                                  float floatValue = 0.0f);
  virtual void AddPluginDirectory(const char* path);
  virtual void AddPluginDirectoryW(const engine::TextBlockRecord* path);
  virtual jsExecState GetGlobalExecByFrame(wkeWebFrameHandle frame);
  virtual void InsertCSSByFrame(wkeWebFrameHandle frame, const char* css);
  virtual void SetResourceGc(int value);
  virtual engine::ProgramText GetFrameUrl(wkeWebFrameHandle frame);
  virtual bool IsProcessingUserGesture();

  // The event-handler setters, one per page event (engine_interface.h lists
  // them). Each gives the event one handler: a stdcall program function taking
  // exactly the event's words (word 1 the view, word 2 `userData`), typed so
  // that a handler of another event does not compile. It reaches the engine as
  // a CallbackStub kept under the event's user key; the stub it replaces is
  // freed.
#define EVENT(setter, key, registration, callback) \
  virtual void setter(engine::HandlerOf<callback> handler, void* userData = nullptr);
#define NOT_A_SETTER(key, registration, callback)
  PAGE_EVENTS(EVENT, NOT_A_SETTER, NOT_A_SETTER)
#undef EVENT
#undef NOT_A_SETTER
  // One-shot requests, answered through the handler: the developer tools for
  // the page (path as a UTF-16 block, or as program text) and the favicon.
  virtual void ShowDevtoolsWide(engine::HandlerOf<wkeOnShowDevtoolsCallback> handler,
                                const engine::TextBlockRecord* path, void* userData = nullptr);
  virtual void ShowDevtools(engine::HandlerOf<wkeOnShowDevtoolsCallback> handler, const char* path,
                            void* userData = nullptr);
  virtual void NetGetFavicon(engine::HandlerOf<wkeOnNetGetFaviconCallback> handler, void* userData = nullptr);

  // Releases the storage only: no engine call (Destroy is a separate step).
  virtual ~BrowserView() = default;

 protected:
  BrowserView(const BrowserView&) = default;
  BrowserView& operator=(const BrowserView&) = default;

 private:
  wkeWebView webView = nullptr;  // the engine view this object owns; null when none
};

// The host window's procedure while a view is attached: hands every message to
// the BrowserView named by the window's "wkeEThis" property, or to the default
// procedure when the window has none.
LRESULT CALLBACK ViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The engine's paint-updated callback, reached through a 7-word CallbackStub
// with the host window as `hostWindow`: brings the updated area of the window
// up to date.
void WINAPI PaintUpdatedHandler(wkeWebView view, void* hostWindow, HDC hdc, int x, int y, int width, int height);

}  // namespace view
