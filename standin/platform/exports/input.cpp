// The input exports: mouse, wheel, keys, typed text, focus, the caret and
// the cursor, the editor commands and the context menu, for the view's input part.
#include <algorithm>
#include <vector>

#include "platform/exports/exports.h"
#include "platform/view.h"

using namespace standin;

namespace {
bool TakesMouse(wkeWebView view) { return view && !view->destroyed && view->mouseEnabled; }
}  // namespace

bool wkeFireMouseEvent(wkeWebView view, unsigned message, int x, int y, unsigned flags) {
  if (!TakesMouse(view)) return false;
  ViewFrame frame(view);
  return view->MouseInput(message, &x, &y).Mouse(message, x, y, flags);
}

// The wheel scrolls the box or the frame under the mouse (x, y in view coordinates).
bool wkeFireMouseWheelEvent(wkeWebView view, int x, int y, int delta, unsigned) {
  if (!TakesMouse(view)) return false;
  ViewFrame frame(view);
  PageInput& input = view->MouseInput(WM_MOUSEWHEEL, &x, &y);
  return input.Wheel(x, y, delta);
}

// The flags carry no window handle here: the point alone says where the menu goes.
bool wkeFireContextMenuEvent(wkeWebView view, int x, int y, unsigned) {
  if (!TakesMouse(view)) return false;
  ViewFrame frame(view);
  return view->input.ContextMenu(x, y);
}

bool wkeFireKeyDownEvent(wkeWebView view, unsigned virtualKeyCode, unsigned, bool systemKey) {
  if (!view || view->destroyed || systemKey) return false;
  ViewFrame frame(view);
  return view->KeyInput().KeyDown(virtualKeyCode);
}

bool wkeFireKeyUpEvent(wkeWebView view, unsigned virtualKeyCode, unsigned, bool systemKey) {
  if (!view || view->destroyed || systemKey) return false;
  ViewFrame frame(view);
  return view->KeyInput().KeyUp(virtualKeyCode);
}

bool wkeFireKeyPressEvent(wkeWebView view, unsigned charCode, unsigned, bool systemKey) {
  if (!view || view->destroyed || systemKey) return false;
  ViewFrame frame(view);
  return view->KeyInput().Character(charCode);
}

void wkeSetFocus(wkeWebView view) {
  if (view) view->KeyInput().SetFocus(true);
}

void wkeKillFocus(wkeWebView view) {
  if (view) view->KeyInput().SetFocus(false);
}

wkeRect wkeGetCaretRect(wkeWebView view) {
  if (!view) return wkeRect{};
  Rect caret = view->CaretRect();
  return caret.Empty() ? wkeRect{} : wkeRect{caret.x, caret.y, caret.width, caret.height};
}

namespace {
void RunCommand(wkeWebView view, EditorCommand command) {
  if (!view || view->destroyed) return;
  ViewFrame frame(view);
  view->KeyInput().Run(command);
}
}  // namespace

void wkeEditorSelectAll(wkeWebView view) { RunCommand(view, EditorCommand::SelectAll); }
void wkeEditorUnSelect(wkeWebView view) { RunCommand(view, EditorCommand::Unselect); }
void wkeEditorCopy(wkeWebView view) { RunCommand(view, EditorCommand::Copy); }
void wkeEditorCut(wkeWebView view) { RunCommand(view, EditorCommand::Cut); }
void wkeEditorPaste(wkeWebView view) { RunCommand(view, EditorCommand::Paste); }
void wkeEditorDelete(wkeWebView view) { RunCommand(view, EditorCommand::Delete); }
void wkeEditorUndo(wkeWebView view) { RunCommand(view, EditorCommand::Undo); }
void wkeEditorRedo(wkeWebView view) { RunCommand(view, EditorCommand::Redo); }

void wkeSetEditable(wkeWebView view, bool editable) {
  if (!view || view->destroyed) return;
  ViewFrame frame(view);
  view->input.SetEditable(editable);
}

// The cursor for WM_SETCURSOR: a hand over links, an I-beam over text controls.
bool wkeFireWindowsMessage(wkeWebView view, HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
  if (!view || message != WM_SETCURSOR) return false;
  view->HoverInput().ShowCursor();
  if (result) *result = TRUE;
  return true;
}

// True while a handler of the user's input (a click, a key) runs, in any frame.
bool wkeIsProcessingUserGesture(wkeWebView view) {
  if (!view) return false;
  if (view->scripts.ProcessingUserGesture()) return true;
  std::vector<Frame*> frames;
  view->subframes.Collect(frames);
  return std::any_of(frames.begin(), frames.end(), [](Frame* frame) { return frame->scripts().ProcessingUserGesture(); });
}

int wkeGetCursorInfoType(wkeWebView view) { return view ? view->HoverInput().CursorType() : 0; }
