// Reading CSS values for the cascade: lengths (calc() too), colours, border
// parts. See style_values.h.
#include "style_values.h"

#include <algorithm>
#include <cmath>

#include "ascii.h"
#include "css_syntax.h"

namespace standin {

// Turns the text of CSS values into lengths, pixel counts, border parts and colours, and answers
// whether a declaration would be taken. ReadLength is the centre: it tries ReadPlainLength, then
// ReadCalc, and packs the CalcValue they fill into a Length; ReadPx and ReadBorderWidth build on
// it. ReadBorder and ReadBackground cut their value with Parts and offer each piece to one reader
// after another. The readers take font size and text colour from context.style as it stands at the
// call, so what they depend on has to be applied first. Percentages stay open until
// Length::Resolve is given a base.
int Length::Resolve(int base, int otherwise) const {
  double px;
  switch (unit) {
    case Unit::Px: px = value; break;
    // The px share of a calc() is added after the percentage: calc(50% - 10px) on a base of 200
    // gives 100 - 10 = 90.
    case Unit::Percent: px = double(base) * value / 100 + calcPx; break;
    // Every other unit, em and rem included, yields the caller's fallback, so font-relative
    // lengths have to be turned into px before this call.
    default: return otherwise;
  }
  // Clamping comes before rounding so that a huge value cannot overflow the conversion to int.
  return static_cast<int>(std::lround(std::clamp(px, -1e6, 1e6)));
}

// The parts of a value at nesting depth 0, split at white space ("1px solid
// rgb(1, 2, 3)" is three parts). A "/" stands alone.
std::vector<std::string_view> Parts(std::string_view text) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    if (i >= text.size()) break;
    if (text[i] == '/') {
      out.push_back(text.substr(i++, 1));
      continue;
    }
    // From here to the break is one part. White space and "/" end it only outside quotes and
    // parentheses, so url(a/b) and "a b" in quotes stay whole.
    size_t start = i;
    int depth = 0;
    char quote = 0;
    while (i < text.size()) {
      char c = text[i];
      if (quote) {
        // Steps over the escaped character, so that \" does not close the string. A backslash at
        // the very end leaves i one past the size; the loops stop on that and substr cuts the
        // count to what is there.
        if (c == '\\') ++i;
        else if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        // A stray ")" is kept in the part without taking the depth below 0, where white space
        // would no longer split.
        if (depth > 0) --depth;
      } else if (depth == 0 && (IsAsciiSpace(c) || c == '/')) {
        break;
      }
      ++i;
    }
    out.push_back(text.substr(start, i - start));
  }
  return out;
}

float Clamp(double value) { return static_cast<float>(std::clamp(value, -1e6, 1e6)); }

