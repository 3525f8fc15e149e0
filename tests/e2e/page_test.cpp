// The program on a site: its caption follows the page title and its menu
// commands move the one view (the program is built with its home on the
// loopback test server).
#include <gtest/gtest.h>

#include <vector>

#include "app/menu_commands.h"
#include "tests/e2e/process_driver.h"

namespace {

const std::wstring kSuffix = L" by  Velmora  Quastrelin";

// A caption as UTF-8, for failure messages.
std::string Narrow(const std::wstring& text) {
  std::string narrow(text.size() * 3 + 1, '\0');
  narrow.resize(::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), static_cast<int>(narrow.size()),
                                      nullptr, nullptr) - 1);
  return narrow;
}

class Site : public ::testing::Test {
 protected:
  void SetUp() override {
    program = std::make_unique<e2e::RunningProgram>(
        e2e::MakeRunFolder(::testing::UnitTest::GetInstance()->current_test_info()->name(),
                           e2e::BuiltTestSiteProgram()) /
        "qlookup_test_site.exe");
    window = program->WaitForMainWindow();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    if (!window) return;
    e2e::PressKey(window, VK_ESCAPE);
    EXPECT_EQ(program->WaitForExit(), 0u);
  }

  std::unique_ptr<e2e::RunningProgram> program;
  HWND window = nullptr;
};

TEST_F(Site, OpensOnHomeUrlWithThePageTitleInTheCaption) {
  EXPECT_TRUE(e2e::WaitForText(window, L"首页" + kSuffix)) << Narrow(e2e::WindowText(window));
}

// What the screen shows of the window's client area: the page, painted by the
// engine and copied in by the window.
TEST_F(Site, TheWindowShowsThePage) {
  ASSERT_TRUE(e2e::WaitForText(window, L"首页" + kSuffix));
  int blue = 0, white = 0;
  for (int attempt = 0; attempt < 50 && !(blue > 20 && white > 1000); ++attempt) {
    ::Sleep(100);
    std::vector<COLORREF> pixels = e2e::ClientPixels(window, 200, 60);  // the top of the page: its links
    blue = white = 0;
    for (COLORREF c : pixels) {
      if (GetBValue(c) > 150 && GetRValue(c) < 100 && GetGValue(c) < 100) ++blue;
      if (c == RGB(255, 255, 255)) ++white;
    }
  }
  EXPECT_GT(blue, 20) << "the links' blue text";
  EXPECT_GT(white, 1000) << "the page's white background";
}

TEST_F(Site, MenuGoesHomeToTheStartPageAndMovesThroughHistory) {
  ASSERT_TRUE(e2e::WaitForText(window, L"首页" + kSuffix));
  // The start page has no title: the caption is the suffix alone.
  e2e::ChooseMenuCommand(window, app::kGoHomeCommand);
  EXPECT_TRUE(e2e::WaitForText(window, kSuffix));
  e2e::ChooseMenuCommand(window, app::kBackCommand);
  EXPECT_TRUE(e2e::WaitForText(window, L"首页" + kSuffix));
  e2e::ChooseMenuCommand(window, app::kForwardCommand);
  EXPECT_TRUE(e2e::WaitForText(window, kSuffix));
  // Back from the oldest page, stop with nothing loading and reload change nothing.
  e2e::ChooseMenuCommand(window, app::kBackCommand);
  ASSERT_TRUE(e2e::WaitForText(window, L"首页" + kSuffix));
  e2e::ChooseMenuCommand(window, app::kBackCommand);
  e2e::ChooseMenuCommand(window, app::kStopCommand);
  e2e::ChooseMenuCommand(window, app::kRefreshCommand);
  EXPECT_TRUE(e2e::WaitForText(window, L"首页" + kSuffix)) << Narrow(e2e::WindowText(window));
}

// Every page has a global state of its own; test1 is there on a page loaded
// long after start-up, and answers undefined; a frame of the page has none.
TEST_F(Site, APageLoadedLaterCallsTest1) {
  ASSERT_TRUE(e2e::WaitForText(window, L"首页" + kSuffix));
  e2e::Click(window, 540, 30);  // the link to the test1 page
  EXPECT_TRUE(e2e::WaitForText(window, L"test1:undefined|frame:undefined" + kSuffix))
      << Narrow(e2e::WindowText(window));
}

// A request for a new window is answered with the one view, which shows the page.
TEST_F(Site, NewWindowsOpenInTheOneView) {
  ASSERT_TRUE(e2e::WaitForText(window, L"首页" + kSuffix));
  e2e::Click(window, 240, 30);  // the link that targets a new window
  EXPECT_TRUE(e2e::WaitForText(window, L"第二页" + kSuffix)) << Narrow(e2e::WindowText(window));
  EXPECT_EQ(program->WaitForWindow(L"qlookupMainWindow", nullptr), window) << "still the one window";
}

// Keys typed into the window reach the page; Tab moves the page's focus to its
// next control (the loop's key rules swallow it, the hook hands it on).
TEST_F(Site, TypingAndTabReachThePagesControls) {
  ASSERT_TRUE(e2e::WaitForText(window, L"首页" + kSuffix));
  e2e::Click(window, 340, 30);  // the link to the form
  ASSERT_TRUE(e2e::WaitForText(window, L"表单" + kSuffix)) << Narrow(e2e::WindowText(window));
  e2e::PressKey(window, VK_TAB);  // the first box takes the focus
  e2e::TypeText(window, L"ab");
  e2e::PressKey(window, VK_TAB);
  e2e::TypeText(window, L"问答");
  EXPECT_TRUE(e2e::WaitForText(window, L"ab|问答" + kSuffix)) << Narrow(e2e::WindowText(window));
}

// A page's script dialogs open as the program's own dialogs, and what the user
// answers comes back to the page (which shows it in its title).
TEST_F(Site, ScriptDialogsAreNativeAndTheirAnswersReachThePage) {
  ASSERT_TRUE(e2e::WaitForText(window, L"首页" + kSuffix));
  e2e::Click(window, 30, 30);  // the link to the dialogs page

  HWND alert = program->WaitForWindow(L"#32770", L"信息：");
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(e2e::MessageBoxText(alert), L"你好，世界");
  EXPECT_EQ(::GetDlgItem(alert, IDNO), nullptr);
  e2e::PressOk(alert);
  ASSERT_TRUE(e2e::WaitForGone(alert));

  HWND confirm = program->WaitForWindow(L"#32770", L"信息：");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(e2e::MessageBoxText(confirm), L"继续吗？");
  ::PostMessageW(confirm, WM_COMMAND, IDYES, 0);
  ASSERT_TRUE(e2e::WaitForGone(confirm));

  HWND prompt = program->WaitForWindow(L"#32770", L"请输入：");
  ASSERT_NE(prompt, nullptr);
  HWND edit = ::FindWindowExW(prompt, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(e2e::WindowText(edit), L"默认");
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"张三"));
  e2e::PressOk(prompt);

  EXPECT_TRUE(e2e::WaitForText(window, L"是|张三|Linux|undefined" + kSuffix)) << Narrow(e2e::WindowText(window));
}

}  // namespace
