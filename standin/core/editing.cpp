// Editing in text controls: the caret keys with and without a selection,
// typed and pasted text over the selection, deletion, undo and redo, and the
// editor commands. Part of Interaction (interaction.h).
#include <algorithm>

#include "charset.h"
#include "interaction.h"

namespace standin {
namespace {

Node* Mutable(const Node* node) { return const_cast<Node*>(node); }  // nodes of the caller's mutable tree

const Node* FormOf(const Node* node) {
  for (const Node* p = node ? node->parent : nullptr; p; p = p->parent)
    if (p->IsElement("form")) return p;
  return nullptr;
}

// Where the caret of a textarea goes with Home, End, Up or Down: within its
// line, or to the same column of the line above or below. Code points.
size_t TextareaCaretTarget(std::string_view value, size_t caret, Key key) {
  size_t byte = Utf8Offset(value, caret);
  size_t lineStart = byte == 0 ? 0 : value.rfind('\n', byte - 1);
  lineStart = (byte == 0 || lineStart == std::string_view::npos) ? 0 : lineStart + 1;
  size_t lineEnd = value.find('\n', byte);
  if (lineEnd == std::string_view::npos) lineEnd = value.size();
  size_t column = Utf8Length(value.substr(lineStart, byte - lineStart));
  size_t target = byte;
  if (key == Key::Home) {
    target = lineStart;
  } else if (key == Key::End) {
    target = lineEnd;
  } else if (key == Key::Up) {
    if (lineStart == 0) {
      target = 0;
    } else {
      size_t previousEnd = lineStart - 1;
      size_t previousStart = previousEnd == 0 ? 0 : value.rfind('\n', previousEnd - 1);
      previousStart = (previousEnd == 0 || previousStart == std::string_view::npos) ? 0 : previousStart + 1;
      target = previousStart + Utf8Offset(value.substr(previousStart, previousEnd - previousStart), column);
    }
  } else if (lineEnd == value.size()) {  // Down on the last line
    target = lineEnd;
  } else {
    size_t nextStart = lineEnd + 1, nextEnd = value.find('\n', nextStart);
    if (nextEnd == std::string_view::npos) nextEnd = value.size();
    target = nextStart + Utf8Offset(value.substr(nextStart, nextEnd - nextStart), column);
  }
  return Utf8Length(value.substr(0, target));
}

// The line of a textarea's value around a caret: [start, end) code points.
std::pair<size_t, size_t> LineAround(std::string_view value, size_t caret) {
  return {TextareaCaretTarget(value, caret, Key::Home), TextareaCaretTarget(value, caret, Key::End)};
}

// The maxlength of a control; -1 without one (or with a value that is no number).
int MaxLength(const Node& control) {
  const std::string* attribute = control.Attribute("maxlength");
  if (!attribute || attribute->empty() || (*attribute)[0] < '0' || (*attribute)[0] > '9') return -1;
  int length = 0;
  for (char c : *attribute) {
    if (c < '0' || c > '9') break;
    length = std::min(length * 10 + (c - '0'), 1 << 24);
  }
  return length;
}

}  // namespace

bool Interaction::InPassword() const {
  ControlKind kind;
  return focused_ && ControlKindOf(*focused_, &kind) && kind == ControlKind::Password;
}

bool Interaction::Writable(const Node* control) const {
  return IsTextControl(control) && !control->Attribute("readonly") && !control->Attribute("disabled");
}

bool Interaction::CanEdit() const { return focused_ ? Writable(focused_) : editable_; }

bool Interaction::HasSelection() const {
  if (IsTextControl(focused_)) return Selecting();
  return PageRange().has_value();
}

bool Interaction::CanSelectAll() const {
  if (IsTextControl(focused_)) return !ControlText(*focused_).empty();
  return layout_ && TextStart(*layout_).has_value();
}

const Node* Interaction::CommandTarget() const {
  if (focused_) return focused_;
  if (pageAnchor_ && pageFocus_) return std::min(*pageAnchor_, *pageFocus_, [this](const TextPoint& a, const TextPoint& b) {
    auto ra = Resolve(*layout_, a), rb = Resolve(*layout_, b);
    return ra && rb && *ra < *rb;
  }).node;
  return nullptr;
}

std::string Interaction::SelectedText(bool paragraphs) const {
  if (IsTextControl(focused_)) {
    if (InPassword() || !Selecting()) return std::string();
    const std::string& value = ControlValue(*Mutable(focused_));
    size_t from = Utf8Offset(value, std::min(anchor_, caret_)), to = Utf8Offset(value, std::max(anchor_, caret_));
    return value.substr(from, to - from);
  }
  auto range = PageRange();
  return range ? TextBetween(*layout_, range->first, range->second, paragraphs) : std::string();
}

std::pair<size_t, size_t> Interaction::ControlSelection(const Node* control) const {
  if (!control || !HasLiveValue(*control)) return {0, 0};
  size_t length = Utf8Length(ControlText(*control));
  std::pair<size_t, size_t> selection{0, 0};
  if (control == focused_) selection = {anchor_, caret_};
  else if (auto kept = keptSelections_.find(control); kept != keptSelections_.end()) selection = kept->second;
  auto [a, b] = selection;
  return {std::min({a, b, length}), std::min(std::max(a, b), length)};
}

void Interaction::SetControlSelection(const Node* control, size_t start, size_t end) {
  if (!control || !HasLiveValue(*control)) return;
  size_t length = Utf8Length(ControlValue(*Mutable(control)));
  end = std::min(end, length);
  start = std::min(start, end);
  if (control != focused_) {
    keptSelections_[control] = {start, end};
    return;
  }
  anchor_ = start;
  caret_ = end;
  EndUndoGroup();
  KeepCaretVisible();
}

void Interaction::EndUndoGroup() {
  if (auto history = undo_.find(focused_); history != undo_.end()) history->second.EndGroup();
}

EditState Interaction::CurrentEdit() const { return EditState{ControlValue(*Mutable(focused_)), anchor_, caret_}; }

// The caret goes to `to`; without extend the selection collapses there.
void Interaction::MoveCaret(size_t to, bool extend, Events& ev) {
  if (to == caret_ && (extend || anchor_ == caret_)) return;
  caret_ = to;
  if (!extend) anchor_ = to;
  EndUndoGroup();
  if (extend && Selecting() && drag_ == Drag::None) ev.selected = focused_;
  ev.handled = true;
  KeepCaretVisible();
  ControlRepaint(ev);
}

// The code points [from, to) give way to `text` (already cleaned), as one
// edit of `kind`; the caret ends after the text.
void Interaction::ReplaceRange(size_t from, size_t to, std::string_view text, EditKind kind, Events& ev) {
  ev.handled = true;
  if (!Writable(focused_)) return;
  std::string& value = ControlValue(*Mutable(focused_));
  std::string inserted(text);
  if (int maxLength = MaxLength(*focused_); maxLength >= 0) {
    size_t kept = Utf8Length(value) - (to - from);
    size_t room = size_t(maxLength) > kept ? size_t(maxLength) - kept : 0;
    inserted.resize(Utf8Offset(inserted, room));
  }
  if (inserted.empty() && from == to) return;
  EditState before = CurrentEdit();
  size_t fromByte = Utf8Offset(value, from), toByte = Utf8Offset(value, to);
  value.replace(fromByte, toByte - fromByte, inserted);
  caret_ = anchor_ = from + Utf8Length(inserted);
  undo_[focused_].Record(kind, before, CurrentEdit());
  EditValue(ev);
}

void Interaction::ReplaceSelection(std::string_view text, EditKind kind, Events& ev) {
  ReplaceRange(std::min(anchor_, caret_), std::max(anchor_, caret_), text, kind, ev);
}

void Interaction::RestoreEdit(const EditState& state, Events& ev) {
  ControlValue(*Mutable(focused_)) = state.value;
  anchor_ = state.anchor;
  caret_ = state.caret;
  EditValue(ev);
}

void Interaction::ControlMouseDown(const Node* control, int x, int docY, int clicks, bool shift, bool wasFocused,
                                   Events& ev) {
  size_t at = CaretFromPoint(control, x, docY);
  std::string value = ControlText(*control);
  if (clicks >= 3) {
    auto [start, end] = control->IsElement("textarea") ? LineAround(value, at) : std::pair{size_t(0), Utf8Length(value)};
    anchor_ = start;
    caret_ = end;
  } else if (clicks == 2) {
    auto [start, end] = InPassword() ? std::pair{size_t(0), Utf8Length(value)} : WordAt(value, at);
    anchor_ = start;
    caret_ = end;
  } else {
    if (!(shift && wasFocused)) anchor_ = at;
    caret_ = at;
  }
  EndUndoGroup();
  if (clicks >= 2 && Selecting()) ev.selected = control;
  drag_ = Drag::Control;
  KeepCaretVisible();
  ControlRepaint(ev);
}

Events Interaction::InsertText(std::string_view utf8, bool paste) {
  Events ev;
  bool intoPage = !focused_ && editable_;
  if (!intoPage && !Writable(focused_)) return ev;
  bool multiline = intoPage || focused_->IsElement("textarea");
  std::string clean;
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = Utf8Next(utf8, i);
    if (cp == '\r') {
      if (i < utf8.size() && utf8[i] == '\n') continue;  // CR LF is one line break
      cp = '\n';
    }
    if (cp == '\n' && (!multiline || intoPage)) continue;
    if ((cp < 0x20 && cp != '\n' && cp != '\t') || cp == 0x7F) continue;
    AppendUtf8(clean, cp);
  }
  if (clean.empty()) return ev;
  if (intoPage) {
    InsertIntoPage(clean, ev);
    return ev;
  }
  ReplaceSelection(clean, paste ? EditKind::Other : EditKind::Typing, ev);
  return ev;
}

