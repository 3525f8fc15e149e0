// CSS: syntax pieces, colours, declarations, lengths, media queries and
// style sheets; see css.h. Selectors are in css_selectors.cpp.
#include "css.h"

#include <algorithm>
#include <cmath>

#include "ascii.h"
#include "charset.h"
#include "css_syntax.h"
#include "style_properties.h"

namespace standin {

namespace css {

// Decodes the escape whose backslash is at i, appends the character to out and returns the index
// after it. Returning i itself means nothing was consumed (end of text or a line break follows),
// so callers must compare the result with i or they would loop on the backslash. For "\41 b" the
// digits 4 and 1 give 0x41, "A" is appended, the space is swallowed and 4 is returned.
size_t ConsumeEscape(std::string_view text, size_t i, std::string& out) {
  if (i + 1 >= text.size() || text[i + 1] == '\n' || text[i + 1] == '\r' || text[i + 1] == '\f') return i;
  size_t j = i + 1;
  if (AsciiHexValue(text[j]) >= 0) {
    char32_t value = 0;
    // At most six hex digits belong to one escape, so value stays within 24 bits and a seventh
    // digit is ordinary text.
    size_t end = std::min(text.size(), j + 6);
    while (j < end && AsciiHexValue(text[j]) >= 0) value = value * 16 + char32_t(AsciiHexValue(text[j++]));
    if (j < text.size() && IsAsciiSpace(text[j])) ++j;  // one white space ends the escape
    AppendUtf8(out, value == 0 ? char32_t(0xFFFD) : value);  // \0 stands for U+FFFD
    return j;
  }
  // A character that is not a hex digit stands for itself. One byte is copied; any further bytes
  // of a multi-byte character are left to the caller's loop.
  out += text[j];
  return j + 1;
}

// Reads an identifier at i. The work is done on j and value, so i and out change only on success;
// AtRule relies on this when no name follows the "@".
bool ConsumeIdent(std::string_view text, size_t& i, std::string& out) {
  size_t j = i;
  std::string value;
  if (j < text.size() && text[j] == '-') {
    value += '-';
    ++j;
    if (j < text.size() && text[j] == '-') {
      value += '-';
      ++j;
    } else if (j >= text.size() || !(IsNameStart(text[j]) || text[j] == '\\')) {
      return false;
    }
  }
  // After "--" any name character may follow, even a digit, and "--" alone is already an
  // identifier. After nothing or a single "-", the next character must be able to start a name, so
  // "-1" is not one.
  bool any = value.size() == 2;
  while (j < text.size()) {
    if (text[j] == '\\') {
      size_t next = ConsumeEscape(text, j, value);
      // A backslash that escapes nothing ends the identifier and is not part of it.
      if (next == j) break;
      j = next;
    } else if (any ? IsNameChar(text[j]) : IsNameStart(text[j])) {
      value += text[j++];
    } else {
      break;
    }
    any = true;
  }
  if (!any) return false;
  i = j;
  out = std::move(value);
  return true;
}

// Expects text[i] to be the opening quote. A bare line break makes the string bad and leaves i and
// out untouched, while a string still open at the end of the text is accepted as if it were closed
// there.
bool ConsumeString(std::string_view text, size_t& i, std::string& out) {
  char quote = text[i];
  size_t j = i + 1;
  std::string value;
  while (j < text.size() && text[j] != quote) {
    if (text[j] == '\n') return false;
    if (text[j] == '\\') {
      if (j + 1 < text.size() && text[j + 1] == '\n') {
        j += 2;  // an escaped line break continues the string
        continue;
      }
      size_t next = ConsumeEscape(text, j, value);
      // When nothing was consumed, the backslash is dropped and the scan moves on by one, which
      // keeps the loop from standing still.
      j = next == j ? j + 1 : next;
      continue;
    }
    value += text[j++];
  }
  // j is on the closing quote or at the end of the text; the limit keeps i from passing the end in
  // the second case.
  i = std::min(j + 1, text.size());
  out = std::move(value);
  return true;
}

std::string StripComments(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  char quote = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (quote) {
      out += c;
      // The escaped character is copied along with its backslash, so \" does not end the string.
      if (c == '\\' && i + 1 < in.size()) out += in[++i];
      else if (c == quote || c == '\n') quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      out += c;
    } else if (c == '/' && i + 1 < in.size() && in[i + 1] == '*') {
      size_t end = in.find("*/", i + 2);
      // This is the index of the final "/", and the loop's ++i steps past it. An unclosed comment
      // runs to the end of the text.
      i = end == std::string_view::npos ? in.size() : end + 1;
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// Finds the first character of stop that lies outside brackets, strings and escapes, or returns
// in.size() when there is none, which callers test for. In "a(b;c);d" a search for ";" gives 6,
// not 3. Brackets are only counted, not matched by kind, and a surplus closing one does not take
// depth below 0.
size_t FindAtDepth0(std::string_view in, size_t from, std::string_view stop) {
  int depth = 0;
  char quote = 0;
  for (size_t i = from; i < in.size(); ++i) {
    char c = in[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote || c == '\n') quote = 0;
      continue;
    }
    if (c == '\\') {
      ++i;
      continue;
    }
    // This test must come before the depth is changed, because callers also search for brackets:
    // "{" to find a block's start, and ")" or "}" from just inside an opened pair.
    if (depth == 0 && stop.find(c) != std::string_view::npos) return i;
    if (c == '"' || c == '\'') quote = c;
    else if (c == '(' || c == '[' || c == '{') ++depth;
    else if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
  }
  return in.size();
}

// Gives one part more than there are separators, so empty text yields one empty part and "a,"
// yields "a" and "". The parts are views into text and live no longer than it does.
std::vector<std::string_view> SplitAtDepth0(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  const char stop[2] = {separator, 0};
  size_t start = 0;
  while (true) {
    size_t end = FindAtDepth0(text, start, std::string_view(stop, 1));
    parts.push_back(text.substr(start, end - start));
    if (end >= text.size()) break;
    start = end + 1;
  }
  return parts;
}

// Reads the number at the front of text and reports its length, so the caller can take the rest as
// a unit: "-1.5em" gives -1.5 with 4 used. Neither output is written when there is no number.
bool ParseNumberPrefix(std::string_view text, double* value, size_t* used) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double number = 0;
  bool digits = false;
  while (i < text.size() && IsAsciiDigit(text[i])) {
    // Capping at every digit keeps a very long run of digits from growing to infinity.
    number = std::min(number * 10 + (text[i++] - '0'), 1e9);
    digits = true;
  }
  // The point counts only with a digit after it: ".5" is a number, but "1." uses just the "1".
  if (i + 1 < text.size() && text[i] == '.' && IsAsciiDigit(text[i + 1])) {
    ++i;
    double scale = 0.1;
    while (i < text.size() && IsAsciiDigit(text[i])) {
      number += (text[i++] - '0') * scale;
      scale /= 10;
    }
    digits = true;
  }
  if (!digits) return false;
  // An exponent: e or E, an optional sign, digits (not the "em" of a length).
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // j looks ahead and i moves only once an exponent digit is found. In "2em" the "m" is no
    // digit, so the number ends after "2" and "em" is left as the unit; "1e3px" gives 1000.
    size_t j = i + 1;
    bool negativeExponent = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
    if (j < text.size() && IsAsciiDigit(text[j])) {
      int exponent = 0;
      while (j < text.size() && IsAsciiDigit(text[j])) exponent = std::min(exponent * 10 + (text[j++] - '0'), 99);
      // The exponent was held to 99, so the power and the product stay finite before the cap of
      // 1e9 is applied.
      number = std::min(number * std::pow(10.0, negativeExponent ? -exponent : exponent), 1e9);
      i = j;
    }
  }
  *value = negative ? -number : number;
  *used = i;
  return true;
}

}  // namespace css

