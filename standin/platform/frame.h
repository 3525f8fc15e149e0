// The frames of a view besides its main frame: each <iframe> and <frame>
// element of a document shows a document of its own, with its own loads,
// scripts, scrolling and input, painted inside the element's box. A frame's
// loads go through the view's loader and callbacks as the main frame's do;
// the script-context and document-ready-2 callbacks name the frame's own word.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_interface.h"
#include "platform/navigation.h"
#include "platform/page.h"
#include "platform/page_input.h"
#include "platform/resources.h"
#include "platform/script/script.h"

namespace standin {

// How deep frames nest, and how many one view shows: a page that frames
// itself stops there, however many times it does.
inline constexpr int kMaxFrameDepth = 6;
inline constexpr size_t kMaxFramesPerView = 100;

class Frame;
class FrameTree;

// What the frames of a view ask of the view itself.
class FrameHost {
 public:
  // The view's own hosts: its loader, callbacks and dialogs, which its frames share.
  virtual NavigationHost& ViewLoads() = 0;
  virtual DocumentHost& ViewDocument() = 0;
  virtual InputHost& ViewInput() = 0;
  // The did-create and will-release script context callbacks, and the
  // document-ready-2 and url-changed-2 callbacks, with the frame's word.
  virtual void FrameContextCreated(Frame& frame, jsExecState es) = 0;
  virtual void FrameContextReleasing(Frame& frame, jsExecState es) = 0;
  virtual void FrameDocumentReady(Frame& frame) = 0;
  virtual void FrameUrlChanged(Frame& frame, const std::string& url) = 0;
  // The main frame's scripts, page and frames.
  virtual Scripting& MainScripts() = 0;
  virtual Page& MainPage() = 0;
  virtual FrameTree& MainFrames() = 0;
  // The keys go to the frame's document, or to one inside it.
  virtual bool KeysWithin(const Frame& frame) = 0;
  // The keys go to the frame's document (null: the main one); see wkeWebViewObject::MoveKeysTo.
  virtual void MoveKeysTo(Frame* to, bool scroll) = 0;

 protected:
  ~FrameHost() = default;
};

// The frames of one document, one for each of its frame elements.
class FrameTree {
 public:
  // page: the document the elements are in; parent: the frame showing it
  // (null for the main frame); depth: how deep that document is nested.
  FrameTree(FrameHost& view, Page& page, Frame* parent, int depth);
  ~FrameTree();
  FrameTree(const FrameTree&) = delete;
  FrameTree& operator=(const FrameTree&) = delete;

  // Brings the frames in line with the document: an element new in it gets
  // a frame that loads its source, a frame whose element has left it goes
  // (its document, scripts, loads and timers with it).
  void Sync();
  // The document changed: a tree with frames syncs at once (a frame goes
  // with its element), one without at the next SyncAll.
  void Changed();
  // Syncs the trees changed since their last sync, here and in every frame inside.
  void SyncAll();
  // The frame an element shows, made first when the element is new in the
  // document; null when it shows none (not in the document, nested too deep).
  Frame* Find(const Node* element);
  // Every frame goes (a new document replaces the one they are in), and
  // what waited for them is dropped.
  void Clear();
  // Runs done once every frame has finished loading (at once when they
  // have), as a document's load waits for its frames.
  void WhenLoaded(std::function<void()> done);
  // A frame of the tree finished loading, or went.
  void CheckLoaded();

  // This tree's frames and every frame inside them, depth first.
  void Collect(std::vector<Frame*>& into) const;
  // The frame named name here or inside (a link's target), or null.
  Frame* Named(std::string_view name) const;
  // (A frame element is read only right after a Sync, which keeps every
  // frame's element one in the document.)
  // The frame whose box holds the view point, the deepest such; null for none.
  Frame* At(int x, int y) const;

 private:
  void Retire(std::unique_ptr<Frame> frame);

  FrameHost& view_;
  Page& page_;
  Frame* parent_;
  int depth_;
  bool syncing_ = false;
  bool stale_ = true;  // the document changed since the last Sync
  std::vector<std::unique_ptr<Frame>> frames_;
  std::vector<std::function<void()>> whenLoaded_;
};

class Frame final : public NavigationHost, public DocumentHost, public ResourceHost, public InputHost {
 public:
  Frame(FrameHost& view, Frame* parent, Page& parentPage, const Node* element, int depth);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  // Loads what the element names: srcdoc, else src (about:blank when none).
  void LoadSource();
  // The element names another source than the one loaded last.
  bool SourceChanged() const { return source_ != ElementSource(); }
  // The frame leaves the tree: its scripts close, its loads and its own frames go.
  void Close();

