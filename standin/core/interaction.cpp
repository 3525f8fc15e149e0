// The portable interaction model: see interaction.h.
#include "interaction.h"

#include <algorithm>

#include "ascii.h"
#include "charset.h"

namespace standin {

namespace {

// Focusables() returns a reference, so the case without a layout needs an empty vector that
// outlives the call.
const std::vector<const Node*> kNoFocusables;

// An absent attribute and a blank one both come back as an empty string, so callers can't tell
// them apart here. A value of " POST " comes back as "post".
std::string LowerAttr(const Node& e, std::string_view name) {
  const std::string* v = e.Attribute(name);
  return v ? AsciiLower(TrimAscii(*v)) : std::string();
}

Node* Mutable(const Node* node) { return const_cast<Node*>(node); }  // nodes of the caller's mutable tree

// The search starts at the parent, so a form is never its own owner, and the nearest enclosing
// form wins. Null, or a node outside any form, gives null.
const Node* FormOf(const Node* node) {
  for (const Node* p = node ? node->parent : nullptr; p; p = p->parent)
    if (p->IsElement("form")) return p;
  return nullptr;
}

}  // namespace

// Walks the form's nodes and adds a name/value pair for each control that takes part. Repeated
// names are kept: two checked boxes both named "a" give two fields. The result holds plain
// pointers to the form and the submitter, so it must not be used after those nodes are gone.
FormSubmission Interaction::CollectForm(const Node& form, const Node* submitter) {
  FormSubmission s;
  s.form = &form;
  s.submitter = submitter;
  const std::string* action = form.Attribute("action");
  if (action) s.action = *action;
  std::string method = LowerAttr(form, "method");
  if (const std::string* enc = form.Attribute("enctype")) s.enctype = *enc;
  if (const std::string* target = form.Attribute("target")) s.target = *target;
  // The submitter is read after the form so that its own attributes win: a form with method "post"
  // sent by a button with formmethod "get" goes out as GET.
  if (submitter) {
    if (const std::string* fa = submitter->Attribute("formaction")) s.action = *fa;
    if (submitter->Attribute("formmethod")) method = LowerAttr(*submitter, "formmethod");
  }
  // Whatever is not exactly "post" after trimming and lowercasing becomes GET, including a missing
  // or unknown method.
  s.method = method == "post" ? "POST" : "GET";
  ForEachNode(form, [&](const Node& e) {
    // The mere presence of the disabled attribute counts, whatever its value. Controls without a
    // name, or with an empty one, are left out as well.
    if (!e.IsElement() || e.Attribute("disabled")) return true;
    const std::string* namePtr = e.Attribute("name");
    if (!namePtr || namePtr->empty()) return true;
    const std::string& name = *namePtr;
    if (e.name == "input") {
      std::string t = InputType(e);
      if (t == "checkbox" || t == "radio") {
        // An unchecked box or radio adds no field at all, rather than an empty one. A checked one
        // without a value attribute sends "on".
        if (!e.Attribute("checked")) return true;
        const std::string* v = e.Attribute("value");
        s.fields.emplace_back(name, v ? *v : "on");
      } else if (t == "submit" || t == "image" || t == "button" || t == "reset") {
        // Of several submit buttons only the one that was used is sent, so the receiver can tell
        // which it was. With a null submitter none of them is.
        if (&e == submitter && t != "button" && t != "reset") {
          const std::string* v = e.Attribute("value");
          s.fields.emplace_back(name, v ? *v : (t == "submit" ? "" : ""));
        }
      } else if (t != "file") {
        s.fields.emplace_back(name, ControlText(e));
      }
    } else if (e.name == "textarea") {
      s.fields.emplace_back(name, ControlText(e));
    } else if (e.name == "select") {
      // Every option marked selected of a select taking several; the one shown of another.
      if (!e.Attribute("multiple")) {
        // There may be no option shown, and a disabled one may be showing; neither adds a field.
        const Node* shown = SelectedOption(e);
        if (shown && !IsDisabledOption(*shown)) s.fields.emplace_back(name, OptionValue(*shown));
      } else {
        for (const Node* option : SelectOptions(e))
          if (option->Attribute("selected") && !IsDisabledOption(*option))
            s.fields.emplace_back(name, OptionValue(*option));
      }
    } else if (e.name == "button") {
      if (&e == submitter) {
        const std::string* v = e.Attribute("value");
        s.fields.emplace_back(name, v ? *v : "");
      }
    }
    return true;
  });
  return s;
}

// Call this after each new layout. The layout is not copied, so it must stay alive until the next
// SetLayout. State that depends on it is brought back into range in order: first the focus, then
// the caret, then the scroll positions.
void Interaction::SetLayout(const LayoutResult* layout) {
  layout_ = layout;
  if (focused_) {
    const auto& f = Focusables();
    // The element may no longer be focusable in the new layout. The focus is dropped without a
    // blurred event, since this method returns no Events.
    if (std::find(f.begin(), f.end(), focused_) == f.end()) focused_ = nullptr;
  }
  if (focused_ && IsTextControl(focused_)) {
    // The value may have become shorter since the caret was placed. Both ends are counted in code
    // points: a caret at 12 in a value that now has 5 goes to 5.
    size_t length = Utf8Length(ControlValue(*Mutable(focused_)));
    caret_ = std::min(caret_, length);
    anchor_ = std::min(anchor_, length);
  }
  Events ignored;
  // Scrolling to the current position clamps it to the new height: at 900 with a new maximum of
  // 400 the page moves to 400. The caller gets no scroll event for this.
  SetScroll(scrollY_, ignored);
  if (focused_) KeepCaretVisible();
}

// Forgets every node pointer held here that lies in the removed subtree, root included, so that
// later calls don't use nodes that have left the tree. The page selection goes as a whole if
// either of its ends was inside.
void Interaction::NodeRemoved(const Node* root) {
  if (IsInclusiveAncestor(root, focused_)) focused_ = nullptr;
  if (IsInclusiveAncestor(root, hovered_)) hovered_ = nullptr;
  if (IsInclusiveAncestor(root, pressed_)) pressed_ = nullptr;
  if (IsInclusiveAncestor(root, hoverLink_)) hoverLink_ = nullptr;
  if ((pageAnchor_ && IsInclusiveAncestor(root, pageAnchor_->node)) ||
      (pageFocus_ && IsInclusiveAncestor(root, pageFocus_->node)))
    pageAnchor_ = pageFocus_ = std::nullopt;
  std::erase_if(undo_, [root](const auto& entry) { return IsInclusiveAncestor(root, entry.first); });
  std::erase_if(keptSelections_, [root](const auto& entry) { return IsInclusiveAncestor(root, entry.first); });
}

void Interaction::DocumentReplaced() {
  // This comes first on purpose. Without a layout the list of focusables is empty, so SetLayout
  // drops focused_ before it would read the old node's value, and the scroll position is clamped
  // to 0.
  SetLayout(nullptr);
  focused_ = hovered_ = pressed_ = hoverLink_ = nullptr;
  pageAnchor_ = pageFocus_ = std::nullopt;
  undo_.clear();
  keptSelections_.clear();
  drag_ = Drag::None;
  caret_ = anchor_ = 0;
}

const std::vector<const Node*>& Interaction::Focusables() const {
  return layout_ ? layout_->focusables : kNoFocusables;
}

bool Interaction::IsTextControl(const Node* node) const {
  ControlKind k;
  return node && ControlKindOf(*node, &k) &&
         (k == ControlKind::TextField || k == ControlKind::Password || k == ControlKind::TextArea);
}

// The map gives an index into the fragments. The returned pointer belongs to the layout and is
// good only until that is replaced; callers must expect null for a control that has no fragment.
const LayoutFragment* Interaction::FragmentOf(const Node* control) const {
  if (!layout_ || !control) return nullptr;
  auto it = layout_->controls.find(control);
  return it == layout_->controls.end() ? nullptr : &layout_->fragments[size_t(it->second)];
}

Rect Interaction::Viewport() const {
  return layout_ ? Rect{0, 0, layout_->viewportWidth, layout_->viewportHeight} : Rect{};
}

// Overwrites the dirty rectangle instead of joining it, since the whole viewport covers whatever
// was there.
void Interaction::FullRepaint(Events& ev) const {
  ev.repaint = true;
  ev.dirty = Viewport();
}

// Works on focused_, so it must run before the focus moves if the old control is to be repainted.
// The rectangle is joined to what is already dirty; without a fragment the whole viewport is
// taken.
void Interaction::ControlRepaint(Events& ev) const {
  const LayoutFragment* f = FragmentOf(focused_);
  ev.repaint = true;
  ev.dirty = ev.dirty.Union(f ? ToViewport(f->rect) : Viewport());
}

// Takes viewport coordinates. The scroll bar is tested first and leaves element, link and control
// null, so page content beneath it can't be hit. Fragments are tried before blocks, both from the
// last painted to the first.
HitResult Interaction::HitTest(int x, int y) const {
  HitResult h;
  if (!layout_) return h;
  if (layout_->scrollBar && x >= layout_->viewportWidth - kScrollBarWidth && x < layout_->viewportWidth) {
    h.scrollBar = true;
    return h;
  }
  // The last fragment (then block) painted under the point is on top; what
  // an overflow clip hides is not there. A fixed box stays where it is on
  // the screen, whatever the scrolling.
  int dy = y + scrollY_;
  auto under = [&](const Rect& rect, uint16_t layer, uint16_t clip) {
    int at = layout_->Fixed(layer) ? y : dy;
    // Clip index 0 stands for no clip. The clip is tested at the same y as the box, so a fixed box
    // is compared with its clip in screen coordinates.
    return rect.Contains(x, at) && (clip == 0 || layout_->clips[clip].Contains(x, at));
  };
  const auto& frags = layout_->fragments;
  for (size_t i = frags.size(); i-- > 0;) {
    const LayoutFragment& f = frags[layout_->FragmentInPaintOrder(i)];
    if (!under(f.rect, f.layer, f.clip)) continue;
    h.element = Mutable(f.node);
    h.link = Mutable(f.link);
    if (f.kind == LayoutFragment::Kind::Control) h.control = Mutable(f.node);
    return h;
  }
  const auto& blocks = layout_->blocks;
  for (size_t i = blocks.size(); i-- > 0;) {
    const LayoutBlock& block = blocks[layout_->BlockInPaintOrder(i)];
    if (!under(block.rect, block.layer, block.clip)) continue;
    h.element = Mutable(block.node);
    // A fragment carries its link, but a block does not, so the nearest ancestor that is an anchor
    // with an href is looked up, starting at the block's own node.
    for (const Node* p = h.element; p; p = p->parent)
      if (p->IsElement("a") && p->Attribute("href")) {
        h.link = Mutable(p);
        break;
      }
    return h;
  }
  return h;
}

// All page scrolling ends here, which keeps scrollY_ between 0 and the layout's maximum. Events
// record the distance really moved: asking for 500 from 380 with a maximum of 400 adds 20 to
// scrolledBy. If nothing moves, ev stays as it was.
void Interaction::SetScroll(int y, Events& ev) {
  int maxY = layout_ ? layout_->MaxScrollY() : 0;
  y = std::clamp(y, 0, maxY);
  if (y != scrollY_) {
    ev.scrolledBy += y - scrollY_;
    scrollY_ = y;
    ev.scrolled = true;
  }
}

Events Interaction::ScrollTo(int y) {
  Events ev;
  SetScroll(y, ev);
  return ev;
}

Events Interaction::ScrollBy(int dy) {
  Events ev;
  // The sum is made in 64 bits and clamped before it is narrowed, so a huge dy can't overflow int;
  // SetScroll then applies the real limits.
  SetScroll(int(std::clamp<long long>((long long)scrollY_ + dy, -2000000000LL, 2000000000LL)), ev);
  return ev;
}

Events Interaction::Wheel(int wheelDelta) {
  // A delta of 120 gives three steps, and the minus sign makes a positive delta scroll up.
  // Multiplying before dividing keeps small deltas from being lost: 40 still gives one full step.
  long long px = -(long long)wheelDelta * 3 * kWheelStepPx / 120;
  Events ev = ScrollBy(int(std::clamp<long long>(px, -2000000000LL, 2000000000LL)));
  ev.handled = true;
  return ev;
}

void Interaction::ScrollIntoView(const Rect& docRect, Events& ev) {
  if (!layout_ || docRect.Empty()) return;
  int vh = layout_->viewportHeight;
  int y = scrollY_;
  // The bottom edge is dealt with first and the top edge last, so the top wins for a rectangle
  // taller than the viewport. With a height of 600 and a rectangle from 700 to 1500, y first
  // becomes 900 and then 700. A rectangle already in view causes no scrolling.
  if (docRect.Bottom() > y + vh) y = docRect.Bottom() - vh;
  if (docRect.y < y) y = docRect.y;
  SetScroll(y, ev);
}

std::string Interaction::DisplayedValue(const Node& control) const {
  ControlKind k;
  std::string v = ControlText(control);
  if (ControlKindOf(control, &k) && k == ControlKind::Password) {
    size_t count = Utf8Length(v);
    v.clear();
    // One dot per code point, not per byte, so that caret offsets mean the same in the dots as in
    // the real value.
    for (size_t i = 0; i < count; ++i) v += "\u2022";
  }
  return v;
}

// There is a single cache, set to the given text and font on each call. Finish with the returned
// reference before asking for another text, because both calls return the same object.
LineWidths& Interaction::FieldWidths(std::string_view text, const FontSpec& font) const {
  fieldWidths_.Use(text, font);
  return fieldWidths_;
}

// Moves the focused control's inner scroll just far enough to show the caret. Call it after each
// change to the caret, the value or the layout. Without a focused text control that has a
// fragment, the inner scroll goes back to 0.
void Interaction::KeepCaretVisible() {
  const LayoutFragment* f = FragmentOf(focused_);
  if (!f || !IsTextControl(focused_)) {
    controlScrollX_ = controlScrollY_ = 0;
    return;
  }
  std::string text = DisplayedValue(*focused_);
  const Rect content = f->ControlContent();
  const int contentW = content.width, contentH = content.height;
  int lh = std::max(1, m_.LineHeight(f->font));
  if (f->control == ControlKind::TextArea) {
    size_t byte = Utf8Offset(text, caret_);
    int line = int(std::count(text.begin(), text.begin() + long(byte), '\n'));
    int top = line * lh;
    if (top < controlScrollY_) controlScrollY_ = top;
    if (top + lh > controlScrollY_ + contentH) controlScrollY_ = top + lh - contentH;
    controlScrollX_ = 0;
    return;
  }
  int x = FieldWidths(text, f->font).XOf(m_, caret_);
  // One pixel is kept for the caret itself: with x at 250 in a content width of 200 the scroll
  // becomes 51, which puts the caret in column 199, the last visible one.
  if (x - controlScrollX_ > contentW - 1) controlScrollX_ = x - contentW + 1;
  if (x < controlScrollX_) controlScrollX_ = x;
  if (controlScrollX_ < 0) controlScrollX_ = 0;
  controlScrollY_ = 0;
}

// Gives the caret in document coordinates, one pixel wide, or an empty rectangle if there is none.
// It relies on the inner scroll that KeepCaretVisible left. In an editable page with nothing
// focused the caret belongs to the page.
Rect Interaction::CaretDocRect() const {
  if (!focused_ && editable_) return PageCaretDocRect();
  const LayoutFragment* f = FragmentOf(focused_);
  if (!f || !IsTextControl(focused_)) return Rect{};
  std::string text = DisplayedValue(*focused_);
  int lh = std::max(1, m_.LineHeight(f->font));
  const Rect content = f->ControlContent();
  int x, y;
  if (f->control == ControlKind::TextArea) {
    size_t byte = Utf8Offset(text, caret_);
    size_t lineStart = 0;
    int line = 0;
    for (size_t i = 0; i < byte; ++i)
      if (text[i] == '\n') {
        ++line;
        // Remembers the byte after the newline, so that only the caret's own line is measured, up
        // to the caret.
        lineStart = i + 1;
      }
    x = content.x + m_.Width(std::string_view(text).substr(lineStart, byte - lineStart), f->font);
    y = content.y + line * lh - controlScrollY_;
  } else {
    x = content.x + FieldWidths(text, f->font).XOf(m_, caret_) - controlScrollX_;
    y = content.y + (content.height - lh) / 2;
  }
  // Keeps the caret inside the content box. The inner max is needed for a box of zero width, where
  // the upper bound would fall below the lower one, which std::clamp does not allow.
  x = std::clamp(x, content.x, std::max(content.x, content.Right() - 1));
  return Rect{x, y, 1, lh};
}

Rect Interaction::CaretRect() const {
  Rect r = CaretDocRect();
  return r.Empty() ? r : ToViewport(r);
}

// The position is in code points; one past the end goes to the end. Setting both ends together
// removes any selection.
void Interaction::SetCaret(size_t cp) {
  if (!IsTextControl(focused_)) return;
  caret_ = anchor_ = std::min(cp, Utf8Length(ControlValue(*Mutable(focused_))));
  KeepCaretVisible();
}

PaintState Interaction::MakePaintState(bool caretBlinkOn) const {
  PaintState s;
  s.focused = focused_;
  s.hovered = hovered_;
  s.pressed = pressed_;
  s.caret = CaretDocRect();
  s.caretVisible = caretBlinkOn && !s.caret.Empty();
  s.controlScrollX = controlScrollX_;
  s.controlScrollY = controlScrollY_;
  // This points at the cache inside this object, so the paint state must not outlive it.
  s.fieldWidths = &fieldWidths_;
  s.highlight = highlight_;
  s.highlightText = highlightText_;
  if (IsTextControl(focused_)) {  // a password's dots show selected too; they are not copied
    // The anchor may lie after the caret when the selection was made backwards; painting gets the
    // two in ascending order.
    s.controlSelectionStart = std::min(anchor_, caret_);
    s.controlSelectionEnd = std::max(anchor_, caret_);
  }
  if (auto range = PageRange()) {
    s.pageSelection = true;
    s.selectionFromFragment = range->first.fragment;
    s.selectionFromOffset = range->first.offset;
    s.selectionToFragment = range->second.fragment;
    s.selectionToOffset = range->second.offset;
  }
  return s;
}

// The old control is finished with before focused_ changes, since ControlRepaint and the saved
// selection both refer to it. Giving the element that already has the focus does nothing, so its
// caret and selection stay. A null element only takes the focus away.
void Interaction::ChangeFocus(const Node* element, Events& ev, bool scroll) {
  if (element == focused_) return;
  if (focused_) {
    ev.blurred = focused_;
    ControlRepaint(ev);
    // Stored as anchor then caret, not as start and end, so the direction of the selection
    // survives.
    if (IsTextControl(focused_)) keptSelections_[focused_] = {anchor_, caret_};
    if (auto history = undo_.find(focused_); history != undo_.end()) history->second.EndGroup();
  }
  focused_ = element;
  controlScrollX_ = controlScrollY_ = 0;
  drag_ = Drag::None;
  if (element) {
    ev.focused = element;
    caret_ = anchor_ = 0;
    // A control comes back with the selection it had; one never selected
    // in has its caret at the start, as in browsers.
    if (auto kept = keptSelections_.find(element); kept != keptSelections_.end() && IsTextControl(element)) {
      // The value may have been changed while the control was without focus, so both ends are cut
      // to its present length.
      size_t length = Utf8Length(ControlValue(*Mutable(element)));
      anchor_ = std::min(kept->second.first, length);
      caret_ = std::min(kept->second.second, length);
    }
    KeepCaretVisible();
    if (layout_ && scroll) ScrollIntoView(layout_->BoundsOf(element), ev);
  }
  FullRepaint(ev);
}

// Null removes the focus. An element the current layout does not list as focusable is ignored: the
// old focus stays and the Events come back empty.
Events Interaction::Focus(const Node* element, bool scroll) {
  Events ev;
  if (element) {
    const auto& f = Focusables();
    if (std::find(f.begin(), f.end(), element) == f.end()) return ev;
  }
  ChangeFocus(element, ev, scroll);
  return ev;
}

// The inverse of CaretDocRect: turns a document point into a code point offset in the displayed
// text. In a textarea the line is found first and then the column in it; a point above the text
// counts as the first line, one below it as the last.
size_t Interaction::CaretFromPoint(const Node* control, int docX, int docY) const {
  const LayoutFragment* f = FragmentOf(control);
  if (!f) return 0;
  std::string text = DisplayedValue(*control);
  int lh = std::max(1, m_.LineHeight(f->font));
  const Rect content = f->ControlContent();
  const int cx = content.x, cy = content.y;
  size_t lineStart = 0, lineEnd = text.size();
  size_t cpBase = 0;
  int relX = docX - cx;
  if (f->control == ControlKind::TextArea) {
    int line = std::max(0, (docY - cy + controlScrollY_) / lh);
    for (int l = 0; l < line; ++l) {
      size_t nl = text.find('\n', lineStart);
      if (nl == std::string::npos) break;
      lineStart = nl + 1;
    }
    lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    // The search below counts from the start of the line, so the code points of the lines before
    // it are added at the end.
    cpBase = Utf8Length(std::string_view(text).substr(0, lineStart));
  } else {
    return FieldWidths(text, f->font).OffsetAt(m_, relX + controlScrollX_);
  }
  std::string_view line = std::string_view(text).substr(lineStart, lineEnd - lineStart);
  // The boundary nearest to relX: binary search over prefix widths.
  size_t n = Utf8Length(line), lo = 0, hi = n;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    int a = m_.Width(line.substr(0, Utf8Offset(line, mid)), f->font);
    int b = m_.Width(line.substr(0, Utf8Offset(line, mid + 1)), f->font);
    // Compares with the middle of a character, so its left half puts the caret before it and its
    // right half after it. For three characters 10 wide, relX 14 gives offset 1 (14 is not past
    // 15) and relX 16 gives offset 2.
    if ((a + b) / 2 < relX) lo = mid + 1;
    else hi = mid;
  }
  return cpBase + lo;
}

