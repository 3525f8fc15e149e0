// The builder behind Layout (layout.h), shared by its files: blocks in
// layout.cpp, floats, positioned boxes and the paint order in
// positioned_layout.cpp, inline content on lines in inline_layout.cpp, images
// and form controls on lines in atomic_layout.cpp, tables and intrinsic widths
// in table_layout.cpp, flex containers in flex_layout.cpp.
// Private to the core's layout.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout.h"
#include "pointer_map.h"

namespace standin {

// The font measurements layout needs, taken once per font.
// A non-negative integer attribute ("3"), at most maxValue; -1 if absent or
// not a number.
int IntegerAttr(const Node& element, std::string_view name, int maxValue);

// CollapseWhitespace (layout.h) into out, reusing its room.
void CollapseWhitespaceInto(std::string_view text, std::string& out);

// A colour faded by an opacity (0..1).
inline Color WithOpacity(Color color, float opacity) {
  if (opacity < 1) color.a = uint8_t(color.a * opacity + 0.5f);
  return color;
}

struct FontMetrics {
  FontSpec font;
  int ascent, lineHeight, space;
};

// Vertical margins that adjoin and are not placed yet: the largest positive
// and the most negative one, and the blocks whose top edge waits for them
// (a parent whose first child's margin collapses with its own).
struct MarginState {
  int positive = 0, negative = 0;
  std::vector<size_t> open;  // indices into LayoutResult::blocks
  void Add(int margin) {
    if (margin > 0) positive = std::max(positive, margin);
    else negative = std::min(negative, margin);
  }
  int Collapsed() const { return positive + negative; }
};

// The floats of one block formatting context, as margin boxes.
struct FloatBox {
  Rect box;
  bool left;
};
struct FloatContext {
  std::vector<FloatBox> floats;
};

// Vectors lent out and given back, so that what is laid out again and
// again (a line's items, a walk's stack) reuses their storage.
template <class T>
class Spares {
 public:
  std::vector<T> Take() {
    if (spares_.empty()) return {};
    std::vector<T> spare = std::move(spares_.back());
    spares_.pop_back();
    return spare;
  }
  void Give(std::vector<T>& used) {
    used.clear();
    spares_.push_back(std::move(used));
  }

 private:
  std::vector<std::vector<T>> spares_;
};

// The narrowest and widest each element's content can be, as measured once
// (they do not depend on the width laid out in): kept across the passes of
// one page's layout.
using IntrinsicCache = PointerMap<Node, std::pair<int, int>>;

// Positions of the result's lists, to move what was laid out after them.
struct Marks {
  size_t blocks, fragments, clips, absolutes;
};

class LayoutBuilder {
 public:
  LayoutBuilder(const StyleMap& styles, TextMeasurer& measurer, ImageSource* images, LayoutResult& result,
                int viewportHeight, IntrinsicCache& intrinsic)
      : styles_(styles), measurer_(measurer), images_(images), result_(result), viewportHeight_(viewportHeight),
        intrinsic_(intrinsic) {}

  // Lays out root's content in width and sets the result's content size,
  // paint order, focus order and control index.
  void Run(const Node& root, int width);
  // Makes Run stop once anything laid out in the page's flow reaches below y;
  // stopped() says it did (the result is then of no use but that).
  void StopBelow(int y) { stopBelow_ = y; }
  bool stopped() const { return stopped_; }

 private:
  struct DetachedBox;

