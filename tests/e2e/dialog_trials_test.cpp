// A page's dialogs under trial, from outside: the program closed while one is
// open, a page that asks for alerts without end, and page texts of a megabyte.
#include <gtest/gtest.h>

#include <memory>

#include "tests/e2e/process_driver.h"

namespace {

const std::wstring kSuffix = L" by  Velmora  Quastrelin";
const std::wstring kEllipsis = L"…";

// The rows of the trials page, each 60 pixels tall: a click runs its script.
enum class Row { Alert, Confirm, Prompt, AlertLoop, LongAlert, LongPrompt };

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
  HWND Run(Row row, const wchar_t* caption) {
    e2e::Click(window, 40, 30 + 60 * static_cast<int>(row));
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
    Row row;
    const wchar_t* caption;
  } cases[] = {
      {"close-during-alert", Row::Alert, L"信息："},
      {"close-during-confirm", Row::Confirm, L"信息："},
      {"close-during-prompt", Row::Prompt, L"请输入："},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.name);
    HWND dialog = Run(c.row, c.caption);
    ASSERT_NE(dialog, nullptr);
    CloseAndExpectNormalEnd();
  }
}

TEST_F(DialogTrials, APageThatAlertsWithoutEndCanBeClosed) {
  Open("alert-loop");
  HWND first = Run(Row::AlertLoop, L"信息：");
  ASSERT_NE(first, nullptr);
  e2e::PressOk(first);
  ASSERT_TRUE(e2e::WaitForGone(first));
  ASSERT_NE(program->WaitForWindow(L"#32770", L"信息："), nullptr) << "the page asks again";
  CloseAndExpectNormalEnd();
}

}  // namespace