namespace {

// A length, percentage and px part: what calc() adds up.
struct CalcValue {
  // The two sums are kept apart because a percentage has no px value until layout supplies the
  // base.
  double percent = 0, px = 0;
  // Set once a percentage was read, even 0%, which the value of percent alone could not show.
  bool hasPercent = false;
};

bool ReadPlainLength(std::string_view text, const CascadeContext& context, CalcValue* out, Length::Unit* unitOut);

// calc(), min(), max() and clamp() of lengths: + and - of terms, * and / by numbers.
bool ReadCalc(std::string_view text, const CascadeContext& context, CalcValue* out, int depth = 0) {
  // Bounds the recursion. It also ends it for an unreadable word: "foo" goes from addTerm back
  // into ReadCalc with the same text, one level deeper each time, until this line refuses it.
  if (depth > 8) return false;
  std::string_view t = TrimAscii(text);
  auto function = [&](std::string_view name) {
    return t.size() > name.size() + 1 && StartsWithIgnoringAsciiCase(t, name) && t[name.size()] == '(' &&
           t.back() == ')';
  };
  // 5 is the length of "calc(" and 6 adds the closing ")": "calc(1px)" has 9 characters, so 3 are
  // taken from index 5, "1px".
  if (function("calc")) return ReadCalc(t.substr(5, t.size() - 6), context, out, depth + 1);
  for (std::string_view name : {"min", "max", "clamp"}) {
    if (!function(name)) continue;
    std::vector<CalcValue> values;
    // Each argument is a full sum of its own, so min(1px + 2px, 5px) needs no inner calc().
    for (std::string_view argument : css::SplitAtDepth0(t.substr(name.size() + 1, t.size() - name.size() - 2), ',')) {
      CalcValue value;
      if (!ReadCalc(argument, context, &value, depth + 1)) return false;
      values.push_back(value);
    }
    if (values.empty() || (name == "clamp" && values.size() != 3)) return false;
    // Percentages cannot be compared here: the first value with one stands for all.
    for (const CalcValue& value : values)
      if (value.hasPercent) return *out = value, true;
    double result = values[0].px;
    if (name == "min") for (const CalcValue& value : values) result = std::min(result, value.px);
    if (name == "max") for (const CalcValue& value : values) result = std::max(result, value.px);
    // The lower bound is applied last and so wins when the bounds cross: clamp(40px, 50px, 30px)
    // gives min(50, 30) = 30, then max(40, 30) = 40.
    if (name == "clamp") result = std::max(values[0].px, std::min(values[1].px, values[2].px));
    *out = CalcValue{0, result, false};
    return true;
  }
  if (!t.empty() && t[0] == '(' && t.back() == ')') return ReadCalc(t.substr(1, t.size() - 2), context, out, depth + 1);
  // A sum: split at + and - that stand between spaces.
  CalcValue sum;
  size_t i = 0, termStart = 0;
  int sign = 1;
  auto addTerm = [&](std::string_view term, int termSign) {
    // A product: factors split at * and /.
    CalcValue product{0, 1, false};
    // Exactly one factor must be a length and the others plain numbers, gathered in scale. For "2
    // * 3px / 4", scale goes 1, 2, 0.5 and the product is 3px * 0.5 = 1.5px.
    bool haveLength = false;
    double scale = 1;
    size_t start = 0;
    char op = '*';
    // Runs one step past the end so that the last factor, which no operator follows, is handled
    // too.
    for (size_t k = 0; k <= term.size(); ++k) {
      if (k < term.size() && term[k] == '(') {
        // Jumps to the matching ")", so that operators inside parentheses are left to the
        // recursive call for that factor.
        k = css::FindAtDepth0(term, k + 1, ")");
        if (k >= term.size()) return false;
        continue;
      }
      if (k < term.size() && term[k] != '*' && term[k] != '/') continue;
      std::string_view factor = TrimAscii(term.substr(start, k - start));
      double number;
      size_t used;
      CalcValue value;
      // The number has to fill the whole factor; "3px" also starts with one but is a length.
      if (css::ParseNumberPrefix(factor, &number, &used) && used == factor.size()) {
        if (op == '/' && number == 0) return false;
        scale = op == '*' ? scale * number : scale / number;
      } else if (op == '*' && !haveLength && ReadCalc(factor, context, &value, depth + 1)) {
        product = value;
        haveLength = true;
      } else {
        return false;
      }
      if (k < term.size()) op = term[k];
      start = k + 1;
    }
    // A product of bare numbers, such as 2 * 3, is not a length.
    if (!haveLength) return false;
    sum.percent += termSign * product.percent * scale;
    sum.px += termSign * product.px * scale;
    sum.hasPercent = sum.hasPercent || product.hasPercent;
    return true;
  };
  bool any = false;
  while (i <= t.size()) {
    if (i < t.size() && t[i] == '(') {
      i = css::FindAtDepth0(t, i + 1, ")") + 1;
      continue;
    }
    bool end = i == t.size();
    // The white space on both sides tells an operator from a sign: "10px - 2px" is two terms,
    // while the "-" of "-2px" stays with its number.
    bool op = !end && (t[i] == '+' || t[i] == '-') && i > 0 && IsAsciiSpace(t[i - 1]) && i + 1 < t.size() &&
              IsAsciiSpace(t[i + 1]);
    if (end || op) {
      std::string_view term = TrimAscii(t.substr(termStart, i - termStart));
      if (term.empty()) return false;
      Length::Unit unit;
      CalcValue plain;
      // Simple terms are read directly and the rest go through addTerm. The unit is not used here:
      // em and rem have already become px, so calc(1em + 2px) at a 16px font is fixed at 18px.
      if (term.find_first_of("*/(") == std::string_view::npos && ReadPlainLength(term, context, &plain, &unit)) {
        sum.percent += sign * plain.percent;
        sum.px += sign * plain.px;
        sum.hasPercent = sum.hasPercent || plain.hasPercent;
      } else if (!addTerm(term, sign)) {
        return false;
      }
      any = true;
      if (end) break;
      // The operator just found is the sign of the term that follows it, so it is stored only
      // after the current term has been added.
      sign = t[i] == '-' ? -1 : 1;
      termStart = i + 1;
    }
    ++i;
  }
  if (!any) return false;
  *out = sum;
  return true;
}

// A length without calc(): px, the absolute units, em/ex/ch against the
// element's current font size, rem, vw/vh, a percentage; a bare 0 (any bare
// number in quirks mode).
bool ReadPlainLength(std::string_view text, const CascadeContext& context, CalcValue* out, Length::Unit* unitOut) {
  double value;
  std::string unit;
  if (!ParseLength(text, &value, &unit)) return false;
  // This is the font size at the time of the call, which later changes to the style do not update.
  const int fontPx = context.style.fontSizePx;
  const MediaContext& media = context.media;
  static constexpr std::pair<std::string_view, double> kAbsolute[] = {
      {"px", 1}, {"pt", 4.0 / 3}, {"pc", 16}, {"in", 96}, {"cm", 96 / 2.54}, {"mm", 96 / 25.4}, {"q", 96 / 101.6}};
  *unitOut = Length::Unit::Px;
  *out = CalcValue{};
  for (const auto& [name, scale] : kAbsolute)
    if (unit == name) return out->px = value * scale, true;
  // For em and rem both answers are given: px for calc(), which adds at once, and the unit, from
  // which ReadLength recovers the factor.
  if (unit == "em") return *unitOut = Length::Unit::Em, out->px = value * fontPx, true;
  if (unit == "rem") return *unitOut = Length::Unit::Rem, out->px = value * context.rootFontPx, true;
  // No font is measured here: ex and ch both count as half the font size.
  if (unit == "ex" || unit == "ch") return out->px = value * fontPx / 2, true;
  if (unit == "vw") return out->px = value * media.width / 100, true;
  if (unit == "vh") return out->px = value * media.height / 100, true;
  if (unit == "vmin") return out->px = value * std::min(media.width, media.height) / 100, true;
  if (unit == "vmax") return out->px = value * std::max(media.width, media.height) / 100, true;
  if (unit == "%") return *unitOut = Length::Unit::Percent, out->percent = value, out->hasPercent = true, true;
  // Outside quirks mode 0 is the only bare number that passes as a length.
  if (unit.empty() && (value == 0 || context.quirks)) return out->px = value, true;
  return false;
}

}  // namespace

