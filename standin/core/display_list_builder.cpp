// Display lists of a laid-out page: see layout.h.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "layout.h"
#include "page_text.h"

namespace standin {

namespace {

class DisplayListBuilder {
 public:
  DisplayListBuilder(const LayoutResult& layout, const PaintState& state, TextMeasurer& measurer, Rect visible,
                     int dy)
      : layout_(layout), state_(state), measurer_(measurer), visible_(visible), dy_(dy) {}

  // Adds an item that shows in the visible area, moved up by dy.
  void Add(DisplayItem item) {
    if (!item.rect.Intersects(visible_)) return;
    item.rect.y -= dy_;
    item.baseline -= dy_;
    item.clip.y -= dy_;
    out.items.push_back(std::move(item));
  }

  void Fill(Rect rect, Color color, DisplayItem::Kind kind = DisplayItem::Kind::FillRect) {
    DisplayItem item;
    item.kind = kind;
    item.rect = rect;
    item.color = color;
    Add(std::move(item));
  }

  void Text(int x, int baseline, std::string text, const FontSpec& font, Color color, const Rect* clip) {
    if (text.empty()) return;
    int lh = std::max(1, measurer_.LineHeight(font)), asc = measurer_.Ascent(font);
    DisplayItem it;
    it.kind = DisplayItem::Kind::Text;
    it.rect = Rect{x, baseline - asc, std::max(1, measurer_.Width(text, font)), lh};
    if (clip) {
      it.hasClip = true;
      it.clip = *clip;
      if (!it.rect.Intersects(*clip)) return;
    }
    it.text = std::move(text);
    it.font = font;
    it.color = color;
    it.baseline = baseline;
    Add(std::move(it));
  }

  void Run() {
    // Only what reaches into the visible rows, found through the layout's bands.
    std::vector<uint32_t> blockIndexes, fragmentIndexes;
    layout_.ItemsIn(visible_.y, visible_.Bottom(), &blockIndexes, &fragmentIndexes);
    for (uint32_t index : blockIndexes) {
      const LayoutBlock& b = layout_.blocks[index];
      if (b.rule) {
        Color top = b.background.a ? b.background : Color{154, 154, 154, 255};
        Color bottom = b.background.a ? b.background : Color{238, 238, 238, 255};
        Fill(Rect{b.rect.x, b.rect.y, b.rect.width, 1}, top);
        Fill(Rect{b.rect.x, b.rect.y + 1, b.rect.width, 1}, bottom);
        continue;
      }
      if (b.background.a) Fill(b.rect, b.background);
      if (b.borderWidth > 0) {
        DisplayItem it;
        it.kind = DisplayItem::Kind::Border;
        it.rect = b.rect;
        it.color = b.borderColor;
        it.lineWidth = b.borderWidth;
        Add(std::move(it));
      }
    }
    for (uint32_t index : fragmentIndexes) {
      const LayoutFragment& f = layout_.fragments[index];
      switch (f.kind) {
        case LayoutFragment::Kind::Text:
        case LayoutFragment::Kind::Marker: {
          if (!f.rect.Intersects(visible_)) break;
          if (f.background.a) Fill(f.rect, f.background);
          DisplayItem it;
          it.kind = DisplayItem::Kind::Text;
          it.rect = f.rect;
          it.text = f.text;
          it.font = f.font;
          it.color = f.color;
          it.baseline = f.baseline;
          Add(std::move(it));
          if (f.font.underline)
            Fill(Rect{f.rect.x, f.baseline + 1, f.rect.width, std::max(1, f.font.sizePx / 16)}, f.color,
                 DisplayItem::Kind::Underline);
          if (state_.focused && f.link == state_.focused) Fill(f.rect, f.color, DisplayItem::Kind::FocusRing);
          if (state_.pageSelection) SelectedPart(f, size_t(&f - layout_.fragments.data()));
          break;
        }
        case LayoutFragment::Kind::Image: {
          if (!f.rect.Intersects(visible_)) break;
          Fill(f.rect, Color{128, 128, 128, 255}, DisplayItem::Kind::Image);
          Rect clip{f.rect.x + 1, f.rect.y + 1, f.rect.width - 2, f.rect.height - 2};
          Text(f.rect.x + 18, f.rect.y + (f.rect.height - measurer_.LineHeight(f.font)) / 2 + measurer_.Ascent(f.font),
               f.text, f.font, f.color, &clip);
          if (state_.focused && f.link == state_.focused) Fill(f.rect, f.color, DisplayItem::Kind::FocusRing);
          break;
        }
        case LayoutFragment::Kind::Control:
          if (f.rect.Intersects(visible_)) PaintControl(f);
          break;
      }
    }
    if (state_.caretVisible && !state_.caret.Empty())
      Fill(state_.caret, Color{0, 0, 0, 255}, DisplayItem::Kind::Caret);
  }

  // The selected part of a run, over it in the highlight colours.
  void SelectedPart(const LayoutFragment& fragment, size_t index) {
    if (index < state_.selectionFromFragment || index > state_.selectionToFragment) return;
    size_t from = index == state_.selectionFromFragment ? state_.selectionFromOffset : 0;
    size_t to = index == state_.selectionToFragment ? state_.selectionToOffset : Utf8Length(fragment.text);
    Highlight(fragment.text, fragment.font, fragment.rect.x, fragment.baseline, fragment.rect, from, to, nullptr);
  }

