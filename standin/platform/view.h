// The view object of the stand-in engine: its settings and registered
// callbacks, the parts that do its work (the page, its bitmap, navigation,
// input, scripts, style sheets and images), and the hosts those parts see it
// through. The export
// layer reaches the parts only through this object.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/engine_interface.h"
#include "platform/frame.h"
#include "platform/navigation.h"
#include "platform/page.h"
#include "platform/page_input.h"
#include "platform/proxy.h"
#include "platform/resources.h"
#include "platform/script/script.h"
#include "platform/surface.h"

namespace standin {

// One registered callback with the user parameter handed back as word 2.
template <class Fn>
struct Handler {
  Fn fn = nullptr;
  void* param = nullptr;
};

// A view's registered callbacks: one for each registration function of the
// page events, named for it (handlers.wkeOnTitleChanged is what
// wkeOnTitleChanged registered).
#define EVENT(setter, key, registration, callback) Handler<callback> registration;
#define PAINT(key, registration, callback) Handler<callback> registration;
#define REQUEST(key, function, callback)
struct Handlers {
  PAGE_EVENTS(EVENT, PAINT, REQUEST)
};
#undef EVENT
#undef PAINT
#undef REQUEST

}  // namespace standin

struct wkeWebViewObject final : standin::NavigationHost, standin::DocumentHost, standin::InputHost,
                                standin::ResourceHost, standin::FrameHost {
  wkeWebViewObject();
  wkeWebViewObject(const wkeWebViewObject&) = delete;
  wkeWebViewObject& operator=(const wkeWebViewObject&) = delete;

  unsigned id = 0;  // never reused, so posted work finds a destroyed view gone
  HWND host = nullptr;
  std::map<std::string, void*, std::less<>> userKeys;
  standin::Handlers handlers;

  // Settings.
  std::string name;
  std::string userAgent;
  bool transparent = false;
  bool mouseEnabled = true;
  bool newWindowNavigation = true;  // target=_blank asks the create-view callback
  bool awake = true;
  standin::ProxySetting proxy;
  float zoomFactor = 1.0f;
  float mediaVolume = 1.0f;
  // Device parameters by name ("navigator.platform"), for the page's scripts.
  struct DeviceParameter {
    std::string text;
    int number = 0;
    float real = 0;
  };
  std::map<std::string, DeviceParameter, std::less<>> deviceParameters;
  // Storage: the folder of local storage ("" keeps it in memory), and this
  // view's session storage by origin.
  std::wstring localStorageFolder;
  std::map<std::string, standin::StorageArea> sessionStorage;

  // The parts.
  standin::Surface surface;
  standin::Page page;
  standin::Resources resources{*this};
  standin::Navigation navigation{*this, page};
  standin::PageInput input{*this, page};
  standin::Scripting scripts{*this, page};
  standin::FrameTree subframes{*this, page, nullptr, 0};  // the main document's frames
  standin::Frame* focusedFrame = nullptr;  // the frame keys go to (null: the main frame); checked before use
  standin::Frame* hoveredFrame = nullptr;  // the frame the mouse is over (null: the main frame); checked before use

  // Strings handed out by the getters, valid until the next call that changes them.
  std::string urlOut;
  std::string cookieOut;
  std::wstring cookieOutW;
  std::wstring titleOut;

  int frames = 0;            // engine frames open for this view (see ViewFrame)
  bool destroyed = false;    // wkeDestroyWebView ran; deleted when the last frame ends
  bool paintPosted = false;  // a deferred repaint is on its way

  // A new size for the bitmap and the page's layout.
  void Resize(int width, int height);
  // Asks for a repaint of the dirty area from the message loop, for when the
  // program does not call wkeRepaintIfNeeded itself.
  void SchedulePaint();
  // Paints the dirty area and reports each rectangle to the paint-updated callback.
  void RepaintNow();

  // NavigationHost, DocumentHost and InputHost: the parts' view of this object.
  bool AllowNavigation(int type, const std::string& url) override;
  bool TakeOverRequest(const std::string& url) override;
  bool TakeOverResponse(const std::string& url) override;
  bool Download(const std::string& url) override;
  void ResponseArrived(const std::string& url, std::string& body) override;
  void UrlChanged(const std::string& url) override;
  void TitleChanged(const std::string& title) override;
  void DocumentReady() override;
  void LoadingStarted() override;
  void LoadingFinished(const std::string& url, int result, std::string_view reason) override;
  void CloseScripts() override;
  void StartScripts(std::function<void()> done) override;
  void WhenSubresourcesLoaded(std::function<void()> done) override;
  void FireLoadEvent() override;
  void FragmentChanged(const std::string& oldUrl, const std::string& newUrl) override;
  void HistoryTraversed(const std::string& oldUrl, const std::string& newUrl) override;
  void RepaintAll() override;
  void RunEditorCommand(standin::EditorCommand command) override { input.Run(command); }
  void PageScrolled() override;
  void BoxScrolled(const standin::Node* box) override;
  std::unique_ptr<standin::PendingFetch> Fetch(const standin::LoadRequest& request,
                                               std::function<void(standin::FetchResult)> done) override;
  standin::FetchResult ReadFile(const standin::Url& url) override;
  void Post(std::function<void()> task) override;
  bool Gone() const override { return destroyed; }
  void ResourcesChanged(bool styles) override;

  standin::FetchResult FetchNow(const standin::LoadRequest& request) override;

  void ScriptSetTitle(const std::string& title) override;
  void Console(int level, std::string_view message, std::string_view source, unsigned line) override;
  void Alert(const std::string& message) override;
  bool Confirm(const std::string& message) override;
  bool Prompt(const std::string& message, const std::string& defaultText, std::string* answer) override;
  bool OpenWindow(const standin::Url& target) override;
  std::string UserAgent() const override { return userAgent; }
  std::string DeviceText(std::string_view parameter, std::string_view otherwise) const override;
  void ContextCreated(jsExecState es) override;
  void ContextReleasing(jsExecState es) override;
  void Navigate(standin::LoadRequest request) override;
  bool NavigateToFragment(const standin::Url& url, bool replace) override;
  void PushState(const standin::Url& url, std::string state, bool replace) override;
  const std::string* HistoryState() const override;
  size_t HistoryLength() const override;
  void SubmitForm(const standin::FormSubmission& form) override;
  standin::StorageArea& Storage(bool local, const std::string& origin) override;

  standin::Scripting& Scripts() override { return scripts; }
  standin::Scripting* ChildFrame(const standin::Node* element) override;
  standin::Scripting* ParentFrame() override { return nullptr; }
  const standin::Node* FrameElement() override { return nullptr; }
  std::string Origin() const override { return page.url().Origin(); }
  bool HasFocus() override { return true; }  // every frame is inside the main one
  void FocusTaken(const standin::Node* element) override;

  // FrameHost: what the frames ask of their view.
  standin::NavigationHost& ViewLoads() override { return *this; }
  standin::DocumentHost& ViewDocument() override { return *this; }
  standin::InputHost& ViewInput() override { return *this; }
  void FrameContextCreated(standin::Frame& frame, jsExecState es) override;
  void FrameContextReleasing(standin::Frame& frame, jsExecState es) override;
  void FrameDocumentReady(standin::Frame& frame) override;
  void FrameUrlChanged(standin::Frame& frame, const std::string& url) override;
  standin::FrameTree& MainFrames() override { return subframes; }
  standin::Scripting& MainScripts() override { return scripts; }
  standin::Page& MainPage() override { return page; }
  bool KeysWithin(const standin::Frame& frame) override;
  // The frame a frame word names, among the live ones; null for any other word.
  standin::Frame* FindFrame(const void* handle) const;
  // Where input at a view point goes: the deepest frame whose box holds it (null: the main frame).
  standin::Frame* FrameAt(int x, int y);
  // The input of the frame keys go to, of the one the mouse is over, and of
  // the one a mouse message at (x, y) goes to, the point made that frame's.
  standin::PageInput& KeyInput();
  standin::PageInput& HoverInput();
  standin::PageInput& MouseInput(unsigned message, int* x, int* y);
  // The caret of the frame keys go to, in view coordinates (empty for none).
  standin::Rect CaretRect();
  // The frame keys go to, while it lives (null: the main frame).
  standin::Frame* KeyFrame() const;
  // The keys go to the frame's document (null: the main one): each document
  // around it has the frame element on the way as its focused element, and
  // the documents they leave let go of theirs. Tab (scroll) shows the
  // frame elements; a click leaves the documents where they are.
  void MoveKeysTo(standin::Frame* to, bool scroll) override;

  void Repaint(const standin::Rect& area) override;
  void Scrolled(int dy) override;
  void HoverLinkChanged(const std::string& url) override;
  bool FireDomEvent(const standin::Node* target, const standin::DomEvent& event) override;
  void FollowLink(standin::LoadRequest request, std::string_view target) override;
  void Submit(standin::LoadRequest request) override;
  bool Loading() const override { return navigation.state() == standin::Navigation::State::Loading; }
  bool CanGoInHistory(int offset) override { return navigation.history().CanGo(offset); }
  void GoInHistory(int offset) override { navigation.GoInHistory(offset); }
  void Reload() override { navigation.Reload(); }
  HWND HostWindow() const override { return host; }
  void Tab(bool backwards) override;

 private:
  // The view the create-view callback gives for a new window, or null.
  wkeWebView AskForWindow(int navigationType, const std::string& url);
};

namespace standin {

// A new view, registered (null before wkeInitialize).
wkeWebView CreateView();
// The will-release callback, then the view is gone for posted work and
// callbacks; it is deleted once no engine frame is open for it.
void DestroyView(wkeWebView view);

// Keeps a view alive while the engine works on it: a callback may destroy
// the view (DestroyView only marks it then); the outermost frame deletes it.
// After each callback, stop working on a view whose `destroyed` is set.
class ViewFrame {
 public:
  explicit ViewFrame(wkeWebView view) : view_(view) { ++view_->frames; }
  ViewFrame(const ViewFrame&) = delete;
  ViewFrame& operator=(const ViewFrame&) = delete;
  ~ViewFrame();

 private:
  wkeWebView view_;
};

// Runs task for the view from the message loop, inside an engine frame,
// unless the view has been destroyed by then.
void PostViewTask(wkeWebView view, std::function<void(wkeWebView)> task);

}  // namespace standin
