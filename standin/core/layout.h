// Layout of the stand-in engine: block and inline formatting with line
// wrapping, lists, tables (rows of cells), images and form controls, and the
// display list of a laid-out page. Portable, no Win32. Blocks, tables and
// atomic boxes are laid out in layout.cpp, inline content on lines in
// inline_layout.cpp, display lists built in display_list_builder.cpp.
//
// Layout is a pure function of (tree, styles, width, measurer): after the
// tree changes, compute the styles again (style.h) and call Layout again.
// The result refers to the tree's nodes by pointer; it is valid until the
// tree changes. Cost is linear in the tree's size (plus the measurer's calls:
// about one Width call per word, and a few per line of a word broken across
// lines, each over about the line's own text); tables measure their cells'
// content widths once more per nesting level. Elements nested deeper than kMaxLayoutDepth
// block levels are not laid out (their content is dropped), so layout's
// recursion stays well inside a 1 MB thread stack.
//
// Model (what a page can rely on):
// - Vertical margins of adjacent siblings collapse (the larger wins); margins
//   of a parent and its first/last child do not (body's 8px margin adds to a
//   first paragraph's 16px). `width` (px, %) and margin auto centring work on
//   blocks; heights are always from content.
// - Inline content: whitespace collapses (white-space: pre keeps it and
//   breaks at '\n'; nowrap never breaks); lines break at spaces, before and
//   after CJK characters, around images and controls; a word longer than the
//   line breaks between any two code points. text-align left/center/right.
// - List items get an outside marker: U+2022 (disc), U+25E6 (circle),
//   U+25AA (square), or "N." (decimal; <ol start>, <li value> honoured).
// - <br> breaks the line; <hr> is a 2px rule; <img> is a frame of its
//   width/height attributes (default 16x16, widened by the alt text).
// - Tables: rows of cells side by side, columns as wide as their content
//   (scaled down to fit, or widened to the table's width attribute/style),
//   colspan, cellspacing (default 2), cellpadding, border; cells top-aligned.
// - Controls: input text/password/email/search/url/tel/number (size attr,
//   default 20 chars), checkbox, radio, button/submit/reset (label = value,
//   default "Submit"/"Reset"), <button> (label = its text), <textarea>
//   (cols/rows, default 20x2), <select> (shows the selected option).
//   input type=hidden is not rendered. Control values are read live from the
//   nodes when the display list is built, so typing needs no relayout.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "display_list.h"
#include "dom.h"
#include "style.h"
#include "text_metrics.h"

namespace standin {

inline constexpr int kScrollBarWidth = 16;
inline constexpr int kMaxLayoutDepth = 160;
inline constexpr int kControlInset = 3;  // border + padding of text fields, buttons, textareas

// A block-level box (document coordinates): backgrounds, rules, table cell
// frames, and the element for hit testing.
struct LayoutBlock {
  const Node* node = nullptr;  // the element
  Rect rect;                   // border box (margins excluded)
  Color background{0, 0, 0, 0};
  bool rule = false;           // <hr>
  int borderWidth = 0;         // table/cell borders (border attribute)
  Color borderColor{128, 128, 128, 255};
};

// A piece of inline content placed on a line (document coordinates).
struct LayoutFragment {
  enum class Kind { Text, Marker, Image, Control };
  Kind kind = Kind::Text;
  Rect rect;                   // the piece's box (text: its line cell)
  int baseline = 0;            // y of the text baseline
  std::string text;            // Text, Marker: the run (UTF-8); Image: the alt text
  FontSpec font;
  Color color;
  Color background{0, 0, 0, 0};  // an inline element's background behind the run
  const Node* node = nullptr;  // Text/Marker: the element holding the text; Image,
                               // Control: the img / control element itself
  const Node* link = nullptr;  // the nearest ancestor <a href> (or null)
  ControlKind control = ControlKind::TextField;  // Control only
  bool spaceAfter = false;     // the line ends here at a space it does not show
};

struct LayoutResult {
  int viewportWidth = 0, viewportHeight = 0;  // as given to LayoutPage (Layout: width, 0)
  int layoutWidth = 0;      // the width lines were laid out in (viewport minus scroll bar)
  int contentWidth = 0;     // >= layoutWidth
  int contentHeight = 0;    // bottom of the document's content, margins included
  Color canvas{255, 255, 255, 255};  // html's background, else body's, else white
  bool canvasFromPage = false;       // canvas is html's or body's background, not the white default
  Overflow overflow = Overflow::Visible;  // body's overflow (html's if body's is visible)
  bool scrollBar = false;   // LayoutPage: a vertical scroll bar takes the right 16px
  int passes = 1;           // LayoutPage: passes over the tree (a pass cut short counts)
  std::vector<LayoutBlock> blocks;        // in paint order (parents before children)
  std::vector<LayoutFragment> fragments;  // in document order
  std::vector<const Node*> focusables;    // links with href and enabled controls, document order
  std::unordered_map<const Node*, int> controls;  // control element -> index into fragments

