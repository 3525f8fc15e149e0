// Inside the stand-in's scripting: one ScriptContext per document, holding
// its JScript engine (IActiveScript), the site that engine reports to, the
// script values handed to the program, and the IDispatch objects (window,
// document, nodes...) that make up the page's DOM as scripts see it.
//
// Script values (jsValue) handed to the program are 64-bit tagged words:
//   0                          undefined (jsUndefined)
//   tag 1 << 56                null
//   tag 2 << 56 | 0 or 1       false, true
//   tag 3 << 56 | int32 bits   a number that is a 32-bit integer
//   tag 4 << 56 | context << 32 | serial
//                              anything else (other numbers, strings,
//                              objects, functions): the serial number of a
//                              value the context holds for the program. It
//                              holds it as long as the program can: a value
//                              made during a call from a script into the
//                              program (a bound function, a jsFunction
//                              function) until that call returns, any other
//                              until the next return to the message loop, as
//                              a collector would find it unreachable then. A
//                              handle let go of, of a closed context, or of
//                              another context, reads as undefined.
// An execution state (jsExecState) is the context's number, never reused, so
// a stale one finds nothing.
//
// Nodes: the document's tree belongs to the page; nodes that scripts make or
// take out of it belong to the context (each detached subtree by its root)
// until they go back into a tree, or until no script can reach them any
// more (no wrapper in the subtree is held by anyone but the context).
#pragma once

#include <windows.h>
#include <activscp.h>
#include <dispex.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/dom.h"
#include "core/url.h"
#include "engine/engine_interface.h"
#include "platform/owner.h"
#include "platform/page.h"
#include "platform/request.h"
#include "platform/script/host_objects.h"
#include "platform/script/script.h"
#include "platform/script/script_values.h"
#include "platform/script/timers.h"

namespace standin {

class EventObject;
class NodeObject;
class RecordFunction;

class ScriptContext {
 public:
  // A context for the host's current document (the global functions bound so
  // far are in it); null when no script engine could be made.
  static Com<ScriptContext> Open(DocumentHost& host, Page& page);
  // Open makes contexts.
  ScriptContext(DocumentHost& host, Page& page, unsigned id);

  // The live context of an execution state, or null.
  static ScriptContext* Find(jsExecState es);
  // wkeJsBindFunction: a global of every open context and of those to come.
  static void Bind(std::wstring name, jsNativeFunction function, void* param);
  // The engine is finalized: COM goes, if scripting initialized it.
  static void ReleaseThread();
  // Whether a script runs now in any context; the context of the innermost one, or null.
  static bool AnyRunning();
  static ScriptContext* Current();
  // While one lives, the running script waits on the program (a dialog, a
  // function the program gave scripts): the time does not count as the
  // script's own toward the slow-script limit.
  class WaitingOnProgram {
   public:
    WaitingOnProgram();
    ~WaitingOnProgram();
    WaitingOnProgram(const WaitingOnProgram&) = delete;
    WaitingOnProgram& operator=(const WaitingOnProgram&) = delete;
  };

  void AddRef() { ++references_; }
  void Release() {
    if (--references_ == 0) delete this;
  }

  jsExecState es() const { return reinterpret_cast<jsExecState>(static_cast<uintptr_t>(id_)); }
  // The document's view, while the context is open; null once it has closed.
  DocumentHost* host() const { return host_; }
  // The page and its document while the context is open, else null.
  Page* page() const { return host_ ? page_ : nullptr; }
  Node* document() const;
  // The page's vertical scroll offset (0 once the context has closed).
  int PageScrollY() const { return host_ ? page_->interaction().ScrollY() : 0; }
  // The document's first element named tag; null when there is none or the
  // context has closed.
  Node* FirstElement(std::string_view tag) const;

  // Runs code; errors go to the console callback (and window.onerror).
  // False on an error.
  bool Run(std::wstring_view code, CodeKind kind, VARIANT* result = nullptr, unsigned line = 1);
  // Calls a script function with `self` as this; errors go to the console.
  bool Call(IDispatch* function, IDispatch* self, std::span<const Variant> args, VARIANT* result);
  // A function of the language's globals (JSON.parse): object's member name.
  bool CallBuiltIn(std::wstring_view object, std::wstring_view name, std::span<const Variant> args, VARIANT* result);

