// The builder behind Layout (layout.h), shared by its two files: blocks,
// tables and atomic boxes in layout.cpp, inline content on lines in
// inline_layout.cpp. Private to the core's layout.
#pragma once

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "layout.h"

namespace standin {

// The font measurements layout needs, taken once per font.
struct FontMetrics {
  FontSpec font;
  int ascent, lineHeight, space;
};

class LayoutBuilder {
 public:
  LayoutBuilder(const StyleMap& styles, TextMeasurer& measurer, LayoutResult& result)
      : styles_(styles), measurer_(measurer), result_(result) {}

  // Lays out root's content in width and sets the result's content size.
  void Run(const Node& root, int width);
  // Makes Run stop once anything laid out reaches below y; stopped() says it did.
  void StopBelow(int y) { stopBelow_ = y; }
  bool stopped() const { return stopped_; }

 private:
  // A piece of inline content waiting on the current line.
  struct Item {
    enum Kind { Text, Space, Atomic } kind = Text;
    std::string text;
    int width = 0;
    FontSpec font;
    Color color, background{0, 0, 0, 0};
    const Node* node = nullptr;
    const Node* link = nullptr;
    bool breakBefore = false;
    bool breakable = true;  // a too-long Text may be split anywhere
    // Atomic
    LayoutFragment::Kind fragmentKind = LayoutFragment::Kind::Image;
    ControlKind control = ControlKind::TextField;
    int height = 0, ascent = 0;
  };

  // The flow of one block's content: where it goes, and its current line.
  struct Flow {
    int x = 0, width = 0, y = 0;
    int pendingMargin = 0;
    const ComputedStyle* style = nullptr;
    std::vector<Item> items;  // the current line
    int lineWidth = 0;
    bool pendingSpace = false;
    Item space;  // the style of the pending space
    bool breakAfterLast = false;
    int listCounter = 1;
  };

  // What inline content inherits from the elements around it.
  struct InlineState {
    const ComputedStyle* style;
    const Node* element;
    const Node* link;
    Color background;
  };

  // The marker of the list item being laid out, placed with its first line.
  struct Marker {
    bool active = false;
    const Node* listItem = nullptr;
    std::string text;
    FontSpec font;
    Color color;
    int contentX = 0;
  };

  struct Cell {
    const Node* node;
    int column, span;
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

  // layout.cpp: atomic boxes, blocks, tables.
  void AtomicFor(const Node& element, const ComputedStyle& style, const InlineState& state, Item* item);
  void LayOutChildren(Flow& flow, const Node& parent, const InlineState& state, int depth);
  void PlaceBlock(Flow& flow, const Node& element, const ComputedStyle& style, const Node* link, int depth);
  int LayoutBox(const Node& element, const ComputedStyle& style, int x, int y, int avail, const Node* link,
                int depth);
  void ShiftFrom(size_t blockIndex, int dx);
  int LayoutContents(const Node& element, const ComputedStyle& style, int x, int y, int width,
                     const Node* link, int depth);
  void MaxContent(const Node& element, int& current, int& widest, int depth);
  int LayoutTable(const Node& table, const ComputedStyle& style, int x, int y, int avail, const Node* link,
                  int depth, size_t* tableIndex, int* outWidth);

  // inline_layout.cpp: inline content on lines.
  static LayoutFragment Fragment(LayoutFragment::Kind kind, Rect rect, int baseline, Item& item);
  void EmitMarker(int baseline);
  void NoteFocusable(const Node* node);
  void FinishLine(Flow& flow, bool forced);
  void Push(Flow& flow, Item item, bool nowrap);
  void PlaceOnEmptyLine(Flow& flow, Item item, bool nowrap);
  Item BreakLongWord(Flow& flow, Item item);
  Item TextItem(const InlineState& state, std::string text);
  void Commit(Flow& flow, Item item, bool nowrap, bool breakAfter);
  void AddText(Flow& flow, std::string_view text, const InlineState& state);

  const StyleMap& styles_;
  TextMeasurer& measurer_;
  LayoutResult& result_;
  std::vector<FontMetrics> metrics_;
  Marker marker_;
  std::unordered_set<const Node*> seenFocusable_;
  size_t fragmentMark_ = 0;  // the first fragment of the table being laid out
  int stopBelow_ = INT_MAX;
  bool stopped_ = false;
  void NoteBottom(int bottom) {
    if (bottom > stopBelow_) stopped_ = true;
  }
};

}  // namespace standin
