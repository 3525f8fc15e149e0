// Views: creation and destruction (deferred while the engine works on one),
// painting with its reports, and the callbacks through which each part's
// events reach the program.
#include "platform/view.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/ascii.h"
#include "platform/engine.h"
#include "platform/engine_strings.h"
#include "platform/fetch.h"
#include "platform/fonts.h"
#include "platform/paint.h"
#include "platform/text.h"

namespace standin {
namespace {

constexpr const char* kDefaultUserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/69.0.3497.100 Safari/537.36";

// Every view object, live or waiting for its last frame to end. A view the
// program never destroyed is left to the process's end: its scripts' COM
// objects cannot be released while the process unloads its modules.
struct ViewList {
  std::vector<std::unique_ptr<wkeWebViewObject>> views;
  ~ViewList() {
    for (std::unique_ptr<wkeWebViewObject>& view : views) view.release();
  }
};

std::vector<std::unique_ptr<wkeWebViewObject>>& Views() {
  static ViewList list;
  return list.views;
}

void DeleteView(wkeWebView view) {
  std::erase_if(Views(), [view](const std::unique_ptr<wkeWebViewObject>& owned) { return owned.get() == view; });
}

// Calls a registered callback with the view and its parameter, then the
// event's arguments. Nothing happens when none is registered or the view is
// already destroyed.
template <class Fn, class... Args>
void Notify(wkeWebView view, Handler<Fn> Handlers::*which, Args... args) {
  const Handler<Fn>& handler = view->handlers.*which;
  if (handler.fn && !view->destroyed) handler.fn(view, handler.param, args...);
}

// The same for a callback that answers: its answer, or `otherwise`.
template <class Fn, class Result, class... Args>
Result Ask(wkeWebView view, Handler<Fn> Handlers::*which, Result otherwise, Args... args) {
  const Handler<Fn>& handler = view->handlers.*which;
  if (!handler.fn || view->destroyed) return otherwise;
  return handler.fn(view, handler.param, args...);
}

}  // namespace

wkeWebView CreateView() {
  if (!EngineInitialized()) return nullptr;
  wkeWebView view = Views().emplace_back(std::make_unique<wkeWebViewObject>()).get();
  view->id = RegisterView(view);
  return view;
}

void DestroyView(wkeWebView view) {
  if (view->destroyed) return;
  {
    ViewFrame frame(view);  // the will-release callbacks may destroy the view itself
    view->subframes.Clear();
    if (view->destroyed) return;
    view->scripts.Close();
    if (view->destroyed) return;
  }
  // From here on no callback runs and no posted work finds the view.
  view->handlers = {};
  view->navigation.Abandon();
  UnregisterView(view->id);
  view->destroyed = true;
  if (view->frames == 0) DeleteView(view);
}

ViewFrame::~ViewFrame() {
  if (--view_->frames == 0 && view_->destroyed) DeleteView(view_);
}

void PostViewTask(wkeWebView view, std::function<void(wkeWebView)> task) {
  PostTask([id = view->id, task = std::move(task)] {
    wkeWebView target = FindView(id);
    if (!target) return;
    ViewFrame frame(target);
    task(target);
  });
}

}  // namespace standin

using namespace standin;

wkeWebViewObject::wkeWebViewObject() : userAgent(kDefaultUserAgent), proxy(DefaultProxy()), page(SharedFonts()) {
  page.SetResources(&resources);
}

void wkeWebViewObject::Resize(int width, int height) {
  if (width == surface.width() && height == surface.height()) return;
  surface.Resize(width, height);
  page.SetViewportSize(surface.width(), surface.height());
  SchedulePaint();
  scripts.ViewResized();
}

void wkeWebViewObject::SchedulePaint() {
  if (paintPosted) return;
  paintPosted = true;
  PostViewTask(this, [](wkeWebView target) {
    target->paintPosted = false;
    target->RepaintNow();
  });
}

void wkeWebViewObject::RepaintNow() {
  page.EnsureLayout();
  subframes.SyncAll();  // a frame that goes may reach the program
  if (destroyed) return;
  std::vector<Frame*> all;
  subframes.Collect(all);
  std::vector<InsetPage> insets;
  for (Frame* frame : all) {
    frame->EnsureLayout();
    Rect shown = frame->ViewBox();
    if (!shown.Empty()) insets.push_back(InsetPage{&frame->page(), frame->ContentBox(), shown, frame->input().CaretShown()});
  }
  for (const RECT& area : PaintDirtyArea(surface, page, transparent, input.CaretShown(), insets)) {
    Notify(this, &Handlers::wkeOnPaintUpdated, surface.dc(), int(area.left), int(area.top), int(area.right - area.left),
           int(area.bottom - area.top));
    if (destroyed) return;
  }
}