// Carries out what a click does, for MouseUp and for ActivationKey alike. Links and forms are only
// reported through ev.navigate and ev.submit, and the caller has to act on them; check boxes and
// radios are changed here in the tree.
void Interaction::Activate(Node* element, Events& ev) {
  if (!element) return;
  ControlKind kind;
  if (element->IsElement("a")) {
    if (const std::string* href = element->Attribute("href")) {
      NavigationRequest nav;
      nav.link = element;
      nav.href = *href;
      if (const std::string* t = element->Attribute("target")) nav.target = *t;
      ev.navigate = std::move(nav);
    }
    return;
  }
  if (!ControlKindOf(*element, &kind) || element->Attribute("disabled")) return;
  if (kind == ControlKind::CheckBox) {
    if (element->Attribute("checked")) element->RemoveAttribute("checked");
    else element->SetAttribute("checked", "");
    ev.input = element;
    FullRepaint(ev);
  } else if (kind == ControlKind::Radio) {
    // A radio that is already checked stays so and reports no input.
    if (!element->Attribute("checked")) {
      const std::string* name = element->Attribute("name");
      const Node* scope = FormOf(element);
      const Node* root = element;
      while (root->parent) root = root->parent;
      if (name) {
        // A group is the radios of the same name with the same owning form. Without a form the
        // search covers the whole tree, and the FormOf test then leaves out radios that do belong
        // to one. A radio without a name clears no others.
        ForEachNode(scope ? *scope : *root, [&](const Node& other) {
          if (&other != element && other.IsElement("input") && InputType(other) == "radio" &&
              other.Attribute("name") && *other.Attribute("name") == *name && FormOf(&other) == scope)
            Mutable(&other)->RemoveAttribute("checked");
          return true;
        });
      }
      element->SetAttribute("checked", "");
      ev.input = element;
      FullRepaint(ev);
    }
  } else if (kind == ControlKind::Button) {
    const Node* form = FormOf(element);
    if (form && IsSubmitButton(*element)) ev.submit = CollectForm(*form, element);
    else if (form && IsResetButton(*element)) {
      ForEachNode(*form, [&](const Node& control) {
        if (HasLiveValue(control)) Mutable(&control)->value.reset();
        return true;
      });
      if (focused_ && IsTextControl(focused_)) caret_ = std::min(caret_, Utf8Length(ControlText(*focused_)));
      FullRepaint(ev);
    }
  }
}

