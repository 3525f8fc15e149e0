// The borderless frame: hit codes over the client area's edges and corners,
// the bounds a maximized window takes, and where both are kept.
#include <windows.h>

#include <climits>
#include <span>
#include <string>
#include <vector>

#include "recording_support.h"
#include "system_spy.h"
#include "tests/support/test_window.h"
#include "view/browser_view.h"

namespace {

// An arbitrary number, scripted as wkeCreateWebView's result so that the view can be recognised
// among the recorded words.
constexpr uint32_t kView = 0x5D0000;
// Both are non-zero and they differ, so a hit test that skipped the screen-to-client step or
// swapped the axes would give other codes.
constexpr int kLeft = 30, kTop = 40;  // the host window's place on the screen

// Tests clear this right before the send they judge, so that only that one message can raise it.
bool hostSawMinMaxInfo = false;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETMINMAXINFO) hostSawMinMaxInfo = true;
  return DefWindowProcW(window, message, wParam, lParam);
}

// A client point and the hit code it gets.
struct HitCase {
  int x, y;
  int code;
};

// SetUp makes no host, because the zones depend on the client size: a test picks its own through
// MakeHost, and one test runs with no window at all.
class Frame : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    // Both results must be scripted before MakeHost runs, since object.Create asks for them there.
    recordingScriptResult("wkeIsInitialize", 1);
    recordingScriptResult("wkeCreateWebView", kView);
  }

  void TearDown() override {
    // Destroy comes while the host still exists, as the object is hooked into that window. It must
    // also bear a second call: one test has already destroyed the object itself.
    object.Destroy();
    if (host) DestroyWindow(host);
  }

  // A borderless host whose client area is the whole window.
  void MakeHost(int width, int height) {
    host = MakeTestWindow(L"FrameHost", HostProc, kLeft, kTop, width, height);
    ASSERT_NE(host, nullptr);
    RECT client{};
    GetClientRect(host, &client);
    // The expected codes count from the client's far edges, so a host whose borders ate into the
    // client area would shift them. An ASSERT in a helper leaves only the helper, not the test
    // that called it.
    ASSERT_EQ((std::vector<LONG>{client.right, client.bottom}), (std::vector<LONG>{width, height}));
    ASSERT_TRUE(object.Create(host, false));
  }

  // The hit code for a client point, handed over as the screen point it is.
  int HitAt(int x, int y) { return object.HitTest(host, MAKELPARAM(kLeft + x, kTop + y)); }

  // Uses EXPECT, so one wrong point does not hide the others; the trace names the point.
  void ExpectHitCodes(std::span<const HitCase> cases) {
    for (const HitCase& c : cases) {
      SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
      EXPECT_EQ(HitAt(c.x, c.y), c.code);
    }
  }

  HWND host = nullptr;
  view::BrowserView object;
};

TEST_F(Frame, HitCodesAlongTheEdgesOfAnOrdinaryWindow) {
  // Neighbouring points pin each limit. At 800 by 600 the bands are 5 deep: x 4 is the left border
  // and x 5 is client, x 794 is client and x 795 the right border. The bottom-right corner is
  // larger, 10 by 10: 790, 590 belongs to it and 789, 589 does not.
  const HitCase cases[] = {
      {400, 300, HTCLIENT},     {400, 2, HTTOP},          {5, 0, HTTOP},           {794, 4, HTTOP},
      {2, 300, HTLEFT},         {4, 300, HTLEFT},         {5, 300, HTCLIENT},      {2, 594, HTLEFT},
      {797, 300, HTRIGHT},      {795, 300, HTRIGHT},      {794, 300, HTCLIENT},    {797, 589, HTRIGHT},
      {400, 597, HTBOTTOM},     {400, 595, HTBOTTOM},     {400, 594, HTCLIENT},    {789, 597, HTBOTTOM},
      {0, 0, HTTOPLEFT},        {2, 2, HTTOPLEFT},        {4, 4, HTTOPLEFT},       {797, 2, HTTOPRIGHT},
      {795, 0, HTTOPRIGHT},     {2, 597, HTBOTTOMLEFT},   {4, 595, HTBOTTOMLEFT},  {797, 590, HTBOTTOMRIGHT},
      {797, 592, HTBOTTOMRIGHT}, {790, 597, HTBOTTOMRIGHT}, {792, 597, HTBOTTOMRIGHT}, {790, 590, HTBOTTOMRIGHT},
      {799, 599, HTBOTTOMRIGHT}, {789, 589, HTCLIENT},
      // Outside the client area nothing matches.
      {800, 300, HTCLIENT},     {-1, 300, HTCLIENT},      {400, -1, HTCLIENT},     {400, 600, HTCLIENT},
      {800, 600, HTCLIENT},     {-3, -3, HTCLIENT},
  };
  MakeHost(800, 600);
  ExpectHitCodes(cases);
}