  // Code points [from, to) of a text drawn at x: the highlight behind them
  // (the line cell's height) and their text again in the highlight's colour.
  void Highlight(const std::string& text, const FontSpec& font, int x, int baseline, const Rect& line, size_t from,
                 size_t to, const Rect* clip) {
    if (from >= to) return;
    int left = x + XOfOffset(measurer_, text, font, from), right = x + XOfOffset(measurer_, text, font, to);
    Rect area{left, line.y, std::max(1, right - left), line.height};
    if (clip) {
      int l = std::max(area.x, clip->x), r = std::min(area.Right(), clip->Right());
      int t = std::max(area.y, clip->y), b = std::min(area.Bottom(), clip->Bottom());
      if (l >= r || t >= b) return;
      area = Rect{l, t, r - l, b - t};
    }
    Fill(area, state_.highlight);
    Text(x, baseline, text, font, state_.highlightText, &area);
  }

  void PaintControl(const LayoutFragment& fragment) {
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
    it.color = fragment.control == ControlKind::Button ? Color{221, 221, 221, 255} : Color{255, 255, 255, 255};
    Add(std::move(it));
    Rect content{fragment.rect.x + kControlInset, fragment.rect.y + kControlInset,
                 fragment.rect.width - 2 * kControlInset, fragment.rect.height - 2 * kControlInset};
    int lh = std::max(1, measurer_.LineHeight(fragment.font)), asc = measurer_.Ascent(fragment.font);
    Color textColor{0, 0, 0, 255};
    switch (fragment.control) {
      case ControlKind::TextField:
      case ControlKind::Password: {
        std::string text = ControlText(*n);
        if (fragment.control == ControlKind::Password) {
          size_t count = Utf8Length(text);
          text.clear();
          for (size_t i = 0; i < count; ++i) text += "\u2022";
        }
        int x = content.x - (focused ? state_.controlScrollX : 0);
        int top = content.y + (content.height - lh) / 2;
        Text(x, top + asc, text, fragment.font, textColor, &content);
        if (focused)
          Highlight(text, fragment.font, x, top + asc, Rect{x, top, 0, lh}, state_.controlSelectionStart,
                    state_.controlSelectionEnd, &content);
        break;
      }
      case ControlKind::TextArea: {
        std::string text = ControlText(*n);
        int y = content.y - (focused ? state_.controlScrollY : 0);
        size_t i = 0, lineStart = 0;  // lineStart: the line's first code point
        while (i <= text.size()) {
          size_t nl = text.find('\n', i);
          if (nl == std::string::npos) nl = text.size();
          std::string line = text.substr(i, nl - i);
          size_t lineLength = Utf8Length(line);
          if (y + lh > content.y && y < content.Bottom()) {
            Text(content.x, y + asc, line, fragment.font, textColor, &content);
            if (focused && state_.controlSelectionEnd > lineStart && state_.controlSelectionStart <= lineStart + lineLength) {
              size_t from = std::max(state_.controlSelectionStart, lineStart) - lineStart;
              size_t to = std::min(state_.controlSelectionEnd, lineStart + lineLength) - lineStart;
              Highlight(line, fragment.font, content.x, y + asc, Rect{content.x, y, 0, lh}, from, to, &content);
            }
          }
          y += lh;
          i = nl + 1;
          lineStart += lineLength + 1;
          if (y >= content.Bottom()) break;
        }
        break;
      }
      case ControlKind::Button:
      case ControlKind::Select: {
        std::string label = ControlText(*n);
        int w = measurer_.Width(label, fragment.font);
        int x = fragment.control == ControlKind::Button ? fragment.rect.x + (fragment.rect.width - w) / 2
                                                        : content.x + 1;
        Text(x, content.y + (content.height - lh) / 2 + asc, std::move(label), fragment.font, textColor, &content);
        if (focused && fragment.control == ControlKind::Button)
          Fill(Rect{fragment.rect.x + 2, fragment.rect.y + 2, fragment.rect.width - 4, fragment.rect.height - 4},
               textColor, DisplayItem::Kind::FocusRing);
        break;
      }
      default:
        break;
    }
  }

  DisplayList out;

 private:
  const LayoutResult& layout_;
  const PaintState& state_;
  TextMeasurer& measurer_;
  Rect visible_;
  int dy_;
};

}  // namespace

DisplayList BuildDisplayList(const LayoutResult& layout, const PaintState& state, TextMeasurer& measurer) {
  Rect all{0, 0, std::max(layout.contentWidth, 1), std::max({layout.contentHeight, layout.viewportHeight, 1})};
  DisplayListBuilder builder(layout, state, measurer, all, 0);
  builder.Fill(all, layout.canvas);
  builder.Run();
  return std::move(builder.out);
}

DisplayList BuildViewportDisplayList(const LayoutResult& layout, const PaintState& state,
                                     TextMeasurer& measurer, int scrollY, const Rect* area) {
  int vw = std::max(layout.viewportWidth, 1), vh = std::max(layout.viewportHeight, 1);
  Rect shown{0, 0, vw, vh};
  if (area) {
    int left = std::max(area->x, 0), top = std::max(area->y, 0);
    int right = std::min(area->Right(), vw), bottom = std::min(area->Bottom(), vh);
    shown = Rect{left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
  }
  // The scroll bar covers what lies under it: the page is not built there.
  Rect page = shown;
  if (layout.scrollBar) page.width = std::max(0, std::min(shown.Right(), vw - kScrollBarWidth) - shown.x);
  Rect visible{page.x, page.y + scrollY, page.width, page.height};
  DisplayListBuilder builder(layout, state, measurer, visible, scrollY);
  builder.Fill(Rect{shown.x, shown.y + scrollY, shown.width, shown.height}, layout.canvas);
  builder.Run();
  Rect track, thumb;
  ScrollBarGeometry(layout, scrollY, &track, &thumb);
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