  jsValue ToJs(const VARIANT& value);
  Variant FromJs(jsValue value) const;
  // The values handed to the program while one lives are let go of when it
  // ends: it spans a call from a script into the program.
  class ValueScope {
   public:
    explicit ValueScope(ScriptContext& context) : context_(context), mark_(context.values_.size()) {}
    ~ValueScope();
    ValueScope(const ValueScope&) = delete;
    ValueScope& operator=(const ValueScope&) = delete;

   private:
    ScriptContext& context_;
    size_t mark_;
  };
  size_t heldValues() const { return values_.size(); }

  // The global object of the scripts (their variables and functions).
  IDispatchEx* global() const { return global_.get(); }
  HRESULT SetGlobal(std::wstring_view name, const VARIANT& value);
  EventTarget* window() const { return window_.get(); }
  NodeObject* documentObject() const { return documentObject_.get(); }

  // A script function for a host method read as a value: calling it calls
  // invoker(this, arguments); its text is `text`.
  Variant MethodFunction(IDispatch* invoker, const std::string& text);
  // Whether a script value is a function (typeof is "function").
  bool IsFunction(IDispatch* object);
  // What scripts gave the prototypes of a chain of interfaces (their names,
  // comma-separated, nearest first; Node.prototype.x): whether name is one
  // (one with a setter, when `setter`); its value read for self, or (with a
  // value) its setter called.
  bool FindInherited(const wchar_t* chain, std::wstring_view name, bool setter);
  Variant Inherited(const wchar_t* chain, std::wstring_view name, IDispatch* self, const VARIANT* value = nullptr);
  // A page replaced a prototype's method (Element.prototype.matches = f):
  // nodes find that name through their prototypes from then on.
  void MemberReplaced(std::wstring name) { replacedMembers_.insert(std::move(name)); }
  bool IsReplaced(std::wstring_view name) const {
    return !replacedMembers_.empty() && replacedMembers_.count(name) > 0;
  }
  // The code of a handler attribute as a function of `event`.
  bool CompileHandler(const std::string& code, VARIANT* function);

  // ---- Nodes (nodes.cpp) ----
  // The wrapper of a node (made on first use); null for null.
  Com<NodeObject> Wrap(Node* node);
  // The wrapper if scripts have met the node.
  NodeObject* Wrapped(const Node* node) const;
  // A new subtree that belongs to no tree yet: kept while scripts can reach it.
  Node* Adopt(std::unique_ptr<Node> root);
  // Takes node out of wherever it is (its parent, or the detached roots) for
  // insertion elsewhere; what was in the document is forgotten by the
  // interaction model first. Null for the document node.
  std::unique_ptr<Node> Take(Node& node);
  // The node is in the page's document.
  bool InDocument(const Node* node) const;
  // After script code changed the document: restyle, relayout, repaint.
  void DocumentChanged();
  // After script code changed the title: the page has it at once; the view
  // is told once the running script has returned (or before it opens a
  // dialog), once however often the script changed it, as telling the
  // window system each time would hold the page up.
  void TitleChanged(std::string title);
  void ReportTitle();
  // The document changed in a way live node lists see.
  void TreeChanged() { ++treeVersion_; }
  unsigned treeVersion() const { return treeVersion_; }

  // A message to the console callback, from the running script's source.
  void Console(int level, std::string_view message, unsigned line = 0);

  // ---- Events (events.cpp) ----
  // Dispatches event at target along its path (capture, target, bubble);
  // false when its default was cancelled.
  bool Dispatch(EventTarget* target, EventObject& event);
  // Raises an event of the view or of the engine at a node (null: the
  // window), unless nothing listens anywhere on its path.
  bool Fire(Node* target, const DomEvent& event);
  // Raises a plain event at a target.
  bool FireSimple(EventTarget* target, std::string_view type, bool bubbles = false, bool cancelable = false);
  // Moves the focus to element (null: nowhere) as element.focus() does, with
  // the events it raises.
  void MoveFocus(const Node* element);
  // The events of a focus move: change (a text control's value changed while
  // it had the focus), blur and focusout, then focus and focusin.
  void FocusMoved(const Node* blurred, const Node* focused, bool userGesture);
  // The event being dispatched now (window.event), or null.
  EventObject* currentEvent() const { return currentEvent_; }

