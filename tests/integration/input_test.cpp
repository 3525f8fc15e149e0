// Input on pages from strings: the caret while typing and moving, Tab order,
// the cursor through WM_SETCURSOR, the link under the mouse, and wheel
// scrolling with the scroll bar that the body's overflow hides.
#include "tests/integration/engine_fixture.h"

namespace integration {
namespace {

using Input = EngineTest;

const wchar_t kTwoBoxes[] =
    L"<body style='margin:0'><input id=a style='margin:0'><br><input id=b style='margin:0'>"
    L"<p><a href='http://127.0.0.1:1/target'>a link over here</a></p></body>";

TEST_F(Input, CaretFollowsTypingEditingKeysAndTab) {
  ASSERT_TRUE(LoadHtml(kTwoBoxes));
  api::wkeSetFocus(view);
  EXPECT_EQ(api::wkeGetCaretRect(view).h, 0) << "no caret before a control has the focus";
  ASSERT_TRUE(Key(VK_TAB));
  wkeRect start = api::wkeGetCaretRect(view);
  EXPECT_GT(start.h, 0);

  Type(L"abc");
  wkeRect typed = api::wkeGetCaretRect(view);
  EXPECT_GT(typed.x, start.x);
  EXPECT_EQ(typed.y, start.y);
  Key(VK_BACK);
  EXPECT_LT(api::wkeGetCaretRect(view).x, typed.x);
  Key(VK_HOME);
  EXPECT_EQ(api::wkeGetCaretRect(view).x, start.x);
  Key(VK_RIGHT);
  EXPECT_GT(api::wkeGetCaretRect(view).x, start.x);
  Key(VK_DELETE);
  Key(VK_END);
  wkeRect end = api::wkeGetCaretRect(view);  // "a": one character left
  EXPECT_GT(end.x, start.x);
  EXPECT_LT(end.x, typed.x);

  ASSERT_TRUE(Key(VK_TAB));  // the second box, below the first
  wkeRect second = api::wkeGetCaretRect(view);
  EXPECT_GT(second.y, start.y);
  EXPECT_EQ(second.x, start.x);
  ASSERT_TRUE(Key(VK_TAB));  // the link: no caret
  EXPECT_EQ(api::wkeGetCaretRect(view).h, 0);
}

TEST_F(Input, SpaceTypedWithItsKeyDownIsInsertedOnce) {
  ASSERT_TRUE(LoadHtml(kTwoBoxes));
  ASSERT_TRUE(Key(VK_TAB));
  int start = api::wkeGetCaretRect(view).x;
  for (int i = 0; i < 2; ++i) {  // as the window sends it: the key down, then the character
    Key(VK_SPACE);
    Type(L" ");
  }
  int withKeys = api::wkeGetCaretRect(view).x - start;
  ASSERT_TRUE(Key(VK_TAB));
  Type(L"  ");
  int charactersOnly = api::wkeGetCaretRect(view).x - start;
  EXPECT_GT(charactersOnly, 0);
  EXPECT_EQ(withKeys, charactersOnly);
}

TEST_F(Input, ClickFocusesATextBox) {
  ASSERT_TRUE(LoadHtml(kTwoBoxes));
  api::wkeSetFocus(view);
  Click(10, 5);
  wkeRect caret = api::wkeGetCaretRect(view);
  EXPECT_GT(caret.h, 0);
  EXPECT_LT(caret.y, 25);
}

// The cursor set on WM_SETCURSOR and the mouse-over-url reports along a path.
TEST_F(Input, CursorAndHoveredLinkFollowTheMouse) {
  ASSERT_TRUE(LoadHtml(kTwoBoxes));
  std::vector<std::string> hovered;
  api::wkeOnMouseOverUrlChanged(
      view,
      [](wkeWebView, void* param, wkeString url) {
        static_cast<std::vector<std::string>*>(param)->push_back(Narrow(api::wkeGetStringW(url)));
      },
      &hovered);
  api::wkeRepaintIfNeeded(view);
  // Find the link: its row is the third line of the page.
  int linkY = -1;
  for (int y = 40; y < kHeight && linkY < 0; ++y) {
    api::wkeFireMouseEvent(view, WM_MOUSEMOVE, 20, y, 0);
    if (!hovered.empty()) linkY = y;
  }
  ASSERT_GE(linkY, 0) << "the link never reported itself";
  EXPECT_EQ(hovered.back(), "http://127.0.0.1:1/target");

  struct Point {
    int x, y;
    const wchar_t* cursor;
  };
  const Point path[] = {{20, linkY + 2, IDC_HAND}, {10, 5, IDC_IBEAM}, {kWidth - 30, kHeight - 10, IDC_ARROW}};
  for (const Point& p : path) {
    api::wkeFireMouseEvent(view, WM_MOUSEMOVE, p.x, p.y, 0);
    LRESULT result = 0;
    EXPECT_TRUE(api::wkeFireWindowsMessage(view, host, WM_SETCURSOR, 0, 0, &result));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, p.cursor)) << p.x << "," << p.y;
  }
  EXPECT_EQ(hovered.back(), "") << "leaving the link reports an empty URL";
}

