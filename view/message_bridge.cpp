// The message bridge: every message of the host window, on its way to the
// window's previous procedure. Input becomes engine input, WM_PAINT copies the
// engine's rendering, size and focus changes reach the engine, and the input
// method is placed at the page's caret. What the engine does not take, and
// every message the bridge does not know, goes on to the previous procedure.
#include "engine/engine_api.h"
#include "engine/engine_init.h"
#include "engine/owned.h"
#include "view/browser_view.h"
#include "view/frame.h"

namespace view {

namespace {

// The engine's key flags: auto-repeat (lParam bit 30) and extended key (bit
// 24), with the values they have in lParam's high word. Nothing else is passed.
unsigned KeyFlags(LPARAM lParam) { return HIWORD(lParam) & (KF_REPEAT | KF_EXTENDED); }

// The engine's mouse flags have the window system's values; the extra buttons
// are not passed.
constexpr unsigned kMouseFlags = MK_CONTROL | MK_SHIFT | MK_LBUTTON | MK_MBUTTON | MK_RBUTTON;
unsigned MouseFlags(WPARAM wParam) { return wParam & kMouseFlags; }

// The mouse flags of the moment, from the key state that goes with the message
// being handled (WM_CONTEXTMENU carries a window handle, not a key state).
unsigned MouseFlagsNow() {
  const struct {
    int key;
    unsigned flag;
  } keys[] = {{VK_CONTROL, MK_CONTROL}, {VK_SHIFT, MK_SHIFT},     {VK_LBUTTON, MK_LBUTTON},
              {VK_MBUTTON, MK_MBUTTON}, {VK_RBUTTON, MK_RBUTTON}};
  unsigned flags = 0;
  for (const auto& key : keys)
    if (engine::KeyHeld(key.key)) flags |= key.flag;
  return flags;
}

// Ends the paint that BeginPaint started, on every path.
using PaintScope = engine::PaintScope<api::BeginPaint, api::EndPaint>;

// WM_PAINT: one copy, from the engine's device context, of the part of the
// view that lies in both the paint rectangle and the client area. The window's
// own procedure never paints it.
void OnPaint(wkeWebView view, HWND window) {
  api::wkeRepaintIfNeeded(view);  // the rendering is brought up to date first
  PaintScope scope(window);
  const RECT& asked = scope.paint().rcPaint;
  RECT client{};
  api::GetClientRect(window, &client);
  // A degenerate paint rectangle repaints the whole client area.
  RECT target = client;
  if (asked.right != asked.left && asked.bottom != asked.top) api::IntersectRect(&target, &asked, &client);
  const int width = target.right - target.left;
  const int height = target.bottom - target.top;
  if (width != 0 && height != 0)
    api::BitBlt(scope.paint().hdc, target.left, target.top, width, height, api::wkeGetViewDC(view),
                target.left - client.left, target.top - client.top, SRCCOPY);
}

// WM_SETCURSOR: the engine sets the cursor for what lies under the mouse.
bool OnSetCursor(wkeWebView view, HWND window) {
  LRESULT unused = 0;
  return api::wkeFireWindowsMessage(view, window, WM_SETCURSOR, 0, 0, &unused);
}

// WM_CONTEXTMENU: a point from the keyboard (-1, -1) is no screen point and
// reaches the engine as it is.
bool OnContextMenu(wkeWebView view, HWND window, LPARAM lParam) {
  POINT point = PointFrom(lParam);
  if (point.x != -1 && point.y != -1) api::ScreenToClient(window, &point);
  return api::wkeFireContextMenuEvent(view, point.x, point.y, MouseFlagsNow());
}

// Mouse messages arrive in client coordinates. A button pressed takes the
// focus (when the window lacks it) and the capture, and a button released
// gives the capture back, before the engine sees the click and whatever it
// answers.
bool OnMouse(wkeWebView view, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (api::GetFocus() != window) api::SetFocus(window);
      api::SetCapture(window);
      break;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
      api::ReleaseCapture();
      break;
  }
  POINT point = PointFrom(lParam);
  return api::wkeFireMouseEvent(view, message, point.x, point.y, MouseFlags(wParam));
}

// WM_MOUSEWHEEL arrives in screen coordinates; the delta is wParam's signed
// high word, the key state its low word.
bool OnMouseWheel(wkeWebView view, HWND window, WPARAM wParam, LPARAM lParam) {
  POINT point = PointFrom(lParam);
  api::ScreenToClient(window, &point);
  return api::wkeFireMouseWheelEvent(view, point.x, point.y, static_cast<short>(HIWORD(wParam)), MouseFlags(wParam));
}

// WM_IME_STARTCOMPOSITION: the candidate and composition windows go below the
// page's caret and keep clear of it.
void PlaceInputMethod(wkeWebView view, HWND window) {
  const wkeRect caret = api::wkeGetCaretRect(view);
  const POINT below{caret.x, caret.y + caret.h};
  const RECT area{caret.x, caret.y, caret.x + caret.w, caret.y + caret.h};
  CANDIDATEFORM candidate{0, CFS_EXCLUDE, below, area};
  COMPOSITIONFORM composition{CFS_EXCLUDE, below, area};
  HIMC context = api::ImmGetContext(window);
  api::ImmSetCandidateWindow(context, &candidate);
  api::ImmSetCompositionWindow(context, &composition);
  api::ImmReleaseContext(window, context);
}

}  // namespace

