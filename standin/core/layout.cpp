// Layout and display lists: see layout.h.
#include "layout.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "ascii.h"

namespace standin {

namespace {

bool IsBlockLevel(Display d) {
  return d == Display::Block || d == Display::ListItem || d == Display::Table ||
         d == Display::TableRowGroup || d == Display::TableRow || d == Display::TableCell;
}

// A non-negative integer attribute ("120", "120px"); -1 if absent, not a
// number, or a percentage.
int PixelAttr(const Node& e, std::string_view name, int maxValue = 10000) {
  const std::string* v = e.Attribute(name);
  if (!v) return -1;
  std::string_view t = TrimAscii(*v);
  long n = 0;
  size_t i = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
    n = std::min<long>(n * 10 + (t[i] - '0'), maxValue);
    ++i;
  }
  if (i == 0) return -1;
  if (i < t.size() && t[i] == '%') return -1;
  return int(n);
}

int PercentAttr(const Node& e, std::string_view name) {
  const std::string* v = e.Attribute(name);
  if (!v) return -1;
  std::string_view t = TrimAscii(*v);
  if (t.empty() || t.back() != '%') return -1;
  int n = 0;
  for (char c : t.substr(0, t.size() - 1)) {
    if (c < '0' || c > '9') break;
    n = std::min(n * 10 + (c - '0'), 1000);
  }
  return n;
}


int Collapse(int a, int b) {
  if (a >= 0 && b >= 0) return std::max(a, b);
  if (a < 0 && b < 0) return std::min(a, b);
  return a + b;
}

const char* MarkerGlyph(ListStyle ls) {
  switch (ls) {
    case ListStyle::Disc: return "\u2022";
    case ListStyle::Circle: return "\u25E6";
    case ListStyle::Square: return "\u25AA";
    default: return "";
  }
}

struct Metrics {
  FontSpec font;
  int ascent, lineHeight, space;
};

class Engine {
 public:
  Engine(const StyleMap& styles, TextMeasurer& m, LayoutResult& r) : styles_(styles), m_(m), r_(r) {}

  void Run(const Node& root, int width) {
    ComputedStyle rootStyle;
    int h = LayoutContents(root, rootStyle, 0, 0, width, nullptr, 0);
    int bottom = h, right = width;
    for (const auto& b : r_.blocks) {
      bottom = std::max(bottom, b.rect.Bottom());
      right = std::max(right, b.rect.Right());
    }
    for (const auto& f : r_.fragments) {
      bottom = std::max(bottom, f.rect.Bottom());
      right = std::max(right, f.rect.Right());
    }
    r_.contentHeight = std::max(0, bottom);
    r_.contentWidth = right;
  }

 private:
  struct Item {
    enum Kind { Text, Space, Atomic } kind = Text;
    std::string text;
    int width = 0;
    FontSpec font;
    Color color, bg{0, 0, 0, 0};
    const Node* node = nullptr;
    const Node* link = nullptr;
    bool breakBefore = false;
    bool breakable = true;  // a too-long Text may be split anywhere
    // Atomic
    LayoutFragment::Kind fkind = LayoutFragment::Kind::Image;
    ControlKind control = ControlKind::TextField;
    int height = 0, ascent = 0;
  };

  // A fragment on a line at rect, taking the item's text, font, colour and links.
  static LayoutFragment Fragment(LayoutFragment::Kind kind, Rect rect, int baseline, Item& it) {
    LayoutFragment f;
    f.kind = kind;
    f.rect = rect;
    f.baseline = baseline;
    f.text = std::move(it.text);
    f.font = it.font;
    f.color = it.color;
    f.node = it.node;
    f.link = it.link;
    return f;
  }

  struct Ctx {
    int x = 0, width = 0, y = 0;
    int pendingMargin = 0;
    const ComputedStyle* style = nullptr;
    std::vector<Item> items;
    int lineWidth = 0;
    bool pendingSpace = false;
    Item space;  // the style of the pending space
    bool breakAfterLast = false;
    int listCounter = 1;
  };

  struct InlineState {
    const ComputedStyle* style;
    const Node* element;
    const Node* link;
    Color bg;
  };

  struct Marker {
    bool active = false;
    const Node* li = nullptr;
    std::string text;
    FontSpec font;
    Color color;
    int contentX = 0;
  };

  const Metrics& M(const FontSpec& f) {
    for (const auto& mt : metrics_)
      if (mt.font == f) return mt;
    int lh = std::max(1, m_.LineHeight(f));
    metrics_.push_back(Metrics{f, std::clamp(m_.Ascent(f), 0, lh), lh, m_.Width(" ", f)});
    return metrics_.back();
  }
  int W(std::string_view t, const FontSpec& f) { return t.empty() ? 0 : std::max(0, m_.Width(t, f)); }

  // ---- Atomic inline boxes -------------------------------------------------

