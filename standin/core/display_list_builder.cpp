// Display lists of a laid-out page: see layout.h. Layers are painted in the
// layout's paint order; a fixed layer keeps its place when the page scrolls;
// everything is cut to its overflow clip.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout.h"
#include "line_widths.h"
#include "page_text.h"

namespace standin {

namespace {

// Turns a laid-out page and its paint state (focus, selection, caret, field scrolling) into a flat
// list of paint items. Both entry points set up a DisplayListBuilder with a visible area in
// document coordinates and a scroll offset, then call Run, which gathers the blocks and fragments
// in that area and sends them to PaintBlock and PaintFragment. What these make goes through Add,
// which drops unseen items and turns document coordinates into the output's. Items only view their
// text, so it must belong to the layout or to the list's own store, and the layout must outlive
// the list.
constexpr Color kPlaceholderColor{117, 117, 117, 255};

// Multiplies before dividing and caps at 255, leaving alpha alone: 200 at 44/128 gives 68, while
// 200 at 212/128 would be 331 and becomes 255.
Color Scaled(Color color, int numerator, int denominator) {
  auto channel = [&](uint8_t value) { return uint8_t(std::min(255, value * numerator / denominator)); };
  return Color{channel(color.r), channel(color.g), channel(color.b), color.a};
}

// The two tones of inset, outset, groove and ridge borders: the darker and
// the lighter one, as browsers make them from the border colour.
void Tones(Color color, Color* dark, Color* light) {
  if (color.r == 0 && color.g == 0 && color.b == 0) {  // black has no darker tone
    *dark = Color{0, 0, 0, color.a};
    *light = Color{112, 112, 112, color.a};
    return;
  }
  *dark = Scaled(color, 44, 128);
  *light = Scaled(color, 212, 128);
}

class DisplayListBuilder {
 public:
  // The layout, state and measurer are held by reference, so they must outlive the builder.
  // visible is in document coordinates, and dy is what Add takes off to reach the output's
  // coordinates (0 for a whole-document list).
  DisplayListBuilder(const LayoutResult& layout, const PaintState& state, TextMeasurer& measurer, Rect visible,
                     int dy)
      : layout_(layout), state_(state), measurer_(measurer), visible_(visible), dy_(dy) {}

  // Adds an item that shows in the visible area, moved up by the scroll
  // offset unless its layer is fixed.
  void Add(DisplayItem item, bool fixed = false) {
    // A fixed item is already in viewport coordinates, so the area is moved to it instead. With
    // dy_ 500 and rows 500 to 1100 visible, a fixed item is tested against rows 0 to 600, while an
    // ordinary one at 700 is tested as it is and then emitted at 200. Intersects is false for an
    // empty rect, so callers may pass one that a clip has cut to nothing.
    Rect visible = fixed ? Rect{visible_.x, visible_.y - dy_, visible_.width, visible_.height} : visible_;
    if (!item.rect.Intersects(visible)) return;
    if (!fixed) {
      item.rect.y -= dy_;
      item.baseline -= dy_;
      item.clip.y -= dy_;
    }
    out.items.push_back(std::move(item));
  }

  void Fill(Rect rect, Color color, DisplayItem::Kind kind = DisplayItem::Kind::FillRect, bool fixed = false) {
    // Only plain fills are dropped for being transparent; other kinds are passed on whatever their
    // alpha.
    if (color.a == 0 && kind == DisplayItem::Kind::FillRect) return;
    DisplayItem item;
    item.kind = kind;
    item.rect = rect;
    item.color = color;
    Add(std::move(item), fixed);
  }

  // A run of text: the layout's, or the list's own (out.text), so the item can refer to it.
  void Text(int x, int baseline, std::string_view text, const FontSpec& font, Color color, const Rect* clip,
            bool fixed = false) {
    if (text.empty()) return;
    int lh = std::max(1, measurer_.LineHeight(font)), asc = measurer_.Ascent(font);
    DisplayItem it;
    it.kind = DisplayItem::Kind::Text;
    // The cell is rebuilt from the baseline, its top one ascent above. Width and height are at
    // least 1, because Add would drop an empty rect.
    it.rect = Rect{x, baseline - asc, std::max(1, measurer_.Width(text, font)), lh};
    if (clip) {
      it.hasClip = true;
      it.clip = *clip;
      if (!it.rect.Intersects(*clip)) return;
    }
    it.text = text;
    it.font = font;
    it.color = color;
    it.baseline = baseline;
    Add(std::move(it), fixed);
  }

