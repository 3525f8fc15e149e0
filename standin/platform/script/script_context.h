// Inside the stand-in's scripting: one ScriptContext per document, holding
// its JScript engine (IActiveScript), the site that engine reports to, the
// script values handed to the program, and the IDispatch objects (window,
// document, elements...) that make up the page's DOM as scripts see it.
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
#pragma once

#include <windows.h>
#include <activscp.h>
#include <dispex.h>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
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

namespace standin {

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
  // The document's first element named tag; null when there is none or the
  // context has closed.
  Node* FirstElement(std::string_view tag) const;

  // Runs code; errors go to the console callback. False on an error.
  bool Run(std::wstring_view code, CodeKind kind, VARIANT* result = nullptr, unsigned line = 1);
  // Calls a script function with `self` as this; errors go to the console.
  bool Call(IDispatch* function, IDispatch* self, std::span<const Variant> args, VARIANT* result);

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
  EventTarget* documentObject() const { return document_.get(); }

  // The wrapper of an element (made on first use); null for null.
  Com<EventTarget> Wrap(Node* node);
  // The wrapper if scripts have met the element.
  EventTarget* Wrapped(const Node* node) const;
  // Before script code takes a subtree out of the document.
  void RemovingSubtree(Node& root);
  // After script code changed the document: restyle, relayout, repaint.
  void DocumentChanged();
  // After script code changed the title: the page has it at once; the view
  // is told once the running script has returned (or before it opens a
  // dialog), once however often the script changed it, as telling the
  // window system each time would hold the page up.
  void TitleChanged(std::string title);
  void ReportTitle();

  // A message to the console callback, from the page's URL.
  void Console(int level, std::string_view message, unsigned line = 0);

  // Raises an event along the path; false when its default was cancelled.
  bool Dispatch(Node* target, std::string_view type, unsigned keyCode);

  // The document's scripts, to be run in order; then done.
  struct Script {
    std::string text;  // an inline script's, or an external one's once it has come
    Url source;        // an external script's address
    bool waiting;      // an external script that has not come yet
  };
  void RunScripts(std::vector<Script> scripts, std::function<void()> done);

  // Functions made by jsFunction, for their finalize when the context closes.
  void AddRecordFunction(RecordFunction* function) { recordFunctions_.push_back(function); }
  void RemoveRecordFunction(RecordFunction* function);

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

  // Keeps the context alive and counts the script running in it.
  class Running {
   public:
    explicit Running(ScriptContext* context);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    Com<ScriptContext> context_;
  };

  // Runs the scripts from nextScript_ on, until one must be fetched first.
  void ContinueScripts();
  void Fetch(Script& script);
  void ScriptFetched(FetchResult result);

  ~ScriptContext() = default;
  bool Start();
  void Shutdown();
  // The end of a call into the engine: a failure to the console (unless the
  // site reported it), the value to the caller.
  bool Finish(HRESULT status, EXCEPINFO& exception, Variant& value, VARIANT* result);

  unsigned id_;
  DocumentHost* host_;
  Page* page_;
  ULONG references_ = 1;
  int running_ = 0;
  bool closing_ = false;  // Close has begun
  bool layoutChanged_ = false;
  bool errorReported_ = false;  // the site reported the last error itself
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
  Com<EventTarget> document_;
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
  std::map<const Node*, Com<EventTarget>> elements_;
  std::vector<RecordFunction*> recordFunctions_;
  std::vector<Script> scripts_;
  size_t nextScript_ = 0;
  std::unique_ptr<PendingFetch> scriptFetch_;  // the external script on its way
  std::function<void()> afterScripts_;
};

}  // namespace standin
