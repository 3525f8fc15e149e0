// A text field holding 800,000 characters against one holding 100, on the
// stand-in: the same keys pressed in each, each followed by a repaint. Only
// what shows of a value is laid out and drawn, so the figures should stay
// near 1 however long the value is.
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench.h"
#include "engine/engine_api.h"
#include "tests/support/clipboard.h"

namespace {

constexpr int kWidth = 320, kHeight = 60;

// The thread's key state with Ctrl held, as the stand-in reads it for its shortcuts.
void HoldCtrl(bool down) {
  BYTE state[256];
  GetKeyboardState(state);
  state[VK_CONTROL] = down ? 0x80 : 0;
  SetKeyboardState(state);
}

void Press(wkeWebView view, unsigned key, bool ctrl = false) {
  if (ctrl) HoldCtrl(true);
  api::wkeFireKeyDownEvent(view, key, 0, false);
  api::wkeFireKeyUpEvent(view, key, 0, false);
  if (ctrl) HoldCtrl(false);
}

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

bool Loaded(wkeWebView view) {
  for (DWORD start = GetTickCount(); !api::wkeIsLoadingCompleted(view); Sleep(5))
    if (GetTickCount() - start > 5000) return false;
    else Pump();
  return true;
}

// Text of mixed scripts, as pasted from a page: Latin, Chinese, digits.
std::wstring Pasted(size_t characters) {
  std::wstring text;
  for (int i = 0; text.size() < characters; ++i) text += L"question " + std::to_wstring(i) + L" \u9898\u76ee ";
  text.resize(characters);
  return text;
}

// A view with a focused field, the text pasted into it (one undo step).
wkeWebView FieldHolding(size_t characters) {
  wkeWebView view = api::wkeCreateWebView();
  api::wkeResize(view, kWidth, kHeight);
  api::wkeLoadHTMLW(view, L"<body style='margin:4px'><input id=f style='width:300px'></body>");
  if (!Loaded(view)) return view;
  api::wkeSetFocus(view);
  api::wkeRunJSW(view, L"document.getElementById('f').focus()");
  PutOnClipboard(Pasted(characters));
  Press(view, 'V', true);
  api::wkeRepaintIfNeeded(view);
  return view;
}

// Whether the field holds that many characters (the figures mean nothing otherwise).
bool Holds(wkeWebView view, size_t characters) {
  api::wkeRunJSW(view, L"document.title = String(document.getElementById('f').value.length)");
  const wchar_t* title = api::wkeGetTitleW(view);
  return title && title == std::to_wstring(characters);
}

}  // namespace

int main() {
  api::wkeInitialize();
  wkeWebView longField = FieldHolding(800000), shortField = FieldHolding(100);
  if (!Holds(longField, 800000) || !Holds(shortField, 100)) {
    std::printf("the fields do not hold the pasted text\n");
    return 1;
  }
  auto homeEnd = [](wkeWebView view) {
    return [view] {
      Press(view, VK_HOME);
      api::wkeRepaintIfNeeded(view);
      Press(view, VK_END);
      api::wkeRepaintIfNeeded(view);
    };
  };
  bench::Print("Home, End in 800,000 characters, each repainted", "the same in 100 characters",
               bench::Compare(20, homeEnd(longField), homeEnd(shortField)));
  auto selectAll = [](wkeWebView view) {
    return [view] {
      Press(view, 'A', true);
      api::wkeRepaintIfNeeded(view);
      Press(view, VK_RIGHT);
      api::wkeRepaintIfNeeded(view);
    };
  };
  bench::Print("Ctrl+A, Right in 800,000 characters, repainted", "the same in 100 characters",
               bench::Compare(20, selectAll(longField), selectAll(shortField)));
  auto undoRedo = [](wkeWebView view) {
    return [view] {
      Press(view, 'A', true);
      Press(view, 'Z', true);
      api::wkeRepaintIfNeeded(view);
      Press(view, 'Y', true);
      api::wkeRepaintIfNeeded(view);
    };
  };
  bench::Print("Ctrl+A, undo, redo of 800,000 characters, repainted", "the same of 100 characters",
               bench::Compare(5, undoRedo(longField), undoRedo(shortField)));
  api::wkeDestroyWebView(longField);
  api::wkeDestroyWebView(shortField);
  api::wkeFinalize();
}
