// HTML tokenizer; see html_tokenizer.h.
#include "html_tokenizer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ascii.h"
#include "charset.h"

namespace standin {
namespace {

struct NamedRef {
  const char* name;
  char32_t cp;
  bool legacy;  // also recognised without ';'
};

// Latin-1 names, U+00A0..U+00FF in order (all legacy).
const char* const kLatin1Names[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

const NamedRef kNamedRefs[] = {
    {"amp", '&', true},       {"lt", '<', true},         {"gt", '>', true},
    {"quot", '"', true},      {"AMP", '&', true},        {"LT", '<', true},
    {"GT", '>', true},        {"QUOT", '"', true},       {"COPY", 0xA9, true},
    {"REG", 0xAE, true},      {"apos", '\'', false},     {"trade", 0x2122, false},
    {"hellip", 0x2026, false}, {"mdash", 0x2014, false}, {"ndash", 0x2013, false},
    {"lsquo", 0x2018, false}, {"rsquo", 0x2019, false},  {"sbquo", 0x201A, false},
    {"ldquo", 0x201C, false}, {"rdquo", 0x201D, false},  {"bdquo", 0x201E, false},
    {"bull", 0x2022, false},  {"dagger", 0x2020, false}, {"Dagger", 0x2021, false},
    {"permil", 0x2030, false}, {"lsaquo", 0x2039, false}, {"rsaquo", 0x203A, false},
    {"euro", 0x20AC, false},  {"prime", 0x2032, false},  {"Prime", 0x2033, false},
    {"larr", 0x2190, false},  {"uarr", 0x2191, false},   {"rarr", 0x2192, false},
    {"darr", 0x2193, false},  {"harr", 0x2194, false},   {"lArr", 0x21D0, false},
    {"rArr", 0x21D2, false},  {"hArr", 0x21D4, false},   {"minus", 0x2212, false},
    {"lowast", 0x2217, false}, {"radic", 0x221A, false}, {"infin", 0x221E, false},
    {"ne", 0x2260, false},    {"le", 0x2264, false},     {"ge", 0x2265, false},
    {"asymp", 0x2248, false}, {"equiv", 0x2261, false},  {"sum", 0x2211, false},
    {"prod", 0x220F, false},  {"part", 0x2202, false},   {"forall", 0x2200, false},
    {"exist", 0x2203, false}, {"isin", 0x2208, false},   {"notin", 0x2209, false},
    {"cap", 0x2229, false},   {"cup", 0x222A, false},    {"int", 0x222B, false},
    {"there4", 0x2234, false}, {"and", 0x2227, false},   {"or", 0x2228, false},
    {"ang", 0x2220, false},   {"empty", 0x2205, false},  {"nabla", 0x2207, false},
    {"sub", 0x2282, false},   {"sup", 0x2283, false},    {"sube", 0x2286, false},
    {"supe", 0x2287, false},  {"oplus", 0x2295, false},  {"otimes", 0x2297, false},
    {"perp", 0x22A5, false},  {"sdot", 0x22C5, false},   {"loz", 0x25CA, false},
    {"spades", 0x2660, false}, {"clubs", 0x2663, false}, {"hearts", 0x2665, false},
    {"diams", 0x2666, false}, {"ensp", 0x2002, false},   {"emsp", 0x2003, false},
    {"thinsp", 0x2009, false}, {"zwnj", 0x200C, false},  {"zwj", 0x200D, false},
    {"lrm", 0x200E, false},   {"rlm", 0x200F, false},    {"circ", 0x02C6, false},
    {"tilde", 0x02DC, false}, {"fnof", 0x0192, false},   {"OElig", 0x0152, false},
    {"oelig", 0x0153, false}, {"Scaron", 0x0160, false}, {"scaron", 0x0161, false},
    {"Yuml", 0x0178, false},  {"oline", 0x203E, false},  {"frasl", 0x2044, false},
    {"image", 0x2111, false}, {"weierp", 0x2118, false}, {"real", 0x211C, false},
    {"alefsym", 0x2135, false}, {"crarr", 0x21B5, false}, {"lceil", 0x2308, false},
    {"rceil", 0x2309, false}, {"lfloor", 0x230A, false}, {"rfloor", 0x230B, false},
    {"lang", 0x27E8, false},  {"rang", 0x27E9, false},   {"prop", 0x221D, false},
    {"sim", 0x223C, false},   {"cong", 0x2245, false},   {"ni", 0x220B, false},
    {"nsub", 0x2284, false},  {"thetasym", 0x03D1, false}, {"upsih", 0x03D2, false},
    {"piv", 0x03D6, false},   {"sigmaf", 0x03C2, false}, {"check", 0x2713, false},
    {"star", 0x2606, false},  {"starf", 0x2605, false},  {"cross", 0x2717, false},
    {"hyphen", 0x2010, false}, {"nbhy", 0x2011, false},
};

// Greek letters: capital U+0391.., small U+03B1.. (U+03A2 is unassigned).
const char* const kGreek[25] = {"alpha", "beta",  "gamma", "delta",   "epsilon", "zeta", "eta",
                                "theta", "iota",  "kappa", "lambda",  "mu",      "nu",   "xi",
                                "omicron", "pi",  "rho",   "sigmaf_", "sigma",   "tau",  "upsilon",
                                "phi",   "chi",   "psi",   "omega"};

// Code point of a named reference (exact, case-sensitive), 0 if unknown.
char32_t LookupNamed(std::string_view name, bool* legacy) {
  *legacy = false;
  for (int i = 0; i < 96; ++i)
    if (name == kLatin1Names[i]) {
      *legacy = true;
      return char32_t(0xA0 + i);
    }
  for (const auto& r : kNamedRefs)
    if (name == r.name) {
      *legacy = r.legacy;
      return r.cp;
    }
  if (name.size() >= 2 && name.size() <= 7) {
    for (int i = 0; i < 25; ++i) {
      std::string_view g = kGreek[i];
      if (g.size() != name.size() || g == "sigmaf_") continue;
      if (name == g) return char32_t(0x3B1 + i);
      // Capitalised form: "Alpha".
      if (AsciiLower(name[0]) == g[0] && name[0] != g[0] && name.substr(1) == g.substr(1))
        return char32_t(0x391 + i);
    }
  }
  return 0;
}

// Windows-1252 replacements for numeric references 0x80..0x9F.
const uint16_t kC1Replacements[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Reads a reference at s[i] == '&'. Appends its text (or the '&' alone) and
// returns the position after what was consumed.
size_t ConsumeReference(std::string_view text, size_t pos, bool inAttribute, std::string& out) {
  size_t j = pos + 1;
  if (j < text.size() && text[j] == '#') {
    ++j;
    bool hex = false;
    if (j < text.size() && (text[j] == 'x' || text[j] == 'X')) { hex = true; ++j; }
    size_t start = j;
    uint32_t value = 0;
    bool overflow = false;
    while (j < text.size() && (hex ? AsciiHexValue(text[j]) >= 0 : IsAsciiDigit(text[j]))) {
      int d = AsciiHexValue(text[j]);
      value = value * (hex ? 16 : 10) + uint32_t(d);
      if (value > 0x10FFFF) { overflow = true; value = 0x110000; }
      ++j;
    }
    if (j == start) {  // "&#" or "&#x" without digits: literal text
      out += '&';
      return pos + 1;
    }
    if (j < text.size() && text[j] == ';') ++j;
    char32_t cp = value;
    if (overflow || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    else if (cp >= 0x80 && cp <= 0x9F) cp = kC1Replacements[cp - 0x80];
    AppendUtf8(out, cp);
    return j;
  }
  size_t end = j;
  while (end < text.size() && IsAsciiAlnum(text[end]) && end - j < 32) ++end;
  if (end == j) {
    out += '&';
    return pos + 1;
  }
  std::string_view name = text.substr(j, end - j);
  bool legacy = false;
  if (end < text.size() && text[end] == ';') {
    char32_t cp = LookupNamed(name, &legacy);
    if (cp) {
      AppendUtf8(out, cp);
      return end + 1;
    }
  }
  // Without ';': the longest legacy name that is a prefix of the run.
  for (size_t len = name.size(); len >= 2; --len) {
    char32_t cp = LookupNamed(name.substr(0, len), &legacy);
    if (!cp || !legacy) continue;
    size_t after = j + len;
    if (inAttribute && after < text.size() && (IsAsciiAlnum(text[after]) || text[after] == '=')) break;
    AppendUtf8(out, cp);
    return after;
  }
  out += '&';
  return pos + 1;
}

// CR LF / CR -> LF, NUL -> U+FFFD.
std::string Preprocess(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '\r') {
      out += '\n';
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    } else if (c == '\0') {
      out += "\xEF\xBF\xBD";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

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

HtmlTokenizer::HtmlTokenizer(std::string_view utf8) : input_(Preprocess(utf8)) {}

void HtmlTokenizer::SetTextMode(TextMode mode, std::string_view endTagName) {
  mode_ = mode;
  endTagName_.assign(endTagName);
}

HtmlToken HtmlTokenizer::Next() {
  HtmlToken token;
  const std::string_view s = input_;
  while (pos_ < s.size()) {
    if (mode_ != TextMode::Data) {
      ReadRawText(token);
      if (token.kind != HtmlToken::Kind::EndOfFile) return token;
      continue;
    }
    if (s[pos_] != '<') {
      ReadText(token, pos_);
      return token;
    }
    // s[pos_] == '<'
    size_t p = pos_ + 1;
    if (p < s.size() && IsAsciiAlpha(s[p])) {
      pos_ = p;
      ReadTag(token, false);
      if (token.kind != HtmlToken::Kind::EndOfFile) return token;
      continue;  // cut off by the end of input
    }
    if (p < s.size() && s[p] == '/') {
      if (p + 1 < s.size() && IsAsciiAlpha(s[p + 1])) {
        pos_ = p + 1;
        ReadTag(token, true);
        if (token.kind != HtmlToken::Kind::EndOfFile) return token;
        continue;
      }
      if (p + 1 < s.size() && s[p + 1] == '>') {  // "</>" is dropped
        pos_ = p + 2;
        continue;
      }
      if (p + 1 >= s.size()) {  // "</" at the end: text
        token.kind = HtmlToken::Kind::Character;
        token.data = "</";
        pos_ = s.size();
        return token;
      }
      // "</ x>" : bogus comment up to '>'
      size_t gt = s.find('>', p + 1);
      token.kind = HtmlToken::Kind::Comment;
      token.data.assign(s.substr(p + 1, (gt == std::string_view::npos ? s.size() : gt) - (p + 1)));
      pos_ = gt == std::string_view::npos ? s.size() : gt + 1;
      return token;
    }
    if (p < s.size() && s[p] == '!') {
      pos_ = p + 1;
      ReadMarkupDeclaration(token);
      return token;
    }
    if (p < s.size() && s[p] == '?') {
      size_t gt = s.find('>', p);
      token.kind = HtmlToken::Kind::Comment;
      token.data.assign(s.substr(p, (gt == std::string_view::npos ? s.size() : gt) - p));
      pos_ = gt == std::string_view::npos ? s.size() : gt + 1;
      return token;
    }
    // A '<' that starts nothing is text; take it with the text after it.
    ReadText(token, p);
    return token;
  }
  token.kind = HtmlToken::Kind::EndOfFile;
  return token;
}

void HtmlTokenizer::ReadText(HtmlToken& token, size_t searchFrom) {
  const std::string_view s = input_;
  size_t lt = std::min(s.find('<', searchFrom), s.size());
  token.kind = HtmlToken::Kind::Character;
  token.data = DecodeCharacterReferences(s.substr(pos_, lt - pos_), false);
  pos_ = lt;
}

void HtmlTokenizer::ReadRawText(HtmlToken& token) {
  const std::string_view s = input_;
  size_t end = s.size();
  if (mode_ != TextMode::PlainText) {
    size_t from = pos_;
    while (true) {
      size_t lt = s.find("</", from);
      if (lt == std::string_view::npos) break;
      size_t after = lt + 2 + endTagName_.size();
      if (StartsWithIgnoringAsciiCase(s.substr(lt + 2), endTagName_) &&
          (after >= s.size() || IsAsciiSpace(s[after]) || s[after] == '/' || s[after] == '>')) {
        end = lt;
        break;
      }
      from = lt + 2;
    }
  }
  std::string_view text = s.substr(pos_, end - pos_);
  const bool rcdata = mode_ == TextMode::RcData;
  // After the text comes the end tag (or the end of input): read it normally.
  if (mode_ != TextMode::PlainText) mode_ = TextMode::Data;
  pos_ = end;
  if (!text.empty()) {
    token.kind = HtmlToken::Kind::Character;
    token.data = rcdata ? DecodeCharacterReferences(text, false) : std::string(text);
    return;
  }
  token.kind = HtmlToken::Kind::EndOfFile;
}

void HtmlTokenizer::ReadTag(HtmlToken& token, bool endTag) {
  const std::string_view s = input_;
  const size_t n = s.size();
  size_t i = pos_;
  std::string name;
  while (i < n && !IsAsciiSpace(s[i]) && s[i] != '/' && s[i] != '>') name += AsciiLower(s[i++]);
  std::vector<std::pair<std::string, std::string>> attrs;
  bool selfClosing = false;
  while (true) {
    while (i < n && IsAsciiSpace(s[i])) ++i;
    if (i >= n) {  // cut off: the tag is dropped
      pos_ = n;
      token.kind = HtmlToken::Kind::EndOfFile;
      return;
    }
    if (s[i] == '>') { ++i; break; }
    if (s[i] == '/') {
      ++i;
      if (i < n && s[i] == '>') { selfClosing = true; ++i; break; }
      continue;
    }
    // Attribute name: the first character may be anything but space, '/', '>'.
    std::string attrName;
    attrName += AsciiLower(s[i++]);
    while (i < n && !IsAsciiSpace(s[i]) && s[i] != '/' && s[i] != '>' && s[i] != '=')
      attrName += AsciiLower(s[i++]);
    while (i < n && IsAsciiSpace(s[i])) ++i;
    std::string value;
    if (i < n && s[i] == '=') {
      ++i;
      while (i < n && IsAsciiSpace(s[i])) ++i;
      if (i < n && (s[i] == '"' || s[i] == '\'')) {
        char q = s[i++];
        size_t close = s.find(q, i);
        if (close == std::string_view::npos) {
          pos_ = n;
          token.kind = HtmlToken::Kind::EndOfFile;
          return;
        }
        value = DecodeCharacterReferences(s.substr(i, close - i), true);
        i = close + 1;
      } else {
        size_t start = i;
        while (i < n && !IsAsciiSpace(s[i]) && s[i] != '>') ++i;
        value = DecodeCharacterReferences(s.substr(start, i - start), true);
      }
    }
    bool duplicate = false;
    for (const auto& a : attrs)
      if (a.first == attrName) { duplicate = true; break; }
    if (!duplicate) attrs.emplace_back(std::move(attrName), std::move(value));
  }
  pos_ = i;
  token.kind = endTag ? HtmlToken::Kind::EndTag : HtmlToken::Kind::StartTag;
  token.name = std::move(name);
  if (!endTag) {
    token.attributes = std::move(attrs);
    token.selfClosing = selfClosing;
  }
}

bool HtmlTokenizer::ReadMarkupDeclaration(HtmlToken& token) {
  // pos_ is just after "<!".
  const std::string_view s = input_;
  const size_t n = s.size();
  token.kind = HtmlToken::Kind::Comment;
  if (s.compare(pos_, 2, "--") == 0) {
    size_t start = pos_ + 2;
    // "<!-->" and "<!--->" are empty comments.
    if (start < n && s[start] == '>') { pos_ = start + 1; return true; }
    if (s.compare(start, 2, "->") == 0) { pos_ = start + 2; return true; }
    size_t end = s.find("-->", start);
    size_t bang = s.find("--!>", start);
    if (bang != std::string_view::npos && (end == std::string_view::npos || bang < end)) {
      token.data.assign(s.substr(start, bang - start));
      pos_ = bang + 4;
      return true;
    }
    if (end == std::string_view::npos) {
      token.data.assign(s.substr(start));
      pos_ = n;
      return true;
    }
    token.data.assign(s.substr(start, end - start));
    pos_ = end + 3;
    return true;
  }
  if (StartsWithIgnoringAsciiCase(s.substr(pos_), "doctype")) {
    size_t i = pos_ + 7;
    size_t gt = s.find('>', i);
    size_t end = gt == std::string_view::npos ? n : gt;
    while (i < end && IsAsciiSpace(s[i])) ++i;
    std::string name;
    while (i < end && !IsAsciiSpace(s[i])) name += AsciiLower(s[i++]);
    token.kind = HtmlToken::Kind::Doctype;
    token.name = std::move(name);
    pos_ = gt == std::string_view::npos ? n : gt + 1;
    return true;
  }
  // Anything else ("<![CDATA[", "<!x>") is a bogus comment up to '>'.
  size_t gt = s.find('>', pos_);
  size_t end = gt == std::string_view::npos ? n : gt;
  token.data.assign(s.substr(pos_, end - pos_));
  pos_ = gt == std::string_view::npos ? n : gt + 1;
  return true;
}

}  // namespace standin
