// CSS subset: see css.h.
#include "css.h"

#include <algorithm>
#include <cmath>

#include "ascii.h"

namespace standin {

namespace {

bool IsIdentChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
         ch == '_' || static_cast<unsigned char>(ch) >= 0x80;
}

// Replaces comments with one space each (outside strings). An unterminated
// comment runs to the end, as CSS says.
std::string StripComments(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  char quote = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (quote) {
      out += c;
      if (c == '\\' && i + 1 < in.size()) out += in[++i];
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      out += c;
    } else if (c == '/' && i + 1 < in.size() && in[i + 1] == '*') {
      size_t end = in.find("*/", i + 2);
      i = end == std::string_view::npos ? in.size() : end + 1;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// Index of the first `stop` character at nesting depth 0 at or after `from`,
// skipping strings and (), [], {} groups; in.size() if none. A closing
// bracket at depth 0 that is in `stop` also stops.
size_t FindAtDepth0(std::string_view in, size_t from, std::string_view stop) {
  int depth = 0;
  char quote = 0;
  for (size_t i = from; i < in.size(); ++i) {
    char c = in[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
      continue;
    }
    if (depth == 0 && stop.find(c) != std::string_view::npos) return i;
    if (c == '"' || c == '\'') quote = c;
    else if (c == '(' || c == '[' || c == '{') ++depth;
    else if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
  }
  return in.size();
}

// Locale-free decimal number at the start of s: [+-]digits[.digits] or .digits.
bool ParseNumberPrefix(std::string_view text, double* value, size_t* used) {
  size_t i = 0;
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
  double v = 0;
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    v = v * 10 + (text[i++] - '0');
    digits = true;
    if (v > 1e9) v = 1e9;
  }
  if (i < text.size() && text[i] == '.' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
    ++i;
    double scale = 0.1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      v += (text[i++] - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  if (!digits) return false;
  *value = neg ? -v : v;
  *used = i;
  return true;
}

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
constexpr NamedColor kNamedColors[] = {
    {"black", 0x000000},   {"silver", 0xC0C0C0},  {"gray", 0x808080},      {"grey", 0x808080},
    {"white", 0xFFFFFF},   {"maroon", 0x800000},  {"red", 0xFF0000},       {"purple", 0x800080},
    {"fuchsia", 0xFF00FF}, {"magenta", 0xFF00FF}, {"green", 0x008000},     {"lime", 0x00FF00},
    {"olive", 0x808000},   {"yellow", 0xFFFF00},  {"navy", 0x000080},      {"blue", 0x0000FF},
    {"teal", 0x008080},    {"aqua", 0x00FFFF},    {"cyan", 0x00FFFF},      {"orange", 0xFFA500},
    {"pink", 0xFFC0CB},    {"brown", 0xA52A2A},   {"gold", 0xFFD700},      {"lightgray", 0xD3D3D3},
    {"lightgrey", 0xD3D3D3}, {"darkgray", 0xA9A9A9}, {"darkgrey", 0xA9A9A9}, {"lightblue", 0xADD8E6},
    {"darkblue", 0x00008B}, {"darkred", 0x8B0000}, {"darkgreen", 0x006400}, {"lightgreen", 0x90EE90},
    {"whitesmoke", 0xF5F5F5}, {"gainsboro", 0xDCDCDC}, {"beige", 0xF5F5DC}, {"ivory", 0xFFFFF0},
    {"steelblue", 0x4682B4}, {"skyblue", 0x87CEEB}, {"violet", 0xEE82EE}, {"indigo", 0x4B0082},
    {"salmon", 0xFA8072},  {"tomato", 0xFF6347},  {"coral", 0xFF7F50},     {"khaki", 0xF0E68C},
    {"crimson", 0xDC143C}, {"chocolate", 0xD2691E}, {"tan", 0xD2B48C},     {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
};

uint8_t Clamp255(double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

}  // namespace

bool ParseColor(std::string_view text, Color* out) {
  std::string t = AsciiLower(TrimAscii(text));
  if (t.empty()) return false;
  if (t[0] == '#') {
    std::string_view h = std::string_view(t).substr(1);
    for (char c : h)
      if (AsciiHexValue(c) < 0) return false;
    Color c;
    if (h.size() == 3 || h.size() == 4) {
      c.r = uint8_t(AsciiHexValue(h[0]) * 17);
      c.g = uint8_t(AsciiHexValue(h[1]) * 17);
      c.b = uint8_t(AsciiHexValue(h[2]) * 17);
      if (h.size() == 4) c.a = uint8_t(AsciiHexValue(h[3]) * 17);
    } else if (h.size() == 6 || h.size() == 8) {
      c.r = uint8_t(AsciiHexValue(h[0]) * 16 + AsciiHexValue(h[1]));
      c.g = uint8_t(AsciiHexValue(h[2]) * 16 + AsciiHexValue(h[3]));
      c.b = uint8_t(AsciiHexValue(h[4]) * 16 + AsciiHexValue(h[5]));
      if (h.size() == 8) c.a = uint8_t(AsciiHexValue(h[6]) * 16 + AsciiHexValue(h[7]));
    } else {
      return false;
    }
    *out = c;
    return true;
  }
  if (t.rfind("rgb(", 0) == 0 || t.rfind("rgba(", 0) == 0) {
    size_t open = t.find('(');
    if (t.back() != ')') return false;
    std::string_view args = std::string_view(t).substr(open + 1, t.size() - open - 2);
    double v[4] = {0, 0, 0, 1};
    int n = 0;
    size_t i = 0;
    while (true) {
      while (i < args.size() && (IsAsciiSpace(args[i]) || args[i] == ',' || args[i] == '/')) ++i;
      if (i >= args.size()) break;
      if (n == 4) return false;
      double num;
      size_t used;
      if (!ParseNumberPrefix(args.substr(i), &num, &used)) return false;
      i += used;
      if (i < args.size() && args[i] == '%') {
        num = n == 3 ? num / 100 : num * 255 / 100;
        ++i;
      }
      v[n++] = num;
    }
    if (n != 3 && n != 4) return false;
    *out = Color{Clamp255(v[0]), Clamp255(v[1]), Clamp255(v[2]), Clamp255(v[3] * 255)};
    return true;
  }
  if (t == "transparent") {
    *out = Color{0, 0, 0, 0};
    return true;
  }
  for (const auto& nc : kNamedColors)
    if (t == nc.name) {
      *out = Color{uint8_t(nc.rgb >> 16), uint8_t(nc.rgb >> 8), uint8_t(nc.rgb), 255};
      return true;
    }
  return false;
}

bool ParseLength(std::string_view text, double* value, std::string* unit) {
  std::string_view t = TrimAscii(text);
  double v;
  size_t used;
  if (!ParseNumberPrefix(t, &v, &used)) return false;
  std::string u = AsciiLower(t.substr(used));
  if (!(u.empty() || u == "px" || u == "em" || u == "rem" || u == "%" || u == "pt" || u == "ex"))
    return false;
  *value = v;
  *unit = u;
  return true;
}

std::vector<Declaration> ParseDeclarations(std::string_view text) {
  std::vector<Declaration> out;
  std::string clean = StripComments(text);
  std::string_view s = clean;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t end = FindAtDepth0(s, pos, ";");
    std::string_view item = TrimAscii(s.substr(pos, end - pos));
    pos = end + 1;
    size_t colon = item.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = TrimAscii(item.substr(0, colon));
    std::string_view value = TrimAscii(item.substr(colon + 1));
    if (name.empty() || !std::all_of(name.begin(), name.end(), IsIdentChar)) continue;
    Declaration d;
    size_t bang = value.rfind('!');
    if (bang != std::string_view::npos) {
      if (AsciiLower(TrimAscii(value.substr(bang + 1))) != "important") continue;  // bad '!'
      d.important = true;
      value = TrimAscii(value.substr(0, bang));
    }
    if (value.empty()) continue;
    d.property = AsciiLower(name);
    d.value.assign(value);
    out.push_back(std::move(d));
  }
  return out;
}

namespace {

bool ParseOneSelector(std::string_view text, Selector* out) {
  std::string_view s = TrimAscii(text);
  if (s.empty()) return false;
  Selector sel;
  int ids = 0, classes = 0, types = 0;
  size_t i = 0;
  bool pendingChild = false;
  while (i < s.size()) {
    // Combinators between compounds.
    bool sawSpace = false;
    while (i < s.size() && (IsAsciiSpace(s[i]) || s[i] == '>')) {
      if (s[i] == '>') {
        if (pendingChild || sel.compounds.empty()) return false;
        pendingChild = true;
      }
      sawSpace = true;
      ++i;
    }
    if (i >= s.size()) break;
    if (!sel.compounds.empty() && !sawSpace) return false;
    CompoundSelector c;
    c.childOfPrevious = pendingChild;
    pendingChild = false;
    bool any = false;
    if (s[i] == '*') {
      ++i;
      any = true;
    } else if (IsIdentChar(s[i])) {
      size_t st = i;
      while (i < s.size() && IsIdentChar(s[i])) ++i;
      c.tag = AsciiLower(s.substr(st, i - st));
      ++types;
      any = true;
    }
    while (i < s.size() && (s[i] == '.' || s[i] == '#')) {
      char kind = s[i++];
      size_t st = i;
      while (i < s.size() && IsIdentChar(s[i])) ++i;
      if (i == st) return false;
      std::string name(s.substr(st, i - st));
      if (kind == '.') {
        c.classes.push_back(std::move(name));
        ++classes;
      } else {
        if (!c.id.empty() && c.id != name) c.classes.push_back("\x01never");  // #a#b matches nothing
        c.id = std::move(name);
        ++ids;
      }
      any = true;
    }
    if (!any) return false;
    if (i < s.size() && !IsAsciiSpace(s[i]) && s[i] != '>') return false;  // ':', '[', '+', '~', ...
    sel.compounds.push_back(std::move(c));
    if (sel.compounds.size() > 64) return false;
  }
  if (pendingChild || sel.compounds.empty()) return false;
  sel.specificity = std::min(ids, 99) * 10000 + std::min(classes, 99) * 100 + std::min(types, 99);
  *out = std::move(sel);
  return true;
}

}  // namespace

bool ParseSelectorList(std::string_view text, std::vector<Selector>* out) {
  std::vector<Selector> list;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) comma = text.size();
    Selector sel;
    if (!ParseOneSelector(text.substr(pos, comma - pos), &sel)) return false;
    list.push_back(std::move(sel));
    pos = comma + 1;
  }
  *out = std::move(list);
  return true;
}

StyleSheet ParseStyleSheet(std::string_view text) {
  StyleSheet sheet;
  std::string clean = StripComments(text);
  std::string_view s = clean;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (IsAsciiSpace(s[i]) || s[i] == '}')) ++i;
    if (s.compare(i, 4, "<!--") == 0) {
      i += 4;
      continue;
    }
    if (s.compare(i, 3, "-->") == 0) {
      i += 3;
      continue;
    }
    if (i >= s.size()) break;
    if (s[i] == '@') {
      size_t end = FindAtDepth0(s, i, ";{");
      if (end < s.size() && s[end] == '{') end = FindAtDepth0(s, end + 1, "}");
      i = end + 1;
      continue;
    }
    size_t open = FindAtDepth0(s, i, "{");
    if (open >= s.size()) break;
    size_t close = FindAtDepth0(s, open + 1, "}");
    std::string_view prelude = s.substr(i, open - i);
    std::string_view block = s.substr(open + 1, std::min(close, s.size()) - open - 1);
    i = close + 1;
    Rule rule;
    if (!ParseSelectorList(prelude, &rule.selectors)) continue;
    rule.declarations = ParseDeclarations(block);
    if (!rule.declarations.empty()) sheet.rules.push_back(std::move(rule));
  }
  return sheet;
}