  void AtomicFor(const Node& e, const ComputedStyle& s, const InlineState& st, Item* it) {
    FontSpec f = s.Font();
    f.underline = false;
    const Metrics& mt = M(f);
    it->kind = Item::Atomic;
    it->font = f;
    it->color = s.color;
    it->node = &e;
    it->link = st.link;
    ControlKind kind;
    if (e.IsElement("img")) {
      it->fkind = LayoutFragment::Kind::Image;
      const std::string* alt = e.Attribute("alt");
      it->text = alt ? CollapseWhitespace(*alt) : std::string();
      int w = PixelAttr(e, "width"), h = PixelAttr(e, "height");
      if (w < 0) w = 16 + (it->text.empty() ? 0 : W(it->text, f) + 4);
      if (h < 0) h = it->text.empty() ? 16 : std::max(16, mt.lineHeight + 4);
      it->width = w;
      it->height = h;
      it->ascent = h;
      return;
    }
    ControlKindOf(e, &kind);
    it->fkind = LayoutFragment::Kind::Control;
    it->control = kind;
    int cw = std::max(1, W("0", f));
    int inset = 2 * kControlInset;
    switch (kind) {
      case ControlKind::TextField:
      case ControlKind::Password: {
        int size = PixelAttr(e, "size", 1000);
        if (size <= 0) size = 20;
        it->width = size * cw + inset;
        it->height = mt.lineHeight + inset;
        it->ascent = kControlInset + mt.ascent;
        break;
      }
      case ControlKind::TextArea: {
        int cols = PixelAttr(e, "cols", 1000), rows = PixelAttr(e, "rows", 1000);
        if (cols <= 0) cols = 20;
        if (rows <= 0) rows = 2;
        it->width = cols * cw + inset;
        it->height = rows * mt.lineHeight + inset;
        it->ascent = it->height;
        break;
      }
      case ControlKind::Button:
        it->width = W(ControlText(e), f) + 2 * (kControlInset + 5);
        it->height = mt.lineHeight + inset;
        it->ascent = kControlInset + mt.ascent;
        break;
      case ControlKind::Select: {
        int w = 0;
        for (const auto& c : e.children)
          if (c->IsElement("option")) w = std::max(w, W(OptionLabel(*c), f));
        it->width = w + inset + 16;
        it->height = mt.lineHeight + inset;
        it->ascent = kControlInset + mt.ascent;
        break;
      }
      case ControlKind::CheckBox:
      case ControlKind::Radio:
        it->width = it->height = 13;
        it->ascent = 12;
        break;
    }
    if (s.widthPx >= 0) it->width = s.widthPx;
  }

  // ---- Lines -----------------------------------------------------------------

  void EmitMarker(int baseline) {
    if (!marker_.active) return;
    marker_.active = false;
    if (marker_.text.empty()) return;
    const Metrics& mt = M(marker_.font);
    int w = W(marker_.text, marker_.font);
    LayoutFragment f;
    f.kind = LayoutFragment::Kind::Marker;
    f.rect = Rect{marker_.contentX - w - std::max(4, marker_.font.sizePx / 2), baseline - mt.ascent, w,
                  mt.lineHeight};
    f.baseline = baseline;
    f.text = marker_.text;
    f.font = marker_.font;
    f.color = marker_.color;
    f.node = marker_.li;
    r_.fragments.push_back(std::move(f));
  }

  void NoteFocusable(const Node* n) {
    if (n && seenFocusable_.insert(n).second) r_.focusables.push_back(n);
  }

  void FinishLine(Ctx& c, bool forced) {
    while (!c.items.empty() && c.items.back().kind == Item::Space) {
      c.lineWidth -= c.items.back().width;
      c.items.pop_back();
    }
    c.pendingSpace = false;
    c.breakAfterLast = false;
    if (c.items.empty() && !forced) return;
    c.y += c.pendingMargin;
    c.pendingMargin = 0;
    const Metrics& strut = M(c.style->Font());
    int asc = strut.ascent, desc = strut.lineHeight - strut.ascent;
    for (const Item& it : c.items) {
      if (it.kind == Item::Atomic) {
        asc = std::max(asc, it.ascent);
        desc = std::max(desc, it.height - it.ascent);
      } else {
        const Metrics& mt = M(it.font);
        asc = std::max(asc, mt.ascent);
        desc = std::max(desc, mt.lineHeight - mt.ascent);
      }
    }
    int top = c.y, baseline = top + asc;
    int free = c.width - c.lineWidth;
    int x = c.x;
    if (free > 0 && c.style->textAlign == TextAlign::Center) x += free / 2;
    else if (free > 0 && c.style->textAlign == TextAlign::Right) x += free;
    size_t lineStart = r_.fragments.size();
    for (Item& it : c.items) {
      if (it.kind == Item::Atomic) {
        LayoutFragment f = Fragment(it.fkind, Rect{x, baseline - it.ascent, it.width, it.height}, baseline, it);
        f.control = it.control;
        NoteFocusable(it.link);
        if (f.kind == LayoutFragment::Kind::Control) {
          r_.controls[it.node] = int(r_.fragments.size());
          const std::string* ti = it.node->Attribute("tabindex");
          if (!it.node->Attribute("disabled") && !(ti && TrimAscii(*ti).rfind("-", 0) == 0))
            NoteFocusable(it.node);
        }
        r_.fragments.push_back(std::move(f));
      } else {
        const Metrics& mt = M(it.font);
        NoteFocusable(it.link);
        LayoutFragment* prev = r_.fragments.size() > lineStart ? &r_.fragments.back() : nullptr;
        if (prev && prev->kind == LayoutFragment::Kind::Text && prev->rect.Right() == x &&
            prev->font == it.font && prev->color == it.color && prev->background == it.bg &&
            prev->node == it.node && prev->link == it.link) {
          prev->text += it.text;
          prev->rect.width += it.width;
        } else {
          LayoutFragment f =
              Fragment(LayoutFragment::Kind::Text, Rect{x, baseline - mt.ascent, it.width, mt.lineHeight}, baseline, it);
          f.background = it.bg;
          r_.fragments.push_back(std::move(f));
        }
      }
      x += it.width;
    }
    EmitMarker(baseline);
    c.y += asc + desc;
    c.items.clear();
    c.lineWidth = 0;
  }

