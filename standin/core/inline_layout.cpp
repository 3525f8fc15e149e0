// Inline content on lines: words, spaces and atomic boxes gathered into the
// current line, broken where the line is full, aligned and turned into
// fragments. Part of LayoutBuilder (layout_builder.h).
#include <algorithm>

#include "ascii.h"
#include "layout_builder.h"

namespace standin {

// A fragment on a line at rect, taking the item's text, font, colour and links.
LayoutFragment LayoutBuilder::Fragment(LayoutFragment::Kind kind, Rect rect, int baseline, Item& item) {
  LayoutFragment fragment;
  fragment.kind = kind;
  fragment.rect = rect;
  fragment.baseline = baseline;
  fragment.text = std::move(item.text);
  fragment.font = item.font;
  fragment.color = item.color;
  fragment.node = item.node;
  fragment.link = item.link;
  return fragment;
}

void LayoutBuilder::EmitMarker(int baseline) {
  if (!marker_.active) return;
  marker_.active = false;
  if (marker_.text.empty()) return;
  const FontMetrics& metrics = MetricsOf(marker_.font);
  int width = WidthOf(marker_.text, marker_.font);
  LayoutFragment fragment;
  fragment.kind = LayoutFragment::Kind::Marker;
  fragment.rect = Rect{marker_.contentX - width - std::max(4, marker_.font.sizePx / 2), baseline - metrics.ascent,
                       width, metrics.lineHeight};
  fragment.baseline = baseline;
  fragment.text = marker_.text;
  fragment.font = marker_.font;
  fragment.color = marker_.color;
  fragment.node = marker_.listItem;
  result_.fragments.push_back(std::move(fragment));
}

void LayoutBuilder::NoteFocusable(const Node* node) {
  if (node && seenFocusable_.insert(node).second) result_.focusables.push_back(node);
}

void LayoutBuilder::FinishLine(Flow& flow, bool forced) {
  bool brokeAtSpace = false;
  while (!flow.items.empty() && flow.items.back().kind == Item::Space) {
    flow.lineWidth -= flow.items.back().width;
    flow.items.pop_back();
    brokeAtSpace = true;
  }
  flow.pendingSpace = false;
  flow.breakAfterLast = false;
  if (flow.items.empty() && !forced) return;
  flow.y += flow.pendingMargin;
  flow.pendingMargin = 0;
  const FontMetrics& strut = MetricsOf(flow.style->Font());
  int ascent = strut.ascent, descent = strut.lineHeight - strut.ascent;
  for (const Item& item : flow.items) {
    if (item.kind == Item::Atomic) {
      ascent = std::max(ascent, item.ascent);
      descent = std::max(descent, item.height - item.ascent);
    } else {
      const FontMetrics& metrics = MetricsOf(item.font);
      ascent = std::max(ascent, metrics.ascent);
      descent = std::max(descent, metrics.lineHeight - metrics.ascent);
    }
  }
  int top = flow.y, baseline = top + ascent;
  int free = flow.width - flow.lineWidth;
  int x = flow.x;
  if (free > 0 && flow.style->textAlign == TextAlign::Center) x += free / 2;
  else if (free > 0 && flow.style->textAlign == TextAlign::Right) x += free;
  size_t lineStart = result_.fragments.size();
  for (Item& item : flow.items) {
    if (item.kind == Item::Atomic) {
      LayoutFragment fragment =
          Fragment(item.fragmentKind, Rect{x, baseline - item.ascent, item.width, item.height}, baseline, item);
      fragment.control = item.control;
      NoteFocusable(item.link);
      if (fragment.kind == LayoutFragment::Kind::Control) {
        result_.controls[item.node] = int(result_.fragments.size());
        const std::string* tabIndex = item.node->Attribute("tabindex");
        if (!item.node->Attribute("disabled") && !(tabIndex && TrimAscii(*tabIndex).rfind("-", 0) == 0))
          NoteFocusable(item.node);
      }
      result_.fragments.push_back(std::move(fragment));
    } else {
      const FontMetrics& metrics = MetricsOf(item.font);
      NoteFocusable(item.link);
      LayoutFragment* previous = result_.fragments.size() > lineStart ? &result_.fragments.back() : nullptr;
      if (previous && previous->kind == LayoutFragment::Kind::Text && previous->rect.Right() == x &&
          previous->font == item.font && previous->color == item.color &&
          previous->background == item.background && previous->node == item.node && previous->link == item.link) {
        previous->text += item.text;
        previous->rect.width += item.width;
      } else {
        LayoutFragment fragment = Fragment(LayoutFragment::Kind::Text,
                                           Rect{x, baseline - metrics.ascent, item.width, metrics.lineHeight},
                                           baseline, item);
        fragment.background = item.background;
        result_.fragments.push_back(std::move(fragment));
      }
    }
    x += item.width;
  }
  if (brokeAtSpace && result_.fragments.size() > lineStart) result_.fragments.back().spaceAfter = true;
  EmitMarker(baseline);
  flow.y += ascent + descent;
  NoteBottom(flow.y);
  flow.items.clear();
  flow.lineWidth = 0;
}

// Places an item, breaking the line before it (or at the last earlier
// break opportunity) when it does not fit.
void LayoutBuilder::Push(Flow& flow, Item item, bool nowrap) {
  if (item.kind == Item::Space) {
    if (flow.items.empty() || flow.items.back().kind == Item::Space) return;
    flow.lineWidth += item.width;
    flow.items.push_back(std::move(item));
    return;
  }
  if (flow.items.empty()) {
    PlaceOnEmptyLine(flow, std::move(item), nowrap);
    return;
  }
  if (nowrap || flow.lineWidth + item.width <= flow.width) {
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
  std::vector<Item> carry(std::make_move_iterator(flow.items.begin() + long(breakAt)),
                          std::make_move_iterator(flow.items.end()));
  flow.items.resize(breakAt);
  for (const Item& carried : carry) flow.lineWidth -= carried.width;
  FinishLine(flow, false);
  for (Item& carried : carry)
    if (!(carried.kind == Item::Space && flow.items.empty())) Push(flow, std::move(carried), false);
  Push(flow, std::move(item), false);
}

void LayoutBuilder::PlaceOnEmptyLine(Flow& flow, Item item, bool nowrap) {
  if (!nowrap && item.kind == Item::Text && item.breakable && item.width > flow.width)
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
  std::string word;
  word.swap(item.text);
  std::string_view rest = word;
  std::vector<size_t> ends;  // ends[k - 1]: the byte length of rest's first k code points
  while (true) {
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
      if (width > flow.width) {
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
      item.text.assign(rest);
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
      if (width <= flow.width) {
        low = fits = middle;
        fitsWidth = width;
      } else {
        high = middle - 1;
      }
    }
    Item head = item;
    head.text.assign(prefix(fits));
    head.width = fitsWidth;
    flow.lineWidth += head.width;
    flow.items.push_back(std::move(head));
    FinishLine(flow, false);
    rest.remove_prefix(ends[fits - 1]);
  }
}

LayoutBuilder::Item LayoutBuilder::TextItem(const InlineState& state, std::string text) {
  Item item;
  item.kind = Item::Text;
  item.font = state.style->Font();
  item.width = WidthOf(text, item.font);
  item.text = std::move(text);
  item.color = state.style->color;
  item.background = state.background;
  item.node = state.element;
  item.link = state.link;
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

void LayoutBuilder::AddText(Flow& flow, std::string_view text, const InlineState& state) {
  WhiteSpace whiteSpace = state.style->whiteSpace;
  if (whiteSpace == WhiteSpace::Pre) {
    size_t i = 0;
    while (i <= text.size()) {
      size_t newline = text.find('\n', i);
      if (newline == std::string_view::npos) newline = text.size();
      std::string segment;
      for (char ch : text.substr(i, newline - i)) {
        if (ch == '\t') segment.append(8 - segment.size() % 8, ' ');
        else if (ch != '\r') segment += ch;
      }
      if (!segment.empty()) {
        Item item = TextItem(state, std::move(segment));
        item.breakable = false;
        Commit(flow, std::move(item), true, false);
      }
      if (newline < text.size()) FinishLine(flow, true);
      i = newline + 1;
    }
    return;
  }
  bool nowrap = whiteSpace == WhiteSpace::NoWrap;
  std::string word;
  auto flushWord = [&] {
    if (word.empty()) return;
    Commit(flow, TextItem(state, std::move(word)), nowrap, false);
    word.clear();
  };
  for (size_t i = 0; i < text.size();) {
    if (IsAsciiSpace(text[i])) {
      flushWord();
      while (i < text.size() && IsAsciiSpace(text[i])) ++i;
      if (!flow.pendingSpace) {
        flow.pendingSpace = true;
        flow.space = TextItem(state, " ");
        flow.space.kind = Item::Space;
      }
      continue;
    }
    size_t start = i;
    char32_t codePoint = Utf8Next(text, i);
    if (IsCjkBreakable(codePoint)) {
      flushWord();
      Item item = TextItem(state, std::string(text.substr(start, i - start)));
      if (!nowrap) item.breakBefore = true;
      Commit(flow, std::move(item), nowrap, !nowrap);
    } else {
      word.append(text.substr(start, i - start));
    }
  }
  flushWord();
}

}  // namespace standin
