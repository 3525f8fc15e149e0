// A page's dialogs under trial, from outside: the program closed while one is
// open, a page that asks for alerts without end, and page texts of a megabyte.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "tests/e2e/process_driver.h"

namespace {

const std::wstring kSuffix = L" by  Velmora  Quastrelin";

// The trials of the trials page, one character each in its first line, 40
// pixels wide: a click runs the trial's script.
enum class Trial { Alert, Confirm, Prompt, AlertLoop, LongAlert, LongPrompt };

class DialogTrials : public ::testing::Test {
 protected:
  // Starts the program and opens the trials page, in a folder named after the case.
  void Open(const std::string& name) {
    program = std::make_unique<e2e::RunningProgram>(e2e::MakeRunFolder(name, e2e::BuiltTestSiteProgram()) /
                                                    "qlookup_test_site.exe");
    window = program->WaitForMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(e2e::WaitForText(window, L"首页" + kSuffix));
    e2e::Click(window, 445, 30);  // the home page's link to the trials
    ASSERT_TRUE(e2e::WaitForText(window, L"对话试验" + kSuffix));
  }
  HWND Run(Trial trial, const wchar_t* caption) {
    e2e::Click(window, 20 + 40 * static_cast<int>(trial), 30);
    return program->WaitForWindow(L"#32770", caption);
  }
  // Closes MainWindow as "End task" does, and expects a normal end.
  void CloseAndExpectNormalEnd() {
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->WaitForExit(), 0u) << "exit code";
  }

  std::unique_ptr<e2e::RunningProgram> program;
  HWND window = nullptr;
};

TEST_F(DialogTrials, ClosingWhileAPageDialogIsOpenEndsItAndTheProgram) {
  struct Case {
    const char* name;
    Trial trial;
    const wchar_t* caption;
  } cases[] = {
      {"close-during-alert", Trial::Alert, L"信息："},
      {"close-during-confirm", Trial::Confirm, L"信息："},
      {"close-during-prompt", Trial::Prompt, L"请输入："},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.name);
    HWND dialog = Run(c.trial, c.caption);
    ASSERT_NE(dialog, nullptr);
    CloseAndExpectNormalEnd();
  }
}

TEST_F(DialogTrials, APageThatAlertsWithoutEndCanBeClosed) {
  Open("alert-loop");
  HWND first = Run(Trial::AlertLoop, L"信息：");
  ASSERT_NE(first, nullptr);
  e2e::PressOk(first);
  ASSERT_TRUE(e2e::WaitForGone(first));
  ASSERT_NE(program->WaitForWindow(L"#32770", L"信息："), nullptr) << "the page asks again";
  CloseAndExpectNormalEnd();
}

// The part of a window's rectangle that lies off the screen, in pixels.
int OffScreen(HWND window) {
  RECT r;
  ::GetWindowRect(window, &r);
  return std::max(0L, -r.left) + std::max(0L, -r.top) + std::max(0L, r.right - ::GetSystemMetrics(SM_CXSCREEN)) +
         std::max(0L, r.bottom - ::GetSystemMetrics(SM_CYSCREEN));
}

TEST_F(DialogTrials, AMegabyteAlertShowsItsBeginningInABoxOnTheScreen) {
  Open("long-alert");
  HWND box = Run(Trial::LongAlert, L"信息：");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(OffScreen(box), 0);
  HWND ok = ::GetDlgItem(box, IDOK);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(OffScreen(ok), 0);
  std::wstring shown = e2e::MessageBoxText(box);
  ASSERT_GT(shown.size(), 10u);
  EXPECT_LT(shown.size(), 20000u);
  EXPECT_EQ(shown.substr(0, 3), L"长长长");
  EXPECT_EQ(shown.back(), L'…');
  e2e::PressOk(box);
  ASSERT_TRUE(e2e::WaitForGone(box));
  CloseAndExpectNormalEnd();
}

TEST_F(DialogTrials, AMegabytePromptKeepsItsWholeDefault) {
  constexpr size_t kDefaultLength = 3 * 350000;
  Open("long-prompt");
  HWND dialog = Run(Trial::LongPrompt, L"请输入：");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(OffScreen(dialog), 0);
  HWND label = ::FindWindowExW(dialog, ::GetWindow(dialog, GW_CHILD), L"Static", nullptr);
  ASSERT_NE(label, nullptr);
  std::wstring shown = e2e::WindowText(label);
  ASSERT_GT(shown.size(), 2u);
  EXPECT_EQ(shown.substr(0, 2), L"问题");
  EXPECT_EQ(shown.back(), L'…');
  HWND edit = ::FindWindowExW(dialog, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  DWORD_PTR length = 0;
  ::SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
  EXPECT_EQ(length, kDefaultLength);
  e2e::PressOk(dialog);
  EXPECT_TRUE(e2e::WaitForText(window, L"true|" + std::to_wstring(kDefaultLength) + kSuffix, 20000));
  CloseAndExpectNormalEnd();
}

}  // namespace