  void Run() {
    // Only what reaches into the visible rows, found through the layout's
    // bands, in paint order.
    std::vector<uint32_t> blockIndexes, fragmentIndexes;
    layout_.ItemsIn(visible_.y, visible_.Bottom(), &blockIndexes, &fragmentIndexes);
    struct Piece {
      uint32_t key;
      bool fragment;
      uint32_t index;
    };
    std::vector<Piece> pieces;
    pieces.reserve(blockIndexes.size() + fragmentIndexes.size());
    for (uint32_t index : blockIndexes) pieces.push_back({layout_.BlockKey(index), false, index});
    for (uint32_t index : fragmentIndexes) pieces.push_back({layout_.FragmentKey(index), true, index});
    // Blocks and fragments come as two separate lists, and the keys merge them into one paint
    // order. Without keys the pieces stay as pushed: all blocks first, then all fragments, so text
    // lies over backgrounds. std::sort does not keep the order of equal keys.
    if (!layout_.blockKey.empty())
      std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.key < b.key; });
    for (const Piece& piece : pieces) {
      if (piece.fragment) PaintFragment(layout_.fragments[piece.index]);
      else PaintBlock(layout_.blocks[piece.index]);
    }
    // Added last, so that no block or fragment covers it. It goes through Add as an unfixed item,
    // so the caret rect is taken as document coordinates.
    if (state_.caretVisible && !state_.caret.Empty())
      Fill(state_.caret, Color{0, 0, 0, 255}, DisplayItem::Kind::Caret);
  }

  DisplayList out;

 private:
  // Clip 0 means not clipped, so entry 0 of the clips is never looked up here.
  const Rect* ClipOf(uint16_t clip) const { return clip ? &layout_.clips[clip] : nullptr; }

  // A rectangle cut to a clip (null: not cut).
  static Rect Cut(const Rect& rect, const Rect* clip) { return clip ? rect.Intersection(*clip) : rect; }

