// Loading documents from strings and files, the page events a load raises,
// and what a failed or refused load reports.
#include <fstream>

#include "tests/integration/engine_fixture.h"

namespace integration {
namespace {

using Loading = EngineTest;

TEST_F(Loading, HtmlStringRaisesUrlTitleAndFinishInOrder) {
  ASSERT_TRUE(LoadHtml(L"<html><head><title> Hello   page </title></head><body><p>x</p></body></html>"));
  // The title is trimmed and its inner run of three spaces becomes one, while wkeGetSource below
  // must return the markup untouched.
  EXPECT_EQ(Title(), "Hello page");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0], "Hello page");
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(urls[0], "about:blank");
  EXPECT_EQ(finishes[0].result, WKE_LOADING_SUCCEEDED);
  EXPECT_TRUE(api::wkeIsLoadingSucceeded(view));
  EXPECT_TRUE(api::wkeIsDocumentReady(view));
  EXPECT_STREQ(api::wkeGetSource(view), "<html><head><title> Hello   page </title></head><body><p>x</p></body></html>");
}

// A document past the bound one page may take is not built: its load fails
// with the reason, an error page shows, and the view goes on working.
TEST_F(Loading, ADocumentPastTheBoundShowsAnErrorPageAndTheViewGoesOn) {
  // The loop stops at 9 * 1048576 = 9437184 characters or just above. All are ASCII, so the text
  // is past 8 MB even when counted at one byte each.
  std::wstring huge = L"<title>huge</title>";
  while (huge.size() < (9u << 20)) huge += L"<b>x</b>";
  // LoadHtml is true for a failed load as well, because it waits for the finish callback; the
  // result is checked next.
  ASSERT_TRUE(LoadHtml(huge));
  EXPECT_EQ(finishes.back().result, WKE_LOADING_FAILED);
  EXPECT_NE(finishes.back().reason.find(" 8 MB"), std::string::npos) << "the reason names the bound";
  EXPECT_NE(Title(), "huge");
  ASSERT_TRUE(LoadHtml(L"<title>small</title><p>after</p>"));
  EXPECT_EQ(Title(), "small");
}

TEST_F(Loading, HtmlWithBaseUrlTakesThatUrl) {
  // Nothing is expected to listen on port 1, so the load can succeed only if the base URL is not
  // fetched.
  api::wkeLoadHtmlWithBaseUrl(view, "<title>b</title>", "http://127.0.0.1:1/dir/page.html");
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Url(), "http://127.0.0.1:1/dir/page.html");
  EXPECT_EQ(Title(), "b");
}

TEST_F(Loading, FilePathLoadsTheFile) {
  char directory[MAX_PATH];
  GetTempPathA(MAX_PATH, directory);
  // GetTempPathA ends its path with a backslash, so the name is simply appended. The spaces in it
  // test the way from path to URL.
  std::string path = std::string(directory) + "qlookup file page.html";
  // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
  // closes the file before the view opens it.
  std::ofstream(path, std::ios::binary) << "<title>From a file</title><p>file body</p>";
  api::wkeLoadFileW(view, Wide(path).c_str());
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(finishes.back().result, WKE_LOADING_SUCCEEDED);
  EXPECT_EQ(Title(), "From a file");
  EXPECT_EQ(Url().substr(0, 8), "file:///");
  DeleteFileA(path.c_str());
}

TEST_F(Loading, MissingFileFailsWithAnErrorPage) {
  api::wkeLoadFileW(view, L"C:\\no such dir\\nothing.html");
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(finishes.back().result, WKE_LOADING_FAILED);
  EXPECT_FALSE(finishes.back().reason.empty());
  EXPECT_TRUE(api::wkeIsLoadingFailed(view));
  EXPECT_EQ(std::wstring(api::wkeGetTitleW(view)), L"无法打开此网页");
}

TEST_F(Loading, NavigationCallbackCanCancel) {
  api::wkeOnNavigation(
      view, [](wkeWebView, void*, int, wkeString) { return false; }, nullptr);
  api::wkeLoadHTMLW(view, L"<title>never</title>");
  // A refused navigation raises no finish callback, so the test runs what is pending instead of
  // waiting for a load.
  PumpPending();
  EXPECT_TRUE(finishes.empty());
  EXPECT_EQ(Title(), "");
}

TEST_F(Loading, HistoryReturnsToPagesFromStrings) {
  ASSERT_TRUE(LoadHtml(L"<title>one</title>"));
  ASSERT_TRUE(LoadHtml(L"<title>two</title>"));
  // Pages from strings have no address to fetch again, so going back works only if the history
  // keeps their markup.
  ASSERT_TRUE(api::wkeGoBack(view));
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Title(), "one");
  api::wkeReload(view);
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Title(), "one");
  // Going forward still works here, so the reload kept the entry after the current one.
  ASSERT_TRUE(api::wkeGoForward(view));
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Title(), "two");
}

TEST_F(Loading, StopBeforeTheLoadStartsDropsIt) {
  ASSERT_TRUE(LoadHtml(L"<title>kept</title>"));
  api::wkeLoadHTMLW(view, L"<title>dropped</title>");
  // No messages are pumped between the two calls, so the stop meets a load that has not begun.
  api::wkeStopLoading(view);
  PumpPending();
  // The one finish belongs to "kept". A load dropped this early reports nothing, unlike one
  // stopped under way, which reports WKE_LOADING_CANCELED.
  EXPECT_EQ(finishes.size(), 1u);
  EXPECT_EQ(Title(), "kept");
}

TEST_F(Loading, OnlyTheLastOfQuickNavigationsLoads) {
  api::wkeLoadHTMLW(view, L"<title>first</title>");
  api::wkeLoadHTMLW(view, L"<title>second</title>");
  ASSERT_TRUE(WaitForLoad());
  // Pumping once more gives a late finish of the first load the chance to show up in the count.
  PumpPending();
  EXPECT_EQ(finishes.size(), 1u);
  EXPECT_EQ(Title(), "second");
  // The replaced navigation must not leave a history entry.
  EXPECT_FALSE(api::wkeCanGoBack(view));
}

}  // namespace
}  // namespace integration
