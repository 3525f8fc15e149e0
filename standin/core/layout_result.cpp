// What a layout result answers after layout: where its items are, by bands
// of the document, the bounds of an element, and the scroll bar; see layout.h.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout.h"

namespace standin {

Rect LayoutResult::BoundsOf(const Node* element) const {
  Rect r;
  if (!element) return r;
  auto it = controls.find(element);
  if (it != controls.end()) return fragments[size_t(it->second)].rect;
  for (const auto& f : fragments)
    if (f.link == element || f.node == element) r = r.Union(f.rect);
  for (const auto& b : blocks)
    if (b.node == element) r = r.Union(b.rect);
  return r;
}

namespace {

// Adds index to every band that [top, bottom) reaches.
void AddToBands(std::vector<std::vector<uint32_t>>& bands, int top, int bottom, uint32_t index) {
  if (bottom <= top) return;
  size_t first = size_t(std::max(top, 0) / LayoutResult::kBandHeight);
  size_t last = size_t(std::max(bottom - 1, 0) / LayoutResult::kBandHeight);
  if (last >= bands.size()) bands.resize(last + 1);
  for (size_t band = first; band <= last; ++band) bands[band].push_back(index);
}

// The indexes of the bands over [top, bottom) and the fixed ones, in order, each once.
void Gather(const std::vector<std::vector<uint32_t>>& bands, const std::vector<uint32_t>& fixed, int top, int bottom,
            std::vector<uint32_t>* out) {
  out->assign(fixed.begin(), fixed.end());
  if (bottom > top && !bands.empty()) {
    size_t first = size_t(std::max(top, 0) / LayoutResult::kBandHeight);
    size_t last = std::min(size_t(std::max(bottom - 1, 0) / LayoutResult::kBandHeight), bands.size() - 1);
    for (size_t band = first; band <= last; ++band) out->insert(out->end(), bands[band].begin(), bands[band].end());
    if (first != last || !fixed.empty()) {
      std::sort(out->begin(), out->end());
      out->erase(std::unique(out->begin(), out->end()), out->end());
    }
  }
}

}  // namespace

void LayoutResult::IndexBands() {
  blockBands.clear();
  fragmentBands.clear();
  fixedBlocks.clear();
  fixedFragments.clear();
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (Fixed(blocks[i].layer)) fixedBlocks.push_back(uint32_t(i));
    else AddToBands(blockBands, blocks[i].rect.y, blocks[i].rect.Bottom(), uint32_t(i));
  }
  // A fragment is found where it paints: an inline element's background
  // reaches above and below its text by the element's padding and border.
  for (size_t i = 0; i < fragments.size(); ++i) {
    const LayoutFragment& f = fragments[i];
    if (Fixed(f.layer)) fixedFragments.push_back(uint32_t(i));
    else AddToBands(fragmentBands, f.rect.y - f.backgroundAbove, f.rect.Bottom() + f.backgroundBelow, uint32_t(i));
  }
}

void LayoutResult::ItemsIn(int top, int bottom, std::vector<uint32_t>* blockIndexes,
                           std::vector<uint32_t>* fragmentIndexes) const {
  Gather(blockBands, fixedBlocks, top, bottom, blockIndexes);
  Gather(fragmentBands, fixedFragments, top, bottom, fragmentIndexes);
}

void ScrollBarGeometry(const LayoutResult& layout, int scrollY, Rect* track, Rect* thumb) {
  *track = Rect{};
  *thumb = Rect{};
  if (!layout.scrollBar) return;
  int vh = layout.viewportHeight;
  *track = Rect{layout.viewportWidth - kScrollBarWidth, 0, kScrollBarWidth, vh};
  int content = std::max(layout.contentHeight, vh);
  int thumbH = content > 0 ? int(int64_t(vh) * vh / content) : vh;
  thumbH = std::clamp(thumbH, std::min(vh, 16), vh);
  int range = vh - thumbH, maxS = layout.MaxScrollY();
  int top = maxS > 0 ? int(int64_t(std::clamp(scrollY, 0, maxS)) * range / maxS) : 0;
  *thumb = Rect{track->x, top, kScrollBarWidth, thumbH};
}

}  // namespace standin
