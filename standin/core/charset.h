// Character sets of the stand-in engine's portable core: finding a document's
// charset, decoding its bytes to UTF-8 (the core's text everywhere), and the
// UTF-8 <-> UTF-16 conversions used at the C interface's wide-string boundary.
//
// Supported charsets: UTF-8; GBK (labels gbk, gb2312, gb18030, cp936, ...:
// all decoded as GBK / code page 936, GB18030 four-byte sequences give
// U+FFFD); windows-1252 (labels iso-8859-1, latin1, us-ascii, ...). Every
// other label is unknown and falls back to UTF-8. Decoders never fail:
// invalid or truncated sequences become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace standin {

// Canonical charset names returned by the functions below.
inline constexpr std::string_view kUtf8 = "UTF-8";
inline constexpr std::string_view kGbk = "GBK";
inline constexpr std::string_view kWindows1252 = "windows-1252";

// The canonical name for a charset label (case-insensitive, surrounding
// white space and quotes ignored), or "" when the label is unknown.
std::string CanonicalCharset(std::string_view label);

// The charset parameter of a Content-Type value ("text/html; charset=gbk"),
// canonical, or "" when there is none or it is unknown.
std::string CharsetFromContentType(std::string_view contentType);

// The HTML prescan of the first 1024 bytes: <meta charset=...> or
// <meta http-equiv="Content-Type" content="...charset=...">. Canonical or "".
// A UTF-16 declaration reads as UTF-8 (as the HTML standard says).
std::string PrescanMetaCharset(std::string_view bytes);

// The document's charset, canonical and never empty. Order: a UTF-8 byte
// order mark (it always wins, as in browsers), the Content-Type header's
// charset, the meta prescan, else UTF-8.
std::string DetectCharset(std::string_view bytes, std::string_view contentTypeHeader);

// Decodes a document: DetectCharset, then DecodeWithCharset.
std::string DecodeToUtf8(std::string_view bytes, std::string_view contentTypeHeader);

// Decodes bytes in a known charset (label or canonical name; unknown = UTF-8).
// A leading UTF-8 BOM is dropped when decoding UTF-8.
std::string DecodeWithCharset(std::string_view bytes, std::string_view charset);

// Single decoders. DecodeUtf8 also serves as "make this valid UTF-8".
std::string DecodeUtf8(std::string_view bytes);
std::string DecodeGbk(std::string_view bytes);
std::string DecodeWindows1252(std::string_view bytes);

// Encodes UTF-8 text to GBK (form submission of GBK pages); characters GBK
// lacks become "&#N;" as browsers do in forms.
std::string EncodeGbk(std::string_view utf8);

// The code point windows-1252 gives a byte 0x80..0x9F, the range where it is
// not Latin-1 (HTML reads numeric character references there the same way).
char32_t Windows1252C1(unsigned char byte);

// Decodes the UTF-8 sequence at text[pos] and moves pos past it; an invalid
// one (its maximal subpart) gives U+FFFD. pos must be before the end.
char32_t NextUtf8(std::string_view text, size_t& pos);

// Appends the UTF-8 form of a code point (invalid ones -> U+FFFD).
void AppendUtf8(std::string& out, char32_t codePoint);

// UTF-8 <-> UTF-16. Invalid UTF-8 and lone surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace standin
