// Input of one view, on the page's interaction model.
#include "platform/page_input.h"

#include <algorithm>

#include "core/charset.h"
#include "core/form_controls.h"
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

}  // namespace

PageInput::PageInput(InputHost& host, Page& page) : host_(host), page_(page) {}

bool PageInput::Mouse(unsigned message, int x, int y) {
  Interaction& interaction = Ready();
  switch (message) {
    case WM_MOUSEMOVE: {
      const Node* before = interaction.Hovered();
      Apply(interaction.MouseMove(x, y), x, y);
      if (host_.Gone()) return true;
      const Node* after = Ready().Hovered();
      if (after != before) HoverChanged(before, after, x, y);
      if (!host_.Gone() && after) host_.FireDomEvent(after, MouseEvent("mousemove", x, y));
      return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      clicks_ = message == WM_LBUTTONDBLCLK ? 2 : 1;
      buttons_ |= 1;
      HitResult hit = interaction.HitTest(x, y);
      if (hit.element && !host_.FireDomEvent(hit.element, MouseEvent("mousedown", x, y))) return true;
      if (host_.Gone()) return true;
      Apply(Ready().MouseDown(x, y), x, y);
      return true;
    }
    case WM_LBUTTONUP: {
      buttons_ &= ~1;
      HitResult hit = interaction.HitTest(x, y);
      if (hit.element) host_.FireDomEvent(hit.element, MouseEvent("mouseup", x, y));
      if (host_.Gone()) return true;
      Apply(Ready().MouseUp(x, y), x, y);
      if (clicks_ == 2 && !host_.Gone()) {
        HitResult again = Ready().HitTest(x, y);
        if (again.element) host_.FireDomEvent(again.element, MouseEvent("dblclick", x, y));
      }
      clicks_ = 1;
      return true;
    }
    case WM_MOUSELEAVE: {
      const Node* before = interaction.Hovered();
      Apply(interaction.MouseLeave());
      if (before && !host_.Gone()) HoverChanged(before, nullptr, x, y);
      return true;
    }
    default: return false;  // the page has no use for the other buttons
  }
}

// mouseout and mouseover between the two elements; mouseleave for each
// element the mouse left (innermost first) and mouseenter for each it came
// into (outermost first).
void PageInput::HoverChanged(const Node* left, const Node* entered, int x, int y) {
  std::vector<const Node*> from, to;
  for (const Node* node = left; node && node->IsElement(); node = node->parent) from.push_back(node);
  for (const Node* node = entered; node && node->IsElement(); node = node->parent) to.push_back(node);
  auto in = [](const std::vector<const Node*>& chain, const Node* node) {
    return std::find(chain.begin(), chain.end(), node) != chain.end();
  };
  if (left) host_.FireDomEvent(left, MouseEvent("mouseout", x, y, entered));
  for (const Node* node : from)
    if (!host_.Gone() && !in(to, node)) host_.FireDomEvent(node, MouseEvent("mouseleave", x, y, entered));
  if (entered && !host_.Gone()) host_.FireDomEvent(entered, MouseEvent("mouseover", x, y, left));
  for (auto node = to.rbegin(); node != to.rend(); ++node)
    if (!host_.Gone() && !in(from, *node)) host_.FireDomEvent(*node, MouseEvent("mouseenter", x, y, left));
}

DomEvent PageInput::MouseEvent(const char* type, int x, int y, const Node* related) const {
  DomEvent event;
  event.type = type;
  event.clientX = x;
  event.clientY = y;
  event.buttons = buttons_;
  event.detail = clicks_;
  event.ctrlKey = GetKeyState(VK_CONTROL) < 0;
  event.shiftKey = GetKeyState(VK_SHIFT) < 0;
  event.altKey = GetKeyState(VK_MENU) < 0;
  event.relatedTarget = related;
  return event;
}

DomEvent PageInput::KeyEvent(const char* type, unsigned keyCode, unsigned charCode) const {
  DomEvent event;
  event.type = type;
  event.keyCode = keyCode;
  event.charCode = charCode;
  event.ctrlKey = GetKeyState(VK_CONTROL) < 0;
  event.shiftKey = GetKeyState(VK_SHIFT) < 0;
  event.altKey = GetKeyState(VK_MENU) < 0;
  return event;
}