  // Where things are, for painting a part of the page without walking all of
  // it: for each band of kBandHeight document pixels, the blocks and the
  // fragments that reach into it, each list in paint order. Layout fills it.
  static constexpr int kBandHeight = 256;
  std::vector<std::vector<uint32_t>> blockBands, fragmentBands;
  void IndexBands();
  // The blocks and the fragments that may intersect the document rows
  // [top, bottom), in paint order.
  void ItemsIn(int top, int bottom, std::vector<uint32_t>* blockIndexes, std::vector<uint32_t>* fragmentIndexes) const;

  // The largest scroll offset: max(0, contentHeight - viewportHeight).
  int MaxScrollY() const { return contentHeight > viewportHeight ? contentHeight - viewportHeight : 0; }
  // Bounding box of everything an element produced (a link's fragments, a
  // control, a block); empty when it produced nothing. Linear scan.
  Rect BoundsOf(const Node* element) const;
};

// Lays the tree out in the given width (no scroll bar decision).
LayoutResult Layout(const Node& root, const StyleMap& styles, int width, TextMeasurer& measurer);

// Lays out a page for a viewport: when the content is taller than the
// viewport and the body's overflow is not hidden (or when it is scroll), the
// scroll bar takes kScrollBarWidth of the width. One pass decides: laid out
// at the full width, a pass stops as soon as its content passes the
// viewport's bottom, and the page is laid out at the narrower width instead.
// `expectScrollBar` (the page had a bar before, as when it is resized) tries
// the narrower width first, widening only when the content then fits.
LayoutResult LayoutPage(const Node& root, const StyleMap& styles, int viewportWidth,
                        int viewportHeight, TextMeasurer& measurer, bool expectScrollBar = false);

// Runs of HTML white space as one space, none at either end.
std::string CollapseWhitespace(std::string_view text);

// What the display list shows of the interaction state (interaction.h
// produces it; a default PaintState shows none).
struct PaintState {
  const Node* focused = nullptr;
  const Node* hovered = nullptr;  // element under the mouse
  const Node* pressed = nullptr;  // element with the mouse button down on it
  bool caretVisible = false;      // blink phase, set by the platform's timer
  Rect caret;                     // document coordinates (from Interaction::CaretDocRect)
  int controlScrollX = 0;         // horizontal scroll of the focused text field's text
  int controlScrollY = 0;         // vertical scroll of the focused textarea's text
  // Selected text, in the highlight colours: the page's runs from (fragment,
  // code point) selectionFrom to selectionTo, and the focused control's code
  // points [controlSelectionStart, controlSelectionEnd).
  bool pageSelection = false;
  size_t selectionFromFragment = 0, selectionFromOffset = 0;
  size_t selectionToFragment = 0, selectionToOffset = 0;
  size_t controlSelectionStart = 0, controlSelectionEnd = 0;
  Color highlight{0, 120, 215, 255};
  Color highlightText{255, 255, 255, 255};
};

// The whole page in document coordinates (no scroll bar).
DisplayList BuildDisplayList(const LayoutResult& layout, const PaintState& state,
                             TextMeasurer& measurer);

// What the viewport shows at vertical scroll offset scrollY, in viewport
// coordinates: the canvas filling the viewport, the items that intersect it
// moved up by scrollY, the caret, and last the scroll bar (if layout.scrollBar).
// With an area (viewport coordinates), only what intersects the area: the
// canvas fills the area, and the page is not walked beyond it.
DisplayList BuildViewportDisplayList(const LayoutResult& layout, const PaintState& state,
                                     TextMeasurer& measurer, int scrollY, const Rect* area = nullptr);

// The scroll bar's track and thumb in viewport coordinates (empty rects when
// the layout has no scroll bar).
void ScrollBarGeometry(const LayoutResult& layout, int scrollY, Rect* track, Rect* thumb);

}  // namespace standin
