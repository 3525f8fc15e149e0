// Flex layout: the items of a display: flex or inline-flex box on one line
// or wrapped onto several, sized by their flex factors and aligned on both
// axes; see layout.h. Each item is laid out as a box of its own (as an
// inline-block is) and moved into place.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ascii.h"
#include "layout_builder.h"

namespace standin {

namespace {

constexpr float kUnbounded = std::numeric_limits<float>::max();

bool IsRow(const ComputedStyle& style) {
  return style.flexDirection == FlexDirection::Row || style.flexDirection == FlexDirection::RowReverse;
}

bool IsReverse(const ComputedStyle& style) {
  return style.flexDirection == FlexDirection::RowReverse || style.flexDirection == FlexDirection::ColumnReverse;
}

// A width or height of the style as a border-box size; `otherwise` for auto,
// none and percentages of an unknown size.
float BorderBoxSize(const Length& length, int base, int extras, BoxSizing sizing, float otherwise) {
  if (length.IsAuto() || length.IsNone() || (length.IsPercent() && base < 0)) return otherwise;
  return float(std::max(0, length.Resolve(base)) + (sizing == BoxSizing::ContentBox ? extras : 0));
}

// The flex properties of a run of text: the initial ones.
const ComputedStyle kAnonymousItem;

bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return IsAsciiSpace(c); });
}

}  // namespace

bool LayoutBuilder::HasPercentHeightChild(const Node& element) const {
  for (const auto& child : element.children)
    if (child->IsElement() && styles_.Of(child.get()).height.IsPercent()) return true;
  return false;
}

// Whether a box made taller keeps its content where it is: a block (or a
// column flex container whose items neither grow nor move) that does not
// clip, is not positioned and has no percentage heights inside.
bool LayoutBuilder::GrowsInPlace(const Node& element, const ComputedStyle& style) const {
  if (style.overflow != Overflow::Visible || style.IsPositioned() || HasPercentHeightChild(element)) return false;
  if (!style.flex) return true;
  if (style.flexDirection != FlexDirection::Column || style.flexWrap || style.justifyContent != FlexAlign::Start)
    return false;
  for (const auto& child : element.children) {
    if (!child->IsElement()) continue;
    const ComputedStyle& item = styles_.Of(child.get());
    if (item.flexGrow > 0 || item.margin[0].IsAuto() || item.margin[2].IsAuto()) return false;
  }
  return true;
}

// One item of a flex container: an element, or a run of its text (and
// replaced elements are laid out as such a run of one).
struct LayoutBuilder::FlexItem {
  const Node* node = nullptr;     // the element (the container for ::before and ::after); null for a run of text
  const std::string* generated = nullptr;  // ::before and ::after: their text
  const ComputedStyle* style = nullptr;  // the element's; a run of text: kAnonymousItem
  size_t first = 0, last = 0;     // a run: the container's children [first, last)
  bool run = false;
  int order = 0;
  // Main axis, border-box sizes.
  float base = 0, hypothetical = 0, target = 0, minMain = 0, maxMain = kUnbounded;
  bool frozen = false;
  int marginStart = 0, marginEnd = 0;  // main axis (auto: 0, autoStart/autoEnd say so)
  bool autoStart = false, autoEnd = false;
  int crossStart = 0, crossEnd = 0;    // cross axis margins
  bool autoCrossStart = false, autoCrossEnd = false;
  float mainPosition = 0;  // of the margin box, from the content box's main start
  int crossPosition = 0;   // of the margin box, from the line's start
  int crossSize = 0;       // border box
  DetachedBox box;
  int mainExtras = 0, crossExtras = 0;  // border and padding on the main axis, the cross axis
  int boxMain = -1;        // the border-box main size box was laid out with (-1: not yet)
  bool measured = false;   // box was laid out for its size alone (measuring_): lay it out again
  float autoShare = 0;     // what each auto margin on the main axis takes
  int internalMain = 0, internalCross = 0;  // the margins box was laid out with, before its border box

  const ComputedStyle& Style() const { return *style; }
  FlexAlign Align(const ComputedStyle& container) const {
    return style->alignSelf == FlexAlign::Auto ? container.alignItems : style->alignSelf;
  }
  float Outer(float size) const { return size + float(marginStart + marginEnd); }
  // Whether it takes its line's cross size.
  bool Stretches(const ComputedStyle& container, bool row) const {
    return Align(container) == FlexAlign::Stretch && !autoCrossStart && !autoCrossEnd &&
           ((run && !node) || (row ? style->height : style->width).IsAuto());
  }
};

