// Character references; see html_character_references.h.
#include "html_character_references.h"

#include <algorithm>
#include <cstdint>

#include "ascii.h"
#include "charset.h"
#include "html_tokenizer.h"

namespace standin {
namespace {

struct NamedReference {
  const char* name;  // without '&', with ';' where the name has one
  char32_t first;
  char32_t second;   // 0 when the reference is one code point
};

#include "html_entities.inc"

// The longest name in the table ("CounterClockwiseContourIntegral;").
constexpr size_t kLongestName = 32;

const NamedReference* FindNamed(std::string_view name) {
  const NamedReference* end = kNamedReferences + std::size(kNamedReferences);
  auto before = [](const NamedReference& entry, std::string_view key) { return std::string_view(entry.name) < key; };
  const NamedReference* it = std::lower_bound(kNamedReferences, end, name, before);
  return it != end && std::string_view(it->name) == name ? it : nullptr;
}

// The code point a numeric reference stands for.
char32_t NumericReferenceValue(uint32_t value) {
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0xFFFD;
  if (value >= 0x80 && value <= 0x9F) return Windows1252C1(static_cast<unsigned char>(value));
  return char32_t(value);
}

}  // namespace

size_t ConsumeReference(std::string_view text, size_t ampersand, bool inAttribute, std::string& out) {
  size_t j = ampersand + 1;
  if (j < text.size() && text[j] == '#') {
    ++j;
    bool hex = false;
    if (j < text.size() && (text[j] == 'x' || text[j] == 'X')) {
      hex = true;
      ++j;
    }
    size_t start = j;
    uint32_t value = 0;
    while (j < text.size() && (hex ? AsciiHexValue(text[j]) >= 0 : IsAsciiDigit(text[j]))) {
      value = std::min<uint32_t>(value * (hex ? 16 : 10) + uint32_t(AsciiHexValue(text[j])), 0x110000);
      ++j;
    }
    if (j == start) {  // "&#" or "&#x" without digits: text
      out.append(text.substr(ampersand, j - ampersand));
      return j;
    }
    if (j < text.size() && text[j] == ';') ++j;
    AppendUtf8(out, NumericReferenceValue(value));
    return j;
  }
  size_t run = 0;
  while (j + run < text.size() && IsAsciiAlnum(text[j + run])) ++run;
  // The longest name in the table that the input starts with.
  size_t length = std::min(run + (j + run < text.size() && text[j + run] == ';' ? 1 : 0), kLongestName);
  for (; length > 0; --length) {
    const NamedReference* reference = FindNamed(text.substr(j, length));
    if (!reference) continue;
    size_t after = j + length;
    bool semicolon = text[after - 1] == ';';
    if (inAttribute && !semicolon && after < text.size() && (IsAsciiAlnum(text[after]) || text[after] == '=')) {
      out.append(text.substr(ampersand, after - ampersand));  // "&copy=" in a URL's query stays as it is
      return after;
    }
    AppendUtf8(out, reference->first);
    if (reference->second) AppendUtf8(out, reference->second);
    return after;
  }
  out += '&';
  return ampersand + 1;
}

std::string DecodeCharacterReferences(std::string_view text, bool inAttribute) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t amp = text.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, amp - i));
    i = ConsumeReference(text, amp, inAttribute, out);
  }
  return out;
}

}  // namespace standin
