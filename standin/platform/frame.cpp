// The frames of a view: the tree of each document's frame elements, and
// each frame's document with its loads, scripts and input.
#include "platform/frame.h"

#include <algorithm>

#include "core/ascii.h"
#include "platform/engine.h"
#include "platform/fonts.h"

namespace standin {
namespace {

// The frame elements of a document, in tree order.
std::vector<const Node*> FrameElements(Node& document) {
  std::vector<const Node*> found;
  ForEachNode(document, [&](Node& node) {
    if (IsFrameElement(node)) found.push_back(&node);
    return true;
  });
  return found;
}

}  // namespace

// ---- The tree ---------------------------------------------------------------

FrameTree::FrameTree(FrameHost& view, Page& page, Frame* parent, int depth)
    : view_(view), page_(page), parent_(parent), depth_(depth) {}

FrameTree::~FrameTree() { Clear(); }

void FrameTree::Sync() {
  if (syncing_) {  // a closing frame's unload handler changed the document: the next paint looks again
    stale_ = true;
    return;
  }
  syncing_ = true;
  stale_ = false;
  std::vector<const Node*> elements = FrameElements(*page_.document());
  std::vector<std::unique_ptr<Frame>> leaving;
  std::erase_if(frames_, [&](std::unique_ptr<Frame>& frame) {
    if (std::find(elements.begin(), elements.end(), frame->element()) != elements.end()) return false;
    leaving.push_back(std::move(frame));
    return true;
  });
  for (std::unique_ptr<Frame>& frame : leaving) Retire(std::move(frame));
  std::vector<Frame*> made;
  std::vector<Frame*> all;
  view_.MainFrames().Collect(all);
  size_t room = kMaxFramesPerView - std::min(kMaxFramesPerView, all.size());
  if (depth_ < kMaxFrameDepth)
    for (const Node* element : elements) {
      auto known = std::find_if(frames_.begin(), frames_.end(),
                                [&](const std::unique_ptr<Frame>& frame) { return frame->element() == element; });
      if (known != frames_.end()) {
        if ((*known)->SourceChanged()) made.push_back(known->get());
        continue;
      }
      if (room == 0) continue;
      --room;
      frames_.push_back(std::make_unique<Frame>(view_, parent_, page_, element, depth_ + 1));
      made.push_back(frames_.back().get());
    }
  syncing_ = false;
  if (!leaving.empty()) CheckLoaded();
  for (Frame* frame : made) frame->LoadSource();
}

Frame* FrameTree::Find(const Node* element) {
  for (const std::unique_ptr<Frame>& frame : frames_)
    if (frame->element() == element) return frame.get();
  Sync();
  for (const std::unique_ptr<Frame>& frame : frames_)
    if (frame->element() == element) return frame.get();
  return nullptr;
}

void FrameTree::Clear() {
  whenLoaded_.clear();
  std::vector<std::unique_ptr<Frame>> leaving = std::move(frames_);
  frames_.clear();
  for (std::unique_ptr<Frame>& frame : leaving) Retire(std::move(frame));
}

void FrameTree::WhenLoaded(std::function<void()> done) {
  whenLoaded_.push_back(std::move(done));
  CheckLoaded();
}

void FrameTree::CheckLoaded() {
  if (whenLoaded_.empty() || syncing_) return;
  for (const std::unique_ptr<Frame>& frame : frames_)
    if (!frame->settled()) return;
  std::vector<std::function<void()>> waiting = std::move(whenLoaded_);
  whenLoaded_.clear();
  for (std::function<void()>& done : waiting) done();
}

// The frame's scripts may be running (one that took its own element away):
// it closes now, and is deleted from the message loop.
void FrameTree::Retire(std::unique_ptr<Frame> frame) {
  frame->Close();
  std::shared_ptr<Frame> retired(std::move(frame));
  PostTask([retired] {});
}

void FrameTree::Changed() {
  if (frames_.empty()) stale_ = true;
  else Sync();
}

void FrameTree::SyncAll() {
  if (stale_) Sync();
  for (size_t i = 0; i < frames_.size(); ++i) frames_[i]->children().SyncAll();
}

void FrameTree::Collect(std::vector<Frame*>& into) const {
  for (const std::unique_ptr<Frame>& frame : frames_) {
    into.push_back(frame.get());
    frame->children().Collect(into);
  }
}

Frame* FrameTree::Named(std::string_view name) const {
  for (const std::unique_ptr<Frame>& frame : frames_) {
    const std::string* own = frame->element()->Attribute("name");
    if (own && *own == name) return frame.get();
    if (Frame* inside = frame->children().Named(name)) return inside;
  }
  return nullptr;
}

Frame* FrameTree::At(int x, int y) const {
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
    Frame& frame = **it;
    if (!frame.ViewBox().Contains(x, y)) continue;
    Frame* inside = frame.children().At(x, y);
    return inside ? inside : &frame;
  }
  return nullptr;
}

