// GDI fonts, faces by family, fallback for missing characters, and text
// measurement.
#include "platform/fonts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/style.h"
#include "platform/text.h"

namespace standin {
namespace {

// Picks the one face the engine draws with and turns each FontSpec into a GDI font with its
// metrics. Fonts probes its candidate faces through EnumFontFamiliesExW, where this callback notes
// a hit and returns 0 to end the enumeration. Find then makes an entry on first use, and Width,
// Ascent and LineHeight answer from it. All measuring shares one memory DC and one scratch buffer,
// so a Fonts object must not be used from two threads at once.
int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool FaceInstalled(HDC dc, const std::wstring& face) {
  if (face.empty() || face.size() >= LF_FACESIZE) return false;
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(query.lfFaceName, face.c_str(), LF_FACESIZE);
  bool found = false;
  EnumFontFamiliesExW(dc, &query, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// The faces of the generic families, best first: Windows' own, the
// metric-compatible Liberation faces, then the DejaVu faces every Debian has.
struct Generic {
  std::wstring_view name;
  std::array<const wchar_t*, 3> faces;
};
constexpr Generic kGenerics[] = {
    {L"", {L"Times New Roman", L"Liberation Serif", L"DejaVu Sans"}},  // the default: as browsers' standard font
    {L"serif", {L"Times New Roman", L"Liberation Serif", L"DejaVu Serif"}},
    {L"sans-serif", {L"Arial", L"Liberation Sans", L"DejaVu Sans"}},
    {L"system-ui", {L"Segoe UI", L"Arial", L"DejaVu Sans"}},
    {L"-apple-system", {L"Segoe UI", L"Arial", L"DejaVu Sans"}},
    {L"blinkmacsystemfont", {L"Segoe UI", L"Arial", L"DejaVu Sans"}},
    {L"ui-sans-serif", {L"Segoe UI", L"Arial", L"DejaVu Sans"}},
    {L"monospace", {L"Courier New", L"Liberation Mono", L"DejaVu Sans Mono"}},
    {L"ui-monospace", {L"Consolas", L"Courier New", L"DejaVu Sans Mono"}},
    {L"cursive", {L"Comic Sans MS", L"DejaVu Sans", nullptr}},
    {L"fantasy", {L"Impact", L"DejaVu Sans", nullptr}},
};

// Faces for the characters the chosen face lacks, in the order they are
// tried: Chinese faces (the Sharp Zen Hei draws small sizes with every
// stroke), then faces with broad symbol coverage.
constexpr const wchar_t* kFallbackFaces[] = {
    L"Microsoft YaHei", L"WenQuanYi Zen Hei Sharp", L"SimSun", L"WenQuanYi Zen Hei",
    L"DejaVu Sans",     L"Segoe UI Symbol",         L"Arial Unicode MS",
};

// Zen Hei's plain variant loses strokes at small sizes; its Sharp variant
// draws the same characters with every stroke. A face that is either of them
// under another name (Wine stands one in for SimSun) is drawn as the Sharp.
constexpr const wchar_t* kPlainCjk = L"WenQuanYi Zen Hei";
constexpr const wchar_t* kSharpCjk = L"WenQuanYi Zen Hei Sharp";

// The font file's header table, as GetFontData names it.
constexpr DWORD kHead = DWORD('h') | DWORD('e') << 8 | DWORD('a') << 16 | DWORD('d') << 24;

// What identifies a face's font file: its header's checksum adjustment.
uint32_t FaceIdentity(HDC dc, const std::wstring& face) {
  LOGFONTW logFont{};
  logFont.lfHeight = -16;
  logFont.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(logFont.lfFaceName, face.c_str(), LF_FACESIZE);
  OwnedFont font(CreateFontIndirectW(&logFont));
  SelectGuard select(dc, font.get());
  unsigned char bytes[4] = {0, 0, 0, 0};
  if (GetFontData(dc, kHead, 8, bytes, sizeof(bytes)) != sizeof(bytes)) return 0;
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

std::wstring LowerAscii(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
  return text;
}

// The names of a font-family list, unquoted and trimmed.
std::vector<std::wstring> FamilyNames(const std::string& list) {
  std::vector<std::wstring> names;
  std::wstring wide = Wide(list);
  size_t start = 0;
  while (start <= wide.size()) {
    size_t comma = wide.find(L',', start);
    if (comma == std::wstring::npos) comma = wide.size();
    std::wstring name = wide.substr(start, comma - start);
    auto space = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; };
    while (!name.empty() && space(name.front())) name.erase(name.begin());
    while (!name.empty() && space(name.back())) name.pop_back();
    if (name.size() >= 2 && (name.front() == L'"' || name.front() == L'\'') && name.back() == name.front())
      name = name.substr(1, name.size() - 2);
    if (!name.empty()) names.push_back(std::move(name));
    start = comma + 1;
  }
  return names;
}

constexpr int kProbeSize = 16;  // coverage does not depend on the size

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A line's ascent and descent from the face's own horizontal header, each
// rounded on its own, with the line gap shared out above and below: what
// browsers lay lines out with (GDI's text metrics round their sum instead,
// and come out a pixel shorter at some sizes).
struct LineMetrics {
  bool valid = false;
  int ascent = 0, descent = 0;
};

LineMetrics FaceLineMetrics(HDC dc, int sizePx) {
  auto table = [](char a, char b, char c, char d) { return DWORD(a) | DWORD(b) << 8 | DWORD(c) << 16 | DWORD(d) << 24; };
  unsigned char hhea[10], head[20];
  LineMetrics out;
  if (GetFontData(dc, table('h', 'h', 'e', 'a'), 0, hhea, sizeof(hhea)) != sizeof(hhea) ||
      GetFontData(dc, table('h', 'e', 'a', 'd'), 0, head, sizeof(head)) != sizeof(head))
    return out;
  auto int16 = [](const unsigned char* p) { return int(int16_t(uint16_t(p[0] << 8 | p[1]))); };
  int unitsPerEm = int(uint16_t(head[18] << 8 | head[19]));
  int ascender = int16(hhea + 4), descender = -int16(hhea + 6), lineGap = std::max(0, int16(hhea + 8));
  if (unitsPerEm <= 0 || ascender + descender <= 0) return out;
  auto scaled = [&](int units) { return int(std::lround(double(units) * sizePx / unitsPerEm)); };
  int gap = scaled(lineGap);
  out.ascent = scaled(ascender) + gap / 2;
  out.descent = scaled(descender) + gap - gap / 2;
  out.valid = true;
  return out;
}

// Whether the selected font's file is a bold one, from its own header
// (macStyle's bold bit). GDI's metrics cannot tell: Wine reports the bold
// selection for the bold it makes up of a regular file too. A font without
// the header is taken as bold: GDI's bold is all there is of it.
bool FileIsBold(HDC dc) {
  constexpr DWORD kMacStyle = 44;
  unsigned char style[2];
  if (GetFontData(dc, kHead, kMacStyle, style, sizeof(style)) != sizeof(style)) return true;
  return style[1] & 1;
}

}  // namespace

void Fonts::Steps::Of(const wchar_t* text, int length, int spacing, std::vector<INT>* dx) {
  dx->resize(size_t(length));
  for (int i = 0; i < length; ++i) {
    auto& block = blocks_[text[i] >> 8];
    if (!block) {
      block = std::make_unique<std::array<INT, 256>>();
      const UINT first = UINT(text[i] & 0xFF00);
      SelectGuard select(dc_, font_);
      if (!GetCharWidth32W(dc_, first, first + 255, block->data())) block->fill(0);
    }
    (*dx)[size_t(i)] = (*block)[text[i] & 0xFF] + spacing;
  }
}

Fonts::Fonts() : measureDc_(CreateCompatibleDC(nullptr)) {
  if (FaceInstalled(measureDc_.get(), kSharpCjk)) {
    sharpCjk_ = FaceIndex(kSharpCjk);
    if (FaceInstalled(measureDc_.get(), kPlainCjk)) {
      plainCjk_ = FaceIdentity(measureDc_.get(), kPlainCjk);
      sharpCjkIdentity_ = FaceIdentity(measureDc_.get(), kSharpCjk);
    }
  }
  for (const wchar_t* face : kFallbackFaces)
    if (FaceInstalled(measureDc_.get(), face)) {
      int index = FaceIndex(face);
      if (std::find(fallbacks_.begin(), fallbacks_.end(), index) == fallbacks_.end()) fallbacks_.push_back(index);
    }
}

int Fonts::FaceIndex(const std::wstring& requested) {
  std::wstring name = requested;
  if (plainCjk_ && name != kSharpCjk) {
    uint32_t identity = FaceIdentity(measureDc_.get(), name);
    if (identity == plainCjk_ || identity == sharpCjkIdentity_) name = kSharpCjk;
  }
  for (size_t i = 0; i < faces_.size(); ++i)
    if (faces_[i].name == name) return int(i);
  Face face;
  face.name = name;
  face.known.assign(0x10000 / 8, 0);
  face.has.assign(0x10000 / 8, 0);
  faces_.push_back(std::move(face));
  return int(faces_.size() - 1);
}

// The first installed face of the family list, the default family's when
// it names none.
int Fonts::PrimaryFaceIndex(uint16_t family) {
  auto found = primaryOf_.find(family);
  if (found != primaryOf_.end()) return found->second;
  std::vector<std::wstring> names = FamilyNames(FontFamilyList(family));
  names.push_back(L"");  // the default family last
  int face = -1;
  for (const std::wstring& name : names) {
    std::wstring lower = LowerAscii(name);
    const Generic* generic = nullptr;
    for (const Generic& g : kGenerics)
      if (g.name == lower) generic = &g;
    if (generic) {
      for (const wchar_t* candidate : generic->faces)
        if (candidate && FaceInstalled(measureDc_.get(), candidate)) {
          face = FaceIndex(candidate);
          break;
        }
    } else if (FaceInstalled(measureDc_.get(), name)) {
      face = FaceIndex(name);
    }
    if (face >= 0) break;
  }
  if (face < 0) face = FaceIndex(L"Arial");  // whatever the system makes of it
  primaryOf_.emplace(family, face);
  return face;
}

Fonts::Entry& Fonts::EntryFor(int face, const FontSpec& font) {
  const int size = std::clamp(font.sizePx, 1, 2000);
  const uint64_t key = uint64_t(face) << 32 | uint64_t(size) << 2 | uint64_t(font.bold) << 1 | uint64_t(font.italic);
  if (auto found = entryOf_.find(key); found != entryOf_.end()) return *found->second;
  LOGFONTW logFont{};
  logFont.lfHeight = -size;
  logFont.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  logFont.lfItalic = font.italic;
  logFont.lfCharSet = DEFAULT_CHARSET;
  logFont.lfQuality = ANTIALIASED_QUALITY;
  lstrcpynW(logFont.lfFaceName, faces_[size_t(face)].name.c_str(), LF_FACESIZE);
  Entry entry;
  entry.face = face;
  entry.sizePx = size;
  entry.bold = font.bold;
  entry.italic = font.italic;
  entry.font.reset(CreateFontIndirectW(&logFont));
  TEXTMETRICW metrics{};
  LineMetrics line;
  bool boldFace = true;
  {
    SelectGuard select(measureDc_.get(), entry.font.get());
    GetTextMetricsW(measureDc_.get(), &metrics);
    line = FaceLineMetrics(measureDc_.get(), size);
    if (font.bold) boldFace = FileIsBold(measureDc_.get());
  }
  if (!boldFace) {
    logFont.lfWeight = FW_NORMAL;
    entry.regular.reset(CreateFontIndirectW(&logFont));
  }
  if (line.valid) {
    entry.ascent = line.ascent;
    entry.descent = line.descent;
  } else {
    entry.ascent = metrics.tmAscent;
    entry.descent = std::max<int>(0, metrics.tmDescent + metrics.tmExternalLeading);
  }
  if (entry.ascent + entry.descent <= 0) entry.descent = 1;
  entry.averageWidth = metrics.tmAveCharWidth;
  entry.maxWidth = metrics.tmMaxCharWidth;
  if (face == sharpCjk_)
    entry.steps = std::make_unique<Steps>(measureDc_.get(), entry.regular ? entry.regular.get() : entry.font.get());
  entries_.push_back(std::move(entry));
  entryOf_.emplace(key, &entries_.back());
  return entries_.back();
}

bool Fonts::FaceHas(int face, wchar_t unit) {
  const Face& f = faces_[size_t(face)];
  return f.has[unit / 8] & (1 << (unit % 8));
}

void Fonts::FacesOf(const std::wstring& wide, int primary, std::vector<int>* faces) {
  faces->assign(wide.size(), primary);
  // Which faces hold which characters is asked of GDI once per face and
  // character, for all the characters of the text not asked about before.
  auto learn = [&](int face, const std::vector<size_t>& positions) {
    Face& f = faces_[size_t(face)];
    std::wstring units;
    for (size_t position : positions) {
      wchar_t unit = wide[position];
      if (!(f.known[unit / 8] & (1 << (unit % 8)))) units += unit;
    }
    if (units.empty()) return;
    std::vector<WORD> glyphs(units.size());
    FontSpec probe;
    probe.sizePx = kProbeSize;
    Entry& entry = EntryFor(face, probe);
    {
      SelectGuard select(measureDc_.get(), entry.font.get());
      if (GetGlyphIndicesW(measureDc_.get(), units.data(), int(units.size()), glyphs.data(),
                           GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        std::fill(glyphs.begin(), glyphs.end(), WORD(0));
    }
    for (size_t i = 0; i < units.size(); ++i) {
      wchar_t unit = units[i];
      f.known[unit / 8] |= uint8_t(1 << (unit % 8));
      if (glyphs[i] != 0xFFFF) f.has[unit / 8] |= uint8_t(1 << (unit % 8));
    }
  };
  std::vector<size_t> missing;
  for (size_t i = 0; i < wide.size(); ++i) {
    wchar_t unit = wide[i];
    if (unit < 0x80 || (unit >= 0xD800 && unit < 0xE000)) continue;  // ASCII and surrogates: the face's own
    missing.push_back(i);
  }
  if (missing.empty()) return;
  learn(primary, missing);
  std::erase_if(missing, [&](size_t i) { return FaceHas(primary, wide[i]); });
  for (int fallback : fallbacks_) {
    if (missing.empty()) break;
    if (fallback == primary) continue;
    learn(fallback, missing);
    std::erase_if(missing, [&](size_t i) {
      if (!FaceHas(fallback, wide[i])) return false;
      (*faces)[i] = fallback;
      return true;
    });
  }
}

void Fonts::Shape(std::string_view utf8, const FontSpec& font, std::wstring* wide, std::vector<Run>* runs,
                  bool measureLast) {
  wide->clear();
  runs->clear();
  AppendWide(*wide, utf8);
  for (wchar_t& unit : *wide)
    if (unit == 0x00A0) unit = L' ';
  const int primary = PrimaryFaceIndex(font.family);
  if (IsAscii(utf8)) unitFaces_.assign(wide->size(), primary);  // the face's own, all of it
  else FacesOf(*wide, primary, &unitFaces_);
  int x = 0;
  for (size_t begin = 0; begin < wide->size();) {
    size_t end = begin + 1;
    while (end < wide->size() && unitFaces_[end] == unitFaces_[begin]) ++end;
    Entry& entry = EntryFor(unitFaces_[begin], font);
    HFONT measured = entry.regular ? entry.regular.get() : entry.font.get();
    SIZE size{};
    if (measureLast || end < wide->size()) {
      // Runs come again and again (words of one script between another's):
      // their widths are kept, up to a bound, when no spacing is added.
      constexpr size_t kLongestRun = 256, kCachedUnits = 1 << 18;
      const std::wstring_view piece(wide->data() + begin, end - begin);
      const bool keep = font.letterSpacing == 0 && piece.size() <= kLongestRun;
      auto found = keep ? entry.runWidths.find(piece) : entry.runWidths.end();
      if (found != entry.runWidths.end()) {
        size.cx = found->second;
      } else {
        SelectGuard select(measureDc_.get(), measured);
        if (font.letterSpacing) SetTextCharacterExtra(measureDc_.get(), font.letterSpacing);
        GetTextExtentPoint32W(measureDc_.get(), piece.data(), int(piece.size()), &size);
        if (font.letterSpacing) SetTextCharacterExtra(measureDc_.get(), 0);
        if (keep) {
          if (entry.cachedRuns + piece.size() > kCachedUnits) {
            entry.runWidths.clear();
            entry.cachedRuns = 0;
          }
          entry.runWidths.emplace(piece, size.cx);
          entry.cachedRuns += piece.size();
        }
      }
    }
    runs->push_back(
        Run{entry.font.get(), begin, end, x, entry.ascent, entry.descent, entry.regular.get(), entry.steps.get()});
    x += size.cx;
    begin = end;
  }
  // The end of the last run, for Width.
  runs->push_back(Run{nullptr, wide->size(), wide->size(), x, 0, 0, nullptr, nullptr});
}

Fonts::Entry& Fonts::PrimaryEntry(const FontSpec& font) {
  // Layout measures word after word in one font: the last one is kept at hand.
  if (!lastPrimary_ || !(font == lastSpec_)) {
    lastPrimary_ = &EntryFor(PrimaryFaceIndex(font.family), font);
    lastSpec_ = font;
  }
  return *lastPrimary_;
}

int Fonts::Width(std::string_view utf8, const FontSpec& font) {
  if (utf8.empty()) return 0;
  // Words and lines alike, up to a bound on what the cache holds.
  constexpr size_t kLongestRun = 4096;
  constexpr size_t kCacheBytes = 1 << 20;
  const bool cached = font.letterSpacing == 0 && utf8.size() <= kLongestRun;
  if (cached) {
    Entry& entry = PrimaryEntry(font);
    if (auto found = entry.widths.find(utf8); found != entry.widths.end()) return found->second;
  }
  Shape(utf8, font, &scratch_, &runs_);
  int width = runs_.back().x;
  if (cached) {
    Entry& entry = PrimaryEntry(font);
    if (entry.cachedBytes + utf8.size() > kCacheBytes) {
      entry.widths.clear();
      entry.cachedBytes = 0;
    }
    entry.widths.emplace(utf8, width);
    entry.cachedBytes += utf8.size();
  }
  return width;
}

int Fonts::Ascent(const FontSpec& font) { return PrimaryEntry(font).ascent; }

int Fonts::LineHeight(const FontSpec& font) {
  Entry& entry = PrimaryEntry(font);
  return std::max(1, entry.ascent + entry.descent);
}

void Fonts::CharWidths(const FontSpec& font, int* average, int* widest) {
  const Entry& entry = PrimaryEntry(font);
  *average = entry.averageWidth > 0 ? entry.averageWidth : Width("0", font);
  *widest = std::max(*average, entry.maxWidth);
}

void Fonts::TextExtents(std::string_view utf8, const FontSpec& font, int* ascent, int* descent) {
  const Entry& own = PrimaryEntry(font);
  *ascent = own.ascent;
  *descent = own.descent;
  if (IsAscii(utf8)) return;  // all of it in the face's own
  const int primary = own.face;
  auto include = [&](int face) {
    if (face == primary) return;
    const Entry& other = EntryFor(face, font);
    *ascent = std::max(*ascent, other.ascent);
    *descent = std::max(*descent, other.descent);
  };
  // From what is known of the faces already: nothing to ask GDI, nothing made.
  auto known = [&](int face, char32_t unit) {
    return (faces_[size_t(face)].known[unit / 8] & (1 << (unit % 8))) != 0;
  };
  bool unknown = false;
  int last = primary;
  for (size_t i = 0; i < utf8.size() && !unknown;) {
    char32_t codePoint = Utf8Next(utf8, i);
    if (codePoint < 0x80 || codePoint > 0xFFFF || (codePoint >= 0xD800 && codePoint < 0xE000)) continue;
    if (codePoint == 0x00A0) continue;  // drawn as a space
    if (!known(primary, codePoint)) {
      unknown = true;
    } else if (!FaceHas(primary, wchar_t(codePoint))) {
      int face = primary;
      for (int fallback : fallbacks_) {
        if (fallback == primary) continue;
        if (!known(fallback, codePoint)) {
          unknown = true;
          break;
        }
        if (FaceHas(fallback, wchar_t(codePoint))) {
          face = fallback;
          break;
        }
      }
      if (face != last) include(last = face);
    }
  }
  if (!unknown) return;
  scratch_.clear();
  AppendWide(scratch_, utf8);
  FacesOf(scratch_, primary, &unitFaces_);
  for (int face : unitFaces_) include(face);
}

std::wstring Fonts::PrimaryFace(const FontSpec& font) { return faces_[size_t(PrimaryFaceIndex(font.family))].name; }

Fonts& SharedFonts() {
  static Fonts fonts;
  return fonts;
}

}  // namespace standin