bool ReadLength(std::string_view text, const CascadeContext& context, unsigned flags, Length* out) {
  std::string_view t = TrimAscii(text);
  if ((flags & kAuto) && EqualsIgnoringAsciiCase(t, "auto")) return *out = Length::Auto(), true;
  if ((flags & kNone) && EqualsIgnoringAsciiCase(t, "none")) return *out = Length::None(), true;
  CalcValue value;
  Length::Unit unit;
  Length result;
  // Plain lengths go first because only they keep em and rem as factors; ReadCalc would fold them
  // into px.
  if (ReadPlainLength(t, context, &value, &unit)) {
    switch (unit) {
      case Length::Unit::Percent: result = Length::Percent(Clamp(value.percent)); break;
      // em and rem stay as factors until the font size is final.
      case Length::Unit::Em: result = Length{Clamp(value.px / std::max(1, context.style.fontSizePx)), 0, Length::Unit::Em}; break;
      // Dividing by the size that was multiplied in gives the factor back; the minimum of 1 avoids
      // dividing by a zero root size.
      case Length::Unit::Rem: result = Length{Clamp(value.px / std::max(1, context.rootFontPx)), 0, Length::Unit::Rem}; break;
      default: result = Length::Px(Clamp(value.px)); break;
    }
  } else if (ReadCalc(t, context, &value)) {
    // A calc() whose percentages cancel to 0 becomes a plain px length and so passes even without
    // kPercent. Otherwise the px share goes into 16 bits, hence the clamp to 32000, and loses its
    // fraction.
    if (!value.hasPercent || value.percent == 0) result = Length::Px(Clamp(value.px));
    else result = Length{Clamp(value.percent), int16_t(std::clamp(value.px, -32000.0, 32000.0)), Length::Unit::Percent};
  } else {
    return false;
  }
  if (result.unit == Length::Unit::Percent && !(flags & kPercent)) return false;
  if (result.value < 0 && result.unit != Length::Unit::Percent && !(flags & kNegative)) return false;
  // A negative percentage with a px share is let through, as its sign depends on the base:
  // calc(-10% + 50px) is 40px on a base of 100.
  if (result.unit == Length::Unit::Percent && result.value < 0 && result.calcPx == 0 && !(flags & kNegative))
    return false;
  *out = result;
  return true;
}

