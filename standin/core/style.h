// Cascade and computed style of the stand-in engine. Portable, no Win32.
//
// ComputeStyles walks a document once and gives every element its computed
// style from, in cascade order (later wins):
//   1. the UA default style sheet (UaStyleSheetText below; in quirks mode
//      with the few rules quirks mode adds),
//   2. presentational attributes (bgcolor, align, valign, width, height,
//      border, hspace/vspace, nowrap, <font color size face>, list types),
//   3. author style sheets (<style> elements and loaded <link> sheets with
//      their @imports, in document order, their @media rules against the
//      view),
//   4. the element's style attribute;
// within one level by specificity, then source order. `!important`
// declarations beat all normal ones (author !important over style attribute
// !important over UA !important is not modelled: important ones are ordered
// by the same level/specificity/order key among themselves).
//
// Inherited: color, font-*, line-height, text-align, text-indent,
// text-transform, letter-spacing, white-space, list-style-*, visibility,
// custom properties, and the text decorations (which propagate to
// descendants, as in browsers). A value with var() takes the custom
// properties' values (or the fallbacks) first; when one is missing, or the
// result is not a valid value, the property is unset.
// Everything else starts at its initial value. Lengths in em, rem, ex, ch,
// vw and vh are computed to px; percentages stay percentages for layout.
//
// A font given only by a keyword size (medium, small, ... or inherited from
// one) whose family is the generic monospace alone is 13/16 as large, as in
// browsers: <pre> and <code> are 13px on a 16px page.
#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "css.h"
#include "dom.h"
#include "pointer_map.h"
#include "text_metrics.h"

namespace standin {

enum class Display : uint8_t {
  Inline, Block, ListItem, InlineBlock, Table, TableRowGroup, TableRow, TableCell, TableCaption, None
};
enum class Position : uint8_t { Static, Relative, Absolute, Fixed };
enum class Float : uint8_t { None, Left, Right };
enum class Clear : uint8_t { None, Left, Right, Both };
enum class TextAlign : uint8_t { Left, Center, Right, Justify };
enum class Overflow : uint8_t { Visible, Hidden, Auto, Scroll };
enum class WhiteSpace : uint8_t { Normal, Pre, NoWrap, PreWrap, PreLine };
enum class ListStyle : uint8_t {
  Disc, Circle, Square, Decimal, DecimalLeadingZero, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman,
  LowerGreek, CjkDecimal, None
};
enum class BorderStyle : uint8_t { None, Solid, Dashed, Dotted, Double, Inset, Outset, Groove, Ridge };
enum class BoxSizing : uint8_t { ContentBox, BorderBox };
enum class VerticalAlign : uint8_t { Baseline, Sub, Super, Top, Middle, Bottom, TextTop, TextBottom, Length };
enum class TextTransform : uint8_t { None, Uppercase, Lowercase, Capitalize };
enum class FlexDirection : uint8_t { Row, RowReverse, Column, ColumnReverse };
// justify-content, align-items and align-self (Auto: align-self's, the container's align-items).
enum class FlexAlign : uint8_t { Auto, Stretch, Start, End, Center, Baseline, SpaceBetween, SpaceAround, SpaceEvenly };

// A length as layout sees it: auto, px, a percentage of the containing
// block's width (or height), or none (max-width, max-height).
struct Length {
  enum class Unit : uint8_t { Auto, Px, Percent, None, Em, Rem };  // Em, Rem only during the cascade
  float value = 0;
  int16_t calcPx = 0;  // Percent: px added to it (calc(100% - 20px))
  Unit unit = Unit::Auto;

  static Length Px(float px) { return Length{px, 0, Unit::Px}; }
  static Length Percent(float percent) { return Length{percent, 0, Unit::Percent}; }
  static Length Auto() { return Length{0, 0, Unit::Auto}; }
  static Length None() { return Length{0, 0, Unit::None}; }
  bool IsAuto() const { return unit == Unit::Auto; }
  bool IsNone() const { return unit == Unit::None; }
  bool IsPercent() const { return unit == Unit::Percent; }
  // In px against base (percentages); auto and none give `otherwise`.
  int Resolve(int base, int otherwise = 0) const;
  bool operator==(const Length&) const = default;
};

// line-height: normal (the font's own), a number times the font size, or px.
struct LineHeight {
  enum class Kind : uint8_t { Normal, Number, Px } kind = Kind::Normal;
  float value = 0;
  bool operator==(const LineHeight&) const = default;
};

// Custom properties (--name: value) by name, their values as written.
using CustomProperties = std::unordered_map<std::string, std::string>;

struct ComputedStyle {
  Display display = Display::Inline;
  Position position = Position::Static;
  Float floating = Float::None;
  Clear clear = Clear::None;
  Overflow overflow = Overflow::Visible;
  BoxSizing boxSizing = BoxSizing::ContentBox;
  bool visible = true;  // visibility: hidden/collapse make it false