  bool HasContent(const Ctx& c) const { return !c.items.empty(); }

  // Places an item, breaking the line before it (or at the last earlier
  // break opportunity) when it does not fit.
  void Push(Ctx& c, Item it, bool nowrap) {
    if (it.kind == Item::Space) {
      if (c.items.empty() || c.items.back().kind == Item::Space) return;
      c.lineWidth += it.width;
      c.items.push_back(std::move(it));
      return;
    }
    if (c.items.empty()) {
      PlaceOnEmptyLine(c, std::move(it), nowrap);
      return;
    }
    if (nowrap || c.lineWidth + it.width <= c.width) {
      c.lineWidth += it.width;
      c.items.push_back(std::move(it));
      return;
    }
    size_t b = c.items.size();
    if (!it.breakBefore) {
      b = 0;
      for (size_t i = c.items.size(); i-- > 1;)
        if (c.items[i].breakBefore) {
          b = i;
          break;
        }
      if (b == 0) {  // no break opportunity in this line: let it overflow
        c.lineWidth += it.width;
        c.items.push_back(std::move(it));
        return;
      }
    }
    std::vector<Item> carry(std::make_move_iterator(c.items.begin() + b),
                            std::make_move_iterator(c.items.end()));
    c.items.resize(b);
    for (const Item& ci : carry) c.lineWidth -= ci.width;
    FinishLine(c, false);
    for (Item& ci : carry)
      if (!(ci.kind == Item::Space && c.items.empty())) Push(c, std::move(ci), false);
    Push(c, std::move(it), false);
  }

  void PlaceOnEmptyLine(Ctx& c, Item it, bool nowrap) {
    if (!nowrap && it.kind == Item::Text && it.breakable) {
      // A word longer than the line: break it between code points.
      while (it.width > c.width && Utf8Length(it.text) > 1) {
        size_t n = Utf8Length(it.text);
        size_t lo = 1, hi = n - 1;  // the largest prefix that fits (at least one code point)
        while (lo < hi) {
          size_t mid = (lo + hi + 1) / 2;
          if (W(std::string_view(it.text).substr(0, Utf8Offset(it.text, mid)), it.font) <= c.width) lo = mid;
          else hi = mid - 1;
        }
        size_t cut = Utf8Offset(it.text, lo);
        Item head = it;
        head.text = it.text.substr(0, cut);
        head.width = W(head.text, head.font);
        it.text.erase(0, cut);
        it.width = W(it.text, it.font);
        c.lineWidth += head.width;
        c.items.push_back(std::move(head));
        FinishLine(c, false);
      }
    }
    c.lineWidth += it.width;
    c.items.push_back(std::move(it));
  }

  Item TextItem(const InlineState& st, std::string text) {
    Item it;
    it.kind = Item::Text;
    it.font = st.style->Font();
    it.width = W(text, it.font);
    it.text = std::move(text);
    it.color = st.style->color;
    it.bg = st.bg;
    it.node = st.element;
    it.link = st.link;
    return it;
  }

  // A non-space item: first the pending space, if any.
  void Commit(Ctx& c, Item it, bool nowrap, bool breakAfter) {
    if (c.pendingSpace) {
      c.pendingSpace = false;
      if (!c.items.empty()) {
        Push(c, c.space, nowrap);
        it.breakBefore = true;
      }
    }
    if (c.breakAfterLast) it.breakBefore = true;
    if (nowrap) it.breakBefore = false;
    c.breakAfterLast = breakAfter;
    Push(c, std::move(it), nowrap);
  }

