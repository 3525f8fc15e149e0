// GDI fonts and text measurement.
#include "platform/fonts.h"

#include <algorithm>

#include "platform/text.h"

namespace standin {
namespace {

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool FaceInstalled(HDC dc, const wchar_t* face) {
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(query.lfFaceName, face, LF_FACESIZE);
  bool found = false;
  EnumFontFamiliesExW(dc, &query, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

// Faces that show both Latin and Chinese text, best first: Windows' own, then
// the one Wine finds on Debian (fonts-wqy-zenhei).
constexpr const wchar_t* kFaces[] = {L"Microsoft YaHei", L"WenQuanYi Zen Hei", L"SimSun", L"NSimSun", L"Tahoma"};

}  // namespace

Fonts::Fonts() : measureDc_(CreateCompatibleDC(nullptr)) {
  for (const wchar_t* face : kFaces)
    if (FaceInstalled(measureDc_.get(), face)) {
      face_ = face;
      break;
    }
}

Fonts::Entry& Fonts::Find(const FontSpec& font) {
  for (Entry& entry : entries_)
    if (entry.fontSpec == font) return entry;
  LOGFONTW logFont{};
  logFont.lfHeight = -std::clamp(font.sizePx, 1, 2000);
  logFont.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
  logFont.lfItalic = font.italic;
  logFont.lfCharSet = DEFAULT_CHARSET;
  logFont.lfQuality = ANTIALIASED_QUALITY;
  lstrcpynW(logFont.lfFaceName, face_.c_str(), LF_FACESIZE);
  Entry entry;
  entry.fontSpec = font;
  entry.font.reset(CreateFontIndirectW(&logFont));
  TEXTMETRICW metrics{};
  {
    SelectGuard select(measureDc_.get(), entry.font.get());
    GetTextMetricsW(measureDc_.get(), &metrics);
  }
  entry.ascent = metrics.tmAscent;
  entry.lineHeight = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
  entries_.push_back(std::move(entry));
  return entries_.back();
}

HFONT Fonts::Get(const FontSpec& font) { return Find(font).font.get(); }

int Fonts::Width(std::string_view utf8, const FontSpec& font) {
  if (utf8.empty()) return 0;
  Entry& entry = Find(font);
  // Words and lines alike, up to a bound on what the cache holds.
  constexpr size_t kLongestRun = 4096;
  constexpr size_t kCacheBytes = 1 << 20;
  if (auto found = entry.widths.find(utf8); found != entry.widths.end()) return found->second;
  scratch_.clear();
  AppendWide(scratch_, utf8);
  SelectGuard select(measureDc_.get(), entry.font.get());
  SIZE size{};
  GetTextExtentPoint32W(measureDc_.get(), scratch_.data(), static_cast<int>(scratch_.size()), &size);
  if (utf8.size() <= kLongestRun) {
    if (entry.cachedBytes + utf8.size() > kCacheBytes) {
      entry.widths.clear();
      entry.cachedBytes = 0;
    }
    entry.widths.emplace(utf8, size.cx);
    entry.cachedBytes += utf8.size();
  }
  return size.cx;
}

int Fonts::Ascent(const FontSpec& font) { return Find(font).ascent; }

int Fonts::LineHeight(const FontSpec& font) { return Find(font).lineHeight; }

Fonts& SharedFonts() {
  static Fonts fonts;
  return fonts;
}

}  // namespace standin