// ---- What navigation asks and reports --------------------------------------

bool wkeWebViewObject::AllowNavigation(int type, const std::string& url) {
  wkeStringObject address{Wide(url)};
  return Ask(this, &Handlers::wkeOnNavigation, true, type, &address);
}

// The job handed with a request is the navigation that made it.
bool wkeWebViewObject::TakeOverRequest(const std::string& url) {
  return Ask(this, &Handlers::wkeOnLoadUrlBegin, false, url.c_str(), static_cast<wkeNetJob>(&navigation));
}

bool wkeWebViewObject::TakeOverResponse(const std::string& url) {
  return Ask(this, &Handlers::wkeNetOnResponse, false, url.c_str(), static_cast<wkeNetJob>(&navigation));
}

bool wkeWebViewObject::Download(const std::string& url) { return Ask(this, &Handlers::wkeOnDownload, false, url.c_str()); }

void wkeWebViewObject::ResponseArrived(const std::string& url, std::string& body) {
  Notify(this, &Handlers::wkeOnLoadUrlEnd, url.c_str(), static_cast<wkeNetJob>(&navigation),
         static_cast<void*>(body.data()), static_cast<int>(body.size()));
}

void wkeWebViewObject::UrlChanged(const std::string& url) {
  wkeStringObject address{Wide(url)};
  Notify(this, &Handlers::wkeOnURLChanged, &address);
  Notify(this, &Handlers::wkeOnURLChanged2, static_cast<wkeWebFrameHandle>(&page), &address);
}

void wkeWebViewObject::TitleChanged(const std::string& title) {
  wkeStringObject text{Wide(title)};
  Notify(this, &Handlers::wkeOnTitleChanged, &text);
}

void wkeWebViewObject::DocumentReady() {
  Notify(this, &Handlers::wkeOnDocumentReady);
  Notify(this, &Handlers::wkeOnDocumentReady2, static_cast<wkeWebFrameHandle>(&page));
}

void wkeWebViewObject::LoadingStarted() { input.LoadingChanged(); }

void wkeWebViewObject::LoadingFinished(const std::string& url, int result, std::string_view reason) {
  input.LoadingChanged();
  wkeStringObject address{Wide(url)};
  wkeStringObject why{Wide(reason)};
  Notify(this, &Handlers::wkeOnLoadingFinish, &address, result, &why);
}

// The old document's frames go with its scripts.
void wkeWebViewObject::CloseScripts() {
  subframes.Clear();
  focusedFrame = hoveredFrame = nullptr;
  if (!destroyed) scripts.Close();
}

void wkeWebViewObject::StartScripts(std::function<void()> done) {
  subframes.Sync();
  scripts.Start(std::move(done));
}

// The page's load waits for its frames' loads too.
void wkeWebViewObject::WhenSubresourcesLoaded(std::function<void()> done) {
  resources.WhenLoaded([this, done = std::move(done)]() mutable { subframes.WhenLoaded(std::move(done)); });
}

void wkeWebViewObject::FireLoadEvent() { scripts.FireLoadEvent(); }

void wkeWebViewObject::FragmentChanged(const std::string& oldUrl, const std::string& newUrl) {
  scripts.FragmentChanged(oldUrl, newUrl);
}

void wkeWebViewObject::HistoryTraversed(const std::string& oldUrl, const std::string& newUrl) {
  scripts.HistoryTraversed(oldUrl, newUrl);
}

void wkeWebViewObject::ResourcesChanged(bool styles) {
  if (styles) page.Restyle();
  else page.Relayout();
  RepaintAll();
}

// A document with frames is checked for frames gone or new on each change;
// one without, at the next paint.
void wkeWebViewObject::RepaintAll() {
  subframes.Changed();
  surface.InvalidateAll();
  SchedulePaint();
}

void wkeWebViewObject::PageScrolled() { scripts.PageScrolled(); }
void wkeWebViewObject::BoxScrolled(const standin::Node* box) { scripts.BoxScrolled(box); }

std::unique_ptr<PendingFetch> wkeWebViewObject::Fetch(const LoadRequest& request,
                                                      std::function<void(FetchResult)> done) {
  return StartHttpFetch(request, userAgent, proxy, [id = id, done = std::move(done)](FetchResult result) {
    wkeWebView view = FindView(id);
    if (!view) return;
    ViewFrame frame(view);
    done(std::move(result));
  });
}

