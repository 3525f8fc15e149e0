// The page's own text: its selection by mouse and keys, and, while the body
// is editable, its caret, typing and deletion in the document's text nodes.
// Part of Interaction (interaction.h).
#include <algorithm>

#include "charset.h"
#include "interaction.h"

namespace standin {
namespace {

Node* Mutable(const Node* node) { return const_cast<Node*>(node); }  // nodes of the caller's mutable tree

bool IsSpaceByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The text an element's own runs show, joined.
std::string LaidOutText(const LayoutResult& layout, const Node* element) {
  std::string text;
  for (const LayoutFragment& fragment : layout.fragments)
    if (fragment.node == element && IsTextFragment(fragment)) text += fragment.text;
  return text;
}

// Where a code point of an element's laid-out text lies in its text
// children: the runs show the children's text with white space collapsed,
// so the two are walked side by side.
struct DomPlace {
  Node* text = nullptr;
  size_t byte = 0;
};

DomPlace PlaceOf(const Node* element, std::string_view laidOut, size_t offset) {
  size_t shown = 0, count = 0;
  Node* last = nullptr;
  for (const auto& child : element->children) {
    if (child->type != Node::Type::Text) continue;
    last = child.get();
    const std::string& text = child->text;
    for (size_t at = 0; at < text.size();) {
      if (count == offset || shown >= laidOut.size()) return DomPlace{last, at};
      size_t next = at;
      char32_t dom = Utf8Next(text, next);
      size_t shownNext = shown;
      char32_t show = Utf8Next(laidOut, shownNext);
      if (show == dom || (show == ' ' && IsSpaceByte(text[at]))) {
        shown = shownNext;
        ++count;
        at = next;
        if (show == ' ')
          while (at < text.size() && IsSpaceByte(text[at])) ++at;
      } else if (IsSpaceByte(text[at])) {
        at = next;  // collapsed away at a line's edge
      } else {
        shown = shownNext;  // shown otherwise (a tab as spaces): both move on
        ++count;
        at = next;
      }
    }
  }
  return DomPlace{last, last ? last->text.size() : 0};
}

}  // namespace

std::optional<std::pair<FragmentPoint, FragmentPoint>> Interaction::PageRange() const {
  if (!layout_ || !pageAnchor_ || !pageFocus_) return std::nullopt;
  auto anchor = Resolve(*layout_, *pageAnchor_), focus = Resolve(*layout_, *pageFocus_);
  if (!anchor || !focus || *anchor == *focus) return std::nullopt;
  return *anchor < *focus ? std::pair{*anchor, *focus} : std::pair{*focus, *anchor};
}

void Interaction::ClearPageSelection(Events& ev) {
  if (PageRange()) FullRepaint(ev);
  if (!editable_) pageAnchor_ = pageFocus_ = std::nullopt;
  else if (pageFocus_) pageAnchor_ = pageFocus_;
}

void Interaction::PageMouseDown(int x, int docY, int clicks, bool shift, Events& ev) {
  bool had = PageRange().has_value();
  std::optional<FragmentPoint> point = PointAt(*layout_, m_, x, docY);
  if (!point) {
    pageAnchor_ = pageFocus_ = std::nullopt;
  } else if (clicks >= 2) {
    auto [start, end] = clicks >= 3 ? ParagraphAround(*layout_, *point) : WordAround(*layout_, *point);
    pageAnchor_ = PointOf(*layout_, start);
    pageFocus_ = PointOf(*layout_, end);
  } else {
    pageFocus_ = PointOf(*layout_, *point);
    if (!shift || !pageAnchor_) pageAnchor_ = pageFocus_;
  }
  drag_ = Drag::Page;
  if (had || PageRange() || editable_) FullRepaint(ev);
}

// Shift with the caret keys moves the end of the page's selection: by a
// character or (Ctrl) a word, to its line's ends or (Ctrl) the text's, a line up or down.
bool Interaction::PageSelectionKey(Key key, bool shift, bool ctrl, Events& ev) {
  if (!shift || !pageFocus_ || !pageAnchor_) return false;
  std::optional<FragmentPoint> focus = Resolve(*layout_, *pageFocus_);
  if (!focus) return false;
  FragmentPoint moved = *focus;
  switch (key) {
    case Key::Left:
    case Key::Right: moved = StepPoint(*layout_, *focus, key == Key::Right, ctrl); break;
    case Key::Home:
    case Key::End:
      if (ctrl) moved = key == Key::Home ? *TextStart(*layout_) : *TextEnd(*layout_);
      else moved = LineEdge(*layout_, *focus, key == Key::End);
      break;
    case Key::Up:
    case Key::Down: {
      Rect caret = CaretAt(*layout_, m_, *focus);
      int y = key == Key::Up ? caret.y - 1 : caret.Bottom();
      if (auto point = PointAt(*layout_, m_, caret.x, y)) moved = *point;
      break;
    }
    default: return false;
  }
  pageFocus_ = PointOf(*layout_, moved);
  ev.handled = true;
  FullRepaint(ev);
  return true;
}

// The caret keys and deletion in the editable body.
bool Interaction::EditablePageKey(Key key, bool shift, bool ctrl, Events& ev) {
  if (shift && key != Key::Backspace && key != Key::Delete && key != Key::Enter) return false;
  std::optional<FragmentPoint> caret = pageFocus_ ? Resolve(*layout_, *pageFocus_) : TextStart(*layout_);
  auto range = PageRange();
  switch (key) {
    case Key::Left:
    case Key::Right:
    case Key::Home:
    case Key::End:
    case Key::Up:
    case Key::Down: {
      if (!caret) return true;
      FragmentPoint moved = *caret;
      bool forward = key == Key::Right || key == Key::End || key == Key::Down;
      if (range && (key == Key::Left || key == Key::Right)) moved = forward ? range->second : range->first;
      else if (key == Key::Left || key == Key::Right) moved = StepPoint(*layout_, *caret, forward, ctrl);
      else if (key == Key::Home || key == Key::End) moved = LineEdge(*layout_, *caret, forward);
      else {
        Rect at = CaretAt(*layout_, m_, *caret);
        if (auto point = PointAt(*layout_, m_, at.x, forward ? at.Bottom() : at.y - 1)) moved = *point;
      }
      pageAnchor_ = pageFocus_ = PointOf(*layout_, moved);
      ev.handled = true;
      FullRepaint(ev);
      return true;
    }
    case Key::Backspace:
    case Key::Delete:
      DeleteInPage(key == Key::Delete, ev);
      return true;
    case Key::Enter:
    case Key::Space:  // its space comes as typed text
      ev.handled = true;
      return true;
    default: return false;
  }
}

void Interaction::SetEditable(bool editable) {
  editable_ = editable;
  if (!editable || !layout_ || pageFocus_) return;
  if (auto start = TextStart(*layout_)) pageAnchor_ = pageFocus_ = PointOf(*layout_, *start);
}

Rect Interaction::PageCaretDocRect() const {
  if (!layout_) return Rect{};
  std::optional<FragmentPoint> caret = pageFocus_ ? Resolve(*layout_, *pageFocus_) : TextStart(*layout_);
  if (caret) return CaretAt(*layout_, m_, *caret);
  for (const LayoutBlock& block : layout_->blocks)  // no text yet: the start of the body
    if (block.node->IsElement("body")) return Rect{block.rect.x, block.rect.y, 1, m_.LineHeight(FontSpec{})};
  return Rect{};
}

void Interaction::InsertIntoPage(std::string_view text, Events& ev) {
  std::optional<FragmentPoint> caret = pageFocus_ ? Resolve(*layout_, *pageFocus_) : TextEnd(*layout_);
  if (auto range = PageRange()) caret = range->second;  // typing lands after a selection
  Node* element = nullptr;
  DomPlace place;
  size_t offset = 0;
  if (caret) {
    TextPoint point = PointOf(*layout_, *caret);
    element = Mutable(point.node);
    offset = point.offset;
    place = PlaceOf(element, LaidOutText(*layout_, element), offset);
  } else {
    for (const LayoutBlock& block : layout_->blocks)
      if (block.node->IsElement("body")) element = Mutable(block.node);
  }
  if (!element) return;
  if (!place.text) place.text = element->AppendChild(MakeText(""));
  std::string inserted(text);
  std::string& into = place.text->text;
  bool edge = place.byte == 0 || place.byte == into.size() || IsSpaceByte(into[place.byte - 1]) ||
              IsSpaceByte(into[place.byte]);
  if (inserted == " " && edge) inserted = "\u00A0";  // a space that would collapse away shows as typed
  into.insert(place.byte, inserted);
  pageAnchor_ = pageFocus_ = TextPoint{element, offset + Utf8Length(inserted)};
  documentChanged_ = true;
  ev.handled = true;
  ev.input = element;
  FullRepaint(ev);
}

void Interaction::DeleteInPage(bool forward, Events& ev) {
  ev.handled = true;
  std::optional<FragmentPoint> caret = pageFocus_ ? Resolve(*layout_, *pageFocus_) : std::nullopt;
  if (!caret) return;
  TextPoint point = PointOf(*layout_, *caret);
  std::string laidOut = LaidOutText(*layout_, point.node);
  size_t length = Utf8Length(laidOut);
  if (!forward && point.offset == 0) {  // the end of the text before, in another element
    FragmentPoint before = StepPoint(*layout_, *caret, false, false);
    if (before == *caret) return;
    point = PointOf(*layout_, FragmentPoint{before.fragment, before.offset + 1});
    laidOut = LaidOutText(*layout_, point.node);
    length = Utf8Length(laidOut);
  }
  if (forward ? point.offset >= length : point.offset == 0) return;
  size_t start = forward ? point.offset : point.offset - 1;
  DomPlace place = PlaceOf(point.node, laidOut, start);
  if (!place.text || place.byte >= place.text->text.size()) return;
  std::string& text = place.text->text;
  size_t end = place.byte;
  bool space = IsSpaceByte(text[end]);
  Utf8Next(text, end);
  if (space)
    while (end < text.size() && IsSpaceByte(text[end])) ++end;
  text.erase(place.byte, end - place.byte);
  pageAnchor_ = pageFocus_ = TextPoint{point.node, start};
  documentChanged_ = true;
  ev.input = point.node;
  FullRepaint(ev);
}

}  // namespace standin
