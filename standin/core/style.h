// Cascade and computed style of the stand-in engine. Portable, no Win32.
//
// ComputeStyles walks a document once and gives every element its computed
// style from, in cascade order (later wins):
//   1. the UA default style sheet (UaStyleSheetText below),
//   2. presentational attributes (bgcolor, align, <font color size>, <center>
//      via the UA sheet, table/img width and height are read by layout),
//   3. author <style> elements of the document, in document order,
//   4. the element's style attribute;
// within one level by specificity, then source order. `!important`
// declarations beat all normal ones (author !important over style attribute
// !important over UA !important is not modelled: important ones are ordered
// by the same level/specificity/order key among themselves).
//
// Inherited: color, font-size, font-weight, font-style, text-align,
// white-space, list-style-type, text-decoration underline (propagates to
// descendants as in browsers). Not inherited: display, background-color,
// margin, padding, width, overflow.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "css.h"
#include "dom.h"
#include "text_metrics.h"

namespace standin {

enum class Display { Inline, Block, ListItem, InlineBlock, Table, TableRowGroup, TableRow, TableCell, None };
enum class TextAlign { Left, Center, Right };
enum class Overflow { Visible, Hidden, Auto, Scroll };
enum class WhiteSpace { Normal, Pre, NoWrap };
enum class ListStyle { Disc, Circle, Square, Decimal, None };

struct ComputedStyle {
  Display display = Display::Inline;
  Color color{0, 0, 0, 255};
  Color background{0, 0, 0, 0};  // transparent unless set
  int fontSizePx = 16;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  TextAlign textAlign = TextAlign::Left;
  WhiteSpace whiteSpace = WhiteSpace::Normal;
  ListStyle listStyle = ListStyle::Disc;
  Overflow overflow = Overflow::Visible;
  // Box edges in px, order top, right, bottom, left. Negative margins allowed.
  int margin[4] = {0, 0, 0, 0};
  int padding[4] = {0, 0, 0, 0};
  bool marginAutoLeft = false, marginAutoRight = false;  // centring with a width
  int widthPx = -1;       // "width" in px, -1 = auto
  int widthPercent = -1;  // "width" in %, -1 = not a percentage

  FontSpec Font() const { return FontSpec{fontSizePx, bold, italic, underline}; }
};

// The computed styles of one document. Lookups of nodes that are not
// elements (or were not in the tree when computed) give the default style.
class StyleMap {
 public:
  const ComputedStyle& Of(const Node* element) const;
  void Set(const Node* element, const ComputedStyle& style) { styles_[element] = style; }
  size_t size() const { return styles_.size(); }

 private:
  std::unordered_map<const Node*, ComputedStyle> styles_;
  ComputedStyle default_{};
};

// Computes the styles of every element under root (a Document or an
// element). The document's <style> elements are collected from the tree
// itself. Iterative: no recursion with the tree's depth. Cost: elements x
// rules (each rule's subject compound is checked first). A link (<a href>)
// for which visited answers true takes the visited links' colour.
using VisitedLinkTest = std::function<bool(const Node& link)>;
StyleMap ComputeStyles(const Node& root, const VisitedLinkTest& visited = {});

// Applies one declaration to a style (the parent's style given for inherit,
// em and %). Exposed for tests; unknown properties and bad values are ignored.
void ApplyDeclaration(const Declaration& declaration, const ComputedStyle& parent, ComputedStyle* style);

// The text of the UA default style sheet.
std::string_view UaStyleSheetText();

}  // namespace standin