  // ---- The document's scripts (document_scripts.cpp) ----
  enum class ReadyState { Loading, Interactive, Complete };
  ReadyState readyState() const { return readyState_; }
  void SetReadyState(ReadyState state);
  // Runs the parser's <script> elements in order, then DOMContentLoaded, then done.
  void RunScripts(std::function<void()> done);
  // A script element went into the document: it runs now (inline) or once
  // it has come (src), unless it ran before or is of another type.
  void ScriptInserted(Node& script);
  // Markup parsed for a script (innerHTML, document.write): its scripts
  // never run, its images load. A copy (cloneNode, importNode): a copy of
  // a script that ran does not run either, its images load.
  void MarkupParsed(Node& root);
  void SubtreeCloned(const Node& original, Node& copy);
  // An <img> was given a src or lost it: the image's load or error event
  // follows once it has come, from the message loop and never inside a
  // running script; only the last src given reports.
  void LoadImage(Node& image);
  // A <link rel=stylesheet> (or rel=preload as=style) of parsed markup: its
  // load or error event follows once its sheet has come, as an image's does
  // (so that a page's onload="this.media='all'" or "this.rel='stylesheet'"
  // takes its sheet in).
  void LoadSheet(Node& link);
  // The <script> element running now, or null.
  Node* currentScript() const { return currentScript_; }
  // document.write: while the parser's scripts run, after the running
  // script; later, the body's content.
  void DocumentWrite(const std::string& html);

  Timers& timers() { return timers_; }

  // A javascript: URL followed (a link, location): its code runs.
  void RunJavascriptUrl(const Url& url);
  // history.state: the current entry's state, parsed again (null when none).
  Variant HistoryStateValue();

  // A request of the page through the loader as pages go: the load-url-begin
  // callback may take it over (it fails then), the net-response callback may
  // take its response over (it fails too), the load-url-end callback sees
  // its bytes. done runs from the message loop unless the fetch goes first.
  std::unique_ptr<PendingFetch> Request(const LoadRequest& request, std::function<void(FetchResult)> done);
  // The same, waiting for the answer (synchronous XMLHttpRequest).
  FetchResult RequestNow(const LoadRequest& request);

  // The page scrolled; the view was resized: the window hears it soon (once
  // for any number before it does).
  void PageScrolled();
  void ViewResized();
  // A script scrolled an element's box: the element hears it soon.
  void BoxScrolled(Node& element);

  // Functions made by jsFunction, for their finalize when the context closes.
  void AddRecordFunction(RecordFunction* function) { recordFunctions_.push_back(function); }
  void RemoveRecordFunction(RecordFunction* function);

  // Requests in flight (aborted when the context closes).
  void AddRequest(HostObject* request) { requests_.insert(request); }
  void RemoveRequest(HostObject* request) { requests_.erase(request); }

  // beforeunload and unload, then Close.
  void Unload();
  void Close();

 private:
  // The site the script engine reports to. It lives inside its context.
  class Site final : public IActiveScriptSite {
   public:
    explicit Site(ScriptContext* context) : context_(context) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetLCID(LCID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnEnterScript() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnLeaveScript() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* error) override;

   private:
    ScriptContext* context_;
  };

  // Keeps the context alive, counts the script running in it, and has the
  // slow-script watchdog count its time.
  class Running {
   public:
    explicit Running(ScriptContext* context);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    Com<ScriptContext> context_;
    bool resumed_ = false;  // it runs while an outer script waits on the program
  };

  // The document's scripts, to be run in order.
  struct Script {
    Node* element;     // the <script>, while it is in a tree
    std::string text;  // an inline script's, or an external one's once it has come
    Url source;        // an external script's address
    bool waiting;      // an external script that has not come yet
  };
  void ContinueScripts();
  void FetchScript(Script& script);
  void ScriptFetched(FetchResult result);
  void RunScript(Node* element, const std::string& text, const std::string& source);
  void FetchInsertedScript(Node& script, const Url& source);
  // Loaded or failed external script: its text, or why not.
  bool ScriptText(const FetchResult& result, const Url& source, std::string* text);
  void ResourceSettled(const Com<NodeObject>& element, unsigned serial, bool ok);

