// Inline content on lines: words, spaces and atomic boxes (images,
// controls, inline-blocks, inside list markers) gathered into the current
// line, broken where the line is full, placed on the line box by their
// line heights and vertical alignment, aligned, and turned into fragments.
// Part of LayoutBuilder (layout_builder.h).
#include <algorithm>

#include "ascii.h"
#include "layout_builder.h"

namespace standin {

namespace {

// The line height of a style in px, or -1 for normal (the fonts' own).
int LineHeightPx(const ComputedStyle& style) {
  switch (style.lineHeight.kind) {
    case LineHeight::Kind::Normal: return -1;
    case LineHeight::Kind::Number: return std::max(0, int(style.lineHeight.value * float(style.fontSizePx) + 0.5f));
    case LineHeight::Kind::Px: return std::max(0, int(style.lineHeight.value + 0.5f));
  }
  return -1;
}

std::string Transformed(std::string_view text, TextTransform transform, bool* wordStart) {
  std::string out(text);
  for (char& c : out) {
    bool letter = IsAsciiAlpha(c);
    if (transform == TextTransform::Uppercase || (transform == TextTransform::Capitalize && *wordStart && letter))
      c = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    else if (transform == TextTransform::Lowercase)
      c = AsciiLower(c);
    *wordStart = IsAsciiSpace(c) || c == '-' || c == '(' || c == '"';
  }
  return out;
}

// The size of a list marker shape at this ascent, as browsers draw it.
int BulletSize(int ascent) { return std::max(3, (ascent * 2 / 3 + 1) / 2); }

}  // namespace

// A fragment on a line at rect, taking the item's text, font, colour and links.
LayoutFragment LayoutBuilder::Fragment(LayoutFragment::Kind kind, Rect rect, int baseline, Item& item) {
  LayoutFragment fragment;
  fragment.kind = kind;
  fragment.rect = rect;
  fragment.baseline = baseline;
  fragment.text = item.text;
  fragment.font = item.font;
  fragment.color = item.color;
  fragment.node = item.node;
  fragment.link = item.link;
  fragment.overline = item.overline;
  fragment.lineThrough = item.lineThrough;
  fragment.backgroundAbove = int16_t(std::clamp(item.backgroundAbove, 0, 1000));
  fragment.backgroundBelow = int16_t(std::clamp(item.backgroundBelow, 0, 1000));
  fragment.layer = item.layer;
  fragment.clip = item.clip;
  return fragment;
}

// The outside marker of the list item being laid out, beside the line whose
// baseline is given.
void LayoutBuilder::EmitMarker(int baseline) {
  if (!marker_.active || marker_.inside) return;
  marker_.active = false;
  const FontMetrics& metrics = MetricsOf(marker_.font);
  LayoutFragment fragment;
  fragment.kind = LayoutFragment::Kind::Marker;
  if (marker_.bullet != ListStyle::None) {
    int size = BulletSize(metrics.ascent);
    int right = marker_.contentX - std::max(4, marker_.font.sizePx * 11 / 16);
    int top = baseline - metrics.ascent + 3 * (metrics.ascent - metrics.ascent * 2 / 3) / 2;
    fragment.rect = Rect{right - size, top, size, size};
    if (marker_.bullet == ListStyle::Circle) fragment.rect = Rect{right - size - 1, top - 1, size + 2, size + 2};
    fragment.bullet = marker_.bullet;
  } else if (!marker_.text.empty()) {
    int width = WidthOf(marker_.text, marker_.font);
    fragment.rect = Rect{marker_.contentX - width, baseline - metrics.ascent, width, metrics.lineHeight};
    fragment.text = result_.text.Add(marker_.text);
  } else {
    return;
  }
  fragment.baseline = baseline;
  fragment.font = marker_.font;
  fragment.color = marker_.color;
  fragment.node = marker_.listItem;
  fragment.layer = marker_.layer;
  fragment.clip = marker_.clip;
  result_.fragments.push_back(std::move(fragment));
}

// Starts a line: its top, and its room between the floats (and the first
// line's indent). An inside list marker is its first piece.
void LayoutBuilder::OpenLine(Flow& flow) {
  flow.lineOpen = true;
  flow.lineTop = flow.y + flow.margins->Collapsed();
  const FontMetrics& strut = MetricsOf(flow.style->Font());
  FloatRoom(flow, flow.lineTop, strut.lineHeight, &flow.lineLeft, &flow.lineRight);
  if (flow.firstLine) flow.lineLeft += flow.style->textIndent.Resolve(flow.width);
  flow.lineRight = std::max(flow.lineRight, flow.lineLeft);
  if (marker_.active && marker_.inside) {
    marker_.active = false;
    Item item;
    item.kind = Item::Text;
    item.marker = true;
    item.font = marker_.font;
    item.color = marker_.color;
    item.node = marker_.listItem;
    item.layer = marker_.layer;
    item.clip = marker_.clip;
    item.breakable = false;
    if (marker_.bullet != ListStyle::None) {
      item.bullet = marker_.bullet;
      item.width = BulletSize(MetricsOf(marker_.font).ascent) + std::max(4, marker_.font.sizePx * 11 / 16);
    } else {
      item.text = result_.text.Add(marker_.text);
      item.width = WidthOf(item.text, item.font);
    }
    flow.lineWidth += item.width;
    flow.items.push_back(std::move(item));
  }
}

void LayoutBuilder::FinishLine(Flow& flow, bool forced) {
  const bool keepSpaces = flow.style->whiteSpace == WhiteSpace::Pre || flow.style->whiteSpace == WhiteSpace::PreWrap;
  bool brokeAtSpace = false;
  while (!keepSpaces && !flow.items.empty() && flow.items.back().kind == Item::Space) {
    flow.lineWidth -= flow.items.back().width;
    flow.items.pop_back();
    brokeAtSpace = true;
  }
  flow.pendingSpace = false;
  flow.breakAfterLast = false;
  if (flow.items.empty() && !forced) {
    flow.lineOpen = false;
    PlaceDeferredFloats(flow);
    return;
  }
  if (!flow.lineOpen) OpenLine(flow);
  Resolve(flow);
  const int top = std::max(flow.y, flow.lineTop);

  // The line box: how far each piece reaches above and below the baseline.
  const ComputedStyle& blockStyle = *flow.style;
  const FontMetrics& strut = MetricsOf(blockStyle.Font());
  const int strutLine = LineHeightPx(blockStyle);
  const int strutAbove = strutLine < 0 ? strut.ascent : strut.ascent + (strutLine - strut.lineHeight) / 2;
  const int strutBelow = (strutLine < 0 ? strut.lineHeight : strutLine) - strutAbove;
  bool onlyAtomics = std::all_of(flow.items.begin(), flow.items.end(),
                                 [](const Item& item) { return item.kind == Item::Atomic; });
  bool useStrut = !(styles_.lineHeightQuirk() && onlyAtomics && !flow.items.empty());
  int above = useStrut ? strutAbove : 0, below = useStrut ? strutBelow : 0;
  const int halfXHeight = std::max(1, blockStyle.fontSizePx / 4);
  for (size_t i = 0; i < flow.items.size(); ++i) {
    Item& item = flow.items[i];
    int a, d;
    if (item.kind == Item::Atomic) {
      a = item.ascent;
      d = item.height - item.ascent;
      switch (item.verticalAlign) {
        case VerticalAlign::Middle: a = item.height / 2 + halfXHeight; d = item.height - a; break;
        case VerticalAlign::TextTop: a = strut.ascent; d = item.height - a; break;
        case VerticalAlign::TextBottom: d = strut.lineHeight - strut.ascent; a = item.height - d; break;
        default: break;
      }
    } else {
      const FontMetrics& metrics = MetricsOf(item.font);
      int ascent, descent;
      if (item.lineHeight < 0 && !item.text.empty()) measurer_.TextExtents(item.text, item.font, &ascent, &descent);
      else ascent = metrics.ascent, descent = metrics.lineHeight - metrics.ascent;
      if (item.lineHeight < 0) {
        a = ascent;
        d = std::max(descent, metrics.lineHeight - metrics.ascent);
      } else {
        a = metrics.ascent + (item.lineHeight - metrics.lineHeight) / 2;
        d = item.lineHeight - a;
      }
    }
    a += item.raise;
    d -= item.raise;
    if (item.kind != Item::Atomic && item.verticalAlign != VerticalAlign::Baseline) {
      // Text in a box aligned top, middle or bottom: ascent keeps where its
      // baseline sits in that box, height the box's.
      item.ascent = a;
      item.height = a + d;
      if (item.verticalAlign == VerticalAlign::Middle) a = item.height / 2 + halfXHeight, d = item.height - a;
    }
    item.above = a;
    if (item.verticalAlign == VerticalAlign::Top || item.verticalAlign == VerticalAlign::Bottom) continue;
    above = std::max(above, a);
    below = std::max(below, d);
  }
  for (const Item& item : flow.items)
    if ((item.verticalAlign == VerticalAlign::Top || item.verticalAlign == VerticalAlign::Bottom) &&
        item.height > above + below)
      below = item.height - above;
  const int baseline = top + above;

  int free = flow.lineRight - flow.lineLeft - flow.lineWidth;
  int x = flow.lineLeft;
  if (free > 0 && blockStyle.textAlign == TextAlign::Center) x += free / 2;
  else if (free > 0 && blockStyle.textAlign == TextAlign::Right) x += free;
  size_t lineStart = result_.fragments.size();
  frames_.clear();
  for (size_t i = 0; i < flow.items.size(); ++i) {
    Item& item = flow.items[i];
    if (item.framed && item.kind != Item::Space && item.visible) NoteFrame(item, x, baseline);
    if (item.kind == Item::Atomic) {
      int itemTop = item.verticalAlign == VerticalAlign::Top      ? top
                    : item.verticalAlign == VerticalAlign::Bottom ? top + above + below - item.height
                                                                  : baseline - item.above;
      if (item.box) {
        Splice(*item.box, x + item.dx, itemTop + item.dy);
      } else if (item.visible) {
        Rect box{x + item.marginLeft + item.dx, itemTop + item.marginTop + item.dy, item.boxWidth, item.boxHeight};
        if (item.borders >= 0 || item.background.a) {
          LayoutBlock frame;
          frame.node = item.node;
          frame.rect = box;
          frame.background = item.background;
          frame.borders = item.borders;
          frame.layer = item.layer;
          frame.clip = item.clip;
          result_.blocks.push_back(frame);
        }
        Rect content{box.x + item.contentLeft, box.y + item.contentTop, item.contentWidth, item.contentHeight};
        const bool control = item.fragmentKind == LayoutFragment::Kind::Control;
        // A control's fragment is its border box, its content inset in that.
        LayoutFragment fragment = Fragment(item.fragmentKind, control ? box : content, baseline + item.dy, item);
        fragment.control = item.control;
        fragment.image = item.image;
        if (control) {
          fragment.controlStyled = item.controlStyled;
          const int inset[4] = {item.contentTop, item.boxWidth - item.contentLeft - item.contentWidth,
                                item.boxHeight - item.contentTop - item.contentHeight, item.contentLeft};
          for (int side = 0; side < 4; ++side) fragment.controlInset[side] = int16_t(std::clamp(inset[side], 0, 10000));
        }
        result_.fragments.push_back(std::move(fragment));
      }
    } else if (item.edge) {
      // The padding part of an inline element's edge shows its background.
      if (item.visible && item.background.a && item.edgePadding > 0) {
        const FontMetrics& metrics = MetricsOf(item.font);
        LayoutBlock frame;
        frame.node = item.node;
        frame.rect = Rect{x + item.dx + (item.edgeStart ? item.width - item.edgePadding : 0),
                          baseline - item.raise + item.dy - metrics.ascent - item.backgroundAbove, item.edgePadding,
                          metrics.lineHeight + item.backgroundAbove + item.backgroundBelow};
        frame.background = item.background;
        frame.layer = item.layer;
        frame.clip = item.clip;
        result_.blocks.push_back(frame);
      }
    } else if (item.marker) {
      const FontMetrics& metrics = MetricsOf(item.font);
      LayoutFragment fragment = Fragment(LayoutFragment::Kind::Marker,
                                         Rect{x, baseline - metrics.ascent, item.width, metrics.lineHeight}, baseline,
                                         item);
      if (item.bullet != ListStyle::None) {
        int size = BulletSize(metrics.ascent);
        fragment.rect = Rect{x, baseline - metrics.ascent + 3 * (metrics.ascent - metrics.ascent * 2 / 3) / 2, size, size};
        fragment.bullet = item.bullet;
      }
      result_.fragments.push_back(std::move(fragment));
    } else if (item.visible) {
      const FontMetrics& metrics = MetricsOf(item.font);
      int itemBaseline = baseline - item.raise + item.dy;
      if (item.verticalAlign == VerticalAlign::Top) itemBaseline = top + item.ascent + item.dy;
      else if (item.verticalAlign == VerticalAlign::Bottom) itemBaseline = top + above + below - item.height + item.ascent + item.dy;
      else if (item.verticalAlign == VerticalAlign::Middle) itemBaseline = baseline - item.above + item.ascent + item.dy;
      Rect rect{x + item.dx, itemBaseline - metrics.ascent, item.width, metrics.lineHeight};
      LayoutFragment* previous = result_.fragments.size() > lineStart ? &result_.fragments.back() : nullptr;
      if (previous && previous->kind == LayoutFragment::Kind::Text && previous->rect.Right() == rect.x &&
          previous->rect.y == rect.y && previous->font == item.font && previous->color == item.color &&
          previous->background == item.background && previous->node == item.node && previous->link == item.link &&
          previous->layer == item.layer && previous->clip == item.clip && previous->overline == item.overline &&
          previous->lineThrough == item.lineThrough) {
        // Text that follows on in the tree's text extends the slice; other text is joined in the result's.
        if (previous->text.data() + previous->text.size() == item.text.data())
          previous->text = std::string_view(previous->text.data(), previous->text.size() + item.text.size());
        else
          previous->text = result_.text.Append(previous->text, item.text);
        previous->rect.width += item.width;
      } else {
        LayoutFragment fragment = Fragment(LayoutFragment::Kind::Text, rect, itemBaseline, item);
        fragment.background = item.background;
        result_.fragments.push_back(std::move(fragment));
      }
    }
    x += item.width;
  }
  for (const LineFrame& frame : frames_) EmitFrame(frame);
  if (brokeAtSpace && result_.fragments.size() > lineStart) result_.fragments.back().spaceAfter = true;
  // A forced break ends the line at its last piece; that of an empty line
  // counts at the piece before, when the block holds it.
  if (forced && !result_.fragments.empty()) {
    LayoutFragment& last = result_.fragments.back();
    const bool own = result_.fragments.size() > lineStart || IsInclusiveAncestor(flow.element, last.node);
    if (own && last.lineBreaks < 255) ++last.lineBreaks;
  }
  EmitMarker(baseline);
  flow.lastBaseline = baseline;
  flow.y = top + above + below;
  NoteBottom(flow.y);
  flow.items.clear();
  flow.lineWidth = 0;
  flow.lineOpen = false;
  flow.firstLine = false;
  flow.anyInFlow = true;
  flow.uaBottomMargin = false;
  PlaceDeferredFloats(flow);
}

// Widens the part on this line of the border around the item's inline
// element by the item at x: its text's width, or the padding and border of
// its edge; from the element's own text (not that of elements inside it)
// its top and bottom.
void LayoutBuilder::NoteFrame(const Item& item, int x, int baseline) {
  auto found = std::find_if(frames_.begin(), frames_.end(), [&](const LineFrame& f) { return f.node == item.framed; });
  if (found == frames_.end()) {
    found = frames_.insert(frames_.end(), LineFrame{});
    found->node = item.framed;
    found->frame = item.frame;
    found->layer = item.layer;
    found->clip = item.clip;
    found->background = item.frameBackground;
    found->left = INT32_MAX;
    found->right = INT32_MIN;
  }
  int left = x + item.dx, right = left + item.width;
  if (item.edge && item.edgeStart) left = right - item.edgePadding, found->start = true;
  else if (item.edge) right = left + item.edgePadding, found->end = true;
  found->left = std::min(found->left, left);
  found->right = std::max(found->right, right);
  if (item.kind == Item::Atomic || (found->own && item.node != item.framed)) return;
  const FontMetrics& metrics = MetricsOf(item.font);
  found->top = baseline - item.raise + item.dy - metrics.ascent - item.frameAbove;
  found->height = item.frameAbove + metrics.lineHeight + item.frameBelow;
  found->own = item.node == item.framed;
}

// The part on this line of an inline element's border: its left side where
// the element starts, its right one where it ends.
void LayoutBuilder::EmitFrame(const LineFrame& frame) {
  if (frame.right <= frame.left || frame.height <= 0) return;
  BlockBorders borders = result_.borders[size_t(frame.frame)];
  if (!frame.start) borders.width[3] = 0;
  if (!frame.end) borders.width[1] = 0;
  if (result_.borders.back() != borders) result_.borders.push_back(borders);
  LayoutBlock block;
  block.node = frame.node;
  block.rect = Rect{frame.left, frame.top, frame.right - frame.left, frame.height};
  block.background = frame.background;
  block.borders = int(result_.borders.size() - 1);
  block.layer = frame.layer;
  block.clip = frame.clip;
  result_.blocks.push_back(block);
}

// Places an item, breaking the line before it (or at the last earlier
// break opportunity) when it does not fit.
void LayoutBuilder::Push(Flow& flow, Item item, bool nowrap) {
  if (item.kind == Item::Space) {
    bool keep = flow.style->whiteSpace == WhiteSpace::Pre || flow.style->whiteSpace == WhiteSpace::PreWrap;
    if (!keep && (flow.items.empty() || flow.items.back().kind == Item::Space)) return;
    if (!flow.lineOpen) OpenLine(flow);
    flow.lineWidth += item.width;
    flow.items.push_back(std::move(item));
    return;
  }
  if (flow.items.empty()) {
    PlaceOnEmptyLine(flow, std::move(item), nowrap);
    return;
  }
  const int room = flow.lineRight - flow.lineLeft;
  if (nowrap || flow.lineWidth + item.width <= room) {
    flow.lineWidth += item.width;
    flow.items.push_back(std::move(item));
    return;
  }
  size_t breakAt = flow.items.size();
  if (!item.breakBefore) {
    breakAt = 0;
    for (size_t i = flow.items.size(); i-- > 1;)
      if (flow.items[i].breakBefore) {
        breakAt = i;
        break;
      }
    if (breakAt == 0) {  // no break opportunity in this line: let it overflow
      flow.lineWidth += item.width;
      flow.items.push_back(std::move(item));
      return;
    }
  }
  std::vector<Item> carry = spareLines_.Take();
  carry.insert(carry.end(), std::make_move_iterator(flow.items.begin() + long(breakAt)),
               std::make_move_iterator(flow.items.end()));
  flow.items.resize(breakAt);
  for (const Item& carried : carry) flow.lineWidth -= carried.width;
  FinishLine(flow, false);
  for (Item& carried : carry)
    if (!(carried.kind == Item::Space && flow.items.empty())) Push(flow, std::move(carried), false);
  spareLines_.Give(carry);
  Push(flow, std::move(item), false);
}

void LayoutBuilder::PlaceOnEmptyLine(Flow& flow, Item item, bool nowrap) {
  if (!flow.lineOpen) OpenLine(flow);
  // Beside floats that leave too little room, the line moves down past them.
  while (flow.lineWidth + item.width > flow.lineRight - flow.lineLeft &&
         flow.lineRight - flow.lineLeft < flow.width) {
    int next = NextFloatBottom(flow, flow.lineTop);
    if (next == INT32_MAX) break;
    flow.lineTop = next;
    const FontMetrics& strut = MetricsOf(flow.style->Font());
    FloatRoom(flow, flow.lineTop, strut.lineHeight, &flow.lineLeft, &flow.lineRight);
    if (flow.firstLine) flow.lineLeft += flow.style->textIndent.Resolve(flow.width);
    flow.lineRight = std::max(flow.lineRight, flow.lineLeft);
  }
  if (!nowrap && item.kind == Item::Text && item.breakable && flow.lineWidth + item.width > flow.lineRight - flow.lineLeft)
    item = BreakLongWord(flow, std::move(item));
  flow.lineWidth += item.width;
  flow.items.push_back(std::move(item));
}

// A word wider than the line, broken between code points: each full line
// takes the longest prefix of the rest that fits (at least one code point);
// what is left for the last line comes back. Each line finds its prefix by
// doubling a probe until it no longer fits, then by halving the step
// between the last fitting and the first overlong probe, so it measures a
// few times its own length of text and never the whole rest of the word:
// breaking costs time linear in the word's length.
LayoutBuilder::Item LayoutBuilder::BreakLongWord(Flow& flow, Item item) {
  std::string_view rest = item.text;
  std::vector<size_t> ends;  // ends[k - 1]: the byte length of rest's first k code points
  while (true) {
    if (!flow.lineOpen) OpenLine(flow);
    const int room = flow.lineRight - flow.lineLeft - flow.lineWidth;
    ends.clear();
    size_t scanned = 0;
    // The byte length of the first count code points (fewer when rest is shorter).
    auto prefix = [&](size_t count) {
      while (ends.size() < count && scanned < rest.size()) {
        Utf8Next(rest, scanned);
        ends.push_back(scanned);
      }
      return rest.substr(0, ends.empty() ? 0 : ends[std::min(count, ends.size()) - 1]);
    };
    size_t fits = 0, over = 0;  // code points: the longest probe that fits, the shortest that does not
    int fitsWidth = 0, overWidth = 0;
    for (size_t count = 1;; count *= 2) {
      std::string_view probe = prefix(count);
      int width = WidthOf(probe, item.font);
      bool whole = probe.size() == rest.size();
      if (whole) count = ends.size();
      if (width > room) {
        over = count;
        overWidth = width;
        if (whole && count == 1) fits = 1, fitsWidth = width;  // one code point, wider than the line
        break;
      }
      fits = count;
      fitsWidth = width;
      if (whole) break;
    }
    if (fits == ends.size() && ends.back() == rest.size()) {  // the rest is the last line's
      item.text = rest;
      item.width = fitsWidth;
      return item;
    }
    if (fits == 0) {  // not even one code point fits: it takes a line of its own
      fits = 1;
      fitsWidth = overWidth;
    }
    for (size_t low = fits, high = over - 1; low < high;) {
      size_t middle = (low + high + 1) / 2;
      int width = WidthOf(prefix(middle), item.font);
      if (width <= room) {
        low = fits = middle;
        fitsWidth = width;
      } else {
        high = middle - 1;
      }
    }
    Item head = item;
    head.text = prefix(fits);
    head.width = fitsWidth;
    flow.lineWidth += head.width;
    flow.items.push_back(std::move(head));
    FinishLine(flow, false);
    rest.remove_prefix(ends[fits - 1]);
  }
}

LayoutBuilder::Item LayoutBuilder::TextItem(const InlineState& state, std::string_view text) {
  const ComputedStyle& style = *state.style;
  Item item;
  item.kind = Item::Text;
  item.font = style.Font();
  item.width = WidthOf(text, item.font);
  item.text = text;
  item.color = WithOpacity(style.color, state.opacity);
  item.background = state.background;
  item.node = state.element;
  item.link = state.link;
  item.visible = style.visible;
  item.overline = style.overline;
  item.lineThrough = style.lineThrough;
  item.raise = state.raise;
  item.verticalAlign = state.align;
  item.backgroundAbove = state.backgroundAbove;
  item.backgroundBelow = state.backgroundBelow;
  item.framed = state.framed;
  item.frame = state.frame;
  item.frameAbove = state.frameAbove;
  item.frameBelow = state.frameBelow;
  item.frameBackground = state.frameBackground;
  item.lineHeight = LineHeightPx(style);
  item.dx = state.dx;
  item.dy = state.dy;
  item.layer = state.layer;
  item.clip = clip_;
  return item;
}

// A non-space item: first the pending space, if any.
void LayoutBuilder::Commit(Flow& flow, Item item, bool nowrap, bool breakAfter) {
  if (flow.pendingSpace) {
    flow.pendingSpace = false;
    if (!flow.items.empty()) {
      Push(flow, flow.space, nowrap);
      item.breakBefore = true;
    }
  }
  if (flow.breakAfterLast) item.breakBefore = true;
  if (nowrap) item.breakBefore = false;
  flow.breakAfterLast = breakAfter;
  Push(flow, std::move(item), nowrap);
}

// Words, CJK characters and spaces as items. Their text is a slice of the
// given text where it can be (the tree's, or the result's own for what
// layout made), so a run of words keeps referring to the text it came from.
void LayoutBuilder::AddText(Flow& flow, std::string_view text, const InlineState& state) {
  const WhiteSpace whiteSpace = state.style->whiteSpace;
  if (state.style->textTransform != TextTransform::None) {
    text = result_.text.Add(Transformed(text, state.style->textTransform, &capitalizeNext_));
  } else if (!text.empty()) {
    capitalizeNext_ = IsAsciiSpace(text.back());
  }
  if (whiteSpace == WhiteSpace::Pre || whiteSpace == WhiteSpace::PreWrap) {
    // Spaces and line breaks kept; pre-wrap still wraps at its spaces.
    const bool wrap = whiteSpace == WhiteSpace::PreWrap;
    size_t i = 0;
    while (i <= text.size()) {
      size_t newline = text.find('\n', i);
      if (newline == std::string_view::npos) newline = text.size();
      std::string_view segment = text.substr(i, newline - i);
      if (segment.find_first_of("\t\r") != std::string_view::npos) {
        std::string expanded;
        for (char ch : segment) {
          if (ch == '\t') expanded.append(8 - expanded.size() % 8, ' ');
          else if (ch != '\r') expanded += ch;
        }
        segment = result_.text.Add(expanded);
      }
      size_t start = 0;
      while (start < segment.size()) {
        // Words and the runs of spaces after them, each a piece of its own when wrapping.
        size_t end = wrap ? segment.find(' ', start) : segment.size();
        if (end == std::string_view::npos) end = segment.size();
        while (end < segment.size() && segment[end] == ' ') ++end;
        Item item = TextItem(state, segment.substr(start, end - start));
        item.breakable = false;
        item.breakBefore = wrap && start > 0;
        Commit(flow, std::move(item), !wrap, false);
        start = end;
      }
      if (newline < text.size()) FinishLine(flow, true);
      i = newline + 1;
    }
    return;
  }
  const bool nowrap = whiteSpace == WhiteSpace::NoWrap;
  const bool keepBreaks = whiteSpace == WhiteSpace::PreLine;
  size_t wordStart = 0, wordEnd = 0;  // the word being gathered: text[wordStart, wordEnd)
  auto flushWord = [&] {
    if (wordEnd == wordStart) return;
    Commit(flow, TextItem(state, text.substr(wordStart, wordEnd - wordStart)), nowrap, false);
    wordStart = wordEnd;
  };
  for (size_t i = 0; i < text.size();) {
    if (IsAsciiSpace(text[i])) {
      flushWord();
      const size_t spaceStart = i;
      while (i < text.size() && IsAsciiSpace(text[i])) {
        if (keepBreaks && text[i] == '\n') {
          flow.pendingSpace = false;
          FinishLine(flow, true);
        }
        ++i;
      }
      if (!flow.pendingSpace && !(keepBreaks && flow.items.empty() && text[i - 1] == '\n')) {
        // One space of the text stands for itself; a longer run, or another
        // white space character, collapses to a space of its own.
        const bool plain = i - spaceStart == 1 && text[spaceStart] == ' ';
        flow.pendingSpace = true;
        flow.space = TextItem(state, plain ? text.substr(spaceStart, 1) : std::string_view(" "));
        flow.space.kind = Item::Space;
        flow.space.width += state.style->wordSpacing;
      }
      wordStart = wordEnd = i;
      continue;
    }
    size_t start = i;
    char32_t codePoint = Utf8Next(text, i);
    if (IsCjkBreakable(codePoint)) {
      flushWord();
      Item item = TextItem(state, text.substr(start, i - start));
      if (!nowrap) item.breakBefore = true;
      Commit(flow, std::move(item), nowrap, !nowrap);
      wordStart = wordEnd = i;
    } else {
      wordEnd = i;
    }
  }
  flushWord();
}

// The room an inline element's margin, border and padding take on the line
// at its start or end: it goes with the text next to it, never a line of its own.
void LayoutBuilder::AddInlineEdge(Flow& flow, const InlineState& state, int room, int padding, bool start) {
  Item item = TextItem(state, {});
  item.edge = true;
  item.edgeStart = start;
  item.edgePadding = std::min(padding, room);
  item.width = room;
  item.breakable = false;
  const bool nowrap = state.style->whiteSpace == WhiteSpace::Pre || state.style->whiteSpace == WhiteSpace::NoWrap;
  if (start) {
    Commit(flow, std::move(item), nowrap, false);
  } else {
    Push(flow, std::move(item), true);  // no break before the end: it stays with the text it closes
  }
}

// An inline-block: laid out as a block of its own, as wide as its content
// wants, then placed on the line like an image, its last line's baseline on
// the line's.
void LayoutBuilder::AddInlineBlock(Flow& flow, const Node& element, const ComputedStyle& style,
                                   const InlineState& state, int depth) {
  InlineState inner = state;
  inner.dx = inner.dy = inner.raise = 0;
  inner.align = VerticalAlign::Baseline;
  inner.background = Color{0, 0, 0, 0};
  inner.opacity = state.opacity;
  auto box = std::make_shared<DetachedBox>(
      LayOutDetached(element, style, inner, flow.width, ShrinkToFit(element, style, flow.width, depth), -1, depth));
  Item item;
  item.kind = Item::Atomic;
  item.node = &element;
  item.link = state.link;
  item.width = box->width;
  item.height = box->height;
  item.ascent = box->baseline >= 0 ? box->baseline : box->height;
  item.verticalAlign = style.verticalAlign;
  item.raise = state.raise;
  if (style.verticalAlign == VerticalAlign::Length) item.raise += style.verticalAlignLength.Resolve(box->height);
  item.dx = state.dx;
  item.dy = state.dy;
  if (style.position == Position::Relative) {
    item.dx += style.offset[3].IsAuto() ? -style.offset[1].Resolve(flow.width) : style.offset[3].Resolve(flow.width);
    item.dy += style.offset[0].IsAuto() ? -style.offset[2].Resolve(0) : style.offset[0].Resolve(0);
  }
  item.layer = state.layer;
  item.box = std::move(box);
  item.breakBefore = true;
  const bool nowrap = state.style->whiteSpace == WhiteSpace::Pre || state.style->whiteSpace == WhiteSpace::NoWrap;
  Commit(flow, std::move(item), nowrap, true);
}

void LayoutBuilder::Ellipsize(size_t first, int right, int clipRight) {
  static constexpr std::string_view kEllipsis = "\u2026";
  auto isText = [](const LayoutFragment& f) { return f.kind == LayoutFragment::Kind::Text && !f.text.empty(); };
  const size_t end = result_.fragments.size();
  for (size_t line = first; line < end;) {
    // One line's text: the pieces with its top and baseline.
    const LayoutFragment& head = result_.fragments[line];
    size_t next = line + 1;
    while (next < end && (!isText(result_.fragments[next]) || (result_.fragments[next].rect.y == head.rect.y &&
                                                              result_.fragments[next].baseline == head.baseline)))
      ++next;
    bool overflows = false;
    for (size_t i = line; i < next; ++i) overflows = overflows || (isText(result_.fragments[i]) &&
                                                                   result_.fragments[i].rect.Right() > right);
    if (overflows) {
      // The last piece starting before the ellipsis ends in it; those after it go past the clip.
      size_t cutAt = next;
      for (size_t i = line; i < next; ++i) {
        const LayoutFragment& f = result_.fragments[i];
        if (isText(f) && (cutAt == next || f.rect.x < right - measurer_.Width(kEllipsis, f.font))) cutAt = i;
      }
      LayoutFragment& cut = result_.fragments[cutAt];
      const int ellipsisWidth = measurer_.Width(kEllipsis, cut.font);
      const int room = right - cut.rect.x - ellipsisWidth;
      size_t bytes = 0;
      int width = 0;
      for (size_t pos = 0; pos < cut.text.size();) {
        size_t after = pos;
        Utf8Next(cut.text, after);
        const int wider = width + measurer_.Width(cut.text.substr(pos, after - pos), cut.font);
        if (wider > room) break;
        width = wider;
        bytes = pos = after;
      }
      if (bytes <= UINT16_MAX) {
        cut.ellipsis = true;
        cut.ellipsisAfter = uint16_t(bytes);
        cut.rect.width = width + ellipsisWidth;
        for (size_t i = cutAt + 1; i < next; ++i)
          if (isText(result_.fragments[i])) result_.fragments[i].rect.x = std::max(result_.fragments[i].rect.x, clipRight);
      }
    }
    line = next;
  }
}

}  // namespace standin