// ---- A frame ----------------------------------------------------------------

Frame::Frame(FrameHost& view, Frame* parent, Page& parentPage, const Node* element, int depth)
    : view_(view), parent_(parent), parentPage_(parentPage), element_(element), page_(SharedFonts()),
      children_(view, page_, this, depth) {
  page_.SetResources(&resources_);
}

Frame::~Frame() = default;

std::string Frame::ElementSource() const {
  if (const std::string* srcdoc = element_->IsElement("iframe") ? element_->Attribute("srcdoc") : nullptr)
    return "doc:" + *srcdoc;
  const std::string* src = element_->Attribute("src");
  return "src:" + (src ? *src : std::string());
}

void Frame::LoadSource() {
  source_ = ElementSource();
  settled_ = false;
  LoadRequest request;
  request.referrer = parentPage_.url().IsHttp() ? parentPage_.url().WithoutFragment() : std::string();
  if (const std::string* srcdoc = element_->IsElement("iframe") ? element_->Attribute("srcdoc") : nullptr) {
    request.url = ParseUrl("about:srcdoc");
    request.inMemory = true;
    request.html = *srcdoc;
  } else {
    const std::string* src = element_->Attribute("src");
    std::string address = src ? std::string(TrimAscii(*src)) : std::string();
    request.url = address.empty() ? ParseUrl("about:blank") : ResolveUrl(parentPage_.baseUrl(), address);
  }
  Load(std::move(request));
}

// A document from the web, or one that took its origin from such a document
// (about:blank, srcdoc): what it starts may not open files.
bool Frame::FromWeb() const {
  if (page_.url().IsHttp()) return true;
  return page_.url().scheme == "about" && AroundFromWeb();
}

bool Frame::AroundFromWeb() const { return parent_ ? parent_->FromWeb() : view_.MainPage().url().IsHttp(); }

void Frame::Load(LoadRequest request) {
  if (closed_) return;
  if (FromWeb() || AroundFromWeb()) request.fromHttpPage = true;
  navigation_.Navigate(std::move(request));
}

// Nothing the frame started reaches it afterwards: its posted work and the
// answers to its fetches are dropped, its caret stops blinking.
void Frame::Close() {
  if (closed_) return;
  children_.Clear();
  navigation_.Abandon();
  input_.SetFocus(false);
  scripts_.Close();
  closed_ = true;
}

const LayoutBlock* Frame::Block() const {
  const LayoutResult& layout = parentPage_.layout();
  auto block = std::find_if(layout.blocks.begin(), layout.blocks.end(),
                            [&](const LayoutBlock& b) { return b.node == element_; });
  return block == layout.blocks.end() ? nullptr : &*block;
}

// The element's box less its borders and padding, where the view shows it:
// moved by the scrolling of the document around (unless it is fixed there)
// and by where that document is shown.
Rect Frame::ContentBox() const {
  const LayoutBlock* block = Block();
  if (!block) return Rect{};
  const ComputedStyle& style = parentPage_.StyleOf(element_);
  const int width = parentPage_.viewportWidth();
  int edge[4];
  for (int side = 0; side < 4; ++side) edge[side] = style.borderWidth[side] + std::max(0, style.padding[side].Resolve(width));
  Rect box{block->rect.x + edge[3], block->rect.y + edge[0], block->rect.width - edge[1] - edge[3],
           block->rect.height - edge[0] - edge[2]};
  if (box.Empty()) return Rect{};
  const LayoutResult& layout = parentPage_.layout();
  if (block->layer >= layout.layers.size() || !layout.layers[block->layer].fixed)
    box.y -= parentPage_.interaction().ScrollY();
  if (parent_) {
    Rect around = parent_->ContentBox();
    box.x += around.x;
    box.y += around.y;
  }
  return box;
}

// The part of the content box that shows: inside the overflow clip around
// the element and the frames around this one.
Rect Frame::ViewBox() const {
  Rect box = ContentBox();
  if (box.Empty()) return Rect{};
  Rect outer = parent_ ? parent_->ViewBox()
                       : Rect{0, 0, view_.MainPage().viewportWidth(), view_.MainPage().viewportHeight()};
  box = box.Intersection(outer);
  const LayoutBlock* block = Block();
  const LayoutResult& layout = parentPage_.layout();
  if (block && block->clip && block->clip < layout.clips.size()) {
    Rect clip = layout.clips[block->clip];
    Rect around = parent_ ? parent_->ContentBox() : Rect{};
    clip.x += around.x;
    clip.y += around.y - parentPage_.interaction().ScrollY();
    box = box.Intersection(clip);
  }
  return box;
}

