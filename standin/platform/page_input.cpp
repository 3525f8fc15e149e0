// Input of one view, on the page's interaction model.
#include "platform/page_input.h"

#include <algorithm>
#include <cstdlib>

#include "core/charset.h"
#include "core/form_controls.h"
#include "platform/clipboard.h"
#include "platform/context_menu.h"
#include "platform/engine.h"
#include "platform/text.h"

namespace standin {
namespace {

bool KeyOf(unsigned virtualKey, Key* key) {
  switch (virtualKey) {
    case VK_TAB: *key = Key::Tab; return true;
    case VK_RETURN: *key = Key::Enter; return true;
    case VK_BACK: *key = Key::Backspace; return true;
    case VK_DELETE: *key = Key::Delete; return true;
    case VK_LEFT: *key = Key::Left; return true;
    case VK_RIGHT: *key = Key::Right; return true;
    case VK_UP: *key = Key::Up; return true;
    case VK_DOWN: *key = Key::Down; return true;
    case VK_HOME: *key = Key::Home; return true;
    case VK_END: *key = Key::End; return true;
    case VK_PRIOR: *key = Key::PageUp; return true;
    case VK_NEXT: *key = Key::PageDown; return true;
    case VK_SPACE: *key = Key::Space; return true;
    case VK_ESCAPE: *key = Key::Escape; return true;
    default: return false;
  }
}

// The editing shortcuts: with Ctrl (and Shift as given), or Shift alone.
struct Shortcut {
  unsigned key;
  bool ctrl, shift;
  EditorCommand command;
};

constexpr Shortcut kShortcuts[] = {
    {'A', true, false, EditorCommand::SelectAll}, {'C', true, false, EditorCommand::Copy},
    {VK_INSERT, true, false, EditorCommand::Copy}, {'X', true, false, EditorCommand::Cut},
    {VK_DELETE, false, true, EditorCommand::Cut},  {'V', true, false, EditorCommand::Paste},
    {VK_INSERT, false, true, EditorCommand::Paste}, {'Z', true, false, EditorCommand::Undo},
    {'Y', true, false, EditorCommand::Redo},       {'Z', true, true, EditorCommand::Redo},
};

bool Held(int virtualKey) { return GetKeyState(virtualKey) < 0; }

Color FromColorRef(COLORREF color) { return Color{GetRValue(color), GetGValue(color), GetBValue(color), 255}; }

}  // namespace

PageInput::PageInput(InputHost& host, Page& page) : host_(host), page_(page) {
  page_.interaction().SetSelectionColors(FromColorRef(GetSysColor(COLOR_HIGHLIGHT)),
                                         FromColorRef(GetSysColor(COLOR_HIGHLIGHTTEXT)));
}

PageInput::~PageInput() { StopBlink(); }

bool PageInput::Mouse(unsigned message, int x, int y, unsigned flags) {
  Interaction& interaction = Ready();
  buttons_ = (flags & MK_LBUTTON ? 1 : 0) | (flags & MK_RBUTTON ? 2 : 0) | (flags & MK_MBUTTON ? 4 : 0);
  switch (message) {
    case WM_MOUSEMOVE: {
      Cursor before = cursor_;
      const Node* left = interaction.Hovered();
      Apply(interaction.MouseMove(x, y), x, y);
      if (host_.Gone()) return true;
      if (cursor_ != before) ShowCursor();  // at once, not on the next move's WM_SETCURSOR
      const Node* entered = Ready().Hovered();
      if (entered != left) HoverChanged(left, entered, x, y);
      if (entered && !host_.Gone()) host_.FireDomEvent(entered, MouseEvent("mousemove", x, y));
      return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      int clicks = CountClick(message, x, y);
      // A cancelled mousedown keeps the press from the page (no focus, no selection).
      if (HitResult hit = interaction.HitTest(x, y); hit.element) {
        if (!host_.FireDomEvent(hit.element, MouseEvent("mousedown", x, y))) return true;
        if (host_.Gone()) return true;
      }
      Apply(Ready().MouseDown(x, y, clicks, (flags & MK_SHIFT) != 0), x, y);
      return true;
    }
    case WM_LBUTTONUP: {
      buttons_ &= ~1;
      if (HitResult hit = interaction.HitTest(x, y); hit.element) {
        host_.FireDomEvent(hit.element, MouseEvent("mouseup", x, y));
        if (host_.Gone()) return true;
      }
      Apply(Ready().MouseUp(x, y), x, y);
      if (clicks_ == 2 && !host_.Gone())
        if (HitResult hit = Ready().HitTest(x, y); hit.element) host_.FireDomEvent(hit.element, MouseEvent("dblclick", x, y));
      return true;
    }
    case WM_MOUSELEAVE: {
      const Node* left = interaction.Hovered();
      Apply(interaction.MouseLeave());
      if (left && !host_.Gone()) HoverChanged(left, nullptr, x, y);
      return true;
    }
    default: return false;  // the page has no use for the other buttons
  }
}

void PageInput::HoverChanged(const Node* left, const Node* entered, int x, int y) {
  // A callback of the program may have changed the page meanwhile.
  if (!InPage(left)) left = nullptr;
  if (!InPage(entered)) entered = nullptr;
  std::vector<const Node*> from, to;
  for (const Node* node = left; node && node->IsElement(); node = node->parent) from.push_back(node);
  for (const Node* node = entered; node && node->IsElement(); node = node->parent) to.push_back(node);
  auto in = [](const std::vector<const Node*>& chain, const Node* node) {
    return std::find(chain.begin(), chain.end(), node) != chain.end();
  };
  if (left) host_.FireDomEvent(left, MouseEvent("mouseout", x, y, entered));
  for (const Node* node : from)  // innermost first
    if (!host_.Gone() && !in(to, node)) host_.FireDomEvent(node, MouseEvent("mouseleave", x, y, entered));
  if (entered && !host_.Gone()) host_.FireDomEvent(entered, MouseEvent("mouseover", x, y, left));
  for (auto node = to.rbegin(); node != to.rend(); ++node)  // outermost first
    if (!host_.Gone() && !in(from, *node)) host_.FireDomEvent(*node, MouseEvent("mouseenter", x, y, left));
}

DomEvent PageInput::MouseEvent(const char* type, int x, int y, const Node* related) const {
  DomEvent event;
  event.type = type;
  event.clientX = x;
  event.clientY = y;
  event.buttons = buttons_;
  event.detail = clicks_ > 0 ? clicks_ : 1;
  event.ctrlKey = Held(VK_CONTROL);
  event.shiftKey = Held(VK_SHIFT);
  event.altKey = Held(VK_MENU);
  event.relatedTarget = related;
  return event;
}

DomEvent PageInput::KeyEvent(const char* type, unsigned keyCode, unsigned charCode) const {
  DomEvent event;
  event.type = type;
  event.keyCode = keyCode;
  event.charCode = charCode;
  event.ctrlKey = Held(VK_CONTROL);
  event.shiftKey = Held(VK_SHIFT);
  event.altKey = Held(VK_MENU);
  return event;
}

// The clicks of one double or triple click: near the last one in place and
// time, as the system counts a double click.
int PageInput::CountClick(unsigned message, int x, int y) {
  DWORD now = GetTickCount();
  bool nearby = std::abs(x - lastClickX_) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
              std::abs(y - lastClickY_) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
  clicks_ = clicks_ > 0 && nearby && now - lastClickTime_ <= GetDoubleClickTime() ? clicks_ % 3 + 1 : 1;
  if (message == WM_LBUTTONDBLCLK && clicks_ < 2) clicks_ = 2;
  lastClickTime_ = now;
  lastClickX_ = x;
  lastClickY_ = y;
  return clicks_;
}

bool PageInput::Wheel(int x, int y, int delta) {
  Interaction& interaction = Ready();
  const long long px = std::clamp(-(long long)delta * 3 * kWheelStepPx / 120, -1000000000LL, 1000000000LL);
  for (const Node* node = interaction.HitTest(x, y).element; node; node = node->parent) {
    const ScrollBox* box = page_.ScrollBoxOf(node);
    if (!box || !box->byUser) continue;
    auto [left, top] = page_.BoxScroll(node);
    if (!page_.ScrollBoxTo(node, left, int(top + px))) continue;  // at its end: the wheel goes on outwards
    host_.RepaintAll();
    host_.BoxScrolled(node);
    return true;
  }
  Events events = interaction.Wheel(delta);
  Apply(events);
  return events.scrolled;  // a page that cannot move further leaves the wheel to the program
}

bool PageInput::KeyDown(unsigned virtualKey) {
  if (Held(VK_MENU)) return false;  // Alt's keys belong to the program (its menu)
  bool ctrl = Held(VK_CONTROL), shift = Held(VK_SHIFT);
  if (!host_.FireDomEvent(KeyTarget(), KeyEvent("keydown", virtualKey, 0))) return true;  // the page took the key
  if (host_.Gone()) return false;
  for (const Shortcut& shortcut : kShortcuts)
    if (shortcut.key == virtualKey && shortcut.ctrl == ctrl && shortcut.shift == shift) {
      Run(shortcut.command);
      return true;
    }
  Key key;
  if (!KeyOf(virtualKey, &key)) return false;
  if (key == Key::Tab && !ctrl) {
    host_.Tab(shift);  // the focus may go into a frame, or out of this one
    return true;
  }
  return Apply(Ready().KeyDown(key, shift, ctrl));
}

void PageInput::MoveFocus(bool backwards, bool wrap) { Apply(Ready().MoveFocus(backwards, wrap)); }

void PageInput::Focus(const Node* element, bool scroll) { Apply(Ready().Focus(element, scroll)); }

bool PageInput::KeyUp(unsigned virtualKey) {
  if (Held(VK_MENU)) return false;
  return !host_.FireDomEvent(KeyTarget(), KeyEvent("keyup", virtualKey, 0));
}

bool PageInput::Character(unsigned charCode) {
  wchar_t unit = static_cast<wchar_t>(charCode);
  if (unit >= 0xD800 && unit < 0xDC00) {  // the rest of the character follows
    highSurrogate_ = unit;
    return true;
  }
  std::wstring text;
  if (unit >= 0xDC00 && unit < 0xE000) {
    if (!highSurrogate_) return false;
    text = {highSurrogate_, unit};
  } else {
    text = {unit};
  }
  highSurrogate_ = 0;
  if (unit < 0x20 || unit == 0x7F) return false;  // Enter, Tab and Backspace arrive as key downs
  // keypress: a handler that cancels it keeps the character out.
  if (!host_.FireDomEvent(KeyTarget(), KeyEvent("keypress", charCode, charCode))) return true;
  if (host_.Gone()) return true;
  return Apply(Ready().InsertText(Utf8(text)));
}

void PageInput::Run(EditorCommand command) {
  Interaction& interaction = Ready();
  switch (command) {
    case EditorCommand::SelectAll: Apply(interaction.SelectAll()); return;
    case EditorCommand::Unselect: Apply(interaction.Unselect()); return;
    case EditorCommand::Delete: Apply(interaction.DeleteSelection()); return;
    case EditorCommand::Undo: Apply(interaction.Undo()); return;
    case EditorCommand::Redo: Apply(interaction.Redo()); return;
    case EditorCommand::Copy:
    case EditorCommand::Cut: {
      // The page hears of it even where nothing can be copied or cut (its
      // handler may give text of its own), as in browsers.
      bool cut = command == EditorCommand::Cut;
      if (!host_.FireDomEvent(CommandTarget(), DomEvent{.type = cut ? "cut" : "copy"}) || host_.Gone()) return;
      Interaction& now = Ready();  // the handler may have changed the page
      if (!(cut ? now.CanCut() : now.CanCopy())) return;
      if (!WriteClipboardText(now.SelectedText()) || !cut) return;
      Apply(now.DeleteSelection());
      return;
    }
    case EditorCommand::Paste: {
      if (!host_.FireDomEvent(CommandTarget(), DomEvent{.type = "paste"}) || host_.Gone()) return;
      if (!Ready().CanEdit()) return;
      if (std::optional<std::string> text = ReadClipboardText()) Apply(Ready().InsertText(*text, true));
      return;
    }
  }
}

void PageInput::SetEditable(bool editable) {
  Ready().SetEditable(editable);
  host_.RepaintAll();
}

bool PageInput::ContextMenu(int x, int y) {
  Interaction& interaction = Ready();
  bool keyboard = x == -1 && y == -1;
  POINT at{x, y};
  if (keyboard) {  // at the caret, else at the view's corner
    Rect caret = interaction.CaretRect();
    at = caret.Empty() ? POINT{0, 0} : POINT{caret.x, caret.Bottom()};
  }
  HitResult hit = interaction.HitTest(at.x, at.y);
  ControlKind kind;
  bool onTextControl = hit.control && ControlKindOf(*hit.control, &kind) &&
                       (kind == ControlKind::TextField || kind == ControlKind::Password || kind == ControlKind::TextArea);
  if (!keyboard && onTextControl && hit.control != interaction.Focused()) {
    if (!Apply(interaction.Focus(hit.control)) || host_.Gone()) return true;
  }
  const Node* target = keyboard || !hit.element ? KeyTarget() : hit.element;
  DomEvent event = MouseEvent("contextmenu", at.x, at.y);
  event.button = keyboard ? 0 : 2;  // the right button, released by now
  if (!host_.FireDomEvent(target, event)) return true;  // the page shows its own
  HWND owner = host_.HostWindow();
  if (host_.Gone() || !owner) return false;

  Interaction& now = Ready();
  MenuPlace place;
  place.editable = now.CanEdit() && (keyboard || (onTextControl ? hit.control == now.Focused() : !now.Focused()));
  place.canCut = now.CanCut();
  place.canCopy = now.CanCopy();
  place.canPaste = now.CanEdit() && ClipboardHasText();
  place.canSelectAll = now.CanSelectAll();
  place.canGoBack = host_.CanGoInHistory(-1);
  place.canGoForward = host_.CanGoInHistory(1);
  ClientToScreen(owner, &at);
  std::optional<MenuCommand> chosen = TrackContextMenu(owner, at, ContextMenuItems(place));
  if (!chosen || host_.Gone()) return true;
  switch (*chosen) {
    case MenuCommand::Cut: Run(EditorCommand::Cut); break;
    case MenuCommand::Copy: Run(EditorCommand::Copy); break;
    case MenuCommand::Paste: Run(EditorCommand::Paste); break;
    case MenuCommand::SelectAll: Run(EditorCommand::SelectAll); break;
    case MenuCommand::Back: host_.GoInHistory(-1); break;
    case MenuCommand::Forward: host_.GoInHistory(1); break;
    case MenuCommand::Reload: host_.Reload(); break;
  }
  return true;
}

void PageInput::SetFocus(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  if (focused) RestartBlink();
  else StopBlink();
  if (Rect caret = Ready().CaretRect(); !caret.Empty()) host_.Repaint(caret);
}

// The caret shows at once and blinks at the system's rate from there (not
// at all when the system's blink time is INFINITE).
void PageInput::RestartBlink() {
  StopBlink();
  blinkOn_ = true;
  UINT period = GetCaretBlinkTime();
  if (!focused_ || period == 0 || period == INFINITE) return;
  blinkTimer_ = StartRepeatingTimer(period, [this] {
    blinkOn_ = !blinkOn_;
    // The caret is found in the layout's text: a layout of the tree as it is now.
    if (Rect caret = Ready().CaretRect(); !caret.Empty()) host_.Repaint(caret);
  });
}

void PageInput::StopBlink() {
  if (blinkTimer_) StopRepeatingTimer(blinkTimer_);
  blinkTimer_ = 0;
  blinkOn_ = true;
}

Rect PageInput::CaretRect() { return Ready().CaretRect(); }

void PageInput::ShowCursor() const {
  const wchar_t* shape = cursor_ == Cursor::Hand    ? IDC_HAND
                         : cursor_ == Cursor::IBeam ? IDC_IBEAM
                         : host_.Loading()          ? IDC_APPSTARTING
                                                    : IDC_ARROW;
  SetCursor(LoadCursorW(nullptr, shape));
}

void PageInput::LoadingChanged() {
  if (PointerOverHost()) ShowCursor();
}

bool PageInput::PointerOverHost() const {
  HWND owner = host_.HostWindow();
  POINT pointer;
  if (!owner || !GetCursorPos(&pointer) || WindowFromPoint(pointer) != owner) return false;
  RECT client;
  ScreenToClient(owner, &pointer);
  return GetClientRect(owner, &client) && PtInRect(&client, pointer);
}

int PageInput::CursorType() const { return cursor_ == Cursor::Hand ? 2 : cursor_ == Cursor::IBeam ? 3 : 0; }

// Acts on what one input did; true when the page used it.
bool PageInput::Apply(const Events& events, int x, int y) {
  bool documentChanged = page_.interaction().TakeDocumentChanged();  // text typed into the editable body
  if (documentChanged) page_.Restyle();
  if (documentChanged || page_.InteractionStyleChanged()) {
    host_.RepaintAll();  // and :hover, :focus and :active rules
  } else if (events.scrolled && (events.repaint || page_.layout().HasFixedLayers())) {
    // A scroll alone moves what is shown; with other changes its areas would
    // be of two scroll positions, and fixed boxes do not move, so all of it
    // is painted again.
    host_.RepaintAll();
  } else if (events.scrolled) {
    host_.Scrolled(events.scrolledBy);
  } else if (events.repaint) {
    host_.Repaint(events.dirty);
  }
  if (events.scrolled) host_.PageScrolled();
  if (events.repaint && blinkTimer_) RestartBlink();  // the caret shows while it moves
  if (events.cursorChanged) cursor_ = events.cursor;
  if (events.hoverLinkChanged) {
    Url url = events.hoverHref.empty() ? Url{} : ResolveUrl(page_.baseUrl(), events.hoverHref);
    host_.HoverLinkChanged(url.valid ? url.Serialize() : std::string());
    if (host_.Gone()) return true;
  }
  // The page's handlers first: a click handler may cancel the link or the submission.
  bool defaultAction = true;
  // A frame element takes the focus as the keys go into its frame: it
  // hears nothing of it, as in browsers (nor of its blur, see FocusMoved).
  if (events.blurred) host_.FireDomEvent(events.blurred, DomEvent{.type = "blur", .relatedTarget = events.focused});
  if (events.focused && !IsFrameElement(*events.focused) && !host_.Gone())
    host_.FireDomEvent(events.focused, DomEvent{.type = "focus", .relatedTarget = events.blurred});
  if (events.input && !host_.Gone()) host_.FireDomEvent(events.input, DomEvent{.type = "input"});
  if (events.selected && !host_.Gone()) host_.FireDomEvent(events.selected, DomEvent{.type = "select"});
  if (events.clicked && !host_.Gone()) {
    // A check box has changed by now; a cancelled click puts it back, one
    // that goes on is its input and change.
    Node* clicked = const_cast<Node*>(events.clicked);
    bool checkBox = clicked->IsElement("input") && InputType(*clicked) == "checkbox";
    bool checked = clicked->Attribute("checked") != nullptr;
    defaultAction = host_.FireDomEvent(clicked, MouseEvent("click", x, y));
    checkBox = checkBox && !host_.Gone() && InPage(clicked);  // its handler may have taken it away
    if (checkBox && !defaultAction &&
        (clicked->Attribute("checked") != nullptr) == checked) {
      if (checked)
        clicked->RemoveAttribute("checked");
      else
        clicked->SetAttribute("checked", "");
      host_.RepaintAll();
    } else if (checkBox && defaultAction) {
      host_.FireDomEvent(clicked, DomEvent{.type = "input"});
      if (!host_.Gone()) host_.FireDomEvent(clicked, DomEvent{.type = "change"});
    }
  }
  if (host_.Gone()) return true;
  if (events.navigate && defaultAction) FollowLink(*events.navigate);
  // The form's submit event, which may cancel the submission.
  if (events.submit && defaultAction && host_.FireDomEvent(events.submit->form, DomEvent{.type = "submit"}) &&
      !host_.Gone())
    SubmitForm(*events.submit);
  return events.handled || events.repaint || events.scrolled || events.navigate || events.submit ||
         events.clicked;
}

bool PageInput::InPage(const Node* node) const {
  return node && !ForEachNode(*page_.document(), [&](const Node& each) { return &each != node; });
}

// Brings the layout up to date so that input meets what is shown.
Interaction& PageInput::Ready() {
  page_.EnsureLayout();
  return page_.interaction();
}

// Where a key goes: the focused element, else the body.
const Node* PageInput::KeyTarget() {
  if (const Node* focused = Ready().Focused()) return focused;
  return FindFirstElement(*page_.document(), "body");
}

// Where copy, cut and paste go: the focused element, the selection's, else the body.
const Node* PageInput::CommandTarget() {
  if (const Node* target = Ready().CommandTarget()) return target;
  return FindFirstElement(*page_.document(), "body");
}

void PageInput::FollowLink(const NavigationRequest& link) {
  Url target = ResolveUrl(page_.baseUrl(), link.href);
  if (!target.valid) return;  // a javascript: URL goes too: the view hands it to the page's scripts
  LoadRequest request;
  request.url = target;
  request.type = WKE_NAVIGATION_TYPE_LINKCLICK;
  request.fromHttpPage = page_.url().IsHttp();
  request.referrer = page_.url().IsHttp() ? page_.url().WithoutFragment() : std::string();
  host_.FollowLink(std::move(request), link.target);
}

void PageInput::SubmitForm(const FormSubmission& form) {
  Url action = form.action.empty() ? page_.url() : ResolveUrl(page_.baseUrl(), form.action);
  if (!action.valid || action.scheme == "javascript") return;
  std::vector<std::pair<std::string, std::string>> fields = form.fields;
  if (page_.charset() == kGbk)
    for (auto& [name, value] : fields) {
      name = EncodeGbk(name);
      value = EncodeGbk(value);
    }
  std::string encoded = FormUrlEncode(fields);
  LoadRequest request;
  request.type = WKE_NAVIGATION_TYPE_FORMSUBMITTE;
  request.fromHttpPage = page_.url().IsHttp();
  request.referrer = page_.url().IsHttp() ? page_.url().WithoutFragment() : std::string();
  if (form.method == "POST") {
    request.method = "POST";
    request.body = std::move(encoded);
    request.contentType = "application/x-www-form-urlencoded";
  } else {
    action.hasQuery = true;
    action.query = std::move(encoded);
  }
  action.hasFragment = false;
  action.fragment.clear();
  request.url = std::move(action);
  host_.Submit(std::move(request));
}

}  // namespace standin
