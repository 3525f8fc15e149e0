// Layout of blocks and the entry points; see layout.h. Floats, positioned
// boxes and the paint order are in positioned_layout.cpp, inline content on
// lines in inline_layout.cpp, tables and intrinsic widths in table_layout.cpp,
// the result's band index and lookups in layout_result.cpp.
#include "layout.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "ascii.h"
#include "layout_builder.h"

namespace standin {

namespace {

// Table parts count as block level too, so a row or a cell met among ordinary children goes
// through PlaceBlock. InlineBlock falls to the default: LayOutChildren puts such a box on the line
// instead.
bool IsBlockLevel(Display display) {
  switch (display) {
    case Display::Block:
    case Display::ListItem:
    case Display::Table:
    case Display::TableRowGroup:
    case Display::TableRow:
    case Display::TableCell:
    case Display::TableCaption:
      return true;
    default:
      return false;
  }
}

// Whether the box holds its own floats and margins.
bool StartsFormattingContext(const ComputedStyle& style, const Node& element) {
  // LayoutBox gives a box that passes this test its own FloatContext and its own margin state, so
  // floats inside it cannot hang out and its children's margins do not collapse with its own.
  // PlaceBlock also fits such a box between the floats beside it.
  if (style.flex || style.display == Display::InlineBlock || style.display == Display::TableCell ||
      style.display == Display::TableCaption || style.display == Display::Table)
    return true;
  if (style.IsFloating() || style.IsOutOfFlow()) return true;
  // The overflow of html and body belongs to the viewport.
  return style.overflow != Overflow::Visible && !element.IsElement("body") && !element.IsElement("html");
}

// Takes the largest numeral that still fits, over and over. The table runs downwards and lists the
// subtractive pairs, so 1994 becomes m, cm, xc, iv. Zero, negative numbers and those from 4000 up
// are written in decimal.
std::string Roman(int number, bool upper) {
  static constexpr std::pair<int, const char*> kNumerals[] = {
      {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
      {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
  if (number <= 0 || number >= 4000) return std::to_string(number);
  std::string out;
  for (const auto& [value, numeral] : kNumerals)
    while (number >= value) {
      out += numeral;
      number -= value;
    }
  return upper ? AsciiUpper(out) : out;
}

// Counts in base 26 without a zero digit, which is why the number is lowered by one before each
// digit is taken. 28 becomes 27: 27 % 26 gives b and 27 / 26 leaves 1, which becomes 0 and gives
// a, so the text is "ab". 26 is "z" and 27 is "aa".
std::string Alphabetic(int number, bool upper) {
  if (number <= 0) return std::to_string(number);
  std::string out;
  while (number > 0) {
    --number;
    out.insert(out.begin(), char((upper ? 'A' : 'a') + number % 26));
    number /= 26;
  }
  return out;
}

// The text of a list item's marker ("3. ", "c. ", "iv. "), empty for the shapes and none.
std::string MarkerText(ListStyle style, int number) {
  switch (style) {
    case ListStyle::Decimal: return std::to_string(number) + ". ";
    case ListStyle::DecimalLeadingZero:
      return (number >= 0 && number < 10 ? "0" : "") + std::to_string(number) + ". ";
    case ListStyle::LowerAlpha: return Alphabetic(number, false) + ". ";
    case ListStyle::UpperAlpha: return Alphabetic(number, true) + ". ";
    case ListStyle::LowerRoman: return Roman(number, false) + ". ";
    case ListStyle::UpperRoman: return Roman(number, true) + ". ";
    case ListStyle::LowerGreek: {
      if (number < 1 || number > 24) return std::to_string(number) + ". ";
      std::string out;
      // 17 gives U+03C1; 18 gives U+03C3, past the final sigma at U+03C2. The letters run from
      // U+03B1 to U+03C9, so each one takes exactly the two UTF-8 bytes built below.
      char32_t letter = U'\u03B1' + char32_t(number - 1) + (number > 17 ? 1 : 0);  // skips final sigma
      out += char(0xC0 | (letter >> 6));
      out += char(0x80 | (letter & 0x3F));
      return out + ". ";
    }
    case ListStyle::CjkDecimal: {
      static constexpr const char* kDigits[] = {"\u3007", "\u4E00", "\u4E8C", "\u4E09", "\u56DB",
                                                "\u4E94", "\u516D", "\u4E03", "\u516B", "\u4E5D"};
      // Negative numbers leave here because a minus sign would index outside kDigits. The others
      // are written digit by digit, without signs for tens or hundreds: 12 becomes the sign for 1
      // followed by the sign for 2.
      if (number < 0) return std::to_string(number) + "\u3001";
      std::string digits = std::to_string(number), out;
      for (char digit : digits) out += kDigits[digit - '0'];
      return out + "\u3001";
    }
    default: return {};
  }
}

bool IsShape(ListStyle style) {
  return style == ListStyle::Disc || style == ListStyle::Circle || style == ListStyle::Square;
}

// The content-box height a style gives, or -1 when it is auto (or a
// percentage of a height that is not known).
int SpecifiedHeight(const Length& height, int containingHeight, int verticalExtras, BoxSizing sizing) {
  // -1 and 0 mean different things to LayoutBox: -1 lets the content decide, while 0 is a known
  // height that percentages inside resolve against. With border-box sizing, a height of 100 and 30
  // of borders and padding leave 70 for the content.
  if (height.IsAuto() || height.IsNone() || (height.IsPercent() && containingHeight < 0)) return -1;
  int px = height.Resolve(containingHeight < 0 ? 0 : containingHeight);
  if (sizing == BoxSizing::BorderBox) px -= verticalExtras;
  return std::max(0, px);
}

}  // namespace

// Reads the leading digits and ignores what follows them: "12px" gives 12. A missing attribute, an
// empty one and one that starts with a sign all give -1, which callers take as "not given". The
// value is capped at maxValue after each digit, so a long run of digits cannot grow it without
// bound.
int IntegerAttr(const Node& element, std::string_view name, int maxValue) {
  const std::string* attribute = element.Attribute(name);
  if (!attribute) return -1;
  std::string_view text = TrimAscii(*attribute);
  long value = 0;
  size_t i = 0;
  while (i < text.size() && IsAsciiDigit(text[i])) value = std::min<long>(value * 10 + (text[i++] - '0'), maxValue);
  return i == 0 ? -1 : int(value);
}

// ---- Marks, margins, clips, layers -------------------------------------------

Marks LayoutBuilder::Mark() const {
  // Two marks bound everything added between them, which lets a finished subtree be moved as a
  // whole. This holds as long as entries are appended and not reordered. Pending absolute boxes
  // are told apart by serial number, the rest by index.
  return Marks{result_.blocks.size(), result_.fragments.size(), result_.clips.size(), absoluteSerial_};
}

void LayoutBuilder::ShiftSince(const Marks& marks, int dx, int dy) { ShiftBetween(marks, Mark(), dx, dy); }

void LayoutBuilder::ShiftBetween(const Marks& from, const Marks& to, int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  for (size_t i = from.blocks; i < to.blocks; ++i) {
    result_.blocks[i].rect.x += dx;
    result_.blocks[i].rect.y += dy;
  }
  for (size_t i = from.fragments; i < to.fragments; ++i) {
    result_.fragments[i].rect.x += dx;
    result_.fragments[i].rect.y += dy;
    result_.fragments[i].baseline += dy;
  }
  // Clip 0 stands for "no clip", so entry 0 is left alone even when the range starts there.
  for (size_t i = std::max<size_t>(from.clips, 1); i < to.clips; ++i) {
    result_.clips[i].x += dx;
    result_.clips[i].y += dy;
  }
  // Out-of-flow boxes noted in the range are not laid out yet. Their static position has to move
  // with the content around it, or a box without offsets would land where its surroundings used to
  // be.
  for (PendingAbsolute& pending : absolutes_)
    if (pending.serial >= from.absolutes && pending.serial < to.absolutes) {
      pending.staticX += dx;
      pending.staticY += dy;
    }
}

// Places the margins waiting in the flow: the cursor moves past them, and the
// blocks whose top edge waited for them get it.
void LayoutBuilder::Resolve(Flow& flow) {
  // Clearing the state also empties the list of open blocks. LayoutBox relies on this: a block
  // whose index is still in the list after its children are done has had nothing placed inside it.
  MarginState& margins = *flow.margins;
  flow.y += margins.Collapsed();
  for (size_t index : margins.open) result_.blocks[index].rect.y = flow.y;
  margins = MarginState{};
}

uint16_t LayoutBuilder::AddClip(const Rect& rect) {
  // A nested clip is cut by the one in force, so a block or fragment needs to carry one index and
  // not a chain of them.
  Rect clipped = clip_ != 0 ? rect.Intersection(result_.clips[clip_]) : rect;
  // Clip indexes are 16 bits wide. When the table is full, the enclosing clip is handed back and
  // the box shares it.
  if (result_.clips.size() >= 0xFFFF) return clip_;
  result_.clips.push_back(clipped);
  return uint16_t(result_.clips.size() - 1);
}

// Returns an index into result_.borders, or -1 when there is nothing to record. A radius without
// any border width still gets a record, since the record is what carries the radius.
int LayoutBuilder::AddBorders(const ComputedStyle& style, const Node& element, float opacity) {
  BlockBorders borders;
  bool any = false;
  for (int side = 0; side < 4; ++side) {
    borders.width[side] = style.borderWidth[side];
    borders.style[side] = style.borderStyle[side];
    borders.color[side] = WithOpacity(style.borderColor[side], opacity);
    any = any || borders.width[side] > 0;
  }
  borders.radius = style.borderRadius;
  if ((!any && borders.radius == 0) || !style.visible) return -1;
  // The rule's own two tones, as browsers draw an unstyled <hr>.
  borders.rule = element.IsElement("hr") && style.borderStyle[0] == BorderStyle::Inset &&
                 style.borderColor[0] == Color{128, 128, 128, 255};
  // Boxes side by side (a table's cells) most often have the same borders: one record for them.
  if (!result_.borders.empty() && result_.borders.back() == borders) return int(result_.borders.size() - 1);
  result_.borders.push_back(borders);
  return int(result_.borders.size() - 1);
}

// ---- Children ------------------------------------------------------------------

// Lays out parent's children into the flow. Recursion is bounded: elements
// at kMaxLayoutDepth are not laid out.
void LayoutBuilder::LayOutChildren(Flow& flow, const Node& parent, const InlineState& state, int depth) {
  if (const ComputedStyle* before = styles_.Before(&parent)) LayOutGenerated(flow, parent, *before, state, depth);
  for (const auto& childPointer : parent.children) {
    // Set once the flow has passed the line given to StopBelow. LayoutPage then lays the page out
    // again at another width, so the remaining children and ::after would be wasted work.
    if (stopped_) return;
    const Node& child = *childPointer;
    if (child.type == Node::Type::Text) {
      AddText(flow, child.text, state);
      continue;
    }
    if (!child.IsElement()) continue;
    const ComputedStyle& style = styles_.Of(&child);
    if (style.display == Display::None) continue;
    if (child.IsElement("br")) {
      FinishLine(flow, true);
      // The line is finished before the clear is applied, so the text ahead of the break stays
      // beside the float and what follows goes below it. The cursor is moved down but not up.
      if (style.clear != Clear::None) {
        int floor = ClearY(flow, style.clear);
        if (floor > flow.y) flow.y = floor;
      }
      continue;
    }
    // The test comes after text and line breaks have been handled, so the deepest box that is laid
    // out still shows its own text.
    if (depth + 1 >= kMaxLayoutDepth) continue;
    // Tested before floating, as in CSS: an element that is both absolutely positioned and floated
    // is treated as positioned.
    if (style.IsOutOfFlow()) {
      NoteAbsolute(flow, child, style, state, depth + 1);
      continue;
    }
    if (style.IsFloating()) {
      PlaceFloat(flow, child, state, depth + 1);
      continue;
    }
    ControlKind kind;
    bool replaced = child.IsElement("img") || ControlKindOf(child, &kind);
    if (child.IsElement("input") && !replaced) continue;  // hidden
    // This comes before the replaced case on purpose: an image or a control with a block display
    // goes to PlaceBlock, which has its own branch for replaced elements.
    if (IsBlockLevel(style.display)) {
      PlaceBlock(flow, child, style, state, depth + 1);
      continue;
    }
    if (replaced) {
      Item item;
      AtomicFor(child, style, state, flow.width, &item);
      item.breakBefore = true;
      Commit(flow, std::move(item), style.whiteSpace == WhiteSpace::Pre || style.whiteSpace == WhiteSpace::NoWrap,
             true);
      continue;
    }
    if (style.display == Display::InlineBlock) {
      AddInlineBlock(flow, child, style, state, depth + 1);
      continue;
    }
    // The state is copied, so changes reach the element's descendants but not its siblings.
    // Opacity, offsets and raise build on the outer values, which is how nested inline elements
    // add up.
    InlineState inner = state;
    inner.style = &style;
    inner.element = &child;
    inner.opacity = state.opacity * style.opacity;
    // Without a background of its own the element keeps the outer one, so text in a plain span
    // inside a highlighted one is still highlighted.
    if (style.background.a && style.visible) inner.background = WithOpacity(style.background, inner.opacity);
    if (child.IsElement("a") && child.Attribute("href")) inner.link = &child;
    if (style.position == Position::Relative) {
      // Sides are numbered top, right, bottom, left. Left wins over right: with left auto and
      // right 10 the shift is -10. Top wins over bottom in the same way, and percentages there
      // resolve against 0 and so give no shift.
      inner.dx += style.offset[3].IsAuto() ? -style.offset[1].Resolve(flow.width) : style.offset[3].Resolve(flow.width);
      inner.dy += style.offset[0].IsAuto() ? -style.offset[2].Resolve(0) : style.offset[0].Resolve(0);
      inner.layer = AddLayer(LayoutLayer::Kind::Positioned, &child, style, false, state.layer);
    }
    // Its own padding and background reach above and below its text. Its
    // border goes round its text on each line, its sides where it starts
    // and ends, over its background (which the border's box paints there).
    const int paddingAbove = std::max(0, style.padding[0].Resolve(flow.width));
    const int paddingBelow = std::max(0, style.padding[2].Resolve(flow.width));
    if (style.background.a && style.visible) {
      inner.backgroundAbove = paddingAbove;
      inner.backgroundBelow = paddingBelow;
    }
    if (style.visible && (style.borderWidth[0] > 0 || style.borderWidth[1] > 0 || style.borderWidth[2] > 0 ||
                          style.borderWidth[3] > 0)) {
      inner.framed = &child;
      inner.frame = AddBorders(style, child, inner.opacity);
      inner.frameAbove = paddingAbove + style.borderWidth[0];
      inner.frameBelow = paddingBelow + style.borderWidth[2];
      inner.frameBackground = style.background.a ? inner.background : Color{0, 0, 0, 0};
    }
    // sub, super and the lengths move the whole inline box and what it holds.
    const int parentPx = state.style->fontSizePx;
    // The distances come from the parent's font size and not the element's own, which is often
    // smaller. With a parent of 15 px, sub goes down by 15 / 5 + 1 = 4 and super goes up by 15 / 3
    // + 1 = 6.
    switch (style.verticalAlign) {
      case VerticalAlign::Sub: inner.raise -= parentPx / 5 + 1; break;
      case VerticalAlign::Super: inner.raise += parentPx / 3 + 1; break;
      case VerticalAlign::Top:
      case VerticalAlign::Middle:
      case VerticalAlign::Bottom: inner.align = style.verticalAlign; break;
      case VerticalAlign::Length: {
        // A percentage here is of the element's own line height, so that has to be worked out
        // first. A line height of 1.5 at 16 px is 24, and a vertical-align of 50% then raises the
        // box by 12.
        int lineHeight = style.lineHeight.kind == LineHeight::Kind::Normal ? MetricsOf(style.Font()).lineHeight
                         : style.lineHeight.kind == LineHeight::Kind::Number
                             ? int(style.lineHeight.value * float(style.fontSizePx))
                             : int(style.lineHeight.value);
        inner.raise += style.verticalAlignLength.Resolve(lineHeight);
        break;
      }
      default: break;
    }
    // Its margin, border and padding on the left and the right are room on the line.
    const int startRoom = style.margin[3].Resolve(flow.width) + style.borderWidth[3] +
                          std::max(0, style.padding[3].Resolve(flow.width));
    const int endRoom = style.margin[1].Resolve(flow.width) + style.borderWidth[1] +
                        std::max(0, style.padding[1].Resolve(flow.width));
    // The room includes the margin, the padding figure only what lies inside the border's outer
    // edge. With a margin of 4, a border of 1 and a padding of 3, the edge takes 8 on the line,
    // and 4 of these belong to the framed part.
    const int startPadding = std::max(0, style.padding[3].Resolve(flow.width)) + style.borderWidth[3];
    const int endPadding = std::max(0, style.padding[1].Resolve(flow.width)) + style.borderWidth[1];
    if (startRoom > 0) AddInlineEdge(flow, inner, startRoom, startPadding, true);
    LayOutChildren(flow, child, inner, depth + 1);
    if (endRoom > 0) AddInlineEdge(flow, inner, endRoom, endPadding, false);
  }
  if (const ComputedStyle* after = styles_.After(&parent)) LayOutGenerated(flow, parent, *after, state, depth);
}

// ::before and ::after: their text as a block or on the line.
void LayoutBuilder::LayOutGenerated(Flow& flow, const Node& owner, const ComputedStyle& pseudo,
                                    const InlineState& state, int depth) {
  if (pseudo.IsOutOfFlow() || pseudo.IsFloating()) return;  // generated boxes out of flow: not modelled
  if (IsBlockLevel(pseudo.display)) {
    // The owner stands in as the element and the pseudo style is passed with it. The non-null
    // content pointer keeps PlaceBlock and LayoutBox from treating the box as an image, a control,
    // a list item or a table because of what its owner is.
    if (depth + 1 < kMaxLayoutDepth) PlaceBlock(flow, owner, pseudo, state, depth + 1, &pseudo.content);
    return;
  }
  InlineState inner = state;
  inner.style = &pseudo;
  if (pseudo.background.a && pseudo.visible) inner.background = pseudo.background;
  AddText(flow, result_.text.Add(pseudo.content), inner);
}

// ---- Blocks ----------------------------------------------------------------------

void LayoutBuilder::StartListItem(Flow& flow, const Node& element, const ComputedStyle& style, int contentX) {
  // There is one marker slot. If the marker of an earlier or enclosing item has not been put on a
  // line yet, it is emitted here at the cursor, or it would be lost when the slot is overwritten.
  if (marker_.active) EmitMarker(flow.y + MetricsOf(marker_.font).ascent);
  // A value attribute restarts the count for the items after it as well: value 5 makes the next
  // item 6, through the increment at the end. A result of -1 leaves the counter as it is.
  if (int value = IntegerAttr(element, "value", 1000000); value >= 0) flow.listCounter = value;
  marker_ = Marker{};
  // A marker outside an item that clips is clipped away, as in browsers.
  marker_.active = style.listStyle != ListStyle::None && style.visible &&
                   (style.listStyleInside || style.overflow == Overflow::Visible);
  marker_.listItem = &element;
  marker_.bullet = IsShape(style.listStyle) ? style.listStyle : ListStyle::None;
  marker_.text = MarkerText(style.listStyle, flow.listCounter);
  marker_.inside = style.listStyleInside;
  marker_.font = style.Font();
  marker_.font.underline = false;
  marker_.font.letterSpacing = 0;
  marker_.color = WithOpacity(style.color, style.opacity);
  marker_.contentX = contentX;
  marker_.clip = clip_;
  ++flow.listCounter;
}

void LayoutBuilder::PlaceBlock(Flow& flow, const Node& element, const ComputedStyle& style, const InlineState& state,
                               int depth, const std::string* generated) {
  FinishLine(flow, false);
  // Percentages in margins and padding resolve against the containing block's width, the vertical
  // ones included, as CSS has it.
  const int cbWidth = flow.width;
  int marginTop = style.margin[0].Resolve(cbWidth);
  // In quirks mode the first box in the body or in a table cell gives up its top margin when that
  // margin comes from the browser's default style. A margin set by the page is kept.
  if (styles_.quirks() && flow.bodyOrCell && !flow.anyInFlow && style.uaMarginTop) marginTop = 0;
  // Clearance: below the floats it clears, its own top margin given up.
  bool cleared = false;
  if (style.clear != Clear::None) {
    int floor = ClearY(flow, style.clear);
    MarginState hypothetical = *flow.margins;
    hypothetical.Add(marginTop);
    // The test uses the place the box would take with its margins collapsed. With the cursor at
    // 100, a top margin of 20 and floats ending at 150, 120 is too high, so the box starts at 150.
    // Had the floats ended at 110, clear would change nothing and the margin would collapse as
    // usual.
    if (floor > flow.y + hypothetical.Collapsed()) {
      Resolve(flow);
      flow.y = std::max(flow.y, floor);
      cleared = true;
    }
  }
  if (!cleared) flow.margins->Add(marginTop);

  ControlKind kind;
  if (!generated && (element.IsElement("img") || ControlKindOf(element, &kind))) {
    // A replaced element on its own: its box, margins around it.
    Item item;
    AtomicFor(element, style, state, cbWidth, &item);
    // A replaced box has no children whose margins could join in, so the waiting margins can be
    // placed at once.
    Resolve(flow);
    int x = flow.x;
    int marginLeft = item.marginLeft, marginRight = style.margin[1].Resolve(cbWidth);
    // The item's width and height include its margins, as a line needs them. They are taken off
    // again here because the fragment's rectangle is the border box.
    int boxWidth = item.width - marginLeft - marginRight;
    // With 600 of room and a box of 200, two auto margins move it by 200, to the middle. An auto
    // margin on the left alone pushes it to the right edge, less its right margin. A box wider
    // than its room is not moved left.
    if (style.margin[3].IsAuto() && style.margin[1].IsAuto()) x += std::max(0, (cbWidth - boxWidth) / 2);
    else if (style.margin[3].IsAuto()) x += std::max(0, cbWidth - boxWidth - marginRight);
    else x += marginLeft;
    LayoutFragment fragment = Fragment(item.fragmentKind, Rect{x, flow.y, boxWidth, item.height - item.marginTop -
                                                                                         style.margin[2].Resolve(cbWidth)},
                                       flow.y + item.ascent, item);
    fragment.control = item.control;
    fragment.image = item.image;
    // A hidden element adds no fragment, but the cursor still moves past the room it takes.
    if (item.visible) result_.fragments.push_back(std::move(fragment));
    flow.y += item.height - item.marginTop - style.margin[2].Resolve(cbWidth);
    flow.margins->Add(style.margin[2].Resolve(cbWidth));
    flow.anyInFlow = true;
    flow.uaBottomMargin = false;
    return;
  }

  // A box that starts a formatting context stays clear of the floats beside it.
  int x = flow.x, width = flow.width;
  if (StartsFormattingContext(style, element) && flow.floats && !flow.floats->floats.empty()) {
    // The waiting margins are not placed yet, so the top edge is worked out ahead from what they
    // would collapse to. Only the room and the left edge change for the box: its percentages still
    // resolve against flow.width.
    int top = flow.y + flow.margins->Collapsed();
    int left, right;
    FloatRoom(flow, top, 1, &left, &right);
    x = left;
    width = right - left;
  }
  if (style.display == Display::ListItem && !generated) {
    int contentX = x + style.margin[3].Resolve(cbWidth) + style.borderWidth[3] + style.padding[3].Resolve(cbWidth);
    // The marker is set up before the box is laid out so that the first line inside can take it.
    StartListItem(flow, element, style, contentX);
    marker_.layer = state.layer;
  }
  Marks marks = Mark();
  LayoutBox(flow, element, style, state, x, width, depth, generated);
  // If the marker is still waiting and still belongs to this item, no line took it, so it is
  // placed at the height of a first line. LayoutBox sets lastBoxTop_ after its children are done,
  // so the value is this box's and not a nested one's.
  if (marker_.active && marker_.listItem == &element && !marker_.inside)
    EmitMarker(lastBoxTop_ + style.borderWidth[0] + style.padding[0].Resolve(cbWidth) + MetricsOf(marker_.font).ascent);
  if (style.position == Position::Relative) {
    int dx = style.offset[3].IsAuto() ? -style.offset[1].Resolve(cbWidth) : style.offset[3].Resolve(cbWidth);
    int dy = style.offset[0].IsAuto() ? -style.offset[2].Resolve(0) : style.offset[0].Resolve(0);
    // A relative offset moves what was added since the mark, but not the flow's cursor: the boxes
    // that follow stay where they would be without it.
    ShiftSince(marks, dx, dy);
  }
  flow.anyInFlow = true;
  flow.uaBottomMargin = style.uaMarginBottom;
}

// Lays out a block's border box in the flow at x, `available` wide (its
// margins inside that): the margins above it are placed or carried, the box
// and its content laid out, and the flow's cursor left at its bottom edge
// with its bottom margin waiting. Returns the border box's height.
int LayoutBuilder::LayoutBox(Flow& flow, const Node& element, const ComputedStyle& style, const InlineState& state,
                             int x, int available, int depth, const std::string* generated) {
  const int cbWidth = flow.width;
  int border[4], padding[4];
  for (int side = 0; side < 4; ++side) {
    border[side] = style.borderWidth[side];
    padding[side] = std::max(0, style.padding[side].Resolve(cbWidth));
  }
  const int horizontal = border[1] + border[3] + padding[1] + padding[3];
  const int vertical = border[0] + border[2] + padding[0] + padding[2];
  int marginLeft = style.margin[3].Resolve(cbWidth), marginRight = style.margin[1].Resolve(cbWidth);
  const bool table = style.display == Display::Table && !generated;

  int contentWidth;
  // A table's own width does not count as sized here. LayoutTable gets the available width, works
  // out the columns and reports the real width, and the box is corrected afterwards.
  bool sized = !style.width.IsAuto() && !table;
  if (sized) {
    contentWidth = style.width.Resolve(cbWidth);
    if (style.boxSizing == BoxSizing::BorderBox) contentWidth -= horizontal;
  } else {
    contentWidth = available - marginLeft - marginRight - horizontal;
  }
  if (!style.maxWidth.IsNone()) {
    int maxWidth = style.maxWidth.Resolve(cbWidth) - (style.boxSizing == BoxSizing::BorderBox ? horizontal : 0);
    // A limit that takes effect makes the box sized, so auto margins can centre it: with 800
    // available and a max-width of 600, 200 are left and the left margin becomes 100.
    if (contentWidth > maxWidth) contentWidth = maxWidth, sized = true;
  }
  // The minimum is applied after the maximum, so it wins when the two contradict each other.
  if (!style.minWidth.IsAuto()) {
    int minWidth = style.minWidth.Resolve(cbWidth) - (style.boxSizing == BoxSizing::BorderBox ? horizontal : 0);
    contentWidth = std::max(contentWidth, minWidth);
  }
  contentWidth = std::max(0, contentWidth);
  int boxWidth = contentWidth + horizontal;
  // Auto margins share what is left of a box narrower than its room.
  if (sized && !table) {
    int rest = available - boxWidth;
    if (style.margin[3].IsAuto() && style.margin[1].IsAuto()) marginLeft = std::max(0, rest / 2);
    else if (style.margin[3].IsAuto()) marginLeft = rest - marginRight;
  }

  uint16_t layer = state.layer;
  if (style.position == Position::Relative) layer = AddLayer(LayoutLayer::Kind::Positioned, &element, style, false, layer);
  // Kept as an index, since the vector grows while descendants add their blocks and a reference
  // taken now could dangle. The block goes in before its content with a height of 0; the real
  // height is filled in at the end.
  size_t index = result_.blocks.size();
  LayoutBlock block;
  block.node = &element;
  block.rect = Rect{x + marginLeft, flow.y, boxWidth, 0};
  const float opacity = state.opacity * style.opacity;
  block.background = style.visible ? WithOpacity(style.background, opacity) : Color{0, 0, 0, 0};
  block.borders = AddBorders(style, element, opacity);
  block.layer = layer;
  block.clip = clip_;
  result_.blocks.push_back(block);
  // Taken after the box's own block was added, so shifting by this mark moves the content and
  // leaves the box itself alone.
  const Marks inside = Mark();

  const bool newContext = StartsFormattingContext(style, element) || &flow == rootFlow_ || contextFor_ == &element;
  // contextFor_ and forcedHeightFor_ are requests for one element. Each is cleared as soon as it
  // has been looked at, so the boxes inside cannot pick it up.
  contextFor_ = nullptr;
  const bool topSeparated = newContext || border[0] > 0 || padding[0] > 0;
  MarginState ownMargins;
  FloatContext ownFloats;
  Flow child;
  // The item buffer is borrowed and goes back after FinishLine(child) below. Giving it back
  // earlier would take away the items of the last line.
  child.items = spareLines_.Take();
  child.x = x + marginLeft + border[3] + padding[3];
  child.width = contentWidth;
  child.style = &style;
  child.element = &element;
  child.floats = newContext ? &ownFloats : flow.floats;
  child.bodyOrCell = element.IsElement("body") || style.display == Display::TableCell;
  if (topSeparated) {
    // Something separates the box's top edge from its content, so the margins above are final now.
    // The children start with a margin state of their own.
    Resolve(flow);
    result_.blocks[index].rect.y = flow.y;
    child.margins = &ownMargins;
    child.y = flow.y + border[0] + padding[0];
  } else {
    // The box and its first child share one margin state, so their top margins collapse together:
    // 10 on the box and 30 on the child give 30, not 40. The box's top edge stays open until
    // Resolve reaches it through this list.
    flow.margins->open.push_back(index);
    child.margins = flow.margins;
    child.y = flow.y;
  }
  // A forced height is that of the border box, so borders and padding come off. It takes the place
  // of the style's own height.
  int specifiedHeight = forcedHeightFor_ == &element ? std::max(0, forcedHeight_ - vertical)
                                                      : SpecifiedHeight(style.height, flow.definiteHeight, vertical,
                                                                        style.boxSizing);
  forcedHeightFor_ = nullptr;
  child.definiteHeight = specifiedHeight;
  // Quirks mode: inside a box of auto height a percentage height is of the
  // nearest ancestor's known one (the viewport's at the top), body's being
  // the viewport less its margins.
  if (specifiedHeight < 0 && styles_.quirks() && flow.definiteHeight >= 0) {
    child.definiteHeight = flow.definiteHeight;
    // With a viewport of 600, margins of 8 above and below and no border or padding, percentage
    // heights inside the body resolve against 584.
    if (element.IsElement("body"))
      child.definiteHeight = std::max(0, flow.definiteHeight - vertical - style.margin[0].Resolve(cbWidth) -
                                             style.margin[2].Resolve(cbWidth));
  }

  const uint16_t savedClip = clip_;
  uint16_t ownClip = 0;
  if (style.overflow != Overflow::Visible && newContext && !element.IsElement("body") && !element.IsElement("html")) {
    ownClip = AddClip(Rect{block.rect.x + border[3], child.y - padding[0], boxWidth - border[1] - border[3], 0});
    clip_ = ownClip;
  }
  const bool containing = style.IsPositioned();
  // Each box gets a new serial number, by which LayOutAbsolutes is told whose pending boxes to
  // place. Run passes 0 for those that belong to the page.
  const unsigned boxId = ++boxSerial_;
  if (containing) containingBlocks_.push_back({boxId, clip_});

  InlineState inner{&style, &element, state.link, Color{0, 0, 0, 0}, 0, 0, 0, layer};
  // The enclosing link, opacity and layer carry over into the block's content. An inline
  // background around the block does not.
  inner.opacity = opacity;
  if (element.IsElement("a") && element.Attribute("href")) inner.link = &element;
  int tableWidth = 0;
  if (table) {
    Resolve(child);
    int height =
        LayoutTable(child, element, style, inner, child.x, child.y, contentWidth, specifiedHeight, depth, &tableWidth);
    child.y += height;
  } else if (generated) {
    AddText(child, result_.text.Add(*generated), inner);
  } else if (IsFrameElement(element)) {
    // A frame's document is painted in its box by the platform; its element's text is no content.
  } else {
    if (element.IsElement("ol")) {
      int start = IntegerAttr(element, "start", 1000000);
      // Start values from 0 up are used as given; a missing or unreadable one makes the list begin
      // at 1.
      child.listCounter = start >= 0 ? start : 1;
    }
    if (style.flex) LayOutFlex(child, element, style, inner, depth);
    else LayOutChildren(child, element, inner, depth);
  }
  FinishLine(child, false);
  spareLines_.Give(child.items);
  // The counterpart of the top margin rule in PlaceBlock: a default bottom margin of the last box
  // in the body or a cell is dropped. The amounts are cleared but the open list is kept, as blocks
  // in it still need their top edge.
  if (styles_.quirks() && child.bodyOrCell && child.uaBottomMargin) child.margins->positive = child.margins->negative = 0;
  if (ownClip && style.textOverflowEllipsis)
    Ellipsize(inside.fragments, block.rect.x + boxWidth - border[1] - padding[1], block.rect.x + boxWidth - border[1]);

  // The bottom edge.
  const bool stillOpen =
      !topSeparated && std::find(flow.margins->open.begin(), flow.margins->open.end(), index) != flow.margins->open.end();
  int minHeight = style.minHeight.IsAuto() ? 0 : SpecifiedHeight(style.minHeight, flow.definiteHeight, vertical, style.boxSizing);
  const bool bottomSeparated = newContext || border[2] > 0 || padding[2] > 0 || specifiedHeight >= 0 || minHeight > 0;
  const int marginBottom = style.margin[2].Resolve(cbWidth);
  // A positioned box must not leave by this path even when empty: its entry in containingBlocks_
  // has to be popped and its absolute boxes placed. A clip of its own cannot be lost here, because
  // a clipping box starts a context and so is not open.
  if (stillOpen && !bottomSeparated && !containing) {
    // Nothing inside took room: the box's margins collapse through it; its
    // top edge is placed with them.
    flow.margins->Add(marginBottom);
    clip_ = savedClip;
    lastBoxTop_ = flow.y + flow.margins->Collapsed();
    lastBoxBaseline_ = child.lastBaseline;
    return 0;
  }
  // With a border, padding, a known height or a new context at the bottom, the last child's bottom
  // margin stays inside and counts towards the content. Otherwise it stays waiting and collapses
  // with this box's own bottom margin.
  if (stillOpen || bottomSeparated) Resolve(child);
  int contentBottom = child.y;
  // If the top was separated, the children used their own margin state, and what is left of it has
  // to be handed to the outer flow. If not, both already share one state and nothing needs moving.
  if (!bottomSeparated && child.margins != flow.margins) *flow.margins = std::move(*child.margins);  // carried out
  // A box grows around floats only when they are its own. Without a new context they belong to an
  // outer box and may reach below this one.
  if (newContext)
    for (const FloatBox& f : ownFloats.floats) contentBottom = std::max(contentBottom, f.box.Bottom());
  const int top = result_.blocks[index].rect.y;
  const int contentTop = top + border[0] + padding[0];
  int contentHeight = specifiedHeight >= 0 ? specifiedHeight : contentBottom - contentTop;
  if (!style.maxHeight.IsNone()) {
    // A percentage of an unknown height comes back as -1 and sets no limit.
    int maxHeight = SpecifiedHeight(style.maxHeight, flow.definiteHeight, vertical, style.boxSizing);
    if (maxHeight >= 0) contentHeight = std::min(contentHeight, maxHeight);
  }
  // The minimum wins over both the maximum and a specified height: a height of 50 with a minimum
  // of 80 gives 80.
  contentHeight = std::max({0, contentHeight, minHeight});
  const int height = vertical + contentHeight;
  LayoutBlock& placed = result_.blocks[index];
  placed.rect.height = height;
  if (table) {
    // A table is as wide as its columns; auto margins centre it.
    placed.rect.width = tableWidth + horizontal;
    int dx = 0;
    if (style.margin[3].IsAuto() && style.margin[1].IsAuto()) dx = std::max(0, (available - placed.rect.width) / 2);
    else if (style.margin[3].IsAuto()) dx = std::max(0, available - placed.rect.width - marginRight);
    // The content was laid out before the table's width was known, so it is moved along with the
    // box.
    if (dx > 0) {
      placed.rect.x += dx;
      ShiftSince(inside, dx, 0);
    }
  }
  if (ownClip) result_.clips[ownClip].height = std::max(0, height - border[0] - border[2]);
  if (ownClip && clip_ == ownClip) result_.clips[ownClip].y = top + border[0];
  clip_ = savedClip;
  const Rect paddingBox{placed.rect.x + border[3], top + border[0], placed.rect.width - border[1] - border[3],
                        height - border[0] - border[2]};
  if (containing) {
    containingBlocks_.pop_back();
    // Absolute boxes wait until now because their offsets are measured from the padding box, whose
    // height depends on the content.
    LayOutAbsolutes(boxId, paddingBox);
  }
  // The comparison fails when AddClip handed back the enclosing clip because its table was full;
  // such a box is not noted.
  if (ownClip && clip_ != ownClip) NoteScrollBox(element, style, inside, ownClip, paddingBox, contentBottom, padding);
  flow.y = top + height;
  NoteBottom(flow.y);
  flow.margins->Add(marginBottom);
  lastBoxTop_ = top;
  // A box that clips does not offer its last line as a baseline; -1 marks that.
  lastBoxBaseline_ = style.overflow == Overflow::Visible ? child.lastBaseline : -1;
  return height;
}

// ---- The whole page --------------------------------------------------------------

void LayoutBuilder::Run(const Node& root, int width) {
  viewportWidth_ = width;
  ComputedStyle rootStyle;
  MarginState margins;
  FloatContext floats;
  Flow flow;
  flow.width = width;
  flow.margins = &margins;
  flow.floats = &floats;
  flow.style = &rootStyle;
  flow.element = &root;
  // Without a viewport height, percentage heights at the top have nothing to resolve against, so
  // the height is marked unknown with -1.
  flow.definiteHeight = viewportHeight_ > 0 ? viewportHeight_ : -1;
  // LayoutBox compares its flow with this pointer to make the outermost boxes start a formatting
  // context. It points to a local variable and is therefore cleared before the function ends.
  rootFlow_ = &flow;
  InlineState state{&rootStyle, &root, nullptr, Color{0, 0, 0, 0}, 0, 0, 0, 0};
  if (root.IsElement()) {
    const ComputedStyle& style = styles_.Of(&root);
    if (style.display != Display::None) PlaceBlock(flow, root, style, state, 0);
  } else {
    LayOutChildren(flow, root, state, 0);
  }
  FinishLine(flow, false);
  Resolve(flow);
  int bottom = flow.y;
  // Floats do not move the cursor, so a float longer than the text beside it has to be counted
  // separately.
  for (const FloatBox& f : floats.floats) bottom = std::max(bottom, f.box.Bottom());
  rootFlow_ = nullptr;
  // What no positioned ancestor holds is placed against the page's first screen.
  Rect initial{0, 0, width, viewportHeight_ > 0 ? viewportHeight_ : std::max(bottom, 0)};
  LayOutAbsolutes(0, initial);
  Finish(root, width, bottom);
}

void LayoutBuilder::Finish(const Node& root, int width, int flowBottom) {
  // What can be scrolled to: everything but the fixed boxes and what an
  // overflow clip hides.
  int bottom = flowBottom, right = width;
  // A box inside a clip counts only as far as the clip shows it: one ending at 900 in a clip
  // ending at 300 makes the page reach to 300.
  auto reach = [&](const Rect& rect, uint16_t layer, uint16_t clip) {
    if (result_.Fixed(layer)) return;
    const Rect* cut = clip ? &result_.clips[clip] : nullptr;
    bottom = std::max(bottom, cut ? std::min(rect.Bottom(), cut->Bottom()) : rect.Bottom());
    right = std::max(right, cut ? std::min(rect.Right(), cut->Right()) : rect.Right());
  };
  for (const auto& block : result_.blocks) reach(block.rect, block.layer, block.clip);
  for (const auto& fragment : result_.fragments) reach(fragment.rect, fragment.layer, fragment.clip);
  result_.contentHeight = std::max(0, bottom);
  result_.contentWidth = right;
  // This has to come before the loop below, which stores fragment indexes in result_.controls.
  // Reordering the fragments afterwards would leave those indexes on the wrong ones.
  SortIntoPaintOrder();

  // Controls by element, and the focus order: links, enabled controls and
  // frames that were laid out, in document order.
  auto tabbable = [](const Node& node) {
    const std::string* tabIndex = node.Attribute("tabindex");
    return !(tabIndex && TrimAscii(*tabIndex).rfind("-", 0) == 0);
  };
  // A link can have many fragments, and these are in paint order by now. Collecting the nodes in a
  // set and then walking the tree lists each one once, in document order.
  std::unordered_set<const Node*> shown;
  for (size_t i = 0; i < result_.fragments.size(); ++i) {
    const LayoutFragment& fragment = result_.fragments[i];
    if (fragment.link) shown.insert(fragment.link);
    if (fragment.kind == LayoutFragment::Kind::Control) {
      result_.controls[fragment.node] = int(i);
      if (!fragment.node->Attribute("disabled") && tabbable(*fragment.node)) shown.insert(fragment.node);
    }
  }
  for (const LayoutBlock& block : result_.blocks)
    if (block.node && IsFrameElement(*block.node) && tabbable(*block.node)) shown.insert(block.node);
  if (!shown.empty())
    ForEachNode(root, [&](const Node& node) {
      if (shown.count(&node)) result_.focusables.push_back(&node);
      return true;
    });
}

// ---- Entry points ------------------------------------------------------------------

namespace {

// Looks at direct children and returns the first match. A null parent gives null, so the html and
// body lookups can be chained without a check between them.
const Node* ChildElement(const Node* parent, std::string_view tag) {
  if (!parent) return nullptr;
  for (const auto& child : parent->children)
    if (child->IsElement(tag)) return child.get();
  return nullptr;
}

}  // namespace

std::string CollapseWhitespace(std::string_view text) {
  std::string out;
  CollapseWhitespaceInto(text, out);
  return out;
}

// A run of white space is held back until another character follows, which drops it at both ends:
// "  a \n b " becomes "a b". The text must not be a view into out, because out is cleared first.
void CollapseWhitespaceInto(std::string_view text, std::string& out) {
  out.clear();
  bool space = false;
  for (char c : text) {
    if (IsAsciiSpace(c)) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
}

namespace {

// One pass over the tree in the width; false when it stopped below stopBelow.
bool LayoutPass(const Node& root, const StyleMap& styles, int width, TextMeasurer& measurer, ImageSource* images,
                int viewportHeight, IntrinsicCache& intrinsic, LayoutResult& r, int stopBelow = INT32_MAX) {
  // Each pass starts from an empty result, so nothing of an abandoned pass is left. The intrinsic
  // cache is passed in and outlives the pass.
  r = LayoutResult{};
  width = std::max(0, width);
  r.viewportWidth = width;
  r.layoutWidth = width;
  LayoutBuilder builder(styles, measurer, images, r, std::max(0, viewportHeight), intrinsic);
  builder.StopBelow(stopBelow);
  builder.Run(root, width);
  const Node* html = root.IsElement("html") ? &root : ChildElement(&root, "html");
  const Node* body = ChildElement(html, "body");
  const ComputedStyle* hs = html ? &styles.Of(html) : nullptr;
  const ComputedStyle* bs = body ? &styles.Of(body) : nullptr;
  // The page's canvas takes the html element's background, or the body's if html has none.
  // canvasFromPage tells the caller whether either was found.
  const ComputedStyle* painted = hs && hs->background.a ? hs : bs && bs->background.a ? bs : nullptr;
  if (painted) r.canvas = painted->background;
  r.canvasFromPage = painted != nullptr;
  // Body comes first here, then html, the same choice PageOverflow makes. The two have to agree,
  // since LayoutPage picks its widths by the one and the result reports the other.
  if (bs && bs->overflow != Overflow::Visible) r.overflow = bs->overflow;
  else if (hs) r.overflow = hs->overflow;
  return !builder.stopped();
}

// The overflow the page's body (or root) asks for.
Overflow PageOverflow(const Node& root, const StyleMap& styles) {
  // LayoutPage needs this before its first pass, so it is read from the styles and not from a
  // layout result.
  const Node* html = root.IsElement("html") ? &root : ChildElement(&root, "html");
  const Node* body = ChildElement(html, "body");
  if (body && styles.Of(body).overflow != Overflow::Visible) return styles.Of(body).overflow;
  return html ? styles.Of(html).overflow : Overflow::Visible;
}

}  // namespace

LayoutResult Layout(const Node& root, const StyleMap& styles, int width, TextMeasurer& measurer, ImageSource* images,
                    int viewportHeight) {
  LayoutResult r;
  IntrinsicCache intrinsic;
  LayoutPass(root, styles, width, measurer, images, viewportHeight, intrinsic, r);
  r.IndexBands();
  return r;
}

LayoutResult LayoutPage(const Node& root, const StyleMap& styles, int viewportWidth, int viewportHeight,
                        TextMeasurer& measurer, bool expectScrollBar, ImageSource* images) {
  viewportWidth = std::max(0, viewportWidth);
  viewportHeight = std::max(0, viewportHeight);
  const Overflow overflow = PageOverflow(root, styles);
  const bool barFits = viewportWidth > kScrollBarWidth;
  const int narrow = viewportWidth - kScrollBarWidth;
  LayoutResult r;
  IntrinsicCache intrinsic;  // what a second pass need not measure again
  int passes = 1;
  // Each call overwrites r, so the last pass run is the one returned. The return value is false
  // when the pass was cut short; contentHeight then does not cover the whole page.
  auto pass = [&](int width, int stopBelow = INT32_MAX) {
    return LayoutPass(root, styles, width, measurer, images, viewportHeight, intrinsic, r, stopBelow);
  };
  // With no room for a bar, or with overflow hidden, one pass at the full width settles it and
  // scrollBar stays false, however tall the content is.
  if (!barFits || overflow == Overflow::Hidden) {
    pass(viewportWidth);
  } else if (overflow == Overflow::Scroll) {
    pass(narrow);
    r.scrollBar = true;
  } else if (expectScrollBar) {
    // Starting with the narrow width saves a pass when the page needs the bar, as the caller
    // expects. If the content turns out to fit, the page is laid out again at the full width.
    pass(narrow);
    r.scrollBar = r.contentHeight > viewportHeight;
    if (!r.scrollBar) {  // it fits now: the full width after all
      pass(viewportWidth);
      passes = 2;
    }
  } else if (!pass(viewportWidth, viewportHeight) || r.contentHeight > viewportHeight) {
    // Taller than the view (seen early in the flow, or from a float or a
    // positioned box at the end): the bar takes its width.
    pass(narrow);
    r.scrollBar = true;
    passes = 2;
  }
  r.passes = passes;
  r.IndexBands();
  // LayoutPass recorded the width it laid out in as the viewport's. The real width is put back
  // here, while layoutWidth keeps the width without the bar.
  r.viewportWidth = viewportWidth;
  r.viewportHeight = viewportHeight;
  return r;
}

}  // namespace standin
