// The demo site walked through the program's window as a user would, with the
// keyboard: a search by a Chinese phrase, a result opened and left again, the
// menu's five commands, the features page's native dialogs (answered here),
// the page served in GBK and the feedback form. The program is built with its
// home on the demo site started for the tests; each page says where it is
// through its title, which the caption shows.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "app/menu_commands.h"
#include "tests/e2e/demo_site.h"
#include "tests/e2e/process_driver.h"

namespace {

const std::wstring kSuffix = L" by  Velmora  Quastrelin";
const std::wstring kSite = L" - 问答库查题";
const std::wstring kFeatures = L"功能演示" + kSite;

using namespace demo;

// A point inside the search box at the top of every page, in the window's
// client area (the pictures in docs/ show where it is).
constexpr POINT kSearchBoxPoint{300, 26};

std::string Utf8(const std::wstring& text) {
  std::string out(text.size() * 3 + 1, '\0');
  out.resize(::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), static_cast<int>(out.size()), nullptr,
                                   nullptr) - 1);
  return out;
}

class DemoSite : public ::testing::Test {
 protected:
  void SetUp() override {
    program = std::make_unique<e2e::RunningProgram>(
        e2e::MakeRunFolder(std::string("demo-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                           e2e::BuiltDemoSiteProgram()) /
        "qlookup_demo_site.exe");
    window = program->WaitForMainWindow();
    ASSERT_NE(window, nullptr) << "no main window; the program's exit code (259: still running): "
                               << program->WaitForExit(0);
    ASSERT_TRUE(Shows(L"问答库查题"));
  }
  void TearDown() override {
    if (!window) return;
    // Through the real input, after the modifiers a test's last keys held
    // have been let go: Esc with Ctrl or Shift still down does not close.
    e2e::PressKeyInOrder(window, VK_ESCAPE);
    EXPECT_EQ(program->WaitForExit(), 0u);
  }

  // Waits for the page with this title; the failure names what is shown instead.
  ::testing::AssertionResult Shows(const std::wstring& title) {
    if (e2e::WaitForText(window, title + kSuffix)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the caption reads \"" << Utf8(e2e::WindowText(window))
                                         << "\", not the page \"" << Utf8(title) << "\"";
  }

  // Whether the page shows all of these texts, copied out of it with Ctrl+A
  // and Ctrl+C. The keys are sent again until the copy holds them all or ten
  // seconds have passed: on a loaded machine a synthetic key can be lost, and
  // the page's body can still be arriving when its title is shown.
  ::testing::AssertionResult PageHolds(std::initializer_list<std::wstring> texts) {
    std::wstring shown;
    auto holdsAll = [&] {
      for (const std::wstring& text : texts)
        if (shown.find(text) == std::wstring::npos) return false;
      return true;
    };
    DWORD start = ::GetTickCount();
    do {
      e2e::PutOnClipboard(L"");
      e2e::PressKey(window, 'A', VK_CONTROL);
      e2e::PressKey(window, 'C', VK_CONTROL);
      for (int attempt = 0; attempt < 10; ++attempt) {
        ::Sleep(100);
        shown = e2e::ClipboardText();
        if (holdsAll()) return ::testing::AssertionSuccess();
      }
    } while (::GetTickCount() - start < 10000);
    return ::testing::AssertionFailure() << "the page copied reads \"" << Utf8(shown) << "\"";
  }

  // What Ctrl+C copies (after Ctrl+A when `all`), once it has come, or ""
  // after ten seconds. The keys go the real input path, which is taken after
  // every posted message, so this also waits for what was posted before.
  std::wstring Copied(bool all) {
    e2e::PutOnClipboard(L"");
    if (all) e2e::PressKey(window, 'A', VK_CONTROL);
    e2e::PressKey(window, 'C', VK_CONTROL);
    std::wstring copied;
    for (DWORD start = ::GetTickCount(); copied.empty() && ::GetTickCount() - start < 10000;) {
      ::Sleep(50);
      copied = e2e::ClipboardText();
    }
    return copied;
  }

  // Whether the focused box holds this text (all of it copied with Ctrl+A and
  // Ctrl+C), waiting for it: a command chosen from a menu may still be on its
  // way when the menu has gone.
  ::testing::AssertionResult BoxHolds(const std::wstring& text) {
    std::wstring copied;
    for (DWORD start = ::GetTickCount(); ::GetTickCount() - start < 10000;) {
      copied = Copied(true);
      if (copied == text) return ::testing::AssertionSuccess();
      ::Sleep(100);
    }
    return ::testing::AssertionFailure() << "the box holds \"" << Utf8(copied) << "\"";
  }

  void Focus(int n) { demo::Focus(window, n); }
  void Activate(int n) { demo::Activate(window, n); }
  void Search(const std::wstring& text) { demo::Search(window, text); }
  // Activates the features page's next demonstration, the focus resting on
  // the previous one.
  void Next() {
    e2e::PressKey(window, VK_TAB);
    e2e::PressKey(window, VK_RETURN);
  }

  HWND Dialog(const wchar_t* caption) { return program->WaitForWindow(L"#32770", caption); }

  std::unique_ptr<e2e::RunningProgram> program;
  HWND window = nullptr;
};

TEST_F(DemoSite, SearchByAChinesePhraseOpensTheQuestionAndBackReturnsToTheResults) {
  // The phrase is not the question's wording: 《静夜思》的作者是谁？
  Search(L"静夜思的作者");
  ASSERT_TRUE(Shows(L"搜索：静夜思的作者" + kSite));
  Activate(kContent);  // the first result
  ASSERT_TRUE(Shows(L"《静夜思》的作者是谁？" + kSite));
  e2e::ChooseMenuCommand(window, app::kBackCommand);
  ASSERT_TRUE(Shows(L"搜索：静夜思的作者" + kSite));
  // The question page has a search box too, and the poet's name finds the poem.
  e2e::ChooseMenuCommand(window, app::kForwardCommand);
  ASSERT_TRUE(Shows(L"《静夜思》的作者是谁？" + kSite));
  Search(L"李白");
  ASSERT_TRUE(Shows(L"搜索：李白" + kSite));
  Activate(kContent);
  EXPECT_TRUE(Shows(L"《静夜思》的作者是谁？" + kSite));
}

// The main way in: a question copied from elsewhere, pasted into the search
// box; the answer is copied back out of its page.
TEST_F(DemoSite, AQuestionPastedIntoTheSearchBoxIsFound) {
  const std::wstring question = L"《静夜思》的作者是谁？";
  ASSERT_TRUE(e2e::PutOnClipboard(question));
  Focus(kSearchBox);
  e2e::PressKey(window, 'V', VK_CONTROL);
  e2e::PressKeyInOrder(window, VK_RETURN);  // after the paste, which comes the same way
  ASSERT_TRUE(Shows(L"搜索：" + question + kSite));
  EXPECT_TRUE(PageHolds({L"有关的题", question}));
  Activate(kContent);  // the first result
  ASSERT_TRUE(Shows(question + kSite));
  EXPECT_TRUE(PageHolds({L"唐代诗人李白。"}));
}

// The same through the context menu: a right click on the empty search box
// shows 剪切, 复制, 粘贴, 全选 with only 粘贴 enabled, so three steps down
// reach it whether the menu's keys stop on disabled items or not.
TEST_F(DemoSite, AQuestionPastedFromTheContextMenuIsFound) {
  const std::wstring question = L"直角三角形两条直角边为 3 和 4，斜边是多少？";
  ASSERT_TRUE(e2e::PutOnClipboard(question));
  e2e::RightClick(window, kSearchBoxPoint.x, kSearchBoxPoint.y);
  HWND menu = program->WaitForWindow(L"#32768", nullptr);
  ASSERT_NE(menu, nullptr) << "no context menu showed";
  for (int step = 0; step < 3; ++step) ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_TRUE(e2e::WaitForGone(menu));
  ASSERT_TRUE(BoxHolds(question));
  e2e::PressKey(window, VK_RETURN);
  ASSERT_TRUE(Shows(L"搜索：" + question + kSite));
  EXPECT_TRUE(PageHolds({L"有关的题", question}));
}

// The menu key and Shift+F10 bring the same menu up at the caret of the
// focused box (its text, if any, selected by the Tab that reached it, so
// every item is enabled or only 粘贴 is: three steps down reach it).
TEST_F(DemoSite, TheMenuKeysShowTheContextMenuOfTheSearchBox) {
  struct Case {
    const wchar_t* question;
    WORD key, modifier;
  };
  const Case cases[] = {{L"勾股定理", VK_APPS, 0}, {L"李白", VK_F10, VK_SHIFT}};
  for (const Case& c : cases) {
    ASSERT_TRUE(e2e::PutOnClipboard(c.question));
    Focus(kSearchBox);
    if (c.modifier) e2e::PressKey(window, c.key, c.modifier);
    else e2e::PressKeyInOrder(window, c.key);  // the menu key is read from the real input, as a user's is
    HWND menu = program->WaitForWindow(L"#32768", nullptr);
    ASSERT_NE(menu, nullptr) << "no context menu showed";
    for (int step = 0; step < 3; ++step) ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(e2e::WaitForGone(menu));
    ASSERT_TRUE(BoxHolds(c.question));
    e2e::PressKey(window, VK_RETURN);
    ASSERT_TRUE(Shows(L"搜索：" + std::wstring(c.question) + kSite));
  }
}

// Text from an input method comes as WM_IME_CHAR, which the window turns
// into the characters the page gets: a pair of surrogates stays one character.
TEST_F(DemoSite, TextFromAnInputMethodIsSearchedFor) {
  const std::wstring typed = L"勾股\U00020000定理";
  Focus(kSearchBox);
  for (wchar_t unit : typed) ::PostMessageW(window, WM_IME_CHAR, unit, 1);
  e2e::PressKeyInOrder(window, VK_RETURN);  // after the characters the window posts in turn
  // The caption is program text (code page 936), which has no U+20000.
  ASSERT_TRUE(Shows(L"搜索：勾股??定理" + kSite));
  EXPECT_TRUE(PageHolds({typed}));
}

// The site's script offers the tags that contain what is typed; each is a
// link after the navigation links, and it searches for that tag.
TEST_F(DemoSite, TypingInTheSearchBoxOffersSuggestions) {
  // The script and its terms are fetched after the page has been shown (and
  // its title with it), and what is typed before they have come is offered
  // nothing: the word is typed again until the page, copied from the box's
  // button, holds the offer. Shift+Tab goes back into the box, which selects
  // its text, so the word is typed over it.
  const std::wstring word = L"勾股";
  Focus(kSearchBox);
  std::wstring shown;
  const DWORD start = ::GetTickCount();
  for (;;) {
    e2e::TypeText(window, word);
    e2e::PressKey(window, VK_TAB);
    shown = Copied(true);
    if (shown.find(L"建议：勾股定理") != std::wstring::npos) break;
    ASSERT_LT(::GetTickCount() - start, 30000u) << "the page copied reads \"" << Utf8(shown) << "\"";
    ::Sleep(100);
    e2e::PressKey(window, VK_TAB, VK_SHIFT);
    ASSERT_EQ(Copied(false), word);
  }
  Focus(kContent - kSearchBox - 1);  // from the button to the first suggestion
  e2e::PressKey(window, VK_RETURN);
  ASSERT_TRUE(Shows(L"搜索：勾股定理" + kSite));
}

TEST_F(DemoSite, TheMenusFiveCommandsMoveThroughTheSite) {
  // Home: the start page, whose one link leads back to the site.
  e2e::ChooseMenuCommand(window, app::kGoHomeCommand);
  ASSERT_TRUE(Shows(L""));
  Activate(1);
  ASSERT_TRUE(Shows(L"问答库查题"));
  e2e::ChooseMenuCommand(window, app::kBackCommand);
  ASSERT_TRUE(Shows(L""));
  e2e::ChooseMenuCommand(window, app::kForwardCommand);
  ASSERT_TRUE(Shows(L"问答库查题"));

  // Refresh: the features page starts again, its last answer gone.
  Activate(kFeaturesLink);
  ASSERT_TRUE(Shows(kFeatures));
  Focus(kContent + kPlatform);
  e2e::PressKey(window, VK_RETURN);
  ASSERT_TRUE(Shows(L"功能演示：navigator.platform 是 Linux" + kSite));
  e2e::ChooseMenuCommand(window, app::kRefreshCommand);
  ASSERT_TRUE(Shows(kFeatures));

  // Stop, chosen right after a link was followed, ends that load: the page stays.
  Focus(kAboutLink);
  e2e::PressKey(window, VK_RETURN);
  e2e::ChooseMenuCommand(window, app::kStopCommand);
  ::Sleep(1500);
  EXPECT_EQ(e2e::WindowText(window), kFeatures + kSuffix);
}

TEST_F(DemoSite, TheFeaturesPageUsesEveryNativeFeature) {
  Activate(kFeaturesLink);
  ASSERT_TRUE(Shows(kFeatures));
  Focus(kContent + kAlert);
  e2e::PressKey(window, VK_RETURN);
  HWND alert = Dialog(L"信息：");
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(e2e::MessageBoxText(alert), L"你好！这个提示框由网页的 alert 发出。");
  e2e::PressOk(alert);
  ASSERT_TRUE(Shows(L"功能演示：alert 已关闭" + kSite));

  // Each confirm answer comes back to the page.
  const struct {
    int button;
    const wchar_t* shown;
  } confirms[] = {{IDYES, L"功能演示：confirm 返回 true"}, {IDNO, L"功能演示：confirm 返回 false"}};
  e2e::PressKey(window, VK_TAB);
  for (const auto& answer : confirms) {
    e2e::PressKey(window, VK_RETURN);
    HWND confirm = Dialog(L"信息：");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(e2e::MessageBoxText(confirm), L"要继续吗？");
    ::PostMessageW(confirm, WM_COMMAND, answer.button, 0);
    ASSERT_TRUE(Shows(answer.shown + kSite));
  }

  // A prompt answered with a name, then one cancelled.
  Next();
  HWND prompt = Dialog(L"请输入：");
  ASSERT_NE(prompt, nullptr);
  HWND edit = ::FindWindowExW(prompt, nullptr, L"Edit", nullptr);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(e2e::WindowText(edit), L"同学");
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"张三"));
  e2e::PressOk(prompt);
  ASSERT_TRUE(Shows(L"功能演示：prompt 返回“张三”" + kSite));
  e2e::PressKey(window, VK_RETURN);
  prompt = Dialog(L"请输入：");
  ASSERT_NE(prompt, nullptr);
  ::PostMessageW(prompt, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(Shows(L"功能演示：prompt 被取消" + kSite));

  // The program's own functions and the platform it reports.
  Next();
  ASSERT_TRUE(Shows(L"功能演示：OnBtnClick() 返回 undefined" + kSite));
  // test1 reaches a page where the program installs it in each new script
  // context; where it does not, the page says that the function is missing.
  Next();
  ASSERT_TRUE(Shows(L"功能演示：test1() 返回 undefined" + kSite));
  Next();
  ASSERT_TRUE(Shows(L"功能演示：navigator.platform 是 Linux" + kSite));

  // A link to a new window and window.open both show their page in the one window.
  Next();
  ASSERT_TRUE(Shows(L"关于本站" + kSite));
  e2e::ChooseMenuCommand(window, app::kBackCommand);
  ASSERT_TRUE(Shows(kFeatures));
  Activate(kContent + kWindowOpen);
  ASSERT_TRUE(Shows(L"天文" + kSite));
  EXPECT_EQ(program->WaitForWindow(L"qlookupMainWindow", nullptr), window) << "still the one window";
}

TEST_F(DemoSite, ThePageServedInGbkReadsRightAndItsSearchBoxSendsGbk) {
  Activate(kAboutLink);
  ASSERT_TRUE(Shows(L"关于本站" + kSite));
  Activate(kContent + 1);  // the about page's link to the notice
  ASSERT_TRUE(Shows(L"站点公告" + kSite));
  Search(L"李白");
  ASSERT_TRUE(Shows(L"搜索：李白" + kSite));
  Activate(kContent);
  EXPECT_TRUE(Shows(L"《静夜思》的作者是谁？" + kSite));
}

TEST_F(DemoSite, FeedbackIsSentByPostAndAnsweredWithThanks) {
  Activate(kFeedbackLink);
  ASSERT_TRUE(Shows(L"意见反馈" + kSite));
  Focus(kContent);  // the name
  e2e::TypeText(window, L"小明");
  e2e::PressKey(window, VK_TAB);  // the message
  e2e::TypeText(window, L"题目很有用");
  e2e::PressKey(window, VK_TAB);  // the button
  e2e::PressKey(window, VK_RETURN);
  EXPECT_TRUE(Shows(L"谢谢你的反馈" + kSite));
}

}  // namespace
