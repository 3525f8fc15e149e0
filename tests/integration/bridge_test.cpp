// The message bridge against the stand-in on a real, visible window: typing
// and clicking through the window's own messages reach the page, the window's
// pixels after WM_PAINT are the page's, and a transparent view on a layered
// window gets the page with its per-pixel alpha.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/integration/engine_fixture.h"
#include "tests/support/pixel_bitmap.h"
#include "tests/support/row_replacement.h"
#include "tests/support/test_window.h"
#include "view/browser_view.h"

namespace integration {
namespace {

// A test calls Attach first, which makes the window and the view in it, then LoadHtml, and then
// acts through the window's messages. Everything runs on the test's own thread, so the engine gets
// on with its work while messages are pumped.
class Bridge : public ::testing::Test {
 protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;
  static constexpr int kLeft = 40, kTop = 60;

  // The view goes before the window it was created on. The last pump clears messages still queued,
  // so they do not run into the next test.
  void TearDown() override {
    object.Destroy();
    if (host) DestroyWindow(host);
    PumpPending();
  }

  void Attach(bool transparent, DWORD exStyle = 0) {
    host = MakeTestWindow(L"BridgeIntegrationHost", DefWindowProcW, kLeft, kTop, kWidth, kHeight, exStyle);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(object.Create(host, transparent));
    ShowWindow(host, SW_SHOW);
  }

  bool LoadHtml(const char* html) {
    // Loading finishes while messages are pumped, so the result is false when the page is not
    // complete by the time PumpUntil gives up.
    object.LoadHTML(html);
    return PumpUntil([&] { return object.IsLoadingCompleted(); });
  }