using css::FindAtDepth0;
using css::ParseNumberPrefix;
using css::StripComments;

namespace {

// A name with its colour packed as 0xRRGGBB. There is no alpha here; ParseColor adds 255. New
// entries must be lower case and in sorted place, since the table is searched by halving.
struct NamedColor {
  const char* name;
  uint32_t rgb;
};
// The CSS named colours, sorted by name.
constexpr NamedColor kNamedColors[] = {
    {"aliceblue", 0xF0F8FF}, {"antiquewhite", 0xFAEBD7}, {"aqua", 0x00FFFF}, {"aquamarine", 0x7FFFD4},
    {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4}, {"black", 0x000000},
    {"blanchedalmond", 0xFFEBCD}, {"blue", 0x0000FF}, {"blueviolet", 0x8A2BE2}, {"brown", 0xA52A2A},
    {"burlywood", 0xDEB887}, {"cadetblue", 0x5F9EA0}, {"chartreuse", 0x7FFF00}, {"chocolate", 0xD2691E},
    {"coral", 0xFF7F50}, {"cornflowerblue", 0x6495ED}, {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C},
    {"cyan", 0x00FFFF}, {"darkblue", 0x00008B}, {"darkcyan", 0x008B8B}, {"darkgoldenrod", 0xB8860B},
    {"darkgray", 0xA9A9A9}, {"darkgreen", 0x006400}, {"darkgrey", 0xA9A9A9}, {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B}, {"darkolivegreen", 0x556B2F}, {"darkorange", 0xFF8C00}, {"darkorchid", 0x9932CC},
    {"darkred", 0x8B0000}, {"darksalmon", 0xE9967A}, {"darkseagreen", 0x8FBC8F}, {"darkslateblue", 0x483D8B},
    {"darkslategray", 0x2F4F4F}, {"darkslategrey", 0x2F4F4F}, {"darkturquoise", 0x00CED1},
    {"darkviolet", 0x9400D3}, {"deeppink", 0xFF1493}, {"deepskyblue", 0x00BFFF}, {"dimgray", 0x696969},
    {"dimgrey", 0x696969}, {"dodgerblue", 0x1E90FF}, {"firebrick", 0xB22222}, {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22}, {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC}, {"ghostwhite", 0xF8F8FF},
    {"gold", 0xFFD700}, {"goldenrod", 0xDAA520}, {"gray", 0x808080}, {"green", 0x008000},
    {"greenyellow", 0xADFF2F}, {"grey", 0x808080}, {"honeydew", 0xF0FFF0}, {"hotpink", 0xFF69B4},
    {"indianred", 0xCD5C5C}, {"indigo", 0x4B0082}, {"ivory", 0xFFFFF0}, {"khaki", 0xF0E68C},
    {"lavender", 0xE6E6FA}, {"lavenderblush", 0xFFF0F5}, {"lawngreen", 0x7CFC00}, {"lemonchiffon", 0xFFFACD},
    {"lightblue", 0xADD8E6}, {"lightcoral", 0xF08080}, {"lightcyan", 0xE0FFFF},
    {"lightgoldenrodyellow", 0xFAFAD2}, {"lightgray", 0xD3D3D3}, {"lightgreen", 0x90EE90},
    {"lightgrey", 0xD3D3D3}, {"lightpink", 0xFFB6C1}, {"lightsalmon", 0xFFA07A}, {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE}, {"lightyellow", 0xFFFFE0}, {"lime", 0x00FF00}, {"limegreen", 0x32CD32},
    {"linen", 0xFAF0E6}, {"magenta", 0xFF00FF}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66CDAA},
    {"mediumblue", 0x0000CD}, {"mediumorchid", 0xBA55D3}, {"mediumpurple", 0x9370DB},
    {"mediumseagreen", 0x3CB371}, {"mediumslateblue", 0x7B68EE}, {"mediumspringgreen", 0x00FA9A},
    {"mediumturquoise", 0x48D1CC}, {"mediumvioletred", 0xC71585}, {"midnightblue", 0x191970},
    {"mintcream", 0xF5FFFA}, {"mistyrose", 0xFFE4E1}, {"moccasin", 0xFFE4B5}, {"navajowhite", 0xFFDEAD},
    {"navy", 0x000080}, {"oldlace", 0xFDF5E6}, {"olive", 0x808000}, {"olivedrab", 0x6B8E23},
    {"orange", 0xFFA500}, {"orangered", 0xFF4500}, {"orchid", 0xDA70D6}, {"palegoldenrod", 0xEEE8AA},
    {"palegreen", 0x98FB98}, {"paleturquoise", 0xAFEEEE}, {"palevioletred", 0xDB7093}, {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9}, {"peru", 0xCD853F}, {"pink", 0xFFC0CB}, {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6}, {"purple", 0x800080}, {"rebeccapurple", 0x663399}, {"red", 0xFF0000},
    {"rosybrown", 0xBC8F8F}, {"royalblue", 0x4169E1}, {"saddlebrown", 0x8B4513}, {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460}, {"seagreen", 0x2E8B57}, {"seashell", 0xFFF5EE}, {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0}, {"skyblue", 0x87CEEB}, {"slateblue", 0x6A5ACD}, {"slategray", 0x708090},
    {"slategrey", 0x708090}, {"snow", 0xFFFAFA}, {"springgreen", 0x00FF7F}, {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C}, {"teal", 0x008080}, {"thistle", 0xD8BFD8}, {"tomato", 0xFF6347}, {"turquoise", 0x40E0D0},
    {"violet", 0xEE82EE}, {"wheat", 0xF5DEB3}, {"white", 0xFFFFFF}, {"whitesmoke", 0xF5F5F5},
    {"yellow", 0xFFFF00}, {"yellowgreen", 0x9ACD32},
};

