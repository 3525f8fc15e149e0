// The input exports: mouse, wheel, keys, typed text, focus, the caret and
// the cursor, for the view's input part.
#include "platform/exports/exports.h"
#include "platform/view.h"

using namespace standin;

namespace {
bool TakesMouse(wkeWebView view) { return view && !view->destroyed && view->mouseEnabled; }
}  // namespace

bool wkeFireMouseEvent(wkeWebView view, unsigned message, int x, int y, unsigned) {
  if (!TakesMouse(view)) return false;
  ViewFrame frame(view);
  return view->input.Mouse(message, x, y);
}

bool wkeFireMouseWheelEvent(wkeWebView view, int, int, int delta, unsigned) {
  if (!TakesMouse(view)) return false;
  ViewFrame frame(view);
  return view->input.Wheel(delta);
}

bool wkeFireContextMenuEvent(wkeWebView, int, int, unsigned) { return false; }

bool wkeFireKeyDownEvent(wkeWebView view, unsigned virtualKeyCode, unsigned, bool systemKey) {
  if (!view || view->destroyed || systemKey) return false;
  ViewFrame frame(view);
  return view->input.KeyDown(virtualKeyCode);
}

// The page acts on key downs and typed characters only.
bool wkeFireKeyUpEvent(wkeWebView, unsigned, unsigned, bool) { return false; }

bool wkeFireKeyPressEvent(wkeWebView view, unsigned charCode, unsigned, bool systemKey) {
  if (!view || view->destroyed || systemKey) return false;
  ViewFrame frame(view);
  return view->input.Character(charCode);
}

void wkeSetFocus(wkeWebView view) {
  if (view) view->input.SetFocus(true);
}

void wkeKillFocus(wkeWebView view) {
  if (view) view->input.SetFocus(false);
}

wkeRect wkeGetCaretRect(wkeWebView view) {
  if (!view) return wkeRect{};
  Rect caret = view->input.CaretRect();
  return caret.Empty() ? wkeRect{} : wkeRect{caret.x, caret.y, caret.width, caret.height};
}

// The cursor for WM_SETCURSOR: a hand over links, an I-beam over text controls.
bool wkeFireWindowsMessage(wkeWebView view, HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
  if (!view || message != WM_SETCURSOR) return false;
  view->input.ShowCursor();
  if (result) *result = TRUE;
  return true;
}

int wkeGetCursorInfoType(wkeWebView view) { return view ? view->input.CursorType() : 0; }
