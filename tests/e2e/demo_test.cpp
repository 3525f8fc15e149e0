// The program on the demo site, used as its users use it: a question copied
// from elsewhere is pasted into the search box and found, and the answer is
// its answer copied back out of the question's page.
#include <gtest/gtest.h>

#include "tests/e2e/process_driver.h"

namespace {

const std::wstring kSuffix = L" by  Velmora  Quastrelin";

// What the page shows, copied out of it with Ctrl+A and Ctrl+C.
std::wstring CopiedPage(HWND window) {
  e2e::PutOnClipboard(L"");
  e2e::PressKey(window, 'A', VK_CONTROL);
  e2e::PressKey(window, 'C', VK_CONTROL);
  std::wstring shown;
  for (int attempt = 0; attempt < 50 && shown.empty(); ++attempt) {
    ::Sleep(100);
    shown = e2e::ClipboardText();
  }
  return shown;
}

TEST(DemoSite, AQuestionPastedIntoTheSearchBoxIsFound) {
  e2e::RunningProgram program(e2e::MakeRunFolder("DemoSitePaste", e2e::BuiltDemoSiteProgram()) /
                              "qlookup_demo_site.exe");
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(e2e::WaitForText(window, L"问答库查题" + kSuffix));

  const std::wstring question = L"水的化学式是什么？";
  ASSERT_TRUE(e2e::PutOnClipboard(question));
  for (int i = 0; i < 3; ++i) e2e::PressKey(window, VK_TAB);  // past the bar's two links: the search box
  e2e::PressKey(window, 'V', VK_CONTROL);
  e2e::PressKeyInOrder(window, VK_RETURN);  // after the paste, which comes the same way
  EXPECT_TRUE(e2e::WaitForText(window, L"搜索：" + question + kSuffix));

  std::wstring shown = CopiedPage(window);
  EXPECT_NE(shown.find(L"找到 1 道题。"), std::wstring::npos) << "one question found";
  EXPECT_NE(shown.find(question), std::wstring::npos);

  // Its page, by the keyboard: past the bar's links, the box and its button.
  for (int i = 0; i < 5; ++i) e2e::PressKey(window, VK_TAB);
  e2e::PressKey(window, VK_RETURN);
  ASSERT_TRUE(e2e::WaitForText(window, question + kSuffix));
  EXPECT_NE(CopiedPage(window).find(L"H\u2082O"), std::wstring::npos) << "the answer";

  e2e::PressKey(window, VK_ESCAPE);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

}  // namespace