// A thumb drag takes all movement for itself. Otherwise a running text drag is extended first,
// then hover, link and cursor are updated, each reported only when it changes.
Events Interaction::MouseMove(int x, int y) {
  Events ev;
  if (!layout_) return ev;
  if (draggingThumb_) {
    Rect track, thumb;
    ScrollBarGeometry(*layout_, scrollY_, &track, &thumb);
    int range = track.height - thumb.height;
    // Maps the thumb's travel to the scroll range: with 400 pixels of travel and a maximum scroll
    // of 1200, a thumb moved to 100 gives 300. The product is made in 64 bits so that long pages
    // don't overflow.
    if (range > 0) SetScroll(int((long long)(y - dragOffset_) * layout_->MaxScrollY() / range), ev);
    return ev;
  }
  if (drag_ == Drag::Control && IsTextControl(focused_)) {
    MoveCaret(CaretFromPoint(focused_, x, y + scrollY_), true, ev);
  } else if (drag_ == Drag::Page) {
    if (auto point = PointAt(*layout_, m_, x, y + scrollY_)) {
      TextPoint focus = PointOf(*layout_, *point);
      // Without this test each mouse movement within the same text position would repaint the
      // page. A point that yields no text position leaves the selection as it is.
      if (focus != pageFocus_) {
        pageFocus_ = focus;
        FullRepaint(ev);
      }
    }
  }
  HitResult h = HitTest(x, y);
  if (h.element != hovered_) {
    hovered_ = h.element;
    if (h.control) FullRepaint(ev);
  }
  if (h.link != hoverLink_) {
    if (hoverLink_ || h.link) {
      ev.hoverLinkChanged = true;
      const std::string* href = h.link ? h.link->Attribute("href") : nullptr;
      ev.hoverHref = href ? *href : std::string();
    }
    hoverLink_ = h.link;
  }
  bool overText = IsTextControl(h.control) || (!h.control && OverText(*layout_, x, y + scrollY_));
  // A running drag keeps the text cursor wherever the pointer goes. In an editable page links are
  // text to edit, so they get no hand.
  Cursor c = drag_ != Drag::None ? Cursor::IBeam : h.link && !editable_ ? Cursor::Hand
           : overText || (editable_ && !h.control) ? Cursor::IBeam : Cursor::Arrow;
  if (c != cursor_) {
    cursor_ = c;
    ev.cursorChanged = true;
  }
  ev.cursor = c;
  return ev;
}

