#include "app/main_window.h"

#include <gtest/gtest.h>

#include <string>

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