  void PaintBlock(const LayoutBlock& block) {
    const bool fixed = layout_.Fixed(block.layer);
    const Rect* clip = ClipOf(block.clip);
    const BlockBorders* borders = block.borders >= 0 ? &layout_.borders[size_t(block.borders)] : nullptr;
    const int shorter = std::min(block.rect.width, block.rect.height);
    // A negative radius is a percentage of the shorter side: -25 on an 80 by 40 box gives 25 * 40
    // / 100 = 10. The next line holds the result to half the shorter side, so a radius of 30 on
    // that box becomes 20 and opposite corners cannot overlap.
    const int given = !borders ? 0 : borders->radius < 0 ? -borders->radius * shorter / 100 : borders->radius;
    const int radius = std::min(given, shorter / 2);
    if (block.background.a) {
      DisplayItem item;
      item.kind = DisplayItem::Kind::FillRect;
      item.rect = Cut(block.rect, clip);
      item.color = block.background;
      if (item.rect == block.rect) item.radius = radius;  // a cut box keeps square corners
      Add(std::move(item), fixed);
    }
    if (!borders) return;
    const Rect& r = block.rect;
    const int* w = borders->width;
    // Rounded: one solid border all round, when its sides are alike.
    if (radius > 0 && w[0] > 0) {
      bool alike = true;
      for (int side = 0; side < 4; ++side)
        alike = alike && w[side] == w[0] && borders->style[side] == BorderStyle::Solid &&
                borders->color[side] == borders->color[0];
      // The rounded border is one item for the whole box and carries no clip, so it is used only
      // when the clip leaves the box whole. Otherwise control falls through to the four straight
      // strips, which can each be cut.
      if (alike && Cut(r, clip) == r) {
        DisplayItem item;
        item.kind = DisplayItem::Kind::Border;
        item.rect = r;
        item.side = 4;
        item.radius = radius;
        item.lineWidth = w[0];
        item.color = borders->color[0];
        Add(std::move(item), fixed);
        return;
      }
    }
    // The top and bottom edges run the whole width; the sides fit between them.
    const Rect edges[4] = {
        Rect{r.x, r.y, r.width, w[0]},
        Rect{r.Right() - w[1], r.y + w[0], w[1], r.height - w[0] - w[2]},
        Rect{r.x, r.Bottom() - w[2], r.width, w[2]},
        Rect{r.x, r.y + w[0], w[3], r.height - w[0] - w[2]},
    };
    // The strips do not overlap at the corners, so a translucent colour is not blended twice
    // there. A box 50 high with a top of 2 and a bottom of 4 has sides 44 high, starting 2 below
    // its top. lineWidth keeps the full width even where the clip has narrowed the strip.
    for (int side = 0; side < 4; ++side) {
      if (w[side] <= 0) continue;
      Rect edge = Cut(edges[side], clip);
      if (edge.Empty()) continue;
      DisplayItem item;
      item.kind = DisplayItem::Kind::Border;
      item.rect = edge;
      item.side = side;
      item.lineWidth = w[side];
      item.color = borders->color[side];
      item.borderStyle = borders->style[side];
      BorderStyle style = borders->style[side];
      // A rule ignores its own colours and styles: top and left are the darker grey, bottom and
      // right the lighter.
      if (borders->rule) {
        item.color = side == 0 || side == 3 ? Color{154, 154, 154, 255} : Color{238, 238, 238, 255};
        item.borderStyle = BorderStyle::Solid;
      } else if (style == BorderStyle::Inset || style == BorderStyle::Outset || style == BorderStyle::Groove ||
                 style == BorderStyle::Ridge) {
        Color dark, light;
        Tones(item.color, &dark, &light);
        // Light is taken to fall from the top left. Inset and groove have their top and left edges
        // dark, outset and ridge their bottom and right ones: for outset, the top compares true
        // with false and gets the light tone, the bottom false with false and gets the dark one.
        // Each edge is a single flat tone, so the item is marked Solid.
        bool topLeft = side == 0 || side == 3;
        bool darkFirst = style == BorderStyle::Inset || style == BorderStyle::Groove;
        item.color = topLeft == darkFirst ? dark : light;
        item.borderStyle = BorderStyle::Solid;
      }
      Add(std::move(item), fixed);
    }
  }