  // The window's own mouse and keyboard messages, as the window system sends them.
  void Click(int x, int y) {
    // Sent and not posted: on the same thread the window procedure has run by the time each call
    // returns, so a test can look at the effect straight away.
    SendMessageW(host, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    SendMessageW(host, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(host, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  // Messages sent directly skip TranslateMessage, so WM_CHAR is sent by hand; a character of 0 is
  // for keys that type nothing, such as Home. The low word is the repeat count and the high word
  // holds the scan code and flags: with scan code 0x23, key-down is 0x00230001 and key-up
  // 0xC0230001.
  void Press(UINT virtualKey, wchar_t character) {
    UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
    SendMessageW(host, WM_KEYDOWN, virtualKey, MAKELPARAM(1, scan));
    if (character) SendMessageW(host, WM_CHAR, character, MAKELPARAM(1, scan));
    SendMessageW(host, WM_KEYUP, virtualKey, MAKELPARAM(1, scan | KF_UP | KF_REPEAT));
  }
  std::string Title() { return object.GetTitle().c_str(); }

  // Asked of the engine, so the tests can follow the caret without searching for it in the pixels.
  wkeRect Caret() { return api::wkeGetCaretRect(object.GetWebView()); }

  // The client area as the window system shows it, 0x00RRGGBB rows: read
  // from the window's own device context, or from the screen, where a layered
  // window is composed over what lies behind it.
  std::vector<uint32_t> WindowPixels() { return Pixels(host, 0, 0); }
  std::vector<uint32_t> ScreenPixels() {
    // The window's corner is taken as the corner of its client area, which holds for a window
    // without a frame.
    RECT place{};
    GetWindowRect(host, &place);
    return Pixels(nullptr, place.left, place.top);
  }
  // A null window means the whole screen, and x and y are then screen coordinates.
  std::vector<uint32_t> Pixels(HWND window, int x, int y) {
    PixelBitmap copy(kWidth, kHeight);
    HDC source = GetDC(window);
    BitBlt(copy.dc(), 0, 0, kWidth, kHeight, source, x, y, SRCCOPY);
    ReleaseDC(window, source);
    std::vector<uint32_t> pixels(copy.pixels(), copy.pixels() + kWidth * kHeight);
    // GDI gives the top byte no defined value, so it is cleared to let pixels compare equal to
    // plain 0xRRGGBB numbers.
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
  }
  // Takes a fresh copy of the window on each call, so it can be polled. In a window 320 wide, (5,
  // 5) is index 5 * 320 + 5 = 1605.
  uint32_t Pixel(int x, int y) { return WindowPixels()[size_t(y) * kWidth + x]; }

  HWND host = nullptr;
  view::BrowserView object;
};

TEST_F(Bridge, TypingThroughTheWindowsKeyMessagesChangesATextBox) {
  Attach(false);
  ASSERT_TRUE(LoadHtml("<body style='margin:0'><input id=box style='margin:0'></body>"));
  PumpPending();
  const std::vector<uint32_t> emptyBox = WindowPixels();
  Click(10, 5);
  EXPECT_EQ(GetFocus(), host) << "the click gave the window the focus";
  const wkeRect start = Caret();
  // The caret's height serves as the sign that the box has the focus; without it the keys below
  // would have nowhere to go.
  ASSERT_GT(start.h, 0) << "the click put the caret into the box";

  // The low byte of VkKeyScanW is the virtual key and the high byte the shift state, which is
  // masked off.
  for (wchar_t c : std::wstring(L"hey")) Press(VkKeyScanW(c) & 0xFF, c);
  const wkeRect typed = Caret();
  EXPECT_GT(typed.x, start.x);
  EXPECT_EQ(typed.y, start.y);
  PumpPending();
  const std::vector<uint32_t> withText = WindowPixels();
  EXPECT_NE(withText, emptyBox) << "the text shows in the window";

  Press(VK_HOME, 0);
  EXPECT_EQ(Caret().x, start.x);
  // The caret stands before "hey": Delete leaves "ey" and End moves behind the y, left of where
  // three letters ended. Two backspaces then empty the box and bring the caret back to its start.
  Press(VK_DELETE, 0);
  Press(VK_END, 0);
  EXPECT_LT(Caret().x, typed.x) << "one character fewer";
  for (int i = 0; i < 2; ++i) Press(VK_BACK, 0);
  EXPECT_EQ(Caret().x, start.x);
  PumpPending();
  EXPECT_NE(WindowPixels(), withText);
}

TEST_F(Bridge, ClickThroughTheWindowsMouseMessagesFollowsALink) {
  Attach(false);
  std::string target = ServerUrl("/slow?ms=0");
  // No margin and large type put the link's text under the point (20, 15) that is clicked.
  std::string page = "<body style='margin:0'><p style='margin:0;font-size:40px'><a href='" + target +
                     "'>follow me</a></p></body>";
  ASSERT_TRUE(LoadHtml(page.c_str()));
  Click(20, 15);
  // Both conditions are needed: the old page may still count as completed just after the click,
  // and the new title can arrive before its page is complete.
  ASSERT_TRUE(PumpUntil([&] { return Title() == "slow" && object.IsLoadingCompleted(); }));
  EXPECT_EQ(std::string(object.GetURL().c_str()), target);
}

TEST_F(Bridge, WindowShowsThePageAfterPaint) {
  Attach(false);
  ASSERT_TRUE(LoadHtml("<body style='margin:0;background:#123456'>"
                       "<div style='background:#ff0000;padding:20px'></div></body>"));
  // UpdateWindow sends WM_PAINT at once when there is something to repaint, so the pixels can be
  // read without pumping.
  InvalidateRect(host, nullptr, TRUE);
  UpdateWindow(host);
  // Padding of 20px above and below makes the block 40 pixels high, so (5, 5) lies in it and the
  // corner checked next lies well beneath it.
  EXPECT_EQ(Pixel(5, 5), 0xFF0000u) << "the block at the top";
  // The three channels differ, so red and blue changing places would show here.
  EXPECT_EQ(Pixel(kWidth - 5, kHeight - 5), 0x123456u) << "the body's background";
  // An area left invalid would make the system ask for WM_PAINT again and again.
  EXPECT_FALSE(GetUpdateRect(host, nullptr, FALSE)) << "the paint was taken";

  // A new page reaches the window through the engine's paint updates alone.
  ASSERT_TRUE(LoadHtml("<body style='margin:0;background:#00ff00'></body>"));
  ASSERT_TRUE(PumpUntil([&] { return Pixel(5, 5) == 0x00FF00u; }));
  EXPECT_EQ(Pixel(kWidth - 5, kHeight - 5), 0x00FF00u);
}

// What the layered window was handed: the source bitmap's pixels at the time.
struct LayeredPush {
  BOOL result;
  SIZE size;
  std::vector<uint32_t> source;  // premultiplied BGRA, top-down
};
// Global because the recorder is called as a plain function and has nowhere to carry state; a test
// clears it before use.
std::vector<LayeredPush> pushes;

// Called in place of UpdateLayeredWindow: copies the pixels handed over, then passes the call on
// unchanged so the window really is updated. The copy is needed because the bitmap belongs to the
// caller, who may draw on it again. The size pointer must not be null.
BOOL WINAPI RecordUpdateLayered(HWND window, HDC destination, POINT* destinationPoint, SIZE* size, HDC source,
                                POINT* sourcePoint, COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
  LayeredPush push{FALSE, *size, {}};
  DIBSECTION section{};
  // GetObjectW fills a whole DIBSECTION only for a DIB section. For any other bitmap source stays
  // empty, and the test's size check fails.
  if (GetObjectW(GetCurrentObject(source, OBJ_BITMAP), sizeof section, &section) == sizeof section &&
      section.dsBm.bmBitsPixel == 32) {
    // Rows of 32-bit pixels have no padding, so width * height values cover the bitmap.
    const auto* bits = static_cast<const uint32_t*>(section.dsBm.bmBits);
    push.source.assign(bits, bits + size_t(section.dsBm.bmWidth) * section.dsBm.bmHeight);
  }
  push.result = UpdateLayeredWindow(window, destination, destinationPoint, size, source, sourcePoint, key, blend, flags);
  pushes.push_back(push);
  return push.result;
}

// An opaque green window on top of the others, for a layered window to be
// composed over.
class Backdrop {
 public:
  Backdrop(int left, int top, int width, int height) {
    window_ = MakeTestWindow(L"BridgeBackdrop", Paint, left, top, width, height, WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE);
    UpdateWindow(window_);
  }
  Backdrop(const Backdrop&) = delete;
  Backdrop& operator=(const Backdrop&) = delete;
  ~Backdrop() { DestroyWindow(window_); }
  explicit operator bool() const { return window_ != nullptr; }

 private:
  // Works from its arguments alone and not from window_, since messages already arrive while the
  // window is being created. Returning 1 says the background has been erased.
  static LRESULT CALLBACK Paint(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_ERASEBKGND) return DefWindowProcW(window, message, wParam, lParam);
    auto dc = reinterpret_cast<HDC>(wParam);
    RECT client{};
    GetClientRect(window, &client);
    // The stock DC brush takes its colour from the device context, so there is no brush to create
    // or delete.
    SetDCBrushColor(dc, RGB(0, 0xFF, 0));
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    return 1;
  }

  HWND window_ = nullptr;
};

TEST_F(Bridge, TransparentViewOnALayeredWindowShowsThePageWithPerPixelAlpha) {
  // Made before the host: both are topmost, and the one shown later lies above. It has the host's
  // position and size, so green lies behind every pixel.
  Backdrop backdrop(kLeft, kTop, kWidth, kHeight);
  ASSERT_TRUE(backdrop);
  pushes.clear();
  // In place before Attach, so the first update is recorded too.
  RowReplacement updateLayered(engine::Row::UpdateLayeredWindow, reinterpret_cast<void*>(RecordUpdateLayered));
  Attach(true, WS_EX_TOPMOST);
  // Attach was given only WS_EX_TOPMOST. UpdateLayeredWindow fails on a window without the layered
  // style, so this is settled first.
  ASSERT_TRUE(GetWindowLongW(host, GWL_EXSTYLE) & WS_EX_LAYERED);
  ASSERT_TRUE(LoadHtml("<body style='margin:0'><p style='margin:0;font-size:40px;color:#ff0000'>Glass</p></body>"));
  ASSERT_TRUE(PumpUntil([] { return !pushes.empty(); }));
  PumpPending();

  // A reference into the vector: a further push could move the elements, so no messages may be
  // pumped from here on.
  const LayeredPush& last = pushes.back();
  EXPECT_TRUE(last.result) << "the engine's own device context is taken as it is";
  EXPECT_EQ((std::vector<LONG>{last.size.cx, last.size.cy}), (std::vector<LONG>{kWidth, kHeight}));
  ASSERT_EQ(last.source.size(), size_t(kWidth) * kHeight);
  const std::vector<uint32_t> shown = ScreenPixels();
  size_t clear = 0, covered = 0, greenWhereClear = 0, redWhereCovered = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    // Alpha is the top byte: 0xFFFF0000 is opaque red. Pixels in between, such as the smoothed
    // edges of letters, blend with the green and are counted on neither side.
    unsigned alpha = last.source[i] >> 24;
    if (alpha == 0) {
      ++clear;
      if (shown[i] == 0x00FF00) ++greenWhereClear;
    } else if (alpha == 0xFF) {
      ++covered;
      if (shown[i] == 0xFF0000) ++redWhereCovered;
    }
  }
  // More than half of 320 x 200 = 64000 pixels must be clear. This and the next check keep the two
  // equalities below from passing on counts of zero.
  EXPECT_GT(clear, shown.size() / 2) << "the page's background is see-through";
  EXPECT_GT(covered, 50u) << "the text is opaque";
  EXPECT_EQ(greenWhereClear, clear) << "what lies behind shows where the page is clear";
  EXPECT_EQ(redWhereCovered, covered) << "the text covers it";
}

}  // namespace
}  // namespace integration
