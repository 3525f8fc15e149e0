// Layout of the stand-in engine: the CSS box model (margins, borders,
// padding, width and height with their min/max, box-sizing), block and
// inline formatting with line wrapping, margin collapsing, floats and clear,
// relative, absolute and fixed positioning with z-index, inline-blocks,
// lists, tables, flex containers, images and form controls, overflow
// clipping, quirks mode, and the display list of a laid-out page. Portable,
// no Win32. Blocks are laid out in layout.cpp, floats and positioned boxes
// (and the paint order) in positioned_layout.cpp, inline content on lines in
// inline_layout.cpp, tables and intrinsic widths in table_layout.cpp, flex
// containers in flex_layout.cpp; the result's band index in
// layout_result.cpp, display lists built in display_list_builder.cpp.
//
// Layout is a pure function of (tree, styles, width, measurer, images):
// after the tree changes, compute the styles again (style.h) and call Layout
// again. The result refers to the tree's nodes by pointer and to their text
// by slices of it; it is valid until the tree changes. Cost is linear in the tree's size (plus the measurer's
// calls: about one Width call per word, and a few per line of a word broken
// across lines, each over about the line's own text); tables, floats and
// inline-blocks measure their content's widths once more per nesting level.
// Elements nested deeper than kMaxLayoutDepth block levels are not laid out
// (their content is dropped), so layout's recursion stays well inside a 1 MB
// thread stack.
//
// Model (what a page can rely on):
// - Vertical margins collapse as CSS says: between siblings, through empty
//   blocks, and between a parent and its first or last in-flow child when no
//   border, padding, clearance or new formatting context separates them.
//   Floats, inline-blocks, table cells, absolutely positioned boxes, boxes
//   with overflow other than visible and the root start a new formatting
//   context: their margins stay inside, and they grow to hold their floats.
// - Floats go left or right as high as they fit; lines and new formatting
//   contexts beside them are shortened; clear moves a box below them.
// - position: relative moves a box by its offsets; absolute places it
//   against its containing block (the nearest positioned ancestor's padding
//   box, or the initial one); fixed against the viewport, which it keeps
//   when the page scrolls. Painting follows z-index (stacking contexts of
//   positioned boxes), floats between block backgrounds and text.
// - Inline content: whitespace collapses (pre and pre-wrap keep it and
//   break at '\n', pre-line keeps the line breaks only; nowrap never
//   breaks); lines break at spaces, before and after CJK characters, around
//   images and controls; a word longer than the line breaks between any two
//   code points. text-align left, center, right (justify as left);
//   text-indent; line-height; vertical-align (baseline, sub, super, middle,
//   top, bottom, text-top, text-bottom, lengths); letter-spacing,
//   word-spacing, text-transform.
// - Flex containers (display: flex, inline-flex) lay their children out as
//   items (text directly inside in anonymous items): in a row or a column,
//   reversed or not, on one line or wrapped with row-gap and column-gap;
//   sized from flex-basis (else width or height, else the content) by
//   flex-grow and flex-shrink within min and max sizes (min auto: no smaller
//   than the content unless it clips); main-axis auto margins, then
//   justify-content, share the free space; align-self / align-items place
//   them across their line (stretch lays an item out again at the line's
//   size; baseline is taken as flex-start); order sorts them. A known cross
//   size is shared by the lines. ::before and ::after are items; images and
//   controls are items of their own box.
// - List items get a marker: a disc, circle or square shape, or a number or
//   letter with a period (decimal, leading zero, alpha, roman, greek;
//   <ol start>, <li value> honoured), outside (before the content box) or
//   inside (the first piece of the first line).
// - <br> breaks the line; <hr> is a block with inset borders; <img> is a
//   box of its CSS or attribute size, or of the image's natural size (scaled
//   to keep its proportions when one side is given), or, while it has none
//   and has alt text, as wide as the text; a failed image shows its alt text
//   clipped to its box.
// - Tables: rows of cells side by side, columns as wide as their content
//   (between their narrowest and widest, scaled to the table's width),
//   colspan, border-spacing, cell padding and borders from CSS and from the
//   cellpadding, cellspacing and border attributes; cells aligned by
//   vertical-align (middle by default); a caption above.
// - Controls: input text/password/email/search/url/tel/number (size attr,
//   default 20 average characters and one widest), checkbox, radio,
//   button/submit/reset (label = value, default "Submit"/"Reset"), <button>
//   (label = its text), <textarea> (cols/rows, default 20x2), <select> (shows
//   the selected option). Their width and height are of the content box
//   (buttons and selects: of the border box), inside the page's padding and
//   border or their own (a 1px frame, 2px inside it); the page's border or
//   background replaces their own look.
//   input type=hidden is not rendered. Control values are read live from the
//   nodes when the display list is built, so typing needs no relayout.
// - Quirks mode: UA margins at the top and bottom of body and table cells
//   are dropped; a line that holds only images and controls is as high as
//   they are; tables do not inherit text settings; unitless lengths are px.
#pragma once

