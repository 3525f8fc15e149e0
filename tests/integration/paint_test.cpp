// The view's bitmap: alpha of opaque and transparent views, the reported
// paint rectangles, resizing (to zero too), and copies with a row pitch.
#include <algorithm>

#include "tests/integration/engine_fixture.h"

namespace integration {
namespace {

using Painting = EngineTest;

struct Update {
  HDC dc;
  int x, y, w, h;
};

// The param is the vector given to wkeOnPaintUpdated. Rectangles are kept as position and size, so
// the right edge is x + w.
void RecordUpdate(wkeWebView, void* param, HDC dc, int x, int y, int w, int h) {
  static_cast<std::vector<Update>*>(param)->push_back({dc, x, y, w, h});
}

TEST_F(Painting, OpaqueViewReportsItsRectanglesAndIsOpaqueEverywhere) {
  std::vector<Update> updates;
  api::wkeOnPaintUpdated(view, &RecordUpdate, &updates);
  ASSERT_TRUE(LoadHtml(L"<body style='background:#102030'><p style='color:white'>opaque \x4E2D\x6587 text</p>"
                      L"<p><a href='x'>a link</a> <input value='field'> <button>Go</button></p></body>"));
  ASSERT_TRUE(PumpUntil([&] { return !updates.empty(); }));
  for (const Update& u : updates) {
    EXPECT_EQ(u.dc, api::wkeGetViewDC(view));
    EXPECT_GE(u.x, 0);
    EXPECT_GE(u.y, 0);
    EXPECT_LE(u.x + u.w, kWidth);
    EXPECT_LE(u.y + u.h, kHeight);
  }
  SaveBmp("paint-opaque.bmp");
  std::vector<uint32_t> pixels = Snapshot();
  // Pixels read as 0xAARRGGBB, so the top byte is the alpha; text and controls must not leave
  // holes in it.
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) == 0xFF; }));
  EXPECT_EQ(pixels[size_t(kHeight - 1) * kWidth + kWidth - 1], 0xFF102030u);  // the body's background
}

TEST_F(Painting, WkeRepaintIfNeededPaintsWithoutTheMessageLoop) {
  std::vector<Update> updates;
  api::wkeOnPaintUpdated(view, &RecordUpdate, &updates);
  ASSERT_TRUE(LoadHtml(L"<p>first</p>"));
  // Paints what the load left over. With the list cleared afterwards, the next entries can come
  // only from the resize.
  api::wkeRepaintIfNeeded(view);
  updates.clear();
  api::wkeResize(view, kWidth / 2, kHeight / 2);
  api::wkeRepaintIfNeeded(view);
  ASSERT_FALSE(updates.empty());
  EXPECT_EQ(updates[0].w, kWidth / 2);
  EXPECT_EQ(updates[0].h, kHeight / 2);
  updates.clear();
  api::wkeRepaintIfNeeded(view);  // nothing changed since
  EXPECT_TRUE(updates.empty());
}

TEST_F(Painting, TransparentViewKeepsPerPixelAlpha) {
  api::wkeSetTransparent(view, true);
  ASSERT_TRUE(LoadHtml(L"<p style='font-size:40px'>Glass</p>"));
  std::vector<uint32_t> pixels = Snapshot();
  size_t clear = 0, covered = 0;
  for (uint32_t p : pixels) {
    unsigned a = p >> 24;
    if (a == 0) ++clear;
    if (a > 0) ++covered;
    // premultiplied: no colour channel above the alpha
    EXPECT_LE(std::max({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF}), a) << std::hex << p;
    // Stops at the first bad pixel, since otherwise every further one would add a failure of its
    // own.
    if (::testing::Test::HasFailure()) break;
  }
  // The text covers a small part of the view, so more than half of the pixels must stay fully
  // clear.
  EXPECT_GT(clear, pixels.size() / 2);
  EXPECT_GT(covered, 50u);  // the text
}

TEST_F(Painting, ResizeToZeroAndBack) {
  ASSERT_TRUE(LoadHtml(L"<p>sized</p>"));
  api::wkeResize(view, 0, 0);
  EXPECT_EQ(api::wkeGetWidth(view), 0);
  EXPECT_NE(api::wkeGetViewDC(view), nullptr);
  api::wkeRepaintIfNeeded(view);
  // A view without area has no pixels to copy, so wkePaint must leave even this single word as it
  // was.
  uint32_t untouched = 0x12345678;
  api::wkePaint(view, &untouched, 0);
  EXPECT_EQ(untouched, 0x12345678u);
  api::wkeResize(view, 50, 40);
  EXPECT_EQ(api::wkeGetWidth(view), 50);
  EXPECT_EQ(api::wkeGetHeight(view), 40);
  EXPECT_EQ(Snapshot().size(), 50u * 40u);
}

TEST_F(Painting, PaintWithPitchLeavesTheRowPaddingAlone) {
  api::wkeResize(view, 8, 4);
  ASSERT_TRUE(LoadHtml(L"<body style='background:#00ff00'></body>"));
  // Rows are 10 words apart but only 8 pixels wide, so words 8 and 9 of each row are padding that
  // must keep the fill pattern. wkePaint takes the pitch in bytes, here 40.
  const int pitchWords = 10;
  std::vector<uint32_t> buffer(pitchWords * 4, 0xDEADBEEF);
  api::wkePaint(view, buffer.data(), pitchWords * 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(buffer[y * pitchWords + x], 0xFF00FF00u);
    EXPECT_EQ(buffer[y * pitchWords + 8], 0xDEADBEEFu);
    EXPECT_EQ(buffer[y * pitchWords + 9], 0xDEADBEEFu);
  }
}

}  // namespace
}  // namespace integration