// The items' content laid out apart: an element as a block of its own, a
// run of text (or a replaced element) on lines borderBoxWidth wide.
void LayoutBuilder::LayOutFlexItem(FlexItem& item, const Node& container, const InlineState& state,
                                   int containerWidth, int borderBoxWidth, int forcedHeight, int depth) {
  // The absolutes noted inside a layout given up are not laid out.
  std::erase_if(absolutes_, [&](const PendingAbsolute& pending) {
    return pending.serial >= item.box.absoluteStart && pending.serial < item.box.absoluteEnd;
  });
  if (!item.run) {
    contextFor_ = item.node;
    const ComputedStyle& s = *item.style;
    if (s.minWidth.IsAuto() && s.maxWidth.IsNone()) {
      item.box = LayOutDetached(*item.node, s, state, containerWidth, borderBoxWidth, forcedHeight, depth,
                                item.generated);
    } else {
      // The width given is within the item's limits already.
      ComputedStyle unlimited = s;
      unlimited.minWidth = Length::Auto();
      unlimited.maxWidth = Length::None();
      item.box = LayOutDetached(*item.node, unlimited, state, containerWidth, borderBoxWidth, forcedHeight, depth);
    }
    return;
  }
  DetachedBox box;
  BeginDetached(box);
  MarginState margins;
  FloatContext floats;
  Flow flow;
  flow.items = spareLines_.Take();
  flow.width = std::max(0, borderBoxWidth);
  flow.margins = &margins;
  flow.floats = &floats;
  flow.style = state.style;
  flow.element = &container;
  if (item.node) {
    // A replaced element: its own box, not on a line, as wide (and tall) as its item.
    InlineState inner = state;
    inner.style = item.style;
    inner.element = item.node;
    Item atomic;
    AtomicFor(*item.node, *item.style, inner, containerWidth, &atomic);
    const int width = std::max(0, borderBoxWidth), height = forcedHeight >= 0 ? forcedHeight : atomic.height;
    LayoutFragment fragment = Fragment(atomic.fragmentKind,
                                       Rect{atomic.marginLeft, atomic.marginTop,
                                            std::max(0, width - (atomic.width - atomic.boxWidth)),
                                            std::max(0, height - (atomic.height - atomic.boxHeight))},
                                       atomic.ascent, atomic);
    fragment.control = atomic.control;
    fragment.image = atomic.image;
    if (atomic.visible) result_.fragments.push_back(std::move(fragment));
    flow.width = width;
    flow.y = height;
    flow.lastBaseline = atomic.ascent;
  } else {
    for (size_t i = item.first; i < item.last; ++i) AddText(flow, container.children[i]->text, state);
  }
  FinishLine(flow, false);
  spareLines_.Give(flow.items);
  box.width = flow.width;
  box.height = std::max(forcedHeight, flow.y);
  box.baseline = flow.lastBaseline;
  EndDetached(box);
  item.box = std::move(box);
}

