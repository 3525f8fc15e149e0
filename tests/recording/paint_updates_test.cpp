// The engine's paint updates reaching the host window through the paint stub:
// an ordinary window has exactly the updated rectangle invalidated; a layered
// one is handed the engine's whole bitmap with its per-pixel alpha, through a
// bitmap of the window's format when the direct push is refused.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "recording_support.h"
#include "system_spy.h"
#include "tests/support/pixel_bitmap.h"
#include "tests/support/test_window.h"
#include "view/browser_view.h"

namespace {

constexpr uint32_t kView = 0x5E0000;
constexpr int kBitmapWidth = 64, kBitmapHeight = 32;
constexpr DWORD kFallbackCopy = SRCCOPY | CAPTUREBLT;

uint32_t Word(const void* pointer) { return reinterpret_cast<uint32_t>(pointer); }

// The engine's device context: a 32-bit top-down bitmap whose left half is
// clear and whose right half is half-covered, premultiplied.
class EngineBitmap : public PixelBitmap {
 public:
  static constexpr uint32_t kClear = 0x00000000;
  static constexpr uint32_t kHalf = 0x80402010;

  EngineBitmap() : PixelBitmap(kBitmapWidth, kBitmapHeight) {
    for (int y = 0; y < kBitmapHeight; ++y)
      for (int x = 0; x < kBitmapWidth; ++x) At(x, y) = x < kBitmapWidth / 2 ? kClear : kHalf;
  }
};

// What UpdateLayeredWindow was handed, read at the time of the call.
struct LayeredPush {
  HWND window;
  HDC destination;
  bool destinationPoint;
  SIZE size;
  HDC source;
  POINT sourcePoint;
  COLORREF key;
  BLENDFUNCTION blend;
  DWORD flags;
};

class PaintUpdates : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    recordingScriptResult("wkeIsInitialize", 1);
    recordingScriptResult("wkeCreateWebView", kView);
    host = MakeTestWindow(L"PaintUpdateHost", DefWindowProcW, 20, 30, 200, 100);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(object.Create(host, false));
  }

  void TearDown() override {
    object.Destroy();
    DestroyWindow(host);
  }

  void SetLayered(bool layered) {
    LONG style = GetWindowLongW(host, GWL_EXSTYLE);
    SetWindowLongW(host, GWL_EXSTYLE, layered ? style | WS_EX_LAYERED : style & ~WS_EX_LAYERED);
  }

  // The engine reports an updated area through the stub Create registered.
  void Update(HDC dc, int x, int y, int width, int height) {
    systemCalls.clear();
    const uint32_t words[] = {Word(dc), uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)};
    int imbalance = -1;
    recordingInvokeCallback("wkeOnPaintUpdated", words, 5, &imbalance);
    EXPECT_EQ(imbalance, 0);
  }

  std::vector<std::string> SystemNames() const {
    std::vector<std::string> names;
    for (const SystemCall& call : systemCalls) names.push_back(call.name);
    return names;
  }

  HWND host = nullptr;
  view::BrowserView object;
};

using InvalidateSpy = Spy<engine::Row::InvalidateRect, decltype(api::InvalidateRect)>;
using GetDCSpy = Spy<engine::Row::GetDC, decltype(api::GetDC)>;
using ReleaseDCSpy = Spy<engine::Row::ReleaseDC, decltype(api::ReleaseDC)>;
using UpdateLayeredSpy = Spy<engine::Row::UpdateLayeredWindow, decltype(api::UpdateLayeredWindow)>;

UpdateLayeredSpy::Fake RecordingPushes(std::vector<LayeredPush>& pushes, std::vector<BOOL> answers = {}) {
  return [&pushes, answers](HWND window, HDC destination, POINT* destinationPoint, SIZE* size, HDC source,
                            POINT* sourcePoint, COLORREF key, BLENDFUNCTION* blend, DWORD flags) {
    pushes.push_back({window, destination, destinationPoint != nullptr, *size, source, *sourcePoint, key, *blend, flags});
    BOOL real = UpdateLayeredSpy::CallReal(window, destination, destinationPoint, size, source, sourcePoint, key,
                                           blend, flags);
    return pushes.size() <= answers.size() ? answers[pushes.size() - 1] : real;
  };
}

