// Scripting of the stand-in engine, as the view sees it: one Scripting per
// view, whose script context belongs to the document shown (opened when the
// document is shown or a script is first asked for, closed when the document
// is replaced or the view goes), and the process-wide functions of the
// engine's script interface.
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
#include "core/url.h"
#include "engine/engine_interface.h"
#include "platform/owner.h"
#include "platform/page.h"
#include "platform/request.h"

namespace standin {

// What the scripts of a document ask of its view. After any call that
// reaches the program, the view may be gone: Gone() says so.
class DocumentHost {
 public:
  // A script changed the document: it is painted again soon.
  virtual void RepaintAll() = 0;
  // A script gave the document another title (the page has it already).
  virtual void ScriptSetTitle(const std::string& title) = 0;
  // A message to the console callback, from line `line` (0: none) of the page.
  virtual void Console(int level, std::string_view message, unsigned line) = 0;
  // The alert, confirm and prompt callbacks; Prompt's answer is false when
  // the user cancelled.
  virtual void Alert(const std::string& message) = 0;
  virtual bool Confirm(const std::string& message) = 0;
  virtual bool Prompt(const std::string& message, const std::string& defaultText, std::string* answer) = 0;
  // window.open: the create-view callback says which view shows the page;
  // true when it is this one.
  virtual bool OpenWindow(const Url& target) = 0;
  // What navigator tells: the user agent and the platform.
  virtual std::string UserAgent() const = 0;
  virtual std::string Platform() const = 0;
  // The did-create and will-release script context callbacks.
  virtual void ContextCreated(jsExecState es) = 0;
  virtual void ContextReleasing(jsExecState es) = 0;
  // External scripts: over http(s) (done runs from the message loop while the
  // view lives), or from a local file.
  virtual std::unique_ptr<PendingFetch> Fetch(const LoadRequest& request, std::function<void(FetchResult)> done) = 0;
  virtual FetchResult ReadFile(const Url& url) = 0;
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
  // elements in document order, then calls done: at once when every script
  // is inline or local (file:), later when one comes over http (the scripts
  // after it wait for it). done never runs when the document is replaced or
  // the view goes first.
  void Start(std::function<void()> done);

  // Raises the load event of the window (and the body's onload attribute).
  void FireLoadEvent();

  // Raises a DOM event of the page at target and its ancestors (the events
  // that bubble do). False when a handler cancelled the event's default
  // action. A target no longer in the document is ignored.
  bool FireDomEvent(const Node* target, std::string_view type, unsigned keyCode);

  // Closes the context, if any: the will-release callback first, then the
  // script engine goes (after the script running now returns).
  void Close();

  // The execution state of the document's context (opened when missing);
  // null when none can be made or the view went.
  jsExecState GlobalExec();

  // Runs code in the document's context: its value, or undefined.
  jsValue Run(std::wstring_view code, CodeKind kind);

 private:
  ScriptContext* Open();

  DocumentHost& host_;
  Page& page_;
  Com<ScriptContext> context_;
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