// Clamping comes before the rounding and the cast, so nothing wraps around: 300 gives 255, -5
// gives 0 and 127.5 gives 128.
uint8_t Clamp255(double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

// The numbers of a functional colour's arguments ("1, 2, 3", "1 2 3 / 50%"),
// each with whether it was a percentage; an angle unit is accepted on the first.
bool ColorArguments(std::string_view args, double values[4], bool percent[4], int* count) {
  // Spaces, commas and slashes are skipped alike, so the old and the new colour syntax take the
  // same path. count is written only on success, but values and percent may already be partly
  // filled when the parse fails.
  int n = 0;
  size_t i = 0;
  while (true) {
    while (i < args.size() && (IsAsciiSpace(args[i]) || args[i] == ',' || args[i] == '/')) ++i;
    if (i >= args.size()) break;
    // There is text after the fourth number, so this is not a colour.
    if (n == 4) return false;
    double number;
    size_t used;
    if (!ParseNumberPrefix(args.substr(i), &number, &used)) return false;
    i += used;
    // The percent sign must touch its number. Any other text after a number, such as "px", fails
    // as a bad number on the next round.
    percent[n] = i < args.size() && args[i] == '%';
    if (percent[n]) ++i;
    else if (n == 0 && args.substr(i, 3) == "deg") i += 3;
    values[n++] = number;
  }
  *count = n;
  return true;
}

// One channel of an HSL colour, with hue as a fraction of a turn and m1 and m2 the lowest and
// highest channel values. ParseColor shifts a hue in 0..1 by at most a third either way, so adding
// or taking away 1 once is enough. The branches are the rising slope, the top, the falling slope
// and the bottom.
double HueToRgb(double m1, double m2, double hue) {
  if (hue < 0) hue += 1;
  if (hue > 1) hue -= 1;
  if (hue * 6 < 1) return m1 + (m2 - m1) * hue * 6;
  if (hue * 2 < 1) return m2;
  if (hue * 3 < 2) return m1 + (m2 - m1) * (2.0 / 3 - hue) * 6;
  return m1;
}

}  // namespace