TEST_F(Frame, MaximizedWindowOffersNoBorders) {
  MakeHost(800, 600);
  // Setting the style bit directly leaves the window at 800 by 600, so the points below still lie
  // where the borders would be.
  SetWindowLongW(host, GWL_STYLE, GetWindowLongW(host, GWL_STYLE) | WS_MAXIMIZE);
  ASSERT_TRUE(IsZoomed(host));
  // Each of these points gets a border or corner code in the ordinary window of the same size.
  for (POINT p : {POINT{400, 2}, POINT{2, 300}, POINT{797, 300}, POINT{400, 597}, POINT{2, 2}, POINT{797, 2},
                  POINT{2, 597}, POINT{799, 599}}) {
    SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
    EXPECT_EQ(HitAt(p.x, p.y), HTCLIENT);
  }
}

TEST_F(Frame, InASmallWindowTheOrderOfTheZonesDecides) {
  // 8 by 8: the edge bands are empty; the corner squares overlap.
  const HitCase cases[] = {
      {4, 2, HTTOPLEFT},      // also in the top-right square, which comes later
      {4, 4, HTTOPLEFT},      {5, 2, HTTOPRIGHT},  // the top-left square ends at x 5
      {6, 2, HTTOPRIGHT}, {1, 6, HTBOTTOMLEFT}, {4, 6, HTBOTTOMLEFT},
      {6, 6, HTBOTTOMRIGHT},  {7, 7, HTBOTTOMRIGHT},
  };
  MakeHost(8, 8);
  ExpectHitCodes(cases);
}

TEST_F(Frame, InAWindowSmallerThanTheGripPointsOutsideItAreClient) {
  // The grip's square reaches 2 pixels left of and above an 8 by 8 client
  // area, and the top-left square 2 pixels right of and below a 3 by 3 one.
  const HitCase eightByEight[] = {{-1, 6, HTCLIENT}, {6, -1, HTCLIENT}, {-2, -2, HTCLIENT}, {0, 0, HTTOPLEFT}};
  MakeHost(8, 8);
  ExpectHitCodes(eightByEight);
  object.Destroy();
  DestroyWindow(host);
  const HitCase threeByThree[] = {{3, 1, HTCLIENT}, {1, 3, HTCLIENT}, {4, 4, HTCLIENT}, {2, 2, HTTOPLEFT}};
  MakeHost(3, 3);
  ExpectHitCodes(threeByThree);
}

TEST_F(Frame, SetResizableKeepsTheFlagUnderItsKey) {
  MakeHost(100, 100);
  // Counted after MakeHost, because Create makes engine calls of its own.
  int from = recordingCallCount();
  object.SetResizable(true);
  object.SetResizable(false);
  ASSERT_EQ(recordingCallCount(), from + 2);
  for (int i = 0; i < 2; ++i) {
    const RecordingCall* call = recordingCall(from + i);
    EXPECT_STREQ(call->name, "wkeSetUserKeyValue");
    // The words are the view, the key and the value. The key is a string, so it is compared as
    // text and not by its address.
    EXPECT_EQ(call->words[0], kView);
    EXPECT_STREQ(call->texts[1], "qmIsZoom");
    EXPECT_EQ(call->words[2], i == 0 ? 1u : 0u);
  }
}

// A MINMAXINFO whose every field tells where it came from.
MINMAXINFO Received() { return {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}}; }

// One flat list lets a single comparison cover all ten numbers and print them on failure.
std::vector<LONG> Points(const MINMAXINFO& info) {
  return {info.ptReserved.x,     info.ptReserved.y,     info.ptMaxSize.x,      info.ptMaxSize.y,
          info.ptMaxPosition.x,  info.ptMaxPosition.y,  info.ptMinTrackSize.x, info.ptMinTrackSize.y,
          info.ptMaxTrackSize.x, info.ptMaxTrackSize.y};
}

