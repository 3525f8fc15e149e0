// The engine's initialization and the Tab hook, against the stand-in engine.
#include "engine/engine_init.h"

#include <gtest/gtest.h>

#include "engine/engine_api.h"

namespace {

// Key messages that reached CountingProc. No test here dispatches messages itself, so a key count
// above zero means the hook dispatched one.
struct KeyCounts {
  int tabDowns = 0;
  int otherDowns = 0;
  int sysKeyDowns = 0;
};
KeyCounts counts;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) (wParam == VK_TAB ? counts.tabDowns : counts.otherDowns)++;
  if (message == WM_SYSKEYDOWN) counts.sysKeyDowns++;
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// Each test gets a freshly initialized engine with its hook and a hidden window whose procedure
// counts keys. Post queues a key and peeks at it, which is when the hook sees it.
class TabKeyHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::InitEngine(false);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = CountingProc;
    windowClass.lpszClassName = L"TabKeyHookTest";
    ::RegisterClassW(&windowClass);
    window_ = ::CreateWindowW(L"TabKeyHookTest", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Cleared last, so nothing from an earlier test or from creating the window is counted.
    counts = {};
  }
  void TearDown() override {
    ::DestroyWindow(window_);
    // The key state belongs to the thread and would otherwise carry over into the next test.
    SetModifier(VK_CONTROL, false);
    engine::ShutdownEngine();
  }
  // Removes the message from the queue without dispatching it: only the hook can.
  void Post(UINT message, WPARAM key, bool remove) {
    ::PostMessageW(window_, message, key, 0);
    MSG msg;
    ::PeekMessageW(&msg, window_, 0, 0, remove ? PM_REMOVE : PM_NOREMOVE);
  }
  // Changes only this thread's key table, with no real input. The high bit, 0x80, marks a key as
  // down.
  static void SetModifier(int key, bool down) {
    BYTE state[256];
    ::GetKeyboardState(state);
    state[key] = down ? 0x80 : 0;
    ::SetKeyboardState(state);
  }
  HWND window_ = nullptr;
};

TEST_F(TabKeyHookTest, DispatchesARemovedTabKeyDownOnceAndAPeekedOneNot) {
  ASSERT_NE(engine::TabHookHandle(), nullptr);
  Post(WM_KEYDOWN, VK_TAB, false);
  EXPECT_EQ(counts.tabDowns, 0) << "a message only peeked at is not dispatched";
  MSG msg;
  ::PeekMessageW(&msg, window_, 0, 0, PM_REMOVE);
  // The hook has now seen the same message twice, peeked and then removed, but only the removal
  // dispatched it.
  EXPECT_EQ(counts.tabDowns, 1);
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN)) << "the message goes on to the loop unchanged";
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_TAB));
}

TEST_F(TabKeyHookTest, LeavesOtherKeysSystemKeysAndCtrlTabToTheLoop) {
  Post(WM_KEYDOWN, 'A', true);
  Post(WM_SYSKEYDOWN, VK_TAB, true);
  SetModifier(VK_CONTROL, true);
  Post(WM_KEYDOWN, VK_TAB, true);  // the key rules do not swallow Ctrl+Tab: the loop dispatches it once
  // Nothing here dispatches the removed messages, so zero counts show that the hook left all three
  // alone.
  EXPECT_EQ(counts.otherDowns, 0);
  EXPECT_EQ(counts.sysKeyDowns, 0);
  EXPECT_EQ(counts.tabDowns, 0);
}

TEST(InitEngine, SecondCallNeitherReinitializesNorTouchesTheHook) {
  engine::InitEngine(false);
  HHOOK first = engine::TabHookHandle();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(api::wkeIsInitialize());
  engine::InitEngine(false);
  // The same handle shows that the hook was not replaced by the second call.
  EXPECT_EQ(engine::TabHookHandle(), first);
  EXPECT_TRUE(engine::InstallTabHook()) << "an installed hook is reported, not installed again";
  EXPECT_EQ(engine::TabHookHandle(), first);

  // One shutdown undoes both calls to InitEngine: they are not counted.
  engine::ShutdownEngine();
  EXPECT_FALSE(api::wkeIsInitialize());
  EXPECT_EQ(engine::TabHookHandle(), nullptr);
  engine::ShutdownEngine();  // before initialization: nothing happens
  EXPECT_EQ(engine::TabHookHandle(), nullptr);
}

}  // namespace