Events Interaction::SelectAll() {
  Events ev;
  if (IsTextControl(focused_)) {
    size_t length = Utf8Length(ControlValue(*Mutable(focused_)));
    if (anchor_ == 0 && caret_ == length) return ev;
    anchor_ = 0;
    caret_ = length;
    EndUndoGroup();
    if (length > 0) ev.selected = focused_;
    KeepCaretVisible();
    ControlRepaint(ev);
    return ev;
  }
  if (!layout_) return ev;
  auto start = TextStart(*layout_), end = TextEnd(*layout_);
  if (!start || !end) return ev;
  pageAnchor_ = PointOf(*layout_, *start);
  pageFocus_ = PointOf(*layout_, *end);
  FullRepaint(ev);
  return ev;
}

Events Interaction::Unselect() {
  Events ev;
  if (IsTextControl(focused_)) {
    if (!Selecting()) return ev;
    anchor_ = caret_;
    EndUndoGroup();
    ControlRepaint(ev);
    return ev;
  }
  ClearPageSelection(ev);
  return ev;
}

Events Interaction::DeleteSelection() {
  Events ev;
  if (IsTextControl(focused_) && Selecting()) ReplaceSelection("", EditKind::Other, ev);
  return ev;
}

Events Interaction::Undo() {
  Events ev;
  if (!Writable(focused_)) return ev;
  auto history = undo_.find(focused_);
  if (history == undo_.end()) return ev;
  if (std::optional<EditState> state = history->second.Undo(ControlValue(*Mutable(focused_))))
    RestoreEdit(*state, ev);
  return ev;
}