// The container's children as items in their order: elements blockified
// (the cascade did that), text and replaced elements in anonymous runs,
// absolutely positioned children noted in flow (when given) where the content starts.
void LayoutBuilder::CollectFlexItems(Flow* flow, const Node& container, const ComputedStyle& style,
                                     const InlineState& state, int depth, std::vector<FlexItem>* items) {
  auto generatedItem = [&](const ComputedStyle* pseudo) {
    if (!pseudo || pseudo->display == Display::None || pseudo->IsOutOfFlow()) return;
    FlexItem item;
    item.node = &container;
    item.style = pseudo;
    item.generated = &pseudo->content;
    item.order = pseudo->order;
    items->push_back(std::move(item));
  };
  generatedItem(styles_.Before(&container));
  const size_t count = container.children.size();
  for (size_t i = 0; i < count; ++i) {
    const Node& child = *container.children[i];
    if (child.type == Node::Type::Text) {
      if (IsBlank(child.text)) continue;
    } else if (!child.IsElement()) {
      continue;
    }
    const ComputedStyle& childStyle = child.IsElement() ? styles_.Of(&child) : style;
    if (child.IsElement()) {
      if (childStyle.display == Display::None || depth + 1 >= kMaxLayoutDepth) continue;
      if (childStyle.IsOutOfFlow()) {
        if (flow) NoteAbsolute(*flow, child, childStyle, state, depth + 1);
        continue;
      }
      ControlKind kind;
      if (child.IsElement("input") && !ControlKindOf(child, &kind)) continue;  // hidden
      if (!child.IsElement("img") && !ControlKindOf(child, &kind)) {
        FlexItem item;
        item.node = &child;
        item.style = &childStyle;
        item.order = childStyle.order;
        items->push_back(std::move(item));
        continue;
      }
    }
    // A run: text up to the next element (a replaced element alone).
    FlexItem item;
    item.run = true;
    item.node = child.IsElement() ? &child : nullptr;
    item.style = child.IsElement() ? &childStyle : &kAnonymousItem;
    item.order = child.IsElement() ? childStyle.order : 0;
    item.first = i;
    item.last = i + 1;
    if (!child.IsElement())
      while (item.last < count && !container.children[item.last]->IsElement()) ++item.last;
    i = item.last - 1;
    items->push_back(std::move(item));
  }
  generatedItem(styles_.After(&container));
  std::stable_sort(items->begin(), items->end(),
                   [](const FlexItem& a, const FlexItem& b) { return a.order < b.order; });
}

// The narrowest and widest a run can be: its longest word, its text on one line.
void LayoutBuilder::RunWidths(const Node& container, const FlexItem& item, int* minWidth, int* maxWidth) {
  *minWidth = *maxWidth = 0;
  for (size_t i = item.first; i < item.last; ++i) {
    const Node& child = *container.children[i];
    if (child.IsElement()) {
      Item atomic;
      const ComputedStyle& style = styles_.Of(&child);
      InlineState state{&style, &child, nullptr, Color{}, 0, 0, 0, 0};
      AtomicFor(child, style, state, 0, &atomic);
      *minWidth = std::max(*minWidth, atomic.width);
      *maxWidth += atomic.width;
      continue;
    }
    if (child.type == Node::Type::Text) TextWidths(child.text, styles_.Of(&container).Font(), minWidth, maxWidth);
  }
}

// Adds text's widths: its longest word to the narrowest, the whole to the widest.
void LayoutBuilder::TextWidths(std::string_view text, const FontSpec& font, int* minWidth, int* maxWidth) {
  CollapseWhitespaceInto(TrimAscii(text), collapsed_);
  *maxWidth += WidthOf(collapsed_, font);
  size_t start = 0;
  while (start < collapsed_.size()) {
    size_t end = collapsed_.find(' ', start);
    if (end == std::string::npos) end = collapsed_.size();
    *minWidth = std::max(*minWidth, WidthOf(std::string_view(collapsed_).substr(start, end - start), font));
    start = end + 1;
  }
}