  void PaintFragment(const LayoutFragment& f) {
    const bool fixed = layout_.Fixed(f.layer);
    const Rect* clip = ClipOf(f.clip);
    switch (f.kind) {
      case LayoutFragment::Kind::Text:
      case LayoutFragment::Kind::Marker: {
        if (f.bullet != ListStyle::None) {
          DisplayItem it;
          it.kind = DisplayItem::Kind::Bullet;
          it.rect = f.rect;
          it.bullet = f.bullet;
          it.color = f.color;
          if (!clip || f.rect.Intersects(*clip)) Add(std::move(it), fixed);
          break;
        }
        if (f.background.a) {
          // The background may reach above and below the line cell, so it is cut and filled on its
          // own, before the text that must lie over it.
          Rect area{f.rect.x, f.rect.y - f.backgroundAbove, f.rect.width,
                    f.rect.height + f.backgroundAbove + f.backgroundBelow};
          Fill(Cut(area, clip), f.background, DisplayItem::Kind::FillRect, fixed);
        }
        DisplayItem it;
        it.kind = DisplayItem::Kind::Text;
        it.rect = f.rect;
        // ellipsisAfter is a byte count into the text. The kept part is copied first and is then
        // the last text in the store, so Append can grow it in place if the block has room. Other
        // runs keep viewing the layout's text without a copy.
        it.text = f.ellipsis ? out.text.Append(out.text.Add(f.text.substr(0, f.ellipsisAfter)), "\u2026") : f.text;
        it.font = f.font;
        it.color = f.color;
        it.baseline = f.baseline;
        if (clip) {
          // This leaves the whole case, so a run outside its clip gets no decoration lines, focus
          // ring or selection either.
          if (!f.rect.Intersects(*clip)) break;
          it.hasClip = true;
          it.clip = *clip;
        }
        Add(std::move(it), fixed);
        // Lines are 1 px thick up to a 31 px font and 2 px from 32. They are items of their own
        // because the painter does not underline from the font, and they are cut here rather than
        // given a clip.
        const int thickness = std::max(1, f.font.sizePx / 16);
        if (f.font.underline)
          Fill(Cut(Rect{f.rect.x, f.baseline + 1, f.rect.width, thickness}, clip), f.color,
               DisplayItem::Kind::Underline, fixed);
        if (f.overline)
          Fill(Cut(Rect{f.rect.x, f.rect.y, f.rect.width, thickness}, clip), f.color, DisplayItem::Kind::Underline,
               fixed);
        if (f.lineThrough) {
          // Three tenths of the ascent above the baseline: with an ascent of 15 the line starts 4
          // px above it.
          int middle = f.baseline - measurer_.Ascent(f.font) * 3 / 10;
          Fill(Cut(Rect{f.rect.x, middle, f.rect.width, thickness}, clip), f.color, DisplayItem::Kind::Underline,
               fixed);
        }
        // The null test matters: with nothing focused, a run whose link is null would otherwise
        // match. Each fragment gets its own ring, so a link broken over two lines has two.
        if (state_.focused && f.link == state_.focused)
          Fill(f.rect, f.color, DisplayItem::Kind::FocusRing, fixed);
        // The index comes from the fragment's address, so f must be a reference into
        // layout_.fragments; passing a copy down would break this. Markers are never highlighted.
        if (state_.pageSelection && f.kind == LayoutFragment::Kind::Text)
          SelectedPart(f, size_t(&f - layout_.fragments.data()), clip, fixed);
        break;
      }
      case LayoutFragment::Kind::Image: {
        if (clip && !f.rect.Intersects(*clip)) break;
        DisplayItem it;
        it.kind = DisplayItem::Kind::Image;
        it.rect = f.rect;
        it.image = f.image;
        it.color = Color{128, 128, 128, f.color.a};
        if (clip) {
          it.hasClip = true;
          it.clip = *clip;
        }
        Add(std::move(it), fixed);
        // With no picture the item above stands for the placeholder frame, and the alt text is
        // clipped to 1 px inside it so that it does not cover the frame.
        if (!f.image) {
          Rect inside{f.rect.x + 1, f.rect.y + 1, f.rect.width - 2, f.rect.height - 2};
          Rect altClip = Cut(inside, clip);
          // The sign of a missing picture, a page's outline, in the room before
          // the alt text where it fits whole.
          Rect sign{f.rect.x + 3, f.rect.y + 2, 12, 15};
          // The intersection equals the sign only when the sign lies wholly inside: an unclipped
          // placeholder must be at least 16 wide and 18 high. The text starts at 18 either way, 3
          // px past the sign's right edge.
          if (altClip.Intersection(sign) == sign) {
            DisplayItem outline;
            outline.kind = DisplayItem::Kind::Image;
            outline.rect = sign;
            outline.color = Color{128, 128, 128, f.color.a};
            Add(std::move(outline), fixed);
          }
          Text(f.rect.x + 18,
               f.rect.y + (f.rect.height - measurer_.LineHeight(f.font)) / 2 + measurer_.Ascent(f.font), f.text,
               f.font, f.color, &altClip, fixed);
        }
        if (state_.focused && f.link == state_.focused) Fill(f.rect, f.color, DisplayItem::Kind::FocusRing, fixed);
        break;
      }
      case LayoutFragment::Kind::Control:
        if (!clip || f.rect.Intersects(*clip)) PaintControl(f, fixed);
        break;
    }
  }

