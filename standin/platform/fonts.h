// GDI fonts for the stand-in: one font per FontSpec, from one face that can
// show Chinese (the first installed of a short list), and the TextMeasurer
// that layout measures text with.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/text_metrics.h"
#include "platform/owner.h"

namespace standin {

class Fonts : public TextMeasurer {
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

 public:
  Fonts();

  // The GDI font for a FontSpec, made on first use and kept.
  HFONT Get(const FontSpec& font);

  int Width(std::string_view utf8, const FontSpec& font) override;
  int Ascent(const FontSpec& font) override;
  int LineHeight(const FontSpec& font) override;

  const std::wstring& face() const { return face_; }

 private:
  struct Entry {
    FontSpec fontSpec;  // what the entry was made for
    OwnedFont font;
    int ascent = 0;
    int lineHeight = 1;
    // Widths measured before: layout asks for the same words again and again.
    // Looked up by the text itself, with nothing made for the lookup.
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> widths;
    size_t cachedBytes = 0;  // of the texts in widths
  };
  Entry& Find(const FontSpec& font);

  std::wstring face_;
  OwnedMemoryDc measureDc_;
  std::vector<Entry> entries_;
  std::wstring scratch_;  // reused for the UTF-16 form of measured text
};

// The fonts every view shares.
Fonts& SharedFonts();

}  // namespace standin