// A length in px now (border widths, letter spacing): em against the
// current font size.
bool ReadPx(std::string_view text, const CascadeContext& context, unsigned flags, int* out) {
  Length length;
  // Masking these flags leaves px, em and rem as the only units that can come back, and each of
  // them can be converted below. Of the caller's flags only kNegative has an effect.
  if (!ReadLength(text, context, flags & ~unsigned(kPercent | kAuto | kNone), &length)) return false;
  double px = length.value;
  if (length.unit == Length::Unit::Em) px *= context.style.fontSizePx;
  if (length.unit == Length::Unit::Rem) px *= context.rootFontPx;
  *out = static_cast<int>(std::lround(std::clamp(px, -100000.0, 100000.0)));
  return true;
}

// Colours, with currentcolor as the element's text colour.
bool ReadColor(std::string_view text, const CascadeContext& context, Color* out) {
  // Copies the text colour as it is now; a colour applied later does not change the result.
  if (EqualsIgnoringAsciiCase(TrimAscii(text), "currentcolor")) return *out = context.style.color, true;
  return ParseColor(text, out);
}

bool ReadBorderWidth(std::string_view text, const CascadeContext& context, int* out) {
  static constexpr std::pair<std::string_view, int> kWidths[] = {{"thin", 1}, {"medium", 3}, {"thick", 5}};
  if (Keyword(text, kWidths, out)) return true;
  int px;
  if (!ReadPx(text, context, 0, &px)) return false;
  // Widths between 0 and 1 px show as 1 px, as in browsers.
  Length length;
  // ReadPx has already rounded, so the length is read again to tell 0.4px, which becomes 1, from a
  // true 0. The text and flags are those that just succeeded, so the result needs no check.
  ReadLength(text, context, 0, &length);
  *out = px == 0 && length.value > 0 ? 1 : px;
  return true;
}

// border / border-top ...: any of width, style and colour, in any order;
// what is left out is reset.
bool ReadBorder(std::string_view value, CascadeContext& context, int* width, BorderStyle* style, Color* color,
                bool* colorSet) {
  *width = 3;
  *style = BorderStyle::None;
  *colorSet = false;
  // Each flag closes its reader after one hit, so a second "solid" falls through the other readers
  // and makes the value invalid. The outputs were reset before this point, so they are changed
  // even when the answer is false. An omitted colour is reported through colorSet alone.
  bool styleSet = false, widthSet = false;
  for (std::string_view part : Parts(value)) {
    if (!styleSet && Keyword(part, kBorderStyles, style)) {
      styleSet = true;
    } else if (!widthSet && ReadBorderWidth(part, context, width)) {
      widthSet = true;
    } else if (!*colorSet && ReadColor(part, context, color)) {
      *colorSet = true;
    } else {
      return false;  // unknown, or given twice
    }
  }
  return true;
}

