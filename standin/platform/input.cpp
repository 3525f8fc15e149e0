// Input exports: mouse, wheel, keys and typed text go to the page's
// interaction model; what it answers (repaints, the cursor, the link under
// the mouse, link navigations and form submissions) is acted on here.
#include "core/charset.h"
#include "platform/view.h"

using namespace standin;

namespace {

std::wstring Wide(std::string_view utf8) {
  std::u16string wide = Utf8ToUtf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

bool FromHttpPage(wkeWebView view) { return view->page.url().IsHttp(); }

// A link's activation: the same view, or the view the create-view callback
// gives for a link that opens a new window.
void FollowLink(wkeWebView view, const standin::NavigationRequest& link) {
  Url target = ResolveUrl(view->page.baseUrl(), link.href);
  if (!target.valid || target.scheme == "javascript") return;  // script URLs belong to the page's scripts
  LoadRequest request;
  request.url = target;
  request.type = WKE_NAVIGATION_TYPE_LINKCLICK;
  request.fromHttpPage = FromHttpPage(view);
  request.referrer = view->page.url().IsHttp() ? view->page.url().WithoutFragment() : std::string();
  wkeWebView into = view;
  if (link.target == "_blank" && view->newWindowNavigation) {
    wkeStringObject url{Wide(target.Serialize())};
    into = Ask(view, &Handlers::createView, wkeWebView{}, int(WKE_NAVIGATION_TYPE_LINKCLICK), &url,
               static_cast<const void*>(nullptr));
    if (!into || into->destroyed) return;
  }
  Navigate(into, std::move(request));
}

// Sends a form's fields by GET (as the query) or POST (as the body), in the
// page's own charset as browsers do.
void SubmitForm(wkeWebView view, const FormSubmission& form) {
  Url action = form.action.empty() ? view->page.url() : ResolveUrl(view->page.baseUrl(), form.action);
  if (!action.valid || action.scheme == "javascript") return;
  std::vector<std::pair<std::string, std::string>> fields = form.fields;
  if (view->page.charset() == kGbk)
    for (auto& [name, value] : fields) {
      name = EncodeGbk(name);
      value = EncodeGbk(value);
    }
  std::string encoded = FormUrlEncode(fields);
  LoadRequest request;
  request.type = WKE_NAVIGATION_TYPE_FORMSUBMITTE;
  request.fromHttpPage = FromHttpPage(view);
  request.referrer = view->page.url().IsHttp() ? view->page.url().WithoutFragment() : std::string();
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
  Navigate(view, std::move(request));
}

// Acts on what one input did; true when the page used it.
bool Apply(wkeWebView view, const Events& events) {
  if (events.repaint) {
    view->surface.Invalidate(
        RECT{events.dirty.x, events.dirty.y, events.dirty.Right(), events.dirty.Bottom()});
    SchedulePaint(view);
  }
  if (events.scrolled) {
    view->surface.InvalidateAll();
    SchedulePaint(view);
  }
  if (events.cursorChanged) view->cursor = events.cursor;
  if (events.hoverLinkChanged) {
    Url url = events.hoverHref.empty() ? Url{} : ResolveUrl(view->page.baseUrl(), events.hoverHref);
    wkeStringObject text{Wide(url.valid ? url.Serialize() : std::string())};
    Notify(view, &Handlers::mouseOverUrlChanged, &text);
    if (view->destroyed) return true;
  }
  // The page's handlers first: a click handler may cancel the link or the submission.
  bool defaultAction = true;
  if (events.blurred) FireDomEvent(view, events.blurred, "blur");
  if (events.focused && !view->destroyed) FireDomEvent(view, events.focused, "focus");
  if (events.input && !view->destroyed) FireDomEvent(view, events.input, "input");
  if (events.clicked && !view->destroyed) defaultAction = FireDomEvent(view, events.clicked, "click");
  if (view->destroyed) return true;
  if (events.navigate && defaultAction) FollowLink(view, *events.navigate);
  if (events.submit && defaultAction) SubmitForm(view, *events.submit);
  return events.handled || events.repaint || events.scrolled || events.navigate || events.submit ||
         events.clicked;
}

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

// Brings the layout up to date so that input meets what is shown.
Interaction& Ready(wkeWebView view) {
  view->page.EnsureLayout(view->surface.width(), view->surface.height(), SharedFonts());
  return view->page.interaction();
}

// Where a key goes: the focused element, else the body.
const Node* KeyTarget(wkeWebView view) {
  if (const Node* focused = Ready(view).Focused()) return focused;
  return FindFirstElement(*view->page.document(), "body");
}

}  // namespace

bool wkeFireMouseEvent(wkeWebView view, unsigned message, int x, int y, unsigned) {
  if (!view || view->destroyed || !view->mouseEnabled) return false;
  ViewFrame frame(view);
  Interaction& interaction = Ready(view);
  switch (message) {
    case WM_MOUSEMOVE: Apply(view, interaction.MouseMove(x, y)); return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: Apply(view, interaction.MouseDown(x, y)); return true;
    case WM_LBUTTONUP: Apply(view, interaction.MouseUp(x, y)); return true;
    case WM_MOUSELEAVE: Apply(view, interaction.MouseLeave()); return true;
    default: return false;  // the page has no use for the other buttons
  }
}

bool wkeFireMouseWheelEvent(wkeWebView view, int, int, int delta, unsigned) {
  if (!view || view->destroyed || !view->mouseEnabled) return false;
  ViewFrame frame(view);
  Events events = Ready(view).Wheel(delta);
  Apply(view, events);
  return events.scrolled;  // a page that cannot move further leaves the wheel to the program
}

bool wkeFireContextMenuEvent(wkeWebView, int, int, unsigned) { return false; }

bool wkeFireKeyDownEvent(wkeWebView view, unsigned virtualKeyCode, unsigned, bool systemKey) {
  if (!view || view->destroyed || systemKey) return false;
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;  // shortcuts belong to the program
  ViewFrame frame(view);
  if (!FireDomEvent(view, KeyTarget(view), "keydown", virtualKeyCode)) return true;  // the page took the key
  Key key;
  if (view->destroyed || !KeyOf(virtualKeyCode, &key)) return false;
  return Apply(view, Ready(view).KeyDown(key, GetKeyState(VK_SHIFT) < 0));
}

// The page acts on key downs and typed characters only.
bool wkeFireKeyUpEvent(wkeWebView, unsigned, unsigned, bool) { return false; }

bool wkeFireKeyPressEvent(wkeWebView view, unsigned charCode, unsigned, bool systemKey) {
  if (!view || view->destroyed || systemKey) return false;
  wchar_t unit = static_cast<wchar_t>(charCode);
  if (unit >= 0xD800 && unit < 0xDC00) {  // the rest of the character follows
    view->highSurrogate = unit;
    return true;
  }
  std::u16string text;
  if (unit >= 0xDC00 && unit < 0xE000) {
    if (!view->highSurrogate) return false;
    text = {char16_t(view->highSurrogate), char16_t(unit)};
  } else {
    text = {char16_t(unit)};
  }
  view->highSurrogate = 0;
  if (unit < 0x20 || unit == 0x7F) return false;  // Enter, Tab and Backspace arrive as key downs
  ViewFrame frame(view);
  return Apply(view, Ready(view).InsertText(Utf16ToUtf8(text)));
}

void wkeSetFocus(wkeWebView view) {
  if (!view || view->focused) return;
  view->focused = true;
  if (Rect caret = view->page.interaction().CaretRect(); !caret.Empty()) {
    view->surface.Invalidate(RECT{caret.x, caret.y, caret.Right(), caret.Bottom()});
    SchedulePaint(view);
  }
}

void wkeKillFocus(wkeWebView view) {
  if (!view || !view->focused) return;
  view->focused = false;
  if (Rect caret = view->page.interaction().CaretRect(); !caret.Empty()) {
    view->surface.Invalidate(RECT{caret.x, caret.y, caret.Right(), caret.Bottom()});
    SchedulePaint(view);
  }
}

wkeRect wkeGetCaretRect(wkeWebView view) {
  if (!view) return wkeRect{};
  Rect caret = Ready(view).CaretRect();
  return caret.Empty() ? wkeRect{} : wkeRect{caret.x, caret.y, caret.width, caret.height};
}

// The cursor for WM_SETCURSOR: a hand over links, an I-beam over text controls.
bool wkeFireWindowsMessage(wkeWebView view, HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
  if (!view || message != WM_SETCURSOR) return false;
  const wchar_t* shape = view->cursor == Cursor::Hand    ? IDC_HAND
                         : view->cursor == Cursor::IBeam ? IDC_IBEAM
                                                         : IDC_ARROW;
  SetCursor(LoadCursorW(nullptr, shape));
  if (result) *result = TRUE;
  return true;
}

int wkeGetCursorInfoType(wkeWebView view) {
  // The engine's cursor codes: 0 pointer, 1 cross, 2 hand, 3 I-beam.
  if (!view) return 0;
  return view->cursor == Cursor::Hand ? 2 : view->cursor == Cursor::IBeam ? 3 : 0;
}