FetchResult wkeWebViewObject::FetchNow(const LoadRequest& request) { return FetchHttpNow(request, userAgent, proxy); }

FetchResult wkeWebViewObject::ReadFile(const Url& url) { return ReadFileUrl(url); }

void wkeWebViewObject::Post(std::function<void()> task) {
  PostViewTask(this, [task = std::move(task)](wkeWebView) { task(); });
}

// ---- What the scripts ask --------------------------------------------------

void wkeWebViewObject::ScriptSetTitle(const std::string& title) {
  if (HistoryEntry* entry = navigation.history().Current()) entry->title = title;
  TitleChanged(title);
}

void wkeWebViewObject::Console(int level, std::string_view message, std::string_view sourceUrl, unsigned line) {
  wkeStringObject text{Wide(message)};
  wkeStringObject source{Wide(sourceUrl)};
  wkeStringObject stack;
  Notify(this, &Handlers::wkeOnConsole, level, &text, &source, line, &stack);
}

// The dialogs may destroy the view: a frame keeps it until the call is done.
void wkeWebViewObject::Alert(const std::string& message) {
  ViewFrame frame(this);
  wkeStringObject text{Wide(message)};
  Notify(this, &Handlers::wkeOnAlertBox, &text);
}

bool wkeWebViewObject::Confirm(const std::string& message) {
  ViewFrame frame(this);
  wkeStringObject text{Wide(message)};
  return Ask(this, &Handlers::wkeOnConfirmBox, false, &text);
}

bool wkeWebViewObject::Prompt(const std::string& message, const std::string& defaultText, std::string* answer) {
  ViewFrame frame(this);
  wkeStringObject text{Wide(message)};
  wkeStringObject suggested{Wide(defaultText)};
  wkeStringObject given;
  bool accepted = Ask(this, &Handlers::wkeOnPromptBox, false, &text, &suggested, &given);
  if (accepted) *answer = Utf8(given.text);
  return accepted;
}

bool wkeWebViewObject::OpenWindow(const Url& target) {
  ViewFrame frame(this);
  wkeWebView into = AskForWindow(WKE_NAVIGATION_TYPE_OTHER, target.Serialize());
  if (!into) return false;
  LoadRequest request;
  request.url = target;
  request.fromHttpPage = page.url().IsHttp();
  into->navigation.Navigate(std::move(request));
  return into == this;
}

std::string wkeWebViewObject::DeviceText(std::string_view parameter, std::string_view otherwise) const {
  auto found = deviceParameters.find(parameter);
  return found == deviceParameters.end() ? std::string(otherwise) : found->second.text;
}

void wkeWebViewObject::ContextCreated(jsExecState es) {
  Notify(this, &Handlers::wkeOnDidCreateScriptContext, static_cast<wkeWebFrameHandle>(&page), static_cast<void*>(es), 0, 0);
}

void wkeWebViewObject::ContextReleasing(jsExecState es) {
  Notify(this, &Handlers::wkeOnWillReleaseScriptContext, static_cast<wkeWebFrameHandle>(&page), static_cast<void*>(es), 0);
}

void wkeWebViewObject::FrameContextCreated(Frame& frame, jsExecState es) {
  Notify(this, &Handlers::wkeOnDidCreateScriptContext, static_cast<wkeWebFrameHandle>(&frame), static_cast<void*>(es), 0, 0);
}

void wkeWebViewObject::FrameContextReleasing(Frame& frame, jsExecState es) {
  Notify(this, &Handlers::wkeOnWillReleaseScriptContext, static_cast<wkeWebFrameHandle>(&frame), static_cast<void*>(es), 0);
}

void wkeWebViewObject::FrameDocumentReady(Frame& frame) {
  Notify(this, &Handlers::wkeOnDocumentReady2, static_cast<wkeWebFrameHandle>(&frame));
}

void wkeWebViewObject::FrameUrlChanged(Frame& frame, const std::string& url) {
  wkeStringObject address{Wide(url)};
  Notify(this, &Handlers::wkeOnURLChanged2, static_cast<wkeWebFrameHandle>(&frame), &address);
}

Scripting* wkeWebViewObject::ChildFrame(const Node* element) {
  Frame* frame = destroyed ? nullptr : subframes.Find(element);
  return frame ? &frame->scripts() : nullptr;
}

Frame* wkeWebViewObject::FindFrame(const void* handle) const {
  std::vector<Frame*> all;
  subframes.Collect(all);
  auto found = std::find(all.begin(), all.end(), handle);
  return found == all.end() ? nullptr : *found;
}