void Frame::EnsureLayout() {
  Rect box = ContentBox();
  page_.SetViewportSize(std::max(0, box.width), std::max(0, box.height));
  page_.EnsureLayout();
}

// ---- What its navigation asks -----------------------------------------------

// A refused load is over as much as a finished one.
bool Frame::AllowNavigation(int type, const std::string& url) {
  bool allowed = view_.ViewLoads().AllowNavigation(type, url);
  if (!allowed && !Gone()) Settle();
  return allowed;
}

void Frame::UrlChanged(const std::string& url) { view_.FrameUrlChanged(*this, url); }

void Frame::LoadingFinished(const std::string&, int, std::string_view) { Settle(); }

FrameTree& Frame::Siblings() { return parent_ ? parent_->children_ : view_.MainFrames(); }

void Frame::Settle() {
  if (settled_ || closed_) return;
  settled_ = true;
  Siblings().CheckLoaded();
}
bool Frame::TakeOverRequest(const std::string& url) { return view_.ViewLoads().TakeOverRequest(url); }
bool Frame::TakeOverResponse(const std::string& url) { return view_.ViewLoads().TakeOverResponse(url); }
bool Frame::Download(const std::string& url) { return view_.ViewLoads().Download(url); }
void Frame::ResponseArrived(const std::string& url, std::string& body) {
  view_.ViewLoads().ResponseArrived(url, body);
}

void Frame::DocumentReady() { view_.FrameDocumentReady(*this); }

// The old document's frames go with it.
void Frame::CloseScripts() {
  children_.Clear();
  scripts_.Close();
}

void Frame::StartScripts(std::function<void()> done) {
  children_.Sync();
  scripts_.Start(std::move(done));
}

// The frame's own frames are among what its load waits for.
void Frame::WhenSubresourcesLoaded(std::function<void()> done) {
  resources_.WhenLoaded([this, done = std::move(done)]() mutable { children_.WhenLoaded(std::move(done)); });
}

// The frame's window hears its load, then the element in the document around it.
void Frame::FireLoadEvent() {
  scripts_.FireLoadEvent();
  if (Gone()) return;
  Scripting& around = parent_ ? parent_->scripts_ : view_.MainScripts();
  around.FireDomEvent(element_, DomEvent{.type = "load", .userGesture = false});
}

void Frame::FragmentChanged(const std::string& oldUrl, const std::string& newUrl) {
  scripts_.FragmentChanged(oldUrl, newUrl);
}

void Frame::HistoryTraversed(const std::string& oldUrl, const std::string& newUrl) {
  scripts_.HistoryTraversed(oldUrl, newUrl);
}

void Frame::RepaintAll() {
  if (closed_) return;
  children_.Changed();
  view_.ViewInput().Repaint(ViewBox());
}

void Frame::PageScrolled() { scripts_.PageScrolled(); }

std::unique_ptr<PendingFetch> Frame::Fetch(const LoadRequest& request, std::function<void(FetchResult)> done) {
  return view_.ViewLoads().Fetch(request, [this, alive = std::weak_ptr<bool>(alive_), done = std::move(done)](
                                              FetchResult result) {
    if (!alive.expired() && !closed_) done(std::move(result));
  });
}

// Files are for documents that are not of the web alone.
FetchResult Frame::ReadFile(const Url& url) {
  if (FromWeb()) {
    FetchResult refused;
    refused.error = "网上的网页不能打开本机的文件。";
    return refused;
  }
  return view_.ViewLoads().ReadFile(url);
}

// Work for a frame that has gone by then is dropped.
void Frame::Post(std::function<void()> task) {
  view_.ViewLoads().Post([this, alive = std::weak_ptr<bool>(alive_), task = std::move(task)] {
    if (!alive.expired() && !closed_) task();
  });
}

void Frame::ResourcesChanged(bool styles) {
  if (styles) page_.Restyle();
  else page_.Relayout();
  RepaintAll();
}

// ---- What its scripts ask ---------------------------------------------------