// The border-box main size of the item before flexing: its flex basis, and
// the least and most it may be. A column's items are laid out here (their
// height is their content's at their width).
void LayoutBuilder::SizeFlexItem(FlexItem& item, const Node& container, const ComputedStyle& style,
                                 const InlineState& state, int containerMain, int depth, Flow& flow) {
  const ComputedStyle& s = *item.style;
  const bool row = IsRow(style);
  const int width = flow.width;
  const int mainStart = row ? 3 : 0, mainEnd = row ? 1 : 2, crossStart = row ? 0 : 3, crossEnd = row ? 2 : 1;
  int extrasH = 0, extrasV = 0;
  if (!item.run) {
    auto margin = [&](int side, bool* isAuto) {
      *isAuto = s.margin[side].IsAuto();
      return s.margin[side].Resolve(width);
    };
    item.marginStart = margin(mainStart, &item.autoStart);
    item.marginEnd = margin(mainEnd, &item.autoEnd);
    item.crossStart = margin(crossStart, &item.autoCrossStart);
    item.crossEnd = margin(crossEnd, &item.autoCrossEnd);
    item.internalMain = item.autoStart ? 0 : item.marginStart;
    item.internalCross = item.autoCrossStart ? 0 : item.crossStart;
    extrasH = s.borderWidth[1] + s.borderWidth[3] + std::max(0, s.padding[1].Resolve(width)) +
              std::max(0, s.padding[3].Resolve(width));
    extrasV = s.borderWidth[0] + s.borderWidth[2] + std::max(0, s.padding[0].Resolve(width)) +
              std::max(0, s.padding[2].Resolve(width));
  }
  const int extras = row ? extrasH : extrasV;
  item.mainExtras = extras;
  item.crossExtras = row ? extrasV : extrasH;
  float contentMin, basis;
  const float specified =
      item.run ? -1 : BorderBoxSize(row ? s.width : s.height, containerMain, extras, s.boxSizing, -1);
  if (row) {
    int minContent = 0, maxContent = 0;
    if (item.run) {
      RunWidths(container, item, &minContent, &maxContent);
    } else {
      if (item.generated) TextWidths(*item.generated, s.Font(), &minContent, &maxContent);
      else IntrinsicWidths(*item.node, depth + 1, &minContent, &maxContent);
      minContent += extras;
      maxContent += extras;
    }
    contentMin = float(minContent);
    basis = float(maxContent);
  } else {
    // The width first: stretched across a single line, else fitted to the content.
    int boxWidth;
    const bool stretch =
        item.Stretches(style, row) && !(item.run && item.node) && !(style.flexWrap && containerMain >= 0);
    if (item.run) {
      int minContent = 0, maxContent = 0;
      RunWidths(container, item, &minContent, &maxContent);
      boxWidth = stretch ? width : std::min(maxContent, width);
    } else if (stretch) {
      boxWidth = width - item.crossStart - item.crossEnd;
      boxWidth = int(std::min(float(boxWidth), BorderBoxSize(s.maxWidth, width, extrasH, s.boxSizing, kUnbounded)));
      boxWidth = std::max({boxWidth, extrasH, int(BorderBoxSize(s.minWidth, width, extrasH, s.boxSizing, 0))});
    } else if (item.generated) {
      int minContent = 0, maxContent = 0;
      TextWidths(*item.generated, s.Font(), &minContent, &maxContent);
      boxWidth = std::clamp(width - item.crossStart - item.crossEnd - extrasH, minContent, maxContent) + extrasH;
    } else {
      boxWidth = ShrinkToFit(*item.node, s, width, depth + 1);
    }
    item.crossSize = boxWidth;
    // An item that will most likely grow is only measured here.
    item.measured = measuring_ == 0 && containerMain >= 0 && !item.run && s.flexGrow > 0 && !GrowsInPlace(*item.node, s);
    measuring_ += item.measured;
    LayOutFlexItem(item, container, state, width, boxWidth, -1, depth + 1);
    measuring_ -= item.measured;
    item.boxMain = item.box.height - (item.run ? 0 : s.margin[0].Resolve(width) + s.margin[2].Resolve(width));
    contentMin = basis = float(item.boxMain);
  }
  // A replaced element's own sizes are in its box already; its flex basis and limits count.
  const bool limited = !item.run || item.node;
  const float flexBasis = limited ? BorderBoxSize(s.flexBasis, containerMain, extras, s.boxSizing, -1) : -1;
  if (flexBasis >= 0) basis = flexBasis;
  else if (specified >= 0) basis = specified;
  const Length& minLength = row ? s.minWidth : s.minHeight;
  const Length& maxLength = row ? s.maxWidth : s.maxHeight;
  item.maxMain = limited ? BorderBoxSize(maxLength, containerMain, extras, s.boxSizing, kUnbounded) : kUnbounded;
  if (limited && !minLength.IsAuto()) {
    item.minMain = BorderBoxSize(minLength, containerMain, extras, s.boxSizing, 0);
  } else if (item.run || s.overflow == Overflow::Visible) {
    // No smaller than its content (or its own size, when that is less).
    item.minMain = std::min(specified >= 0 ? std::min(specified, contentMin) : contentMin, item.maxMain);
  }
  item.minMain = std::max(item.minMain, float(extras));
  item.base = std::max(basis, float(extras));
  item.hypothetical = std::clamp(item.base, item.minMain, std::max(item.minMain, item.maxMain));
}

