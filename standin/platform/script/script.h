// Scripting of the stand-in engine, as the view sees it: one Scripting per
// frame (the view's main frame and each of its frames), whose script context
// belongs to the document shown (opened when the document is shown or a
// script is first asked for, closed when the document is replaced or the
// frame goes), and the process-wide functions of the engine's script interface.
//
// Scripts run in the platform's Active Scripting engine (JScript). It cannot
// interrupt a running script under Wine, so a script that never ends hangs
// the UI thread; nothing here tries to stop one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/dom.h"
#include "core/interaction.h"
#include "core/url.h"
#include "engine/engine_interface.h"
#include "platform/dom_event.h"
#include "platform/local_storage.h"
#include "platform/owner.h"
#include "platform/page.h"
#include "platform/page_input.h"
#include "platform/request.h"

namespace standin {

class Scripting;

// What the scripts of a document ask of its view. After any call that
// reaches the program, the view may be gone: Gone() says so.
class DocumentHost {
 public:
  // A script changed the document: it is painted again soon.
  virtual void RepaintAll() = 0;
  // document.execCommand's editing: an editor command on the document's focused control or text.
  virtual void RunEditorCommand(EditorCommand command) = 0;
  // A script gave the document another title (the page has it already).
  virtual void ScriptSetTitle(const std::string& title) = 0;
  // A message to the console callback, from line `line` (0: none) of source.
  virtual void Console(int level, std::string_view message, std::string_view source, unsigned line) = 0;
  // The alert, confirm and prompt callbacks; Prompt's answer is false when
  // the user cancelled.
  virtual void Alert(const std::string& message) = 0;
  virtual bool Confirm(const std::string& message) = 0;
  virtual bool Prompt(const std::string& message, const std::string& defaultText, std::string* answer) = 0;
  // window.open: the create-view callback says which view shows the page;
  // true when it is this one.
  virtual bool OpenWindow(const Url& target) = 0;
  // What navigator and screen tell: the user agent, and the text of a
  // device parameter ("navigator.platform"), or `otherwise` when it is not set.
  virtual std::string UserAgent() const = 0;
  virtual std::string DeviceText(std::string_view name, std::string_view otherwise) const = 0;
  // The did-create and will-release script context callbacks.
  virtual void ContextCreated(jsExecState es) = 0;
  virtual void ContextReleasing(jsExecState es) = 0;

  // Requests of the page (external scripts, XMLHttpRequest) go through the
  // loader as pages do: the load-url-begin callback may take one over (it
  // is not sent then), the net-response callback may take its response
  // over, and the load-url-end callback sees its bytes.
  virtual bool TakeOverRequest(const std::string& url) = 0;
  virtual bool TakeOverResponse(const std::string& url) = 0;
  virtual void ResponseArrived(const std::string& url, std::string& body) = 0;
  // Over http(s): done runs from the message loop while the view lives;
  // FetchNow waits for the answer (a synchronous request).
  virtual std::unique_ptr<PendingFetch> Fetch(const LoadRequest& request, std::function<void(FetchResult)> done) = 0;
  virtual FetchResult FetchNow(const LoadRequest& request) = 0;
  // From a local file.
  virtual FetchResult ReadFile(const Url& url) = 0;

  // Navigations a script starts: another document (asked of the navigation
  // callback from the message loop), a fragment of this one (asked at once;
  // false when refused), a new or replaced history entry of this document
  // (pushState, replaceState), back and forward, a reload, a form's submission.
  virtual void Navigate(LoadRequest request) = 0;
  virtual bool NavigateToFragment(const Url& url, bool replace) = 0;
  virtual void PushState(const Url& url, std::string state, bool replace) = 0;
  // The state of the current history entry (its JSON text), or null.
  virtual const std::string* HistoryState() const = 0;
  virtual void GoInHistory(int offset) = 0;
  virtual size_t HistoryLength() const = 0;
  virtual void Reload() = 0;
  virtual void SubmitForm(const FormSubmission& form) = 0;
  // A link's navigation into the frame its target names (_parent, _top, a frame's name).
  virtual void FollowLink(LoadRequest request, std::string_view target) = 0;

  // The storage area of an origin: local (shared by the views of the
  // storage folder) or this view's session storage.
  virtual StorageArea& Storage(bool local, const std::string& origin) = 0;