  Color color{0, 0, 0, 255};
  Color background{0, 0, 0, 0};  // transparent unless set

  // Font and text.
  int fontSizePx = 16;
  bool bold = false;
  bool italic = false;
  uint16_t fontFamily = 0;  // InternFontFamily's id; 0 = the default family
  bool underline = false, overline = false, lineThrough = false;
  TextAlign textAlign = TextAlign::Left;
  TextTransform textTransform = TextTransform::None;
  bool textOverflowEllipsis = false;  // text-overflow: ellipsis (a box that clips ends its lines in "…")
  WhiteSpace whiteSpace = WhiteSpace::Normal;
  ListStyle listStyle = ListStyle::Disc;
  bool listStyleInside = false;
  LineHeight lineHeight;
  VerticalAlign verticalAlign = VerticalAlign::Baseline;
  Length verticalAlignLength = Length::Px(0);  // VerticalAlign::Length: raise by this (% of the line height)
  Length textIndent = Length::Px(0);
  int letterSpacing = 0;
  int wordSpacing = 0;
  int borderSpacing = 0;        // between table cells (inherited)
  bool borderCollapse = false;  // cells share their borders: no spacing (inherited)

  // The box. Edges in the order top, right, bottom, left.
  Length margin[4] = {Length::Px(0), Length::Px(0), Length::Px(0), Length::Px(0)};
  Length padding[4] = {Length::Px(0), Length::Px(0), Length::Px(0), Length::Px(0)};
  int borderWidth[4] = {0, 0, 0, 0};  // 0 when the side's style is none
  BorderStyle borderStyle[4] = {BorderStyle::None, BorderStyle::None, BorderStyle::None, BorderStyle::None};
  Color borderColor[4];               // the text colour unless set
  int borderRadius = 0;  // px; below 0, a percentage (-50 for 50%)
  // min-width and min-height auto are 0, but for flex items: their content's size.
  Length width, height, minWidth, minHeight, maxWidth = Length::None(), maxHeight = Length::None();
  Length offset[4];  // top, right, bottom, left (auto unless set)
  int zIndex = 0;
  bool zIndexAuto = true;
  float opacity = 1;

  // Flex layout. display: flex and inline-flex are Block and InlineBlock with flex set.
  bool flex = false;
  bool flexWrap = false;  // wrap (and wrap-reverse): lines break; else one line
  FlexDirection flexDirection = FlexDirection::Row;
  FlexAlign justifyContent = FlexAlign::Start, alignItems = FlexAlign::Stretch, alignSelf = FlexAlign::Auto;
  float flexGrow = 0, flexShrink = 1;
  Length flexBasis;  // auto: the width or height
  int order = 0;
  Length rowGap = Length::Px(0), columnGap = Length::Px(0);

  // Margins that come from the UA sheet in em (p, h1, ul ...): quirks mode
  // drops them at the top and bottom of body and table cells.
  bool uaMarginTop = false, uaMarginBottom = false;
  // The font size comes from a keyword (1 xx-small .. 8 xxx-large, medium
  // 4), itself or inherited; 0 when from a length. Kept for monospace.
  uint8_t fontSizeKeyword = 4;

  // The page (not the UA sheet) set border, padding or background
  // properties: a form control then drops its own look for the page's.
  bool authorBorder = false, authorPadding = false, authorBackground = false;

  // ::before and ::after: the generated text (content: "..." or attr()).
  bool hasContent = false;
  std::string content;

  // The custom properties, inherited: one table shared down the tree until
  // an element sets one of its own. Null when there are none.
  std::shared_ptr<const CustomProperties> custom;

