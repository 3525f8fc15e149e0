// Input of one view, on the page's interaction model.
#include "platform/page_input.h"

#include "core/charset.h"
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
    case WM_MOUSEMOVE: Apply(interaction.MouseMove(x, y)); return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: Apply(interaction.MouseDown(x, y)); return true;
    case WM_LBUTTONUP: Apply(interaction.MouseUp(x, y)); return true;
    case WM_MOUSELEAVE: Apply(interaction.MouseLeave()); return true;
    default: return false;  // the page has no use for the other buttons
  }
}

bool PageInput::Wheel(int delta) {
  Events events = Ready().Wheel(delta);
  Apply(events);
  return events.scrolled;  // a page that cannot move further leaves the wheel to the program
}

bool PageInput::KeyDown(unsigned virtualKey) {
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;  // shortcuts belong to the program
  if (!host_.FireDomEvent(KeyTarget(), "keydown", virtualKey)) return true;  // the page took the key
  Key key;
  if (host_.Gone() || !KeyOf(virtualKey, &key)) return false;
  return Apply(Ready().KeyDown(key, GetKeyState(VK_SHIFT) < 0));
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
bool PageInput::Apply(const Events& events) {
  // A scroll alone moves what is shown; with other changes its areas would
  // be of two scroll positions, so all of it is painted again.
  if (events.scrolled && events.repaint) host_.RepaintAll();
  else if (events.scrolled) host_.Scrolled(events.scrolledBy);
  if (events.repaint) host_.Repaint(events.dirty);
  if (events.cursorChanged) cursor_ = events.cursor;
  if (events.hoverLinkChanged) {
    Url url = events.hoverHref.empty() ? Url{} : ResolveUrl(page_.baseUrl(), events.hoverHref);
    host_.HoverLinkChanged(url.valid ? url.Serialize() : std::string());
    if (host_.Gone()) return true;
  }
  // The page's handlers first: a click handler may cancel the link or the submission.
  bool defaultAction = true;
  if (events.blurred) host_.FireDomEvent(events.blurred, "blur", 0);
  if (events.focused && !host_.Gone()) host_.FireDomEvent(events.focused, "focus", 0);
  if (events.input && !host_.Gone()) host_.FireDomEvent(events.input, "input", 0);
  if (events.clicked && !host_.Gone()) defaultAction = host_.FireDomEvent(events.clicked, "click", 0);
  if (host_.Gone()) return true;
  if (events.navigate && defaultAction) FollowLink(*events.navigate);
  if (events.submit && defaultAction) SubmitForm(*events.submit);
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
  if (!target.valid || target.scheme == "javascript") return;  // script URLs belong to the page's scripts
  LoadRequest request;
  request.url = target;
  request.type = WKE_NAVIGATION_TYPE_LINKCLICK;
  request.fromHttpPage = page_.url().IsHttp();
  request.referrer = page_.url().IsHttp() ? page_.url().WithoutFragment() : std::string();
  host_.FollowLink(std::move(request), link.target == "_blank");
}

// Sends a form's fields by GET (as the query) or POST (as the body), in the
// page's own charset as browsers do.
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