  // The frames around the document: its own scripts, the scripts of the
  // frame one of its <iframe> or <frame> elements shows (null for none),
  // those of the document it is framed in (null for the main frame), and
  // the element that frames it (null for the main frame).
  virtual Scripting& Scripts() = 0;
  virtual Scripting* ChildFrame(const Node* element) = 0;
  virtual Scripting* ParentFrame() = 0;
  virtual const Node* FrameElement() = 0;
  // The document's origin (about:blank and srcdoc frames have their parent's).
  virtual std::string Origin() const = 0;
  // document.hasFocus(): the keys go to the document, or to a frame inside it.
  virtual bool HasFocus() = 0;
  // A script focused the document's element: the keys go to the document
  // (to the frame it shows, for a frame element).
  virtual void FocusTaken(const Node* element) = 0;
  virtual bool Gone() const = 0;

 protected:
  ~DocumentHost() = default;
};

class ScriptContext;

// How code given to Run is read.
enum class CodeKind {
  Program,       // statements, as a <script> element
  FunctionBody,  // the body of a function; its return value is the result
  Expression,    // one expression; its value is the result
  Eval,          // statements; the value of the last one is the result
};

class Scripting {
 public:
  Scripting(DocumentHost& host, Page& page);
  // Close has run by then: the view closes its scripts before it goes.
  ~Scripting();
  Scripting(const Scripting&) = delete;
  Scripting& operator=(const Scripting&) = delete;

  // Opens the context of the page's current document and runs its <script>
  // elements in document order, then raises DOMContentLoaded and calls
  // done: at once when every script is inline or local (file:), later when
  // one comes over http (the scripts after it wait for it). done never runs
  // when the document is replaced or the view goes first.
  void Start(std::function<void()> done);

  // The document has loaded: its readyState is complete and the window's
  // load event (with the body's onload attribute) is raised.
  void FireLoadEvent();

  // Raises a page event at target (and along its path). False when a
  // handler cancelled the event's default action. A target no longer in the
  // document is ignored.
  bool FireDomEvent(const Node* target, const DomEvent& event);

  // The page scrolled, or the view was resized: the window hears it soon.
  void PageScrolled();
  void ViewResized();
  // A box of the page scrolled under the wheel: the element hears it soon.
  void BoxScrolled(const Node* box);
  // The document's fragment changed (hashchange); the view went back or
  // forward to another entry of this document (popstate, and hashchange
  // when the fragment differs). The page's URL is the new one already.
  void FragmentChanged(const std::string& oldUrl, const std::string& newUrl);
  void HistoryTraversed(const std::string& oldUrl, const std::string& newUrl);
  // A javascript: URL followed from a link: its code runs in the document.
  void RunJavascriptUrl(const Url& url);

  // Closes the context, if any: beforeunload and unload, the will-release
  // callback, then the script engine goes (after the script running now returns).
  void Close();

  // The execution state of the document's context (opened when missing);
  // null when none can be made or the view went.
  jsExecState GlobalExec();

  // Runs code in the document's context: its value, or undefined.
  jsValue Run(std::wstring_view code, CodeKind kind);

  // The document's context (opened when missing), for the scripts of other
  // frames; null when none can be made or the view went.
  ScriptContext* Context() { return Open(); }
  DocumentHost& host() { return host_; }
  // Empty once this Scripting has gone (the frame went), for objects that outlive it.
  std::weak_ptr<Scripting*> Handle() const { return self_; }

  // Whether a handler of the user's input runs now (wkeIsProcessingUserGesture).
  bool ProcessingUserGesture() const { return userGesture_ > 0; }

 private:
  ScriptContext* Open();

  DocumentHost& host_;
  Page& page_;
  Com<ScriptContext> context_;
  int userGesture_ = 0;
  std::shared_ptr<Scripting*> self_ = std::make_shared<Scripting*>(this);
};

// The engine's script functions that no view names.
// wkeJsBindFunction: a global function of every context, now and later.
void BindFunction(const char* name, jsNativeFunction function, void* param);
// jsFunction: a script function made from the program's record.
jsValue MakeScriptFunction(jsExecState es, jsData* data);
// jsGetData: the record of a function jsFunction made, or null.
jsData* ScriptFunctionData(jsExecState es, jsValue object);
// jsSetGlobal.
void SetScriptGlobal(jsExecState es, const char* name, jsValue value);

// The engine is finalized: undoes what scripting set up for the thread.
void ReleaseScripting();

}  // namespace standin
