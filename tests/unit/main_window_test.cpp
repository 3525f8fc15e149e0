#include "app/main_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fault_counter.h"

namespace {

TEST(MainWindowPosition, IsCentredWithQuotientsTruncatedTowardZero) {
  struct Case {
    int screenWidth, screenHeight, left, top;
  } cases[] = {
      {1920, 1080, 512, 210},
      {1280, 1024, 192, 182},
      {1281, 1025, 193, 183},
      {800, 600, -47, -29},  // smaller than the window: negative, truncated toward zero
      {894, 658, 0, 0},      // (-1) / 2 truncates to 0
  };
  for (const Case& c : cases) {
    POINT p = app::CentredPosition(c.screenWidth, c.screenHeight);
    EXPECT_EQ(p.x, c.left) << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(p.y, c.top) << c.screenWidth << "x" << c.screenHeight;
  }
}

}  // namespace

namespace {

// The window as its definition makes it, in this process, so that its class,
// icons and menu can be read (Wine shows none of them to another process).
TEST(MainWindowDefinition, HasItsIconsFontBackgroundAndMenuBar) {
  HWND window = app::CreateMainWindow(::GetModuleHandleW(nullptr));
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(::IsWindowVisible(window)) << "shown only after the created event";
  EXPECT_NE(::SendMessageW(window, WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_NE(::SendMessageW(window, WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_NE(::GetClassLongPtrW(window, GCLP_HICON), 0u);
  EXPECT_NE(::GetClassLongPtrW(window, GCLP_HICONSM), 0u);
  EXPECT_EQ(::GetClassLongPtrW(window, GCLP_HBRBACKGROUND), static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
  EXPECT_EQ(reinterpret_cast<HGDIOBJ>(::SendMessageW(window, WM_GETFONT, 0, 0)), ::GetStockObject(DEFAULT_GUI_FONT));
  HMENU bar = ::GetMenu(window);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(::GetMenuItemCount(bar), 1);
  auto text = [](HMENU menu, int position) {
    wchar_t buffer[32] = {};
    ::GetMenuStringW(menu, position, buffer, 32, MF_BYPOSITION);
    return std::wstring(buffer);
  };
  EXPECT_EQ(text(bar, 0), L"菜单");
  HMENU popup = ::GetSubMenu(bar, 0);
  ASSERT_NE(popup, nullptr);
  const wchar_t* items[] = {L"转到首页", L"后退", L"前进", L"停止", L"刷新"};
  ASSERT_EQ(::GetMenuItemCount(popup), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(text(popup, i), items[i]);
    EXPECT_EQ(::GetMenuState(popup, i, MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_POPUP), 0u) << i;
  }
  wchar_t caption[8] = L"x";
  EXPECT_EQ(::GetWindowTextW(window, caption, 8), 0);
  // Its destruction runs the teardown, here with no view and no engine.
  FaultCounter faults;
  ::DestroyWindow(window);
  EXPECT_EQ(faults.count(), 0) << "the teardown crashed";
  MSG quit;  // the quit message its destruction posted would end the next modal loop
  ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

}  // namespace

namespace {

int closes = 0;
LRESULT CALLBACK CountCloses(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    ++closes;
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// The key rules with the modifier keys of the moment: Esc alone closes, Tab
// and Shift+Tab alone are swallowed, everything else (Ctrl or Alt held, other
// keys, key-ups, other windows) is dispatched.
TEST(KeyRules, SwallowOnlyEscTabAndShiftTabAndCloseOnlyOnEsc) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CountCloses;
  windowClass.hInstance = ::GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"KeyRulesMain";
  ::RegisterClassW(&windowClass);
  HWND main = ::CreateWindowExW(0, L"KeyRulesMain", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, main, nullptr, nullptr, nullptr);
  HWND other = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const struct {
    const char* name;
    HWND window;
    UINT message;
    WPARAM key;
    std::vector<int> held;
    bool swallowed;
    bool closed;
  } cases[] = {
      {"Esc", main, WM_KEYDOWN, VK_ESCAPE, {}, true, true},
      {"Esc in a window inside", child, WM_KEYDOWN, VK_ESCAPE, {}, true, true},
      {"Shift+Esc", main, WM_KEYDOWN, VK_ESCAPE, {VK_SHIFT}, false, false},
      {"Ctrl+Esc", main, WM_KEYDOWN, VK_ESCAPE, {VK_CONTROL}, false, false},
      {"Alt+Esc", main, WM_SYSKEYDOWN, VK_ESCAPE, {VK_MENU}, false, false},
      {"Esc released", main, WM_KEYUP, VK_ESCAPE, {}, false, false},
      {"Esc in another window", other, WM_KEYDOWN, VK_ESCAPE, {}, false, false},
      {"Tab", main, WM_KEYDOWN, VK_TAB, {}, true, false},
      {"Shift+Tab", main, WM_KEYDOWN, VK_TAB, {VK_SHIFT}, true, false},
      {"Ctrl+Tab", main, WM_KEYDOWN, VK_TAB, {VK_CONTROL}, false, false},
      {"Ctrl+Shift+Tab", main, WM_KEYDOWN, VK_TAB, {VK_CONTROL, VK_SHIFT}, false, false},
      {"Alt+Tab", main, WM_SYSKEYDOWN, VK_TAB, {VK_MENU}, false, false},
      {"another key", main, WM_KEYDOWN, 'A', {}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BYTE keys[256] = {};
    for (int key : c.held) keys[key] = 0x80;
    ::SetKeyboardState(keys);
    closes = 0;
    MSG msg{c.window, c.message, c.key, 0, 0, {}};
    EXPECT_EQ(app::ApplyKeyRules(main, msg), c.swallowed);
    EXPECT_EQ(closes, c.closed ? 1 : 0);
  }
  BYTE none[256] = {};
  ::SetKeyboardState(none);
  ::DestroyWindow(other);
  ::DestroyWindow(main);
}

}  // namespace
