// View objects: user keys, engine strings, a view destroyed from inside its
// own callbacks, and the neutral answers for a null view.
#include "tests/integration/engine_fixture.h"

namespace integration {
namespace {

using Views = EngineTest;

// Both views store under the same key name but with different addresses, so a table shared between
// views would hand one of them the other's pointer. A key that was never stored reads as null.
TEST_F(Views, UserKeysAreKeptPerView) {
  wkeWebView other = api::wkeCreateWebView();
  int a = 0, b = 0;
  api::wkeSetUserKeyValue(view, "qmhWnd", &a);
  api::wkeSetUserKeyValue(other, "qmhWnd", &b);
  EXPECT_EQ(api::wkeGetUserKeyValue(view, "qmhWnd"), &a);
  EXPECT_EQ(api::wkeGetUserKeyValue(other, "qmhWnd"), &b);
  EXPECT_EQ(api::wkeGetUserKeyValue(view, "never set"), nullptr);
  api::wkeDestroyWebView(other);
}

TEST_F(Views, EngineStringsHoldWhatIsWritten) {
  // The count wins over the terminator: 3 of the six characters are taken, and the stored text
  // still ends in a null, as the comparison needs.
  wkeString string = api::wkeCreateStringW(L"abcdef", 3);
  EXPECT_STREQ(api::wkeGetStringW(string), L"abc");
  // Two characters replace three, so a leftover "c" from the earlier text would show up here.
  api::wkeSetStringW(string, L"\x4E2D\x6587", 2);
  EXPECT_STREQ(api::wkeGetStringW(string), L"\x4E2D\x6587");
  // Null text with length 0 empties the string, and the getter then gives an empty text. Only a
  // null string handle, as in the last check, gives a null pointer.
  api::wkeSetStringW(string, nullptr, 0);
  EXPECT_STREQ(api::wkeGetStringW(string), L"");
  EXPECT_EQ(api::wkeGetStringW(nullptr), nullptr);
}

// Each callback of a load destroys the view; the load stops there, nothing crashes.
struct DestroyCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table can't capture; whatever a case needs
  // travels through `param`.
  void (*install)(wkeWebView view, void* param);
};

// The flag is set after the destroy call returns, so true means that control came back into the
// callback. It belongs to the test, not to the view, and is still valid at that point.
void DestroyNow(wkeWebView view, void* param) {
  api::wkeDestroyWebView(view);
  *static_cast<bool*>(param) = true;
}

const DestroyCase kDestroyCases[] = {
    {"url changed", [](wkeWebView v, void* p) {
       api::wkeOnURLChanged(v, [](wkeWebView view, void* param, wkeString) { DestroyNow(view, param); }, p);
     }},
    {"title changed", [](wkeWebView v, void* p) {
       api::wkeOnTitleChanged(v, [](wkeWebView view, void* param, wkeString) { DestroyNow(view, param); }, p);
     }},
    {"document ready", [](wkeWebView v, void* p) {
       api::wkeOnDocumentReady(v, [](wkeWebView view, void* param) { DestroyNow(view, param); }, p);
     }},
    {"loading finish", [](wkeWebView v, void* p) {
       api::wkeOnLoadingFinish(
           v, [](wkeWebView view, void* param, wkeString, int, wkeString) { DestroyNow(view, param); }, p);
     }},
    {"paint updated", [](wkeWebView v, void* p) {
       api::wkeOnPaintUpdated(
           v, [](wkeWebView view, void* param, HDC, int, int, int, int) { DestroyNow(view, param); }, p);
     }},
};

TEST_F(Views, DestroyingTheViewInsideACallbackIsSafe) {
  for (const DestroyCase& c : kDestroyCases) {
    SCOPED_TRACE(c.name);
    // Every case needs a fresh view, because the callback destroys the one it was given. For the
    // same reason the loop has no destroy call of its own.
    wkeWebView doomed = api::wkeCreateWebView();
    api::wkeResize(doomed, 100, 100);
    bool destroyed = false;
    c.install(doomed, &destroyed);
    // The page carries a title as well as text, which gives the title case a change to report.
    api::wkeLoadHTMLW(doomed, L"<title>t</title><p>text</p>");
    EXPECT_TRUE(PumpUntil([&] { return destroyed; }));
    // Messages still queued after the destruction are delivered in this round, so late work on the
    // dead view surfaces here and not in the next case.
    PumpPending();
  }
}

TEST_F(Views, NullViewGetsNeutralAnswers) {
  EXPECT_EQ(api::wkeGetURL(nullptr), nullptr);
  EXPECT_EQ(api::wkeGetTitleW(nullptr), nullptr);
  EXPECT_EQ(api::wkeGetViewDC(nullptr), nullptr);
  EXPECT_EQ(api::wkeGetCookie(nullptr), nullptr);
  EXPECT_EQ(api::wkeGetWidth(nullptr), 0);
  EXPECT_EQ(api::wkeGetContentHeight(nullptr), 0);
  EXPECT_FALSE(api::wkeFireMouseEvent(nullptr, WM_LBUTTONDOWN, 1, 1, 0));
  EXPECT_FALSE(api::wkeFireKeyDownEvent(nullptr, VK_TAB, 0, false));
  EXPECT_FALSE(api::wkeGoBack(nullptr));
  LRESULT result = 0;
  // The window and the result pointer are both valid, which leaves the null view as the one reason
  // for the false answer.
  EXPECT_FALSE(api::wkeFireWindowsMessage(nullptr, host, WM_SETCURSOR, 0, 0, &result));
  wkeRect caret = api::wkeGetCaretRect(nullptr);
  EXPECT_EQ(caret.w, 0);
  // These last four calls have no result to compare; the check is that they return.
  api::wkePaint(nullptr, nullptr, 0);
  api::wkeResize(nullptr, 10, 10);
  api::wkeLoadURLW(nullptr, L"http://127.0.0.1/");
  api::wkeDestroyWebView(nullptr);
}

}  // namespace
}  // namespace integration