  // The selected part of a run, over it in the highlight colours.
  void SelectedPart(const LayoutFragment& fragment, size_t index, const Rect* clip, bool fixed) {
    // Both end fragments are included, and the offsets are code points, not bytes. For a selection
    // from fragment 3 offset 2 to fragment 5 offset 4, fragment 3 is lit from its third character
    // on, fragment 4 whole and fragment 5 over its first four.
    if (index < state_.selectionFromFragment || index > state_.selectionToFragment) return;
    size_t from = index == state_.selectionFromFragment ? state_.selectionFromOffset : 0;
    size_t to = index == state_.selectionToFragment ? state_.selectionToOffset : Utf8Length(fragment.text);
    Highlight(fragment.text, fragment.font, fragment.rect.x, fragment.baseline, fragment.rect, from, to, clip, fixed);
  }

  // Code points [from, to) of a text drawn at x: the highlight behind them
  // (the line cell's height) and their text again in the highlight's colour.
  void Highlight(std::string_view text, const FontSpec& font, int x, int baseline, const Rect& line, size_t from,
                 size_t to, const Rect* clip, bool fixed) {
    if (from >= to) return;
    // Both edges are measured from the start of the whole text, and the whole text is drawn again
    // at the same x, clipped to the area, so the recoloured characters land exactly on the ones
    // below. Only y and height of line are read, which is why the controls can pass a width of 0.
    int left = x + XOfOffset(measurer_, text, font, from), right = x + XOfOffset(measurer_, text, font, to);
    Rect area{left, line.y, std::max(1, right - left), line.height};
    if (clip) {
      area = area.Intersection(*clip);
      if (area.Empty()) return;
    }
    Fill(area, state_.highlight, DisplayItem::Kind::FillRect, fixed);
    Text(x, baseline, text, font, state_.highlightText, &area, fixed);
  }