  // A piece of inline content waiting on the current line.
  struct Item {
    enum Kind { Text, Space, Atomic } kind = Text;
    std::string_view text;  // a slice of the tree's text or of the result's
    int width = 0;  // Atomic: of its margin box
    FontSpec font;
    Color color, background{0, 0, 0, 0};
    const Node* node = nullptr;
    const Node* link = nullptr;
    bool breakBefore = false;
    bool breakable = true;  // a too-long Text may be split anywhere
    bool visible = true;
    bool overline = false, lineThrough = false;
    VerticalAlign verticalAlign = VerticalAlign::Baseline;
    int raise = 0;           // px up: sub, super and lengths of the inline boxes around it
    int lineHeight = -1;     // the inline box's line-height in px (-1: normal)
    int dx = 0, dy = 0;      // relative positioning of the inline elements around it
    uint16_t layer = 0, clip = 0;
    bool marker = false;                 // an inside list marker
    bool edge = false;                   // an inline element's left or right edge: room, and its padding's background
    int edgePadding = 0;                 // ... of which this much is padding and border (the rest margin)
    bool edgeStart = false;              // ... the left one
    int backgroundAbove = 0, backgroundBelow = 0;
    const Node* framed = nullptr;  // as InlineState's
    int frame = -1, frameAbove = 0, frameBelow = 0;
    Color frameBackground{0, 0, 0, 0};
    ListStyle bullet = ListStyle::None;  // ... drawn as this shape
    // Atomic: the margin box is width x height; the border box starts at
    // (marginLeft, marginTop) in it and is boxWidth x boxHeight; the content
    // box starts at (contentLeft, contentTop) in the border box.
    LayoutFragment::Kind fragmentKind = LayoutFragment::Kind::Image;
    ControlKind control = ControlKind::TextField;
    int height = 0, ascent = 0;  // ascent: the baseline, from the margin box's top
    int above = 0;               // how far it reaches above the line's baseline (FinishLine's)
    int marginLeft = 0, marginTop = 0, boxWidth = 0, boxHeight = 0;
    int contentLeft = 0, contentTop = 0, contentWidth = 0, contentHeight = 0;
    int borders = -1;  // an image's borders, a styled control's
    bool controlStyled = false;  // a control in the page's border or background
    uintptr_t image = 0;
    std::shared_ptr<DetachedBox> box;  // an inline-block's laid-out content
  };

  // A float met on a line too full for it: placed below that line.
  struct DeferredFloat {
    const Node* element;
    std::shared_ptr<DetachedBox> box;
    bool left;
  };

  // The flow of one block's content: where it goes, and its current line.
  struct Flow {
    int x = 0, width = 0, y = 0;
    int definiteHeight = -1;   // the content box's height when known (percent heights)
    MarginState* margins = nullptr;
    FloatContext* floats = nullptr;
    const ComputedStyle* style = nullptr;
    const Node* element = nullptr;
    bool bodyOrCell = false;      // quirks: UA margins at its edges are dropped
    bool anyInFlow = false;       // an in-flow block or line has been placed
    bool uaBottomMargin = false;  // the last thing placed was a block with a UA bottom margin
    // The current line.
    std::vector<Item> items;
    int lineWidth = 0;
    bool lineOpen = false;     // the line's room is known (it has or had an item)
    int lineTop = 0, lineLeft = 0, lineRight = 0;  // its top and room, floats left out
    bool pendingSpace = false;
    Item space;  // the style of the pending space
    bool breakAfterLast = false;
    bool firstLine = true;
    int lastBaseline = -1;     // of the last line (inline-block baselines)
    int listCounter = 1;
    std::vector<DeferredFloat> deferredFloats;
  };

  // What inline content inherits from the elements around it.
  struct InlineState {
    const ComputedStyle* style;
    const Node* element;
    const Node* link;
    Color background;
    int dx = 0, dy = 0;   // relative offsets of the inline elements around it
    int raise = 0;        // their vertical alignment, px up
    uint16_t layer = 0;
    float opacity = 1;    // of the boxes around it, multiplied
    int backgroundAbove = 0, backgroundBelow = 0;  // the vertical padding of the one whose background it has
    const Node* framed = nullptr;  // the nearest inline element with a border around it
    int frame = -1;                // ... its borders (an index of the result's)
    int frameAbove = 0, frameBelow = 0;  // ... its padding and border above and below its text
    Color frameBackground{0, 0, 0, 0};   // ... its own background
    VerticalAlign align = VerticalAlign::Baseline;  // theirs, the nearest one's, when top, middle or bottom
  };