// Resolves the flexible lengths of one line's items: the free space shared
// out by their grow or shrink factors, items that reach their least or most
// size frozen there, until none is left to share.
void LayoutBuilder::ResolveFlexibleLengths(std::span<FlexItem> line, float room, float gaps) {
  float used = gaps;
  for (const auto& item : line) used += item.Outer(item.hypothetical);
  const bool grow = used < room;
  auto factor = [&](const FlexItem& item) {
    return grow ? item.Style().flexGrow : item.Style().flexShrink;
  };
  for (auto& item : line) {
    item.target = item.hypothetical;
    item.frozen = factor(item) == 0 || (grow ? item.base > item.hypothetical : item.base < item.hypothetical);
  }
  auto freeSpace = [&] {
    float free = room - gaps;
    for (const auto& item : line) free -= item.Outer(item.frozen ? item.target : item.base);
    return free;
  };
  const float initialFree = freeSpace();
  for (size_t pass = 0; pass <= line.size(); ++pass) {
    float factors = 0, scaled = 0;
    for (const auto& item : line)
      if (!item.frozen) {
        factors += factor(item);
        scaled += factor(item) * (item.base - float(item.mainExtras));
      }
    if (factors == 0) break;
    float free = freeSpace();
    if (factors < 1 && std::abs(initialFree * factors) < std::abs(free)) free = initialFree * factors;
    float violation = 0;
    for (auto& item : line) {
      if (item.frozen) continue;
      if (grow) item.target = item.base + free * factor(item) / factors;
      else item.target = scaled > 0 ? item.base + free * factor(item) * (item.base - float(item.mainExtras)) / scaled
                                    : item.base;
      const float clamped = std::clamp(item.target, item.minMain, std::max(item.minMain, item.maxMain));
      violation += clamped - item.target;
      item.target = clamped;
    }
    for (auto& item : line) {
      if (item.frozen) continue;
      const bool atMin = item.target <= item.minMain, atMax = item.target >= item.maxMain;
      if (violation == 0 || (violation > 0 && atMin) || (violation < 0 && atMax)) item.frozen = true;
    }
  }
}