// pressed_ and drag_ are left alone, so a press or a selection that goes outside can still be
// ended by MouseUp.
Events Interaction::MouseLeave() {
  Events ev;
  if (hoverLink_) {
    ev.hoverLinkChanged = true;
    hoverLink_ = nullptr;
  }
  if (hovered_) {
    hovered_ = nullptr;
    FullRepaint(ev);
  }
  return ev;
}

Events Interaction::MouseDown(int x, int y, int clicks, bool shift) {
  Events ev;
  if (!layout_) return ev;
  HitResult h = HitTest(x, y);
  if (h.scrollBar) {
    Rect track, thumb;
    ScrollBarGeometry(*layout_, scrollY_, &track, &thumb);
    if (thumb.Contains(x, y)) {
      draggingThumb_ = true;
      // Remembers where in the thumb it was grabbed, so that it doesn't jump to the pointer at the
      // first movement.
      dragOffset_ = y - thumb.y;
    } else {
      // A page is the viewport less one wheel step, so a strip of the old content stays in view.
      // In a very low window it is still at least one step.
      int page = std::max(kWheelStepPx, layout_->viewportHeight - kWheelStepPx);
      SetScroll(y < thumb.y ? scrollY_ - page : scrollY_ + page, ev);
    }
    return ev;
  }
  const Node* target = h.control ? h.control : h.link ? h.link : h.element;
  // MouseUp compares its own target with this one; only a press and release on the same target
  // make a click.
  pressed_ = target;
  const auto& f = Focusables();
  const Node* focusTarget = nullptr;
  if (h.control && std::find(f.begin(), f.end(), h.control) != f.end()) focusTarget = h.control;
  else if (h.link && !editable_ && std::find(f.begin(), f.end(), h.link) != f.end()) focusTarget = h.link;
  // Must be read before ChangeFocus, after which the target would look focused in every case.
  bool wasFocused = focusTarget && focusTarget == focused_;
  // Comes before the handling of the press in text, because it ends any drag and resets the caret.
  // A press on something that can't take the focus passes null and so removes it.
  ChangeFocus(focusTarget, ev);
  if (focusTarget && IsTextControl(focusTarget)) {
    ClearPageSelection(ev);
    ControlMouseDown(focusTarget, x, y + scrollY_, clicks, shift, wasFocused, ev);
  } else if (!h.control && (!h.link || editable_)) {
    PageMouseDown(x, y + scrollY_, clicks, shift, ev);
  } else {
    ClearPageSelection(ev);
  }
  if (h.control) FullRepaint(ev);
  return ev;
}

