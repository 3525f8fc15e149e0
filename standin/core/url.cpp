// URL parsing and resolution; see url.h.
#include "url.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "ascii.h"
#include "charset.h"

namespace standin {
namespace {

const char kHex[] = "0123456789ABCDEF";
void AppendEscape(std::string& out, unsigned char b) {
  out += '%';
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

// --- Percent-encoding -------------------------------------------------------

// The sets of bytes that are percent-encoded in each part of a URL. Each set
// holds the one before it: C0 controls and non-ASCII bytes are encoded
// everywhere.
enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

bool InSet(unsigned char byte, EncodeSet set) {
  if (byte < 0x20 || byte > 0x7E) return true;
  auto any = [byte](std::string_view chars) { return chars.find(char(byte)) != std::string_view::npos; };
  switch (set) {
    case EncodeSet::C0Control: return false;
    case EncodeSet::Fragment: return any(" \"<>`");
    case EncodeSet::Query: return any(" \"#<>");
    case EncodeSet::SpecialQuery: return any(" \"#<>'");
    case EncodeSet::Path: return any(" \"#<>?^`{}");
    case EncodeSet::Userinfo: return any(" \"#<>?^`{}/:;=@[\\]|");
  }
  return false;
}

void AppendEncoded(std::string& out, char ch, EncodeSet set) {
  unsigned char byte = static_cast<unsigned char>(ch);
  if (InSet(byte, set)) AppendEscape(out, byte);
  else out += ch;
}

std::string Encoded(std::string_view text, EncodeSet set) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) AppendEncoded(out, ch, set);
  return out;
}

// --- Schemes ----------------------------------------------------------------

struct SpecialScheme {
  std::string_view name;
  int defaultPort;
};
constexpr SpecialScheme kSpecialSchemes[] = {
    {"ftp", 21}, {"file", -1}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
};

const SpecialScheme* FindSpecial(std::string_view scheme) {
  for (const SpecialScheme& s : kSpecialSchemes)
    if (s.name == scheme) return &s;
  return nullptr;
}

int DefaultPort(std::string_view scheme) {
  const SpecialScheme* s = FindSpecial(scheme);
  return s ? s->defaultPort : -1;
}

// Trims C0 controls and spaces at both ends, removes tabs and newlines.
std::string Clean(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (char ch : text)
    if (ch != '\t' && ch != '\n' && ch != '\r') out += ch;
  return out;
}

// The length of a valid scheme at the start of s (before ':'), or 0.
size_t SchemeLength(std::string_view text) {
  if (text.empty() || !IsAsciiAlpha(text[0])) return 0;
  size_t i = 1;
  while (i < text.size() && (IsAsciiAlnum(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.')) ++i;
  return (i < text.size() && text[i] == ':') ? i : 0;
}

// "C:" or "C|" (normalized: only "C:").
bool IsDriveLetter(std::string_view text, bool normalized = false) {
  return text.size() == 2 && IsAsciiAlpha(text[0]) && (text[1] == ':' || (!normalized && text[1] == '|'));
}

// Whether s starts with a drive letter that is all of s or followed by / \ ? #.
bool StartsWithDriveLetter(std::string_view text) {
  return text.size() >= 2 && IsDriveLetter(text.substr(0, 2)) &&
         (text.size() == 2 || text[2] == '/' || text[2] == '\\' || text[2] == '?' || text[2] == '#');
}

// --- Hosts ------------------------------------------------------------------

bool IsForbiddenHostByte(char ch) {
  return ch == '\0' || ch == '\t' || ch == '\n' || ch == '\r' ||
         std::string_view(" #/:<>?@[\\]^|").find(ch) != std::string_view::npos;
}

bool IsForbiddenDomainByte(char ch) {
  unsigned char byte = static_cast<unsigned char>(ch);
  return IsForbiddenHostByte(ch) || byte < 0x20 || ch == '%' || byte == 0x7F;
}

// IPv4 number: decimal, 0x hexadecimal or 0 octal. nullopt when it is not one.
std::optional<uint64_t> ParseIpv4Number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int radix = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    radix = 16;
    text.remove_prefix(2);
  } else if (text.size() >= 2 && text[0] == '0') {
    radix = 8;
    text.remove_prefix(1);
  }
  uint64_t value = 0;
  for (char ch : text) {
    int digit = AsciiHexValue(ch);
    if (digit < 0 || digit >= radix) return std::nullopt;
    // Saturate well above every valid address; the range check refuses it.
    value = std::min<uint64_t>(value * uint64_t(radix) + uint64_t(digit), uint64_t(1) << 40);
  }
  return value;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Whether the last label (a trailing dot aside) is a number: such a host must
// be an IPv4 address.
bool EndsInNumber(std::string_view domain) {
  std::vector<std::string_view> parts = Split(domain, '.');
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  bool digits = !last.empty();
  for (char c : last) digits = digits && IsAsciiDigit(c);
  return digits || ParseIpv4Number(last).has_value();
}

std::optional<std::string> ParseIpv4(std::string_view domain) {
  std::vector<std::string_view> parts = Split(domain, '.');
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<uint64_t> numbers;
  for (std::string_view part : parts) {
    std::optional<uint64_t> n = ParseIpv4Number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  if (numbers.back() >= (uint64_t(1) << (8 * (5 - numbers.size())))) return std::nullopt;
  uint64_t address = numbers.back();
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 255) + "." +
         std::to_string((address >> 8) & 255) + "." + std::to_string(address & 255);
}

// The inside of "[...]": eight 16-bit pieces, "::" once, an IPv4 tail.
// Serialized in the shortest form: lower-case hex, the first longest run of
// two or more zero pieces as "::".
std::optional<std::string> ParseIpv6(std::string_view text) {
  std::array<uint16_t, 8> address{};
  int pieceIndex = 0;
  int compress = -1;
  size_t pointer = 0;
  auto at = [&](size_t i) -> int { return i < text.size() ? static_cast<unsigned char>(text[i]) : -1; };
  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return std::nullopt;
    pointer += 2;
    compress = ++pieceIndex;
  }
  while (at(pointer) != -1) {
    if (pieceIndex == 8) return std::nullopt;
    if (at(pointer) == ':') {
      if (compress != -1) return std::nullopt;
      ++pointer;
      compress = ++pieceIndex;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && at(pointer) != -1 && AsciiHexValue(char(at(pointer))) >= 0) {
      value = value * 16 + unsigned(AsciiHexValue(char(at(pointer))));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      if (length == 0) return std::nullopt;
      pointer -= size_t(length);
      if (pieceIndex > 6) return std::nullopt;
      int numbersSeen = 0;
      while (at(pointer) != -1) {
        int piece = -1;
        if (numbersSeen > 0) {
          if (at(pointer) == '.' && numbersSeen < 4) ++pointer;
          else return std::nullopt;
        }
        if (at(pointer) == -1 || !IsAsciiDigit(char(at(pointer)))) return std::nullopt;
        while (at(pointer) != -1 && IsAsciiDigit(char(at(pointer)))) {
          int number = at(pointer) - '0';
          if (piece == -1) piece = number;
          else if (piece == 0) return std::nullopt;
          else piece = piece * 10 + number;
          if (piece > 255) return std::nullopt;
          ++pointer;
        }
        address[size_t(pieceIndex)] = uint16_t(address[size_t(pieceIndex)] * 0x100 + piece);
        ++numbersSeen;
        if (numbersSeen == 2 || numbersSeen == 4) ++pieceIndex;
      }
      if (numbersSeen != 4) return std::nullopt;
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      if (at(pointer) == -1) return std::nullopt;
    } else if (at(pointer) != -1) {
      return std::nullopt;
    }
    address[size_t(pieceIndex++)] = uint16_t(value);
  }
  if (compress != -1) {
    int swaps = pieceIndex - compress;
    pieceIndex = 7;
    while (pieceIndex != 0 && swaps > 0) {
      std::swap(address[size_t(pieceIndex)], address[size_t(compress + swaps - 1)]);
      --pieceIndex;
      --swaps;
    }
  } else if (pieceIndex != 8) {
    return std::nullopt;
  }

  int bestStart = -1, bestLength = 1;
  for (int i = 0; i < 8;) {
    int j = i;
    while (j < 8 && address[size_t(j)] == 0) ++j;
    if (j - i > bestLength) {
      bestStart = i;
      bestLength = j - i;
    }
    i = j == i ? i + 1 : j;
  }
  std::string out = "[";
  for (int i = 0; i < 8; ++i) {
    if (i == bestStart) {
      out += i == 0 ? "::" : ":";
      i += bestLength - 1;
      continue;
    }
    char piece[8];
    std::snprintf(piece, sizeof piece, "%x", unsigned(address[size_t(i)]));
    out += piece;
    if (i != 7) out += ':';
  }
  return out + "]";
}

// Punycode (RFC 3492) of one label's code points.
constexpr uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700;
constexpr uint32_t kInitialBias = 72, kInitialN = 128;

uint32_t Adapt(uint32_t delta, uint32_t numPoints, bool firstTime) {
  delta = firstTime ? delta / kDamp : delta / 2;
  delta += delta / numPoints;
  uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

char PunycodeDigit(uint32_t digit) { return char(digit < 26 ? 'a' + digit : '0' + (digit - 26)); }

std::optional<std::string> PunycodeEncode(const std::u32string& input) {
  std::string out;
  for (char32_t c : input)
    if (c < 0x80) out += char(c);
  const uint32_t basic = uint32_t(out.size());
  uint32_t handled = basic;
  if (basic > 0) out += '-';
  uint32_t n = kInitialN, delta = 0, bias = kInitialBias;
  while (handled < input.size()) {
    uint32_t m = UINT32_MAX;
    for (char32_t c : input)
      if (c >= n && c < m) m = c;
    if (uint64_t(m - n) * (handled + 1) + delta > UINT32_MAX) return std::nullopt;
    delta += (m - n) * (handled + 1);
    n = m;
    for (char32_t c : input) {
      if (c < n && ++delta == 0) return std::nullopt;
      if (c != n) continue;
      uint32_t q = delta;
      for (uint32_t k = kBase;; k += kBase) {
        uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
        if (q < t) break;
        out += PunycodeDigit(t + (q - t) % (kBase - t));
        q = (q - t) / (kBase - t);
      }
      out += PunycodeDigit(q);
      bias = Adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return out;
}

std::optional<std::u32string> PunycodeDecode(std::string_view input) {
  std::u32string out;
  size_t lastDash = input.rfind('-');
  size_t start = 0;
  if (lastDash != std::string_view::npos) {
    for (size_t i = 0; i < lastDash; ++i) {
      if (static_cast<unsigned char>(input[i]) >= 0x80) return std::nullopt;
      out += char32_t(input[i]);
    }
    start = lastDash + 1;
  }
  uint32_t n = kInitialN, i = 0, bias = kInitialBias;
  for (size_t pos = start; pos < input.size();) {
    uint32_t oldI = i, w = 1;
    for (uint32_t k = kBase;; k += kBase) {
      if (pos >= input.size()) return std::nullopt;
      char c = AsciiLower(input[pos++]);
      uint32_t digit = c >= 'a' && c <= 'z' ? uint32_t(c - 'a') : IsAsciiDigit(c) ? uint32_t(c - '0' + 26) : kBase;
      if (digit >= kBase) return std::nullopt;
      if (digit > (UINT32_MAX - i) / w) return std::nullopt;
      i += digit * w;
      uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
      if (digit < t) break;
      if (w > UINT32_MAX / (kBase - t)) return std::nullopt;
      w *= kBase - t;
    }
    uint32_t count = uint32_t(out.size()) + 1;
    bias = Adapt(i - oldI, count, oldI == 0);
    if (i / count > 0x10FFFF - n) return std::nullopt;
    n += i / count;
    i %= count;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    out.insert(out.begin() + i, char32_t(n));
    ++i;
  }
  return out;
}

// What domain-name mapping does with one code point: keeps it, replaces it,
// drops it, or refuses the name (disallowed, or a character whose mapping
// needs tables this parser does not carry).
struct Mapping {
  enum class Kind { Valid, Mapped, Ignored, Refused } kind = Kind::Valid;
  std::u32string to;
};

Mapping MapCodePoint(char32_t ch) {
  using Kind = Mapping::Kind;
  auto to = [](std::u32string s) { return Mapping{Kind::Mapped, std::move(s)}; };
  auto one = [&](char32_t mapped) { return to(std::u32string(1, mapped)); };
  if (ch < 0x80) return ch >= 'A' && ch <= 'Z' ? one(ch + 0x20) : Mapping{};
  if (ch == 0xAD || ch == 0x34F || (ch >= 0x180B && ch <= 0x180D) || ch == 0x180F || ch == 0x200B || ch == 0x2060 ||
      ch == 0x2064 || (ch >= 0xFE00 && ch <= 0xFE0F) || ch == 0xFEFF || (ch >= 0xE0100 && ch <= 0xE01EF))
    return {Kind::Ignored, {}};
  if (ch < 0xA0) return {Kind::Refused, {}};
  if (ch == 0xA0 || ch == 0x3000) return one(' ');
  if (ch == 0x3002 || ch == 0xFF61) return one('.');
  if (ch >= 0xFF01 && ch <= 0xFF5E) {  // full-width ASCII
    char32_t ascii = ch - 0xFEE0;
    return one(ascii >= 'A' && ascii <= 'Z' ? ascii + 0x20 : ascii);
  }
  if (ch >= 0x1D400 && ch <= 0x1D6A3) {  // mathematical letters, A..Z a..z in each style
    char32_t letter = (ch - 0x1D400) % 52;
    return one(letter < 26 ? 'a' + letter : 'a' + letter - 26);
  }
  if (ch >= 0x1D7CE && ch <= 0x1D7FF) return one('0' + (ch - 0x1D7CE) % 10);  // mathematical digits
  if (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) return one(ch + 0x20);
  if (ch >= 0xA1 && ch <= 0xBF) return {Kind::Refused, {}};  // Latin-1 signs: mapped or disallowed
  if (ch >= 0x100 && ch <= 0x17F) {  // Latin Extended-A: capitals before their small letters
    switch (ch) {
      case 0x130: return to(U"i\u0307");
      case 0x132: case 0x133: return to(U"ij");
      case 0x13F: case 0x140: return to(U"l\u00B7");
      case 0x149: return to(U"\u02BCn");
      case 0x178: return one(0xFF);
      case 0x17F: return one('s');
      default: break;
    }
    bool evenCapital = (ch < 0x138 || (ch >= 0x14A && ch < 0x178)) && ch % 2 == 0;
    bool oddCapital = ((ch >= 0x139 && ch < 0x149) || (ch >= 0x179 && ch < 0x17F)) && ch % 2 == 1;
    return evenCapital || oddCapital ? one(ch + 1) : Mapping{};
  }
  if (ch >= 0x370 && ch <= 0x3FF) {  // Greek
    if (ch >= 0x391 && ch <= 0x3AB && ch != 0x3A2) return one(ch + 0x20);
    if (ch == 0x386) return one(0x3AC);
    if (ch >= 0x388 && ch <= 0x38A) return one(ch + 0x25);
    if (ch == 0x38C) return one(0x3CC);
    if (ch == 0x38E || ch == 0x38F) return one(ch + 0x3F);
    if ((ch >= 0x3AC && ch <= 0x3CE)) return Mapping{};
    return {Kind::Refused, {}};
  }
  if (ch >= 0x1E00 && ch <= 0x1EFF) {  // Latin Extended Additional (Vietnamese)
    if (ch == 0x1E9E) return one(0xDF);
    if (ch == 0x1E9B) return one(0x1E61);
    if (ch >= 0x1E96 && ch <= 0x1E9F) return ch == 0x1E9A ? Mapping{Kind::Refused, {}} : Mapping{};
    return ch % 2 == 0 ? one(ch + 1) : Mapping{};
  }
  if (ch >= 0x400 && ch <= 0x40F) return one(ch + 0x50);  // Cyrillic
  if (ch >= 0x410 && ch <= 0x42F) return one(ch + 0x20);
  if (ch >= 0x430 && ch <= 0x45F) return Mapping{};
  // Blocks made of compatibility forms, spaces, punctuation, format
  // characters or private and unassigned code points.
  struct Range {
    char32_t first, last;
  };
  static constexpr Range kRefused[] = {
      {0x180, 0x24F},     {0x460, 0x556},     {0x10A0, 0x10CF},   {0x13A0, 0x13FF},   {0x1C80, 0x1CBF},
      {0x1F00, 0x1FFF},   {0x2000, 0x218F},   {0x2460, 0x24FF},   {0x2C00, 0x2CFF},   {0x2F00, 0x2FFF},
      {0x309B, 0x309C},   {0x3130, 0x318F},   {0x3200, 0x33FF},   {0xA640, 0xA69F},   {0xA720, 0xA7FF},
      {0xAB70, 0xABBF},   {0xD800, 0xF8FF},   {0xF900, 0xFAFF},   {0xFB00, 0xFB4F},   {0xFDD0, 0xFDEF},
      {0xFE10, 0xFE6F},   {0xFF00, 0xFFFF},   {0x10400, 0x104FF}, {0x1D400, 0x1D7FF}, {0x1E900, 0x1E95F},
      {0xE0000, 0xE0FFF}, {0xF0000, 0x10FFFF},
  };
  for (const Range& range : kRefused)
    if (ch >= range.first && ch <= range.last) return {Kind::Refused, {}};
  if ((ch & 0xFFFE) == 0xFFFE) return {Kind::Refused, {}};  // noncharacters
  return Mapping{};
}

std::u32string DecodeCodePoints(std::string_view utf8) {
  std::u16string wide = Utf8ToUtf16(DecodeUtf8(utf8));
  std::u32string out;
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
    out += c;
  }
  return out;
}

// A label decoded from "xn--" must be one that mapping leaves as it is.
bool IsValidDecodedLabel(const std::u32string& label) {
  bool ascii = true;
  for (char32_t c : label) {
    if (MapCodePoint(c).kind != Mapping::Kind::Valid) return false;
    ascii = ascii && c < 0x80;
  }
  if (label.empty() || ascii) return false;
  if (label[0] >= 0x300 && label[0] <= 0x36F) return false;  // a combining mark first
  return label.size() < 4 || label.substr(0, 4) != U"xn--";
}

// Domain to ASCII: map, split into labels, punycode the labels with non-ASCII.
std::optional<std::string> DomainToAscii(std::string_view domain) {
  std::u32string mapped;
  for (char32_t c : DecodeCodePoints(domain)) {
    Mapping m = MapCodePoint(c);
    if (m.kind == Mapping::Kind::Refused) return std::nullopt;
    if (m.kind == Mapping::Kind::Valid) mapped += c;
    else if (m.kind == Mapping::Kind::Mapped) mapped += m.to;
  }
  std::string out;
  size_t start = 0;
  while (start <= mapped.size()) {
    size_t end = mapped.find(U'.', start);
    if (end == std::u32string::npos) end = mapped.size();
    std::u32string label = mapped.substr(start, end - start);
    bool ascii = true;
    for (char32_t c : label) ascii = ascii && c < 0x80;
    if (ascii) {
      std::string text(label.begin(), label.end());
      if (text.size() >= 4 && text.compare(0, 4, "xn--") == 0) {
        std::optional<std::u32string> decoded = PunycodeDecode(std::string_view(text).substr(4));
        if (!decoded || !IsValidDecodedLabel(*decoded)) return std::nullopt;
      }
      out += text;
    } else {
      // What is encoded must decode back to a label the check above accepts.
      if (!IsValidDecodedLabel(label)) return std::nullopt;
      std::optional<std::string> encoded = PunycodeEncode(label);
      if (!encoded) return std::nullopt;
      out += "xn--" + *encoded;
    }
    if (end == mapped.size()) break;
    out += '.';
    start = end + 1;
  }
  if (out.empty()) return std::nullopt;
  for (char c : out)
    if (IsForbiddenDomainByte(c)) return std::nullopt;
  return out;
}

// The host parser. special: the scheme is special (its hosts are domains or
// addresses); other schemes keep an opaque host, percent-encoded.
std::optional<std::string> ParseHost(std::string_view input, bool special) {
  if (!input.empty() && input[0] == '[') {
    if (input.back() != ']') return std::nullopt;
    return ParseIpv6(input.substr(1, input.size() - 2));
  }
  if (!special) {
    for (char c : input)
      if (IsForbiddenHostByte(c)) return std::nullopt;
    return Encoded(input, EncodeSet::C0Control);
  }
  std::optional<std::string> ascii = DomainToAscii(PercentDecode(input));
  if (!ascii) return std::nullopt;
  if (EndsInNumber(*ascii)) return ParseIpv4(*ascii);
  return ascii;
}

// --- The parser -------------------------------------------------------------

// The basic URL parser of the web, as a state machine over the cleaned input.
// The path is kept as a list of segments while parsing.
class UrlParser {
 public:
  UrlParser(std::string_view input, const Url* base)
      : input_(Clean(input)), base_(base && base->valid ? base : nullptr) {}

  Url Run() {
    if (!Parse()) return Url();
    url_.path.clear();
    if (!url_.opaquePath)
      for (const std::string& segment : segments_) url_.path += "/" + segment;
    else
      url_.path = opaque_;
    url_.valid = true;
    return url_;
  }

 private:
  enum class State {
    SchemeStart, Scheme, NoScheme, SpecialRelativeOrAuthority, PathOrAuthority, Relative, RelativeSlash,
    SpecialAuthoritySlashes, SpecialAuthorityIgnoreSlashes, Authority, Host, Port, File, FileSlash, FileHost,
    PathStart, Path, OpaquePath, Query, Fragment,
  };
  static constexpr int kEof = -1;

  int At(long index) const {
    return index >= 0 && size_t(index) < input_.size() ? static_cast<unsigned char>(input_[size_t(index)]) : kEof;
  }
  std::string_view Remaining() const {
    size_t from = size_t(pointer_ + 1);
    return from <= input_.size() ? std::string_view(input_).substr(from) : std::string_view();
  }
  bool Special() const { return FindSpecial(url_.scheme) != nullptr; }
  bool IsSlash(int ch) const { return ch == '/' || (ch == '\\' && Special()); }

  // Copies the base's credentials, host and port.
  void TakeBaseAuthority() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.hasHost = base_->hasHost;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  void TakeBasePath() {
    segments_.clear();
    if (base_->opaquePath || base_->path.empty()) return;
    std::vector<std::string_view> parts = Split(std::string_view(base_->path).substr(1), '/');
    for (std::string_view part : parts) segments_.emplace_back(part);
  }

  void ShortenPath() {
    if (url_.scheme == "file" && segments_.size() == 1 && IsDriveLetter(segments_[0], true)) return;
    if (!segments_.empty()) segments_.pop_back();
  }

  static bool IsSingleDot(std::string_view segment) {
    return segment == "." || EqualsIgnoringAsciiCase(segment, "%2e");
  }
  static bool IsDoubleDot(std::string_view segment) {
    return segment == ".." || EqualsIgnoringAsciiCase(segment, ".%2e") || EqualsIgnoringAsciiCase(segment, "%2e.") ||
           EqualsIgnoringAsciiCase(segment, "%2e%2e");
  }

  void StartQuery() {
    url_.hasQuery = true;
    url_.query.clear();
    state_ = State::Query;
  }
  void StartFragment() {
    url_.hasFragment = true;
    url_.fragment.clear();
    state_ = State::Fragment;
  }

  bool Parse() {
    for (pointer_ = 0;; ++pointer_) {
      int c = At(pointer_);
      if (!Step(c)) return false;
      if (c == kEof && pointer_ >= long(input_.size())) return true;
    }
  }

  // One step of the state machine on c (kEof past the end). False: failure.
  bool Step(int ch) {
    switch (state_) {
      case State::SchemeStart:
        if (ch != kEof && IsAsciiAlpha(char(ch))) {
          buffer_ += AsciiLower(char(ch));
          state_ = State::Scheme;
        } else {
          state_ = State::NoScheme;
          --pointer_;
        }
        return true;

      case State::Scheme:
        if (ch != kEof && (IsAsciiAlnum(char(ch)) || ch == '+' || ch == '-' || ch == '.')) {
          buffer_ += AsciiLower(char(ch));
        } else if (ch == ':') {
          url_.scheme = buffer_;
          buffer_.clear();
          if (url_.scheme == "file") {
            state_ = State::File;
          } else if (Special() && base_ && base_->scheme == url_.scheme) {
            state_ = State::SpecialRelativeOrAuthority;
          } else if (Special()) {
            state_ = State::SpecialAuthoritySlashes;
          } else if (Remaining().substr(0, 1) == "/") {
            state_ = State::PathOrAuthority;
            ++pointer_;
          } else {
            url_.opaquePath = true;
            state_ = State::OpaquePath;
          }
        } else {
          buffer_.clear();
          state_ = State::NoScheme;
          pointer_ = -1;
        }
        return true;

      case State::NoScheme:
        if (!base_ || (base_->opaquePath && ch != '#')) return false;
        if (base_->opaquePath) {
          url_.scheme = base_->scheme;
          url_.opaquePath = true;
          opaque_ = base_->path;
          url_.hasQuery = base_->hasQuery;
          url_.query = base_->query;
          StartFragment();
        } else {
          state_ = base_->scheme == "file" ? State::File : State::Relative;
          --pointer_;
        }
        return true;

      case State::SpecialRelativeOrAuthority:
        if (ch == '/' && Remaining().substr(0, 1) == "/") {
          state_ = State::SpecialAuthorityIgnoreSlashes;
          ++pointer_;
        } else {
          state_ = State::Relative;
          --pointer_;
        }
        return true;

      case State::PathOrAuthority:
        if (ch == '/') {
          state_ = State::Authority;
        } else {
          state_ = State::Path;
          --pointer_;
        }
        return true;

      case State::Relative:
        url_.scheme = base_->scheme;
        if (IsSlash(ch)) {
          state_ = State::RelativeSlash;
          return true;
        }
        TakeBaseAuthority();
        TakeBasePath();
        url_.hasQuery = base_->hasQuery;
        url_.query = base_->query;
        if (ch == '?') {
          StartQuery();
        } else if (ch == '#') {
          StartFragment();
        } else if (ch != kEof) {
          url_.hasQuery = false;
          url_.query.clear();
          ShortenPath();
          state_ = State::Path;
          --pointer_;
        }
        return true;

      case State::RelativeSlash:
        if (Special() && (ch == '/' || ch == '\\')) {
          state_ = State::SpecialAuthorityIgnoreSlashes;
        } else if (ch == '/') {
          state_ = State::Authority;
        } else {
          TakeBaseAuthority();
          state_ = State::Path;
          --pointer_;
        }
        return true;

      case State::SpecialAuthoritySlashes:
        state_ = State::SpecialAuthorityIgnoreSlashes;
        if (ch == '/' && Remaining().substr(0, 1) == "/") ++pointer_;
        else --pointer_;
        return true;

      case State::SpecialAuthorityIgnoreSlashes:
        if (ch != '/' && ch != '\\') {
          state_ = State::Authority;
          --pointer_;
        }
        return true;

      case State::Authority:
        if (ch == '@') {
          if (atSignSeen_) buffer_ = "%40" + buffer_;
          atSignSeen_ = true;
          for (char byte : buffer_) {
            if (byte == ':' && !passwordTokenSeen_) {
              passwordTokenSeen_ = true;
              continue;
            }
            AppendEncoded(passwordTokenSeen_ ? url_.password : url_.username, byte, EncodeSet::Userinfo);
          }
          buffer_.clear();
        } else if (ch == kEof || ch == '/' || ch == '?' || ch == '#' || (Special() && ch == '\\')) {
          if (atSignSeen_ && buffer_.empty()) return false;
          pointer_ -= long(buffer_.size()) + 1;
          buffer_.clear();
          state_ = State::Host;
        } else {
          buffer_ += char(ch);
        }
        return true;

      case State::Host:
        if (ch == ':' && !insideBrackets_) {
          if (buffer_.empty()) return false;
          if (!SetHost()) return false;
          state_ = State::Port;
        } else if (ch == kEof || ch == '/' || ch == '?' || ch == '#' || (Special() && ch == '\\')) {
          --pointer_;
          if (Special() && buffer_.empty()) return false;
          if (!SetHost()) return false;
          state_ = State::PathStart;
        } else {
          if (ch == '[') insideBrackets_ = true;
          if (ch == ']') insideBrackets_ = false;
          buffer_ += char(ch);
        }
        return true;

      case State::Port:
        if (ch != kEof && IsAsciiDigit(char(ch))) {
          buffer_ += char(ch);
        } else if (ch == kEof || ch == '/' || ch == '?' || ch == '#' || (Special() && ch == '\\')) {
          if (!buffer_.empty()) {
            long port = 0;
            for (char digit : buffer_) {
              port = port * 10 + (digit - '0');
              if (port > 65535) return false;
            }
            url_.port = port == DefaultPort(url_.scheme) ? -1 : int(port);
            buffer_.clear();
          }
          state_ = State::PathStart;
          --pointer_;
        } else {
          return false;
        }
        return true;

      case State::File:
        url_.scheme = "file";
        url_.hasHost = true;
        url_.host.clear();
        if (ch == '/' || ch == '\\') {
          state_ = State::FileSlash;
        } else if (base_ && base_->scheme == "file") {
          url_.host = base_->host;
          TakeBasePath();
          url_.hasQuery = base_->hasQuery;
          url_.query = base_->query;
          if (ch == '?') {
            StartQuery();
          } else if (ch == '#') {
            StartFragment();
          } else if (ch != kEof) {
            url_.hasQuery = false;
            url_.query.clear();
            if (!StartsWithDriveLetter(std::string_view(input_).substr(size_t(pointer_)))) ShortenPath();
            else segments_.clear();
            state_ = State::Path;
            --pointer_;
          }
        } else {
          state_ = State::Path;
          --pointer_;
        }
        return true;

      case State::FileSlash:
        if (ch == '/' || ch == '\\') {
          state_ = State::FileHost;
        } else {
          if (base_ && base_->scheme == "file") {
            url_.host = base_->host;
            if (!StartsWithDriveLetter(std::string_view(input_).substr(size_t(pointer_))) &&
                base_->path.size() >= 3 && IsDriveLetter(std::string_view(base_->path).substr(1, 2), true) &&
                (base_->path.size() == 3 || base_->path[3] == '/'))
              segments_.push_back(base_->path.substr(1, 2));
          }
          state_ = State::Path;
          --pointer_;
        }
        return true;

      case State::FileHost:
        if (ch == kEof || ch == '/' || ch == '\\' || ch == '?' || ch == '#') {
          --pointer_;
          if (IsDriveLetter(buffer_)) {
            state_ = State::Path;  // the buffer is the path's first segment
          } else if (buffer_.empty()) {
            url_.host.clear();
            state_ = State::PathStart;
          } else {
            if (!SetHost()) return false;
            if (url_.host == "localhost") url_.host.clear();
            state_ = State::PathStart;
          }
        } else {
          buffer_ += char(ch);
        }
        return true;

      case State::PathStart:
        if (Special()) {
          state_ = State::Path;
          if (ch != '/' && ch != '\\') --pointer_;
        } else if (ch == '?') {
          StartQuery();
        } else if (ch == '#') {
          StartFragment();
        } else if (ch != kEof) {
          state_ = State::Path;
          if (ch != '/') --pointer_;
        }
        return true;

      case State::Path:
        if (ch == kEof || IsSlash(ch) || ch == '?' || ch == '#') {
          bool slash = IsSlash(ch);
          if (IsDoubleDot(buffer_)) {
            ShortenPath();
            if (!slash) segments_.emplace_back();
          } else if (IsSingleDot(buffer_) && !slash) {
            segments_.emplace_back();
          } else if (!IsSingleDot(buffer_)) {
            if (url_.scheme == "file" && segments_.empty() && IsDriveLetter(buffer_)) buffer_[1] = ':';
            segments_.push_back(buffer_);
          }
          buffer_.clear();
          if (ch == '?') StartQuery();
          if (ch == '#') StartFragment();
        } else {
          AppendEncoded(buffer_, char(ch), EncodeSet::Path);
        }
        return true;

      case State::OpaquePath:
        if (ch == '?') {
          StartQuery();
        } else if (ch == '#') {
          StartFragment();
        } else if (ch == ' ') {
          // A space right before the query or fragment would be lost as
          // trailing space; it is kept encoded.
          std::string_view rest = Remaining();
          opaque_ += !rest.empty() && (rest[0] == '?' || rest[0] == '#') ? "%20" : " ";
        } else if (ch != kEof) {
          AppendEncoded(opaque_, char(ch), EncodeSet::C0Control);
        }
        return true;

      case State::Query:
        if (ch == '#' || ch == kEof) {
          url_.query += Encoded(buffer_, Special() ? EncodeSet::SpecialQuery : EncodeSet::Query);
          buffer_.clear();
          if (ch == '#') StartFragment();
        } else {
          buffer_ += char(ch);
        }
        return true;

      case State::Fragment:
        if (ch != kEof) AppendEncoded(url_.fragment, char(ch), EncodeSet::Fragment);
        return true;
    }
    return false;
  }

  bool SetHost() {
    std::optional<std::string> host = ParseHost(buffer_, Special());
    if (!host) return false;
    url_.hasHost = true;
    url_.host = std::move(*host);
    buffer_.clear();
    return true;
  }

  std::string input_;
  const Url* base_;
  Url url_;
  State state_ = State::SchemeStart;
  long pointer_ = 0;
  std::string buffer_;
  std::vector<std::string> segments_;
  std::string opaque_;
  bool atSignSeen_ = false;
  bool insideBrackets_ = false;
  bool passwordTokenSeen_ = false;
};

}  // namespace

bool Url::IsSpecial() const { return FindSpecial(scheme) != nullptr; }

Url ParseUrl(std::string_view text) { return UrlParser(text, nullptr).Run(); }

Url ResolveUrl(const Url& base, std::string_view reference) { return UrlParser(reference, &base).Run(); }

std::string ResolveUrl(std::string_view base, std::string_view reference) {
  return ResolveUrl(ParseUrl(base), reference).Serialize();
}

std::string Url::Serialize() const {
  if (!valid) return "";
  std::string out = WithoutFragment();
  if (hasFragment) out += "#" + fragment;
  return out;
}

std::string Url::WithoutFragment() const {
  if (!valid) return "";
  std::string out = scheme + ":";
  if (hasHost) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += host;
    if (port >= 0) out += ":" + std::to_string(port);
  } else if (!opaquePath && path.size() > 1 && path[0] == '/' && path[1] == '/') {
    out += "/.";  // so that the path's empty first segment is not read as a host
  }
  out += path;
  if (hasQuery) out += "?" + query;
  return out;
}

std::string Url::PathAndQuery() const {
  std::string out = path.empty() ? "/" : path;
  if (hasQuery) out += "?" + query;
  return out;
}

int Url::EffectivePort() const { return port >= 0 ? port : DefaultPort(scheme); }

std::string Url::Origin() const {
  if (!valid || !IsSpecial() || scheme == "file") return "null";
  std::string out = scheme + "://" + host;
  if (port >= 0) out += ":" + std::to_string(port);
  return out;
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && AsciiHexValue(text[i + 1]) >= 0 && AsciiHexValue(text[i + 2]) >= 0) {
      out += char(AsciiHexValue(text[i + 1]) * 16 + AsciiHexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string FileUrlFromPath(std::string_view path) {
  std::string rest;
  std::string prefix;
  if (path.size() >= 3 && IsAsciiAlpha(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) {
    prefix = "file:///";
    prefix += char(path[0] >= 'a' && path[0] <= 'z' ? path[0] - 'a' + 'A' : path[0]);
    prefix += ":";
    rest = std::string(path.substr(2));
  } else if (path.size() > 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/')) {
    prefix = "file://";
    rest = std::string(path.substr(2));  // server\share\x
  } else if (!path.empty() && path[0] == '/') {
    prefix = "file://";
    rest = std::string(path);
  } else {
    return "";
  }
  std::string out = prefix;
  for (char ch : rest) {
    unsigned char byte = static_cast<unsigned char>(ch);
    if (ch == '\\') out += '/';
    else if (IsAsciiAlnum(ch) || (byte < 0x80 && std::string_view("/:!$&'()*+,;=@~-._").find(ch) !=
                                             std::string_view::npos))
      out += ch;
    else AppendEscape(out, byte);
  }
  return out;
}

std::string PathFromFileUrl(const Url& url) {
  if (!url.valid || url.scheme != "file") return "";
  std::string path = PercentDecode(url.path);
  if (!url.host.empty()) {
    std::string out = "\\\\" + url.host;
    for (char c : path) out += c == '/' ? '\\' : c;
    return out;
  }
  if (path.size() >= 3 && path[0] == '/' && IsAsciiAlpha(path[1]) && path[2] == ':') {
    std::string out;
    for (char c : std::string_view(path).substr(1)) out += c == '/' ? '\\' : c;
    if (out.size() == 2) out += '\\';
    return out;
  }
  return path;  // a POSIX path (host builds)
}

Url UrlFromUserInput(std::string_view text) {
  std::string s = Clean(text);
  if (s.empty()) return Url();
  if ((s.size() >= 3 && IsAsciiAlpha(s[0]) && s[1] == ':' && (s[2] == '\\' || s[2] == '/')) ||
      (s.size() > 2 && s[0] == '\\' && s[1] == '\\'))
    return ParseUrl(FileUrlFromPath(s));
  size_t schemeLen = SchemeLength(s);
  if (schemeLen) {
    std::string scheme;
    for (size_t i = 0; i < schemeLen; ++i) scheme += AsciiLower(s[i]);
    bool known = FindSpecial(scheme) || scheme == "about" || scheme == "data" || scheme == "javascript" ||
                 scheme == "mailto" || s.compare(schemeLen + 1, 2, "//") == 0;
    if (known) return ParseUrl(s);
  }
  return ParseUrl("http://" + s);
}

std::string FormUrlEncodeComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (IsAsciiAlnum(ch) || ch == '*' || ch == '-' || ch == '.' || ch == '_') out += ch;
    else if (ch == ' ') out += '+';
    else AppendEscape(out, b);
  }
  return out;
}

std::string FormUrlEncode(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) out += '&';
    out += FormUrlEncodeComponent(name);
    out += '=';
    out += FormUrlEncodeComponent(value);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> FormUrlDecode(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  auto decode = [](std::string_view part) {
    std::string plus(part);
    for (char& c : plus)
      if (c == '+') c = ' ';
    return PercentDecode(plus);
  };
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos) amp = text.size();
    std::string_view item = text.substr(pos, amp - pos);
    if (!item.empty()) {
      size_t eq = item.find('=');
      if (eq == std::string_view::npos) out.emplace_back(decode(item), "");
      else out.emplace_back(decode(item.substr(0, eq)), decode(item.substr(eq + 1)));
    }
    pos = amp + 1;
  }
  return out;
}

}  // namespace standin
