// What the editing tests share: keys held down as GetKeyState reads them,
// the system clipboard read and written as any program does, and a page's
// values read back through its scripts.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

#include "tests/integration/engine_fixture.h"
#include "tests/support/clipboard.h"

namespace integration {

// Modifier keys held down for the scope, in the thread's key state.
class HeldKeys {
 public:
  HeldKeys(std::initializer_list<int> keys) {
    GetKeyboardState(saved_);
    BYTE state[256];
    std::copy(std::begin(saved_), std::end(saved_), state);
    for (int key : keys) state[key] |= 0x80;
    SetKeyboardState(state);
  }
  ~HeldKeys() { SetKeyboardState(saved_); }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  BYTE saved_[256];
};

// A key as a step of a test: pressed with Ctrl and Shift held as given.
struct KeyStroke {
  unsigned key;
  bool ctrl = false, shift = false;
};

class EditingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    api::wkeSetFocus(view);
    ASSERT_TRUE(PutOnClipboard(kSentinel));
  }

  bool Press(const KeyStroke& stroke) {
    HeldKeys held = stroke.ctrl && stroke.shift ? HeldKeys{VK_CONTROL, VK_SHIFT}
                    : stroke.ctrl               ? HeldKeys{VK_CONTROL}
                    : stroke.shift              ? HeldKeys{VK_SHIFT}
                                                : HeldKeys{};
    return Key(stroke.key);
  }
  bool Ctrl(unsigned key) { return Press({key, true, false}); }

  // The value of an expression in the page, through its title.
  std::wstring Eval(const std::wstring& expression) {
    api::wkeRunJSW(view, (L"document.title = String(" + expression + L")").c_str());
    const wchar_t* title = api::wkeGetTitleW(view);
    return title ? title : L"";
  }
  std::wstring ValueOf(const wchar_t* id) {
    return Eval(L"document.getElementById('" + std::wstring(id) + L"').value.replace(/\\n/g, '|')");
  }

  // Left button clicks at one point, as the bridge sends them (a double click: 2).
  void Clicks(int x, int y, int count, unsigned flags = 0) {
    api::wkeFireMouseEvent(view, WM_MOUSEMOVE, x, y, flags);
    for (int i = 0; i < count; ++i) {
      api::wkeFireMouseEvent(view, WM_LBUTTONDOWN, x, y, flags | MK_LBUTTON);
      api::wkeFireMouseEvent(view, WM_LBUTTONUP, x, y, flags);
    }
  }
  void Drag(int fromX, int fromY, int toX, int toY) {
    api::wkeFireMouseEvent(view, WM_MOUSEMOVE, fromX, fromY, 0);
    api::wkeFireMouseEvent(view, WM_LBUTTONDOWN, fromX, fromY, MK_LBUTTON);
    api::wkeFireMouseEvent(view, WM_MOUSEMOVE, (fromX + toX) / 2, (fromY + toY) / 2, MK_LBUTTON);
    api::wkeFireMouseEvent(view, WM_MOUSEMOVE, toX, toY, MK_LBUTTON);
    api::wkeFireMouseEvent(view, WM_LBUTTONUP, toX, toY, 0);
  }
  // Waits out the double-click time, so the next click counts as a first one.
  void WaitOutDoubleClick() { Sleep(GetDoubleClickTime() + 20); }

  // What Ctrl+C puts on the clipboard now (the sentinel when it puts nothing).
  std::wstring Copied() {
    PutOnClipboard(kSentinel);
    Ctrl('C');
    return ClipboardText();
  }

  static constexpr const wchar_t* kSentinel = L"(nothing copied)";
};

}  // namespace integration
