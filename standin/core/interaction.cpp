// The portable interaction model: see interaction.h.
#include "interaction.h"

#include <algorithm>

#include "ascii.h"
#include "charset.h"

namespace standin {

namespace {

const std::vector<const Node*> kNoFocusables;

std::string LowerAttr(const Node& e, std::string_view name) {
  const std::string* v = e.Attribute(name);
  return v ? AsciiLower(TrimAscii(*v)) : std::string();
}

Node* Mutable(const Node* n) { return const_cast<Node*>(n); }  // nodes of the caller's mutable tree

const Node* FormOf(const Node* n) {
  for (const Node* p = n ? n->parent : nullptr; p; p = p->parent)
    if (p->IsElement("form")) return p;
  return nullptr;
}

bool Inside(const Node* n, const Node* root) {
  for (; n; n = n->parent)
    if (n == root) return true;
  return false;
}

// Document-order walk of the subtree (iterative).
template <class F>
void Walk(const Node& root, F&& f) {
  std::vector<const Node*> stack{&root};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    f(*n);
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(it->get());
  }
}

}  // namespace

FormSubmission Interaction::CollectForm(const Node& form, const Node* submitter) {
  FormSubmission s;
  s.form = &form;
  s.submitter = submitter;
  const std::string* action = form.Attribute("action");
  if (action) s.action = *action;
  std::string method = LowerAttr(form, "method");
  if (const std::string* enc = form.Attribute("enctype")) s.enctype = *enc;
  if (const std::string* target = form.Attribute("target")) s.target = *target;
  if (submitter) {
    if (const std::string* fa = submitter->Attribute("formaction")) s.action = *fa;
    if (submitter->Attribute("formmethod")) method = LowerAttr(*submitter, "formmethod");
  }
  s.method = method == "post" ? "POST" : "GET";
  Walk(form, [&](const Node& e) {
    if (!e.IsElement() || e.Attribute("disabled")) return;
    const std::string* namePtr = e.Attribute("name");
    if (!namePtr || namePtr->empty()) return;
    const std::string& name = *namePtr;
    if (e.name == "input") {
      std::string t = InputType(e);
      if (t == "checkbox" || t == "radio") {
        if (!e.Attribute("checked")) return;
        const std::string* v = e.Attribute("value");
        s.fields.emplace_back(name, v ? *v : "on");
      } else if (t == "submit" || t == "image" || t == "button" || t == "reset") {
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
      if (const Node* chosen = SelectedOption(e)) s.fields.emplace_back(name, OptionValue(*chosen));
    } else if (e.name == "button") {
      if (&e == submitter) {
        const std::string* v = e.Attribute("value");
        s.fields.emplace_back(name, v ? *v : "");
      }
    }
  });
  return s;
}

void Interaction::SetLayout(const LayoutResult* layout) {
  layout_ = layout;
  if (focused_) {
    const auto& f = Focusables();
    if (std::find(f.begin(), f.end(), focused_) == f.end()) focused_ = nullptr;
  }
  if (focused_ && IsTextControl(focused_))
    caret_ = std::min(caret_, Utf8Length(ControlValue(*Mutable(focused_))));
  Events ignored;
  SetScroll(scrollY_, ignored);
  if (focused_) KeepCaretVisible();
}

void Interaction::NodeRemoved(const Node* root) {
  if (Inside(focused_, root)) focused_ = nullptr;
  if (Inside(hovered_, root)) hovered_ = nullptr;
  if (Inside(pressed_, root)) pressed_ = nullptr;
  if (Inside(hoverLink_, root)) hoverLink_ = nullptr;
}

const std::vector<const Node*>& Interaction::Focusables() const {
  return layout_ ? layout_->focusables : kNoFocusables;
}

bool Interaction::IsTextControl(const Node* n) const {
  ControlKind k;
  return n && ControlKindOf(*n, &k) &&
         (k == ControlKind::TextField || k == ControlKind::Password || k == ControlKind::TextArea);
}

const LayoutFragment* Interaction::FragmentOf(const Node* n) const {
  if (!layout_ || !n) return nullptr;
  auto it = layout_->controls.find(n);
  return it == layout_->controls.end() ? nullptr : &layout_->fragments[size_t(it->second)];
}

Rect Interaction::Viewport() const {
  return layout_ ? Rect{0, 0, layout_->viewportWidth, layout_->viewportHeight} : Rect{};
}

void Interaction::FullRepaint(Events& ev) const {
  ev.repaint = true;
  ev.dirty = Viewport();
}

void Interaction::ControlRepaint(Events& ev) const {
  const LayoutFragment* f = FragmentOf(focused_);
  ev.repaint = true;
  ev.dirty = ev.dirty.Union(f ? ToViewport(f->rect) : Viewport());
}

HitResult Interaction::HitTest(int x, int y) const {
  HitResult h;
  if (!layout_) return h;
  if (layout_->scrollBar && x >= layout_->viewportWidth - kScrollBarWidth && x < layout_->viewportWidth) {
    h.scrollBar = true;
    return h;
  }
  int dy = y + scrollY_;
  const auto& frags = layout_->fragments;
  for (size_t i = frags.size(); i-- > 0;) {
    const LayoutFragment& f = frags[i];
    if (!f.rect.Contains(x, dy)) continue;
    h.element = Mutable(f.node);
    h.link = Mutable(f.link);
    if (f.kind == LayoutFragment::Kind::Control) h.control = Mutable(f.node);
    return h;
  }
  const auto& blocks = layout_->blocks;
  for (size_t i = blocks.size(); i-- > 0;) {
    if (!blocks[i].rect.Contains(x, dy)) continue;
    h.element = Mutable(blocks[i].node);
    for (const Node* p = h.element; p; p = p->parent)
      if (p->IsElement("a") && p->Attribute("href")) {
        h.link = Mutable(p);
        break;
      }
    return h;
  }
  return h;
}

void Interaction::SetScroll(int y, Events& ev) {
  int maxY = layout_ ? layout_->MaxScrollY() : 0;
  y = std::clamp(y, 0, maxY);
  if (y != scrollY_) {
    scrollY_ = y;
    ev.scrolled = true;
    FullRepaint(ev);
  }
}

Events Interaction::ScrollTo(int y) {
  Events ev;
  SetScroll(y, ev);
  return ev;
}

Events Interaction::ScrollBy(int dy) {
  Events ev;
  SetScroll(int(std::clamp<long long>((long long)scrollY_ + dy, -2000000000LL, 2000000000LL)), ev);
  return ev;
}

Events Interaction::Wheel(int wheelDelta) {
  long long px = -(long long)wheelDelta * 3 * kWheelStepPx / 120;
  Events ev = ScrollBy(int(std::clamp<long long>(px, -2000000000LL, 2000000000LL)));
  ev.handled = true;
  return ev;
}

void Interaction::ScrollIntoView(const Rect& r, Events& ev) {
  if (!layout_ || r.Empty()) return;
  int vh = layout_->viewportHeight;
  int y = scrollY_;
  if (r.Bottom() > y + vh) y = r.Bottom() - vh;
  if (r.y < y) y = r.y;
  SetScroll(y, ev);
}

std::string Interaction::DisplayedValue(const Node& n) const {
  ControlKind k;
  std::string v = ControlText(n);
  if (ControlKindOf(n, &k) && k == ControlKind::Password) {
    size_t count = Utf8Length(v);
    v.clear();
    for (size_t i = 0; i < count; ++i) v += "\u2022";
  }
  return v;
}

void Interaction::KeepCaretVisible() {
  const LayoutFragment* f = FragmentOf(focused_);
  if (!f || !IsTextControl(focused_)) {
    controlScrollX_ = controlScrollY_ = 0;
    return;
  }
  std::string text = DisplayedValue(*focused_);
  int contentW = f->rect.width - 2 * kControlInset, contentH = f->rect.height - 2 * kControlInset;
  int lh = std::max(1, m_.LineHeight(f->font));
  size_t byte = Utf8Offset(text, caret_);
  if (f->control == ControlKind::TextArea) {
    int line = int(std::count(text.begin(), text.begin() + long(byte), '\n'));
    int top = line * lh;
    if (top < controlScrollY_) controlScrollY_ = top;
    if (top + lh > controlScrollY_ + contentH) controlScrollY_ = top + lh - contentH;
    controlScrollX_ = 0;
    return;
  }
  int x = m_.Width(std::string_view(text).substr(0, byte), f->font);
  if (x - controlScrollX_ > contentW - 1) controlScrollX_ = x - contentW + 1;
  if (x < controlScrollX_) controlScrollX_ = x;
  if (controlScrollX_ < 0) controlScrollX_ = 0;
  controlScrollY_ = 0;
}

Rect Interaction::CaretDocRect() const {
  const LayoutFragment* f = FragmentOf(focused_);
  if (!f || !IsTextControl(focused_)) return Rect{};
  std::string text = DisplayedValue(*focused_);
  size_t byte = Utf8Offset(text, caret_);
  int lh = std::max(1, m_.LineHeight(f->font));
  Rect content{f->rect.x + kControlInset, f->rect.y + kControlInset, f->rect.width - 2 * kControlInset,
               f->rect.height - 2 * kControlInset};
  int x, y;
  if (f->control == ControlKind::TextArea) {
    size_t lineStart = 0;
    int line = 0;
    for (size_t i = 0; i < byte; ++i)
      if (text[i] == '\n') {
        ++line;
        lineStart = i + 1;
      }
    x = content.x + m_.Width(std::string_view(text).substr(lineStart, byte - lineStart), f->font);
    y = content.y + line * lh - controlScrollY_;
  } else {
    x = content.x + m_.Width(std::string_view(text).substr(0, byte), f->font) - controlScrollX_;
    y = content.y + (content.height - lh) / 2;
  }
  x = std::clamp(x, content.x, std::max(content.x, content.Right() - 1));
  return Rect{x, y, 1, lh};
}

Rect Interaction::CaretRect() const {
  Rect r = CaretDocRect();
  return r.Empty() ? r : ToViewport(r);
}

void Interaction::SetCaret(size_t cp) {
  if (!IsTextControl(focused_)) return;
  caret_ = std::min(cp, Utf8Length(ControlValue(*Mutable(focused_))));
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
  return s;
}

void Interaction::ChangeFocus(const Node* n, Events& ev) {
  if (n == focused_) return;
  if (focused_) {
    ev.blurred = focused_;
    ControlRepaint(ev);
  }
  focused_ = n;
  controlScrollX_ = controlScrollY_ = 0;
  if (n) {
    ev.focused = n;
    if (IsTextControl(n)) caret_ = Utf8Length(ControlValue(*Mutable(n)));
    else caret_ = 0;
    KeepCaretVisible();
    if (layout_) ScrollIntoView(layout_->BoundsOf(n), ev);
  }
  FullRepaint(ev);
}

Events Interaction::Focus(const Node* element) {
  Events ev;
  if (element) {
    const auto& f = Focusables();
    if (std::find(f.begin(), f.end(), element) == f.end()) return ev;
  }
  ChangeFocus(element, ev);
  return ev;
}

size_t Interaction::CaretFromPoint(const Node* control, int docX, int docY) const {
  const LayoutFragment* f = FragmentOf(control);
  if (!f) return 0;
  std::string text = DisplayedValue(*control);
  int lh = std::max(1, m_.LineHeight(f->font));
  int cx = f->rect.x + kControlInset, cy = f->rect.y + kControlInset;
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
    cpBase = Utf8Length(std::string_view(text).substr(0, lineStart));
  } else {
    relX += controlScrollX_;
  }
  std::string_view line = std::string_view(text).substr(lineStart, lineEnd - lineStart);
  // The boundary nearest to relX: binary search over prefix widths.
  size_t n = Utf8Length(line), lo = 0, hi = n;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    int a = m_.Width(line.substr(0, Utf8Offset(line, mid)), f->font);
    int b = m_.Width(line.substr(0, Utf8Offset(line, mid + 1)), f->font);
    if ((a + b) / 2 < relX) lo = mid + 1;
    else hi = mid;
  }
  return cpBase + lo;
}