#include <algorithm>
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
inline constexpr int kSelectArrowRoom = 16;  // a select's drop-down arrow, at the right of its content box
inline constexpr Color kControlFill{255, 255, 255, 255};  // a field's own background
inline constexpr Color kButtonFill{221, 221, 221, 255};   // a button's

// What layout knows of an <img>'s image: nothing yet, its natural size and
// a handle the painter draws it with, or that it cannot be shown.
struct ImageInfo {
  enum class State : uint8_t { None, Loading, Ready, Failed };
  State state = State::None;  // None: the element names no image
  int width = 0, height = 0;  // natural size (Ready)
  uintptr_t handle = 0;       // the platform's, for the display list (Ready)
};

// The images of a document, as the loader has them.
class ImageSource {
 public:
  virtual ImageInfo Find(const Node& image) = 0;

 protected:
  ~ImageSource() = default;
};

// The borders and rounded corners of a block, for the few blocks that have any.
struct BlockBorders {
  int width[4] = {0, 0, 0, 0};  // top, right, bottom, left
  BorderStyle style[4] = {BorderStyle::None, BorderStyle::None, BorderStyle::None, BorderStyle::None};
  Color color[4];
  int radius = 0;     // border-radius: the corners' (background and border alike); below 0, a
                      // percentage of the box's smaller side (-50: round ends)
  bool rule = false;  // an unstyled <hr>: the two grays browsers draw it in
  bool operator==(const BlockBorders&) const = default;
};

// A paint layer: the root, a float, or a positioned box with what it holds.
struct LayoutLayer {
  enum class Kind : uint8_t { Root, Float, Positioned };
  Kind kind = Kind::Root;
  const Node* node = nullptr;
  uint16_t parent = 0;  // the layer it is painted within
  int z = 0;            // z-index (0 for auto)
  bool fixed = false;   // position: fixed, or inside a fixed box: stays put when the page scrolls
};

// A block-level box (document coordinates): backgrounds and borders, and
// the element for hit testing.
struct LayoutBlock {
  const Node* node = nullptr;  // the element
  Rect rect;                   // border box (margins excluded)
  Color background{0, 0, 0, 0};
  int borders = -1;            // index into LayoutResult::borders, -1 = none
  uint16_t layer = 0;          // index into LayoutResult::layers
  uint16_t clip = 0;           // index into LayoutResult::clips, 0 = none
};

// A box whose content scrolls inside it (overflow other than visible): the
// part of the layout inside it (index ranges, its own block and clip not
// included) and its sizes, for scrolling it by script.
struct ScrollBox {
  const Node* node = nullptr;
  size_t blocksBegin = 0, blocksEnd = 0;
  size_t fragmentsBegin = 0, fragmentsEnd = 0;
  size_t clipsBegin = 0, clipsEnd = 0;
  int clientWidth = 0, clientHeight = 0;  // the padding box
  int scrollWidth = 0, scrollHeight = 0;  // the content with the padding, at least the client's
  bool byUser = false;  // overflow auto or scroll: the wheel scrolls it too (hidden: scripts only)
};

