// Images and form controls as atomic pieces of a line: their sizes from
// their content (a decoded picture, a control's text and its size, cols and
// rows) and from CSS, with borders and padding. A control keeps its own look
// (a 1px frame with its text inset) unless the page gives it a border or a
// background. Part of LayoutBuilder (layout_builder.h).
#include <algorithm>

#include "layout_builder.h"

namespace standin {

namespace {

constexpr Color kControlFrame{118, 118, 118, 255};

// A control's border and padding: the page's where it gives them, else the
// control's own (a 1px frame; its text 2px inside that, a select's 1px
// above and below, a button's label further in). Check boxes and radio
// buttons have none: they are drawn whole.
void ControlEdges(const ComputedStyle& style, ControlKind kind, int border[4], int padding[4]) {
  static constexpr int kButtonPadding[4] = {kControlInset + 1, kControlInset + 4, kControlInset, kControlInset + 4};
  static constexpr int kSelectPadding[4] = {kControlInset - 2, kControlInset - 1, kControlInset - 2, kControlInset - 1};
  const bool whole = kind == ControlKind::CheckBox || kind == ControlKind::Radio;
  for (int side = 0; side < 4; ++side) {
    if (whole || !style.authorBorder) border[side] = whole ? 0 : 1;
    if (whole || !style.authorPadding)
      padding[side] = whole                          ? 0
                      : kind == ControlKind::Button ? kButtonPadding[side]
                      : kind == ControlKind::Select ? kSelectPadding[side]
                                                    : kControlInset - 1;
  }
}

// A positive number attribute (size, cols, rows), at most 1000; fallback
// when it is absent, not a number or 0.
int CountAttribute(const Node& element, std::string_view name, int fallback) {
  const int value = IntegerAttr(element, name, 1000);
  return value > 0 ? value : fallback;
}

}  // namespace

// An image or a form control as one piece of a line: its margin box, where
// its border box and content sit in that, and its baseline.
void LayoutBuilder::AtomicFor(const Node& element, const ComputedStyle& style, const InlineState& state, int available,
                              Item* item) {
  FontSpec font = style.Font();
  font.underline = false;
  const FontMetrics& metrics = MetricsOf(font);
  const float opacity = state.opacity * style.opacity;
  item->kind = Item::Atomic;
  item->font = font;
  item->color = WithOpacity(style.color, opacity);
  item->node = &element;
  item->link = state.link;
  item->visible = style.visible;
  item->verticalAlign = style.verticalAlign;
  item->raise = state.raise;
  item->dx = state.dx;
  item->dy = state.dy;
  item->layer = state.layer;
  item->clip = clip_;
  const bool image = element.IsElement("img");
  ControlKind kind = ControlKind::TextField;
  if (!image) ControlKindOf(element, &kind);
  int border[4], padding[4];
  for (int side = 0; side < 4; ++side) {
    border[side] = style.borderWidth[side];
    padding[side] = std::max(0, style.padding[side].Resolve(available));
  }
  if (!image) ControlEdges(style, kind, border, padding);
  const int horizontal = border[1] + border[3] + padding[1] + padding[3];
  const int vertical = border[0] + border[2] + padding[0] + padding[2];
  int cssWidth = style.width.IsAuto() ? -1 : std::max(0, style.width.Resolve(available));
  int cssHeight = style.height.IsAuto() || style.height.IsPercent() ? -1 : std::max(0, style.height.Resolve(0));
  if (style.boxSizing == BoxSizing::BorderBox) {
    if (cssWidth >= 0) cssWidth = std::max(0, cssWidth - horizontal);
    if (cssHeight >= 0) cssHeight = std::max(0, cssHeight - vertical);
  }
  int width = 0, height = 0;
  int ascent = -1;  // from the content box's top; -1: the bottom of the margin box
  if (image) {
    item->fragmentKind = LayoutFragment::Kind::Image;
    const std::string* alt = element.Attribute("alt");
    item->text = alt ? result_.text.Add(CollapseWhitespace(*alt)) : std::string_view();
    ImageInfo info = images_ ? images_->Find(element) : ImageInfo{};
    if (info.state == ImageInfo::State::Ready && info.width > 0 && info.height > 0) {
      item->image = info.handle;
      if (cssWidth < 0 && cssHeight < 0) width = info.width, height = info.height;
      else if (cssWidth < 0) height = cssHeight, width = int(int64_t(cssHeight) * info.width / info.height);
      else if (cssHeight < 0) width = cssWidth, height = int(int64_t(cssWidth) * info.height / info.width);
      else width = cssWidth, height = cssHeight;
    } else {
      // No picture (yet): the size given, else room for the alt text (nothing while it loads).
      bool loading = info.state == ImageInfo::State::Loading;
      int altWidth = item->text.empty() ? 0 : WidthOf(item->text, font) + 4;
      int naturalWidth = loading ? 0 : 16 + altWidth;
      int naturalHeight = loading ? 0 : item->text.empty() ? 16 : std::max(16, metrics.lineHeight + 4);
      width = cssWidth >= 0 ? cssWidth : naturalWidth;
      height = cssHeight >= 0 ? cssHeight : naturalHeight;
    }
    if (!style.maxWidth.IsNone()) {
      int maxWidth = style.maxWidth.Resolve(available);
      if (width > maxWidth) {
        if (cssHeight < 0 && width > 0) height = int(int64_t(height) * maxWidth / width);
        width = maxWidth;
      }
    }
    if (!style.maxHeight.IsNone() && !style.maxHeight.IsPercent()) {
      int maxHeight = style.maxHeight.Resolve(0);
      if (height > maxHeight) {
        if (cssWidth < 0 && height > 0) width = int(int64_t(width) * maxHeight / height);
        height = maxHeight;
      }
    }
    width = std::max({0, width, style.minWidth.Resolve(available)});
    height = std::max({0, height, style.minHeight.IsPercent() ? 0 : style.minHeight.Resolve(0)});
  } else {
    item->fragmentKind = LayoutFragment::Kind::Control;
    item->control = kind;
    // Text fields and textareas are as wide as size (cols) average
    // characters; a text field has room for one of the widest besides, a
    // textarea for a scroll bar, as browsers give them.
    int charWidth = 0, widestChar = 0;
    measurer_.CharWidths(font, &charWidth, &widestChar);
    charWidth = std::max(1, charWidth);
    height = metrics.lineHeight;
    switch (kind) {
      case ControlKind::TextField:
      case ControlKind::Password:
        width = CountAttribute(element, "size", 20) * charWidth + std::max(0, widestChar - charWidth);
        break;
      case ControlKind::TextArea:
        width = CountAttribute(element, "cols", 20) * charWidth + kScrollBarWidth;
        height = CountAttribute(element, "rows", 2) * metrics.lineHeight;
        break;
      case ControlKind::Button:
        width = WidthOf(ControlText(element), font);
        break;
      case ControlKind::Select: {
        // As wide as its widest option where the drop-down list shows it (an
        // option in an optgroup four spaces in, under the group's label),
        // with room for the arrow.
        int widest = 0;
        const int groupIndent = WidthOf("    ", font);
        for (const Node* option : SelectOptions(element)) {
          const int indent = option->parent->IsElement("optgroup") ? groupIndent : 0;
          widest = std::max(widest, WidthOf(OptionLabel(*option), font) + indent);
        }
        width = widest + kSelectArrowRoom;
        break;
      }
      case ControlKind::CheckBox:
      case ControlKind::Radio:
        width = height = 13;
        break;
    }
    if (style.width.unit == Length::Unit::Px || (style.width.IsPercent() && available > 0)) width = cssWidth;
    if (style.height.unit == Length::Unit::Px) height = cssHeight;
    // Then min- and max-width and height, as for any box (max first, min wins).
    const int widthEdges = style.boxSizing == BoxSizing::BorderBox ? horizontal : 0;
    const int heightEdges = style.boxSizing == BoxSizing::BorderBox ? vertical : 0;
    if (!style.maxWidth.IsNone() && (!style.maxWidth.IsPercent() || available > 0))
      width = std::min(width, style.maxWidth.Resolve(available) - widthEdges);
    if (!style.maxHeight.IsNone() && !style.maxHeight.IsPercent())
      height = std::min(height, style.maxHeight.Resolve(0) - heightEdges);
    width = std::max({0, width, style.minWidth.Resolve(available) - widthEdges});
    height = std::max({0, height, style.minHeight.IsPercent() ? 0 : style.minHeight.Resolve(0) - heightEdges});
    // One line of text in the middle of the content box, on the line's
    // baseline; a check box sits on it with its bottom edge a little below.
    if (kind == ControlKind::CheckBox || kind == ControlKind::Radio) ascent = height - 1;
    else if (kind != ControlKind::TextArea) ascent = (height - metrics.lineHeight) / 2 + metrics.ascent;
    item->controlStyled = kind != ControlKind::CheckBox && kind != ControlKind::Radio &&
                          (style.authorBorder || style.authorBackground);
  }
  int marginLeft = style.margin[3].Resolve(available), marginRight = style.margin[1].Resolve(available);
  int marginTop = style.margin[0].Resolve(available), marginBottom = style.margin[2].Resolve(available);
  item->contentLeft = border[3] + padding[3];
  item->contentTop = border[0] + padding[0];
  item->contentWidth = width;
  item->contentHeight = height;
  item->boxWidth = width + horizontal;
  item->boxHeight = height + vertical;
  item->marginLeft = marginLeft;
  item->marginTop = marginTop;
  item->width = std::max(0, marginLeft + item->boxWidth + marginRight);
  item->height = std::max(0, marginTop + item->boxHeight + marginBottom);
  item->ascent = ascent >= 0 ? marginTop + item->contentTop + ascent : item->height;
  item->borders = -1;
  item->background = Color{0, 0, 0, 0};
  if (image || item->controlStyled) {
    // A control the page gives a border but no background keeps its own fill.
    const Color fill = image || style.authorBackground ? style.background
                       : kind == ControlKind::Button  ? kButtonFill
                                                      : kControlFill;
    if (style.visible) item->background = WithOpacity(fill, opacity);
    if (image || style.authorBorder) {
      item->borders = AddBorders(style, element, opacity);
    } else {  // the page's background inside the control's own frame
      ComputedStyle framed = style;
      for (int side = 0; side < 4; ++side) {
        framed.borderWidth[side] = 1;
        framed.borderStyle[side] = BorderStyle::Solid;
        framed.borderColor[side] = kControlFrame;
      }
      item->borders = AddBorders(framed, element, opacity);
    }
  }
}

}  // namespace standin
