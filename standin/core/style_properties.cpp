// The properties the cascade knows; see style_properties.h.
#include "style_properties.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_map>

#include "ascii.h"
#include "css_syntax.h"
#include "style_values.h"

namespace standin {

namespace {

// ---- Fonts ---------------------------------------------------------------

// Keyword sizes, xx-small to xxx-large, for the default font and for monospace.
constexpr int kKeywordSizes[8] = {9, 10, 13, 16, 18, 24, 32, 48};
// Runs parallel to kKeywordSizes: keyword n reads entry n - 1 of one table or the other, so both
// must keep eight entries in the same order. Medium is keyword 4, which gives 16 here for the
// default font's table and 13 for monospace. FinishFont makes the choice once the family is known.
constexpr int kMonospaceKeywordSizes[8] = {9, 9, 10, 13, 16, 19, 26, 39};

// Reads a size against the parent's font size and writes both fontSizePx and fontSizeKeyword. A
// keyword is remembered by number so that FinishFont can pick the size again for monospace; any
// other form stores 0 there and keeps its px. On failure the style is left as it was.
bool ReadFontSize(std::string_view text, CascadeContext& context) {
  static constexpr std::pair<std::string_view, int> kKeywords[] = {
      {"xx-small", 1}, {"x-small", 2}, {"small", 3}, {"medium", 4},
      {"large", 5}, {"x-large", 6}, {"xx-large", 7}, {"xxx-large", 8}};
  ComputedStyle& style = context.style;
  const int parentPx = context.parent.fontSizePx;
  int keyword;
  if (Keyword(text, kKeywords, &keyword)) {
    style.fontSizeKeyword = uint8_t(keyword);
    // Provisional: the family may be declared later, so this takes the default table and
    // FinishFont settles it.
    style.fontSizePx = kKeywordSizes[keyword - 1];
    return true;
  }
  int px;
  if (EqualsIgnoringAsciiCase(text, "smaller")) {
    // One step is a factor of 1.2, rounded to whole px: a parent of 16 gives 13 for smaller
    // (13.33) and 19 for larger (19.2).
    px = static_cast<int>(std::lround(parentPx / 1.2));
  } else if (EqualsIgnoringAsciiCase(text, "larger")) {
    px = static_cast<int>(std::lround(parentPx * 1.2));
  } else {
    // em and % of the parent's size.
    CascadeContext parentSized{context.parent, style, context.media, context.rootFontPx, context.quirks};
    // A font-size in relative units is measured against the parent, but the reader is handed the
    // element's own style. The parent's size is put in fontSizePx for the length of the call and
    // taken out again before the result is looked at, so that the early return does not leave it
    // behind.
    int saved = style.fontSizePx;
    style.fontSizePx = parentPx;
    Length length;
    bool ok = ReadLength(text, parentSized, kPercent, &length);
    style.fontSizePx = saved;
    if (!ok) return false;
    // Em and rem come back unresolved and are multiplied out here, since FinishStyle does not
    // convert the font size itself: 1.5em under a parent of 20px is 30. What remains, percentages
    // included, is resolved against the parent's size.
    if (length.unit == Length::Unit::Em) px = static_cast<int>(std::lround(length.value * parentPx));
    else if (length.unit == Length::Unit::Rem) px = static_cast<int>(std::lround(length.value * context.rootFontPx));
    else px = length.Resolve(parentPx);
  }
  // Clears a keyword left by an earlier or inherited declaration; with it still set, FinishFont
  // would replace the explicit size.
  style.fontSizeKeyword = 0;
  // Keeps the size between 1 and 1000 px, so a size of 0 becomes 1 and later arithmetic on the
  // font size does not start from zero.
  style.fontSizePx = std::clamp(px, 1, 1000);
  return true;
}

// Weight is a single flag here. Bolder and lighter therefore do not look at the parent's weight:
// they simply mean bold and not bold. A number must have no unit and lie in 1 to 1000, and 600 is
// the first that counts as bold, so 500 is normal and 700 is bold.
bool ReadFontWeight(std::string_view text, CascadeContext& context) {
  std::string v = AsciiLower(TrimAscii(text));
  double number;
  std::string unit;
  if (v == "bold" || v == "bolder") context.style.bold = true;
  else if (v == "normal" || v == "lighter") context.style.bold = false;
  else if (ParseLength(v, &number, &unit) && unit.empty() && number >= 1 && number <= 1000) context.style.bold = number >= 600;
  else return false;
  return true;
}

bool ReadFontStyle(std::string_view text, CascadeContext& context) {
  std::string v = AsciiLower(TrimAscii(text));
  // Only the start of the word is compared, so that oblique followed by an angle is accepted; the
  // angle is dropped and the text is plain italic.
  if (v == "italic" || v.rfind("oblique", 0) == 0) context.style.italic = true;
  else if (v == "normal") context.style.italic = false;
  else return false;
  return true;
}

// Produces one of three kinds: normal, a bare number that stays a multiplier, or px. The bare
// number is tried before ReadLength, and only if it takes up the whole text, so that 1.5 stays a
// factor while 1.5em goes on to be read as a length.
bool ReadLineHeight(std::string_view text, CascadeContext& context) {
  std::string_view t = TrimAscii(text);
  LineHeight lineHeight;
  double number;
  size_t used;
  if (EqualsIgnoringAsciiCase(t, "normal")) {
    lineHeight.kind = LineHeight::Kind::Normal;
  } else if (css::ParseNumberPrefix(t, &number, &used) && used == t.size()) {
    if (number < 0) return false;
    lineHeight = LineHeight{LineHeight::Kind::Number, Clamp(number)};
  } else {
    Length length;
    if (!ReadLength(t, context, kPercent, &length)) return false;
    // A percentage or em is of the element's own font size, final or not:
    // kept as a number here and turned into px by FinishStyle.
    if (length.unit == Length::Unit::Percent && length.calcPx == 0)
      lineHeight = LineHeight{LineHeight::Kind::Px, -Clamp(length.value / 100)};
    else if (length.unit == Length::Unit::Em)
      lineHeight = LineHeight{LineHeight::Kind::Px, -length.value};
    else
      lineHeight = LineHeight{LineHeight::Kind::Px, float(length.Resolve(context.style.fontSizePx))};
  }
  context.style.lineHeight = lineHeight;
  return true;
}

// A family list: names, each a quoted string or identifiers ("Times New Roman").
bool IsFamilyList(std::string_view list) {
  for (std::string_view family : css::SplitAtDepth0(list, ',')) {
    family = TrimAscii(family);
    if (family.empty()) return false;
    // A quoted name needs no look inside; the same quote must open and close it.
    if ((family.front() == '"' || family.front() == '\'') && family.back() == family.front()) continue;
    for (std::string_view word : Parts(family)) {
      size_t end = 0;
      std::string name;
      // Each unquoted word must be an identifier up to its last character; leftover characters
      // after the identifier make the list invalid.
      if (!css::ConsumeIdent(word, end, name) || end != word.size()) return false;
    }
  }
  return true;
}

bool ReadFontFamily(std::string_view text, CascadeContext& context) {
  std::string_view t = TrimAscii(text);
  if (t.empty() || !IsFamilyList(t)) return false;
  // The list is interned whole, in the order written, and the style holds only the result.
  // FontFamilyList gives the text back, which FinishFont relies on to recognise monospace.
  context.style.fontFamily = InternFontFamily(t);
  return true;
}

// font: [style] [variant] [weight] size[/line-height] family, or a system font.
bool ReadFont(std::string_view text, CascadeContext& context) {
  static constexpr std::string_view kSystemFonts[] = {"caption", "icon", "menu", "message-box", "small-caption",
                                                      "status-bar"};
  std::string_view t = TrimAscii(text);
  for (std::string_view system : kSystemFonts)
    if (EqualsIgnoringAsciiCase(t, system)) {
      // A system font stands for a complete set of values, so each member the shorthand covers is
      // given one: 13px sans-serif, upright, not bold, with the default line height.
      context.style.fontSizeKeyword = 0;
      context.style.fontSizePx = 13;
      context.style.bold = context.style.italic = false;
      context.style.fontFamily = InternFontFamily("sans-serif");
      context.style.lineHeight = LineHeight{};
      return true;
    }
  auto parts = Parts(t);
  // Everything after the size (and line height) is the family list, commas and all.
  ComputedStyle saved = context.style;
  // What the shorthand does not mention is reset, not kept: "font: 12px serif" after "font-weight:
  // bold" is no longer bold.
  context.style.bold = context.style.italic = false;
  context.style.lineHeight = LineHeight{};
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string lower = AsciiLower(parts[i]);
    // Normal may stand for style, variant or weight alike. All are already at their reset values,
    // so it can be passed over without deciding which was meant; small-caps is accepted but has no
    // effect.
    if (lower == "normal" || lower == "small-caps") continue;
    if (ReadFontStyle(parts[i], context)) continue;
    // A bare number such as 700 is a weight, while 12px has a unit, is refused by ReadFontWeight
    // and goes on to be tried as the size. That is why weight comes before size.
    if (lower != "bolder" && lower != "lighter" && ReadFontWeight(parts[i], context)) continue;
    static constexpr std::string_view kStretches[] = {"condensed", "expanded", "semi-condensed", "semi-expanded",
                                                      "extra-condensed", "extra-expanded", "ultra-condensed",
                                                      "ultra-expanded"};
    // Width keywords are accepted so that the shorthand stays valid, but nothing is stored for
    // them.
    if (std::find(std::begin(kStretches), std::end(kStretches), lower) != std::end(kStretches)) continue;
    // The first word that is none of the optional ones has to be the size; if it is not, the
    // declaration is invalid and the loop ends.
    if (!ReadFontSize(parts[i], context)) break;
    size_t next = i + 1;
    if (next < parts.size() && parts[next] == "/") {
      // Read after the size has been stored, so a line height that is resolved at once uses the
      // size from this same declaration.
      if (next + 1 >= parts.size() || !ReadLineHeight(parts[next + 1], context)) break;
      next += 2;
    }
    if (next >= parts.size()) break;
    // The parts are views into t, so the distance between the two data pointers is the offset of
    // the first family word. Cutting t there keeps the commas and quotes that splitting into parts
    // would separate. This would break if Parts returned copies.
    size_t familyStart = size_t(parts[next].data() - t.data());
    if (ReadFontFamily(t.substr(familyStart), context)) return true;
    break;
  }
  context.style = saved;
  return false;
}

// ---- Lists and text ------------------------------------------------------

constexpr std::pair<std::string_view, ListStyle> kListStyles[] = {
    {"disc", ListStyle::Disc},
    {"circle", ListStyle::Circle},
    {"square", ListStyle::Square},
    {"decimal", ListStyle::Decimal},
    {"decimal-leading-zero", ListStyle::DecimalLeadingZero},
    {"lower-alpha", ListStyle::LowerAlpha},
    {"lower-latin", ListStyle::LowerAlpha},
    {"upper-alpha", ListStyle::UpperAlpha},
    {"upper-latin", ListStyle::UpperAlpha},
    {"lower-roman", ListStyle::LowerRoman},
    {"upper-roman", ListStyle::UpperRoman},
    {"lower-greek", ListStyle::LowerGreek},
    {"cjk-decimal", ListStyle::CjkDecimal},
    {"none", ListStyle::None},
};

// Takes type and position in any order and writes each as it is met. An image given as url( ) is
// accepted but not stored, so the marker type stands in for it. Returns false for a value with no
// words.
bool ReadListStyle(std::string_view text, CascadeContext& context) {
  bool any = false;
  for (std::string_view part : Parts(text)) {
    std::string lower = AsciiLower(part);
    if (lower == "inside" || lower == "outside") context.style.listStyleInside = lower == "inside";
    else if (!Keyword(part, kListStyles, &context.style.listStyle) && lower.rfind("url(", 0) != 0) return any;
    any = true;
  }
  return any;
}

// Gathers the lines named in the value, then joins them with the parent's. Since the parent's
// flags are added in every case, "none" on an element inside underlined text removes only its own
// lines and the underline stays.
bool ReadTextDecoration(std::string_view text, CascadeContext& context) {
  // The parent's decorations propagate; the element adds its own.
  bool underline = false, overline = false, lineThrough = false, any = false;
  for (std::string_view part : Parts(text)) {
    std::string lower = AsciiLower(part);
    if (lower == "underline") underline = true;
    else if (lower == "overline") overline = true;
    else if (lower == "line-through") lineThrough = true;
    else if (lower == "none") any = true;
    else continue;  // styles and colours of the line
    any = true;
  }
  if (!any) return false;
  context.style.underline = context.parent.underline || underline;
  context.style.overline = context.parent.overline || overline;
  context.style.lineThrough = context.parent.lineThrough || lineThrough;
  return true;
}

// Keywords are tried first; anything else must be a length or percentage, which may be negative to
// lower the box. In that case the kind becomes Length and verticalAlignLength holds the amount,
// with em left for FinishStyle. After a keyword, verticalAlignLength may still hold an older
// amount, so the kind has to be checked before it is used.
bool ReadVerticalAlign(std::string_view text, CascadeContext& context) {
  static constexpr std::pair<std::string_view, VerticalAlign> kAligns[] = {
      {"baseline", VerticalAlign::Baseline}, {"sub", VerticalAlign::Sub},
      {"super", VerticalAlign::Super},       {"top", VerticalAlign::Top},
      {"middle", VerticalAlign::Middle},     {"bottom", VerticalAlign::Bottom},
      {"text-top", VerticalAlign::TextTop},  {"text-bottom", VerticalAlign::TextBottom}};
  if (Keyword(text, kAligns, &context.style.verticalAlign)) return true;
  Length length;
  if (!ReadLength(text, context, kPercent | kNegative, &length)) return false;
  context.style.verticalAlign = VerticalAlign::Length;
  context.style.verticalAlignLength = length;
  return true;
}

// Folds the many display values into the few this layout has. Grid becomes an ordinary block,
// contents becomes inline, the row groups are one kind, and columns produce no box. The two-word
// forms are matched as written in the table.
bool ReadDisplay(std::string_view text, CascadeContext& context) {
  static constexpr std::pair<std::string_view, Display> kDisplays[] = {
      {"block", Display::Block},
      {"inline", Display::Inline},
      {"none", Display::None},
      {"list-item", Display::ListItem},
      {"inline-block", Display::InlineBlock},
      {"table", Display::Table},
      {"inline-table", Display::Table},
      {"table-row-group", Display::TableRowGroup},
      {"table-header-group", Display::TableRowGroup},
      {"table-footer-group", Display::TableRowGroup},
      {"table-row", Display::TableRow},
      {"table-cell", Display::TableCell},
      {"table-caption", Display::TableCaption},
      {"table-column", Display::None},
      {"table-column-group", Display::None},
      {"grid", Display::Block},
      {"inline-grid", Display::InlineBlock},
      {"flow-root", Display::Block},
      {"contents", Display::Inline},
      {"block flow", Display::Block},
      {"inline flow", Display::Inline},
  };
  static constexpr std::pair<std::string_view, Display> kFlexDisplays[] = {
      {"flex", Display::Block}, {"inline-flex", Display::InlineBlock},
      {"block flex", Display::Block}, {"inline flex", Display::InlineBlock},
      {"-webkit-flex", Display::Block}, {"-webkit-inline-flex", Display::InlineBlock}};
  // Flex is not a display kind of its own but a flag beside Block or InlineBlock, so the outer
  // behaviour comes from display and the inner one from the flag. Each other recognised value
  // clears the flag below; otherwise "display: block" after "display: flex" would still lay out as
  // flex.
  if (Keyword(text, kFlexDisplays, &context.style.display)) return context.style.flex = true;
  if (!Keyword(text, kDisplays, &context.style.display)) return false;
  context.style.flex = false;
  return true;
}

// ---- The table of properties ----------------------------------------------

template <size_t Side>
bool ApplyMarginSide(std::string_view value, CascadeContext& context) {
  if (!ReadLength(value, context, kPercent | kNegative | kAuto, &context.style.margin[Side])) return false;
  if constexpr (Side == 0) context.style.uaMarginTop = context.fromUaSheet;
  if constexpr (Side == 2) context.style.uaMarginBottom = context.fromUaSheet;
  return true;
}

template <size_t Side>
bool ApplyPaddingSide(std::string_view value, CascadeContext& context) {
  return ReadLength(value, context, kPercent, &context.style.padding[Side]);
}

template <size_t Side>
bool ApplyBorderSide(std::string_view value, CascadeContext& context) {
  ComputedStyle& style = context.style;
  bool colorSet;
  Color color = style.borderColor[Side];
  int width;
  BorderStyle borderStyle;
  if (!ReadBorder(value, context, &width, &borderStyle, &color, &colorSet)) return false;
  style.borderWidth[Side] = width;
  style.borderStyle[Side] = borderStyle;
  style.borderColor[Side] = color;
  // False when the value named no colour. FinishStyle then gives the side the element's final text
  // colour.
  context.borderColorSet[Side] = colorSet;
  return true;
}

template <size_t Side>
bool ApplyBorderWidth(std::string_view value, CascadeContext& context) {
  return ReadBorderWidth(value, context, &context.style.borderWidth[Side]);
}

template <size_t Side>
bool ApplyBorderStyle(std::string_view value, CascadeContext& context) {
  return Keyword(value, kBorderStyles, &context.style.borderStyle[Side]);
}

template <size_t Side>
bool ApplyBorderColor(std::string_view value, CascadeContext& context) {
  if (!ReadColor(value, context, &context.style.borderColor[Side])) return false;
  context.borderColorSet[Side] = true;
  return true;
}

template <size_t Side>
bool ApplyOffset(std::string_view value, CascadeContext& context) {
  return ReadLength(value, context, kPercent | kNegative | kAuto, &context.style.offset[Side]);
}

// Shared by the width and height properties. The flags tell which kind of property is calling:
// those passing kNone are the maximums, where an unsupported intrinsic keyword must mean no limit,
// while for the others it means auto. So "max-width: fit-content" becomes none and "width:
// fit-content" becomes auto.
bool ApplySizeLength(std::string_view value, CascadeContext& context, Length* out, unsigned flags) {
  std::string lower = AsciiLower(TrimAscii(value));
  // Intrinsic keywords: fit-content and its kin are auto to this layout.
  if (lower == "fit-content" || lower == "max-content" || lower == "min-content" || lower == "-webkit-fill-available" ||
      lower == "stretch") {
    *out = flags & kNone ? Length::None() : Length::Auto();
    return true;
  }
  return ReadLength(value, context, flags, out);
}

// Each row gives the name, the function that reads a value, the function that copies the members
// from another style, and whether the property inherits. ApplyProperty uses the copy function for
// inherit, initial and unset, so it has to cover the style members that the reader sets. A member
// left out of the copy list would keep its old value under those keywords.
constexpr Property kProperties[] = {
    {"display", ReadDisplay, CopyMembers<&ComputedStyle::display, &ComputedStyle::flex>, false},
    {"position",
     [](std::string_view v, CascadeContext& c) {
       // Sticky is laid out as static: the box stays in the normal flow and does not stick.
       static constexpr std::pair<std::string_view, Position> kPositions[] = {
           {"static", Position::Static}, {"relative", Position::Relative}, {"absolute", Position::Absolute},
           {"fixed", Position::Fixed}, {"sticky", Position::Static}, {"-webkit-sticky", Position::Static}};
       return Keyword(v, kPositions, &c.style.position);
     },
     CopyMembers<&ComputedStyle::position>, false},
    {"float",
     [](std::string_view v, CascadeContext& c) {
       // The inline-start and inline-end values are mapped for left-to-right text, as are the
       // inline margins and paddings further down.
       static constexpr std::pair<std::string_view, Float> kFloats[] = {
           {"none", Float::None}, {"left", Float::Left}, {"right", Float::Right},
           {"inline-start", Float::Left}, {"inline-end", Float::Right}};
       return Keyword(v, kFloats, &c.style.floating);
     },
     CopyMembers<&ComputedStyle::floating>, false},
    {"clear",
     [](std::string_view v, CascadeContext& c) {
       static constexpr std::pair<std::string_view, Clear> kClears[] = {
           {"none", Clear::None}, {"left", Clear::Left}, {"right", Clear::Right}, {"both", Clear::Both},
           {"inline-start", Clear::Left}, {"inline-end", Clear::Right}};
       return Keyword(v, kClears, &c.style.clear);
     },
     CopyMembers<&ComputedStyle::clear>, false},
    {"visibility",
     [](std::string_view v, CascadeContext& c) {
       // Collapse is treated like hidden, also on table rows.
       static constexpr std::pair<std::string_view, bool> kVisibility[] = {
           {"visible", true}, {"hidden", false}, {"collapse", false}};
       return Keyword(v, kVisibility, &c.style.visible);
     },
     CopyMembers<&ComputedStyle::visible>, true},
    {"overflow",
     [](std::string_view v, CascadeContext& c) {
       static constexpr std::pair<std::string_view, Overflow> kOverflows[] = {
           {"visible", Overflow::Visible}, {"hidden", Overflow::Hidden}, {"clip", Overflow::Hidden},
           {"auto", Overflow::Auto},       {"overlay", Overflow::Auto},  {"scroll", Overflow::Scroll}};
       // With two values the last one counts, which is the vertical one: "hidden scroll" gives
       // Scroll. This agrees with overflow-y, which writes the same member.
       auto parts = Parts(v);
       return !parts.empty() && Keyword(parts.back(), kOverflows, &c.style.overflow);
     },
     CopyMembers<&ComputedStyle::overflow>, false},
    {"overflow-y",
     [](std::string_view v, CascadeContext& c) {
       static constexpr std::pair<std::string_view, Overflow> kOverflows[] = {
           {"visible", Overflow::Visible}, {"hidden", Overflow::Hidden}, {"clip", Overflow::Hidden},
           {"auto", Overflow::Auto},       {"overlay", Overflow::Auto},  {"scroll", Overflow::Scroll}};
       return Keyword(v, kOverflows, &c.style.overflow);
     },
     CopyMembers<&ComputedStyle::overflow>, false},
    {"box-sizing",
     [](std::string_view v, CascadeContext& c) {
       static constexpr std::pair<std::string_view, BoxSizing> kSizing[] = {
           {"content-box", BoxSizing::ContentBox}, {"border-box", BoxSizing::BorderBox}};
       return Keyword(v, kSizing, &c.style.boxSizing);
     },
     CopyMembers<&ComputedStyle::boxSizing>, false},
    {"color", [](std::string_view v, CascadeContext& c) { return ReadColor(v, c, &c.style.color); },
     CopyMembers<&ComputedStyle::color>, true},
    {"background-color", [](std::string_view v, CascadeContext& c) { return ReadColor(v, c, &c.style.background); },
     CopyMembers<&ComputedStyle::background>, false},
    {"background", [](std::string_view v, CascadeContext& c) { return ReadBackground(v, c, &c.style.background); },
     CopyMembers<&ComputedStyle::background>, false},
    {"opacity",
     [](std::string_view v, CascadeContext& c) {
       double number;
       size_t used;
       std::string_view t = TrimAscii(v);
       if (!css::ParseNumberPrefix(t, &number, &used)) return false;
       // Accepts a number or a percentage, so 50% becomes 0.5. Any other text after the number is
       // refused. A value out of range is not an error but is limited to 0 to 1 below, so 1.5
       // means fully opaque.
       if (used < t.size() && t.substr(used) == "%") number /= 100;
       else if (used != t.size()) return false;
       c.style.opacity = Clamp(std::clamp(number, 0.0, 1.0));
       return true;
     },
     CopyMembers<&ComputedStyle::opacity>, false},
    {"z-index",
     [](std::string_view v, CascadeContext& c) {
       std::string_view t = TrimAscii(v);
       // The comma expression sets the flag and returns true. The old zIndex stays in place, so it
       // has meaning only while zIndexAuto is false.
       if (EqualsIgnoringAsciiCase(t, "auto")) return c.style.zIndexAuto = true, true;
       double number;
       size_t used;
       // Only whole numbers are valid: 1.5 is refused, while 2.0 passes because it equals its
       // floor.
       if (!css::ParseNumberPrefix(t, &number, &used) || used != t.size() || number != std::floor(number)) return false;
       c.style.zIndexAuto = false;
       // Limited before the cast, because converting a double that does not fit an int is
       // undefined behaviour; 1e12 becomes 1000000.
       c.style.zIndex = static_cast<int>(std::clamp(number, -1e6, 1e6));
       return true;
     },
     CopyMembers<&ComputedStyle::zIndex, &ComputedStyle::zIndexAuto>, false},
    {"font", ReadFont,
     CopyMembers<&ComputedStyle::fontSizePx, &ComputedStyle::fontSizeKeyword, &ComputedStyle::bold, &ComputedStyle::italic, &ComputedStyle::fontFamily, &ComputedStyle::lineHeight>,
     true},
    {"font-family", ReadFontFamily, CopyMembers<&ComputedStyle::fontFamily>, true},
    {"font-size", ReadFontSize,
     CopyMembers<&ComputedStyle::fontSizePx, &ComputedStyle::fontSizeKeyword>, true},
    {"font-weight", ReadFontWeight, CopyMembers<&ComputedStyle::bold>, true},
    {"font-style", ReadFontStyle, CopyMembers<&ComputedStyle::italic>, true},
    {"line-height", ReadLineHeight, CopyMembers<&ComputedStyle::lineHeight>, true},
    {"letter-spacing",
     [](std::string_view v, CascadeContext& c) {
       // Normal is stored as 0. Other values are stored as px straight away, since FinishStyle
       // does not visit the two spacing members.
       if (EqualsIgnoringAsciiCase(TrimAscii(v), "normal")) return c.style.letterSpacing = 0, true;
       return ReadPx(v, c, kNegative, &c.style.letterSpacing);
     },
     CopyMembers<&ComputedStyle::letterSpacing>, true},
    {"word-spacing",
     [](std::string_view v, CascadeContext& c) {
       if (EqualsIgnoringAsciiCase(TrimAscii(v), "normal")) return c.style.wordSpacing = 0, true;
       return ReadPx(v, c, kNegative, &c.style.wordSpacing);
     },
     CopyMembers<&ComputedStyle::wordSpacing>, true},
    {"text-align",
     [](std::string_view v, CascadeContext& c) {
       static constexpr std::pair<std::string_view, TextAlign> kAligns[] = {
           {"left", TextAlign::Left},     {"start", TextAlign::Left},          {"justify", TextAlign::Justify},
           {"center", TextAlign::Center}, {"-webkit-center", TextAlign::Center}, {"right", TextAlign::Right},
           {"end", TextAlign::Right},     {"-webkit-left", TextAlign::Left},   {"-webkit-right", TextAlign::Right},
           {"match-parent", TextAlign::Left}};
       // Must come before the table lookup, where the same word maps to Left; here the parent's
       // alignment is copied instead.
       if (EqualsIgnoringAsciiCase(TrimAscii(v), "match-parent")) return c.style.textAlign = c.parent.textAlign, true;
       return Keyword(v, kAligns, &c.style.textAlign);
     },
     CopyMembers<&ComputedStyle::textAlign>, true},
    {"text-indent",
     [](std::string_view v, CascadeContext& c) {
       auto parts = Parts(v);
       Length indent;
       // The length must come first; after it only hanging and each-line are allowed, and both are
       // ignored. The test for an empty list has to stay in front, as parts[0] and begin() + 1
       // need at least one part.
       if (parts.empty() || !ReadLength(parts[0], c, kPercent | kNegative, &indent) ||
           !std::all_of(parts.begin() + 1, parts.end(), [](std::string_view part) {
             return EqualsIgnoringAsciiCase(part, "hanging") || EqualsIgnoringAsciiCase(part, "each-line");
           }))
         return false;
       c.style.textIndent = indent;
       return true;
     },
     CopyMembers<&ComputedStyle::textIndent>, true},
    {"text-overflow",
     [](std::string_view v, CascadeContext& c) {
       // A string of the page's own is drawn as the ellipsis.
       static constexpr std::pair<std::string_view, bool> kOverflows[] = {{"clip", false}, {"ellipsis", true}};
       std::string_view t = TrimAscii(v);
       if (!t.empty() && (t.front() == '"' || t.front() == '\'')) return c.style.textOverflowEllipsis = true, true;
       return Keyword(t, kOverflows, &c.style.textOverflowEllipsis);
     },
     CopyMembers<&ComputedStyle::textOverflowEllipsis>, false},
    {"text-transform",
     [](std::string_view v, CascadeContext& c) {
       static constexpr std::pair<std::string_view, TextTransform> kTransforms[] = {
           {"none", TextTransform::None}, {"uppercase", TextTransform::Uppercase},
           {"lowercase", TextTransform::Lowercase}, {"capitalize", TextTransform::Capitalize}};
       return Keyword(v, kTransforms, &c.style.textTransform);
     },
     CopyMembers<&ComputedStyle::textTransform>, true},
    {"text-decoration", ReadTextDecoration,
     CopyMembers<&ComputedStyle::underline, &ComputedStyle::overline, &ComputedStyle::lineThrough>,
     false},
    {"text-decoration-line", ReadTextDecoration,
     CopyMembers<&ComputedStyle::underline, &ComputedStyle::overline, &ComputedStyle::lineThrough>,
     false},
    {"white-space",
     [](std::string_view v, CascadeContext& c) {
       static constexpr std::pair<std::string_view, WhiteSpace> kSpaces[] = {
           {"normal", WhiteSpace::Normal},     {"pre", WhiteSpace::Pre},          {"nowrap", WhiteSpace::NoWrap},
           {"pre-wrap", WhiteSpace::PreWrap},  {"pre-line", WhiteSpace::PreLine}, {"break-spaces", WhiteSpace::PreWrap}};
       return Keyword(v, kSpaces, &c.style.whiteSpace);
     },
     CopyMembers<&ComputedStyle::whiteSpace>, true},
    {"vertical-align", ReadVerticalAlign,
     CopyMembers<&ComputedStyle::verticalAlign, &ComputedStyle::verticalAlignLength>, false},
    {"list-style", ReadListStyle,
     CopyMembers<&ComputedStyle::listStyle, &ComputedStyle::listStyleInside>, true},
    {"list-style-type", [](std::string_view v, CascadeContext& c) { return Keyword(v, kListStyles, &c.style.listStyle); },
     CopyMembers<&ComputedStyle::listStyle>, true},
    {"list-style-position",
     [](std::string_view v, CascadeContext& c) {
       static constexpr std::pair<std::string_view, bool> kPositions[] = {{"inside", true}, {"outside", false}};
       return Keyword(v, kPositions, &c.style.listStyleInside);
     },
     CopyMembers<&ComputedStyle::listStyleInside>, true},
    {"margin",
     [](std::string_view v, CascadeContext& c) {
       // Read into a local array and copied only when the whole value is valid, so that a bad
       // third value does not leave two sides changed.
       Length sides[4];
       if (!Sides(v, sides, [&](std::string_view part, Length* out) {
             return ReadLength(part, c, kPercent | kNegative | kAuto, out);
           }))
         return false;
       std::copy(std::begin(sides), std::end(sides), c.style.margin);
       // The shorthand sets both margins, so both origin marks follow it, just as ApplyMarginSide
       // does for one side.
       c.style.uaMarginTop = c.style.uaMarginBottom = c.fromUaSheet;
       return true;
     },
     CopyArrays<&ComputedStyle::margin>, false},
    {"margin-top", ApplyMarginSide<0>, CopySide<0, &ComputedStyle::margin>, false},
    {"margin-right", ApplyMarginSide<1>, CopySide<1, &ComputedStyle::margin>, false},
    {"margin-bottom", ApplyMarginSide<2>, CopySide<2, &ComputedStyle::margin>, false},
    {"margin-left", ApplyMarginSide<3>, CopySide<3, &ComputedStyle::margin>, false},
    {"margin-block-start", ApplyMarginSide<0>, CopySide<0, &ComputedStyle::margin>, false},
    {"margin-block-end", ApplyMarginSide<2>, CopySide<2, &ComputedStyle::margin>, false},
    {"margin-inline-start", ApplyMarginSide<3>, CopySide<3, &ComputedStyle::margin>, false},
    {"margin-inline-end", ApplyMarginSide<1>, CopySide<1, &ComputedStyle::margin>, false},
    {"padding",
     [](std::string_view v, CascadeContext& c) {
       // Same scheme as margin: nothing reaches the style until the whole value has been read.
       Length sides[4];
       if (!Sides(v, sides, [&](std::string_view part, Length* out) { return ReadLength(part, c, kPercent, out); }))
         return false;
       std::copy(std::begin(sides), std::end(sides), c.style.padding);
       return true;
     },
     CopyArrays<&ComputedStyle::padding>, false},
    {"padding-top", ApplyPaddingSide<0>, CopySide<0, &ComputedStyle::padding>, false},
    {"padding-right", ApplyPaddingSide<1>, CopySide<1, &ComputedStyle::padding>, false},
    {"padding-bottom", ApplyPaddingSide<2>, CopySide<2, &ComputedStyle::padding>, false},
    {"padding-left", ApplyPaddingSide<3>, CopySide<3, &ComputedStyle::padding>, false},
    {"padding-block-start", ApplyPaddingSide<0>, CopySide<0, &ComputedStyle::padding>, false},
    {"padding-block-end", ApplyPaddingSide<2>, CopySide<2, &ComputedStyle::padding>, false},
    {"padding-inline-start", ApplyPaddingSide<3>, CopySide<3, &ComputedStyle::padding>, false},
    {"padding-inline-end", ApplyPaddingSide<1>, CopySide<1, &ComputedStyle::padding>, false},
    {"border",
     [](std::string_view v, CascadeContext& c) {
       int width;
       BorderStyle style;
       // The text colour is only a starting value. In "border: 1px solid; color: red" the colour
       // is declared later, so colorSet stays false here and FinishStyle takes the final red.
       Color color = c.style.color;
       bool colorSet;
       if (!ReadBorder(v, c, &width, &style, &color, &colorSet)) return false;
       for (int side = 0; side < 4; ++side) {
         c.style.borderWidth[side] = width;
         c.style.borderStyle[side] = style;
         c.style.borderColor[side] = color;
         c.borderColorSet[side] = colorSet;
       }
       return true;
     },
     CopyArrays<&ComputedStyle::borderWidth, &ComputedStyle::borderStyle, &ComputedStyle::borderColor>,
     false},
    {"border-top", ApplyBorderSide<0>, CopySide<0, &ComputedStyle::borderWidth, &ComputedStyle::borderStyle, &ComputedStyle::borderColor>, false},
    {"border-right", ApplyBorderSide<1>, CopySide<1, &ComputedStyle::borderWidth, &ComputedStyle::borderStyle, &ComputedStyle::borderColor>, false},
    {"border-bottom", ApplyBorderSide<2>, CopySide<2, &ComputedStyle::borderWidth, &ComputedStyle::borderStyle, &ComputedStyle::borderColor>, false},
    {"border-left", ApplyBorderSide<3>, CopySide<3, &ComputedStyle::borderWidth, &ComputedStyle::borderStyle, &ComputedStyle::borderColor>, false},
    {"border-width",
     [](std::string_view v, CascadeContext& c) {
       return Sides(v, c.style.borderWidth, [&](std::string_view part, int* out) { return ReadBorderWidth(part, c, out); });
     },
     CopyArrays<&ComputedStyle::borderWidth>, false},
    {"border-style",
     [](std::string_view v, CascadeContext& c) {
       return Sides(v, c.style.borderStyle,
                    [&](std::string_view part, BorderStyle* out) { return Keyword(part, kBorderStyles, out); });
     },
     CopyArrays<&ComputedStyle::borderStyle>, false},
    {"border-color",
     [](std::string_view v, CascadeContext& c) {
       if (!Sides(v, c.style.borderColor, [&](std::string_view part, Color* out) { return ReadColor(part, c, out); }))
         return false;
       // One to four colours cover all four sides, so each side now counts as having its own
       // colour.
       std::fill(std::begin(c.borderColorSet), std::end(c.borderColorSet), true);
       return true;
     },
     CopyArrays<&ComputedStyle::borderColor>, false},
    {"border-top-width", ApplyBorderWidth<0>, CopySide<0, &ComputedStyle::borderWidth>, false},
    {"border-right-width", ApplyBorderWidth<1>, CopySide<1, &ComputedStyle::borderWidth>, false},
    {"border-bottom-width", ApplyBorderWidth<2>, CopySide<2, &ComputedStyle::borderWidth>, false},
    {"border-left-width", ApplyBorderWidth<3>, CopySide<3, &ComputedStyle::borderWidth>, false},
    {"border-top-style", ApplyBorderStyle<0>, CopySide<0, &ComputedStyle::borderStyle>, false},
    {"border-right-style", ApplyBorderStyle<1>, CopySide<1, &ComputedStyle::borderStyle>, false},
    {"border-bottom-style", ApplyBorderStyle<2>, CopySide<2, &ComputedStyle::borderStyle>, false},
    {"border-left-style", ApplyBorderStyle<3>, CopySide<3, &ComputedStyle::borderStyle>, false},
    {"border-top-color", ApplyBorderColor<0>, CopySide<0, &ComputedStyle::borderColor>, false},
    {"border-right-color", ApplyBorderColor<1>, CopySide<1, &ComputedStyle::borderColor>, false},
    {"border-bottom-color", ApplyBorderColor<2>, CopySide<2, &ComputedStyle::borderColor>, false},
    {"border-left-color", ApplyBorderColor<3>, CopySide<3, &ComputedStyle::borderColor>, false},
    {"border-spacing",
     [](std::string_view v, CascadeContext& c) {
       // One spacing serves both directions: the horizontal one.
       auto parts = Parts(v);
       int horizontal, vertical;
       // With a single value, front and back are the same part and it is read twice. With two, the
       // second is read only to check it: "4px 8px" stores 4, while a bad second value refuses the
       // declaration.
       if (parts.empty() || parts.size() > 2 || !ReadPx(parts[0], c, 0, &horizontal) ||
           !ReadPx(parts.back(), c, 0, &vertical))
         return false;
       c.style.borderSpacing = horizontal;
       return true;
     },
     CopyMembers<&ComputedStyle::borderSpacing>, true},
    {"border-collapse",
     [](std::string_view v, CascadeContext& c) {
       static constexpr std::pair<std::string_view, bool> kCollapse[] = {{"collapse", true}, {"separate", false}};
       return Keyword(v, kCollapse, &c.style.borderCollapse);
     },
     CopyMembers<&ComputedStyle::borderCollapse>, true},
    {"border-radius",
     [](std::string_view v, CascadeContext& c) {
       // Every corner takes the first radius; a percentage is of the box's smaller side.
       auto parts = Parts(v);
       Length length;
       // Checks each radius, including those after the slash, though only the first is used. The
       // lambda overwrites length every time, so afterwards it holds the last one read and
       // parts[0] has to be read again below.
       if (parts.empty() || !std::all_of(parts.begin(), parts.end(), [&](std::string_view part) {
             return part == "/" || ReadLength(part, c, kPercent, &length);
           }))
         return false;
       // One int holds both forms, told apart by sign: 8px is stored as 8 and 50% as -50.
       // Percentages are limited to 0 to 100 first, so the negative range ends at -100. Code that
       // reads borderRadius must check the sign before using it as px.
       if (ReadLength(parts[0], c, kPercent, &length) && length.IsPercent())
         c.style.borderRadius = -int(std::lround(std::clamp(double(length.value), 0.0, 100.0)));
       else if (!ReadPx(parts[0], c, 0, &c.style.borderRadius))
         c.style.borderRadius = 0;
       return true;
     },
     CopyMembers<&ComputedStyle::borderRadius>, false},
    {"width", [](std::string_view v, CascadeContext& c) { return ApplySizeLength(v, c, &c.style.width, kPercent | kAuto); },
     CopyMembers<&ComputedStyle::width>, false},
    {"height", [](std::string_view v, CascadeContext& c) { return ApplySizeLength(v, c, &c.style.height, kPercent | kAuto); },
     CopyMembers<&ComputedStyle::height>, false},
    {"min-width", [](std::string_view v, CascadeContext& c) { return ApplySizeLength(v, c, &c.style.minWidth, kPercent | kAuto); },
     CopyMembers<&ComputedStyle::minWidth>, false},
    {"min-height", [](std::string_view v, CascadeContext& c) { return ApplySizeLength(v, c, &c.style.minHeight, kPercent | kAuto); },
     CopyMembers<&ComputedStyle::minHeight>, false},
    {"max-width", [](std::string_view v, CascadeContext& c) { return ApplySizeLength(v, c, &c.style.maxWidth, kPercent | kNone); },
     CopyMembers<&ComputedStyle::maxWidth>, false},
    {"max-height", [](std::string_view v, CascadeContext& c) { return ApplySizeLength(v, c, &c.style.maxHeight, kPercent | kNone); },
     CopyMembers<&ComputedStyle::maxHeight>, false},
    {"top", ApplyOffset<0>, CopySide<0, &ComputedStyle::offset>, false},
    {"right", ApplyOffset<1>, CopySide<1, &ComputedStyle::offset>, false},
    {"bottom", ApplyOffset<2>, CopySide<2, &ComputedStyle::offset>, false},
    {"left", ApplyOffset<3>, CopySide<3, &ComputedStyle::offset>, false},
    {"inset",
     [](std::string_view v, CascadeContext& c) {
       // Sides in the same order as margin: 0 top, 1 right, 2 bottom, 3 left. The local array
       // keeps the offsets unchanged if one part is invalid.
       Length sides[4];
       if (!Sides(v, sides, [&](std::string_view part, Length* out) {
             return ReadLength(part, c, kPercent | kNegative | kAuto, out);
           }))
         return false;
       std::copy(std::begin(sides), std::end(sides), c.style.offset);
       return true;
     },
     CopyArrays<&ComputedStyle::offset>, false},
};

// Looks up a property by its exact name, so case matters; returns null for an unknown one. The map
// is built on the first call and stores pointers and views, not copies, so the entries behind
// FlexProperties() must live as long as the program uses the map.
const Property* FindProperty(std::string_view name) {
  static const std::unordered_map<std::string_view, const Property*> byName = [] {
    std::unordered_map<std::string_view, const Property*> table;
    // The first entry under a name wins, because emplace does not replace an existing key: a row
    // here takes precedence over a flex property of the same name.
    for (const Property& property : kProperties) table.emplace(property.name, &property);
    for (const Property& property : FlexProperties()) table.emplace(property.name, &property);
    return table;
  }();
  auto found = byName.find(name);
  return found == byName.end() ? nullptr : found->second;
}

// Turns em and rem into px and returns other units unchanged, so percentages and auto pass through
// for layout to resolve. With a font size of 16, 1.5em becomes 24px.
Length ResolveEm(Length length, int fontPx, int rootPx) {
  if (length.unit == Length::Unit::Em) return Length::Px(length.value * fontPx);
  if (length.unit == Length::Unit::Rem) return Length::Px(length.value * rootPx);
  return length;
}

}  // namespace