void ExpectPushOf(const LayeredPush& push, HWND window, HDC source) {
  EXPECT_EQ(push.window, window);
  EXPECT_NE(push.destination, nullptr);
  EXPECT_FALSE(push.destinationPoint) << "the window keeps its position";
  EXPECT_EQ((std::vector<LONG>{push.size.cx, push.size.cy}), (std::vector<LONG>{kBitmapWidth, kBitmapHeight}))
      << "the whole bitmap, whatever the updated area";
  EXPECT_EQ(push.source, source);
  EXPECT_EQ((std::vector<LONG>{push.sourcePoint.x, push.sourcePoint.y}), (std::vector<LONG>{0, 0}));
  EXPECT_EQ(push.key, 0u);
  EXPECT_EQ((std::vector<int>{push.blend.BlendOp, push.blend.BlendFlags, push.blend.SourceConstantAlpha,
                              push.blend.AlphaFormat}),
            (std::vector<int>{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA}));
  EXPECT_EQ(push.flags, static_cast<DWORD>(ULW_ALPHA));
}

TEST_F(PaintUpdates, OrdinaryWindowHasExactlyTheUpdatedRectangleInvalidatedAndNothingDrawn) {
  const struct {
    int x, y, width, height;
    std::vector<LONG> rect;
  } cases[] = {
      {10, 20, 100, 50, {10, 20, 110, 70}},
      {0, 0, 200, 100, {0, 0, 200, 100}},
      {-5, -6, 10, 10, {-5, -6, 5, 4}},
  };
  RECT invalidated{};
  InvalidateSpy invalidate([&](HWND, const RECT* rect, BOOL) {
    invalidated = *rect;
    return TRUE;
  });
  GetDCSpy getDC;
  UpdateLayeredSpy updateLayered;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    Update(reinterpret_cast<HDC>(0x7D0), c.x, c.y, c.width, c.height);
    EXPECT_EQ(SystemNames(), std::vector<std::string>{"InvalidateRect"}) << "no device context, no drawing";
    auto calls = SystemCallsTo("InvalidateRect");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].words.at(0), Word(host));
    EXPECT_EQ(calls[0].words.at(2), 1u) << "erased";
    EXPECT_EQ((std::vector<LONG>{invalidated.left, invalidated.top, invalidated.right, invalidated.bottom}), c.rect);
  }
}

TEST_F(PaintUpdates, LayeredWindowIsHandedTheEngineBitmapWithItsPerPixelAlpha) {
  SetLayered(true);
  EngineBitmap engine;
  std::vector<LayeredPush> pushes;
  UpdateLayeredSpy updateLayered(RecordingPushes(pushes));
  GetDCSpy getDC;
  ReleaseDCSpy releaseDC;
  InvalidateSpy invalidate;
  RECT before{};
  GetWindowRect(host, &before);

  Update(engine.dc(), 3, 4, 5, 6);
  ASSERT_EQ(pushes.size(), 1u);
  ExpectPushOf(pushes[0], host, engine.dc());
  EXPECT_EQ(SystemNames(), (std::vector<std::string>{"GetDC", "UpdateLayeredWindow", "ReleaseDC"}));
  EXPECT_EQ(SystemCallsTo("ReleaseDC").at(0).words, (std::vector<uint32_t>{Word(host), Word(pushes[0].destination)}));
  EXPECT_EQ(SystemCallsTo("GetDC").at(0).words, std::vector<uint32_t>{Word(host)});

  // The window took the bitmap's size and kept its place.
  RECT after{};
  GetWindowRect(host, &after);
  EXPECT_EQ((std::vector<LONG>{after.left, after.top, after.right - after.left, after.bottom - after.top}),
            (std::vector<LONG>{before.left, before.top, kBitmapWidth, kBitmapHeight}));
  EXPECT_EQ(engine.At(0, 0), EngineBitmap::kClear) << "the engine's bitmap is left as it was";
  EXPECT_EQ(engine.At(kBitmapWidth - 1, 0), EngineBitmap::kHalf);
}

// Counts what the fallback creates and deletes.
struct GdiLedger {
  Spy<engine::Row::CreateCompatibleDC, decltype(api::CreateCompatibleDC)> createDC;
  Spy<engine::Row::CreateCompatibleBitmap, decltype(api::CreateCompatibleBitmap)> createBitmap;
  Spy<engine::Row::SelectObject, decltype(api::SelectObject)> select;
  Spy<engine::Row::BitBlt, decltype(api::BitBlt)> bitBlt;
  Spy<engine::Row::DeleteObject, decltype(api::DeleteObject)> deleteObject;
  Spy<engine::Row::DeleteDC, decltype(api::DeleteDC)> deleteDC;
  GetDCSpy getDC;
  ReleaseDCSpy releaseDC;
};