  // The marker of the list item being laid out, placed with its first line.
  struct Marker {
    bool active = false;
    bool inside = false;
    const Node* listItem = nullptr;
    std::string text;
    ListStyle bullet = ListStyle::None;
    FontSpec font;
    Color color;
    int contentX = 0;
    uint16_t layer = 0, clip = 0;
  };

  // A box laid out apart (an inline-block, a float, an absolutely
  // positioned box) at the origin, moved into place later.
  struct DetachedBox {
    std::vector<LayoutBlock> blocks;
    std::vector<LayoutFragment> fragments;
    std::vector<ScrollBox> scrollBoxes;  // their ranges in blocks and fragments
    size_t clipStart = 0, clipEnd = 0;  // clips made inside
    unsigned absoluteStart = 0, absoluteEnd = 0;  // serials of the absolutes noted inside
    int width = 0, height = 0;  // margin box
    int baseline = -1;          // of its last line, from its margin box's top (-1: none)
  };

  // An absolutely positioned box waiting for its containing block.
  struct PendingAbsolute {
    const Node* element = nullptr;
    int staticX = 0, staticY = 0;  // where it would have been in the flow
    unsigned containingBlock = 0;  // the positioned box's id; 0 = the initial containing block
    uint16_t layer = 0, clip = 0;  // the layer it is painted in; the clip of its containing block
    bool fixed = false;
    int depth = 0;
    unsigned serial = 0;
  };
  struct ContainingBlock {
    unsigned id;
    uint16_t clip;
  };
  struct TableCell {
    const Node* node;
    int column, span;
  };
  // A step of IntrinsicWidths' walk: an inline element and its next child.
  struct IntrinsicFrame {
    const Node* node;
    size_t next;
    const ComputedStyle* style;
  };

  const FontMetrics& MetricsOf(const FontSpec& font) {
    for (const auto& metrics : metrics_)
      if (metrics.font == font) return metrics;
    int lineHeight = std::max(1, measurer_.LineHeight(font));
    metrics_.push_back(FontMetrics{font, std::clamp(measurer_.Ascent(font), 0, lineHeight), lineHeight,
                                   measurer_.Width(" ", font)});
    return metrics_.back();
  }
  int WidthOf(std::string_view text, const FontSpec& font) {
    return text.empty() ? 0 : std::max(0, measurer_.Width(text, font));
  }

  // layout.cpp: blocks.
  Marks Mark() const;
  // Moves what was laid out since marks (or between from and to).
  void ShiftSince(const Marks& marks, int dx, int dy);
  void ShiftBetween(const Marks& from, const Marks& to, int dx, int dy);
  void Resolve(Flow& flow);
  uint16_t AddClip(const Rect& rect);
  // text-overflow: ellipsis: each line laid out since fragment first that
  // crosses right ends in "…" there; its pieces after that are moved out
  // past clipRight.
  void Ellipsize(size_t first, int right, int clipRight);
  // A box with a clip of its own scrolls: what was laid out inside it since
  // `inside`, and how far its content reaches.
  void NoteScrollBox(const Node& element, const ComputedStyle& style, const Marks& inside, uint16_t clip,
                     const Rect& paddingBox, int contentBottom, const int padding[4]);
  int AddBorders(const ComputedStyle& style, const Node& element, float opacity);
  void LayOutChildren(Flow& flow, const Node& parent, const InlineState& state, int depth);
  void LayOutGenerated(Flow& flow, const Node& owner, const ComputedStyle& pseudo, const InlineState& state,
                       int depth);
  void StartListItem(Flow& flow, const Node& element, const ComputedStyle& style, int contentX);
  void PlaceBlock(Flow& flow, const Node& element, const ComputedStyle& style, const InlineState& state,
                  int depth, const std::string* generated = nullptr);
  int LayoutBox(Flow& flow, const Node& element, const ComputedStyle& style, const InlineState& state, int x,
                int available, int depth, const std::string* generated);
  void Finish(const Node& root, int width, int flowBottom);