void Interaction::Activate(Node* e, Events& ev) {
  if (!e) return;
  ControlKind kind;
  if (e->IsElement("a")) {
    if (const std::string* href = e->Attribute("href")) {
      NavigationRequest nav;
      nav.link = e;
      nav.href = *href;
      if (const std::string* t = e->Attribute("target")) nav.target = *t;
      ev.navigate = std::move(nav);
    }
    return;
  }
  if (!ControlKindOf(*e, &kind) || e->Attribute("disabled")) return;
  if (kind == ControlKind::CheckBox) {
    if (e->Attribute("checked")) e->RemoveAttribute("checked");
    else e->SetAttribute("checked", "");
    ev.input = e;
    FullRepaint(ev);
  } else if (kind == ControlKind::Radio) {
    if (!e->Attribute("checked")) {
      const std::string* name = e->Attribute("name");
      const Node* scope = FormOf(e);
      const Node* root = e;
      while (root->parent) root = root->parent;
      if (name) {
        Walk(scope ? *scope : *root, [&](const Node& other) {
          if (&other != e && other.IsElement("input") && InputType(other) == "radio" &&
              other.Attribute("name") && *other.Attribute("name") == *name && FormOf(&other) == scope)
            Mutable(&other)->RemoveAttribute("checked");
        });
      }
      e->SetAttribute("checked", "");
      ev.input = e;
      FullRepaint(ev);
    }
  } else if (kind == ControlKind::Button) {
    const Node* form = FormOf(e);
    if (form && IsSubmitButton(*e)) ev.submit = CollectForm(*form, e);
    else if (form && IsResetButton(*e)) {
      Walk(*form, [&](const Node& c) {
        if (HasLiveValue(c)) Mutable(&c)->valueInitialized = false;
      });
      if (focused_ && IsTextControl(focused_)) caret_ = std::min(caret_, Utf8Length(ControlText(*focused_)));
      FullRepaint(ev);
    }
  }
}

