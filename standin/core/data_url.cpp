// data: URLs: see data_url.h.
#include "data_url.h"

#include "ascii.h"
#include "url.h"

namespace standin {
namespace {

// Turns a data: URL into bytes and a media type: DecodeDataUrl splits at the first comma, reads
// the type and the ;base64 ending from the header, percent-decodes the payload and, for base64,
// packs the six-bit digits from Base64Value into bytes. Base64Value takes both the standard and
// the URL-safe digits, and its -1 makes the decode fail.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+' || c == '-') return 62;
  if (c == '/' || c == '_') return 63;
  return -1;
}

}  // namespace

bool DecodeDataUrl(std::string_view url, std::string* bytes, std::string* mediaType) {
  std::string_view text = TrimAscii(url);
  if (!StartsWithIgnoringAsciiCase(text, "data:")) return false;
  text.remove_prefix(5);
  size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  std::string header = AsciiLower(TrimAscii(text.substr(0, comma)));
  std::string_view payload = text.substr(comma + 1);
  // Cut before percent-decoding, so an escaped %23 stays in the payload as data.
  size_t hash = payload.find('#');
  if (hash != std::string_view::npos) payload = payload.substr(0, hash);
  bool base64 = header.size() >= 7 && header.compare(header.size() - 7, 7, ";base64") == 0;
  if (base64) header.resize(header.size() - 7);
  std::string type(TrimAscii(header.substr(0, header.find(';'))));
  *mediaType = type.empty() ? "text/plain" : type;
  std::string decoded = PercentDecode(payload);
  if (!base64) {
    *bytes = std::move(decoded);
    return true;
  }
  std::string out;
  out.reserve(decoded.size() * 3 / 4);
  unsigned buffer = 0;
  int bits = 0, padding = 0;
  for (char c : decoded) {
    if (IsAsciiSpace(c)) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    int value = Base64Value(c);
    if (value < 0 || padding > 0) return false;  // garbage, or data after the padding
    // A byte leaves once eight bits are held: two digits give 12 bits, so one byte goes out and 4
    // stay. Bits left over at the end are dropped.
    buffer = (buffer << 6) | unsigned(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((buffer >> bits) & 0xFF);
    }
  }
  if (padding > 2) return false;
  *bytes = std::move(out);
  return true;
}

}  // namespace standin
