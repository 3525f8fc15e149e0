// The flex layout properties of the cascade; see style_values.h.
#include <cmath>

#include "css_syntax.h"
#include "style_values.h"

namespace standin {

namespace {

// Turns the text of the flex container and item properties into fields of ComputedStyle. Each row
// of kFlexProperties pairs a property name with a reader, which parses the value and returns false
// to reject it, and with a copier for the same fields; FlexProperties hands the table out.
// Keywords are looked up in the tables below, while factors, bases and gaps go through the small
// Read functions. The shorthands flex, flex-flow and gap collect their parts in locals and write
// to the style only once the whole value is accepted, so a rejected shorthand leaves it unchanged.
constexpr std::pair<std::string_view, FlexDirection> kDirections[] = {
    {"row", FlexDirection::Row},
    {"row-reverse", FlexDirection::RowReverse},
    {"column", FlexDirection::Column},
    {"column-reverse", FlexDirection::ColumnReverse}};
// The target field is a bool, so "wrap-reverse" yields the same true as "wrap".
constexpr std::pair<std::string_view, bool> kWraps[] = {{"nowrap", false}, {"wrap", true}, {"wrap-reverse", true}};
// "left" and "right" become Start and End whatever the flex direction is, and "stretch" is taken
// as Start.
constexpr std::pair<std::string_view, FlexAlign> kJustify[] = {
    {"normal", FlexAlign::Start},         {"flex-start", FlexAlign::Start},
    {"start", FlexAlign::Start},          {"left", FlexAlign::Start},
    {"stretch", FlexAlign::Start},        {"flex-end", FlexAlign::End},
    {"end", FlexAlign::End},              {"right", FlexAlign::End},
    {"center", FlexAlign::Center},        {"space-between", FlexAlign::SpaceBetween},
    {"space-around", FlexAlign::SpaceAround}, {"space-evenly", FlexAlign::SpaceEvenly}};
// "normal" means Stretch here but Start in kJustify, so the two tables can't be merged. "auto" has
// no entry because only align-self takes it and tests for it first.
constexpr std::pair<std::string_view, FlexAlign> kAlign[] = {
    {"normal", FlexAlign::Stretch},     {"stretch", FlexAlign::Stretch},      {"flex-start", FlexAlign::Start},
    {"start", FlexAlign::Start},        {"self-start", FlexAlign::Start},     {"flex-end", FlexAlign::End},
    {"end", FlexAlign::End},            {"self-end", FlexAlign::End},         {"center", FlexAlign::Center},
    {"baseline", FlexAlign::Baseline},  {"first baseline", FlexAlign::Baseline},
    {"last baseline", FlexAlign::Baseline}};

// A number of its own (flex-grow, flex-shrink), not negative.
bool ReadFactor(std::string_view text, float* out) {
  double number;
  size_t used;
  text = TrimAscii(text);
  // The number has to fill the trimmed text: in "2px" it ends after 1 of 3 characters, so the
  // value is refused. The parse stands first in the condition because number and used hold nothing
  // before it succeeds.
  if (!css::ParseNumberPrefix(text, &number, &used) || used != text.size() || number < 0) return false;
  *out = Clamp(number);
  return true;
}

bool ReadBasis(std::string_view text, const CascadeContext& context, Length* out) {
  // "content" is stored as Auto, so later code can't tell the two apart.
  if (EqualsIgnoringAsciiCase(TrimAscii(text), "content")) return *out = Length::Auto(), true;
  return ReadLength(text, context, kPercent | kAuto, out);
}

// flex: none | auto | [grow [shrink]] || basis. A basis left out is 0%.
bool ReadFlex(std::string_view value, CascadeContext& context) {
  ComputedStyle& style = context.style;
  // "none" is 0 0 auto: the item neither grows nor shrinks. It is compared with the whole value,
  // so "none 1" doesn't match here.
  if (EqualsIgnoringAsciiCase(TrimAscii(value), "none")) {
    style.flexGrow = style.flexShrink = 0;
    style.flexBasis = Length::Auto();
    return true;
  }
  if (EqualsIgnoringAsciiCase(TrimAscii(value), "auto")) {
    style.flexGrow = style.flexShrink = 1;
    style.flexBasis = Length::Auto();
    return true;
  }
  auto parts = Parts(value);
  if (parts.empty() || parts.size() > 3) return false;
  // Factors left out count as 1, so "10px" gives 1 1 10px and "2" gives 2 1 0%.
  float factors[2] = {1, 1};
  int numbers = 0;
  bool basisSeen = false;
  Length basis = Length::Percent(0);
  bool lastWasFactor = false;
  for (std::string_view part : parts) {
    float factor;
    // The shrink factor follows the grow factor directly.
    if ((numbers == 0 || (numbers == 1 && lastWasFactor)) && ReadFactor(part, &factor)) {
      factors[numbers++] = factor;
      lastWasFactor = true;
      continue;
    }
    if (basisSeen || !ReadBasis(part, context, &basis)) return false;
    basisSeen = true;
    lastWasFactor = false;
  }
  style.flexGrow = factors[0];
  style.flexShrink = numbers >= 2 ? factors[1] : 1;
  style.flexBasis = basis;
  return true;
}

// gap: row [column]; normal is 0.
bool ReadGap(std::string_view text, const CascadeContext& context, Length* out) {
  // Unlike ReadBasis, this doesn't pass kAuto, since a gap has no automatic size.
  if (EqualsIgnoringAsciiCase(TrimAscii(text), "normal")) return *out = Length::Px(0), true;
  return ReadLength(text, context, kPercent, out);
}

// The members listed in a row's CopyMembers have to match the fields its reader writes; a
// shorthand lists all of its longhands' fields.
constexpr Property kFlexProperties[] = {
    {"flex-direction", [](std::string_view v, CascadeContext& c) { return Keyword(v, kDirections, &c.style.flexDirection); },
     CopyMembers<&ComputedStyle::flexDirection>, false},
    {"flex-wrap", [](std::string_view v, CascadeContext& c) { return Keyword(v, kWraps, &c.style.flexWrap); },
     CopyMembers<&ComputedStyle::flexWrap>, false},
    {"flex-flow",
     [](std::string_view v, CascadeContext& c) {
       auto parts = Parts(v);
       if (parts.empty() || parts.size() > 2) return false;
       // The locals start at the initial values, so a part left out is reset: "wrap" alone also
       // sets the direction to Row. The parts may come in either order but each kind only once, so
       // "row column" fails at its second word.
       FlexDirection direction = FlexDirection::Row;
       bool wrap = false, directionSeen = false, wrapSeen = false;
       for (std::string_view part : parts) {
         if (!directionSeen && Keyword(part, kDirections, &direction)) directionSeen = true;
         else if (!wrapSeen && Keyword(part, kWraps, &wrap)) wrapSeen = true;
         else return false;
       }
       c.style.flexDirection = direction;
       c.style.flexWrap = wrap;
       return true;
     },
     CopyMembers<&ComputedStyle::flexDirection, &ComputedStyle::flexWrap>, false},
    {"justify-content", [](std::string_view v, CascadeContext& c) { return Keyword(v, kJustify, &c.style.justifyContent); },
     CopyMembers<&ComputedStyle::justifyContent>, false},
    {"align-items", [](std::string_view v, CascadeContext& c) { return Keyword(v, kAlign, &c.style.alignItems); },
     CopyMembers<&ComputedStyle::alignItems>, false},
    {"align-self",
     [](std::string_view v, CascadeContext& c) {
       if (EqualsIgnoringAsciiCase(TrimAscii(v), "auto")) return c.style.alignSelf = FlexAlign::Auto, true;
       return Keyword(v, kAlign, &c.style.alignSelf);
     },
     CopyMembers<&ComputedStyle::alignSelf>, false},
    {"flex", ReadFlex, CopyMembers<&ComputedStyle::flexGrow, &ComputedStyle::flexShrink, &ComputedStyle::flexBasis>,
     false},
    {"flex-grow", [](std::string_view v, CascadeContext& c) { return ReadFactor(v, &c.style.flexGrow); },
     CopyMembers<&ComputedStyle::flexGrow>, false},
    {"flex-shrink", [](std::string_view v, CascadeContext& c) { return ReadFactor(v, &c.style.flexShrink); },
     CopyMembers<&ComputedStyle::flexShrink>, false},
    {"flex-basis", [](std::string_view v, CascadeContext& c) { return ReadBasis(v, c, &c.style.flexBasis); },
     CopyMembers<&ComputedStyle::flexBasis>, false},
    {"order",
     [](std::string_view v, CascadeContext& c) {
       double number;
       size_t used;
       std::string_view t = TrimAscii(v);
       // Only whole numbers pass: "1.5" differs from its floor, 1, and is rejected.
       if (!css::ParseNumberPrefix(t, &number, &used) || used != t.size() || number != std::floor(number)) return false;
       // Clamping comes before the cast because converting a double outside the range of int is
       // undefined; 5000000 is stored as 1000000.
       c.style.order = int(std::clamp(number, -1e6, 1e6));
       return true;
     },
     CopyMembers<&ComputedStyle::order>, false},
    {"gap",
     [](std::string_view v, CascadeContext& c) {
       auto parts = Parts(v);
       Length row, column;
       // With one part, back() is that same part, so "10px" sets both gaps, while "10px 20px" sets
       // the row gap to 10px and the column gap to 20px.
       if (parts.empty() || parts.size() > 2 || !ReadGap(parts[0], c, &row) ||
           !ReadGap(parts.back(), c, &column))
         return false;
       c.style.rowGap = row;
       c.style.columnGap = column;
       return true;
     },
     CopyMembers<&ComputedStyle::rowGap, &ComputedStyle::columnGap>, false},
    {"row-gap", [](std::string_view v, CascadeContext& c) { return ReadGap(v, c, &c.style.rowGap); },
     CopyMembers<&ComputedStyle::rowGap>, false},
    {"column-gap", [](std::string_view v, CascadeContext& c) { return ReadGap(v, c, &c.style.columnGap); },
     CopyMembers<&ComputedStyle::columnGap>, false},
};

}  // namespace

// The span refers to a table with static storage, so it stays valid for the whole run of the
// program.
std::span<const Property> FlexProperties() { return kFlexProperties; }

}  // namespace standin