// The comparison is exact, so the name must already be in lower case, as for FindProperty.
bool IsFontProperty(std::string_view property) {
  // The font shorthand resets weight, style and line height: those go in
  // the same pass, so that the later declaration wins whichever it is.
  return property == "font" || property == "font-size" || property == "font-family" || property == "font-weight" ||
         property == "font-style" || property == "line-height";
}

// Applies one declaration to context.style. Returns false for an unknown property or a value its
// reader refuses. A later call for the same property overwrites the earlier one, so declarations
// must arrive in cascade order. Once they are in, FinishFont has to run before FinishStyle, which
// uses the font size that FinishFont settles.
bool ApplyProperty(std::string_view property, std::string_view value, CascadeContext& context) {
  if (property == "content") {
    // Kept as written: the generated box reads it with ParseContent (attr() needs the element).
    std::string_view t = TrimAscii(value);
    // None and normal both mean that no box is generated, so they store an empty string and a
    // false flag. The flag is separate because content may be present and yet produce no text.
    context.style.hasContent = !EqualsIgnoringAsciiCase(t, "none") && !EqualsIgnoringAsciiCase(t, "normal");
    context.style.content.assign(context.style.hasContent ? t : std::string_view());
    return true;
  }
  const Property* found = FindProperty(property);
  if (!found) return false;
  std::string_view t = TrimAscii(value);
  // A default-constructed style holds the initial value of each property, so changing a member's
  // default in ComputedStyle changes what initial means here.
  static const ComputedStyle kInitial;
  // Unset means inherit for an inherited property and initial for the rest. The first case is
  // caught here, so the unset in the next branch is reached only by properties that do not
  // inherit.
  if (EqualsIgnoringAsciiCase(t, "inherit") || (found->inherited && EqualsIgnoringAsciiCase(t, "unset"))) {
    found->copy(context.parent, context.style);
  } else if (EqualsIgnoringAsciiCase(t, "initial") || EqualsIgnoringAsciiCase(t, "unset") ||
             EqualsIgnoringAsciiCase(t, "revert")) {
    // Revert is treated as initial: it does not go back to the value of the browser's own sheet.
    found->copy(kInitial, context.style);
  } else {
    return found->apply(t, context);
  }
  return true;
}

