// The small signs a browser gives, and its context menu: the menu's items by
// where the click is, the cursor on the move that changes it and while a
// page loads, the caret's blink, a button held down, visited links, text
// from an input method, and the pages the engine makes itself.
#include <algorithm>
#include <vector>

#include "tests/integration/editing_fixture.h"

namespace integration {
namespace {

// Watches the host window's menus: records the items of the context menu
// when it opens, then picks the item with the wanted label with the
// keyboard (or closes the menu when none is wanted).
struct MenuSpy {
  // Filled in menu order while the menu opens. Separators are left out, so an index here is not a
  // menu position.
  std::vector<std::pair<std::wstring, bool>> items;  // label, enabled
  // Empty means that the menu is only recorded and then closed.
  std::wstring choose;
  HMENU menu = nullptr;
  // The window of the open menu, learnt from WM_ENTERIDLE. The keys are posted to it, not to the
  // host.
  HWND menuWindow = nullptr;
  // Counts the Down keys sent, so that a label that is not in the menu cannot keep the search
  // going for ever.
  int downs = 0;
  // Set once the wanted item is highlighted: it stops further Down keys and keeps Return from
  // being posted twice.
  bool chosen = false;
};
// A global, because a window procedure is handed no pointer to the test. Menu() and TearDown reset
// it.
MenuSpy spy;

// `by` says whether item is a position or a command id. The buffer starts zeroed, so a failed
// lookup gives an empty label, and a label is cut at 63 characters.
std::wstring LabelOf(HMENU menu, UINT item, UINT by) {
  wchar_t label[64] = {};
  GetMenuStringW(menu, item, label, 64, by);
  return label;
}

// Works the menu from inside its own message loop. Opening it records the items; each time the
// menu goes idle one Down key is posted; when the highlight reaches the wanted label, Return is
// posted. With nothing to choose, the first idle message closes the menu.
LRESULT CALLBACK SpyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITMENUPOPUP:
      spy.menu = reinterpret_cast<HMENU>(wParam);
      for (int i = 0; i < GetMenuItemCount(spy.menu); ++i) {
        if (GetMenuState(spy.menu, i, MF_BYPOSITION) & MF_SEPARATOR) continue;
        spy.items.emplace_back(LabelOf(spy.menu, i, MF_BYPOSITION),
                               !(GetMenuState(spy.menu, i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)));
      }
      break;
    case WM_MENUSELECT:
      // WM_MENUSELECT carries a command id in its low word for an ordinary item, hence
      // MF_BYCOMMAND here and MF_BYPOSITION while recording.
      if (!spy.chosen && !spy.choose.empty() && spy.menu &&
          LabelOf(spy.menu, LOWORD(wParam), MF_BYCOMMAND) == spy.choose) {
        spy.chosen = true;
        // Posted, not sent, so the menu finishes moving its highlight before it handles the key.
        PostMessageW(spy.menuWindow, WM_KEYDOWN, VK_RETURN, 0);
      }
      break;
    case WM_ENTERIDLE:
      // Dialog boxes send this message too; only a menu's counts.
      if (wParam != MSGF_MENU) break;
      spy.menuWindow = reinterpret_cast<HWND>(lParam);
      // Gives up after 13 Down keys: the count may go from 0 to 13, and the next idle message
      // closes the menu.
      if (spy.choose.empty() || spy.downs > 12) {
        EndMenu();
      } else if (!spy.chosen) {
        ++spy.downs;
        PostMessageW(reinterpret_cast<HWND>(lParam), WM_KEYDOWN, VK_DOWN, 0);
      }
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class Signs : public EditingTest {
 protected:
  // The host window has to exist before its procedure can be replaced, so the base class goes
  // first. Its former procedure is not called any more: SpyProc passes every message on to
  // DefWindowProcW.
  void SetUp() override {
    EditingTest::SetUp();
    SetWindowLongPtrW(host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SpyProc));
    ShowWindow(host, SW_SHOWNA);
  }
  void TearDown() override {
    // Some tests read spy without calling Menu() first, so it has to be empty when the next test
    // starts.
    spy = MenuSpy{};
    EditingTest::TearDown();
  }

