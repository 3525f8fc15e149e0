// GDI fonts for the stand-in, and the TextMeasurer that layout measures
// text with.
//
// A FontSpec's family list ("Georgia, serif") picks the first installed face
// it names; the generic families (serif, sans-serif, monospace, and the
// default) name faces of Windows first, then the ones Wine finds on Debian.
// A character that face lacks is drawn from the first fallback face that
// has it: a CJK face for Chinese (the Sharp variant of WenQuanYi Zen Hei
// under Wine, whose small sizes keep every stroke), a broad Latin face for
// symbols. So one piece of text is drawn as runs, each in its own font; a
// line holding a run of a taller face is as tall as that face (browsers do
// the same). A no-break space is drawn as a space.
#pragma once

#include <windows.h>

#include <array>
#include <deque>
#include <functional>
#include <memory>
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
  struct WideHash {
    using is_transparent = void;
    size_t operator()(std::wstring_view text) const { return std::hash<std::wstring_view>{}(text); }
  };

 public:
  Fonts();

  // Where the glyphs of a font's text go, one advance a character, as
  // layout measures them: for the Sharp Zen Hei, whose pre-drawn small sizes
  // GDI draws with Latin letters and punctuation closer together than it
  // measures them (ideographs agree), so its runs are drawn at these.
  // Looked up from GDI a block of characters at a time, once.
  class Steps {
   public:
    Steps(HDC dc, HFONT font) : dc_(dc), font_(font) {}
    // The advances of text[0, length), each with spacing added.
    void Of(const wchar_t* text, int length, int spacing, std::vector<INT>* dx);

   private:
    HDC dc_;
    HFONT font_;
    std::array<std::unique_ptr<std::array<INT, 256>>, 256> blocks_;
  };

  // One piece of a text drawn in one font: wide[begin, end) at x from the
  // text's start, with that font's ascent. A bold the face has no bold of
  // is made up: browsers keep the characters' own widths and thicken their
  // strokes, and so does the text here: advances is then the regular font,
  // whose widths the characters are placed by and whose glyphs are drawn
  // thicker.
  struct Run {
    HFONT font;
    size_t begin, end;
    int x;
    int ascent, descent;
    HFONT advances = nullptr;
    Steps* steps = nullptr;  // the glyphs' places, when GDI's own differ
  };
  // The text's UTF-16 form (no-break spaces as spaces) and its runs, the
  // last one ending where the text does (unless !measureLast: drawing needs
  // no width past the last run's start, and a text of one run is then not
  // measured at all).
  void Shape(std::string_view utf8, const FontSpec& font, std::wstring* wide, std::vector<Run>* runs,
             bool measureLast = true);

  int Width(std::string_view utf8, const FontSpec& font) override;
  int Ascent(const FontSpec& font) override;
  int LineHeight(const FontSpec& font) override;
  void CharWidths(const FontSpec& font, int* average, int* widest) override;
  void TextExtents(std::string_view utf8, const FontSpec& font, int* ascent, int* descent) override;

  // The face a FontSpec's text is drawn in, first (for tests and tools).
  std::wstring PrimaryFace(const FontSpec& font);

 private:
  // A GDI font: one face at one size and weight.
  struct Entry {
    int face;  // index into faces_
    int sizePx;
    bool bold, italic;
    OwnedFont font;
    OwnedFont regular;            // a made-up bold's regular font, for the widths
    int ascent = 0, descent = 0;  // descent with the face's external leading
    int averageWidth = 0, maxWidth = 0;  // tmAveCharWidth, tmMaxCharWidth
    std::unique_ptr<Steps> steps;  // for the Sharp Zen Hei only
    // Widths measured before (without letter spacing): layout asks for the
    // same words again and again. Looked up by the text itself, with nothing
    // made for the lookup.
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> widths;
    size_t cachedBytes = 0;  // of the texts in widths
    // The widths of runs drawn in this font (pieces of texts that mix faces).
    std::unordered_map<std::wstring, int, WideHash, std::equal_to<>> runWidths;
    size_t cachedRuns = 0;  // of the runs in runWidths, in units
  };
  // An installed face and what it is known to hold.
  struct Face {
    std::wstring name;
    std::vector<uint8_t> known, has;  // a bit per BMP character: looked up, and present
  };

  int FaceIndex(const std::wstring& requested);
  int PrimaryFaceIndex(uint16_t family);
  Entry& EntryFor(int face, const FontSpec& font);
  Entry& PrimaryEntry(const FontSpec& font);
  bool FaceHas(int face, wchar_t unit);
  // The face each UTF-16 unit of wide is drawn from.
  void FacesOf(const std::wstring& wide, int primary, std::vector<int>* faces);

  OwnedMemoryDc measureDc_;
  int sharpCjk_ = -1;     // the Sharp Zen Hei's face index, when installed
  uint32_t plainCjk_ = 0;  // the plain Zen Hei's identity, when its Sharp variant is there to stand in
  uint32_t sharpCjkIdentity_ = 0;  // the Sharp Zen Hei's identity, when both are there
  std::vector<Face> faces_;
  std::vector<int> fallbacks_;  // face indices, in the order they are tried
  std::unordered_map<uint16_t, int> primaryOf_;  // font family id -> face index
  std::deque<Entry> entries_;  // references stay valid as it grows
  std::unordered_map<uint64_t, Entry*> entryOf_;  // by face, size, bold and italic
  FontSpec lastSpec_;
  Entry* lastPrimary_ = nullptr;  // PrimaryEntry(lastSpec_)
  std::wstring scratch_;
  std::vector<Run> runs_;
  std::vector<int> unitFaces_;
};

// The fonts every view shares.
Fonts& SharedFonts();

}  // namespace standin