Events Interaction::MouseMove(int x, int y) {
  Events ev;
  if (!layout_) return ev;
  if (draggingThumb_) {
    Rect track, thumb;
    ScrollBarGeometry(*layout_, scrollY_, &track, &thumb);
    int range = track.height - thumb.height;
    if (range > 0) SetScroll(int((long long)(y - dragOffset_) * layout_->MaxScrollY() / range), ev);
    return ev;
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
  Cursor c = h.link ? Cursor::Hand : IsTextControl(h.control) ? Cursor::IBeam : Cursor::Arrow;
  if (c != cursor_) {
    cursor_ = c;
    ev.cursorChanged = true;
  }
  ev.cursor = c;
  return ev;
}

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

Events Interaction::MouseDown(int x, int y) {
  Events ev;
  if (!layout_) return ev;
  HitResult h = HitTest(x, y);
  if (h.scrollBar) {
    Rect track, thumb;
    ScrollBarGeometry(*layout_, scrollY_, &track, &thumb);
    if (thumb.Contains(x, y)) {
      draggingThumb_ = true;
      dragOffset_ = y - thumb.y;
    } else {
      int page = std::max(kWheelStepPx, layout_->viewportHeight - kWheelStepPx);
      SetScroll(y < thumb.y ? scrollY_ - page : scrollY_ + page, ev);
    }
    return ev;
  }
  const Node* target = h.control ? h.control : h.link ? h.link : h.element;
  pressed_ = target;
  const auto& f = Focusables();
  const Node* focusTarget = nullptr;
  if (h.control && std::find(f.begin(), f.end(), h.control) != f.end()) focusTarget = h.control;
  else if (h.link && std::find(f.begin(), f.end(), h.link) != f.end()) focusTarget = h.link;
  ChangeFocus(focusTarget, ev);
  if (focusTarget && IsTextControl(focusTarget)) {
    caret_ = CaretFromPoint(focusTarget, x, y + scrollY_);
    KeepCaretVisible();
    ControlRepaint(ev);
  }
  if (h.control) FullRepaint(ev);
  return ev;
}

Events Interaction::MouseUp(int x, int y) {
  Events ev;
  if (draggingThumb_) {
    draggingThumb_ = false;
    return ev;
  }
  if (!layout_) return ev;
  HitResult h = HitTest(x, y);
  const Node* target = h.control ? h.control : h.link ? h.link : h.element;
  const Node* wasPressed = pressed_;
  pressed_ = nullptr;
  if (wasPressed && h.control == wasPressed) FullRepaint(ev);
  if (!target || target != wasPressed) return ev;
  ev.clicked = h.element;
  Activate(h.control ? h.control : h.link, ev);
  return ev;
}

void Interaction::EditValue(Events& ev) {
  ev.input = focused_;
  ev.handled = true;
  KeepCaretVisible();
  ControlRepaint(ev);
}

Events Interaction::InsertText(std::string_view utf8) {
  Events ev;
  if (!IsTextControl(focused_) || focused_->Attribute("readonly") || focused_->Attribute("disabled"))
    return ev;
  bool multiline = focused_->IsElement("textarea");
  std::string clean;
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = Utf8Next(utf8, i);
    if (cp == '\r') cp = '\n';
    if (cp == '\n' && !multiline) continue;
    if ((cp < 0x20 && cp != '\n' && cp != '\t') || cp == 0x7F) continue;
    AppendUtf8(clean, cp);
  }
  if (clean.empty()) return ev;
  std::string& v = ControlValue(*Mutable(focused_));
  int maxLen = -1;
  if (const std::string* ml = focused_->Attribute("maxlength")) {
    maxLen = 0;
    for (char c : *ml) {
      if (c < '0' || c > '9') break;
      maxLen = std::min(maxLen * 10 + (c - '0'), 1 << 24);
    }
    if (ml->empty() || (*ml)[0] < '0' || (*ml)[0] > '9') maxLen = -1;
  }
  if (maxLen >= 0) {
    size_t room = size_t(maxLen) > Utf8Length(v) ? size_t(maxLen) - Utf8Length(v) : 0;
    clean.resize(Utf8Offset(clean, room));
    if (clean.empty()) return ev;
  }
  size_t at = Utf8Offset(v, caret_);
  v.insert(at, clean);
  caret_ += Utf8Length(clean);
  EditValue(ev);
  return ev;
}