// Lays out the container's items in its content box (flow's width, and its
// height when known), and leaves flow's cursor below them.
void LayoutBuilder::LayOutFlex(Flow& flow, const Node& container, const ComputedStyle& style,
                               const InlineState& state, int depth) {
  std::vector<FlexItem> items;
  CollectFlexItems(&flow, container, style, state, depth, &items);
  if (items.empty()) return;
  const bool row = IsRow(style);
  const int width = flow.width, height = flow.definiteHeight;
  const int containerMain = row ? width : height;  // -1: not known
  const int containerCross = row ? height : width;
  const float mainGap = float(std::max(0, (row ? style.columnGap : style.rowGap).Resolve(row ? width : std::max(0, height))));
  const int crossGap = std::max(0, (row ? style.rowGap : style.columnGap).Resolve(row ? std::max(0, height) : width));
  for (FlexItem& item : items) SizeFlexItem(item, container, style, state, containerMain, depth, flow);

  // Lines: all on one, or broken where the next item no longer fits.
  struct Line {
    size_t begin, end;
    float main = 0;  // the room the items are placed in
    int cross = 0, offset = 0;
  };
  std::vector<Line> lines;
  float used = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const float outer = items[i].Outer(items[i].hypothetical);
    if (lines.empty() || (style.flexWrap && containerMain >= 0 && i > lines.back().begin &&
                          used + mainGap + outer > float(containerMain))) {
      lines.push_back(Line{i, i});
      used = outer;
    } else {
      used += mainGap + outer;
    }
    lines.back().end = i + 1;
  }

  // Main sizes, then each item laid out at its size and its line as tall as its tallest.
  for (Line& line : lines) {
    std::span<FlexItem> span(items.data() + line.begin, line.end - line.begin);
    const float gaps = mainGap * float(span.size() - 1);
    if (containerMain >= 0) {
      ResolveFlexibleLengths(span, float(containerMain), gaps);
      line.main = float(containerMain);
    } else {
      line.main = gaps;
      for (FlexItem& item : span) {
        item.target = item.hypothetical;
        line.main += item.Outer(item.target);
      }
    }
    for (FlexItem& item : span) {
      const int main = int(std::lround(item.target));
      const ComputedStyle& s = item.Style();
      if (row) {
        // An item to be stretched is measured first (a flex container's own stretching is left out then).
        item.measured = measuring_ == 0 && !item.run && item.Stretches(style, row) && !GrowsInPlace(*item.node, s);
        measuring_ += item.measured;
        LayOutFlexItem(item, container, state, width, main, -1, depth + 1);
        measuring_ -= item.measured;
        item.crossSize = item.box.height - (item.run ? 0 : s.margin[0].Resolve(width) + s.margin[2].Resolve(width));
      } else if (main > item.boxMain && !item.measured && !item.run && GrowsInPlace(*item.node, s) &&
                 !item.box.blocks.empty()) {
        item.box.blocks[0].rect.height += main - item.boxMain;
        item.box.height += main - item.boxMain;
      } else if ((main != item.boxMain && measuring_ == 0) || item.measured) {
        LayOutFlexItem(item, container, state, width, item.crossSize, main, depth + 1);
        item.measured = false;
      }
      item.boxMain = main;
      line.cross = std::max(line.cross, item.crossSize + item.crossStart + item.crossEnd);
    }
  }
  // A container of known cross size: one line fills it, several share what is left.
  if (containerCross >= 0) {
    if (lines.size() == 1) {
      lines[0].cross = containerCross;
    } else {
      int rest = containerCross - crossGap * int(lines.size() - 1);
      for (const Line& line : lines) rest -= line.cross;
      if (rest > 0)
        for (size_t i = 0; i < lines.size(); ++i) lines[i].cross += rest / int(lines.size()) + (int(i) < rest % int(lines.size()));
    }
  }

  int crossOffset = 0;
  int baseline = -1;
  for (Line& line : lines) {
    line.offset = crossOffset;
    crossOffset += line.cross + crossGap;
    std::span<FlexItem> span(items.data() + line.begin, line.end - line.begin);
    // The main axis: auto margins take the free space, else justify-content shares it.
    float free = line.main - mainGap * float(span.size() - 1);
    int autos = 0;
    for (const FlexItem& item : span) {
      free -= item.Outer(float(item.boxMain));
      autos += int(item.autoStart) + int(item.autoEnd);
    }
    float start = 0, between = 0;
    const float n = float(span.size());
    if (autos > 0) {
      for (FlexItem& item : span) item.autoShare = std::max(0.0f, free) / float(autos);
    } else {
      switch (style.justifyContent) {
        case FlexAlign::End: start = free; break;
        case FlexAlign::Center: start = free / 2; break;
        case FlexAlign::SpaceBetween: between = free > 0 && n > 1 ? free / (n - 1) : 0; break;
        case FlexAlign::SpaceAround: free > 0 ? (start = free / n / 2, between = free / n) : (start = free / 2); break;
        case FlexAlign::SpaceEvenly: free > 0 ? (start = between = free / (n + 1)) : (start = free / 2); break;
        default: break;
      }
    }
    float position = start;
    for (FlexItem& item : span) {
      const float marginStart = item.autoStart ? item.autoShare : float(item.marginStart);
      const float marginEnd = item.autoEnd ? item.autoShare : float(item.marginEnd);
      const float outer = marginStart + float(item.boxMain) + marginEnd;
      item.mainPosition = IsReverse(style) ? line.main - position - outer + marginStart : position + marginStart;
      position += outer + mainGap + between;
      // The cross axis: auto margins, else align-self.
      const ComputedStyle& s = item.Style();
      // Measuring, only sizes count: stretching changes none.
      if (item.Stretches(style, row) && measuring_ == 0) {
        int stretched = line.cross - item.crossStart - item.crossEnd;
        if (!item.run) {
          const Length& maxCross = row ? s.maxHeight : s.maxWidth;
          const Length& minCross = row ? s.minHeight : s.minWidth;
          stretched = int(std::min(float(stretched), BorderBoxSize(maxCross, containerCross, item.crossExtras,
                                                                   s.boxSizing, kUnbounded)));
          stretched = std::max({stretched, item.crossExtras,
                                int(BorderBoxSize(minCross, containerCross, item.crossExtras, s.boxSizing, 0))});
        }
        stretched = std::max(0, stretched);
        if (stretched > item.crossSize && row && !item.measured && !item.run && GrowsInPlace(*item.node, s) &&
            !item.box.blocks.empty()) {
          // Nothing inside moves: only its box grows.
          item.box.blocks[0].rect.height += stretched - item.crossSize;
          item.box.height += stretched - item.crossSize;
          item.crossSize = stretched;
        }
        if (stretched != item.crossSize || item.measured) {
          if (row) LayOutFlexItem(item, container, state, width, item.boxMain, stretched, depth + 1);
          else LayOutFlexItem(item, container, state, width, stretched, item.boxMain, depth + 1);
          item.crossSize = stretched;
          item.measured = false;
        }
      }
      const int crossFree = line.cross - item.crossSize - item.crossStart - item.crossEnd;
      int cross = 0;
      if (item.autoCrossStart && item.autoCrossEnd) cross = std::max(0, crossFree) / 2;
      else if (item.autoCrossStart) cross = std::max(0, crossFree);
      else if (item.autoCrossEnd) cross = 0;
      else if (item.Align(style) == FlexAlign::End) cross = crossFree;
      else if (item.Align(style) == FlexAlign::Center) cross = crossFree / 2;
      item.crossPosition = line.offset + cross + item.crossStart;
    }
  }

  // Into place, in their order.
  for (FlexItem& item : items) {
    const int main = int(std::lround(item.mainPosition)) - item.internalMain;
    const int cross = item.crossPosition - item.internalCross;
    int dx = flow.x + (row ? main : cross), dy = flow.y + (row ? cross : main);
    const ComputedStyle& s = item.Style();
    if (!item.run && s.position == Position::Relative) {
      dx += s.offset[3].IsAuto() ? -s.offset[1].Resolve(width) : s.offset[3].Resolve(width);
      dy += s.offset[0].IsAuto() ? -s.offset[2].Resolve(0) : s.offset[0].Resolve(0);
    }
    if (baseline < 0 && item.box.baseline >= 0) baseline = item.box.baseline + dy;
    Splice(item.box, dx, dy);
  }
  float mainExtent = 0;
  for (const Line& line : lines) mainExtent = std::max(mainExtent, line.main);
  flow.y += row ? std::max(0, crossOffset - crossGap) : int(std::lround(mainExtent));
  flow.lastBaseline = baseline;
  NoteBottom(flow.y);
}