namespace {

bool HasClass(const Node& element, std::string_view cls) {
  const std::string* attr = element.Attribute("class");
  if (!attr) return false;
  std::string_view a = *attr;
  size_t i = 0;
  while (i < a.size()) {
    while (i < a.size() && IsAsciiSpace(a[i])) ++i;
    size_t st = i;
    while (i < a.size() && !IsAsciiSpace(a[i])) ++i;
    if (i > st && a.substr(st, i - st) == cls) return true;
  }
  return false;
}

bool MatchesCompound(const CompoundSelector& compound, const Node& element) {
  if (!element.IsElement()) return false;
  if (!compound.tag.empty() && compound.tag != element.name) return false;
  if (!compound.id.empty()) {
    const std::string* id = element.Attribute("id");
    if (!id || *id != compound.id) return false;
  }
  for (const auto& cls : compound.classes)
    if (!HasClass(element, cls)) return false;
  return true;
}

const Node* ParentElement(const Node& element) {
  return element.parent && element.parent->IsElement() ? element.parent : nullptr;
}

// Compound `idx` is known to match `e`; do compounds [0, idx) match its
// ancestors? Backtracks over descendant combinators within a step budget.
bool MatchLeft(const Selector& sel, size_t idx, const Node& element, int& budget) {
  if (idx == 0) return true;
  const CompoundSelector& right = sel.compounds[idx];
  const CompoundSelector& left = sel.compounds[idx - 1];
  for (const Node* a = ParentElement(element); a; a = ParentElement(*a)) {
    if (--budget < 0) return false;
    if (MatchesCompound(left, *a) && MatchLeft(sel, idx - 1, *a, budget)) return true;
    if (right.childOfPrevious) return false;
  }
  return false;
}

}  // namespace

bool Matches(const Selector& selector, const Node& element) {
  if (selector.compounds.empty() || !MatchesCompound(selector.compounds.back(), element))
    return false;
  int budget = 20000;
  return MatchLeft(selector, selector.compounds.size() - 1, element, budget);
}

}  // namespace standin
