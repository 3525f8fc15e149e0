// Bad and oversized input: each page loads, shows something and reports its
// load, and nothing crashes.
#include "tests/integration/engine_fixture.h"

namespace integration {
namespace {

using Robustness = EngineTest;

struct PageCase {
  const char* name;
  std::wstring html;
  const char* title;
};

TEST_F(Robustness, MalformedAndTruncatedHtmlLoads) {
  // The surrogate is appended as a wchar_t because a hex escape takes in every hex digit after it:
  // "\xD800b" would be read as one number, with the letter b inside it.
  const PageCase cases[] = {
      {"truncated in a tag", L"<html><head><title>cut</title></head><body><p>unfinished <a href='x", "cut"},
      {"stray end tags", L"</div></p><title>stray</title></span><p>a</b>b</i>", "stray"},
      {"unclosed comment", L"<title>comment</title><p>a<!-- never closed", "comment"},
      {"misnested formatting", L"<title>nest</title><b><i><u>x</b>y</i>z</u><table><td>cell<tr>row", "nest"},
      {"unknown charset", L"<meta charset='x-no-such-charset'><title>charset</title><p>text", "charset"},
      {"lone surrogate", std::wstring(L"<title>surrogate</title><p>a") + wchar_t(0xD800) + L"b", "surrogate"},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases load into the same view, so each one also shows that the broken page before it
    // left the engine working.
    ASSERT_TRUE(LoadHtml(c.html));
    EXPECT_EQ(finishes.back().result, WKE_LOADING_SUCCEEDED);
    EXPECT_EQ(Title(), c.title);
    EXPECT_FALSE(Snapshot().empty());
  }
}

TEST_F(Robustness, DeeplyNestedDocumentLoads) {
  std::wstring html = L"<title>deep</title>";
  // This opens 40000 elements inside one another and closes none, which a walk that recurses once
  // per level would pay for in stack.
  for (int i = 0; i < 20000; ++i) html += L"<div><span>";
  html += L"bottom";
  ASSERT_TRUE(LoadHtml(html));
  EXPECT_EQ(Title(), "deep");
  EXPECT_FALSE(Snapshot().empty());
}

TEST_F(Robustness, HugeDocumentLoads) {
  std::wstring html = L"<title>huge</title>";
  for (int i = 0; i < 40000; ++i) html += L"<p>paragraph number " + std::to_wstring(i) + L" of a long page</p>";
  ASSERT_TRUE(LoadHtml(html));
  EXPECT_EQ(Title(), "huge");
  // At 20 pixels or more for each of the 40000 paragraphs, the page has to be taller than 800000
  // pixels.
  EXPECT_GT(api::wkeGetContentHeight(view), 40000 * 20);
  EXPECT_FALSE(Snapshot().empty());
}

TEST_F(Robustness, BinaryResponseGoesToTheDownloadCallbackAndThePageStays) {
  ASSERT_TRUE(LoadHtml(L"<title>before</title>"));
  std::vector<std::string> downloads;
  api::wkeOnDownload(
      view,
      [](wkeWebView, void* param, const char* url) {
        static_cast<std::vector<std::string>*>(param)->push_back(url);
        return true;
      },
      &downloads);
  // A cancelled load still reports a finish, so the wait succeeds and the outcome is read from the
  // result. The page is not replaced, which is why its title is still "before".
  ASSERT_TRUE(LoadUrl(ServerUrl("/big?bytes=2000000")));
  EXPECT_EQ(finishes.back().result, WKE_LOADING_CANCELED);
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0], ServerUrl("/big?bytes=2000000"));
  EXPECT_EQ(Title(), "before");
}

}  // namespace
}  // namespace integration