// A row flex container's widths: its items side by side (wrapped: the widest alone).
void LayoutBuilder::FlexIntrinsicWidths(const Node& element, const ComputedStyle& style, int depth, int* minWidth,
                                        int* maxWidth) {
  std::vector<FlexItem> items;
  InlineState state{&style, &element, nullptr, Color{}, 0, 0, 0, 0};
  CollectFlexItems(nullptr, element, style, state, depth, &items);
  const int gap = std::max(0, style.columnGap.Resolve(0));
  int sumMin = 0, sumMax = 0, widestMin = 0;
  for (const FlexItem& item : items) {
    int itemMin = 0, itemMax = 0;
    if (item.run) {
      RunWidths(element, item, &itemMin, &itemMax);
    } else {
      const ComputedStyle& s = *item.style;
      const int extras = s.borderWidth[1] + s.borderWidth[3] + std::max(0, s.padding[1].Resolve(0)) +
                         std::max(0, s.padding[3].Resolve(0));
      if (item.generated) TextWidths(*item.generated, s.Font(), &itemMin, &itemMax);
      else IntrinsicWidths(*item.node, depth + 1, &itemMin, &itemMax);
      itemMin += extras;
      itemMax += extras;
      const float fixed = BorderBoxSize(s.width.IsPercent() ? Length::Auto() : s.width, 0, extras, s.boxSizing, -1);
      const float basis = BorderBoxSize(s.flexBasis.IsPercent() ? Length::Auto() : s.flexBasis, 0, extras,
                                        s.boxSizing, fixed);
      if (basis >= 0) itemMax = std::max(int(basis), s.flexShrink > 0 ? 0 : itemMin);
      if (fixed >= 0) itemMin = std::min(itemMin, int(fixed));
      const float maximum = BorderBoxSize(s.maxWidth.IsPercent() ? Length::None() : s.maxWidth, 0, extras,
                                          s.boxSizing, kUnbounded);
      itemMax = int(std::min(float(itemMax), maximum));
      itemMin = std::min(itemMin, itemMax);
      const int margins = std::max(0, s.margin[1].Resolve(0)) + std::max(0, s.margin[3].Resolve(0));
      itemMin += margins;
      itemMax += margins;
    }
    sumMin += itemMin;
    sumMax += itemMax;
    widestMin = std::max(widestMin, itemMin);
  }
  const int gaps = items.empty() ? 0 : gap * int(items.size() - 1);
  *minWidth = style.flexWrap ? widestMin : sumMin + gaps;
  *maxWidth = std::max(*minWidth, sumMax + gaps);
}

}  // namespace standin