  void AddText(Ctx& c, std::string_view text, const InlineState& st) {
    WhiteSpace ws = st.style->whiteSpace;
    if (ws == WhiteSpace::Pre) {
      size_t i = 0;
      while (i <= text.size()) {
        size_t nl = text.find('\n', i);
        if (nl == std::string_view::npos) nl = text.size();
        std::string seg;
        for (char ch : text.substr(i, nl - i)) {
          if (ch == '\t') seg.append(8 - seg.size() % 8, ' ');
          else if (ch != '\r') seg += ch;
        }
        if (!seg.empty()) {
          Item it = TextItem(st, std::move(seg));
          it.breakable = false;
          Commit(c, std::move(it), true, false);
        }
        if (nl < text.size()) FinishLine(c, true);
        i = nl + 1;
      }
      return;
    }
    bool nowrap = ws == WhiteSpace::NoWrap;
    std::string word;
    auto flushWord = [&] {
      if (word.empty()) return;
      Commit(c, TextItem(st, std::move(word)), nowrap, false);
      word.clear();
    };
    for (size_t i = 0; i < text.size();) {
      if (IsAsciiSpace(text[i])) {
        flushWord();
        while (i < text.size() && IsAsciiSpace(text[i])) ++i;
        if (!c.pendingSpace) {
          c.pendingSpace = true;
          c.space = TextItem(st, " ");
          c.space.kind = Item::Space;
        }
        continue;
      }
      size_t start = i;
      char32_t cp = Utf8Next(text, i);
      if (IsCjkBreakable(cp)) {
        flushWord();
        Item it = TextItem(st, std::string(text.substr(start, i - start)));
        if (!nowrap) it.breakBefore = true;
        Commit(c, std::move(it), nowrap, !nowrap);
      } else {
        word.append(text.substr(start, i - start));
      }
    }
    flushWord();
  }

  // ---- Blocks ------------------------------------------------------------------

  void Walk(Ctx& c, const Node& parent, const InlineState& st, int depth) {
    for (const auto& childPtr : parent.children) {
      const Node& child = *childPtr;
      if (child.type == Node::Type::Text) {
        AddText(c, child.text, st);
        continue;
      }
      if (!child.IsElement()) continue;
      const ComputedStyle& cs = styles_.Of(&child);
      if (cs.display == Display::None) continue;
      ControlKind kind;
      if (child.IsElement("br")) {
        FinishLine(c, true);
        continue;
      }
      if (child.IsElement("img") || ControlKindOf(child, &kind)) {
        Item it;
        AtomicFor(child, cs, st, &it);
        it.breakBefore = true;
        Commit(c, std::move(it), cs.whiteSpace != WhiteSpace::Normal, true);
        continue;
      }
      if (child.IsElement("input")) continue;  // hidden
      if (depth + 1 >= kMaxLayoutDepth) continue;
      if (IsBlockLevel(cs.display) || child.IsElement("hr")) {
        PlaceBlock(c, child, cs, st.link, depth + 1);
        continue;
      }
      InlineState inner{&cs, &child, st.link, cs.background.a ? cs.background : st.bg};
      if (child.IsElement("a") && child.Attribute("href")) inner.link = &child;
      Walk(c, child, inner, depth + 1);
    }
  }

  void PlaceBlock(Ctx& c, const Node& e, const ComputedStyle& s, const Node* link, int depth) {
    FinishLine(c, false);
    c.y += Collapse(c.pendingMargin, s.margin[0]);
    c.pendingMargin = 0;
    if (e.IsElement("hr")) {
      LayoutBlock b;
      b.node = &e;
      b.rule = true;
      int ml = s.margin[3], w = c.width - s.margin[3] - s.margin[1];
      if (s.widthPx >= 0 || s.widthPercent >= 0) {  // a sized rule is centred
        w = std::min(c.width, s.widthPx >= 0 ? s.widthPx : c.width * s.widthPercent / 100);
        ml = (c.width - w) / 2;
      }
      b.rect = Rect{c.x + ml, c.y, std::max(0, w), 2};
      b.background = s.background;
      r_.blocks.push_back(b);
      c.y += 2;
      c.pendingMargin = s.margin[2];
      return;
    }
    if (s.display == Display::ListItem) {
      if (marker_.active) EmitMarker(c.y + M(marker_.font).ascent);
      if (int value = PixelAttr(e, "value", 1000000); value >= 0) c.listCounter = value;
      marker_ = Marker{};
      marker_.active = s.listStyle != ListStyle::None;
      marker_.li = &e;
      marker_.text = s.listStyle == ListStyle::Decimal ? std::to_string(c.listCounter) + "."
                                                       : MarkerGlyph(s.listStyle);
      marker_.font = s.Font();
      marker_.font.underline = false;
      marker_.color = s.color;
      marker_.contentX = c.x + s.margin[3] + s.padding[3];
      ++c.listCounter;
    }
    int h = LayoutBox(e, s, c.x, c.y, c.width, link, depth);
    if (marker_.active && marker_.li == &e) EmitMarker(c.y + s.padding[0] + M(marker_.font).ascent);
    c.y += h;
    c.pendingMargin = s.margin[2];
  }