  const Node* element() const { return element_; }
  Frame* parent() const { return parent_; }
  Page& page() { return page_; }
  Navigation& navigation() { return navigation_; }
  Scripting& scripts() { return scripts_; }
  PageInput& input() { return input_; }
  FrameTree& children() { return children_; }
  // Where the frame's document is in the view: the element's content box
  // (its corner is the document's viewport origin), and the part of it that
  // shows (empty when none does).
  Rect ContentBox() const;
  Rect ViewBox() const;
  // Lays out the frame's document for its box (the box's size as its viewport).
  void EnsureLayout();
  // The load of the frame's source (and of its own frames) is over, however it ended.
  bool settled() const { return settled_; }

  // NavigationHost
  bool AllowNavigation(int type, const std::string& url) override;
  bool TakeOverRequest(const std::string& url) override;
  bool TakeOverResponse(const std::string& url) override;
  bool Download(const std::string& url) override;
  void ResponseArrived(const std::string& url, std::string& body) override;
  void UrlChanged(const std::string& url) override;
  void TitleChanged(const std::string&) override {}
  void DocumentReady() override;
  void LoadingStarted() override {}
  void LoadingFinished(const std::string&, int, std::string_view) override;
  void CloseScripts() override;
  void StartScripts(std::function<void()> done) override;
  void WhenSubresourcesLoaded(std::function<void()> done) override;
  void FireLoadEvent() override;
  void FragmentChanged(const std::string& oldUrl, const std::string& newUrl) override;
  void HistoryTraversed(const std::string& oldUrl, const std::string& newUrl) override;
  void RepaintAll() override;
  void PageScrolled() override;
  std::unique_ptr<PendingFetch> Fetch(const LoadRequest& request, std::function<void(FetchResult)> done) override;
  FetchResult ReadFile(const Url& url) override;
  void Post(std::function<void()> task) override;
  bool Gone() const override { return closed_ || view_.ViewLoads().Gone(); }

  // ResourceHost
  void ResourcesChanged(bool styles) override;

  // DocumentHost
  void ScriptSetTitle(const std::string&) override {}
  void RunEditorCommand(EditorCommand command) override {
    if (!closed_) input_.Run(command);
  }
  void Console(int level, std::string_view message, std::string_view source, unsigned line) override;
  void Alert(const std::string& message) override;
  bool Confirm(const std::string& message) override;
  bool Prompt(const std::string& message, const std::string& defaultText, std::string* answer) override;
  bool OpenWindow(const Url& target) override;
  std::string UserAgent() const override;
  std::string DeviceText(std::string_view name, std::string_view otherwise) const override;
  void ContextCreated(jsExecState es) override;
  void ContextReleasing(jsExecState es) override;
  FetchResult FetchNow(const LoadRequest& request) override;
  void Navigate(LoadRequest request) override;
  bool NavigateToFragment(const Url& url, bool replace) override;
  void PushState(const Url& url, std::string state, bool replace) override;
  const std::string* HistoryState() const override;
  void GoInHistory(int offset) override;
  size_t HistoryLength() const override;
  void Reload() override;
  void SubmitForm(const FormSubmission& form) override;
  StorageArea& Storage(bool local, const std::string& origin) override;
  Scripting& Scripts() override { return scripts_; }
  Scripting* ChildFrame(const Node* element) override;
  Scripting* ParentFrame() override;
  const Node* FrameElement() override;
  std::string Origin() const override;
  bool HasFocus() override { return view_.KeysWithin(*this); }
  void FocusTaken(const Node* element) override;

  // InputHost
  void Repaint(const Rect& area) override;
  void Scrolled(int dy) override;
  void HoverLinkChanged(const std::string& url) override;
  bool FireDomEvent(const Node* target, const DomEvent& event) override;
  void BoxScrolled(const Node* box) override { scripts_.BoxScrolled(box); }
  void FollowLink(LoadRequest request, std::string_view target) override;
  void Submit(LoadRequest request) override;
  bool Loading() const override;
  bool CanGoInHistory(int offset) override;
  HWND HostWindow() const override;
  void Tab(bool backwards) override { view_.ViewInput().Tab(backwards); }

 private:
  FrameHost& view_;
  Frame* parent_;
  Page& parentPage_;
  const Node* element_;  // compared; read only right after a Sync of the tree (it may have left the document)
  std::string ElementSource() const;
  // The element's box in the layout of the document around, or null.
  const LayoutBlock* Block() const;
  // Whether the frame's document, or the one around it, counts as from the web.
  bool FromWeb() const;
  bool AroundFromWeb() const;
  // Every navigation of the frame: one started from the web opens no file.
  void Load(LoadRequest request);
  // The tree the frame is in.
  FrameTree& Siblings();
  void Settle();

  std::string source_;  // what LoadSource loaded: "doc:" and the srcdoc, or "src:" and the src
  bool closed_ = false;
  bool settled_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // work posted for the frame holds it weakly
  Page page_;
  Resources resources_{*this};
  Navigation navigation_{*this, page_};
  PageInput input_{*this, page_};
  Scripting scripts_{*this, page_};
  FrameTree children_;
};

}  // namespace standin