Frame* wkeWebViewObject::FrameAt(int x, int y) {
  page.EnsureLayout();
  std::vector<Frame*> all;
  subframes.Collect(all);
  for (Frame* frame : all) frame->EnsureLayout();
  return subframes.At(x, y);
}

Frame* wkeWebViewObject::KeyFrame() const { return focusedFrame ? FindFrame(focusedFrame) : nullptr; }

// The input keys go to: the frame last clicked or tabbed into, while it lives.
PageInput& wkeWebViewObject::KeyInput() {
  Frame* focused = KeyFrame();
  return focused ? focused->input() : input;
}

namespace {
// Whether outer (null: the main frame) is inner or a frame around it.
bool Around(const Frame* outer, const Frame* inner) {
  if (!outer) return true;
  for (; inner; inner = inner->parent())
    if (inner == outer) return true;
  return false;
}
}  // namespace

bool wkeWebViewObject::KeysWithin(const Frame& frame) { return Around(&frame, KeyFrame()); }

void wkeWebViewObject::MoveKeysTo(Frame* to, bool scroll) {
  Frame* from = KeyFrame();
  if (from == to) return;
  PageInput& before = from ? from->input() : input;
  bool focused = before.focused();
  before.SetFocus(false);
  focusedFrame = to;
  (to ? to->input() : input).SetFocus(focused);
  std::vector<Frame*> left;
  for (Frame* f = from; f && !Around(f, to); f = f->parent()) left.push_back(f);
  std::vector<std::pair<Frame*, const Node*>> holding;  // a document (null: the main one), its frame element on the way
  for (Frame* f = to; f; f = f->parent()) holding.emplace_back(f->parent(), f->element());
  // Their handlers may take frames away: each is looked for again first.
  for (Frame* f : left) {
    if (!FindFrame(f)) continue;
    f->input().Focus(nullptr, false);
    if (destroyed) return;
  }
  for (auto [around, element] : holding) {
    if (around && !FindFrame(around)) continue;
    (around ? around->input() : input).Focus(element, scroll);
    if (destroyed) return;
  }
}

void wkeWebViewObject::FocusTaken(const Node* element) {
  MoveKeysTo(IsFrameElement(*element) ? subframes.Find(element) : nullptr, false);
}

// Tab goes through the view's documents as one order: a frame element
// stands for its frame's focusable elements, and past the last of those the
// focus goes on after the element, in the document around. The main
// document's order goes round.
void wkeWebViewObject::Tab(bool backwards) {
  subframes.SyncAll();
  std::vector<Frame*> all;
  subframes.Collect(all);
  Frame* at = KeyFrame();
  // Each step ends on an element, or goes into a frame or out of one: a
  // round of the whole order (frames without focusable elements) ends too.
  for (size_t step = 0; step < 2 * (all.size() + 2); ++step) {
    if (at) at->EnsureLayout();
    (at ? at->input() : input).MoveFocus(backwards, !at);
    if (destroyed || (at && !FindFrame(at))) return;
    const Node* focused = (at ? at->page() : page).interaction().Focused();
    Frame* next = nullptr;
    if (!focused) {
      if (!at) return;  // nothing to focus
      next = at->parent();
    } else {
      if (!IsFrameElement(*focused)) return;
      next = at ? at->children().Find(focused) : subframes.Find(focused);
      if (!next) return;  // a frame nested too deep keeps the focus on its element
    }
    MoveKeysTo(next, true);
    if (destroyed || (next && !FindFrame(next))) return;
    if (next && next->parent() == at) {  // into the frame: from its document's start (end)
      next->input().Focus(nullptr, false);
      if (destroyed || !FindFrame(next)) return;
    }
    at = next;
  }
}

// The input of the frame the mouse is over, while it lives.
PageInput& wkeWebViewObject::HoverInput() {
  Frame* hovered = hoveredFrame ? FindFrame(hoveredFrame) : nullptr;
  return hovered ? hovered->input() : input;
}

// The input of the frame under a view point, the point made the frame's.
// The frame the mouse leaves hears it leave; a button pressed moves the
// keys' focus to the frame under it.
PageInput& wkeWebViewObject::MouseInput(unsigned message, int* x, int* y) {
  if (message == WM_MOUSELEAVE) {
    PageInput& hovered = HoverInput();
    hoveredFrame = nullptr;
    return hovered;
  }
  Frame* under = FrameAt(*x, *y);
  if (PageInput& before = HoverInput(); &before != (under ? &under->input() : &input)) {
    before.Mouse(WM_MOUSELEAVE, 0, 0, 0);
    if (destroyed) return input;
    hoveredFrame = under;
  }
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN) {
    MoveKeysTo(under, false);
    if (destroyed) return input;
    under = FrameAt(*x, *y);  // a blur handler may have moved or taken frames away
  }
  if (!under) return input;
  Rect origin = under->ContentBox();
  *x -= origin.x;
  *y -= origin.y;
  return under->input();
}

