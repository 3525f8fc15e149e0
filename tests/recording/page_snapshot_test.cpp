// CapturePage against the recording engine: the BMP image it builds from the
// engine's pixels, header byte for byte, the engine calls around the paint in
// their order, and the sizes it refuses without allocating anything.
#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "recording_support.h"
#include "view/browser_view.h"

namespace {

using engine::TextBlock;
using view::BrowserView;

constexpr uint32_t kView = 0x5A0000;
constexpr int kViewWidth = 300;
constexpr int kViewHeight = 200;
// The call log's entries for the two scripts and for a resize.
const char kHideEntry[] = "wkeRunJS document.body.style.overflow='hidden'";
const char kShowEntry[] = "wkeRunJS document.body.style.overflow='visible'";
std::string ResizeEntry(int width, int height) {
  char entry[48];
  std::snprintf(entry, sizeof entry, "wkeResize %d %d", width, height);
  return entry;
}

// The engine's pixels: byte i of the bitmap holds a pattern that differs from
// row to row, so a misplaced or missing row shows.
unsigned char PatternByte(size_t i) { return static_cast<unsigned char>(i * 7 + i / 40 + 3); }

// The engine's paint: fills the buffer with the pattern at the size the view was
// last given, noting what it was handed.
struct Paint {
  uint32_t view;
  int pitch;
  int callsBefore;  // recorded engine calls when the paint came
  bool bufferWasZeroed;
};
std::vector<Paint> paints;

void PatternPaint(wkeWebView view, void* bits, int pitch) {
  std::vector<const RecordingCall*> resizes = CallsTo("wkeResize");
  size_t bytes = resizes.empty() ? 0 : size_t(resizes.back()->words[1]) * resizes.back()->words[2] * 4;
  auto* pixels = static_cast<unsigned char*>(bits);
  bool zeroed = true;
  for (size_t i = 0; i < bytes; ++i) {
    zeroed = zeroed && pixels[i] == 0;
    pixels[i] = PatternByte(i);
  }
  paints.push_back({reinterpret_cast<uint32_t>(view), pitch, recordingCallCount(), zeroed});
}

// Every process-heap request made through EngineApi, by size; the ones at or
// above `failFrom` bytes fail.
std::vector<SIZE_T> requests;
SIZE_T failFrom = SIZE_MAX;
int frees = 0;
LPVOID WINAPI TrackingHeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  requests.push_back(bytes);
  return bytes >= failFrom ? nullptr : HeapAlloc(heap, flags, bytes);
}
BOOL WINAPI CountingHeapFree(HANDLE heap, DWORD flags, LPVOID block) {
  ++frees;
  return HeapFree(heap, flags, block);
}

uint32_t U32(const TextBlock& image, int offset) {
  uint32_t value;
  std::memcpy(&value, image.data() + offset, sizeof value);
  return value;
}
uint16_t U16(const TextBlock& image, int offset) {
  uint16_t value;
  std::memcpy(&value, image.data() + offset, sizeof value);
  return value;
}

class PageSnapshot : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    paints.clear();
    requests.clear();
    failFrom = SIZE_MAX;
    frees = 0;
    recordingScriptResult("wkeGetWidth", kViewWidth);
    recordingScriptResult("wkeGetHeight", kViewHeight);
    withView.SetView(reinterpret_cast<wkeWebView>(kView));
  }

  TextBlock CaptureContent(int width, int height) {
    recordingScriptResult("wkeGetContentWidth", static_cast<uint32_t>(width));
    recordingScriptResult("wkeGetContentHeight", static_cast<uint32_t>(height));
    return withView.CapturePage();
  }

  // The engine calls as names, with the scripts and sizes they were given.
  static std::vector<std::string> CallLog() {
    std::vector<std::string> log;
    for (int i = 0; i < recordingCallCount(); ++i) {
      const RecordingCall* call = recordingCall(i);
      std::string entry = call->name;
      if (call->words[0] != kView) entry += " on another view";
      if (entry == "wkeRunJS") entry.append(" ").append(call->texts[1] ? call->texts[1] : "(null)");
      log.push_back(entry == "wkeResize" ? ResizeEntry(int(call->words[1]), int(call->words[2])) : entry);
    }
    return log;
  }

  std::vector<std::string> CallsAround(const std::vector<std::string>& middle) {
    std::vector<std::string> log = {kHideEntry, "wkeGetContentWidth", "wkeGetContentHeight", "wkeGetWidth",
                                    "wkeGetHeight"};
    log.insert(log.end(), middle.begin(), middle.end());
    log.push_back(kShowEntry);
    return log;
  }

  RowReplacement paint{engine::Row::wkePaint, reinterpret_cast<void*>(PatternPaint)};
  RowReplacement heapAlloc{engine::Row::HeapAlloc, reinterpret_cast<void*>(TrackingHeapAlloc)};
  RowReplacement heapFree{engine::Row::HeapFree, reinterpret_cast<void*>(CountingHeapFree)};
  BrowserView withView;
};

TEST_F(PageSnapshot, WithoutAnEngineViewTheBlockIsEmptyAndNothingIsCalled) {
  BrowserView empty;
  TextBlock image = empty.CapturePage();
  ASSERT_TRUE(image);
  EXPECT_EQ(image.length(), 0);
  EXPECT_EQ(recordingCallCount(), 0);
  EXPECT_TRUE(paints.empty());
}

