// The URL parser's host parser; see url_host.h.
#include "url_host.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

#include "ascii.h"
#include "charset.h"
#include "url.h"

namespace standin {
namespace {

// Turns the host text of a URL into its serialized form, or nullopt when it is refused. ParseHost
// picks the path: brackets lead to IPv6, a non-special scheme to a percent-encoded opaque host,
// and the rest is percent-decoded, mapped and punycoded into an ASCII domain. Only that finished
// domain is tested for a numeric last label, so an IPv4 address written in full-width digits is
// still seen as one. The code point mapping serves twice: to rewrite the given name, and to check
// that a non-ASCII label needs no more rewriting. Nothing is kept between calls.
bool IsForbiddenHostByte(char ch) {
  return ch == '\0' || ch == '\t' || ch == '\n' || ch == '\r' ||
         std::string_view(" #/:<>?@[\\]^|").find(ch) != std::string_view::npos;
}

// Stricter than the opaque-host set: a '%' still present after percent-decoding is refused here,
// while an opaque host may keep its escapes.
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
    // "0x" alone leaves no digits, so the loop below does not run and the value is 0. A lone "0"
    // is too short for either prefix and stays decimal.
    text.remove_prefix(2);
  } else if (text.size() >= 2 && text[0] == '0') {
    radix = 8;
    text.remove_prefix(1);
  }
  uint64_t value = 0;
  for (char ch : text) {
    int digit = AsciiHexValue(ch);
    // The radix decides which hex digits count: "08" is refused because 8 is no octal digit.
    if (digit < 0 || digit >= radix) return std::nullopt;
    // Saturate well above every valid address; the range check refuses it.
    value = std::min<uint64_t>(value * uint64_t(radix) + uint64_t(digit), uint64_t(1) << 40);
  }
  return value;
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
  // All-digit labels are tested apart from ParseIpv4Number because it refuses some, such as "09".
  // Such a host must then fail as an address, not pass as a domain.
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
  // The last number has 5 - size bytes to fill: below 2^32 when alone, below 256 as the fourth.
  // The 64-bit shift is needed because 1 << 32 does not fit in 32 bits.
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
  // Reads past the end give -1. The cast to unsigned char keeps a 0xFF byte from looking like that
  // end mark.
  auto at = [&](size_t i) -> int { return i < text.size() ? static_cast<unsigned char>(text[i]) : -1; };
  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return std::nullopt;
    pointer += 2;
    // The "::" takes up one piece itself, so it stands for at least one zero piece; compress is
    // the index just after it.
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
      // The digits were read as hex before the dot showed them to be decimal, so step back and
      // read them again.
      pointer -= size_t(length);
      // The IPv4 tail fills two pieces, so it can start at piece 6 at the latest.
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
        // Two decimal bytes share one piece: in "1.2" the 1 is stored first, then 1 * 0x100 + 2
        // makes 0x0102. The index moves on after the second and fourth.
        address[size_t(pieceIndex)] = uint16_t(address[size_t(pieceIndex)] * 0x100 + piece);
        ++numbersSeen;
        if (numbersSeen == 2 || numbersSeen == 4) ++pieceIndex;
      }
      if (numbersSeen != 4) return std::nullopt;
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      // A single colon must be followed by something: "1:" is refused, while in "1::" the second
      // colon is left for the next round to take as the compression.
      if (at(pointer) == -1) return std::nullopt;
    } else if (at(pointer) != -1) {
      return std::nullopt;
    }
    address[size_t(pieceIndex++)] = uint16_t(value);
  }
  if (compress != -1) {
    // Moves the pieces written after "::" to the end, last one first, leaving zeros between. For
    // "1::2" the 2 sits at index 2 with compress 2 and pieceIndex 3, so one swap puts it at index
    // 7.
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

  // Starting the best length at 1 keeps a lone zero piece written as "0", and the strict
  // comparison below keeps the first of two equal runs.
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
      // A piece before the run has already written its own colon, so one more completes "::". Only
      // a run at the start needs both.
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

// Chooses the bias for the next delta from the size of the last one, so that deltas of similar
// size take few digits. Encoder and decoder must call it with the same values, or their digits
// stop matching.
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

// Writes the ASCII characters first, then inserts the others in rising code point order, each as a
// variable-length number. For "bücher" the delta is (252 - 128) * 6 = 744, plus 1 for the b passed
// before the ü, and 745 gives "kva": the result is "bcher-kva".
std::optional<std::string> PunycodeEncode(const std::u32string& input) {
  std::string out;
  for (char32_t c : input)
    if (c < 0x80) out += char(c);
  const uint32_t basic = uint32_t(out.size());
  uint32_t handled = basic;
  if (basic > 0) out += '-';
  uint32_t n = kInitialN, delta = 0, bias = kInitialBias;
  while (handled < input.size()) {
    // The smallest code point not yet handled comes next. One exists while handled is below the
    // input size, so m does not stay at UINT32_MAX.
    uint32_t m = UINT32_MAX;
    for (char32_t c : input)
      if (c >= n && c < m) m = c;
    // Done in 64 bits before the 32-bit addition below, which would otherwise wrap unseen.
    if (uint64_t(m - n) * (handled + 1) + delta > UINT32_MAX) return std::nullopt;
    delta += (m - n) * (handled + 1);
    n = m;
    for (char32_t c : input) {
      if (c < n && ++delta == 0) return std::nullopt;
      if (c != n) continue;
      uint32_t q = delta;
      for (uint32_t k = kBase;; k += kBase) {
        // The threshold is k - bias held within 1 to 26. A digit below it ends the number, so no
        // separator is needed between deltas.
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

// Reverses PunycodeEncode. For "bcher-kva" the digits 10, 21, 0 give i = 10 + 21 * 35 = 745; with
// 6 places, 745 / 6 = 124 raises n from 128 to 252 (ü), and the remainder 1 is where it is
// inserted.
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
      // Tests by division before multiplying, so that i cannot wrap to a wrong but plausible
      // position.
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
    // Surrogates are not characters, so they must not enter the label.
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

// Tests run from special cases to wide ranges, and the order matters: 0x200B is ignored here but
// also lies in a refused range further down. Results are not mapped again, so each must already be
// in its final, small-letter form.
Mapping MapCodePoint(char32_t ch) {
  using Kind = Mapping::Kind;
  auto to = [](std::u32string s) { return Mapping{Kind::Mapped, std::move(s)}; };
  auto one = [&](char32_t mapped) { return to(std::u32string(1, mapped)); };
  if (ch < 0x80) return ch >= 'A' && ch <= 'Z' ? one(ch + 0x20) : Mapping{};
  if (ch == 0xAD || ch == 0x34F || (ch >= 0x180B && ch <= 0x180D) || ch == 0x180F || ch == 0x200B || ch == 0x2060 ||
      ch == 0x2064 || (ch >= 0xFE00 && ch <= 0xFE0F) || ch == 0xFEFF || (ch >= 0xE0100 && ch <= 0xE01EF))
    return {Kind::Ignored, {}};
  if (ch < 0xA0) return {Kind::Refused, {}};
  // The space passes here, but the byte check at the end of DomainToAscii refuses it.
  if (ch == 0xA0 || ch == 0x3000) return one(' ');
  // Ideographic full stops become '.' before the name is split, so they separate labels too.
  if (ch == 0x3002 || ch == 0xFF61) return one('.');
  if (ch >= 0xFF01 && ch <= 0xFF5E) {  // full-width ASCII
    char32_t ascii = ch - 0xFEE0;
    return one(ascii >= 'A' && ascii <= 'Z' ? ascii + 0x20 : ascii);
  }
  if (ch >= 0x1D400 && ch <= 0x1D6A3) {  // mathematical letters, A..Z a..z in each style
    // Each style holds 52 letters, capitals first: 0x1D434 is offset 52, remainder 0, so 'a'.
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
    // Which half of each pair is the capital changes within the block: even up to 0x137, odd from
    // 0x139, even from 0x14A, odd from 0x179. So 0x160 becomes 0x161 and 0x141 becomes 0x142.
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
    // These do not come in capital and small pairs; without this line the parity rule below would
    // turn 0x1E96 into 0x1E97.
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
  std::u32string out;
  for (size_t pos = 0; pos < utf8.size();) out += NextUtf8(utf8, pos);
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
  // A leading combining mark would join onto whatever is shown before the label.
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
  // The <= lets a name ending in a dot run once more with an empty label, so "a." keeps its dot.
  while (start <= mapped.size()) {
    size_t end = mapped.find(U'.', start);
    if (end == std::u32string::npos) end = mapped.size();
    std::u32string label = mapped.substr(start, end - start);
    bool ascii = true;
    for (char32_t c : label) ascii = ascii && c < 0x80;
    if (ascii) {
      std::string text(label.begin(), label.end());
      if (text.size() >= 4 && text.compare(0, 4, "xn--") == 0) {
        // Decoded only to be checked; the output keeps the label's encoded text.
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
  // Checked on the finished name because mapping can create such bytes: a full-width '％' has
  // become '%' by now.
  for (char c : out)
    if (IsForbiddenDomainByte(c)) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> ParseHost(std::string_view input, bool special) {
  if (!input.empty() && input[0] == '[') {
    // This also refuses a lone "[", so the length minus 2 below cannot wrap.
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

}  // namespace standin
