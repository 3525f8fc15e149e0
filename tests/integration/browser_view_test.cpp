// BrowserView on a real host window against the stand-in engine: a page loaded
// through the view reads right through its operations, the engine's paint
// updates reach the window, and Destroy gives the window back.
#include "view/browser_view.h"

#include <string>
#include <vector>

#include "tests/integration/view_fixture.h"
#include "tests/support/row_replacement.h"

namespace integration {
namespace {

// Attaches a view to a real host window and checks both sides of that link: page data read back
// through the view, and engine repaints arriving as painting of the window. The window procedure
// and the paint recorder are plain callbacks with no object to write to, so they leave what they
// see in namespace-level variables. Those outlive a test, so a test that reads one resets it
// first. The last two tests break the link, once from the view's side and once from the window's.
int probesSeen = 0;
constexpr UINT kProbe = WM_APP + 7;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProbe) ++probesSeen;
  return DefWindowProcW(window, message, wParam, lParam);
}

// The paint rectangles of the host's WM_PAINTs, as the bridge begins them.
std::vector<RECT> paints;
// The rectangle is copied after the real BeginPaint because that call fills it in. The device
// context is handed back so the caller can go on painting.
HDC WINAPI RecordBeginPaint(HWND window, LPPAINTSTRUCT paint) {
  HDC dc = BeginPaint(window, paint);
  paints.push_back(paint->rcPaint);
  return dc;
}

class ViewOnWindow : public ViewOnWindowTest {
 protected:
  ViewOnWindow() : ViewOnWindowTest(L"BrowserViewHost", HostProc) {}
};

TEST_F(ViewOnWindow, LoadedPageReadsRightThroughTheView) {
  ASSERT_TRUE(LoadHtml("<html><head><title>中文 page</title></head><body><p>text</p></body></html>"));
  EXPECT_TRUE(object.IsLoadingSucceeded());
  EXPECT_STREQ(object.GetTitle().c_str(), "中文 page");
  // The length counts bytes and includes the terminator: two Chinese characters, a space and
  // "page" make 7 units, so (7 + 1) * 2 = 16.
  EXPECT_EQ(object.GetTitleW().length(), int((7 + 1) * 2));
  EXPECT_STREQ(object.GetURL().c_str(), "about:blank");
  EXPECT_STREQ(object.GetSource().c_str(),
               "<html><head><title>\xE4\xB8\xAD\xE6\x96\x87 page</title></head><body><p>text</p></body></html>")
      << "the engine's own UTF-8 bytes, unconverted";
  EXPECT_EQ(object.GetWidth(), kWidth) << "the view took the host's client size";
  EXPECT_EQ(object.GetHeight(), kHeight);
  EXPECT_EQ(object.GetContentWidth(), kWidth);
  EXPECT_GT(object.GetContentHeight(), 0);
  EXPECT_EQ(object.GetHostWindow(), host);
}

TEST_F(ViewOnWindow, ContentTallerThanTheViewIsMeasured) {
  std::string html = "<body>";
  for (int i = 0; i < 60; ++i) html += "<p>line " + std::to_string(i) + "</p>";
  ASSERT_TRUE(LoadHtml(html.c_str()));
  EXPECT_GT(object.GetContentHeight(), kHeight);
}

TEST_F(ViewOnWindow, EnginePaintUpdatesReachTheHostWindowAsPaintRequests) {
  ShowWindow(host, SW_SHOWNOACTIVATE);  // only a visible window is painted
  RowReplacement beginPaint(engine::Row::BeginPaint, reinterpret_cast<void*>(RecordBeginPaint));
  ASSERT_TRUE(LoadHtml("<p>first</p>"));
  PumpPending();
  paints.clear();
  // With the record emptied and the window's pending update area dropped, a later entry can come
  // only from painting after this point, not from the first page.
  ValidateRect(host, nullptr);
  ASSERT_TRUE(LoadHtml("<body style='background:#123456'><p>second page</p></body>"));
  ASSERT_TRUE(PumpUntil([] { return !paints.empty(); }));
  for (const RECT& area : paints) {
    EXPECT_GE(area.left, 0);
    EXPECT_GE(area.top, 0);
    EXPECT_LE(area.right, kWidth);
    EXPECT_LE(area.bottom, kHeight);
    // Right and bottom are exclusive, so they may equal the view's size above, while an empty
    // rectangle fails here.
    EXPECT_LT(area.left, area.right);
    EXPECT_LT(area.top, area.bottom);
  }
}

TEST_F(ViewOnWindow, DestroyGivesTheWindowBackAndTheWindowKeepsWorking) {
  EXPECT_EQ(GetWindowLongW(host, GWL_WNDPROC), reinterpret_cast<LONG>(&view::ViewWindowProc));
  probesSeen = 0;
  SendMessageW(host, kProbe, 0, 0);
  EXPECT_EQ(probesSeen, 1) << "an attached window's messages reach its own procedure";

  object.Destroy();
  EXPECT_EQ(object.GetWebView(), nullptr);
  EXPECT_EQ(GetWindowLongW(host, GWL_WNDPROC), reinterpret_cast<LONG>(&HostProc));
  EXPECT_EQ(GetPropA(host, "wkeEThis"), nullptr);
  SendMessageW(host, kProbe, 0, 0);
  // The counter was not reset, so 2 means one more delivery, now without the view in between.
  EXPECT_EQ(probesSeen, 2);

  // The window can take a new view afterwards.
  ASSERT_TRUE(object.Create(host, false));
  ASSERT_TRUE(LoadHtml("<title>again</title>"));
  EXPECT_STREQ(object.GetTitle().c_str(), "again");
}

TEST_F(ViewOnWindow, ClosingTheWindowTakesTheViewWithIt) {
  // DestroyWindow sends its messages before it returns, so the view can be checked at once without
  // pumping.
  DestroyWindow(host);
  EXPECT_EQ(object.GetWebView(), nullptr);
}

}  // namespace
}  // namespace integration