// A piece of inline content placed on a line (document coordinates).
struct LayoutFragment {
  enum class Kind : uint8_t { Text, Marker, Image, Control };
  Kind kind = Kind::Text;
  ControlKind control = ControlKind::TextField;  // Control only
  bool controlStyled = false;  // Control: the page's border or background, not the control's own look
  int16_t controlInset[4] = {kControlInset, kControlInset, kControlInset, kControlInset};  // Control: border +
                               // padding, top right bottom left: the content box inside rect
  ListStyle bullet = ListStyle::None;  // Marker: Disc, Circle or Square is drawn as a shape
  bool overline = false, lineThrough = false;  // decorations besides font.underline
  bool spaceAfter = false;     // the line ends here at a space it does not show
  uint8_t lineBreaks = 0;      // forced breaks (<br>, kept newlines) that end lines here, empty ones too
  uint16_t layer = 0;
  uint16_t clip = 0;
  int16_t backgroundAbove = 0, backgroundBelow = 0;  // an inline element's vertical padding: its background reaches further
  // Text cut by text-overflow: ellipsis: its first ellipsisAfter bytes are
  // drawn, then "…" (text itself stays whole, for selection and innerText).
  bool ellipsis = false;
  uint16_t ellipsisAfter = 0;
  Rect rect;                   // the piece's box (text: its line cell)
  int baseline = 0;            // y of the text baseline
  std::string_view text;       // Text, Marker: the run (UTF-8); Image: the alt text. A slice
                               // of the tree's text, or of the result's own (LayoutResult::text)
  FontSpec font;
  Color color;
  Color background{0, 0, 0, 0};  // an inline element's background behind the run
  const Node* node = nullptr;  // Text/Marker: the element holding the text; Image,
                               // Control: the img / control element itself
  const Node* link = nullptr;  // the nearest ancestor <a href> (or null)
  uintptr_t image = 0;         // Image: the handle of a decoded image (0 = none: alt text)

  // Control: where its text goes.
  Rect ControlContent() const {
    return Rect{rect.x + controlInset[3], rect.y + controlInset[0],
                std::max(0, rect.width - controlInset[1] - controlInset[3]),
                std::max(0, rect.height - controlInset[0] - controlInset[2])};
  }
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
  // Blocks (parents before children) and fragments in document order,
  // roughly: an inline-block's content where its line is placed, a float's
  // where it is placed, an absolutely positioned box's after its containing
  // block's.
  std::vector<LayoutBlock> blocks;
  std::vector<LayoutFragment> fragments;
  std::vector<LayoutLayer> layers{LayoutLayer{}};  // [0] is the root
  std::vector<Rect> clips{Rect{}};         // overflow clips; [0] is none
  std::vector<BlockBorders> borders;
  std::vector<ScrollBox> scrollBoxes;
  // The text of fragments that is not the tree's own as it stands: runs whose
  // white space collapsed, transformed text, markers, alt and generated text.
  TextStore text;
  // The paint order: each layer's blocks, then its fragments, layers in the
  // order they are painted. blockOrder and fragmentOrder list the indices in
  // that order, blockKey and fragmentKey give each one's place in the whole
  // sequence (all empty when everything is in the root layer: the blocks in
  // their order, then the fragments in theirs).
  std::vector<uint32_t> blockOrder, fragmentOrder;
  std::vector<uint32_t> blockKey, fragmentKey;
  size_t BlockInPaintOrder(size_t i) const { return blockOrder.empty() ? i : blockOrder[i]; }
  size_t FragmentInPaintOrder(size_t i) const { return fragmentOrder.empty() ? i : fragmentOrder[i]; }
  uint32_t BlockKey(size_t i) const { return blockKey.empty() ? uint32_t(i) : blockKey[i]; }
  uint32_t FragmentKey(size_t i) const {
    return fragmentKey.empty() ? uint32_t(blocks.size() + i) : fragmentKey[i];
  }
  int passes = 1;  // LayoutPage: passes over the tree (a pass cut short counts)
  std::vector<const Node*> focusables;    // links with href, enabled controls and frames, document order
  std::unordered_map<const Node*, int> controls;  // control element -> index into fragments

