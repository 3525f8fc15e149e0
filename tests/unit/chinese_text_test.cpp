// Chinese reads as Chinese in the fonts of the window system's text: captions,
// menus, message boxes and the input box's "宋体". Each font draws Chinese
// characters as glyphs of their own, not as the missing-glyph shape it draws
// for characters no font has. Run under code pages 1252 and 936, and again
// after switching back.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/code_page.h"
#include "tests/support/pixel_bitmap.h"

namespace {

constexpr int kWidth = 200, kHeight = 48;

// The pixels of the text drawn black on white in this font.
std::vector<uint32_t> DrawnAsIs(const LOGFONTW& face, const wchar_t* text) {
  engine::Owned<HFONT, DeleteObject> font(CreateFontIndirectW(&face));
  PixelBitmap bitmap(kWidth, kHeight);
  RECT all{0, 0, kWidth, kHeight};
  FillRect(bitmap.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  engine::Selection<SelectObject> selected(bitmap.dc(), font.get());
  SetTextColor(bitmap.dc(), RGB(0, 0, 0));
  SetBkMode(bitmap.dc(), TRANSPARENT);
  TextOutW(bitmap.dc(), 2, 2, text, lstrlenW(text));
  return std::vector<uint32_t>(bitmap.pixels(), bitmap.pixels() + kWidth * kHeight);
}

// The same, in a font of this face large enough for shapes to tell apart.
std::vector<uint32_t> Drawn(const LOGFONTW& face, const wchar_t* text) {
  LOGFONTW large = face;
  large.lfHeight = -32;
  large.lfWidth = 0;
  return DrawnAsIs(large, text);
}

LOGFONTW Named(LOGFONTW font, const wchar_t* name) {
  lstrcpynW(font.lfFaceName, name, LF_FACESIZE);
  return font;
}

int Inked(const std::vector<uint32_t>& pixels) {
  int inked = 0;
  for (uint32_t pixel : pixels) inked += (pixel & 0xFFFFFF) != 0xFFFFFF;
  return inked;
}

LOGFONTW Face(const wchar_t* name) {
  LOGFONTW face{};
  face.lfCharSet = DEFAULT_CHARSET;
  return Named(face, name);
}

TEST(ChineseText, EveryFontOfTheWindowSystemDrawsIt) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  const struct {
    const char* use;
    LOGFONTW face;
  } fonts[] = {
      {"caption", metrics.lfCaptionFont}, {"menu", metrics.lfMenuFont}, {"message box", metrics.lfMessageFont},
      {"dialog", Face(L"MS Shell Dlg")},  {"input box", Face(L"宋体")},  {"SimSun", Face(L"SimSun")},
  };
  ASSERT_EQ(GetACP(), ExpectedCodePage());
  for (const auto& font : fonts) {
    SCOPED_TRACE(font.use);
    std::vector<uint32_t> chinese = Drawn(font.face, L"菜单问答");
    std::vector<uint32_t> missing = Drawn(font.face, L"\uE000\uE001\uE002\uE003");  // no font has these
    EXPECT_GT(Inked(chinese), 200) << "nothing drawn";
    EXPECT_NE(chinese, missing) << "drawn as missing glyphs";
  }
}

// Zen Hei's plain outlines lose strokes at menu and dialog sizes; its Sharp
// face has bitmaps for them. The menu, the message box and the input box (宋体
// of 9 points) draw their Chinese as the Sharp face does at their own sizes,
// and the Sharp face draws those sizes otherwise than the plain outlines.
TEST(ChineseText, SmallTextOfTheWindowSystemIsDrawnFromBitmaps) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  LOGFONTW inputBox = Face(L"宋体");
  engine::Owned<HDC, DeleteDC> screen(CreateCompatibleDC(nullptr));
  inputBox.lfHeight = -MulDiv(9, GetDeviceCaps(screen.get(), LOGPIXELSY), 72);
  const struct {
    const char* use;
    LOGFONTW font;
  } fonts[] = {{"menu", metrics.lfMenuFont}, {"message box", metrics.lfMessageFont}, {"input box", inputBox}};
  for (const auto& font : fonts) {
    SCOPED_TRACE(font.use);
    const wchar_t* text = L"转到首页后退";
    std::vector<uint32_t> sharp = DrawnAsIs(Named(font.font, L"WenQuanYi Zen Hei Sharp"), text);
    EXPECT_TRUE(DrawnAsIs(font.font, text) == sharp) << "not drawn as the Sharp face";
    EXPECT_TRUE(DrawnAsIs(Named(font.font, L"WenQuanYi Zen Hei"), text) != sharp)
        << "no bitmaps at " << font.font.lfHeight;
  }
}

}  // namespace