  // Right-clicks at a view point (-1, -1: the menu key) and gives the items
  // the menu showed; picks `choose` when it is given.
  std::vector<std::pair<std::wstring, bool>> Menu(int x, int y, const std::wstring& choose = L"") {
    // The spy is prepared before the click because the menu opens, is worked and closes within the
    // one call; the items are complete when it returns.
    spy = MenuSpy{};
    spy.choose = choose;
    api::wkeFireContextMenuEvent(view, x, y, 0);
    return spy.items;
  }

  // Counts exact matches only, ignoring the alpha byte, so the blended edge pixels of smoothed
  // text do not count.
  static int PixelsOf(const std::vector<uint32_t>& pixels, uint32_t rgb) {
    return int(std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return (p & 0xFFFFFFu) == rgb; }));
  }
};

using Items = std::vector<std::pair<std::wstring, bool>>;

struct MenuCase {
  const char* name;
  const wchar_t* setup;  // a script run first ("" for none)
  bool selectAll;        // Ctrl+A before the click
  int x, y;
  // The full menu in order, with each item's enabled state. An item missing from the menu differs
  // from one that is greyed.
  Items items;
};

TEST_F(Signs, ContextMenuItemsFollowWhereTheClickIs) {
  const wchar_t page[] =
      L"<body style='margin:0'><p style='margin:0'>Some page text</p>"
      L"<input id=a style='margin:0' value='abc'><br><input id=e style='margin:0'><br>"
      L"<input id=r style='margin:0' readonly value='read'></body>";
  // Back, forward, reload and select all. Back and forward are greyed because the case that uses
  // this list runs first, before the test has loaded a second page.
  const Items pageItems{{L"后退", false}, {L"前进", false}, {L"刷新", true}, {L"全选", true}};
  const MenuCase cases[] = {
      {"page text without a selection", L"", false, 20, 8, pageItems},
      {"page text with a selection", L"", true, 20, 8, {{L"复制", true}, {L"全选", true}}},
      {"a box with a value, nothing selected", L"document.getElementById('a').focus()", false, -1, -1,
       {{L"剪切", false}, {L"复制", false}, {L"粘贴", true}, {L"全选", true}}},
      {"a box with its text selected", L"document.getElementById('a').focus()", true, -1, -1,
       {{L"剪切", true}, {L"复制", true}, {L"粘贴", true}, {L"全选", true}}},
      {"an empty box", L"document.getElementById('e').focus()", false, -1, -1,
       {{L"剪切", false}, {L"复制", false}, {L"粘贴", true}, {L"全选", false}}},
      {"a read-only box with its text selected", L"document.getElementById('r').focus()", true, -1, -1,
       {{L"复制", true}, {L"全选", true}}},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Loading afresh for each case drops the focus and selection left by the one before.
    ASSERT_TRUE(LoadHtml(page));
    api::wkeRunJSW(view, c.setup);
    if (c.selectAll) Ctrl('A');
    // Text on the clipboard is what makes paste (粘贴) available in the editable boxes, whatever
    // earlier cases left there.
    PutOnClipboard(L"clip");
    EXPECT_EQ(Menu(c.x, c.y), c.items);
  }
}

TEST_F(Signs, AnEmptyClipboardLeavesNothingToPaste) {
  ASSERT_TRUE(LoadHtml(L"<body><input id=a value='abc'></body>"));
  api::wkeRunJSW(view, L"document.getElementById('a').focus()");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  CloseClipboard();
  Items items = Menu(-1, -1);
  // Cut, copy, paste and select all, so paste is at index 2; the assertion guards that access.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[2], (std::pair<std::wstring, bool>{L"粘贴", false}));
}