  void PaintControl(const LayoutFragment& fragment, bool fixed) {
    // The node must not be null: its attributes are read for every kind of control. This also
    // means that an unset hovered or pressed state cannot match it.
    const Node* n = fragment.node;
    bool focused = state_.focused == n;
    DisplayItem it;
    it.kind = DisplayItem::Kind::Control;
    it.rect = fragment.rect;
    it.control = fragment.control;
    it.focused = focused;
    it.hovered = state_.hovered == n;
    it.pressed = state_.pressed == n;
    it.checked = n->Attribute("checked") != nullptr;
    it.styled = fragment.controlStyled;
    it.color = fragment.control == ControlKind::Button ? kButtonFill : kControlFill;
    Add(std::move(it), fixed);
    const Rect content = fragment.ControlContent();
    int lh = std::max(1, measurer_.LineHeight(fragment.font)), asc = measurer_.Ascent(fragment.font);
    const Color textColor = fragment.color;
    switch (fragment.control) {
      case ControlKind::TextField:
      case ControlKind::Password: {
        // The value is a local string, so whatever is shown from it must be copied into out.text
        // before an item refers to it.
        std::string value = ControlText(*n);
        if (fragment.control == ControlKind::Password) {
          // One bullet per code point, not per byte, so that selection offsets, which count code
          // points, still fit the masked text.
          size_t count = Utf8Length(value);
          value.clear();
          for (size_t i = 0; i < count; ++i) value += "\u2022";
        }
        int top = content.y + (content.height - lh) / 2;
        if (value.empty()) {
          Placeholder(*n, fragment.font, content, top + asc, fixed);
          break;
        }
        // Only the part of the value in the field's box: a value may be far
        // longer than the box holds.
        LineWidths own;
        // The focused field uses the widths lent by the paint state when there are any; other
        // fields use a local object that lasts for this paint only.
        LineWidths& widths = focused && state_.fieldWidths ? *state_.fieldWidths : own;
        widths.Use(value, fragment.font);
        const int scrollX = focused ? state_.controlScrollX : 0;
        const LineWidths::Slice slice = widths.Visible(measurer_, scrollX, scrollX + content.width);
        const std::string_view text =
            out.text.Add(std::string_view(widths.Text()).substr(slice.begin, slice.end - slice.begin));
        // slice.x is where the slice starts within the unscrolled value. With content.x 10, a
        // scroll of 300 and a slice starting at 296, the text is drawn at 6 and the clip hides its
        // first 4 px.
        const int x = content.x - scrollX + slice.x;
        Text(x, top + asc, text, fragment.font, textColor, &content, fixed);
        // The selection counts from the start of the value, but the text starts at slice.offset.
        // With selection 5 to 20, offset 12 and 6 characters shown, from is 0 and to is min(8, 6)
        // = 6. The test keeps the unsigned subtraction from wrapping; a selection starting past
        // the slice gives from >= to, which Highlight ignores.
        if (focused && state_.controlSelectionEnd > slice.offset) {
          const size_t length = Utf8Length(text);
          const size_t from = std::max(state_.controlSelectionStart, slice.offset) - slice.offset;
          const size_t to = std::min(state_.controlSelectionEnd - slice.offset, length);
          Highlight(text, fragment.font, x, top + asc, Rect{x, top, 0, lh}, from, to, &content, fixed);
        }
        break;
      }
      case ControlKind::TextArea: {
        std::string text = ControlText(*n);
        if (text.empty()) {
          Placeholder(*n, fragment.font, content, content.y + asc, fixed);
          break;
        }
        int y = content.y - (focused ? state_.controlScrollY : 0);
        size_t i = 0, lineStart = 0;  // lineStart: the line's first code point
        // The <= lets a text that ends in a line break still have its empty last line. A line
        // break counts as one code point: "abc\nde" has lines starting at 0 and 4, so a selection
        // of 1 to 5 lights 1 to 3 in the first and 0 to 1 in the second.
        while (i <= text.size()) {
          size_t nl = text.find('\n', i);
          if (nl == std::string::npos) nl = text.size();
          std::string_view line = std::string_view(text).substr(i, nl - i);
          size_t lineLength = Utf8Length(line);
          // Lines partly in view count as visible. Those above are still walked to keep y and
          // lineStart right, but only visible ones are copied into the store.
          if (y + lh > content.y && y < content.Bottom()) {
            line = out.text.Add(line);
            Text(content.x, y + asc, line, fragment.font, textColor, &content, fixed);
            if (focused && state_.controlSelectionEnd > lineStart &&
                state_.controlSelectionStart <= lineStart + lineLength) {
              size_t from = std::max(state_.controlSelectionStart, lineStart) - lineStart;
              size_t to = std::min(state_.controlSelectionEnd, lineStart + lineLength) - lineStart;
              Highlight(line, fragment.font, content.x, y + asc, Rect{content.x, y, 0, lh}, from, to, &content, fixed);
            }
          }
          y += lh;
          i = nl + 1;
          lineStart += lineLength + 1;
          if (y >= content.Bottom()) break;
        }
        break;
      }
      case ControlKind::Button: {
        const std::string_view label = out.text.Add(ControlText(*n));
        // A label wider than the button gives a negative offset, so it stays centred and the clip
        // cuts both ends: 70 px of text in 50 px starts 10 px to the left.
        int x = content.x + (content.width - measurer_.Width(label, fragment.font)) / 2;
        Text(x, content.y + (content.height - lh) / 2 + asc, label, fragment.font, textColor, &content, fixed);
        if (focused)
          Fill(Rect{fragment.rect.x + 2, fragment.rect.y + 2, fragment.rect.width - 4, fragment.rect.height - 4},
               textColor, DisplayItem::Kind::FocusRing, fixed);
        break;
      }
      case ControlKind::Select: {  // the label, short of the arrow's room at the right
        // In a select narrower than the arrow's room the arrow takes all of it and the label box
        // gets width 0, for which Text adds nothing.
        const int arrowRoom = std::min(kSelectArrowRoom, content.width);
        const Rect labelBox{content.x, content.y, content.width - arrowRoom, content.height};
        const std::string_view label = out.text.Add(ControlText(*n));
        Text(content.x + 1, content.y + (content.height - lh) / 2 + asc, label, fragment.font, textColor, &labelBox,
             fixed);
        Fill(Rect{labelBox.Right(), content.y, arrowRoom, content.height}, textColor, DisplayItem::Kind::DropArrow,
             fixed);
        break;
      }
      default:
        break;
    }
  }