  // positioned_layout.cpp: layers, floats, boxes laid out apart, the paint order.
  uint16_t AddLayer(LayoutLayer::Kind kind, const Node* node, const ComputedStyle& style, bool fixed, uint16_t parent);
  void FloatRoom(const Flow& flow, int y, int height, int* left, int* right) const;
  int ClearY(const Flow& flow, Clear clear) const;
  int NextFloatBottom(const Flow& flow, int y) const;
  DetachedBox LayOutDetached(const Node& element, const ComputedStyle& style, const InlineState& state,
                             int containingWidth, int borderBoxWidth, int forcedHeight, int depth,
                             const std::string* generated = nullptr);
  void BeginDetached(DetachedBox& box);
  void EndDetached(DetachedBox& box);
  void Splice(DetachedBox& box, int dx, int dy);
  int ShrinkToFit(const Node& element, const ComputedStyle& style, int available, int depth);
  void PlaceFloat(Flow& flow, const Node& element, const InlineState& state, int depth);
  void PutFloat(Flow& flow, DetachedBox& box, bool left, Clear clear);
  void PlaceDeferredFloats(Flow& flow);
  void NoteAbsolute(Flow& flow, const Node& element, const ComputedStyle& style, const InlineState& state,
                    int depth);
  void LayOutAbsolutes(unsigned containingBlock, const Rect& padding);
  void LayOutAbsolute(const PendingAbsolute& pending, const Rect& containingBlock);
  void SortIntoPaintOrder();

  // inline_layout.cpp: inline content on lines.
  static LayoutFragment Fragment(LayoutFragment::Kind kind, Rect rect, int baseline, Item& item);
  void EmitMarker(int baseline);
  void OpenLine(Flow& flow);
  void FinishLine(Flow& flow, bool forced);
  // The part on the line being finished of a bordered inline element.
  struct LineFrame {
    const Node* node = nullptr;
    int frame = -1;
    int left = 0, right = 0, top = 0, height = 0;
    bool start = false, end = false;  // the line holds its left, its right edge
    bool own = false;                 // top and height are from its own text
    Color background{0, 0, 0, 0};
    uint16_t layer = 0, clip = 0;
  };
  void NoteFrame(const Item& item, int x, int baseline);
  void EmitFrame(const LineFrame& frame);
  void Push(Flow& flow, Item item, bool nowrap);
  void PlaceOnEmptyLine(Flow& flow, Item item, bool nowrap);
  Item BreakLongWord(Flow& flow, Item item);
  Item TextItem(const InlineState& state, std::string_view text);
  void Commit(Flow& flow, Item item, bool nowrap, bool breakAfter);
  void AddText(Flow& flow, std::string_view text, const InlineState& state);
  void AtomicFor(const Node& element, const ComputedStyle& style, const InlineState& state, int available,
                 Item* item);
  void AddInlineBlock(Flow& flow, const Node& element, const ComputedStyle& style, const InlineState& state,
                      int depth);
  void AddInlineEdge(Flow& flow, const InlineState& state, int room, int padding, bool start);

  // flex_layout.cpp: flex containers.
  struct FlexItem;
  void LayOutFlex(Flow& flow, const Node& container, const ComputedStyle& style, const InlineState& state, int depth);
  void CollectFlexItems(Flow* flow, const Node& container, const ComputedStyle& style, const InlineState& state,
                        int depth, std::vector<FlexItem>* items);
  void SizeFlexItem(FlexItem& item, const Node& container, const ComputedStyle& style, const InlineState& state,
                    int containerMain, int depth, Flow& flow);
  static void ResolveFlexibleLengths(std::span<FlexItem> line, float room, float gaps);
  void LayOutFlexItem(FlexItem& item, const Node& container, const InlineState& state, int containerWidth,
                      int borderBoxWidth, int forcedHeight, int depth);
  void RunWidths(const Node& container, const FlexItem& item, int* minWidth, int* maxWidth);
  void TextWidths(std::string_view text, const FontSpec& font, int* minWidth, int* maxWidth);
  bool HasPercentHeightChild(const Node& element) const;
  bool GrowsInPlace(const Node& element, const ComputedStyle& style) const;
  void FlexIntrinsicWidths(const Node& element, const ComputedStyle& style, int depth, int* minWidth, int* maxWidth);