Events Interaction::Redo() {
  Events ev;
  if (!Writable(focused_)) return ev;
  auto history = undo_.find(focused_);
  if (history == undo_.end()) return ev;
  if (std::optional<EditState> state = history->second.Redo(ControlValue(*Mutable(focused_))))
    RestoreEdit(*state, ev);
  return ev;
}

// A key in the focused text control: caret movement (Shift extends the
// selection, Ctrl goes by words), deletion, Enter (a new line, or implicit
// submission), Space. False for keys the control leaves to the page.
bool Interaction::EditingKey(Key key, bool shift, bool ctrl, Events& ev) {
  Node* control = Mutable(focused_);
  const std::string& value = ControlValue(*control);
  size_t length = Utf8Length(value);
  bool textarea = control->IsElement("textarea");
  bool password = InPassword();  // a password's words are not told apart
  size_t from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  switch (key) {
    case Key::Left:
    case Key::Right: {
      bool right = key == Key::Right;
      size_t target;
      if (!shift && Selecting()) target = right ? to : from;  // the selection collapses to its side
      else if (ctrl) target = password ? (right ? length : 0) : right ? NextWordStart(value, caret_) : PreviousWordStart(value, caret_);
      else target = right ? std::min(caret_ + 1, length) : caret_ > 0 ? caret_ - 1 : 0;
      MoveCaret(target, shift, ev);
      ev.handled = true;
      return true;
    }
    case Key::Home:
    case Key::End:
    case Key::Up:
    case Key::Down: {
      size_t target;
      if (ctrl && (key == Key::Home || key == Key::End)) target = key == Key::Home ? 0 : length;
      else if (textarea) target = TextareaCaretTarget(value, caret_, key);
      else target = key == Key::Home || key == Key::Up ? 0 : length;
      MoveCaret(target, shift, ev);
      ev.handled = true;
      return true;
    }
    case Key::Backspace:
    case Key::Delete: {
      bool forward = key == Key::Delete;
      ev.handled = true;
      if (Selecting()) {
        ReplaceSelection("", EditKind::Other, ev);
        return true;
      }
      size_t start = caret_, end = caret_;
      if (forward) end = ctrl && !password ? NextWordStart(value, caret_) : std::min(caret_ + 1, length);
      else start = ctrl && !password ? PreviousWordStart(value, caret_) : caret_ > 0 ? caret_ - 1 : 0;
      if (start != end) ReplaceRange(start, end, "", forward ? EditKind::ForwardDelete : EditKind::Backspace, ev);
      return true;
    }
    case Key::Enter:
      if (textarea) {
        ev = InsertText("\n");
        return true;
      }
      ev.handled = true;
      if (const Node* form = FormOf(control)) {
        // Implicit submission: with the form's first submit button as submitter.
        const Node* submitter = nullptr;
        ForEachNode(*form, [&](const Node& candidate) {
          if (IsSubmitButton(candidate) && !candidate.Attribute("disabled")) submitter = &candidate;
          return submitter == nullptr;
        });
        ev.submit = CollectForm(*form, submitter);
      }
      return true;
    case Key::Space:  // the control's own key: its space comes as typed text (InsertText)
      ev.handled = true;
      return true;
    default:
      return false;
  }
}

}  // namespace standin
