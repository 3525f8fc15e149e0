// Reading CSS values for the cascade: the parts of a value, lengths (with
// calc(), min(), max(), clamp()), colours and the pieces of borders.
// Private to the core's style computation.
#pragma once

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "ascii.h"
#include "style_properties.h"

namespace standin {

// What a length may be besides a length.
enum LengthFlags : unsigned {
  kPercent = 1,   // a percentage is allowed
  kNegative = 2,  // a negative value is allowed
  kAuto = 4,      // the keyword auto
  kNone = 8,      // the keyword none
};

// The parts of a value at nesting depth 0, split at white space ("1px solid
// rgb(1, 2, 3)" is three parts). A "/" stands alone.
std::vector<std::string_view> Parts(std::string_view text);

// A float within +-1e6.
float Clamp(double value);

// A length: px and the absolute units, em (kept as a factor until the font
// size is final), rem, ex, ch, vw, vh; a percentage when allowed; a bare 0,
// or any bare number in quirks mode. False when invalid.
bool ReadLength(std::string_view text, const CascadeContext& context, unsigned flags, Length* out);

// A length in px now (border widths, letter spacing): em against the
// element's current font size.
bool ReadPx(std::string_view text, const CascadeContext& context, unsigned flags, int* out);

// A colour, with currentcolor as the element's text colour.
bool ReadColor(std::string_view text, const CascadeContext& context, Color* out);

inline constexpr std::pair<std::string_view, BorderStyle> kBorderStyles[] = {
    {"none", BorderStyle::None},     {"hidden", BorderStyle::None},  {"solid", BorderStyle::Solid},
    {"dashed", BorderStyle::Dashed}, {"dotted", BorderStyle::Dotted}, {"double", BorderStyle::Double},
    {"groove", BorderStyle::Groove}, {"ridge", BorderStyle::Ridge},  {"inset", BorderStyle::Inset},
    {"outset", BorderStyle::Outset},
};

// thin, medium, thick or a length; widths between 0 and 1 px are 1 px.
bool ReadBorderWidth(std::string_view text, const CascadeContext& context, int* out);

// border / border-top ...: any of width, style and colour, in any order;
// what is left out is reset.
bool ReadBorder(std::string_view value, CascadeContext& context, int* width, BorderStyle* style, Color* color,
                bool* colorSet);

// The background shorthand, checked part by part (an unknown part makes it
// invalid). Only its colour is drawn: the last layer's, else, for a
// gradient, the mean of its colour stops; transparent otherwise.
bool ReadBackground(std::string_view value, const CascadeContext& context, Color* out);

// A keyword of the table (ASCII case ignored).
template <class T, size_t N>
bool Keyword(std::string_view text, const std::pair<std::string_view, T> (&table)[N], T* out) {
  for (const auto& [name, value] : table)
    if (EqualsIgnoringAsciiCase(TrimAscii(text), name)) return *out = value, true;
  return false;
}

// 1 to 4 values for the four sides: top, right, bottom, left.
template <class T, class Read>
bool Sides(std::string_view value, T out[4], Read read) {
  auto parts = Parts(value);
  if (parts.empty() || parts.size() > 4) return false;
  T values[4];
  for (size_t i = 0; i < parts.size(); ++i)
    if (!read(parts[i], &values[i])) return false;
  static constexpr int kMap[5][4] = {{0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 1, 2, 1}, {0, 1, 2, 3}};
  for (int side = 0; side < 4; ++side) out[side] = values[kMap[parts.size()][side]];
  return true;
}

// ---- The table of properties ----------------------------------------------

using Apply = bool (*)(std::string_view value, CascadeContext& context);
using Copy = void (*)(const ComputedStyle& from, ComputedStyle& to);

struct Property {
  std::string_view name;
  Apply apply;
  Copy copy;       // what inherit and initial copy
  bool inherited;  // unset means inherit (else initial)
};

// What inherit and initial copy: members, whole arrays of four sides, or one side of them.
template <auto... Members>
void CopyMembers(const ComputedStyle& from, ComputedStyle& to) {
  ((to.*Members = from.*Members), ...);
}
template <auto... Arrays>
void CopyArrays(const ComputedStyle& from, ComputedStyle& to) {
  (std::copy(std::begin(from.*Arrays), std::end(from.*Arrays), std::begin(to.*Arrays)), ...);
}
template <size_t Side, auto... Arrays>
void CopySide(const ComputedStyle& from, ComputedStyle& to) {
  (((to.*Arrays)[Side] = (from.*Arrays)[Side]), ...);
}

// The flex layout properties (flex_properties.cpp): flex-direction,
// flex-wrap, flex-flow, justify-content, align-items, align-self, flex,
// flex-grow, flex-shrink, flex-basis, order, gap, row-gap, column-gap.
std::span<const Property> FlexProperties();

}  // namespace standin