TEST_F(PaintUpdates, RefusedPushGoesThroughABitmapOfTheWindowsFormatAndEverythingIsReleased) {
  SetLayered(true);
  EngineBitmap engine;
  std::vector<LayeredPush> pushes;
  UpdateLayeredSpy updateLayered(RecordingPushes(pushes, {FALSE}));
  // The DC and bitmap the fallback makes, as the real functions return them.
  HDC memoryDC = nullptr;
  HBITMAP memoryBitmap = nullptr;
  GdiLedger ledger;

  Update(engine.dc(), 0, 0, 1, 1);
  EXPECT_EQ(SystemNames(),
            (std::vector<std::string>{"GetDC", "UpdateLayeredWindow", "CreateCompatibleDC", "CreateCompatibleBitmap",
                                      "SelectObject", "BitBlt", "BitBlt", "UpdateLayeredWindow", "SelectObject",
                                      "DeleteObject", "DeleteDC", "ReleaseDC"}));
  ASSERT_EQ(pushes.size(), 2u);
  HDC windowDC = pushes[0].destination;
  ExpectPushOf(pushes[0], host, engine.dc());
  auto blits = SystemCallsTo("BitBlt");
  ASSERT_EQ(blits.size(), 2u);
  memoryDC = reinterpret_cast<HDC>(blits[0].words.at(0));
  ExpectPushOf(pushes[1], host, memoryDC);

  EXPECT_EQ(SystemCallsTo("CreateCompatibleDC").at(0).words, std::vector<uint32_t>{Word(windowDC)});
  EXPECT_EQ(SystemCallsTo("CreateCompatibleBitmap").at(0).words,
            (std::vector<uint32_t>{Word(windowDC), kBitmapWidth, kBitmapHeight}));
  auto selects = SystemCallsTo("SelectObject");
  memoryBitmap = reinterpret_cast<HBITMAP>(selects.at(0).words.at(1));
  EXPECT_EQ(selects.at(0).words.at(0), Word(memoryDC));
  EXPECT_EQ(selects.at(1).words.at(0), Word(memoryDC));
  EXPECT_NE(selects.at(1).words.at(1), Word(memoryBitmap)) << "what was selected before is put back";

  const uint32_t engineWord = Word(engine.dc()), memoryWord = Word(memoryDC);
  EXPECT_EQ(blits[0].words, (std::vector<uint32_t>{memoryWord, 0, 0, kBitmapWidth, kBitmapHeight, engineWord, 0, 0,
                                                   kFallbackCopy}));
  EXPECT_EQ(blits[1].words, (std::vector<uint32_t>{engineWord, 0, 0, kBitmapWidth, kBitmapHeight, memoryWord, 0, 0,
                                                   kFallbackCopy}))
      << "the copy goes back into the engine's device context";

  EXPECT_EQ(SystemCallsTo("DeleteObject").at(0).words, std::vector<uint32_t>{Word(memoryBitmap)});
  EXPECT_EQ(SystemCallsTo("DeleteDC").at(0).words, std::vector<uint32_t>{memoryWord});
  EXPECT_EQ(SystemCallsTo("ReleaseDC").at(0).words, (std::vector<uint32_t>{Word(host), Word(windowDC)}));
  EXPECT_EQ(GetObjectType(memoryBitmap), 0u) << "the memory bitmap is gone";
  EXPECT_EQ(GetObjectType(memoryDC), 0u) << "the memory device context is gone";
}

TEST_F(PaintUpdates, PathIsChosenByTheWindowsStyleOfTheMoment) {
  EngineBitmap engine;
  std::vector<LayeredPush> pushes;
  UpdateLayeredSpy updateLayered(RecordingPushes(pushes));
  InvalidateSpy invalidate;
  const struct {
    const char* name;
    bool layered;
  } steps[] = {{"ordinary after Create", false},
               {"made layered afterwards", true},
               {"still layered", true},
               {"layered style removed", false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    SetLayered(step.layered);
    size_t pushesBefore = pushes.size();
    Update(engine.dc(), 1, 2, 3, 4);
    EXPECT_EQ(pushes.size() - pushesBefore, step.layered ? 1u : 0u);
    EXPECT_EQ(SystemCallsTo("InvalidateRect").size(), step.layered ? 0u : 1u);
  }
}

}  // namespace