Events Interaction::KeyDown(Key key, bool shift) {
  Events ev;
  if (!layout_) return ev;
  if (key == Key::Tab) {
    ev.handled = true;
    const auto& f = Focusables();
    if (f.empty()) {
      ChangeFocus(nullptr, ev);
      return ev;
    }
    auto it = std::find(f.begin(), f.end(), focused_);
    size_t n = f.size(), next;
    if (it == f.end()) next = shift ? n - 1 : 0;
    else {
      size_t i = size_t(it - f.begin());
      next = shift ? (i + n - 1) % n : (i + 1) % n;
    }
    ChangeFocus(f[next], ev);
    return ev;
  }
  if (IsTextControl(focused_)) {
    Node* n = Mutable(focused_);
    std::string& v = ControlValue(*n);
    size_t len = Utf8Length(v);
    bool editable = !n->Attribute("readonly") && !n->Attribute("disabled");
    bool textarea = n->IsElement("textarea");
    switch (key) {
      case Key::Left:
        if (caret_ > 0) --caret_;
        EditValue(ev);
        ev.input = nullptr;
        return ev;
      case Key::Right:
        if (caret_ < len) ++caret_;
        EditValue(ev);
        ev.input = nullptr;
        return ev;
      case Key::Home:
      case Key::End:
      case Key::Up:
      case Key::Down: {
        if (!textarea) {
          caret_ = key == Key::Home || key == Key::Up ? 0 : len;
        } else {
          // Within the caret's line (Home/End) or to the same column of the line above/below.
          size_t byte = Utf8Offset(v, caret_);
          size_t ls = byte == 0 ? 0 : v.rfind('\n', byte - 1);
          ls = (byte == 0 || ls == std::string::npos) ? 0 : ls + 1;
          size_t le = v.find('\n', byte);
          if (le == std::string::npos) le = v.size();
          size_t col = Utf8Length(std::string_view(v).substr(ls, byte - ls));
          size_t target = byte;
          if (key == Key::Home) target = ls;
          else if (key == Key::End) target = le;
          else if (key == Key::Up) {
            if (ls == 0) target = 0;
            else {
              size_t pe = ls - 1, ps = pe == 0 ? 0 : v.rfind('\n', pe - 1);
              ps = (pe == 0 || ps == std::string::npos) ? 0 : ps + 1;
              target = ps + Utf8Offset(std::string_view(v).substr(ps, pe - ps), col);
            }
          } else {
            if (le == v.size()) target = le;
            else {
              size_t ns = le + 1, ne = v.find('\n', ns);
              if (ne == std::string::npos) ne = v.size();
              target = ns + Utf8Offset(std::string_view(v).substr(ns, ne - ns), col);
            }
          }
          caret_ = Utf8Length(std::string_view(v).substr(0, target));
        }
        EditValue(ev);
        ev.input = nullptr;
        return ev;
      }
      case Key::Backspace:
        if (editable && caret_ > 0) {
          size_t a = Utf8Offset(v, caret_ - 1), b = Utf8Offset(v, caret_);
          v.erase(a, b - a);
          --caret_;
          EditValue(ev);
        }
        ev.handled = true;
        return ev;
      case Key::Delete:
        if (editable && caret_ < len) {
          size_t a = Utf8Offset(v, caret_), b = Utf8Offset(v, caret_ + 1);
          v.erase(a, b - a);
          EditValue(ev);
        }
        ev.handled = true;
        return ev;
      case Key::Enter:
        ev.handled = true;
        if (textarea) return InsertText("\n");
        if (const Node* form = FormOf(n)) {
          // Implicit submission: with the form's first submit button as submitter.
          const Node* submitter = nullptr;
          Walk(*form, [&](const Node& c) {
            if (!submitter && IsSubmitButton(c) && !c.Attribute("disabled")) submitter = &c;
          });
          ev.submit = CollectForm(*form, submitter);
        }
        return ev;
      case Key::Space:  // the control's own key: its space comes as typed text (InsertText)
        ev.handled = true;
        return ev;
      default:
        break;
    }
  } else if (focused_) {
    ControlKind kind;
    bool isControl = ControlKindOf(*focused_, &kind);
    if (key == Key::Enter && (focused_->IsElement("a") || (isControl && kind == ControlKind::Button))) {
      ev.handled = true;
      ev.clicked = focused_;
      Activate(Mutable(focused_), ev);
      return ev;
    }
    if (key == Key::Space && isControl &&
        (kind == ControlKind::Button || kind == ControlKind::CheckBox || kind == ControlKind::Radio)) {
      ev.handled = true;
      ev.clicked = focused_;
      Activate(Mutable(focused_), ev);
      return ev;
    }
  }
  int vh = layout_->viewportHeight;
  int page = std::max(kWheelStepPx, vh - kWheelStepPx);
  switch (key) {
    case Key::Up: SetScroll(scrollY_ - kWheelStepPx, ev); break;
    case Key::Down: SetScroll(scrollY_ + kWheelStepPx, ev); break;
    case Key::PageUp: SetScroll(scrollY_ - page, ev); break;
    case Key::PageDown: SetScroll(scrollY_ + page, ev); break;
    case Key::Space: SetScroll(shift ? scrollY_ - page : scrollY_ + page, ev); break;
    case Key::Home: SetScroll(0, ev); break;
    case Key::End: SetScroll(layout_->MaxScrollY(), ev); break;
    case Key::Escape:
    default: return ev;
  }
  ev.handled = true;
  return ev;
}

}  // namespace standin