Events Interaction::MouseUp(int x, int y) {
  Events ev;
  // Tested before the layout, so the thumb is let go even if the layout has been taken away during
  // the drag.
  if (draggingThumb_) {
    draggingThumb_ = false;
    return ev;
  }
  if (!layout_) return ev;
  // The drag ends here whatever the release hits, while the old value still tells whether text in
  // a control was being selected.
  Drag drag = std::exchange(drag_, Drag::None);
  if (drag == Drag::Control && Selecting()) ev.selected = focused_;
  HitResult h = HitTest(x, y);
  const Node* target = h.control ? h.control : h.link ? h.link : h.element;
  const Node* wasPressed = pressed_;
  pressed_ = nullptr;
  if (wasPressed && h.control == wasPressed) FullRepaint(ev);
  if (!target || target != wasPressed) return ev;
  ev.clicked = h.element;
  // A control wins over a link around it. In an editable page the link is replaced by null, which
  // Activate ignores, so clicking there places the caret without navigating.
  Activate(h.control ? h.control : editable_ ? nullptr : h.link, ev);
  return ev;
}

// To be called after the focused control's value has changed. The inner scroll is settled before
// the repaint is asked for.
void Interaction::EditValue(Events& ev) {
  ev.input = focused_;
  ev.handled = true;
  KeepCaretVisible();
  ControlRepaint(ev);
}