TEST_F(Signs, ContextMenuItemsDoWhatTheySay) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><input id=a style='margin:0' value='abc'></body>"));
  api::wkeRunJSW(view, L"document.getElementById('a').focus()");
  // Select all leaves "abc" selected, which the copy confirms. The paste further down then
  // replaces it instead of adding to it.
  Menu(-1, -1, L"全选");
  EXPECT_EQ(Copied(), L"abc");
  PutOnClipboard(L"\u7c98\u8d34");
  Menu(-1, -1, L"粘贴");
  EXPECT_EQ(ValueOf(L"a"), L"\u7c98\u8d34");
  Ctrl('A');
  Menu(-1, -1, L"剪切");
  EXPECT_EQ(ValueOf(L"a"), L"");
  EXPECT_EQ(ClipboardText(), L"\u7c98\u8d34");

  // A second page gives the history somewhere to go back to, and then forward to.
  ASSERT_TRUE(LoadHtml(L"<title>second</title><p>page</p>"));
  Menu(300, 200, L"后退");  // beside the text
  ASSERT_TRUE(PumpUntil([&] { return Eval(L"document.getElementById('a') != null") == L"true"; }));
  Menu(300, 200, L"前进");
  ASSERT_TRUE(PumpUntil([&] { return Title() == "second"; }));
  // Reloading leaves the title and content as they were, so the only sign of it is one more
  // finished load, counted from before the click.
  size_t loads = finishes.size();
  Menu(300, 200, L"刷新");
  EXPECT_TRUE(PumpUntil([&] { return finishes.size() > loads; }));
}

TEST_F(Signs, APageCanKeepTheMenuFromShowing) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0' oncontextmenu='document.title = \"own menu \" + event.button + event.which; return false'>"
                       L"<p style='margin:0'>text</p></body>"));
  // The event is fired directly, not through Menu(), and must be reported as handled although no
  // menu opens. In the title, 2 is the event's button and 3 its which.
  EXPECT_TRUE(api::wkeFireContextMenuEvent(view, 5, 5, 0));
  EXPECT_TRUE(spy.items.empty()) << "no menu showed";
  EXPECT_EQ(Title(), "own menu 23") << "of the right button, as in Chromium";
}

TEST_F(Signs, TheCursorChangesOnTheMoveThatChangesIt) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><p style='margin:0'>text <a href='http://127.0.0.1:1/'>a long link to"
                       L" elsewhere</a></p><input style='margin:0'><br><button style='margin:0;height:30px;width:200px'>Go</button>"
                       L"</body>"));
  struct Point {
    int x, y;
    const wchar_t* cursor;
  };
  // In order: the link, plain text, the blank to the right of the line, the text box, the button,
  // and the text box again, so that the cursor also has to change back.
  const Point path[] = {{80, 8, IDC_HAND}, {5, 8, IDC_IBEAM}, {400, 8, IDC_ARROW}, {10, 32, IDC_IBEAM}, {100, 63, IDC_ARROW}, {10, 32, IDC_IBEAM}};  // a button's text is no text to select
  // The button's place depends on the height of the lines above it, so the test first makes sure
  // that the point is on the button.
  api::wkeRunJSW(view, L"document.title = document.elementFromPoint(100, 63).tagName");
  ASSERT_EQ(Title(), "BUTTON");
  for (const Point& p : path) {
    api::wkeFireMouseEvent(view, WM_MOUSEMOVE, p.x, p.y, 0);  // no WM_SETCURSOR after it
    // LoadCursorW gives the same shared handle each time for a system cursor, so comparing handles
    // is enough.
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, p.cursor)) << p.x << "," << p.y;
  }
}