TEST_F(PageSnapshot, ContentOfTenByTwentyGivesTheListedHeadersAndTheEnginesRows) {
  TextBlock image = CaptureContent(10, 20);
  ASSERT_TRUE(image);
  ASSERT_EQ(image.length(), 854);
  EXPECT_EQ(image.get()->marker, 1);
  EXPECT_EQ(image.data()[0], 0x42);
  EXPECT_EQ(image.data()[1], 0x4D);
  EXPECT_EQ(U32(image, 2), 854u) << "file size";
  EXPECT_EQ(U32(image, 6), 0u) << "reserved";
  EXPECT_EQ(U32(image, 10), 54u) << "pixel offset";
  EXPECT_EQ(U32(image, 14), 40u) << "information header size";
  EXPECT_EQ(U32(image, 18), 10u) << "width";
  EXPECT_EQ(static_cast<int32_t>(U32(image, 22)), -20) << "height: negative, rows from the top";
  EXPECT_EQ(U16(image, 26), 1) << "planes";
  EXPECT_EQ(U16(image, 28), 32) << "bits per pixel";
  EXPECT_EQ(U32(image, 30), 0u) << "compression";
  EXPECT_EQ(U32(image, 34), 800u) << "image size";
  EXPECT_EQ(U32(image, 38), 3780u);
  EXPECT_EQ(U32(image, 42), 3780u);
  EXPECT_EQ(U32(image, 46), 0u) << "colours used";
  EXPECT_EQ(U32(image, 50), 0u) << "important colours";
  for (int i = 0; i < 800; ++i) {
    ASSERT_EQ(image.data()[54 + i], PatternByte(i)) << "pixel byte " << i << " (row " << i / 40 << ")";
  }

  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].view, kView);
  EXPECT_EQ(paints[0].pitch, 0);
  EXPECT_TRUE(paints[0].bufferWasZeroed);
}

TEST_F(PageSnapshot, TheViewIsPaintedAtContentSizeBetweenHidingAndShowingTheScrollBars) {
  TextBlock image = CaptureContent(10, 20);
  EXPECT_EQ(CallLog(), CallsAround({"wkeResize 10 20", "wkeResize 300 200"}));
  ASSERT_EQ(paints.size(), 1u);
  EXPECT_EQ(paints[0].callsBefore, 6) << "painted right after the resize to the content size";
  EXPECT_EQ(frees, static_cast<int>(requests.size()) - 1) << "only the image itself is left";
}

TEST_F(PageSnapshot, EmptyContentGivesTheHeadersAloneWithoutAPaint) {
  for (auto [width, height] : {std::pair{0, 0}, std::pair{0, 20}, std::pair{10, 0}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    recordingReset();
    recordingScriptResult("wkeGetWidth", kViewWidth);
    recordingScriptResult("wkeGetHeight", kViewHeight);
    paints.clear();
    TextBlock image = CaptureContent(width, height);
    ASSERT_TRUE(image);
    ASSERT_EQ(image.length(), 54);
    EXPECT_EQ(U32(image, 2), 54u);
    EXPECT_EQ(U32(image, 18), static_cast<uint32_t>(width));
    EXPECT_EQ(static_cast<int32_t>(U32(image, 22)), -height);
    EXPECT_EQ(U32(image, 34), 0u);
    EXPECT_TRUE(paints.empty()) << "no pixels to paint";
    EXPECT_EQ(CallLog(), CallsAround({ResizeEntry(width, height), "wkeResize 300 200"}));
  }
}

TEST_F(PageSnapshot, SizesNoImageCanHoldGiveTheEmptyBlockWithoutResizingOrAllocating) {
  const struct {
    int width;
    int height;
  } sizes[] = {{40000, 40000}, {32768, 16384}, {INT_MAX, INT_MAX}, {-1, 20}, {10, -1}, {-5, -5}, {1 << 16, 1 << 16}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    recordingReset();
    recordingScriptResult("wkeGetWidth", kViewWidth);
    recordingScriptResult("wkeGetHeight", kViewHeight);
    requests.clear();
    TextBlock image = CaptureContent(size.width, size.height);
    ASSERT_TRUE(image);
    EXPECT_EQ(image.length(), 0);
    EXPECT_EQ(requests, std::vector<SIZE_T>{sizeof(engine::TextBlockRecord)}) << "only the empty block";
    EXPECT_TRUE(paints.empty());
    EXPECT_EQ(CallLog(), CallsAround({})) << "the view keeps its size; the scroll bars come back";
  }
}

TEST_F(PageSnapshot, PixelsTheHeapCannotHoldGiveTheEmptyBlockAndTheViewItsSizeBack) {
  // 512 MB of pixels: representable, but the heap refuses them.
  failFrom = SIZE_T{1} << 29;
  TextBlock image = CaptureContent(16384, 8192);
  ASSERT_TRUE(image);
  EXPECT_EQ(image.length(), 0);
  EXPECT_TRUE(paints.empty());
  EXPECT_EQ(CallLog(), CallsAround({"wkeResize 16384 8192", "wkeResize 300 200"}));
}

TEST_F(PageSnapshot, TheEnginePaintsIntoTheImageItselfAndAnImageTheHeapRefusesIsNotPainted) {
  TextBlock image = CaptureContent(10, 20);
  EXPECT_EQ(requests, std::vector<SIZE_T>{8 + 854}) << "one allocation: the image";
  EXPECT_EQ(frees, 0);

  recordingReset();
  recordingScriptResult("wkeGetWidth", kViewWidth);
  recordingScriptResult("wkeGetHeight", kViewHeight);
  paints.clear();
  failFrom = 8 + 854;
  TextBlock refused = CaptureContent(10, 20);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused.length(), 0);
  EXPECT_TRUE(paints.empty());
  EXPECT_EQ(CallLog(), CallsAround({"wkeResize 10 20", "wkeResize 300 200"}));
}

}  // namespace
