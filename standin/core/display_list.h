// The display list: what to paint, as a flat list of items in paint order
// (later items over earlier ones). Produced by layout.h's BuildDisplayList /
// BuildViewportDisplayList, painted by the platform side (GDI into the view's
// 32-bit DIB). Portable, no Win32.
//
// Coordinates are device pixels; which origin depends on the producer
// (document or viewport coordinates, see layout.h). Colours carry alpha:
// 255 opaque; painters blend (or skip) others.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "css.h"
#include "style.h"
#include "form_controls.h"
#include "text_metrics.h"

namespace standin {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  int Right() const { return x + width; }
  int Bottom() const { return y + height; }
  bool Empty() const { return width <= 0 || height <= 0; }
  bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool Intersects(const Rect& other) const {
    return !Empty() && !other.Empty() && x < other.Right() && other.x < Right() && y < other.Bottom() &&
           other.y < Bottom();
  }
  Rect Union(const Rect& other) const;  // bounding box; an empty side is ignored
  // The overlap; empty (no width or no height) where there is none.
  Rect Intersection(const Rect& other) const {
    int left = x > other.x ? x : other.x, top = y > other.y ? y : other.y;
    int right = Right() < other.Right() ? Right() : other.Right();
    int bottom = Bottom() < other.Bottom() ? Bottom() : other.Bottom();
    return Rect{left, top, right > left ? right - left : 0, bottom > top ? bottom - top : 0};
  }
  bool operator==(const Rect&) const = default;
};

inline Rect Rect::Union(const Rect& other) const {
  if (Empty()) return other;
  if (other.Empty()) return *this;
  int l = x < other.x ? x : other.x, t = y < other.y ? y : other.y;
  int r = Right() > other.Right() ? Right() : other.Right(), b = Bottom() > other.Bottom() ? Bottom() : other.Bottom();
  return Rect{l, t, r - l, b - t};
}

// Text that views into it are handed out for: kept in blocks that never
// move, so a view stays valid as more is added and when the store is moved
// with its owner. Not copyable: a copy's views would point into the original.
class TextStore {
 public:
  TextStore() = default;
  TextStore(TextStore&& other) noexcept { *this = std::move(other); }
  TextStore& operator=(TextStore&& other) noexcept {
    blocks_ = std::move(other.blocks_);
    last_ = std::exchange(other.last_, nullptr);
    end_ = std::exchange(other.end_, nullptr);
    room_ = std::exchange(other.room_, 0);
    other.blocks_.clear();
    return *this;
  }

  // A copy of text.
  std::string_view Add(std::string_view text) { return Append({}, text); }
  // head followed by tail. head grows in place when it is the last text
  // added and the block has room after it.
  std::string_view Append(std::string_view head, std::string_view tail) {
    if (tail.empty() && !head.empty()) return head;
    if (!head.empty() && head.data() == last_ && head.data() + head.size() == end_ && tail.size() <= room_) {
      std::memcpy(end_, tail.data(), tail.size());
      end_ += tail.size();
      room_ -= tail.size();
      return std::string_view(head.data(), head.size() + tail.size());
    }
    const size_t size = head.size() + tail.size();
    if (size > room_) {
      // A large text a block of its own: as large as it when it is new, with
      // room to grow when it is a run being joined.
      const size_t block = size <= kBlock / 2 ? kBlock : head.empty() ? size : size * 2;
      blocks_.push_back(std::make_unique<char[]>(block));
      end_ = blocks_.back().get();
      room_ = block;
    }
    char* start = end_;
    last_ = start;
    if (!head.empty()) std::memcpy(start, head.data(), head.size());
    if (!tail.empty()) std::memcpy(start + head.size(), tail.data(), tail.size());
    end_ += size;
    room_ -= size;
    return std::string_view(start, size);
  }

 private:
  static constexpr size_t kBlock = 4096;
  std::vector<std::unique_ptr<char[]>> blocks_;
  const char* last_ = nullptr;  // the start of the text added last
  char* end_ = nullptr;         // where the next text goes in the last block
  size_t room_ = 0;      // what is left after it
};

struct DisplayItem {
  enum class Kind {
    FillRect,   // fill `rect` with `color` (backgrounds, the canvas), its corners
                // rounded by `radius` when that is not 0
    Text,       // draw `text` with `font` in `color`; its left edge at rect.x, its
                // baseline at `baseline` (rect is the line cell: top, width, height);
                // if hasClip, clip to `clip`. Do not underline from the font.
    Underline,  // fill `rect` with `color` (a text decoration line: under, over or through a run)
    Border,     // one edge of a box's border: `rect` is the edge's strip, `side` which
                // edge (0 top, 1 right, 2 bottom, 3 left), `borderStyle` how it is drawn
                // (solid, dashed, dotted, double), `lineWidth` its width, in `color`;
                // or (side 4) a solid border all round `rect` with corners rounded by `radius`
    Image,      // an <img> at `rect`: the decoded image `image` scaled to the rect, or
                // (image 0) a placeholder frame whose alt text follows as a clipped Text
                // item; if hasClip, clip to `clip`
    Bullet,     // a list marker shape in `rect`: `bullet` is Disc (filled circle),
                // Circle (its outline) or Square (filled), in `color`
    Control,    // a form control's frame at `rect`: `control` says which; `focused`,
                // `hovered`, `pressed`, `checked` (check box / radio) are its state;
                // `color` is its fill. Its text follows as clipped Text items.
                // A `styled` one only marks its focus: the page's background
                // and borders for it come before, as a box's.
    DropArrow,  // a select's drop-down arrow: a chevron in `color`, centred in `rect`
    FocusRing,  // a dotted focus outline around `rect` (focused link or button)
    Caret,      // the text caret: fill `rect` with `color` (1 px wide)
    ScrollBar,  // the vertical scroll bar: track `rect`, thumb `thumb` (viewport coords)
  };

  Kind kind = Kind::FillRect;
  Rect rect;
  Color color;
  // Text
  std::string_view text;  // UTF-8: the layout's text, or the display list's own
  FontSpec font;
  int baseline = 0;
  bool hasClip = false;
  Rect clip;
  // FillRect, Border
  int radius = 0;
  // Border
  int lineWidth = 1;
  int side = 0;
  BorderStyle borderStyle = BorderStyle::Solid;
  // Image
  uintptr_t image = 0;
  // Bullet
  ListStyle bullet = ListStyle::Disc;
  // Control
  ControlKind control = ControlKind::TextField;
  bool focused = false, hovered = false, pressed = false, checked = false;
  bool styled = false;  // the page's border and background are drawn: no frame or fill of its own
  // ScrollBar
  Rect thumb;
};

struct DisplayList {
  std::vector<DisplayItem> items;
  TextStore text;  // text made for the list (control values, labels)
};

}  // namespace standin
