// Charset detection and decoding; see charset.h.
#include "charset.h"

#include <cstdint>
#include <memory>

#include "ascii.h"

namespace standin {
namespace {

#include "gbk_table.inc"

// Stands in for whatever the decoders cannot read, so bad input shows up in the output instead of
// stopping the decoding.
constexpr char32_t kReplacement = 0xFFFD;

// After "charset" in a Content-Type or meta content value: "= value".
std::string ExtractCharsetParameter(std::string_view text) {
  // Returns the raw label, which callers pass on to CanonicalCharset. A "charset" with no '='
  // after it is skipped and the search goes on behind it: in "charset charset=gbk" the first match
  // fails at the 'c' of the second word, pos becomes 7, and the match at 8 yields "gbk".
  size_t pos = 0;
  while (pos < text.size()) {
    size_t found = std::string_view::npos;
    for (size_t i = pos; i + 7 <= text.size(); ++i)
      if (StartsWithIgnoringAsciiCase(text.substr(i), "charset")) { found = i; break; }
    if (found == std::string_view::npos) return "";
    size_t i = found + 7;
    while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    if (i >= text.size() || text[i] != '=') { pos = found + 7; continue; }
    ++i;
    while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    if (i >= text.size()) return "";
    if (text[i] == '"' || text[i] == '\'') {
      char q = text[i++];
      size_t end = text.find(q, i);
      // An opening quote that is never closed voids the value; no unquoted reading is tried.
      if (end == std::string_view::npos) return "";
      return std::string(text.substr(i, end - i));
    }
    size_t end = i;
    while (end < text.size() && !IsAsciiSpace(text[end]) && text[end] != ';') ++end;
    return std::string(text.substr(i, end - i));
  }
  return "";
}

// Indexed by byte - 0x80. Bytes without a printable character map to the control code of the same
// number, such as 0x81 to U+0081, so no entry is 0 or U+FFFD.
const uint16_t kWin1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// Takes the lead byte, then the continuation bytes it calls for, adding six bits for each. E2 82
// AC starts with cp = 2, becomes 0x82 and then 0x20AC. At least one byte is consumed on every
// call, so loops that run until the end of the text terminate.
char32_t NextUtf8(std::string_view text, size_t& pos) {
  unsigned char b = static_cast<unsigned char>(text[pos++]);
  if (b < 0x80) return b;
  int need;
  char32_t cp;
  // The range allowed for the next byte. Four lead bytes narrow it for the first continuation
  // byte: E0 and F0 to shut out overlong forms, ED to shut out surrogates, F4 to shut out values
  // above U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) { need = 1; cp = b & 0x1F; }
  else if (b >= 0xE0 && b <= 0xEF) {
    need = 2; cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3; cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    // A stray continuation byte or an impossible lead (80..C1, F5..FF) costs just itself.
    return kReplacement;
  }
  for (int k = 0; k < need; ++k) {
    if (pos >= text.size()) return kReplacement;
    unsigned char c = static_cast<unsigned char>(text[pos]);
    // pos stays on the offending byte, which the next call reads afresh: C3 41 gives U+FFFD and
    // then 'A'. Stepping over it would swallow a good character.
    if (c < lo || c > hi) return kReplacement;
    // Only the first continuation byte has a narrowed range.
    lo = 0x80; hi = 0xBF;
    cp = (cp << 6) | (c & 0x3F);
    ++pos;
  }
  return cp;
}

// The byte must lie in 0x80..0x9F, as nothing checks the index here; DecodeWindows1252 tests the
// range before it calls.
char32_t Windows1252C1(unsigned char byte) { return kWin1252High[byte - 0x80]; }

void AppendUtf8(std::string& out, char32_t cp) {
  // Done before the length is chosen, so the branches below see only encodable values and the
  // three-byte form never carries a surrogate.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    // The lead byte holds the top bits and each following byte six more: U+00E9 gives C3 (0xC0 |
    // 3) and A9 (0x80 | 0x29).
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// The canonical names are themselves in the lists once lowercased, so a result may be passed in
// again unchanged; DecodeWithCharset relies on this to accept labels and canonical names alike.
std::string CanonicalCharset(std::string_view label) {
  while (!label.empty() && (IsAsciiSpace(label.front()) || label.front() == '"' || label.front() == '\''))
    label.remove_prefix(1);
  while (!label.empty() && (IsAsciiSpace(label.back()) || label.back() == '"' || label.back() == '\''))
    label.remove_suffix(1);
  std::string l = AsciiLower(label);
  static const char* const utf8[] = {"utf-8", "utf8", "unicode-1-1-utf-8", "x-unicode20utf8",
                                     "unicode20utf8",
                                     // UTF-16 declarations in a byte stream mean UTF-8 here.
                                     "utf-16", "utf-16le", "utf-16be", "unicode"};
  static const char* const gbk[] = {"gbk",         "gb2312",     "gb_2312",     "gb_2312-80",
                                    "gb18030",     "chinese",    "csgb2312",    "csiso58gb231280",
                                    "iso-ir-58",   "x-gbk",      "cp936",       "windows-936",
                                    "ms936",       "euc-cn",     "x-euc-cn",    "gb2312-80"};
  static const char* const latin[] = {"windows-1252", "iso-8859-1", "iso8859-1", "latin1",
                                      "l1",           "us-ascii",   "ascii",     "cp1252",
                                      "x-cp1252",     "iso_8859-1", "cp819",     "ibm819",
                                      "iso-ir-100",   "ansi_x3.4-1968", "csisolatin1"};
  for (const char* n : utf8) if (l == n) return std::string(kUtf8);
  for (const char* n : gbk) if (l == n) return std::string(kGbk);
  for (const char* n : latin) if (l == n) return std::string(kWindows1252);
  return "";
}

std::string CharsetFromContentType(std::string_view contentType) {
  size_t semi = contentType.find(';');
  // The search starts behind the first ';', so a bare "charset=gbk" with no media type before it
  // gives "".
  if (semi == std::string_view::npos) return "";
  return CanonicalCharset(ExtractCharsetParameter(contentType.substr(semi + 1)));
}

std::string PrescanMetaCharset(std::string_view bytes) {
  // All the scanning below stays inside this view, so a tag or comment cut off at the limit ends
  // there.
  std::string_view s = bytes.substr(0, 1024);
  size_t i = 0;
  const size_t n = s.size();
  // Reads one attribute at i (prescan's "get an attribute"); false at '>' or end.
  auto getAttribute = [&](std::string& name, std::string& value) -> bool {
    name.clear();
    value.clear();
    while (i < n && (IsAsciiSpace(s[i]) || s[i] == '/')) ++i;
    if (i >= n || s[i] == '>') return false;
    while (i < n) {
      char c = s[i];
      // An '=' in first place belongs to the name, which also guarantees that the loop moves
      // forward.
      if (c == '=' && !name.empty()) break;
      if (IsAsciiSpace(c) || c == '/' || c == '>') break;
      name += AsciiLower(c);
      ++i;
    }
    while (i < n && IsAsciiSpace(s[i])) ++i;
    // An attribute without a value, with i already at whatever follows it.
    if (i >= n || s[i] != '=') return true;
    ++i;
    while (i < n && IsAsciiSpace(s[i])) ++i;
    if (i >= n) return true;
    if (s[i] == '"' || s[i] == '\'') {
      char q = s[i++];
      while (i < n && s[i] != q) value += AsciiLower(s[i++]);
      if (i < n) ++i;
      return true;
    }
    while (i < n && !IsAsciiSpace(s[i]) && s[i] != '>') value += AsciiLower(s[i++]);
    return true;
  };
  std::string name, value;
  while (i < n) {
    if (s.compare(i, 4, "<!--") == 0) {
      // Searching from i + 2 lets the opening dashes serve as the closing ones, so "<!-->" is a
      // complete comment.
      size_t end = s.find("-->", i + 2);
      if (end == std::string_view::npos) return "";
      i = end + 3;
    } else if (StartsWithIgnoringAsciiCase(s.substr(i), "<meta") && i + 5 < n &&
               (IsAsciiSpace(s[i + 5]) || s[i + 5] == '/')) {
      i += 5;
      // needPragma is set when the charset came from content, which counts only beside
      // http-equiv="content-type". The seen flags make the first of several equal attributes win.
      bool gotPragma = false, needPragma = false, seenHttpEquiv = false, seenContent = false,
           seenCharset = false;
      std::string charset;
      bool needPragmaSet = false;
      while (getAttribute(name, value)) {
        if (name == "http-equiv" && !seenHttpEquiv) {
          seenHttpEquiv = true;
          if (value == "content-type") gotPragma = true;
        } else if (name == "content" && !seenContent) {
          seenContent = true;
          if (charset.empty()) {
            std::string c = ExtractCharsetParameter(value);
            if (!c.empty()) { charset = c; needPragma = true; needPragmaSet = true; }
          }
        } else if (name == "charset" && !seenCharset) {
          seenCharset = true;
          // A charset attribute replaces one found in content, whichever comes first, and needs no
          // http-equiv.
          charset = value;
          needPragma = false;
          needPragmaSet = true;
        }
      }
      if (needPragmaSet && !charset.empty() && (!needPragma || gotPragma)) {
        std::string c = CanonicalCharset(charset);
        // An unknown label does not end the scan; a later meta tag may still name a known one.
        if (!c.empty()) return c;
      }
    } else if (i + 1 < n && s[i] == '<' &&
               (IsAsciiAlpha(s[i + 1]) || (s[i + 1] == '/' && i + 2 < n && IsAsciiAlpha(s[i + 2])))) {
      // Some other tag: skip its name and attributes.
      i += 1;
      while (i < n && !IsAsciiSpace(s[i]) && s[i] != '>') ++i;
      // Attributes are read properly rather than searching for '>', so a '>' or "<meta" inside a
      // quoted value is not taken for markup.
      while (getAttribute(name, value)) {}
      if (i < n) ++i;
    } else if (i + 1 < n && s[i] == '<' && (s[i + 1] == '!' || s[i + 1] == '/' || s[i + 1] == '?')) {
      // Declarations, processing instructions and odd end tags run to the next '>', with no regard
      // for quotes.
      size_t end = s.find('>', i + 2);
      if (end == std::string_view::npos) return "";
      i = end + 1;
    } else {
      ++i;
    }
  }
  return "";
}

std::string DetectCharset(std::string_view bytes, std::string_view contentTypeHeader) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(kUtf8);
  std::string c = CharsetFromContentType(contentTypeHeader);
  // A header that names an unknown charset counts as none, and the prescan gets its turn.
  if (!c.empty()) return c;
  c = PrescanMetaCharset(bytes);
  if (!c.empty()) return c;
  return std::string(kUtf8);
}

std::string DecodeToUtf8(std::string_view bytes, std::string_view contentTypeHeader) {
  return DecodeWithCharset(bytes, DetectCharset(bytes, contentTypeHeader));
}

std::string DecodeWithCharset(std::string_view bytes, std::string_view charset) {
  std::string c = CanonicalCharset(charset);
  if (c == kGbk) return DecodeGbk(bytes);
  if (c == kWindows1252) return DecodeWindows1252(bytes);
  // Reached for UTF-8 and for unknown labels, whose canonical name is "". Left in place, the mark
  // would decode to U+FEFF at the start of the text.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return DecodeUtf8(bytes);
}

std::string DecodeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // Fast path for ASCII runs.
    if (static_cast<unsigned char>(text[i]) < 0x80) { out += text[i++]; continue; }
    // Valid sequences come out byte for byte as they went in. A bad one becomes the three bytes of
    // U+FFFD, so the output can outgrow the reserved size.
    AppendUtf8(out, NextUtf8(text, i));
  }
  return out;
}