bool PageInput::Wheel(int delta) {
  Events events = Ready().Wheel(delta);
  Apply(events);
  return events.scrolled;  // a page that cannot move further leaves the wheel to the program
}

bool PageInput::KeyDown(unsigned virtualKey) {
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;  // shortcuts belong to the program
  if (!host_.FireDomEvent(KeyTarget(), KeyEvent("keydown", virtualKey, 0))) return true;  // the page took the key
  Key key;
  if (host_.Gone() || !KeyOf(virtualKey, &key)) return false;
  return Apply(Ready().KeyDown(key, GetKeyState(VK_SHIFT) < 0));
}

bool PageInput::KeyUp(unsigned virtualKey) {
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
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

void PageInput::SetFocus(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  if (Rect caret = page_.interaction().CaretRect(); !caret.Empty()) host_.Repaint(caret);
}

Rect PageInput::CaretRect() { return Ready().CaretRect(); }

void PageInput::ShowCursor() const {
  const wchar_t* shape = cursor_ == Cursor::Hand ? IDC_HAND : cursor_ == Cursor::IBeam ? IDC_IBEAM : IDC_ARROW;
  SetCursor(LoadCursorW(nullptr, shape));
}

int PageInput::CursorType() const { return cursor_ == Cursor::Hand ? 2 : cursor_ == Cursor::IBeam ? 3 : 0; }

// Acts on what one input did; true when the page used it.
bool PageInput::Apply(const Events& events, int x, int y) {
  if (events.repaint) host_.Repaint(events.dirty);
  if (events.scrolled) {
    host_.RepaintAll();
    host_.PageScrolled();
  }
  if (events.cursorChanged) cursor_ = events.cursor;
  if (events.hoverLinkChanged) {
    Url url = events.hoverHref.empty() ? Url{} : ResolveUrl(page_.baseUrl(), events.hoverHref);
    host_.HoverLinkChanged(url.valid ? url.Serialize() : std::string());
    if (host_.Gone()) return true;
  }
  // The page's handlers first: a click handler may cancel the link or the submission.
  bool defaultAction = true;
  if (events.blurred) host_.FireDomEvent(events.blurred, DomEvent{.type = "blur", .relatedTarget = events.focused});
  if (events.focused && !host_.Gone()) host_.FireDomEvent(events.focused, DomEvent{.type = "focus", .relatedTarget = events.blurred});
  if (events.input && !host_.Gone()) host_.FireDomEvent(events.input, DomEvent{.type = "input"});
  if (events.clicked && !host_.Gone()) {
    // A check box has changed by now; a cancelled click puts it back.
    const Node* clicked = events.clicked;
    bool checkBox = clicked->IsElement("input") && InputType(*clicked) == "checkbox";
    bool checked = clicked->Attribute("checked") != nullptr;
    defaultAction = host_.FireDomEvent(clicked, MouseEvent("click", x, y));
    if (checkBox && !host_.Gone()) {
      Node* box = const_cast<Node*>(clicked);
      if (!defaultAction && (box->Attribute("checked") != nullptr) == checked) {
        if (checked)
          box->RemoveAttribute("checked");
        else
          box->SetAttribute("checked", "");
        host_.RepaintAll();
      } else if (defaultAction) {
        host_.FireDomEvent(clicked, DomEvent{.type = "input"});
        if (!host_.Gone()) host_.FireDomEvent(clicked, DomEvent{.type = "change"});
      }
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

void PageInput::FollowLink(const NavigationRequest& link) {
  Url target = ResolveUrl(page_.baseUrl(), link.href);
  if (!target.valid) return;
  LoadRequest request;
  request.url = target;
  request.type = WKE_NAVIGATION_TYPE_LINKCLICK;
  request.fromHttpPage = page_.url().IsHttp();
  request.referrer = page_.url().IsHttp() ? page_.url().WithoutFragment() : std::string();
  host_.FollowLink(std::move(request), link.target == "_blank");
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