  // Where things are, for painting a part of the page without walking all of
  // it: for each band of kBandHeight document pixels, the blocks and the
  // fragments that reach into it. Boxes that stay put when the page scrolls
  // are in no band: they are in every part. Layout fills it.
  static constexpr int kBandHeight = 256;
  std::vector<std::vector<uint32_t>> blockBands, fragmentBands;
  std::vector<uint32_t> fixedBlocks, fixedFragments;
  void IndexBands();
  // The blocks and the fragments that may intersect the document rows
  // [top, bottom) (with the fixed ones), each list in index order.
  void ItemsIn(int top, int bottom, std::vector<uint32_t>* blockIndexes, std::vector<uint32_t>* fragmentIndexes) const;

  // The largest scroll offset: max(0, contentHeight - viewportHeight).
  int MaxScrollY() const { return contentHeight > viewportHeight ? contentHeight - viewportHeight : 0; }
  // Bounding box of everything an element produced (a link's fragments, a
  // control, a block); empty when it produced nothing. Linear scan.
  Rect BoundsOf(const Node* element) const;
  // Whether a block or fragment of this layer stays put when the page scrolls.
  bool Fixed(uint16_t layer) const { return layer < layers.size() && layers[layer].fixed; }
  // Some box stays put when the page scrolls.
  bool HasFixedLayers() const {
    for (const LayoutLayer& layer : layers)
      if (layer.fixed) return true;
    return false;
  }
};

// Lays the tree out in the given width (no scroll bar decision).
LayoutResult Layout(const Node& root, const StyleMap& styles, int width, TextMeasurer& measurer,
                    ImageSource* images = nullptr, int viewportHeight = 0);

// Lays out a page for a viewport: when the content is taller than the
// viewport and the body's overflow is not hidden (or when it is scroll), the
// scroll bar takes kScrollBarWidth of the width. One pass decides: laid out
// at the full width, a pass stops as soon as its content passes the
// viewport's bottom, and the page is laid out at the narrower width instead.
// `expectScrollBar` (the page had a bar before, as when it is resized) tries
// the narrower width first, widening only when the content then fits.
LayoutResult LayoutPage(const Node& root, const StyleMap& styles, int viewportWidth, int viewportHeight,
                        TextMeasurer& measurer, bool expectScrollBar = false, ImageSource* images = nullptr);

// Moves what lies inside a scroll box by (-dx, -dy): the box scrolled that
// much further.
void ScrollContent(LayoutResult& layout, const ScrollBox& box, int dx, int dy);

// Runs of HTML white space as one space, none at either end.
std::string CollapseWhitespace(std::string_view text);

class LineWidths;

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
  LineWidths* fieldWidths = nullptr;  // positions along the focused text field's text, kept between paints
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
// moved up by scrollY (fixed ones stay), the caret, and last the scroll bar
// (if layout.scrollBar). With an area (viewport coordinates), only what
// intersects the area: the canvas fills the area, and the page is not walked
// beyond it.
DisplayList BuildViewportDisplayList(const LayoutResult& layout, const PaintState& state,
                                     TextMeasurer& measurer, int scrollY, const Rect* area = nullptr);

// The scroll bar's track and thumb in viewport coordinates (empty rects when
// the layout has no scroll bar).
void ScrollBarGeometry(const LayoutResult& layout, int scrollY, Rect* track, Rect* thumb);

}  // namespace standin