Events Interaction::KeyDown(Key key, bool shift, bool ctrl) {
  Events ev;
  if (!layout_) return ev;
  if (key == Key::Tab) {
    // Ctrl+Tab is left unhandled, so the caller can use it for something else.
    if (!ctrl) MoveFocus(shift, true, ev);
    return ev;
  }
  // One route is chosen by what has the focus: a text control gets only EditingKey, and another
  // focused element tries activation before the page gets the key. What nobody used may scroll the
  // page, but not with Ctrl held.
  bool used = IsTextControl(focused_)              ? EditingKey(key, shift, ctrl, ev)
              : focused_ && ActivationKey(key, ev) ? true
              : editable_                          ? EditablePageKey(key, shift, ctrl, ev) || PageSelectionKey(key, shift, ctrl, ev)
                                                   : PageSelectionKey(key, shift, ctrl, ev);
  if (!used && !ctrl) ScrollingKey(key, shift, ev);
  return ev;
}

Events Interaction::MoveFocus(bool backwards, bool wrap) {
  Events ev;
  if (layout_) MoveFocus(backwards, wrap, ev);
  return ev;
}

// Tab and Shift+Tab: the next (previous) focusable element; past the last
// (first) one, the first (last) again when wrap, else none.
void Interaction::MoveFocus(bool backwards, bool wrap, Events& ev) {
  ev.handled = true;
  const auto& focusables = Focusables();
  auto it = std::find(focusables.begin(), focusables.end(), focused_);
  size_t count = focusables.size();
  // If there are no focusable elements, count - 1 wraps round to the largest size_t. That is not
  // below count, so the code ends in the branch that removes the focus.
  size_t next = backwards ? count - 1 : 0;  // from none, the first (last) one
  if (it != focusables.end()) {
    size_t i = size_t(it - focusables.begin());
    next = backwards ? i - 1 : i + 1;  // past either end: count, or more
    if (next >= count && wrap) next = backwards ? count - 1 : 0;
  }
  if (next >= count) {
    ChangeFocus(nullptr, ev);
    return;
  }
  // ChangeFocus restores the selection the control had before; for a one-line box the code below
  // then replaces it, so the order matters.
  ChangeFocus(focusables[next], ev);
  // A one-line box reached with Tab has all its text selected, so typing
  // replaces it (a textarea keeps the selection it had, as in browsers).
  ControlKind kind;
  if (IsTextControl(focused_) && ControlKindOf(*focused_, &kind) && kind != ControlKind::TextArea) {
    size_t length = Utf8Length(ControlValue(*Mutable(focused_)));
    anchor_ = 0;
    caret_ = length;
    if (length > 0) ev.selected = focused_;
    KeepCaretVisible();
  }
}