// Picks the px size for a keyword size once the family is known, as the two may be declared in
// either order: "font-size: medium; font-family: monospace" ends at 13, not 16. An explicit size
// has keyword 0 and is left alone.
void FinishFont(CascadeContext& context) {
  ComputedStyle& style = context.style;
  if (style.fontSizeKeyword >= 1 && style.fontSizeKeyword <= 8) {
    // Monospace must be the entire list. With another family in front of it the default table
    // applies, and medium stays 16.
    bool monospace = EqualsIgnoringAsciiCase(TrimAscii(FontFamilyList(style.fontFamily)), "monospace");
    style.fontSizePx = (monospace ? kMonospaceKeywordSizes : kKeywordSizes)[style.fontSizeKeyword - 1];
  }
}

// Settles what depends on several properties at once: relative lengths, line height, border
// colours and widths, and the display of floated, positioned and flex-item boxes. It needs the
// final font size and the parent's finished style, and runs after the element's declarations have
// been applied.
void FinishStyle(CascadeContext& context) {
  ComputedStyle& style = context.style;
  const int fontPx = style.fontSizePx, rootPx = context.rootFontPx;
  // The Length members that may still be in em or rem. They wait until now because font-size may
  // be declared after them. A new Length member has to be added to this list, or its em values
  // would reach layout unresolved.
  for (Length* length : {&style.margin[0], &style.margin[1], &style.margin[2], &style.margin[3], &style.padding[0],
                         &style.padding[1], &style.padding[2], &style.padding[3], &style.width, &style.height,
                         &style.minWidth, &style.minHeight, &style.maxWidth, &style.maxHeight, &style.offset[0],
                         &style.offset[1], &style.offset[2], &style.offset[3], &style.textIndent,
                         &style.verticalAlignLength, &style.flexBasis, &style.rowGap, &style.columnGap})
    *length = ResolveEm(*length, fontPx, rootPx);
  // Negative means a factor stored by ReadLineHeight: -1.5 at 20px becomes 30. Afterwards the
  // value is positive, so a child that inherits it gets the px and not the factor.
  if (style.lineHeight.kind == LineHeight::Kind::Px && style.lineHeight.value < 0)
    style.lineHeight.value = -style.lineHeight.value * float(fontPx);  // a percentage or em of the font size
  for (int side = 0; side < 4; ++side) {
    // Without a colour of its own a border takes the text colour, which is final only at this
    // point.
    if (!context.borderColorSet[side]) style.borderColor[side] = style.color;
    // A border with no style takes up no room: "border-width: 5px" alone ends as 0. This is done
    // here because the style may be declared before or after the width.
    if (style.borderStyle[side] == BorderStyle::None) style.borderWidth[side] = 0;
    style.borderWidth[side] = std::clamp(style.borderWidth[side], 0, 1000);
  }
  // Floats and absolutely positioned boxes are blocks, and so are the items
  // of a flex container (which do not float).
  if (style.IsOutOfFlow() || context.parent.flex) style.floating = Float::None;
  if (style.IsFloating() || style.IsOutOfFlow() || context.parent.flex) {
    // Only inline and inner table kinds change to Block. Block, ListItem and Table are block-level
    // already, and None has to stay None or a hidden element would appear. The flex flag is not
    // touched, so a floated inline-flex becomes a block that is still a flex container.
    switch (style.display) {
      case Display::Inline:
      case Display::InlineBlock:
      case Display::TableRowGroup:
      case Display::TableRow:
      case Display::TableCell:
      case Display::TableCaption:
        style.display = Display::Block;
        break;
      default:
        break;
    }
  }
}

