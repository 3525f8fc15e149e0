// Floats, positioned boxes and the paint order; see layout.h. Boxes laid
// out apart (inline-blocks, floats, absolutely positioned boxes) are laid
// out at the origin and spliced into place; layers give the paint order.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "layout_builder.h"

namespace standin {

// ---- Layers ---------------------------------------------------------------------

uint16_t LayoutBuilder::AddLayer(LayoutLayer::Kind kind, const Node* node, const ComputedStyle& style, bool fixed,
                                 uint16_t parent) {
  if (result_.layers.size() >= 0xFFFF) return parent;
  LayoutLayer layer;
  layer.kind = kind;
  layer.node = node;
  layer.parent = parent;
  layer.z = style.zIndexAuto ? 0 : style.zIndex;
  layer.fixed = fixed || result_.layers[parent].fixed;
  result_.layers.push_back(layer);
  return uint16_t(result_.layers.size() - 1);
}

// ---- Floats ---------------------------------------------------------------------

// The room of a line at y (height tall) in the flow, between its floats.
void LayoutBuilder::FloatRoom(const Flow& flow, int y, int height, int* left, int* right) const {
  *left = flow.x;
  *right = flow.x + flow.width;
  if (!flow.floats) return;
  int bottom = y + std::max(height, 1);
  for (const FloatBox& f : flow.floats->floats) {
    if (f.box.y >= bottom || f.box.Bottom() <= y || f.box.height <= 0) continue;
    if (f.left) *left = std::max(*left, f.box.Right());
    else *right = std::min(*right, f.box.x);
  }
  *right = std::max(*right, *left);
}

// The lowest bottom edge of the floats that clear moves a box below.
int LayoutBuilder::ClearY(const Flow& flow, Clear clear) const {
  int y = INT32_MIN;
  if (!flow.floats || clear == Clear::None) return y;
  for (const FloatBox& f : flow.floats->floats)
    if (clear == Clear::Both || (clear == Clear::Left) == f.left) y = std::max(y, f.box.Bottom());
  return y;
}

// The next float edge below y in the flow (INT32_MAX when none).
int LayoutBuilder::NextFloatBottom(const Flow& flow, int y) const {
  int next = INT32_MAX;
  if (flow.floats)
    for (const FloatBox& f : flow.floats->floats)
      if (f.box.Bottom() > y) next = std::min(next, f.box.Bottom());
  return next;
}

// ---- Boxes laid out apart: inline-blocks, floats, absolutes ------------------------

// A box laid out apart collects its blocks, fragments and scroll boxes in
// lists of its own, and notes which clips and positioned boxes it added.
void LayoutBuilder::BeginDetached(DetachedBox& box) {
  ++detached_;
  std::swap(result_.blocks, box.blocks);
  std::swap(result_.fragments, box.fragments);
  std::swap(result_.scrollBoxes, box.scrollBoxes);
  box.clipStart = result_.clips.size();
  box.absoluteStart = absoluteSerial_;
}

void LayoutBuilder::EndDetached(DetachedBox& box) {
  box.clipEnd = result_.clips.size();
  box.absoluteEnd = absoluteSerial_;
  std::swap(result_.blocks, box.blocks);
  std::swap(result_.fragments, box.fragments);
  std::swap(result_.scrollBoxes, box.scrollBoxes);
  --detached_;
}

LayoutBuilder::DetachedBox LayoutBuilder::LayOutDetached(const Node& element, const ComputedStyle& style,
                                                         const InlineState& state, int containingWidth,
                                                         int borderBoxWidth, int forcedHeight, int depth,
                                                         const std::string* generated) {
  DetachedBox box;
  BeginDetached(box);
  MarginState margins;
  FloatContext floats;
  Flow outer;
  outer.width = containingWidth;
  outer.margins = &margins;
  outer.floats = &floats;
  outer.style = &style;
  int marginLeft = style.margin[3].Resolve(containingWidth), marginRight = style.margin[1].Resolve(containingWidth);
  int marginTop = style.margin[0].Resolve(containingWidth), marginBottom = style.margin[2].Resolve(containingWidth);
  margins.Add(marginTop);
  // The box's width: as given, or fitted to its content.
  ComputedStyle sized = style;
  sized.width = Length::Px(float(borderBoxWidth));
  if (style.boxSizing != BoxSizing::BorderBox) {
    // The border-box sizing is for the width: a height in pixels stays the content's.
    const int vertical = style.borderWidth[0] + style.borderWidth[2] +
                         std::max(0, style.padding[0].Resolve(containingWidth)) +
                         std::max(0, style.padding[2].Resolve(containingWidth));
    for (Length* height : {&sized.height, &sized.minHeight, &sized.maxHeight})
      if (!height->IsAuto() && !height->IsNone() && !height->IsPercent())
        *height = Length::Px(float(height->Resolve(0) + vertical));
  }
  sized.boxSizing = BoxSizing::BorderBox;
  sized.margin[3] = Length::Px(float(marginLeft));
  sized.margin[1] = Length::Px(float(marginRight));
  if (forcedHeight >= 0) {
    forcedHeightFor_ = &element;
    forcedHeight_ = forcedHeight;
  }
  // The sized copy stands in for the style while the box itself is laid out;
  // its content sees the element's own style through the style map.
  LayoutBox(outer, element, sized, state, 0, borderBoxWidth + marginLeft + marginRight, depth, generated);
  box.width = std::max(0, borderBoxWidth + marginLeft + marginRight);
  box.height = std::max(0, outer.y + marginBottom);
  box.baseline = lastBoxBaseline_;
  EndDetached(box);
  return box;
}

void LayoutBuilder::Splice(DetachedBox& box, int dx, int dy) {
  for (ScrollBox& scroll : box.scrollBoxes) {
    scroll.blocksBegin += result_.blocks.size();
    scroll.blocksEnd += result_.blocks.size();
    scroll.fragmentsBegin += result_.fragments.size();
    scroll.fragmentsEnd += result_.fragments.size();
    result_.scrollBoxes.push_back(scroll);
  }
  box.scrollBoxes.clear();
  for (LayoutBlock& block : box.blocks) {
    block.rect.x += dx;
    block.rect.y += dy;
    result_.blocks.push_back(std::move(block));
  }
  for (LayoutFragment& fragment : box.fragments) {
    fragment.rect.x += dx;
    fragment.rect.y += dy;
    fragment.baseline += dy;
    result_.fragments.push_back(std::move(fragment));
  }
  for (size_t i = std::max<size_t>(box.clipStart, 1); i < box.clipEnd && i < result_.clips.size(); ++i) {
    result_.clips[i].x += dx;
    result_.clips[i].y += dy;
  }
  for (PendingAbsolute& pending : absolutes_)
    if (pending.serial >= box.absoluteStart && pending.serial < box.absoluteEnd) {
      pending.staticX += dx;
      pending.staticY += dy;
    }
  box.blocks.clear();
  box.fragments.clear();
}

// The border-box width of a box sized by its content: as wide as its
// content wants, no wider than the room (but no narrower than its
// narrowest content), within its min and max widths.
int LayoutBuilder::ShrinkToFit(const Node& element, const ComputedStyle& style, int available, int depth) {
  int border[4], padding[4];
  for (int side = 0; side < 4; ++side) {
    border[side] = style.borderWidth[side];
    padding[side] = std::max(0, style.padding[side].Resolve(available));
  }
  const int horizontal = border[1] + border[3] + padding[1] + padding[3];
  const int margins = style.margin[1].Resolve(available) + style.margin[3].Resolve(available);
  int width;
  if (!style.width.IsAuto()) {
    width = style.width.Resolve(available) + (style.boxSizing == BoxSizing::BorderBox ? 0 : horizontal);
  } else {
    int minContent = 0, maxContent = 0;
    IntrinsicWidths(element, depth, &minContent, &maxContent);
    width = std::min(std::max(minContent, available - margins - horizontal), maxContent) + horizontal;
  }
  const int extra = style.boxSizing == BoxSizing::BorderBox ? 0 : horizontal;
  if (!style.maxWidth.IsNone()) width = std::min(width, style.maxWidth.Resolve(available) + extra);
  if (!style.minWidth.IsAuto()) width = std::max(width, style.minWidth.Resolve(available) + extra);
  return std::max(width, horizontal);
}

void LayoutBuilder::PlaceFloat(Flow& flow, const Node& element, const InlineState& state, int depth) {
  const ComputedStyle& style = styles_.Of(&element);
  uint16_t layer = AddLayer(LayoutLayer::Kind::Float, &element, style, false, state.layer);
  InlineState inner = state;
  inner.layer = layer;
  inner.dx = inner.dy = inner.raise = 0;
  auto box = std::make_shared<DetachedBox>(
      LayOutDetached(element, style, inner, flow.width, ShrinkToFit(element, style, flow.width, depth), -1, depth));
  bool midLine = flow.lineOpen && !flow.items.empty();
  if (midLine && flow.lineWidth + box->width > flow.lineRight - flow.lineLeft) {
    flow.deferredFloats.push_back({&element, box, style.floating == Float::Left});
    return;
  }
  PutFloat(flow, *box, style.floating == Float::Left, style.clear);
}

// Puts a laid-out float as high as it fits, beside the floats before it.
void LayoutBuilder::PutFloat(Flow& flow, DetachedBox& box, bool left, Clear clear) {
  int top = flow.lineOpen ? flow.lineTop : flow.y + flow.margins->Collapsed();
  if (flow.floats)
    for (const FloatBox& f : flow.floats->floats) top = std::max(top, f.box.y);
  top = std::max(top, ClearY(flow, clear));
  int roomLeft, roomRight;
  while (true) {
    FloatRoom(flow, top, box.height, &roomLeft, &roomRight);
    if (roomRight - roomLeft >= box.width || (roomLeft == flow.x && roomRight == flow.x + flow.width)) break;
    int next = NextFloatBottom(flow, top);
    if (next == INT32_MAX) break;
    top = next;
  }
  int x = left ? roomLeft : roomRight - box.width;
  Rect placed{x, top, box.width, box.height};
  Splice(box, x, top);
  if (flow.floats) flow.floats->floats.push_back(FloatBox{placed, left});
  // The line being filled now shares its room with the float.
  if (flow.lineOpen && placed.y < flow.lineTop + 1 && placed.Bottom() > flow.lineTop) {
    if (left) flow.lineLeft = std::max(flow.lineLeft, placed.Right());
    else flow.lineRight = std::min(flow.lineRight, placed.x);
  }
}

void LayoutBuilder::PlaceDeferredFloats(Flow& flow) {
  std::vector<DeferredFloat> deferred;
  deferred.swap(flow.deferredFloats);
  for (DeferredFloat& pending : deferred)
    PutFloat(flow, *pending.box, pending.left, styles_.Of(pending.element).clear);
}

void LayoutBuilder::NoteAbsolute(Flow& flow, const Node& element, const ComputedStyle& style,
                                 const InlineState& state, int depth) {
  PendingAbsolute pending;
  pending.element = &element;
  // Where the box would have been in the flow.
  if (flow.lineOpen) {
    pending.staticX = flow.lineLeft + flow.lineWidth;
    pending.staticY = flow.lineTop;
  } else {
    pending.staticX = flow.x;
    pending.staticY = flow.y + flow.margins->Collapsed();
  }
  pending.fixed = style.position == Position::Fixed;
  pending.containingBlock = pending.fixed || containingBlocks_.empty() ? 0 : containingBlocks_.back().id;
  pending.clip = pending.fixed || containingBlocks_.empty() ? 0 : containingBlocks_.back().clip;
  pending.layer = state.layer;
  pending.depth = depth;
  pending.serial = absoluteSerial_++;
  absolutes_.push_back(pending);
}

void LayoutBuilder::LayOutAbsolutes(unsigned containingBlock, const Rect& padding) {
  for (size_t i = 0; i < absolutes_.size();) {
    if (absolutes_[i].containingBlock != containingBlock) {
      ++i;
      continue;
    }
    PendingAbsolute pending = absolutes_[i];
    absolutes_.erase(absolutes_.begin() + long(i));
    LayOutAbsolute(pending, padding);
  }
}

void LayoutBuilder::LayOutAbsolute(const PendingAbsolute& pending, const Rect& cb) {
  const Node& element = *pending.element;
  const ComputedStyle& style = styles_.Of(&element);
  const Length* offset = style.offset;
  const bool hasLeft = !offset[3].IsAuto(), hasRight = !offset[1].IsAuto();
  const bool hasTop = !offset[0].IsAuto(), hasBottom = !offset[2].IsAuto();
  const int left = offset[3].Resolve(cb.width), right = offset[1].Resolve(cb.width);
  const int top = offset[0].Resolve(cb.height), bottom = offset[2].Resolve(cb.height);
  const int marginLeft = style.margin[3].Resolve(cb.width), marginRight = style.margin[1].Resolve(cb.width);
  const int marginTop = style.margin[0].Resolve(cb.width), marginBottom = style.margin[2].Resolve(cb.width);
  int vertical = style.borderWidth[0] + style.borderWidth[2] + style.padding[0].Resolve(cb.width) +
                 style.padding[2].Resolve(cb.width);

  int width;
  if (style.width.IsAuto() && hasLeft && hasRight) {
    width = std::max(0, cb.width - left - right - marginLeft - marginRight);
  } else {
    int room = cb.width - (hasLeft ? left : 0) - (hasRight ? right : 0);
    if (!hasLeft && !hasRight) room = std::max(0, cb.Right() - pending.staticX);
    width = ShrinkToFit(element, style, std::max(0, room), pending.depth);
  }
  int forcedHeight = -1;
  if (style.height.IsAuto() && hasTop && hasBottom) {
    forcedHeight = std::max(vertical, cb.height - top - bottom - marginTop - marginBottom);
  } else if (!style.height.IsAuto() && !(style.height.IsPercent() && cb.height <= 0)) {
    int px = style.height.Resolve(cb.height);
    forcedHeight = style.boxSizing == BoxSizing::BorderBox ? px : px + vertical;
  }

  uint16_t layer = AddLayer(LayoutLayer::Kind::Positioned, &element, style, pending.fixed, pending.layer);
  const uint16_t savedClip = clip_;
  clip_ = pending.clip;
  InlineState state{&style, &element, nullptr, Color{0, 0, 0, 0}, 0, 0, 0, layer};
  for (const Node* a = element.parent; a; a = a->parent)
    if (a->IsElement("a") && a->Attribute("href")) {
      state.link = a;
      break;
    }
  DetachedBox box = LayOutDetached(element, style, state, cb.width, width, forcedHeight, pending.depth);
  int x = hasLeft ? cb.x + left : hasRight ? cb.Right() - right - box.width : pending.staticX;
  int y = hasTop ? cb.y + top : hasBottom ? cb.Bottom() - bottom - box.height : pending.staticY;
  Splice(box, x, y);
  clip_ = savedClip;
}

// ---- The paint order ------------------------------------------------------------

// The paint order of the blocks and fragments: each layer's children with
// a negative z-index, its blocks, its floats, its fragments, then its
// children with z-index 0 or more (in document order among equals).
void LayoutBuilder::SortIntoPaintOrder() {
  const size_t count = result_.layers.size();
  if (count == 1) return;  // the identity: blocks in their order, then fragments in theirs
  std::vector<std::vector<uint16_t>> children(count);
  for (size_t i = 1; i < count; ++i) children[result_.layers[i].parent].push_back(uint16_t(i));
  std::vector<uint32_t> blockStep(count), fragmentStep(count);
  uint32_t steps = 0;
  // Iterative: a work list of (layer, phase) in place of recursion.
  struct Visit {
    uint16_t layer;
    int phase;  // 0 start, 1 after the negative children, 2 after the floats, 3 done
  };
  std::vector<Visit> work{{0, 0}};
  auto byZ = [&](uint16_t layer, bool negative) {
    std::vector<uint16_t> out;
    for (uint16_t childLayer : children[layer]) {
      const LayoutLayer& l = result_.layers[childLayer];
      if (l.kind == LayoutLayer::Kind::Positioned && (l.z < 0) == negative) out.push_back(childLayer);
    }
    std::stable_sort(out.begin(), out.end(),
                     [&](uint16_t a, uint16_t b) { return result_.layers[a].z < result_.layers[b].z; });
    return out;
  };
  auto pushAll = [&](const std::vector<uint16_t>& layers) {
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) work.push_back({*it, 0});
  };
  while (!work.empty()) {
    Visit& visit = work.back();
    uint16_t layer = visit.layer;
    switch (visit.phase++) {
      case 0: pushAll(byZ(layer, true)); break;
      case 1: {
        blockStep[layer] = steps++;
        std::vector<uint16_t> floats;
        for (uint16_t childLayer : children[layer])
          if (result_.layers[childLayer].kind == LayoutLayer::Kind::Float) floats.push_back(childLayer);
        pushAll(floats);
        break;
      }
      case 2:
        fragmentStep[layer] = steps++;
        pushAll(byZ(layer, false));
        break;
      default: work.pop_back(); break;
    }
  }
  // Every block and fragment sorted by its step, in its own order within it;
  // its key is where it comes in the one sequence of both.
  struct Entry {
    uint32_t step;
    bool fragment;
    uint32_t index;
  };
  std::vector<Entry> sequence;
  sequence.reserve(result_.blocks.size() + result_.fragments.size());
  for (size_t i = 0; i < result_.blocks.size(); ++i)
    sequence.push_back({blockStep[result_.blocks[i].layer], false, uint32_t(i)});
  for (size_t i = 0; i < result_.fragments.size(); ++i)
    sequence.push_back({fragmentStep[result_.fragments[i].layer], true, uint32_t(i)});
  std::stable_sort(sequence.begin(), sequence.end(), [](const Entry& a, const Entry& b) { return a.step < b.step; });
  result_.blockKey.resize(result_.blocks.size());
  result_.fragmentKey.resize(result_.fragments.size());
  for (size_t key = 0; key < sequence.size(); ++key) {
    const Entry& entry = sequence[key];
    if (entry.fragment) {
      result_.fragmentKey[entry.index] = uint32_t(key);
      result_.fragmentOrder.push_back(entry.index);
    } else {
      result_.blockKey[entry.index] = uint32_t(key);
      result_.blockOrder.push_back(entry.index);
    }
  }
}

}  // namespace standin