// A link that opens a new window: the create-view callback picks the view,
// unless new-window navigation is off, when the link opens in this view.
struct NewWindowCase {
  const char* name;
  bool newWindowNavigation;
  bool answerWithThisView;
  int createViewCalls;
  int navigations;
};

struct NewWindowRecord {
  wkeWebView answer = nullptr;
  int createViewCalls = 0;
  std::vector<std::string> navigated;
};

TEST_F(Input, LinksToANewWindowAskForTheView) {
  const NewWindowCase cases[] = {
      {"answered with this view", true, true, 1, 1},
      {"answered with no view", true, false, 1, 0},
      {"new-window navigation off", false, false, 0, 1},
  };
  for (const NewWindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><a href='http://127.0.0.1:1/new' target='_blank'>"
                         L"open a new window</a></body>"));
    NewWindowRecord record;
    record.answer = c.answerWithThisView ? view : nullptr;
    api::wkeSetNavigationToNewWindowEnable(view, c.newWindowNavigation);
    api::wkeOnCreateView(
        view,
        [](wkeWebView, void* param, int, wkeString, const void*) {
          auto* r = static_cast<NewWindowRecord*>(param);
          ++r->createViewCalls;
          return r->answer;
        },
        &record);
    api::wkeOnNavigation(
        view,
        [](wkeWebView, void* param, int, wkeString url) {
          static_cast<NewWindowRecord*>(param)->navigated.push_back(Narrow(api::wkeGetStringW(url)));
          return false;  // seen; nothing is fetched
        },
        &record);
    Click(10, 8);
    PumpPending();
    EXPECT_EQ(record.createViewCalls, c.createViewCalls);
    ASSERT_EQ(int(record.navigated.size()), c.navigations);
    if (c.navigations) {
      EXPECT_EQ(record.navigated[0], "http://127.0.0.1:1/new");
    }
    api::wkeOnNavigation(view, nullptr, nullptr);
  }
}

bool ScrollBarShown(const std::vector<uint32_t>& pixels, int width, int height) {
  // The scroll bar's track is a light grey column at the right edge.
  uint32_t p = pixels[size_t(height / 2) * width + width - 3];
  return p != 0xFFFFFFFFu;
}

TEST_F(Input, WheelScrollsALongPageWithAScrollBar) {
  std::wstring page = L"<body>";
  for (int i = 0; i < 60; ++i) page += L"<p>line " + std::to_wstring(i) + L"</p>";
  ASSERT_TRUE(LoadHtml(page + L"</body>"));
  EXPECT_GT(api::wkeGetContentHeight(view), kHeight * 3);
  EXPECT_LE(api::wkeGetContentWidth(view), kWidth);
  std::vector<uint32_t> before = Snapshot();
  EXPECT_TRUE(ScrollBarShown(before, kWidth, kHeight));
  EXPECT_TRUE(api::wkeFireMouseWheelEvent(view, 50, 50, -120, 0));
  std::vector<uint32_t> after = Snapshot();
  EXPECT_NE(before, after) << "the page did not move";
  EXPECT_TRUE(api::wkeFireMouseWheelEvent(view, 50, 50, 120, 0));
  EXPECT_EQ(Snapshot(), before) << "scrolling back shows the top again";
  EXPECT_FALSE(api::wkeFireMouseWheelEvent(view, 50, 50, 120, 0)) << "nothing above the top";
}

