// Text measurement for layout, and small UTF-8 helpers. Portable: the platform
// side implements TextMeasurer with GDI (a font per FontSpec, GetTextExtent-
// Point32W on the UTF-16 form of the text); tests use FixedWidthMeasurer.
//
// All text is UTF-8. Widths and heights are in device pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace standin {

// The font of a run of text. `family` names the CSS font-family list
// (style.h's FontFamilyList); the platform picks the first face of it that
// is installed, and another face for characters that one lacks.
// `underline` is part of the FontSpec so that runs differ where it does, but
// painters draw underlines from the display list's Underline items, never
// from the font (a platform leaves it out of the font it makes).
struct FontSpec {
  int sizePx = 16;       // em size in pixels (CSS font-size), >= 1
  bool bold = false;     // font-weight >= 600
  bool italic = false;   // font-style italic/oblique
  bool underline = false;
  uint16_t family = 0;         // 0: the default family
  int16_t letterSpacing = 0;   // px added after every character
  bool operator==(const FontSpec&) const = default;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // Advance width of the text (no trailing line break handling: the text
  // never holds '\n'). Must be additive enough that Width(a)+Width(b) is
  // close to Width(a+b); layout sums the widths of words.
  virtual int Width(std::string_view utf8, const FontSpec& font) = 0;
  // Distance from the top of a line of this font to its baseline.
  virtual int Ascent(const FontSpec& font) = 0;
  // Height of one line of this font (ascent + descent + leading), > 0.
  virtual int LineHeight(const FontSpec& font) = 0;
  // The font's average and widest character widths: a text field's size
  // and a textarea's cols count in average characters. By default both the
  // width of "0".
  virtual void CharWidths(const FontSpec& font, int* average, int* widest) {
    *average = *widest = Width("0", font);
  }
  // The ascent and descent a run of text needs: the font's own, or more when
  // some of its characters come from another face (a CJK face for Chinese in
  // a Latin font). By default the font's own.
  virtual void TextExtents(std::string_view utf8, const FontSpec& font, int* ascent, int* descent) {
    (void)utf8;
    *ascent = Ascent(font);
    *descent = LineHeight(font) - *ascent;
  }
};

// Decodes the code point at text[pos] and advances pos past it. Malformed bytes
// decode as U+FFFD, one byte each, so the walk always makes progress.
inline char32_t Utf8Next(std::string_view text, size_t& pos) {
  unsigned char c = static_cast<unsigned char>(text[pos]);
  if (c < 0x80) { ++pos; return c; }
  int n = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? (c < 0xF0 ? 2 : -1) : c >= 0xC2 ? 1 : -1;
  if (n < 0 || pos + n >= text.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t cp = c & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    unsigned char d = static_cast<unsigned char>(text[pos + k]);
    if ((d & 0xC0) != 0x80) { ++pos; return 0xFFFD; }
    cp = (cp << 6) | (d & 0x3F);
  }
  static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++pos; return 0xFFFD; }
  pos += n + 1;
  return cp;
}

// Number of code points in text.
inline size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++n) Utf8Next(text, i);
  return n;
}

// Byte offset of code point number `index` (clamped to text.size()).
inline size_t Utf8Offset(std::string_view text, size_t index) {
  size_t i = 0;
  while (index > 0 && i < text.size()) {
    Utf8Next(text, i);
    --index;
  }
  return i;
}

// East Asian ideographs, kana, hangul, CJK punctuation and full-width forms:
// a line may break before and after each of them.
inline bool IsCjkBreakable(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
         (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// A deterministic measurer for tests and fuzzing: every code point advances
// advance(sizePx) = max(1, sizePx / 2) pixels (CJK code points twice that;
// bold adds nothing) plus the letter spacing, Ascent = sizePx * 3 / 4,
// LineHeight = sizePx * 5 / 4. At 16px: 8 px per Latin character, ascent 12,
// line height 20.
class FixedWidthMeasurer : public TextMeasurer {
 public:
  int Width(std::string_view utf8, const FontSpec& font) override {
    int adv = font.sizePx / 2 > 1 ? font.sizePx / 2 : 1;
    int w = 0;
    for (size_t i = 0; i < utf8.size();) w += (IsCjkBreakable(Utf8Next(utf8, i)) ? 2 * adv : adv) + font.letterSpacing;
    ++calls;
    return w;
  }
  int Ascent(const FontSpec& font) override { return font.sizePx * 3 / 4; }
  int LineHeight(const FontSpec& font) override {
    int h = font.sizePx * 5 / 4;
    return h > 0 ? h : 1;
  }
  long calls = 0;  // number of Width calls (tests of layout cost)
};

}  // namespace standin