// Enter on a focused link or button, Space on a button, check box or radio:
// a click. False for other keys and elements.
bool Interaction::ActivationKey(Key key, Events& ev) {
  // Needs a non-null focused_, which KeyDown has checked. kind is looked at only when
  // ControlKindOf succeeded, as it is not set beforehand.
  ControlKind kind;
  bool isControl = ControlKindOf(*focused_, &kind);
  bool activates =
      key == Key::Enter ? focused_->IsElement("a") || (isControl && kind == ControlKind::Button)
      : key == Key::Space
          ? isControl && (kind == ControlKind::Button || kind == ControlKind::CheckBox || kind == ControlKind::Radio)
          : false;
  if (!activates) return false;
  ev.handled = true;
  ev.clicked = focused_;
  Activate(Mutable(focused_), ev);
  return true;
}

// The arrows, PageUp/PageDown, Home/End and Space (Shift: up) scroll the page.
void Interaction::ScrollingKey(Key key, bool shift, Events& ev) {
  int page = std::max(kWheelStepPx, layout_->viewportHeight - kWheelStepPx);
  switch (key) {
    case Key::Up: SetScroll(scrollY_ - kWheelStepPx, ev); break;
    case Key::Down: SetScroll(scrollY_ + kWheelStepPx, ev); break;
    case Key::PageUp: SetScroll(scrollY_ - page, ev); break;
    case Key::PageDown: SetScroll(scrollY_ + page, ev); break;
    case Key::Space: SetScroll(shift ? scrollY_ - page : scrollY_ + page, ev); break;
    case Key::Home: SetScroll(0, ev); break;
    case Key::End: SetScroll(layout_->MaxScrollY(), ev); break;
    default: return;
  }
  // Set even when the page is already at its end and does not move, so the key still counts as
  // used.
  ev.handled = true;
}

}  // namespace standin