LRESULT BrowserView::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Without an engine view there is nothing to bridge to.
  if (!webView) return api::DefWindowProcA(window, message, wParam, lParam);
  auto previous = reinterpret_cast<WNDPROC>(api::wkeGetUserKeyValue(webView, kOldProcedureKey));
  // Without a recorded procedure there is nothing to pass on to: the window
  // gets default processing, as one without a view does.
  auto passOn = [&] {
    return previous ? api::CallWindowProcW(previous, window, message, wParam, lParam)
                    : api::DefWindowProcA(window, message, wParam, lParam);
  };

  // A message the bridge answers returns here; one it only looks at, or one
  // the engine leaves alone, breaks out to the previous procedure.
  switch (message) {
    case WM_DESTROY: {
      // The window's own handling comes first; the view goes with the window
      // (if the application has not destroyed it already).
      LRESULT result = passOn();
      Destroy();
      return result;
    }
    case WM_SIZE: {
      POINT size = PointFrom(lParam);
      api::wkeResize(webView, size.x, size.y);
      api::wkeRepaintIfNeeded(webView);
      break;
    }
    case WM_SETFOCUS:
      api::wkeSetFocus(webView);
      return 0;
    case WM_KILLFOCUS:
      api::wkeKillFocus(webView);
      return 0;
    case WM_PAINT:
      OnPaint(webView, window);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // never cleared: the copy covers it
    case WM_SETCURSOR:
      if (OnSetCursor(webView, window)) return 0;
      break;
    case WM_GETMINMAXINFO:
      if (ApplyMaxBounds(window, lParam) == 0) return 0;
      break;
    case WM_CONTEXTMENU:
      if (OnContextMenu(webView, window, lParam)) return 0;
      break;
    case WM_NCHITTEST:
      if (api::wkeGetUserKeyValue(webView, kIsZoomKey)) return HitTest(window, lParam);
      break;
    case WM_KEYDOWN:
      if (api::wkeFireKeyDownEvent(webView, wParam, KeyFlags(lParam), false)) return 0;
      break;
    case WM_KEYUP:
      if (api::wkeFireKeyUpEvent(webView, wParam, KeyFlags(lParam), false)) return 0;
      break;
    case WM_CHAR:  // a UTF-16 code unit: the window procedure was installed wide
      if (api::wkeFireKeyPressEvent(webView, wParam, KeyFlags(lParam), false)) return 0;
      break;
    case WM_IME_STARTCOMPOSITION:
      PlaceInputMethod(webView, window);
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      if (OnMouse(webView, window, message, wParam, lParam)) return 0;
      break;
    case WM_MOUSEWHEEL:
      if (OnMouseWheel(webView, window, wParam, lParam)) return 0;
      break;
  }
  return passOn();
}

}  // namespace view