TEST_F(Signs, TheCursorShowsThatThePageIsLoading) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'></body>"));
  // WM_SETCURSOR carries no coordinates, so both the system's pointer and the view's last mouse
  // position are set beforehand.
  SetCursorPos(kWidth / 2, kHeight / 2);
  api::wkeFireMouseEvent(view, WM_MOUSEMOVE, kWidth / 2, kHeight / 2, 0);
  // The page has to be still loading when WM_SETCURSOR is fired, or the cursor would already be
  // the arrow.
  api::wkeLoadURLW(view, Wide(ServerUrl("/slow?ms=1500")).c_str());
  ASSERT_TRUE(PumpUntil([&] { return api::wkeIsLoading(view); }));
  LRESULT result = 0;
  EXPECT_TRUE(api::wkeFireWindowsMessage(view, host, WM_SETCURSOR, 0, 0, &result));
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_APPSTARTING));
  ASSERT_TRUE(WaitForLoad());
  api::wkeFireWindowsMessage(view, host, WM_SETCURSOR, 0, 0, &result);
  EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(Signs, TheCaretBlinksOnlyWhileTheViewHasTheFocus) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><input id=a style='margin:0'></body>"));
  api::wkeRunJSW(view, L"document.getElementById('a').focus()");
  wkeRect caret = api::wkeGetCaretRect(view);
  ASSERT_GT(caret.h, 0);
  // Looks at one pixel halfway down the caret's left edge. The box is empty, so black there can
  // only be the caret.
  auto caretShown = [&] {
    std::vector<uint32_t> pixels = Snapshot();
    return (pixels[size_t(caret.y + caret.h / 2) * kWidth + caret.x] & 0xFFFFFFu) == 0;
  };
  // Samples the caret about every 40 ms for the given time. The condition that is never met makes
  // PumpUntil run the message loop for the whole interval, so that blink timers can fire.
  auto phases = [&](DWORD forMs) {
    std::vector<bool> seen;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < forMs) {
      PumpUntil([] { return false; }, 40);
      seen.push_back(caretShown());
    }
    return seen;
  };
  UINT blink = GetCaretBlinkTime();
  // The blink time is the length of one phase, shown or hidden. Three of them cover both: at 530
  // ms, for instance, that is 1590 ms of samples.
  std::vector<bool> focused = phases(blink * 3);
  EXPECT_TRUE(std::count(focused.begin(), focused.end(), true) > 0);
  EXPECT_TRUE(std::count(focused.begin(), focused.end(), false) > 0) << "it never blinked";
  api::wkeKillFocus(view);
  std::vector<bool> unfocused = phases(blink * 2);
  EXPECT_EQ(std::count(unfocused.begin(), unfocused.end(), true), 0) << "no caret without the focus";
  api::wkeSetFocus(view);
  // No messages are pumped between the focus and this snapshot, so the caret cannot depend on a
  // timer to appear.
  EXPECT_TRUE(caretShown()) << "it shows at once when the focus comes back";
}

TEST_F(Signs, AButtonLooksPressedWhileHeld) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><input type=button value='Press me' style='margin:0'></body>"));
  Click(10, 8);  // hovered and focused
  // Without the wait, the press below could count as the second half of a double click.
  WaitOutDoubleClick();
  // Taken with the button already hovered and focused, so that being held down is the only
  // difference in the next snapshot.
  std::vector<uint32_t> hovered = Snapshot();
  api::wkeFireMouseEvent(view, WM_LBUTTONDOWN, 10, 8, MK_LBUTTON);
  EXPECT_NE(Snapshot(), hovered) << "held down";
  api::wkeFireMouseEvent(view, WM_LBUTTONUP, 10, 8, 0);
  EXPECT_EQ(Snapshot(), hovered) << "let go";
}

TEST_F(Signs, VisitedLinksTakeTheVisitedColour) {
  std::wstring page = L"<body style='margin:0'><a href='" + Wide(ServerUrl("/page/form")) + L"'>a link to a page</a></body>";
  // The usual browser defaults for links, which the page does not override.
  constexpr uint32_t kUnvisited = 0x0000EE, kVisited = 0x551A8B;
  ASSERT_TRUE(LoadHtml(page));
  std::vector<uint32_t> before = Snapshot();
  EXPECT_GT(PixelsOf(before, kUnvisited), 20);
  EXPECT_EQ(PixelsOf(before, kVisited), 0);
  // Visiting the link's address is the only thing that happens between the two loads of the same
  // page, so it must be what changes the colour.
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/form")));
  ASSERT_TRUE(LoadHtml(page));
  std::vector<uint32_t> after = Snapshot();
  EXPECT_EQ(PixelsOf(after, kUnvisited), 0);
  EXPECT_GT(PixelsOf(after, kVisited), 20);
}