  // table_layout.cpp: tables and intrinsic widths.
  void IntrinsicWidths(const Node& element, int depth, int* minWidth, int* maxWidth);
  void TableGrid(const Node& table, std::vector<const Node*>* rows, std::vector<std::vector<TableCell>>* grid,
                 int* columns);
  void ColumnWidths(const std::vector<std::vector<TableCell>>& grid, int columns, int depth, std::vector<int>* minimum,
                    std::vector<int>* maximum);
  // The room at a table's edges and between its cells: the border spacing;
  // with collapsed borders, less than none: neighbouring cells, and the
  // table's border with the outer cells, share their border lines.
  struct TableSpacing {
    int edge, gap;
  };
  TableSpacing Spacing(const ComputedStyle& table, const std::vector<std::vector<TableCell>>& grid) const;
  void TableWidths(const Node& table, int depth, int* minWidth, int* maxWidth);
  int SpecifiedRowHeight(const ComputedStyle& style) const;
  int LayoutTable(Flow& flow, const Node& table, const ComputedStyle& style, const InlineState& state, int x,
                  int y, int width, int targetHeight, int depth, int* outWidth);

  const StyleMap& styles_;
  TextMeasurer& measurer_;
  ImageSource* images_;
  LayoutResult& result_;
  int viewportHeight_;
  int viewportWidth_ = 0;
  std::vector<FontMetrics> metrics_;
  IntrinsicCache& intrinsic_;
  std::vector<LineFrame> frames_;         // FinishLine's, kept for their room
  Spares<Item> spareLines_;               // a flow's line, the items a line break carries
  Spares<IntrinsicFrame> spareFrames_;    // IntrinsicWidths' walks
  std::string collapsed_;                 // IntrinsicWidths' text with its white space collapsed
  Marker marker_;
  uint16_t clip_ = 0;              // the clip of what is laid out now
  const Flow* rootFlow_ = nullptr;  // the root element's box starts a formatting context
  std::vector<ContainingBlock> containingBlocks_;  // positioned boxes around what is laid out now
  std::vector<PendingAbsolute> absolutes_;
  unsigned absoluteSerial_ = 0;
  unsigned boxSerial_ = 0;
  bool capitalizeNext_ = true;    // text-transform: capitalize across text nodes
  // What the last LayoutBox call left: its box's top and its last line's baseline.
  int lastBoxTop_ = 0;
  int lastBoxBaseline_ = -1;
  // Where a pass stops (StopBelow), and whether it has. Only the page's own
  // flow counts: boxes laid out apart are measured from their own origin.
  int stopBelow_ = INT32_MAX;
  bool stopped_ = false;
  int detached_ = 0;  // boxes being laid out apart, around what is laid out now
  void NoteBottom(int bottom) {
    if (detached_ == 0 && clip_ == 0 && bottom > stopBelow_) stopped_ = true;
  }
  // Flex layouts under way whose boxes only give a size (stretched items are not laid out again in them).
  int measuring_ = 0;
  // An element LayoutBox lays out as a formatting context of its own (a flex item).
  const Node* contextFor_ = nullptr;
  // A height LayoutBox gives the element's border box (absolutes with top and bottom).
  const Node* forcedHeightFor_ = nullptr;
  int forcedHeight_ = 0;
};

}  // namespace standin