namespace {

// The image functions a background layer may hold (prefixed forms too).
bool IsImageFunction(std::string_view part) {
  size_t open = part.find('(');
  if (open == std::string_view::npos || part.back() != ')') return false;
  std::string name = AsciiLower(part.substr(0, open));
  // The vendor prefix is dropped so that one list of names serves all forms.
  for (std::string_view prefix : {"-webkit-", "-moz-", "-o-", "-ms-"})
    if (name.starts_with(prefix)) name.erase(0, prefix.size());
  // The suffix test takes in linear-gradient, radial-gradient and their repeating forms.
  return name == "url" || name.ends_with("gradient") || name == "image-set" || name == "image" ||
         name == "cross-fade" || name == "element";
}

// The mean of a gradient's colour stops, false when it names none.
bool GradientColor(std::string_view part, const CascadeContext& context, Color* out) {
  // Relies on the caller having checked with IsImageFunction that the part has a "(" and ends in
  // ")"; the substr arithmetic below needs both.
  size_t open = part.find('(');
  if (AsciiLower(part.substr(0, open)).find("gradient") == std::string::npos) return false;
  int sum[4] = {0, 0, 0, 0}, stops = 0;
  for (std::string_view argument : css::SplitAtDepth0(part.substr(open + 1, part.size() - open - 2), ',')) {
    for (std::string_view piece : Parts(argument)) {
      Color color;
      // Pieces that are not colours, such as "to right" or "50%", are passed over, and the first
      // colour ends the argument. In linear-gradient(to right, #000, #fff 50%) two stops count,
      // and each of red, green and blue is 255 / 2 = 127.
      if (!ReadColor(piece, context, &color)) continue;
      sum[0] += color.r, sum[1] += color.g, sum[2] += color.b, sum[3] += color.a;
      ++stops;
      break;
    }
  }
  if (stops == 0) return false;
  *out = Color{uint8_t(sum[0] / stops), uint8_t(sum[1] / stops), uint8_t(sum[2] / stops), uint8_t(sum[3] / stops)};
  return true;
}

}  // namespace

bool ReadBackground(std::string_view value, const CascadeContext& context, Color* out) {
  static constexpr std::string_view kKeywords[] = {
      "none", "repeat", "repeat-x", "repeat-y", "no-repeat", "space", "round", "scroll", "fixed", "local",
      "border-box", "padding-box", "content-box", "text", "left", "right", "top", "bottom", "center",
      "cover", "contain"};
  const auto layers = css::SplitAtDepth0(value, ',');
  Color color{0, 0, 0, 0}, gradient;
  bool colorSet = false, gradientSet = false;
  for (size_t layer = 0; layer < layers.size(); ++layer) {
    // Only the final layer may name a colour, as in CSS; a colour in an earlier one makes the
    // whole value invalid.
    const bool last = layer + 1 == layers.size();
    const auto parts = Parts(layers[layer]);
    if (parts.empty()) return false;
    bool image = false;
    for (std::string_view part : parts) {
      Length length;
      // Positions, sizes and keywords are only checked for being known; their order and number are
      // not looked at.
      if (part == "/" || ReadLength(part, context, kPercent | kNegative | kAuto, &length) ||
          std::any_of(std::begin(kKeywords), std::end(kKeywords),
                      [&](std::string_view keyword) { return EqualsIgnoringAsciiCase(part, keyword); }))
        continue;
      if (!image && IsImageFunction(part)) {
        image = true;
        // For a url() or other image that is no gradient this stays false, and the result is
        // transparent unless a colour is named.
        if (last) gradientSet = GradientColor(part, context, &gradient);
      } else if (last && !colorSet && ReadColor(part, context, &color)) {
        colorSet = true;
      } else {
        return false;
      }
    }
  }
  *out = colorSet ? color : gradientSet ? gradient : Color{0, 0, 0, 0};
  return true;
}

bool IsSupportedDeclaration(std::string_view property, std::string_view value) {
  std::string name = AsciiLower(TrimAscii(property));
  // A value with var() cannot be judged before the variable is substituted, so it is accepted
  // unread, whatever the property.
  if (name.starts_with("--") || AsciiLower(value).find("var(") != std::string::npos) return true;
  // Values read but laid out as something plainer are not supported: a
  // page's fallback for them stays.
  static constexpr std::pair<std::string_view, std::string_view> kStandIns[] = {
      {"display", "grid"}, {"display", "inline-grid"}, {"display", "contents"}, {"position", "sticky"}, {"position", "-webkit-sticky"}};
  for (const auto& [standInProperty, standInValue] : kStandIns)
    if (name == standInProperty && EqualsIgnoringAsciiCase(TrimAscii(value), standInValue)) return false;
  // The declaration is tried out on throwaway styles with default settings, and only the answer is
  // kept. The context refers to these locals, so they must outlive it. Quirks mode is off by
  // default, so a bare non-zero number does not count as a length here.
  const ComputedStyle parent;
  ComputedStyle style;
  const MediaContext media;
  CascadeContext context{parent, style, media};
  return ApplyProperty(name, value, context);
}

}  // namespace standin
