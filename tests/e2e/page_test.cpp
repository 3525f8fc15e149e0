// The program on a site: its caption follows the page title and its menu
// commands move the one view (the program is built with its home on the
// loopback test server).
#include <gtest/gtest.h>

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

}  // namespace