  // Lays out a block's border box at (x, y) in `avail` width; its height.
  int LayoutBox(const Node& e, const ComputedStyle& s, int x, int y, int avail, const Node* link,
                int depth) {
    int ml = s.margin[3], mr = s.margin[1];
    int pl = s.padding[3], pr = s.padding[1], pt = s.padding[0], pb = s.padding[2];
    int w = avail - ml - mr;
    bool table = s.display == Display::Table;
    if (!table && (s.widthPx >= 0 || s.widthPercent >= 0)) {
      int content = s.widthPx >= 0 ? s.widthPx : int(int64_t(avail) * s.widthPercent / 100);
      w = content + pl + pr;
      if (s.marginAutoLeft && s.marginAutoRight) ml = (avail - w) / 2;
      else if (s.marginAutoLeft) ml = avail - w - mr;
    }
    w = std::max(0, w);
    size_t index = r_.blocks.size();
    LayoutBlock b;
    b.node = &e;
    b.rect = Rect{x + ml, y, w, 0};
    b.background = s.background;
    r_.blocks.push_back(b);
    int contentH;
    if (table) {
      int tableW = 0;
      contentH = LayoutTable(e, s, x + ml, y + pt, w, link, depth, &index, &tableW);
      int left = x + ml;
      const std::string* align = e.Attribute("align");
      bool centre = (s.marginAutoLeft && s.marginAutoRight) || (align && AsciiLower(*align) == "center");
      if (centre && tableW < w) left += (w - tableW) / 2;
      if (left != x + ml) ShiftFrom(index, left - (x + ml));
      r_.blocks[index].rect.x = left;
      r_.blocks[index].rect.width = tableW;
      pt = pb = 0;
    } else {
      contentH = LayoutContents(e, s, x + ml + pl, y + pt, std::max(0, w - pl - pr), link, depth);
    }
    int h = std::max(0, pt + contentH + pb);
    r_.blocks[index].rect.height = h;
    return h;
  }

  // Moves everything laid out since block `index` (its descendants) right by dx.
  void ShiftFrom(size_t index, int dx) {
    for (size_t i = index; i < r_.blocks.size(); ++i) r_.blocks[i].rect.x += dx;
    for (size_t i = fragmentMark_; i < r_.fragments.size(); ++i) r_.fragments[i].rect.x += dx;
  }

  int LayoutContents(const Node& e, const ComputedStyle& s, int x, int y, int width, const Node* link,
                     int depth) {
    Ctx c;
    c.x = x;
    c.y = y;
    c.width = width;
    c.style = &s;
    if (e.IsElement("ol")) {
      int start = PixelAttr(e, "start", 1000000);
      c.listCounter = start >= 0 ? start : 1;
    }
    InlineState st{&s, &e, link, Color{0, 0, 0, 0}};
    if (e.IsElement("a") && e.Attribute("href")) st.link = &e;
    Walk(c, e, st, depth);
    FinishLine(c, false);
    return c.y + std::max(0, c.pendingMargin) - y;
  }

  // ---- Tables ------------------------------------------------------------------

  struct Cell {
    const Node* node;
    int col, span;
  };

  void MaxContent(const Node& n, int& cur, int& best, int depth) {
    const ComputedStyle& ns = styles_.Of(&n);
    for (const auto& cp : n.children) {
      const Node& ch = *cp;
      if (ch.type == Node::Type::Text) {
        std::string t = CollapseWhitespace(ch.text);
        if (t.empty()) continue;
        if (IsAsciiSpace(ch.text.front())) t.insert(t.begin(), ' ');
        if (IsAsciiSpace(ch.text.back())) t += ' ';
        cur += W(t, ns.Font());
        continue;
      }
      if (!ch.IsElement()) continue;
      const ComputedStyle& cs = styles_.Of(&ch);
      if (cs.display == Display::None || depth >= kMaxLayoutDepth) continue;
      ControlKind kind;
      if (ch.IsElement("br")) {
        best = std::max(best, cur);
        cur = 0;
      } else if (ch.IsElement("img") || ControlKindOf(ch, &kind)) {
        Item it;
        InlineState st{&cs, &ch, nullptr, Color{}};
        AtomicFor(ch, cs, st, &it);
        cur += it.width;
      } else if (IsBlockLevel(cs.display)) {
        best = std::max(best, cur);
        cur = 0;
        int w = 0;
        if (cs.display == Display::TableRow) {
          for (const auto& cell : ch.children) {
            if (!cell->IsElement()) continue;
            int c2 = 0, b2 = 0;
            MaxContent(*cell, c2, b2, depth + 1);
            const ComputedStyle& cellS = styles_.Of(cell.get());
            w += std::max(c2, b2) + cellS.padding[1] + cellS.padding[3] + 4;
          }
        } else {
          int c2 = 0, b2 = 0;
          MaxContent(ch, c2, b2, depth + 1);
          w = std::max(c2, b2);
          if (cs.widthPx >= 0) w = cs.widthPx;
        }
        best = std::max(best, w + cs.margin[1] + cs.margin[3] + cs.padding[1] + cs.padding[3]);
      } else {
        MaxContent(ch, cur, best, depth + 1);
      }
    }
  }