Rect wkeWebViewObject::CaretRect() {
  Frame* focused = focusedFrame ? FindFrame(focusedFrame) : nullptr;
  if (!focused) return input.CaretRect();
  Rect caret = focused->input().CaretRect();
  if (caret.Empty()) return caret;
  Rect origin = focused->ContentBox();
  return Rect{caret.x + origin.x, caret.y + origin.y, caret.width, caret.height};
}

void wkeWebViewObject::Navigate(LoadRequest request) { navigation.Navigate(std::move(request)); }

bool wkeWebViewObject::NavigateToFragment(const Url& url, bool replace) {
  ViewFrame frame(this);
  return navigation.NavigateToFragment(url, replace, WKE_NAVIGATION_TYPE_OTHER);
}

void wkeWebViewObject::PushState(const Url& url, std::string state, bool replace) {
  navigation.PushState(url, std::move(state), replace);
}

const std::string* wkeWebViewObject::HistoryState() const {
  const HistoryEntry* entry = navigation.history().Current();
  return entry && entry->hasState ? &entry->state : nullptr;
}

size_t wkeWebViewObject::HistoryLength() const { return navigation.history().Size(); }

void wkeWebViewObject::SubmitForm(const FormSubmission& form) { input.SubmitForm(form); }

StorageArea& wkeWebViewObject::Storage(bool local, const std::string& origin) {
  return local ? LocalStorageArea(localStorageFolder, origin) : sessionStorage[origin];
}

// ---- What input asks -------------------------------------------------------

void wkeWebViewObject::Repaint(const Rect& area) {
  surface.Invalidate(RECT{area.x, area.y, area.Right(), area.Bottom()});
  SchedulePaint();
}

// The bitmap is moved: only the strip scrolled into view and the scroll bar
// are painted again (the whole bitmap is reported updated all the same).
void wkeWebViewObject::Scrolled(int dy) {
  surface.Scroll(dy);
  if (page.layout().scrollBar)
    surface.Invalidate(RECT{surface.width() - standin::kScrollBarWidth, 0, surface.width(), surface.height()});
  SchedulePaint();
}

void wkeWebViewObject::HoverLinkChanged(const std::string& url) {
  wkeStringObject address{Wide(url)};
  Notify(this, &Handlers::wkeOnMouseOverUrlChanged, &address);
}

bool wkeWebViewObject::FireDomEvent(const Node* target, const DomEvent& event) {
  return scripts.FireDomEvent(target, event);
}

// A link's target: this page, a frame of it by name, or a new window (for
// _blank and for a name no frame has, as browsers open one so named).
void wkeWebViewObject::FollowLink(LoadRequest request, std::string_view target) {
  if (request.url.scheme == "javascript") {
    scripts.RunJavascriptUrl(request.url);
    return;
  }
  bool newWindow = false;
  if (!target.empty() && !EqualsIgnoringAsciiCase(target, "_self") && !EqualsIgnoringAsciiCase(target, "_top") &&
      !EqualsIgnoringAsciiCase(target, "_parent")) {
    subframes.SyncAll();
    if (Frame* named = EqualsIgnoringAsciiCase(target, "_blank") ? nullptr : subframes.Named(target)) {
      named->Navigate(std::move(request));
      return;
    }
    newWindow = true;
  }
  // A link to a fragment of the page shown keeps the page.
  if (!newWindow && request.url.hasFragment && request.url.WithoutFragment() == page.url().WithoutFragment()) {
    navigation.NavigateToFragment(request.url, false, WKE_NAVIGATION_TYPE_LINKCLICK);
    return;
  }
  wkeWebView into = this;
  if (newWindow && newWindowNavigation) {
    into = AskForWindow(WKE_NAVIGATION_TYPE_LINKCLICK, request.url.Serialize());
    if (!into) return;
  }
  into->navigation.Navigate(std::move(request));
}

void wkeWebViewObject::Submit(LoadRequest request) { navigation.Navigate(std::move(request)); }

wkeWebView wkeWebViewObject::AskForWindow(int navigationType, const std::string& url) {
  wkeStringObject address{Wide(url)};
  wkeWebView into =
      Ask(this, &Handlers::wkeOnCreateView, wkeWebView{}, navigationType, &address, static_cast<const void*>(nullptr));
  return into && !into->destroyed ? into : nullptr;
}