TEST_F(Signs, TextFromAnInputMethodArrivesWholeAndTheCaretFollowsIt) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><input id=a style='margin:0'></body>"));
  api::wkeRunJSW(view, L"document.getElementById('a').focus()");
  int start = api::wkeGetCaretRect(view).x;
  Type(L"\u4e2d\U0001F600\U00020000");  // one BMP character and two pairs of surrogates
  // escape() writes out each UTF-16 unit, so a split or lost surrogate would show: U+1F600 has to
  // appear as D83D followed by DE00.
  EXPECT_EQ(Eval(L"escape(document.getElementById('a').value)"), L"%u4E2D%uD83D%uDE00%uD840%uDC00");
  EXPECT_GT(api::wkeGetCaretRect(view).x, start) << "the composition window goes where the caret is";
  api::wkeFireKeyPressEvent(view, 0xDC00, 0, false);  // a low half alone is no character
  // The high half has to be held back until the next character shows whether a low half follows.
  // Here x follows, so the half is dropped and x is kept.
  api::wkeFireKeyPressEvent(view, 0xD83D, 0, false);  // nor a high half followed by another character
  api::wkeFireKeyPressEvent(view, L'x', 0, false);
  EXPECT_EQ(Eval(L"escape(document.getElementById('a').value)"), L"%u4E2D%uD83D%uDE00%uD840%uDC00x");
}

struct EnginePageCase {
  const char* name;
  std::string url;
  const wchar_t* title;
  const wchar_t* reason;  // a part of the reason the page gives
};

TEST_F(Signs, TheEnginesOwnPagesAreChineseAndOfferToLoadAgain) {
  // The first three addresses fail to open. The fourth loads, but as a file that is no web page,
  // so it gets the download title instead.
  const EnginePageCase cases[] = {
      {"an unsupported scheme", "gopher://127.0.0.1/x", L"无法打开此网页", L"不支持此网址的协议：gopher"},
      {"a server that cannot be reached", "http://127.0.0.1:1/", L"无法打开此网页", L"服务器拒绝了连接"},
      {"a missing file", "file:///C:/no%20such%20dir/nothing.html", L"无法打开此网页", L"无法打开文件"},
      {"a file nobody takes", ServerUrl("/big?bytes=1000"), L"文件下载", L"不是网页"},
  };
  for (const EnginePageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The load counts as successful even where the address fails, because the engine's own page
    // takes its place.
    ASSERT_TRUE(LoadUrl(c.url));
    EXPECT_EQ(std::wstring(api::wkeGetTitleW(view)), c.title);
    std::wstring text = Eval(L"document.body.textContent");
    EXPECT_NE(text.find(Wide(c.url)), std::wstring::npos) << "names the address";
    size_t why = text.find(L"原因：");
    ASSERT_NE(why, std::wstring::npos) << "and why";
    // Searching from the "reason" label onwards keeps words earlier in the page, such as the
    // address, from matching.
    EXPECT_NE(text.find(c.reason, why), std::wstring::npos);
    EXPECT_EQ(text.find(L"The "), std::wstring::npos) << "no English sentence";
    // getAttribute gives the link as written, so the address has to be kept exactly, "%20"
    // included.
    EXPECT_EQ(Eval(L"document.getElementsByTagName('a')[0].getAttribute('href')"), Wide(c.url));
    EXPECT_EQ(Eval(L"document.getElementsByTagName('a')[0].textContent"), L"重新加载");
  }
}

}  // namespace
}  // namespace integration