std::string DecodeGbk(std::string_view text) {
  std::string out;
  // A two-byte pair usually becomes three bytes of UTF-8, hence half as much again.
  out.reserve(text.size() + text.size() / 2);
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) { out += char(b); ++i; continue; }
    // The euro sign as a single byte; EncodeGbk writes it the same way.
    if (b == 0x80) { AppendUtf8(out, 0x20AC); ++i; continue; }
    if (b == 0xFF) { AppendUtf8(out, kReplacement); ++i; continue; }
    // A lead byte at the very end has no trail to pair with.
    if (i + 1 >= text.size()) { AppendUtf8(out, kReplacement); ++i; continue; }
    unsigned char t = static_cast<unsigned char>(text[i + 1]);
    if (t >= 0x30 && t <= 0x39) {
      // GB18030 four-byte sequence: not supported, one U+FFFD for the sequence.
      if (i + 3 < text.size() && static_cast<unsigned char>(text[i + 2]) >= 0x81 &&
          static_cast<unsigned char>(text[i + 2]) <= 0xFE &&
          static_cast<unsigned char>(text[i + 3]) >= 0x30 && static_cast<unsigned char>(text[i + 3]) <= 0x39) {
        AppendUtf8(out, kReplacement);
        i += 4;
        continue;
      }
      // No full four-byte sequence: only the lead is replaced, and the digit is read next as plain
      // ASCII.
      AppendUtf8(out, kReplacement);
      ++i;
      continue;
    }
    if (t < 0x40 || t == 0x7F || t == 0xFF) {
      // Invalid trail: the lead alone is an error; an ASCII trail is kept.
      AppendUtf8(out, kReplacement);
      // Moving by one keeps the trail: B0 3C gives U+FFFD and '<', so a broken character cannot
      // eat the start of a tag.
      ++i;
      continue;
    }
    // Rows are leads from 0x81, each with 191 columns for trails 0x40..0xFE. B0 A1 reads entry 47
    // * 191 + 97 = 9074. The checks above keep both bytes in range; an entry of 0 means no
    // character.
    uint16_t u = kGbkTable[(b - 0x81) * 191 + (t - 0x40)];
    AppendUtf8(out, u ? u : kReplacement);
    i += 2;
  }
  return out;
}