void Frame::Console(int level, std::string_view message, std::string_view source, unsigned line) {
  view_.ViewDocument().Console(level, message, source, line);
}
void Frame::Alert(const std::string& message) { view_.ViewDocument().Alert(message); }
bool Frame::Confirm(const std::string& message) { return view_.ViewDocument().Confirm(message); }
bool Frame::Prompt(const std::string& message, const std::string& defaultText, std::string* answer) {
  return view_.ViewDocument().Prompt(message, defaultText, answer);
}
bool Frame::OpenWindow(const Url& target) { return view_.ViewDocument().OpenWindow(target); }
std::string Frame::UserAgent() const { return view_.ViewDocument().UserAgent(); }
std::string Frame::DeviceText(std::string_view name, std::string_view otherwise) const {
  return view_.ViewDocument().DeviceText(name, otherwise);
}
void Frame::ContextCreated(jsExecState es) { view_.FrameContextCreated(*this, es); }
void Frame::ContextReleasing(jsExecState es) { view_.FrameContextReleasing(*this, es); }
FetchResult Frame::FetchNow(const LoadRequest& request) { return view_.ViewDocument().FetchNow(request); }

void Frame::Navigate(LoadRequest request) {
  Load(std::move(request));
}

bool Frame::NavigateToFragment(const Url& url, bool replace) {
  return !closed_ && navigation_.NavigateToFragment(url, replace, WKE_NAVIGATION_TYPE_OTHER);
}

void Frame::PushState(const Url& url, std::string state, bool replace) {
  navigation_.PushState(url, std::move(state), replace);
}

const std::string* Frame::HistoryState() const {
  const HistoryEntry* entry = navigation_.history().Current();
  return entry && entry->hasState ? &entry->state : nullptr;
}

void Frame::GoInHistory(int offset) {
  if (!closed_) navigation_.GoInHistory(offset);
}

size_t Frame::HistoryLength() const { return navigation_.history().Size(); }

void Frame::Reload() {
  if (!closed_) navigation_.Reload();
}

void Frame::SubmitForm(const FormSubmission& form) { input_.SubmitForm(form); }

StorageArea& Frame::Storage(bool local, const std::string& origin) {
  return view_.ViewDocument().Storage(local, origin);
}

Scripting* Frame::ChildFrame(const Node* element) {
  Frame* frame = closed_ ? nullptr : children_.Find(element);
  return frame ? &frame->scripts_ : nullptr;
}

// The element is read only while it is known to be in the document around.
const Node* Frame::FrameElement() {
  Siblings().SyncAll();
  return closed_ ? nullptr : element_;
}

Scripting* Frame::ParentFrame() {
  if (closed_) return nullptr;
  return parent_ ? &parent_->scripts_ : &view_.MainScripts();
}

// about:blank and srcdoc documents belong to the document that framed them.
std::string Frame::Origin() const {
  if (page_.url().scheme == "about") return parent_ ? parent_->Origin() : view_.MainPage().url().Origin();
  return page_.url().Origin();
}

// ---- What its input asks ----------------------------------------------------

// Frame points to view points: the box's corner is the frame's origin.
void Frame::Repaint(const Rect& area) {
  if (closed_) return;
  Rect origin = ContentBox();
  Rect shown = Rect{area.x + origin.x, area.y + origin.y, area.width, area.height}.Intersection(ViewBox());
  if (!shown.Empty()) view_.ViewInput().Repaint(shown);
}

void Frame::Scrolled(int) { RepaintAll(); }

void Frame::HoverLinkChanged(const std::string& url) { view_.ViewInput().HoverLinkChanged(url); }

bool Frame::FireDomEvent(const Node* target, const DomEvent& event) { return scripts_.FireDomEvent(target, event); }

// A link's target: this frame, the one around it, the top, a frame by name,
// or a new window.
void Frame::FollowLink(LoadRequest request, std::string_view target) {
  if (request.url.scheme == "javascript") {
    scripts_.RunJavascriptUrl(request.url);
    return;
  }
  if (target.empty() || EqualsIgnoringAsciiCase(target, "_self")) {
    if (request.url.hasFragment && request.url.WithoutFragment() == page_.url().WithoutFragment())
      navigation_.NavigateToFragment(request.url, false, WKE_NAVIGATION_TYPE_LINKCLICK);
    else
      Load(std::move(request));
  } else if (EqualsIgnoringAsciiCase(target, "_parent") && parent_) {
    parent_->Load(std::move(request));
  } else {  // the view takes _parent (a frame of the main page) as _top
    view_.ViewInput().FollowLink(std::move(request), target);
  }
}

void Frame::Submit(LoadRequest request) { Load(std::move(request)); }
bool Frame::Loading() const { return view_.ViewInput().Loading(); }
bool Frame::CanGoInHistory(int offset) { return navigation_.history().CanGo(offset); }
void Frame::FocusTaken(const Node* element) {
  Frame* to = IsFrameElement(*element) ? children_.Find(element) : nullptr;
  view_.MoveKeysTo(to ? to : this, false);
}

HWND Frame::HostWindow() const { return view_.ViewInput().HostWindow(); }

}  // namespace standin
