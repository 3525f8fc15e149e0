// CapturePage against the stand-in engine: a page taller than its window comes
// back whole as a BMP image of the page's content size, showing the page's
// own colours where the page has them; the view keeps its size and shows its
// scroll bar again.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/integration/view_fixture.h"

namespace integration {
namespace {

constexpr uint32_t kRed = 0xFF0000;  // BMP pixel bytes blue, green, red: read as 0x??RRGGBB
constexpr uint32_t kBlue = 0x0000FF;

// A page three times the window's height: a red band at the top, a blue band
// at the bottom, white between them. It hides its own scroll bar, so its
// content size is the same whether a capture's script to hide the scroll bars
// runs in the engine or not.
std::string TallPage() {
  std::string page =
      "<body style='margin:0;background:#ffffff;overflow:hidden'>"
      "<div style='background:#ff0000;padding:30px'></div>";
  for (int i = 0; i < 40; ++i) page.append("<p>line</p>");
  page.append("<div style='background:#0000ff;padding:30px'></div></body>");
  return page;
}

class CapturePage : public ViewOnWindowTest {
 protected:
  CapturePage() : ViewOnWindowTest(L"SnapshotHost", DefWindowProcW) {}
};

struct Image {
  int32_t width;
  int32_t height;  // as stored: negative for rows from the top down
  const unsigned char* pixels;

  uint32_t At(int x, int y) const {
    uint32_t pixel;
    std::memcpy(&pixel, pixels + (size_t(y) * width + x) * 4, sizeof pixel);
    return pixel & 0xFFFFFF;
  }
};

Image Read(const engine::TextBlock& block) {
  Image image;
  std::memcpy(&image.width, block.data() + 18, 4);
  std::memcpy(&image.height, block.data() + 22, 4);
  image.pixels = block.data() + 54;
  return image;
}

TEST_F(CapturePage, TheWholePageComesBackAtItsContentSizeAndTheViewKeepsItsOwn) {
  ASSERT_TRUE(LoadHtml(TallPage().c_str()));
  int contentWidth = object.GetContentWidth();
  int contentHeight = object.GetContentHeight();
  ASSERT_GT(contentHeight, 2 * kHeight) << "the page is taller than its window";

  engine::TextBlock block = object.CapturePage();
  ASSERT_EQ(block.length(), 54 + contentWidth * contentHeight * 4);
  Image image = Read(block);
  EXPECT_EQ(image.width, contentWidth);
  EXPECT_EQ(image.height, -contentHeight);

  EXPECT_EQ(object.GetWidth(), kWidth) << "the view has its own size back";
  EXPECT_EQ(object.GetHeight(), kHeight);

  const int right = contentWidth - 1, bottom = contentHeight - 1;
  EXPECT_EQ(image.At(0, 0), kRed) << "top left: the red band";
  EXPECT_EQ(image.At(right, 30), kRed) << "the red band across the whole width";
  EXPECT_EQ(image.At(right / 2, contentHeight / 2), 0xFFFFFFu) << "white page between the bands";
  EXPECT_EQ(image.At(0, bottom), kBlue) << "bottom left: the blue band, far below the window";
  EXPECT_EQ(image.At(right, bottom - 30), kBlue);
}

// The view's own rendering, at its own size: 0x??RRGGBB per pixel.
std::vector<uint32_t> ViewPixels(view::BrowserView& object) {
  std::vector<uint32_t> pixels(size_t(object.GetWidth()) * object.GetHeight());
  api::wkePaint(object.GetWebView(), pixels.data(), 0);
  for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}

TEST_F(CapturePage, AfterACaptureTheViewPaintsAtItsOwnSizeWithTheScrollBarShown) {
  ASSERT_TRUE(LoadHtml(TallPage().c_str()));
  const size_t scrollBarPixel = size_t(kHeight / 2) * kWidth + kWidth - 3;  // in the scroll bar's track
  ASSERT_EQ(ViewPixels(object)[scrollBarPixel], 0xFFFFFFu) << "the page hides its scroll bar";

  engine::TextBlock block = object.CapturePage();
  ASSERT_GT(block.length(), 54);
  std::vector<uint32_t> pixels = ViewPixels(object);
  ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
  EXPECT_EQ(pixels[0], kRed);
  EXPECT_EQ(pixels[size_t(kWidth) * (kHeight - 1) + kWidth / 2], 0xFFFFFFu)
      << "the window's bottom row shows the white page, not the blue band";
  EXPECT_NE(pixels[scrollBarPixel], 0xFFFFFFu) << "the body's overflow is visible after a capture";

  // A second capture gives the same image.
  engine::TextBlock again = object.CapturePage();
  ASSERT_EQ(again.length(), block.length());
  EXPECT_EQ(std::memcmp(again.data(), block.data(), block.length()), 0);
}

}  // namespace
}  // namespace integration