  int LayoutTable(const Node& table, const ComputedStyle& s, int x, int y, int avail, const Node* link,
                  int depth, size_t* tableIndex, int* outWidth) {
    fragmentMark_ = r_.fragments.size();
    size_t fragStart = fragmentMark_;
    std::vector<const Node*> rows;
    for (const auto& ch : table.children) {
      if (!ch->IsElement()) continue;
      Display d = styles_.Of(ch.get()).display;
      if (d == Display::TableRow) rows.push_back(ch.get());
      else if (d == Display::TableRowGroup)
        for (const auto& g : ch->children)
          if (g->IsElement() && styles_.Of(g.get()).display == Display::TableRow) rows.push_back(g.get());
    }
    std::vector<std::vector<Cell>> grid;
    int ncols = 0;
    for (const Node* row : rows) {
      std::vector<Cell> cells;
      int col = 0;
      for (const auto& ch : row->children) {
        if (!ch->IsElement() || styles_.Of(ch.get()).display != Display::TableCell) continue;
        int span = std::clamp(PixelAttr(*ch, "colspan", 100), 1, 100);
        if (col + span > 1000) break;
        cells.push_back(Cell{ch.get(), col, span});
        col += span;
      }
      ncols = std::max(ncols, col);
      grid.push_back(std::move(cells));
    }
    int spacing = PixelAttr(table, "cellspacing", 100);
    if (spacing < 0) spacing = 2;
    int pad = PixelAttr(table, "cellpadding", 100);
    int border = table.Attribute("border") ? std::max(PixelAttr(table, "border", 20), 1) : 0;
    if (table.Attribute("border") && TrimAscii(*table.Attribute("border")) == "0") border = 0;
    int cellBorder = border ? 1 : 0;
    r_.blocks[*tableIndex].borderWidth = border;

    auto padOf = [&](const ComputedStyle& cs, int side) { return pad >= 0 ? pad : cs.padding[side]; };
    std::vector<int64_t> pref(size_t(ncols), 0);
    for (const auto& cells : grid)
      for (const Cell& cell : cells) {
        if (cell.span != 1) continue;
        const ComputedStyle& cs = styles_.Of(cell.node);
        int cur = 0, best = 0;
        MaxContent(*cell.node, cur, best, depth + 1);
        int p = std::max(cur, best) + padOf(cs, 1) + padOf(cs, 3) + 2 * cellBorder;
        int wAttr = PixelAttr(*cell.node, "width");
        if (cs.widthPx >= 0) wAttr = std::max(wAttr, cs.widthPx + padOf(cs, 1) + padOf(cs, 3));
        pref[size_t(cell.col)] = std::max<int64_t>(pref[size_t(cell.col)], std::max(p, wAttr));
      }
    int64_t fixed = int64_t(spacing) * (ncols + 1) + 2 * border;
    int64_t sumPref = 0;
    for (int64_t p : pref) sumPref += p;
    int64_t explicitW = -1;
    if (s.widthPx >= 0) explicitW = s.widthPx;
    else if (s.widthPercent >= 0) explicitW = int64_t(avail) * s.widthPercent / 100;
    else if (int px = PixelAttr(table, "width"); px >= 0) explicitW = px;
    else if (int pc = PercentAttr(table, "width"); pc >= 0) explicitW = int64_t(avail) * pc / 100;
    int64_t tableW = explicitW >= 0 ? explicitW : std::min<int64_t>(avail, sumPref + fixed);
    tableW = std::max<int64_t>(tableW, fixed);
    int64_t inner = std::max<int64_t>(0, tableW - fixed);
    std::vector<int> colW(size_t(ncols), 0);
    if (ncols > 0) {
      int64_t used = 0;
      for (size_t i = 0; i < colW.size(); ++i) {
        int64_t w = sumPref == 0 ? inner / ncols
                    : sumPref <= inner ? pref[i] + (inner - sumPref) * pref[i] / sumPref
                                       : inner * pref[i] / sumPref;
        colW[i] = int(w);
        used += w;
      }
      colW.back() += int(inner - used);
    }
    int cy = y + border + spacing;
    for (size_t r = 0; r < grid.size(); ++r) {
      const ComputedStyle& rs = styles_.Of(rows[r]);
      size_t rowIndex = r_.blocks.size();
      r_.blocks.push_back(LayoutBlock{rows[r], Rect{x + border, cy, int(tableW) - 2 * border, 0},
                                      rs.background, false, 0, {}});
      int cx = x + border + spacing;
      int rowH = 0;
      std::vector<size_t> cellBlocks;
      int col = 0;
      for (const Cell& cell : grid[r]) {
        for (; col < cell.col; ++col) cx += colW[size_t(col)] + spacing;
        int cw = spacing * (cell.span - 1);
        for (int k = cell.col; k < cell.col + cell.span && k < ncols; ++k) cw += colW[size_t(k)];
        const ComputedStyle& cs = styles_.Of(cell.node);
        cellBlocks.push_back(r_.blocks.size());
        r_.blocks.push_back(LayoutBlock{cell.node, Rect{cx, cy, cw, 0}, cs.background, false, cellBorder,
                                        Color{128, 128, 128, 255}});
        int pt = padOf(cs, 0) + cellBorder, pb = padOf(cs, 2) + cellBorder;
        int pl = padOf(cs, 3) + cellBorder, pr = padOf(cs, 1) + cellBorder;
        int h = pt + LayoutContents(*cell.node, cs, cx + pl, cy + pt, std::max(0, cw - pl - pr), link,
                                    depth + 1) + pb;
        rowH = std::max(rowH, h);
        cx += cw + spacing;
        col = cell.col + cell.span;
      }
      for (size_t bi : cellBlocks) r_.blocks[bi].rect.height = rowH;
      r_.blocks[rowIndex].rect.height = rowH;
      cy += rowH + spacing;
    }
    fragmentMark_ = fragStart;
    *outWidth = int(tableW);
    return cy - y + border;
  }