std::string DecodeWindows1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // ASCII is copied, 0x80..0x9F goes through the table, and from 0xA0 up the byte equals its
    // code point.
    unsigned char b = static_cast<unsigned char>(ch);
    if (b < 0x80) out += ch;
    else if (b < 0xA0) AppendUtf8(out, Windows1252C1(b));
    else AppendUtf8(out, b);
  }
  return out;
}

std::string EncodeGbk(std::string_view utf8) {
  // Reverse table, built once: UTF-16 unit -> GBK pair (lead << 8 | trail).
  static const std::unique_ptr<uint16_t[]> reverse = [] {
    std::unique_ptr<uint16_t[]> r(new uint16_t[0x10000]());
    for (int lead = 0x81; lead <= 0xFE; ++lead)
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        uint16_t u = kGbkTable[(lead - 0x81) * 191 + (trail - 0x40)];
        // Where several pairs decode to the same character, the lowest one is kept, since the
        // loops run upwards.
        if (u && !r[u]) r[u] = uint16_t(lead << 8 | trail);
      }
    // Replaces any pair for the euro sign. Real pairs start at 0x8140, so the value 0x80 can only
    // mean this single byte.
    r[0x20AC] = 0x80;
    return r;
  }();
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = NextUtf8(utf8, i);
    if (cp < 0x80) { out += char(cp); continue; }
    // The table ends at U+FFFF. Anything above gets 0 and so a numeric reference: U+1F600 becomes
    // "&#128512;".
    uint16_t g = cp <= 0xFFFF ? reverse[cp] : 0;
    if (g == 0x80) out += char(0x80);
    else if (g) { out += char(g >> 8); out += char(g & 0xFF); }
    else out += "&#" + std::to_string(uint32_t(cp)) + ";";
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = NextUtf8(text, i);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // U+1F600 less 0x10000 is 0xF600: its top ten bits 0x3D give D83D, its low ten bits 0x200
      // give DE00. NextUtf8 never returns a surrogate, so the single-unit branch cannot emit one.
      out += char16_t(0xD800 + (cp >> 10));
      out += char16_t(0xDC00 + (cp & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // The reverse of the split in Utf8ToUtf16; the extra step past the low half keeps it from
      // being read as a lone surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace standin