  FontSpec Font() const {
    return FontSpec{fontSizePx, bold, italic, underline, fontFamily, int16_t(std::clamp(letterSpacing, -100, 100))};
  }
  bool IsFloating() const { return floating != Float::None; }
  bool operator==(const ComputedStyle&) const = default;
  bool IsOutOfFlow() const { return position == Position::Absolute || position == Position::Fixed; }
  bool IsPositioned() const { return position != Position::Static; }
};

// The computed styles of one document. Lookups of nodes that are not
// elements (or were not in the tree when computed) give the default style.
// Each distinct style is kept once: elements whose computed styles are equal
// (most of a page's) refer to the same record.
class StyleMap {
 public:
  const ComputedStyle& Of(const Node* element) const;
  // The style of the element's ::before or ::after box, or null when it has none.
  const ComputedStyle* Before(const Node* element) const;
  const ComputedStyle* After(const Node* element) const;
  void Set(const Node* element, const ComputedStyle& style);
  void SetPseudo(const Node* element, PseudoElement which, const ComputedStyle& style);
  // The element takes another's styles (its ::before and ::after ones too):
  // one copy for both.
  void Share(const Node* element, const Node* from);
  size_t size() const { return styles_.size(); }
  // The number of distinct styles kept.
  size_t distinct() const { return distinct_.size(); }
  // The document is in quirks mode (layout differs a little).
  bool quirks() const { return quirks_; }
  void SetQuirks(bool quirks) { quirks_ = quirks; }
  // Quirks or limited-quirks mode: a line of images alone is as tall as they are.
  bool lineHeightQuirk() const { return lineHeightQuirk_; }
  void SetLineHeightQuirk(bool quirk) { lineHeightQuirk_ = quirk; }

 private:
  // The kept style equal to style, added when there is none.
  const ComputedStyle* Keep(const ComputedStyle& style);
  struct StyleHash {
    size_t operator()(const ComputedStyle* style) const;
  };
  struct StyleEqual {
    bool operator()(const ComputedStyle* a, const ComputedStyle* b) const { return *a == *b; }
  };

  std::deque<ComputedStyle> pool_;  // every distinct style once; addresses stay as it grows
  std::unordered_set<const ComputedStyle*, StyleHash, StyleEqual> distinct_;  // into pool_
  PointerMap<Node, const ComputedStyle*> styles_;
  std::unordered_map<const Node*, const ComputedStyle*> before_, after_;
  ComputedStyle default_{};
  bool quirks_ = false;
  bool lineHeightQuirk_ = false;
};

// What the cascade is computed with besides the tree.
struct StyleInputs {
  std::vector<const StyleSheet*> authorSheets;  // in cascade order (imports before their sheet)
  MediaContext media;                           // for @media and vw/vh
  MatchState state;                             // :hover, :focus, :active, :visited; quirks
};

// The document is in quirks mode, as its parser decided from the doctype
// (none, a name other than html, or one of the old public identifiers).
bool IsQuirksDocument(const Node& root);

// A style sheet of the document: a <style> element's text, or a
// <link rel=stylesheet> to load, with the element's media attribute.
struct StyleSource {
  const Node* element = nullptr;
  bool isLink = false;
  std::string href;  // a link's href, as written
  MediaQueryList media;
};

// The document's <style> elements (of type text/css or none) and
// <link rel=stylesheet> elements (not alternate, not disabled), in document order.
std::vector<StyleSource> StyleSourcesOf(const Node& root);

// Computes the styles of every element under root (a Document or an
// element). Iterative: no recursion with the tree's depth. Cost: elements x
// rules (each rule's subject compound is checked first).
StyleMap ComputeStyles(const Node& root, const StyleInputs& inputs);

// The same with the tree's own <style> elements as the author sheets, the
// default media and no interaction state; quirks mode from the doctype.
StyleMap ComputeStyles(const Node& root);

// The text of the UA default style sheet.
std::string_view UaStyleSheetText();

// Font families by id, for FontSpec: the list as written ("Arial, sans-serif")
// gets a small number, the same one for the same text (ASCII case ignored).
// Id 0 is the default family; when the table is full (a page made up
// thousands of lists) a new list gets 0 too.
uint16_t InternFontFamily(std::string_view list);
// The list of an id ("" for 0 and unknown ids).
std::string FontFamilyList(uint16_t id);

}  // namespace standin