// Tries the forms in turn: hex digits, rgb/hsl functions, "transparent", then the names. Working
// on a trimmed lower-case copy makes all of them ignore case. out is written only on success.
bool ParseColor(std::string_view text, Color* out) {
  std::string t = AsciiLower(TrimAscii(text));
  if (t.empty()) return false;
  if (t[0] == '#') {
    std::string_view h = std::string_view(t).substr(1);
    for (char c : h)
      if (AsciiHexValue(c) < 0) return false;
    Color c;
    if (h.size() == 3 || h.size() == 4) {
      // Multiplying by 17 doubles the digit, as the short form means: f is 15 * 17 = 255, and 8 is
      // 136, or 0x88.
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
  bool rgb = t.rfind("rgb(", 0) == 0 || t.rfind("rgba(", 0) == 0;
  bool hsl = t.rfind("hsl(", 0) == 0 || t.rfind("hsla(", 0) == 0;
  if (rgb || hsl) {
    size_t open = t.find('(');
    if (t.back() != ')') return false;
    // The text between the parentheses: "rgb(1,2,3)" has 10 characters with open at 3, which gives
    // 5 characters from index 4.
    std::string_view args = std::string_view(t).substr(open + 1, t.size() - open - 2);
    // The fourth value starts at 1, so a colour with three arguments is opaque.
    double v[4] = {0, 0, 0, 1};
    bool percent[4] = {false, false, false, false};
    int n = 0;
    if (!ColorArguments(args, v, percent, &n) || (n != 3 && n != 4)) return false;
    double alpha = percent[3] ? v[3] / 100 : v[3];
    if (rgb) {
      for (int i = 0; i < 3; ++i)
        if (percent[i]) v[i] = v[i] * 255 / 100;
      *out = Color{Clamp255(v[0]), Clamp255(v[1]), Clamp255(v[2]), Clamp255(alpha * 255)};
      return true;
    }
    // The inner fmod keeps the sign, so 360 is added and the remainder taken again: -120 becomes
    // 240, or two thirds of a turn.
    double hue = std::fmod(std::fmod(v[0], 360) + 360, 360) / 360;
    double saturation = std::clamp(v[1] / 100, 0.0, 1.0), lightness = std::clamp(v[2] / 100, 0.0, 1.0);
    // For hsl(120, 100%, 25%) m2 is 0.25 * 2 = 0.5 and m1 is 0. Green then gets 0.5 * 255 = 127.5,
    // rounded to 128, and the other two channels get 0.
    double m2 = lightness <= 0.5 ? lightness * (saturation + 1) : lightness + saturation - lightness * saturation;
    double m1 = lightness * 2 - m2;
    *out = Color{Clamp255(HueToRgb(m1, m2, hue + 1.0 / 3) * 255), Clamp255(HueToRgb(m1, m2, hue) * 255),
                 Clamp255(HueToRgb(m1, m2, hue - 1.0 / 3) * 255), Clamp255(alpha * 255)};
    return true;
  }
  if (t == "transparent") {
    *out = Color{0, 0, 0, 0};
    return true;
  }
  // Binary search for the first name not before t. That can be a longer name, as "blu" lands on
  // "blue", so the equality test below is needed.
  auto found = std::lower_bound(std::begin(kNamedColors), std::end(kNamedColors), t,
                                [](const NamedColor& color, const std::string& name) { return name > color.name; });
  if (found == std::end(kNamedColors) || t != found->name) return false;
  *out = Color{uint8_t(found->rgb >> 16), uint8_t(found->rgb >> 8), uint8_t(found->rgb), 255};
  return true;
}

// Splits a length into number and lower-case unit, for example "10PX" into 10 and "px". A bare
// number passes with an empty unit, and the caller decides whether that is allowed. Nothing may
// stand between number and unit, so "10 px" fails. The outputs are written only on success.
bool ParseLength(std::string_view text, double* value, std::string* unit) {
  static constexpr std::string_view kUnits[] = {"",   "px", "em", "rem", "ex", "ch", "%",  "pt",   "pc",
                                                "in", "cm", "mm", "q",   "vw", "vh", "vmin", "vmax"};
  std::string_view t = TrimAscii(text);
  double v;
  size_t used;
  if (!ParseNumberPrefix(t, &v, &used)) return false;
  std::string u = AsciiLower(t.substr(used));
  if (std::find(std::begin(kUnits), std::end(kUnits), u) == std::end(kUnits)) return false;
  *value = v;
  *unit = std::move(u);
  return true;
}

// Gives the text inside url(...) or quotes with its escapes decoded. Anything else, such as a bare
// word, gives an empty string, which Import takes as no address.
std::string UnquoteCss(std::string_view text) {
  std::string_view t = TrimAscii(text);
  std::string out;
  if (t.size() >= 4 && StartsWithIgnoringAsciiCase(t, "url(") && t.back() == ')') {
    // The first four characters end in "(" and the last is ")", so there are at least five and the
    // subtraction cannot wrap. "url(a.png)" has 10, which leaves the 5 of "a.png".
    std::string_view inner = TrimAscii(t.substr(4, t.size() - 5));
    // inner begins with a quote, so the nested call takes the string branch and goes no deeper.
    if (!inner.empty() && (inner[0] == '"' || inner[0] == '\'')) return UnquoteCss(inner);
    for (size_t i = 0; i < inner.size();) {
      if (inner[i] == '\\') {
        size_t next = css::ConsumeEscape(inner, i, out);
        i = next == i ? i + 1 : next;
      } else {
        out += inner[i++];
      }
    }
    return out;
  }
  if (!t.empty() && (t[0] == '"' || t[0] == '\'')) {
    size_t i = 0;
    // The result can be ignored: a bad string leaves out empty. Text after the closing quote is
    // not looked at.
    css::ConsumeString(t, i, out);
  }
  return out;
}

// Cuts a block at its top-level semicolons. A bad item is dropped alone and its neighbours are
// kept. Repeated properties all stay, in source order. Names and values are copied into the
// result, because clean ends with this call.
std::vector<Declaration> ParseDeclarations(std::string_view text) {
  std::vector<Declaration> out;
  std::string clean = StripComments(text);
  std::string_view s = clean;
  size_t pos = 0;
  while (pos < s.size()) {
    // Searching at depth 0 keeps a value like url(data:a;b) in one piece.
    size_t end = FindAtDepth0(s, pos, ";");
    std::string_view item = TrimAscii(s.substr(pos, end - pos));
    pos = end + 1;
    size_t colon = item.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = TrimAscii(item.substr(0, colon));
    std::string_view value = TrimAscii(item.substr(colon + 1));
    // This also drops items whose text before the colon is no plain name, such as one with a space
    // in it.
    if (name.empty() || !std::all_of(name.begin(), name.end(), css::IsNameChar)) continue;
    Declaration d;
    // Only a "!" outside strings and brackets starts the priority, so content: "!" keeps its
    // value.
    size_t bang = FindAtDepth0(value, 0, "!");
    if (bang < value.size()) {
      if (AsciiLower(TrimAscii(value.substr(bang + 1))) != "important") continue;  // bad '!'
      d.important = true;
      value = TrimAscii(value.substr(0, bang));
    }
    if (value.empty()) continue;
    // Custom property names are case-sensitive and keep their spelling; other names are compared
    // in lower case.
    d.property = name.starts_with("--") ? std::string(name) : AsciiLower(name);
    d.value.assign(value);
    d.usesVariables = AsciiLower(value).find("var(") != std::string::npos;
    out.push_back(std::move(d));
  }
  return out;
}

// ---- Media queries -----------------------------------------------------------

namespace {

// Converts with fixed scales: 96 px to the inch and 16 px to an em or rem, whatever font the page
// sets, so 40rem is 640. A number without a unit is accepted only when it is 0. Units not in the
// table, such as vw or %, fail and make the whole query unknown.
bool MediaLengthPx(std::string_view text, double* px) {
  double value;
  std::string unit;
  if (!ParseLength(text, &value, &unit)) return false;
  static constexpr std::pair<std::string_view, double> kScale[] = {
      {"px", 1}, {"em", 16}, {"rem", 16}, {"pt", 4.0 / 3}, {"pc", 16}, {"in", 96},
      {"cm", 96 / 2.54}, {"mm", 96 / 25.4}, {"", 1}};
  for (const auto& [name, scale] : kScale)
    if (unit == name && (!unit.empty() || value == 0)) {
      *px = value * scale;
      return true;
    }
  return false;
}

// One parenthesised feature: "(min-width: 600px)", "(orientation: portrait)",
// "(width >= 40rem)", "(400px <= width < 900px)", "(color)".
bool ParseFeature(std::string_view text, MediaQuery* query) {
  std::string_view inner = TrimAscii(text);
  // Names listed here are understood by the parser, and FeatureHolds decides their value. A name
  // added here without a branch there is simply false, which "not" turns into a match, whereas an
  // unlisted name makes the query unknown and it never matches.
  static constexpr std::string_view kKnown[] = {
      "width", "min-width", "max-width", "height", "min-height", "max-height", "device-width",
      "min-device-width", "max-device-width", "device-height", "min-device-height", "max-device-height",
      "orientation", "prefers-color-scheme", "prefers-reduced-motion", "prefers-contrast", "forced-colors",
      "color", "hover", "pointer", "any-hover", "any-pointer", "resolution", "min-resolution", "max-resolution",
      "-webkit-device-pixel-ratio", "-webkit-min-device-pixel-ratio", "-webkit-max-device-pixel-ratio"};
  auto known = [](std::string_view name) {
    return std::find(std::begin(kKnown), std::end(kKnown), name) != std::end(kKnown);
  };
  size_t colon = inner.find(':');
  if (colon != std::string_view::npos) {
    MediaQuery::Feature feature;
    feature.name = AsciiLower(TrimAscii(inner.substr(0, colon)));
    std::string_view value = TrimAscii(inner.substr(colon + 1));
    if (!known(feature.name)) return false;
    // Looking for part of the name covers the min-, max- and device- forms together.
    if (feature.name.find("width") != std::string::npos || feature.name.find("height") != std::string::npos) {
      if (!MediaLengthPx(value, &feature.px)) return false;
    } else if (feature.name.find("resolution") != std::string::npos || feature.name.find("ratio") != std::string::npos) {
      // A resolution in dots per px: 2dppx, 2x, 192dpi, or a bare ratio.
      double number;
      size_t used;
      if (!css::ParseNumberPrefix(value, &number, &used)) return false;
      std::string unit = AsciiLower(value.substr(used));
      // 96 dots per inch are one dot per px, so 192dpi is 2.
      if (unit == "dpi") number /= 96;
      else if (unit == "dpcm") number *= 2.54 / 96;
      else if (unit != "dppx" && unit != "x" && !(unit.empty() && feature.name.find("ratio") != std::string::npos))
        return false;
      // For these features px holds dots per px, not a length.
      feature.px = number;
    } else {
      // The word is not checked here; one that FeatureHolds does not expect just makes the feature
      // false.
      feature.keyword = AsciiLower(value);
    }
    query->features.push_back(std::move(feature));
    return true;
  }
  // The range form: a name between comparisons with lengths.
  size_t start = inner.find_first_of("<>=");
  // Without a comparison this is the yes-or-no form, such as "(hover)", which leaves the keyword
  // empty.
  if (start == std::string_view::npos) {
    std::string name = AsciiLower(inner);
    if (!known(name)) return false;
    MediaQuery::Feature feature;
    feature.name = name == "color" ? "color" : name;
    query->features.push_back(std::move(feature));
    return true;
  }
  std::vector<std::string_view> pieces;  // operand, operator, operand, ...
  size_t i = 0;
  while (i < inner.size()) {
    size_t op = inner.find_first_of("<>=", i);
    // At the last operand op is npos, and substr cuts the oversized count down to what is left.
    pieces.push_back(TrimAscii(inner.substr(i, op - i)));
    if (op == std::string_view::npos) break;
    size_t opEnd = op + 1;
    if (opEnd < inner.size() && inner[opEnd] == '=') ++opEnd;
    pieces.push_back(inner.substr(op, opEnd - op));
    i = opEnd;
  }
  // One comparison gives three pieces and two give five. Other counts are refused, which also
  // guarantees an operand on both sides of every operator below.
  if (pieces.size() != 3 && pieces.size() != 5) return false;
  // Each operator is handled with its two neighbours, so the middle operand of five is used twice.
  // "400px <= width < 900px" becomes min-width 400 and max-width 899.99.
  for (size_t k = 1; k < pieces.size(); k += 2) {
    std::string_view left = pieces[k - 1], op = pieces[k], right = pieces[k + 1];
    std::string name = AsciiLower(left);
    bool nameLeft = name == "width" || name == "height";
    if (!nameLeft) name = AsciiLower(right);
    if (name != "width" && name != "height") return false;
    double px;
    if (!MediaLengthPx(nameLeft ? right : left, &px)) return false;
    // Normalise to "name op value".
    std::string opText(op);
    // With the name on the right, the comparison is turned round: "400px <= width" means "width >=
    // 400px".
    if (!nameLeft) {
      if (opText[0] == '<') opText[0] = '>';
      else if (opText[0] == '>') opText[0] = '<';
    }
    MediaQuery::Feature feature;
    // The min- and max- features include their limit, so a strict comparison is expressed by
    // moving the limit 0.01 px inwards.
    feature.px = px;
    if (opText == "=") feature.name = name;
    else if (opText[0] == '>') feature.name = "min-" + name, feature.px += opText.size() == 1 ? 0.01 : 0;
    else feature.name = "max-" + name, feature.px -= opText.size() == 1 ? 0.01 : 0;
    query->features.push_back(std::move(feature));
  }
  return true;
}

// Reads one query, already separated from its list at the commas. What it cannot read sets unknown
// instead of failing, so the other queries in the list still count.
MediaQuery ParseMediaQuery(std::string_view text) {
  MediaQuery query;
  std::string_view rest = TrimAscii(text);
  // Takes the next word and trims what follows. It also stops at "(", so "and(" is split properly.
  // rest is trimmed and does not begin with "(" when this is called, so each call removes at least
  // one character and the loop ends.
  auto word = [&]() -> std::string {
    size_t end = 0;
    while (end < rest.size() && !IsAsciiSpace(rest[end]) && rest[end] != '(') ++end;
    std::string w = AsciiLower(rest.substr(0, end));
    rest = TrimAscii(rest.substr(end));
    return w;
  };
  bool expectType = true;
  while (!rest.empty()) {
    if (rest[0] == '(') {
      // The search starts inside the parenthesis, so nested pairs are passed over. If the closing
      // one is missing, the query becomes unknown and rest becomes empty.
      size_t close = FindAtDepth0(rest, 1, ")");
      if (close >= rest.size() || !ParseFeature(rest.substr(1, close - 1), &query)) query.unknown = true;
      rest = TrimAscii(rest.substr(std::min(close + 1, rest.size())));
      expectType = false;
      continue;
    }
    std::string w = word();
    if (w == "and") continue;
    if (expectType && w == "not") {
      // expectType stays true, so a media type may still follow the "not".
      query.negated = true;
    } else if (expectType && w == "only") {
      // "only screen" is "screen" to a browser that knows media queries.
    } else if (expectType) {
      query.type = w;
      expectType = false;
    } else {
      query.unknown = true;  // "or", a second type, garbage
      break;
    }
  }
  return query;
}

bool FeatureHolds(const MediaQuery::Feature& feature, const MediaContext& context) {
  // The screen is taken to be the view; pixels are the screen's (one dot per px).
  std::string name = feature.name;
  // "min-device-width" becomes "min-width", as the view stands for the screen. The pixel ratio
  // names also contain "device-" and must keep it.
  if (size_t device = name.find("device-"); device != std::string::npos && name.find("ratio") == std::string::npos)
    name.erase(device, 7);
  if (name.find("resolution") != std::string::npos || name.find("ratio") != std::string::npos) {
    // With one dot per px, "min-resolution: 2dppx" fails and "max-resolution: 2dppx" holds.
    if (name.find("min") != std::string::npos) return feature.px <= 1;
    if (name.find("max") != std::string::npos) return feature.px >= 1;
    return feature.px == 1;
  }
  // The answers from here on that do not use the context are fixed: no special preferences, a
  // light scheme and a precise pointer that can hover. The bare form "(prefers-reduced-motion)"
  // has an empty keyword and is therefore false.
  if (name == "prefers-reduced-motion" || name == "prefers-contrast") return feature.keyword == "no-preference";
  if (name == "forced-colors") return feature.keyword == "none";
  // Equality allows for less than half a px of difference, so a fractional size can still match.
  if (name == "width") return std::abs(context.width - feature.px) < 0.5;
  if (name == "height") return std::abs(context.height - feature.px) < 0.5;
  if (name == "min-width") return context.width >= feature.px;
  if (name == "max-width") return context.width <= feature.px;
  if (name == "min-height") return context.height >= feature.px;
  if (name == "max-height") return context.height <= feature.px;
  if (name == "orientation")
    return feature.keyword == (context.height >= context.width ? "portrait" : "landscape");
  if (name == "prefers-color-scheme") return feature.keyword == "light";
  if (name == "hover" || name == "any-hover") return feature.keyword.empty() || feature.keyword == "hover";
  if (name == "pointer" || name == "any-pointer") return feature.keyword.empty() || feature.keyword == "fine";
  return name == "color";
}

}  // namespace

MediaQueryList ParseMediaQueryList(std::string_view text) {
  MediaQueryList list;
  // Blank text must give an empty list, which MediaMatches takes as matching everywhere; the split
  // below would give one empty query instead.
  if (TrimAscii(text).empty()) return list;
  for (std::string_view part : css::SplitAtDepth0(text, ',')) list.queries.push_back(ParseMediaQuery(part));
  return list;
}

// A list matches as soon as one of its queries does; within a query the type and every feature
// must hold.
bool MediaMatches(const MediaQueryList& list, const MediaContext& context) {
  if (list.queries.empty()) return true;
  for (const MediaQuery& query : list.queries) {
    if (query.unknown) continue;  // a query the engine cannot read is "not all"
    bool holds = query.type == "all" || query.type == "screen";
    for (const auto& feature : query.features) holds = holds && FeatureHolds(feature, context);
    // "not" reverses the query as a whole, after type and features are combined: "not print" has
    // holds false and negated true, so it matches.
    if (holds != query.negated) return true;
  }
  return false;
}

// ---- @supports ----------------------------------------------------------------

namespace {

// Limits the recursion through nested parentheses; a condition nested deeper counts as false.
constexpr int kMaxSupportsDepth = 8;

bool SupportsCondition(std::string_view text, int depth);

// One parenthesized part: a declaration, a condition, or selector(...).
bool SupportsInParens(std::string_view text, int depth) {
  if (StartsWithIgnoringAsciiCase(text, "selector(")) {
    std::vector<Selector> selectors;
    // 9 is the length of "selector(", and size - 10 also leaves off the last character, the
    // closing parenthesis.
    return ParseSelectorList(text.substr(9, text.size() - 10), &selectors);
  }
  if (text.empty() || text.front() != '(') return false;  // font-tech() and the like: not known
  std::string_view inside = TrimAscii(text.substr(1, text.size() - 2));
  // A colon at depth 0 after a plain name marks a declaration, as in "(display: grid)". In
  // "((display: grid) and (color: red))" the colons lie deeper, so the inside is read as a
  // condition.
  size_t colon = FindAtDepth0(inside, 0, ":");
  size_t nameEnd = 0;
  std::string name;
  if (colon < inside.size() && css::ConsumeIdent(inside, nameEnd, name) &&
      TrimAscii(inside.substr(nameEnd, colon - nameEnd)).empty())
    return IsSupportedDeclaration(name, TrimAscii(inside.substr(colon + 1)));
  return SupportsCondition(inside, depth + 1);
}

// not A | A [and B]* | A [or B]*: parts are parenthesized or functions.
bool SupportsCondition(std::string_view text, int depth) {
  text = TrimAscii(text);
  if (depth > kMaxSupportsDepth || text.empty()) return false;
  // White space or "(" must follow, so that a longer word beginning with "not" is not cut apart.
  if (StartsWithIgnoringAsciiCase(text, "not") && text.size() > 3 && (IsAsciiSpace(text[3]) || text[3] == '('))
    return !SupportsInParens(TrimAscii(text.substr(3)), depth);
  // Holds the first joining word. A later one that differs makes the condition false, since "and"
  // and "or" may not be mixed without parentheses; this is also why no precedence is needed.
  std::string joiner;
  bool result = false;
  size_t i = 0;
  for (bool first = true; i < text.size(); first = false) {
    if (!first) {
      std::string word;
      if (!css::ConsumeIdent(text, i, word)) return false;
      word = AsciiLower(word);
      if ((word != "and" && word != "or") || (!joiner.empty() && word != joiner)) return false;
      joiner = word;
      while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    }
    size_t open = text.find('(', i);
    if (open == std::string_view::npos) return false;
    size_t close = FindAtDepth0(text, open + 1, ")");
    if (close >= text.size()) return false;
    // The part starts at i, not at open, so that a function's name such as "selector" goes with
    // it.
    bool part = SupportsInParens(text.substr(i, close + 1 - i), depth);
    result = first ? part : joiner == "and" ? result && part : result || part;
    i = close + 1;
    while (i < text.size() && IsAsciiSpace(text[i])) ++i;
  }
  return result;
}

}  // namespace

// ---- Style sheets ------------------------------------------------------------

namespace {

// Limits how deep Rules and AtRule may call each other; blocks nested further are skipped.
constexpr int kMaxBlockNesting = 16;

// Walks the text and appends what it finds to a sheet owned by the caller, which must outlive the
// parser. Rules and AtRule call each other for nested blocks and share sawRule_ throughout.
class SheetParser {
 public:
  explicit SheetParser(StyleSheet& sheet) : sheet_(sheet) {}

  // Parses the rules of text (a sheet, or an @media block's contents).
  void Rules(std::string_view s, std::vector<int>& media, int nesting) {
    // media is the stack of enclosing @media blocks, held as indexes into sheet_.media.
    size_t i = 0;
    while (i < s.size()) {
      while (i < s.size() && (IsAsciiSpace(s[i]) || s[i] == '}' || s[i] == ';')) ++i;
      // i may equal s.size() here, which compare accepts as an empty piece; the end is tested only
      // after the two HTML comment marks.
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
        i = AtRule(s, i, media, nesting);
        continue;
      }
      size_t open = FindAtDepth0(s, i, "{");
      // Text without a "{" cannot be a rule, and the rest is dropped.
      if (open >= s.size()) break;
      size_t close = FindAtDepth0(s, open + 1, "}");
      std::string_view prelude = s.substr(i, open - i);
      // A block that is never closed runs to the end of the text.
      std::string_view block = s.substr(open + 1, std::min(close, s.size()) - open - 1);
      i = close + 1;
      // Set before the rule is checked, so even a rule that is then dropped ends the place for
      // @import.
      sawRule_ = true;
      Rule rule;
      // One bad selector list drops its whole rule; i is already past the block, so parsing goes
      // on with the next.
      if (!ParseSelectorList(prelude, &rule.selectors)) continue;
      rule.declarations = ParseDeclarations(block);
      if (rule.declarations.empty()) continue;
      // The rule takes a copy of the stack: inside two nested @media blocks, the first in the
      // sheet, it gets the indexes 0 and 1.
      rule.media = media;
      sheet_.rules.push_back(std::move(rule));
    }
  }

 private:
  // The at-rule at s[i]; returns the index after it.
  size_t AtRule(std::string_view s, size_t i, std::vector<int>& media, int nesting) {
    size_t nameStart = i + 1, nameEnd = nameStart;
    std::string name;
    // If no name follows, nameEnd stays put and name is empty, so the at-rule is passed over like
    // an unknown one.
    css::ConsumeIdent(s, nameEnd, name);
    name = AsciiLower(name);
    size_t end = FindAtDepth0(s, nameEnd, ";{");
    std::string_view prelude = TrimAscii(s.substr(nameEnd, end - nameEnd));
    // This is the form without a block. @charset and @layer statements may stand before an
    // @import, and an accepted @import may be followed by others; every other statement ends the
    // place for them.
    if (end >= s.size() || s[end] == ';') {
      if (name == "import" && !sawRule_ && nesting == 0) Import(prelude);
      else if (name != "charset" && name != "layer") sawRule_ = true;
      return end + 1;
    }
    size_t close = FindAtDepth0(s, end + 1, "}");
    sawRule_ = true;
    if (nesting >= kMaxBlockNesting) return close + 1;
    std::string_view block = s.substr(end + 1, std::min(close, s.size()) - end - 1);
    if (name == "media") {
      sheet_.media.push_back(ParseMediaQueryList(prelude));
      // An index stays valid when sheet_.media grows during the nested call, where a pointer might
      // not.
      media.push_back(int(sheet_.media.size() - 1));
      Rules(block, media, nesting + 1);
      // Undoes the push, so rules after this block do not carry its condition.
      media.pop_back();
    } else if ((name == "supports" && SupportsCondition(prelude, 0)) || name == "layer") {
      // A layer's rules count as the sheet's own (layers are not ordered apart).
      Rules(block, media, nesting + 1);
    }
    // Blocks of other at-rules, and of an @supports whose condition is false, are skipped whole.
    return close + 1;
  }

  // @import url(x) media; or @import "x" media;
  void Import(std::string_view prelude) {
    size_t urlEnd;
    if (StartsWithIgnoringAsciiCase(prelude, "url(")) urlEnd = FindAtDepth0(prelude, 4, ")") + 1;
    else if (!prelude.empty() && (prelude[0] == '"' || prelude[0] == '\'')) urlEnd = FindAtDepth0(prelude, 0, " \t\n");
    else return;
    // An unclosed "url(" gives a position past the end, which would make the later substr throw.
    urlEnd = std::min(urlEnd, prelude.size());
    StyleImport import;
    import.url = UnquoteCss(prelude.substr(0, urlEnd));
    if (import.url.empty()) return;
    std::string_view rest = TrimAscii(prelude.substr(urlEnd));
    if (StartsWithIgnoringAsciiCase(rest, "layer")) return;  // cascade layers: not modelled
    import.media = ParseMediaQueryList(rest);
    sheet_.imports.push_back(std::move(import));
  }

  StyleSheet& sheet_;
  bool sawRule_ = false;  // @import counts only before every other rule
};

// Searches every compound of every selector, not just the last, for a state that changes as the
// user points, clicks or moves the focus.
bool DependsOnInteraction(const std::vector<Selector>& selectors) {
  for (const Selector& selector : selectors)
    for (const CompoundSelector& compound : selector.compounds)
      for (const PseudoClassSelector& pseudo : compound.pseudoClasses) {
        switch (pseudo.kind) {
          case PseudoClass::Hover:
          case PseudoClass::Focus:
          case PseudoClass::FocusWithin:
          case PseudoClass::FocusVisible:
          case PseudoClass::Active:
            return true;
          default:
            // Goes into the selectors given as an argument, so the hover inside ":not(:hover)" is
            // found too.
            if (DependsOnInteraction(pseudo.argument)) return true;
        }
      }
  return false;
}

}  // namespace

StyleSheet ParseStyleSheet(std::string_view text) {
  StyleSheet sheet;
  // Comments must go first: the bracket and string search does not know them, and an apostrophe in
  // one would open a string. clean must also outlive the parser, which works on views of it.
  std::string clean = StripComments(text);
  std::vector<int> media;
  SheetParser(sheet).Rules(clean, media, 0);
  // Done once here, after all nested blocks are in, so that one flag answers for the whole sheet,
  // including rules whose media do not match now.
  for (const Rule& rule : sheet.rules)
    if (DependsOnInteraction(rule.selectors)) {
      sheet.dependsOnInteraction = true;
      break;
    }
  return sheet;
}

}  // namespace standin