// Builds the text of a generated box from the content value that ApplyProperty stored, joining the
// parts without spaces between them. Returns false, with *text untouched, when there is to be no
// box. True with an empty string is possible, for instance when only a missing attribute was
// named.
bool ParseContent(std::string_view value, const Node& element, std::string* text) {
  std::string out;
  for (std::string_view part : Parts(value)) {
    if (part.empty()) continue;
    if (part[0] == '"' || part[0] == '\'') {
      out += UnquoteCss(part);
    } else if (StartsWithIgnoringAsciiCase(part, "attr(") && part.back() == ')') {
      // Skips the five characters of "attr(" and drops the closing bracket, six in total:
      // "attr(href)" has 10, which leaves the 4 of "href". The part has at least six characters
      // here, since its last one is ")" and the prefix ends in "(", so the subtraction does not
      // wrap around.
      std::string name = AsciiLower(TrimAscii(part.substr(5, part.size() - 6)));
      // An attribute the element does not have adds nothing; the other parts still count.
      if (const std::string* attribute = element.Attribute(name)) out += *attribute;
    } else if (EqualsIgnoringAsciiCase(part, "open-quote")) {
      // Both quote keywords give fixed double curly quotes, whatever the language or nesting
      // depth.
      out += "\u201C";
    } else if (EqualsIgnoringAsciiCase(part, "close-quote")) {
      out += "\u201D";
    } else if (EqualsIgnoringAsciiCase(part, "none") || EqualsIgnoringAsciiCase(part, "normal")) {
      // Either word anywhere in the value cancels the box, including text already gathered in out.
      return false;
    }
    // counter(), counters(), url() and the like show nothing here.
  }
  *text = std::move(out);
  return true;
}

}  // namespace standin