  const StyleMap& styles_;
  TextMeasurer& m_;
  LayoutResult& r_;
  std::vector<Metrics> metrics_;
  Marker marker_;
  std::unordered_set<const Node*> seenFocusable_;
  size_t fragmentMark_ = 0;
};

const Node* ChildElement(const Node* n, std::string_view tag) {
  if (!n) return nullptr;
  for (const auto& c : n->children)
    if (c->IsElement(tag)) return c.get();
  return nullptr;
}

}  // namespace

std::string CollapseWhitespace(std::string_view s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if (IsAsciiSpace(c)) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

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

LayoutResult Layout(const Node& root, const StyleMap& styles, int width, TextMeasurer& measurer) {
  LayoutResult r;
  width = std::max(0, width);
  r.viewportWidth = width;
  r.layoutWidth = width;
  Engine(styles, measurer, r).Run(root, width);
  const Node* html = root.IsElement("html") ? &root : ChildElement(&root, "html");
  const Node* body = ChildElement(html, "body");
  const ComputedStyle* hs = html ? &styles.Of(html) : nullptr;
  const ComputedStyle* bs = body ? &styles.Of(body) : nullptr;
  const ComputedStyle* painted = hs && hs->background.a ? hs : bs && bs->background.a ? bs : nullptr;
  if (painted) r.canvas = painted->background;
  r.canvasFromPage = painted != nullptr;
  if (bs && bs->overflow != Overflow::Visible) r.overflow = bs->overflow;
  else if (hs) r.overflow = hs->overflow;
  return r;
}

LayoutResult LayoutPage(const Node& root, const StyleMap& styles, int viewportWidth, int viewportHeight,
                        TextMeasurer& measurer) {
  viewportWidth = std::max(0, viewportWidth);
  viewportHeight = std::max(0, viewportHeight);
  LayoutResult r = Layout(root, styles, viewportWidth, measurer);
  bool bar = r.overflow == Overflow::Scroll ||
             (r.overflow != Overflow::Hidden && r.contentHeight > viewportHeight);
  if (bar && viewportWidth > kScrollBarWidth) {
    r = Layout(root, styles, viewportWidth - kScrollBarWidth, measurer);
    r.scrollBar = true;
  }
  r.viewportWidth = viewportWidth;
  r.viewportHeight = viewportHeight;
  return r;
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

namespace {

class Painter {
 public:
  Painter(const LayoutResult& l, const PaintState& s, TextMeasurer& m, Rect visible, int dy)
      : l_(l), s_(s), m_(m), visible_(visible), dy_(dy) {}

  void Add(DisplayItem it) {
    if (!it.rect.Intersects(visible_)) return;
    it.rect.y -= dy_;
    it.baseline -= dy_;
    it.clip.y -= dy_;
    out.items.push_back(std::move(it));
  }

  void Fill(Rect r, Color c, DisplayItem::Kind kind = DisplayItem::Kind::FillRect) {
    DisplayItem it;
    it.kind = kind;
    it.rect = r;
    it.color = c;
    Add(std::move(it));
  }

  void Text(int x, int baseline, std::string text, const FontSpec& font, Color color, const Rect* clip) {
    if (text.empty()) return;
    int lh = std::max(1, m_.LineHeight(font)), asc = m_.Ascent(font);
    DisplayItem it;
    it.kind = DisplayItem::Kind::Text;
    it.rect = Rect{x, baseline - asc, std::max(1, m_.Width(text, font)), lh};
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
    for (const LayoutBlock& b : l_.blocks) {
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
    for (const LayoutFragment& f : l_.fragments) {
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
          if (s_.focused && f.link == s_.focused) Fill(f.rect, f.color, DisplayItem::Kind::FocusRing);
          break;
        }
        case LayoutFragment::Kind::Image: {
          if (!f.rect.Intersects(visible_)) break;
          Fill(f.rect, Color{128, 128, 128, 255}, DisplayItem::Kind::Image);
          Rect clip{f.rect.x + 1, f.rect.y + 1, f.rect.width - 2, f.rect.height - 2};
          Text(f.rect.x + 18, f.rect.y + (f.rect.height - m_.LineHeight(f.font)) / 2 + m_.Ascent(f.font),
               f.text, f.font, f.color, &clip);
          if (s_.focused && f.link == s_.focused) Fill(f.rect, f.color, DisplayItem::Kind::FocusRing);
          break;
        }
        case LayoutFragment::Kind::Control:
          if (f.rect.Intersects(visible_)) PaintControl(f);
          break;
      }
    }
    if (s_.caretVisible && s_.focused && !s_.caret.Empty()) Fill(s_.caret, Color{0, 0, 0, 255}, DisplayItem::Kind::Caret);
  }

  void PaintControl(const LayoutFragment& f) {
    const Node* n = f.node;
    bool focused = s_.focused == n;
    DisplayItem it;
    it.kind = DisplayItem::Kind::Control;
    it.rect = f.rect;
    it.control = f.control;
    it.focused = focused;
    it.hovered = s_.hovered == n;
    it.pressed = s_.pressed == n;
    it.checked = n->Attribute("checked") != nullptr;
    it.color = f.control == ControlKind::Button ? Color{221, 221, 221, 255} : Color{255, 255, 255, 255};
    Add(std::move(it));
    Rect content{f.rect.x + kControlInset, f.rect.y + kControlInset, f.rect.width - 2 * kControlInset,
                 f.rect.height - 2 * kControlInset};
    int lh = std::max(1, m_.LineHeight(f.font)), asc = m_.Ascent(f.font);
    Color textColor{0, 0, 0, 255};
    switch (f.control) {
      case ControlKind::TextField:
      case ControlKind::Password: {
        std::string text = ControlText(*n);
        if (f.control == ControlKind::Password) {
          size_t count = Utf8Length(text);
          text.clear();
          for (size_t i = 0; i < count; ++i) text += "\u2022";
        }
        int x = content.x - (focused ? s_.controlScrollX : 0);
        Text(x, content.y + (content.height - lh) / 2 + asc, std::move(text), f.font, textColor, &content);
        break;
      }
      case ControlKind::TextArea: {
        std::string text = ControlText(*n);
        int y = content.y - (focused ? s_.controlScrollY : 0);
        size_t i = 0;
        while (i <= text.size()) {
          size_t nl = text.find('\n', i);
          if (nl == std::string::npos) nl = text.size();
          if (y + lh > content.y && y < content.Bottom())
            Text(content.x, y + asc, text.substr(i, nl - i), f.font, textColor, &content);
          y += lh;
          i = nl + 1;
          if (y >= content.Bottom()) break;
        }
        break;
      }
      case ControlKind::Button:
      case ControlKind::Select: {
        std::string label = ControlText(*n);
        int w = m_.Width(label, f.font);
        int x = f.control == ControlKind::Button ? f.rect.x + (f.rect.width - w) / 2 : content.x + 1;
        Text(x, content.y + (content.height - lh) / 2 + asc, std::move(label), f.font, textColor, &content);
        if (focused && f.control == ControlKind::Button)
          Fill(Rect{f.rect.x + 2, f.rect.y + 2, f.rect.width - 4, f.rect.height - 4}, textColor,
               DisplayItem::Kind::FocusRing);
        break;
      }
      default:
        break;
    }
  }

  DisplayList out;

 private:
  const LayoutResult& l_;
  const PaintState& s_;
  TextMeasurer& m_;
  Rect visible_;
  int dy_;
};

}  // namespace

DisplayList BuildDisplayList(const LayoutResult& layout, const PaintState& state, TextMeasurer& measurer) {
  Rect all{0, 0, std::max(layout.contentWidth, 1), std::max({layout.contentHeight, layout.viewportHeight, 1})};
  Painter p(layout, state, measurer, all, 0);
  p.Fill(all, layout.canvas);
  p.Run();
  return std::move(p.out);
}

DisplayList BuildViewportDisplayList(const LayoutResult& layout, const PaintState& state,
                                     TextMeasurer& measurer, int scrollY) {
  int vw = std::max(layout.viewportWidth, 1), vh = std::max(layout.viewportHeight, 1);
  Rect visible{0, scrollY, vw, vh};
  Painter p(layout, state, measurer, visible, scrollY);
  p.Fill(visible, layout.canvas);
  p.Run();
  Rect track, thumb;
  ScrollBarGeometry(layout, scrollY, &track, &thumb);
  if (!track.Empty()) {
    DisplayItem it;
    it.kind = DisplayItem::Kind::ScrollBar;
    it.rect = track;
    it.thumb = thumb;
    it.color = Color{241, 241, 241, 255};
    p.out.items.push_back(it);
  }
  return std::move(p.out);
}

}  // namespace standin