  ~ScriptContext();
  bool Start();
  bool RunPrelude();
  void Shutdown();
  // The end of a call into the engine: a failure to the console (unless the
  // site reported it), the value to the caller.
  bool Finish(HRESULT status, EXCEPINFO& exception, Variant& value, VARIANT* result);
  // An uncaught error: window.onerror first, then the console unless it
  // returned true.
  void ReportError(const std::string& message, unsigned line);
  // Frees detached subtrees that no script can reach any more.
  void SweepDetached();

  unsigned id_;
  DocumentHost* host_;
  Page* page_;
  ULONG references_ = 1;
  int running_ = 0;
  bool closing_ = false;  // Close has begun
  bool layoutChanged_ = false;
  bool errorReported_ = false;  // the site reported the last error itself
  bool inErrorHandler_ = false;
  bool titleChanged_ = false;   // a script changed the title since it was last reported
  Site site_{this};
  Com<IActiveScript> engine_;
  Com<IActiveScriptParse> parser_;
  Com<IActiveScriptParseProcedure2_32> procedureParser_;
  // A function of the global scope made from a body and its parameter names
  // (null for none), from the cache when it was made before; null when the
  // body does not compile (the error went to the console).
  Com<IDispatch> Procedure(std::wstring_view body, const wchar_t* parameters, unsigned line);
  struct CachedProcedure {
    std::wstring body;
    std::wstring parameters;
    unsigned line;
    Com<IDispatch> function;
  };
  static constexpr size_t kCachedProcedures = 32;
  std::vector<CachedProcedure> procedures_;  // least recently used first
  Com<IDispatchEx> global_;
  Com<EventTarget> window_;
  Com<NodeObject> documentObject_;
  Com<IDispatch> methodFactory_;  // the prelude's function that makes method values
  Com<IDispatch> functionTest_;   // the prelude's typeof test
  Com<IDispatch> inherited_;      // the prelude's reader of interface prototypes
  std::set<std::wstring, std::less<>> replacedMembers_;
  // Lets go of the values held for the program once it is back in the
  // message loop (posted when the first is made).
  void CollectValuesSoon();

  struct HeldValue {
    uint32_t serial;
    Variant value;
  };
  std::vector<HeldValue> values_;  // the values behind handles, serials rising
  uint32_t nextSerial_ = 0;
  bool collectPosted_ = false;
  std::unordered_map<const Node*, Com<NodeObject>> wrappers_;
  std::unordered_map<const Node*, std::unique_ptr<Node>> detached_;
  size_t detachedAfterSweep_ = 0;
  unsigned treeVersion_ = 0;
  std::vector<RecordFunction*> recordFunctions_;
  std::set<HostObject*> requests_;
  Timers timers_{*this};

  // Loading.
  ReadyState readyState_ = ReadyState::Loading;
  std::vector<Script> scripts_;
  size_t nextScript_ = 0;
  std::unique_ptr<PendingFetch> scriptFetch_;  // the parser's external script on its way
  std::map<unsigned, std::unique_ptr<PendingFetch>> insertedFetches_;  // scripts inserted by scripts
  unsigned nextFetch_ = 1;
  bool scrollPosted_ = false;
  std::vector<Com<NodeObject>> scrolledBoxes_;  // waiting for their scroll event
  bool resizePosted_ = false;
  std::function<void()> afterScripts_;
  std::set<const Node*> startedScripts_;  // scripts that ran or will: none runs twice
  Node* currentScript_ = nullptr;
  Node* writeAfter_ = nullptr;  // where document.write goes on inserting
  unsigned nextResourceLoad_ = 0;
  std::string currentSource_;   // the running script's address, for the console

  // Events.
  EventObject* currentEvent_ = nullptr;
  Com<NodeObject> focusedControl_;  // the text control focused, and its value then
  std::string focusedValue_;
  const Node* heardFrame_ = nullptr;  // the frame element a script focused, which hears its blur; compared only
};

}  // namespace standin