// A scroll moves the bitmap and paints only the strip scrolled in: what
// it shows is what painting the whole view at that offset shows, and the
// whole view is reported updated (every pixel moved).
TEST_F(Input, ScrolledPixelsAreThoseOfAWholeRepaint) {
  std::wstring page = L"<body style='margin:0'>";
  for (int i = 0; i < 80; ++i)
    page += L"<div style='background:#" + std::wstring(i % 2 ? L"c04020" : L"2040c0") +
            L";color:white;padding:3px'>row " + std::to_wstring(i) + L" <input value='v" + std::to_wstring(i) +
            L"'></div>";
  ASSERT_TRUE(LoadHtml(page + L"</body>"));
  std::vector<RECT> reports;
  api::wkeOnPaintUpdated(
      view,
      [](wkeWebView, void* param, HDC, int x, int y, int w, int h) {
        static_cast<std::vector<RECT>*>(param)->push_back(RECT{x, y, x + w, y + h});
      },
      &reports);
  Snapshot();
  auto wholeRepaint = [&] {
    api::wkeSetTransparent(view, true);
    api::wkeSetTransparent(view, false);
    return Snapshot();
  };
  struct Step {
    int wheel;       // a wheel delta, or 0 for the key
    unsigned key;
  } steps[] = {{-120, 0}, {-120, 0}, {-360, 0}, {120, 0}, {0, VK_NEXT}, {0, VK_DOWN}, {0, VK_PRIOR}, {0, VK_END},
               {0, VK_HOME}};
  int index = 0;
  for (const Step& step : steps) {
    reports.clear();
    if (step.wheel) api::wkeFireMouseWheelEvent(view, 50, 50, step.wheel, 0);
    else Key(step.key);
    std::vector<uint32_t> scrolled = Snapshot();
    ASSERT_FALSE(reports.empty()) << "step " << index;
    EXPECT_EQ(reports.back().bottom - reports.back().top, kHeight) << "step " << index;
    EXPECT_TRUE(scrolled == wholeRepaint()) << "step " << index;
    ++index;
  }
}

// A wheel step paints the strip it brings into view and the scroll bar,
// nothing else: a mark put into the bitmap behind the engine's back moves
// with the page instead of being painted over.
TEST_F(Input, AWheelStepRepaintsOnlyTheStripAndTheScrollBar) {
  std::wstring page = L"<body>";
  for (int i = 0; i < 200; ++i) page += L"<p>line " + std::to_wstring(i) + L" of a page much longer than its view</p>";
  ASSERT_TRUE(LoadHtml(page + L"</body>"));
  Snapshot();
  constexpr COLORREF kMark = RGB(1, 2, 3);
  const RECT mark{100, 200, 140, 240};
  engine::Owned<HBRUSH, DeleteObject> brush(CreateSolidBrush(kMark));
  FillRect(api::wkeGetViewDC(view), &mark, brush.get());
  GdiFlush();
  auto marked = [&](const std::vector<uint32_t>& pixels, int* top) {
    size_t count = 0;
    *top = -1;
    for (size_t i = 0; i < pixels.size(); ++i)
      if ((pixels[i] & 0xFFFFFF) == 0x010203) {
        if (count++ == 0) *top = int(i / kWidth);
      }
    return count;
  };
  int top = 0;
  ASSERT_EQ(marked(Snapshot(), &top), 1600u);
  ASSERT_EQ(top, 200);
  ASSERT_TRUE(api::wkeFireMouseWheelEvent(view, 50, 50, -120, 0));
  EXPECT_EQ(marked(Snapshot(), &top), 1600u) << "the kept pixels were painted again";
  EXPECT_LT(top, 200) << "the page did not move";
}

TEST_F(Input, BodyOverflowHiddenHidesTheScrollBar) {
  std::wstring page = L"<body style='overflow:hidden'>";
  for (int i = 0; i < 60; ++i) page += L"<p>line</p>";
  ASSERT_TRUE(LoadHtml(page + L"</body>"));
  EXPECT_FALSE(ScrollBarShown(Snapshot(), kWidth, kHeight));
}

}  // namespace
}  // namespace integration