  // An empty text field's or textarea's placeholder attribute, on one line
  // (its line breaks dropped, as browsers do), grey.
  void Placeholder(const Node& control, const FontSpec& font, const Rect& content, int baseline, bool fixed) {
    const std::string* placeholder = control.Attribute("placeholder");
    if (!placeholder || placeholder->empty()) return;
    std::string line;
    line.reserve(placeholder->size());
    // Works byte by byte, which suits UTF-8, as these two values never occur inside a longer
    // character. Nothing replaces a break, so "a\nb" shows as "ab".
    for (char c : *placeholder)
      if (c != '\n' && c != '\r') line += c;
    Text(content.x, baseline, out.text.Add(line), font, kPlaceholderColor, &content, fixed);
  }

  const LayoutResult& layout_;
  const PaintState& state_;
  TextMeasurer& measurer_;
  Rect visible_;
  int dy_;
};

}  // namespace

DisplayList BuildDisplayList(const LayoutResult& layout, const PaintState& state, TextMeasurer& measurer) {
  // At least 1 by 1 and no shorter than the viewport, so the canvas colour also fills the space
  // below a short page. With an offset of 0 the items stay in document coordinates.
  Rect all{0, 0, std::max(layout.contentWidth, 1), std::max({layout.contentHeight, layout.viewportHeight, 1})};
  DisplayListBuilder builder(layout, state, measurer, all, 0);
  builder.Fill(all, layout.canvas);
  builder.Run();
  // The move is required: a member is not moved implicitly on return, and TextStore cannot be
  // copied. Its blocks stay where they are, so the items' text views remain valid.
  return std::move(builder.out);
}

DisplayList BuildViewportDisplayList(const LayoutResult& layout, const PaintState& state,
                                     TextMeasurer& measurer, int scrollY, const Rect* area) {
  int vw = std::max(layout.viewportWidth, 1), vh = std::max(layout.viewportHeight, 1);
  Rect shown{0, 0, vw, vh};
  // area is in viewport coordinates, and null means the whole viewport.
  if (area) shown = area->Intersection(shown);
  // The scroll bar covers what lies under it: the page is not built there.
  Rect page = shown;
  // Held at 0 when the area lies wholly under the scroll bar; the visible rect is then empty and
  // Add turns away every item.
  if (layout.scrollBar) page.width = std::max(0, std::min(shown.Right(), vw - kScrollBarWidth) - shown.x);
  // With scrollY 500, an area at row 100 looks at document row 600, and Add takes the 500 off
  // again.
  Rect visible{page.x, page.y + scrollY, page.width, page.height};
  DisplayListBuilder builder(layout, state, measurer, visible, scrollY);
  DisplayItem canvas;
  canvas.kind = DisplayItem::Kind::FillRect;
  canvas.rect = Rect{shown.x, shown.y, shown.width, shown.height};
  canvas.color = layout.canvas;
  // Put straight into the list because it is already in viewport coordinates: Add would move it up
  // by scrollY. It must come before Run to lie under the page, and it covers the scroll bar's
  // strip too.
  builder.out.items.push_back(canvas);
  builder.Run();
  Rect track, thumb;
  ScrollBarGeometry(layout, scrollY, &track, &thumb);
  // Comes after the page so as to lie over it, and also skips Add, being in viewport coordinates.
  // An empty track intersects nothing, so it adds no item; otherwise the whole track is given, not
  // just the part in the area.
  if (track.Intersects(shown)) {
    DisplayItem it;
    it.kind = DisplayItem::Kind::ScrollBar;
    it.rect = track;
    it.thumb = thumb;
    it.color = Color{241, 241, 241, 255};
    builder.out.items.push_back(it);
  }
  return std::move(builder.out);
}

}  // namespace standin