TEST_F(Frame, MaximizedBoundsFillOnlyPositionAndSizeAndOnlyOnceSet) {
  MakeHost(100, 100);
  MINMAXINFO info = Received();
  hostSawMinMaxInfo = false;
  EXPECT_EQ(SendMessageW(host, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_TRUE(hostSawMinMaxInfo) << "without bounds the previous procedure has the message";
  EXPECT_EQ(Points(info), Points(Received())) << "and the record is untouched";

  // Width and height go to ptMaxSize, x and y to ptMaxPosition; 1, 2 and 7 to 10 must survive from
  // Received. In the last row x + width passes INT_MAX, yet the size must still come out as 100,
  // although the block keeps the right edge and not the width.
  const struct {
    const char* name;
    int x, y, width, height;
    std::vector<LONG> expected;
  } cases[] = {
      {"the primary monitor", 0, 0, 1280, 720, {1, 2, 1280, 720, 0, 0, 7, 8, 9, 10}},
      {"a monitor left of and above it", -1920, -100, 1920, 1080, {1, 2, 1920, 1080, -1920, -100, 7, 8, 9, 10}},
      {"an edge past the largest coordinate", INT_MAX - 10, 5, 100, 50, {1, 2, 100, 50, INT_MAX - 10, 5, 7, 8, 9, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    object.SetMaxRect(c.x, c.y, c.width, c.height);
    // Refilled before each call, so values left by the previous one cannot pass for new ones.
    info = Received();
    hostSawMinMaxInfo = false;
    EXPECT_EQ(SendMessageW(host, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info)), 0);
    EXPECT_FALSE(hostSawMinMaxInfo);
    EXPECT_EQ(Points(info), c.expected);
    info = Received();
    EXPECT_EQ(object.ApplyMaxBounds(nullptr, reinterpret_cast<LPARAM>(&info)), 0) << "the window is not used";
    EXPECT_EQ(Points(info), c.expected);
  }
  // 1 means not applied and 0 means the record was filled in.
  EXPECT_EQ(object.ApplyMaxBounds(host, 0), 1) << "no record, nothing written";
}

TEST_F(Frame, TheBoundsBlockIsMadeOnceReusedAndFreedByDestroy) {
  MakeHost(100, 100);
  // Installed after MakeHost, so only the heap calls of SetMaxRect and Destroy are recorded. With
  // no substitute given, the real heap still serves them.
  Spy<engine::Row::HeapAlloc, decltype(api::HeapAlloc)> heapAlloc;
  Spy<engine::Row::HeapFree, decltype(api::HeapFree)> heapFree;
  object.SetMaxRect(10, 20, 30, 40);
  auto allocations = SystemCallsTo("HeapAlloc");
  ASSERT_EQ(allocations.size(), 1u);
  EXPECT_EQ(allocations[0].words.at(1), static_cast<uint32_t>(HEAP_ZERO_MEMORY));
  // 16 bytes is one RECT, four 32-bit edges.
  EXPECT_EQ(allocations[0].words.at(2), 16u);
  auto* block = static_cast<RECT*>(object.GetUserKeyValue("qmMaxRect"));
  ASSERT_NE(block, nullptr);
  // Edges are kept, not sizes: 10 + 30 gives right 40, and 20 + 40 gives bottom 60.
  EXPECT_EQ((std::vector<LONG>{block->left, block->top, block->right, block->bottom}),
            (std::vector<LONG>{10, 20, 40, 60}));

  object.SetMaxRect(1, 2, 3, 4);
  EXPECT_EQ(SystemCallsTo("HeapAlloc").size(), 1u) << "the second rectangle goes into the first block";
  EXPECT_EQ(object.GetUserKeyValue("qmMaxRect"), block);
  EXPECT_EQ((std::vector<LONG>{block->left, block->top, block->right, block->bottom}), (std::vector<LONG>{1, 2, 4, 6}));

  object.Destroy();
  auto frees = SystemCallsTo("HeapFree");
  ASSERT_EQ(frees.size(), 1u);
  // The block is gone by now; its address is compared only as a number.
  EXPECT_EQ(frees[0].words.at(2), reinterpret_cast<uint32_t>(block));
}

TEST_F(Frame, NoBlockWhenTheHeapHasNoneAndTheWindowKeepsItsOwnBehaviour) {
  MakeHost(100, 100);
  {
    // The failing heap lasts until the closing brace, so the later SetMaxRect gets memory again.
    Spy<engine::Row::HeapAlloc, decltype(api::HeapAlloc)> noMemory(
        [](HANDLE, DWORD, SIZE_T) { return static_cast<LPVOID>(nullptr); });
    object.SetMaxRect(0, 0, 1280, 720);
  }
  EXPECT_EQ(object.GetUserKeyValue("qmMaxRect"), nullptr);
  MINMAXINFO info = Received();
  hostSawMinMaxInfo = false;
  SendMessageW(host, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_TRUE(hostSawMinMaxInfo);
  EXPECT_EQ(Points(info), Points(Received()));

  object.SetMaxRect(0, 0, 1280, 720);  // memory again: the bounds are set now
  info = Received();
  EXPECT_EQ(object.ApplyMaxBounds(host, reinterpret_cast<LPARAM>(&info)), 0);
  EXPECT_EQ(info.ptMaxSize.x, 1280);
}

TEST_F(Frame, WithoutAnEngineViewNothingIsSetOrApplied) {
  view::BrowserView empty;
  empty.SetResizable(true);
  empty.SetMaxRect(0, 0, 10, 10);
  MINMAXINFO info = Received();
  // The answer is 1 even with a valid record, because there is no view whose key could hold
  // bounds.
  EXPECT_EQ(empty.ApplyMaxBounds(nullptr, reinterpret_cast<LPARAM>(&info)), 1);
  EXPECT_EQ(Points(info), Points(Received()));
  EXPECT_EQ(recordingCallCount(), 0);
}

}  // namespace
