// Boxes whose content scrolls inside them (overflow other than visible):
// what of the layout lies inside each, how far its content reaches, and the
// moving of that content when a script scrolls the box.
#include <algorithm>

#include "layout.h"
#include "layout_builder.h"

namespace standin {

// Notes a scrolling box once its content is laid out: the index ranges of the blocks, fragments
// and clips added since the marks, and how far they reach. ScrollContent later shifts exactly
// those ranges. They are plain indexes into the layout's lists, so whoever reorders or splices
// those lists has to move them too.
void LayoutBuilder::NoteScrollBox(const Node& element, const ComputedStyle& style, const Marks& inside, uint16_t clip,
                                  const Rect& paddingBox, int contentBottom, const int padding[4]) {
  ScrollBox box;
  box.node = &element;
  box.byUser = style.overflow == Overflow::Auto || style.overflow == Overflow::Scroll;
  box.blocksBegin = inside.blocks;
  box.blocksEnd = result_.blocks.size();
  box.fragmentsBegin = inside.fragments;
  box.fragmentsEnd = result_.fragments.size();
  // Starts one past the box's own clip, so that clip stays put while the clips of the content
  // move.
  box.clipsBegin = size_t(clip) + 1;
  box.clipsEnd = result_.clips.size();
  int right = paddingBox.x, bottom = contentBottom;
  for (size_t i = box.blocksBegin; i < box.blocksEnd; ++i) {
    right = std::max(right, result_.blocks[i].rect.Right());
    bottom = std::max(bottom, result_.blocks[i].rect.Bottom());
  }
  for (size_t i = box.fragmentsBegin; i < box.fragmentsEnd; ++i) {
    right = std::max(right, result_.fragments[i].rect.Right());
    bottom = std::max(bottom, result_.fragments[i].rect.Bottom());
  }
  box.clientWidth = paddingBox.width;
  box.clientHeight = paddingBox.height;
  // Edges are in page coordinates, hence the subtraction: a padding box at x 10, 100 wide, with
  // content reaching 150 and 5 of right padding gives max(100, 145) = 145.
  box.scrollWidth = std::max(paddingBox.width, right + padding[1] - paddingBox.x);
  box.scrollHeight = std::max(paddingBox.height, bottom + padding[2] - paddingBox.y);
  result_.scrollBoxes.push_back(box);
}

// A positive dx or dy moves the content left or up. The distance is relative to where the content
// lies now, so a caller passes the change in scroll position.
void ScrollContent(LayoutResult& layout, const ScrollBox& box, int dx, int dy) {
  for (size_t i = box.blocksBegin; i < box.blocksEnd && i < layout.blocks.size(); ++i) {
    layout.blocks[i].rect.x -= dx;
    layout.blocks[i].rect.y -= dy;
  }
  for (size_t i = box.fragmentsBegin; i < box.fragmentsEnd && i < layout.fragments.size(); ++i) {
    layout.fragments[i].rect.x -= dx;
    layout.fragments[i].rect.y -= dy;
    layout.fragments[i].baseline -= dy;
  }
  for (size_t i = box.clipsBegin; i < box.clipsEnd && i < layout.clips.size(); ++i) {
    layout.clips[i].x -= dx;
    layout.clips[i].y -= dy;
  }
}

}  // namespace standin
