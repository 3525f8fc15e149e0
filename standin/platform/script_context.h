// Inside the stand-in's scripting: one ScriptContext per document, holding its
// JScript engine (IActiveScript), the script values handed to the program,
// and the IDispatch objects (window, document, elements...) that make up the
// page's DOM as scripts see it.
//
// Script values (jsValue) handed to the program are 64-bit tagged words:
//   0                          undefined (jsUndefined)
//   tag 1 << 56                null
//   tag 2 << 56 | 0 or 1       false, true
//   tag 3 << 56 | int32 bits   a number that is a 32-bit integer
//   tag 4 << 56 | context << 32 | slot
//                              anything else (other numbers, strings,
//                              objects, functions): a slot of the context's
//                              value table, which keeps the value until the
//                              context closes. A handle of a closed context,
//                              or of another context, reads as undefined.
// An execution state (jsExecState) is the context's number, never reused, so
// a stale one finds nothing.
#pragma once

#include <windows.h>
#include <activscp.h>
#include <dispex.h>

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dom.h"
#include "core/url.h"
#include "platform/exports.h"
#include "platform/http_fetch.h"

namespace standin {

// A counted reference to a COM object (or to anything with AddRef/Release).
template <class T>
class Com {
 public:
  Com() = default;
  Com(T* object) : p_(object) {  // adds a reference
    if (p_) p_->AddRef();
  }
  Com(const Com& other) : Com(other.p_) {}
  Com(Com&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  Com& operator=(Com other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~Com() {
    if (p_) p_->Release();
  }
  // Takes over a reference the caller already holds (a new object, an out parameter).
  static Com Adopt(T* object) {
    Com result;
    result.p_ = object;
    return result;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For out parameters: drops what is held first.
  T** Out() {
    *this = Com();
    return &p_;
  }

 private:
  T* p_ = nullptr;
};

// A VARIANT that clears itself.
struct Variant {
  VARIANT v;
  Variant() { VariantInit(&v); }
  explicit Variant(const VARIANT& other) {
    VariantInit(&v);
    VariantCopy(&v, const_cast<VARIANT*>(&other));
  }
  Variant(const Variant& other) : Variant(other.v) {}
  Variant(Variant&& other) noexcept : v(other.v) { VariantInit(&other.v); }
  Variant& operator=(const Variant& other) {
    if (this != &other) VariantCopy(&v, const_cast<VARIANT*>(&other.v));
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      VariantClear(&v);
      v = other.v;
      VariantInit(&other.v);
    }
    return *this;
  }
  ~Variant() { VariantClear(&v); }
  VARIANT* Out() {
    VariantClear(&v);
    return &v;
  }
  // Hands the value over to the caller's VARIANT (nothing when there is none).
  void MoveTo(VARIANT* to) {
    if (!to) return;
    *to = v;
    VariantInit(&v);
  }
};

// Making and reading script values on the host side.
Variant TextVariant(std::string_view utf8);
Variant DispatchVariant(IDispatch* object);
Variant BoolVariant(bool value);
Variant IntVariant(int value);
Variant NullVariant();
// The value as a script's String(value) gives it, UTF-8.
std::string VariantText(const VARIANT& value);
// The object a value holds, or null.
IDispatch* VariantObject(const VARIANT& value);

std::string Utf8Text(std::wstring_view wide);

// The positional arguments of an IDispatch call, first argument first.
class Args {
 public:
  explicit Args(const DISPPARAMS* params);
  size_t size() const { return count_; }
  const VARIANT* operator[](size_t i) const;  // null beyond the last
  std::string Text(size_t i) const;           // "undefined" when absent
  int Int(size_t i, int otherwise = 0) const;

 private:
  const DISPPARAMS* params_;
  size_t count_;
};

class ScriptContext;

// One member a host object shows to scripts.
struct Member {
  const wchar_t* name;
  bool method;
};

// The base of every object that scripts see from the host: IDispatchEx with
// a fixed member table, expando properties scripts add, and, for methods read
// as values, callable method objects.
class HostObject : public IDispatchEx {
 public:
  explicit HostObject(ScriptContext* context);
  virtual ~HostObject();
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argError) override;
  // IDispatchEx
  HRESULT STDMETHODCALLTYPE GetDispID(BSTR name, DWORD flags, DISPID* id) override;
  HRESULT STDMETHODCALLTYPE InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, IServiceProvider* caller) override;
  HRESULT STDMETHODCALLTYPE DeleteMemberByName(BSTR, DWORD) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE DeleteMemberByDispID(DISPID) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetMemberProperties(DISPID, DWORD, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMemberName(DISPID, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetNextDispID(DWORD, DISPID, DISPID*) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE GetNameSpaceParent(IUnknown**) override { return E_NOTIMPL; }

  // Calls member `index` of the table as a method.
  HRESULT CallMember(size_t index, const Args& args, VARIANT* result, EXCEPINFO* exception);

 protected:
  virtual std::span<const Member> Members() const = 0;
  // Property members: read and write. Writing a read-only one is ignored.
  virtual HRESULT Get(size_t index, VARIANT* result);
  virtual HRESULT Put(size_t index, const VARIANT& value);
  // Method members, and the object itself when it is callable (DISPID_VALUE).
  virtual HRESULT Call(size_t index, const Args& args, VARIANT* result, EXCEPINFO* exception);
  virtual HRESULT CallSelf(const Args& args, IDispatch* self, VARIANT* result, EXCEPINFO* exception);
  // Names beyond the table (indexes of a list, the window's script globals).
  virtual bool FindDynamic(std::wstring_view name, DWORD flags, DISPID* id);
  virtual HRESULT InvokeDynamic(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* exception, IServiceProvider* caller);

  ScriptContext* context_;  // kept alive by the reference this object holds

 private:
  ULONG references_ = 1;
  std::vector<std::pair<std::wstring, Variant>> expandos_;
};

// An exception thrown into the calling script.
HRESULT ThrowScriptError(EXCEPINFO* exception, std::string_view message);

// An object that page events reach: window, document, elements.
class EventTarget : public HostObject {
 public:
  using HostObject::HostObject;
  // The on<type> property handler, if one is set.
  IDispatch* PropertyHandler(std::string_view type) const;
  // Whether a script set the property (null too): it then stands in for the
  // handler attribute.
  bool PropertyHandlerSet(std::string_view type) const { return handlers_.find(type) != handlers_.end(); }
  void SetPropertyHandler(std::string_view type, const VARIANT& value);
  Variant PropertyHandlerValue(std::string_view type) const;
  void AddListener(std::string_view type, IDispatch* listener);
  void RemoveListener(std::string_view type, IDispatch* listener);
  std::vector<Com<IDispatch>> Listeners(std::string_view type) const;
  // A property handler or a listener for the event.
  bool HasHandlers(std::string_view type) const;
  // Lets go of every handler (the context is closing).
  void DropHandlers();
  // The element behind this target; null for window and document.
  virtual Node* node() const { return nullptr; }

 private:
  std::map<std::string, Com<IDispatch>, std::less<>> handlers_;
  std::vector<std::pair<std::string, Com<IDispatch>>> listeners_;
};

// The wrapper of one element. The context keeps one per element that scripts
// have met, so identity and handlers last as long as the element.
Com<EventTarget> MakeElementObject(ScriptContext* context, Node* node);
void DetachElementObject(EventTarget* element);  // the element has gone

Com<EventTarget> MakeWindowObject(ScriptContext* context);
Com<EventTarget> MakeDocumentObject(ScriptContext* context);
// A global function bound by wkeJsBindFunction.
Com<IDispatch> MakeNativeFunction(ScriptContext* context, jsNativeFunction function, void* param);
// A script function made by jsFunction from its record. Its finalize
// callback runs exactly once: when the object goes, or when the context closes.
class RecordFunction;
Com<IDispatch> MakeRecordFunction(ScriptContext* context, jsData* data);
jsData* RecordOf(IDispatch* object);  // null for any other object
void FinalizeRecord(RecordFunction* function);

class ScriptContext {
 public:
  // A context for the view's current document; null when no script engine
  // could be made.
  static ScriptContext* Open(wkeWebView view);
  // The live context of an execution state, or null.
  static ScriptContext* Find(jsExecState es);
  static std::vector<ScriptContext*> All();

  void AddRef() { ++references_; }
  void Release() {
    if (--references_ == 0) delete this;
  }

  jsExecState es() const { return reinterpret_cast<jsExecState>(static_cast<uintptr_t>(id_)); }
  // The view, while the context is open; null once it has closed.
  wkeWebView view() const { return view_; }
  Node* document() const;

  enum class Kind {
    Program,       // statements, as a <script> element
    FunctionBody,  // the body of a function; its return value is the result
    Expression,    // one expression; its value is the result
    Eval,          // statements; the value of the last one is the result
  };
  // Runs code; errors go to the console callback. False on an error.
  bool Run(std::wstring_view code, Kind kind, VARIANT* result = nullptr, unsigned line = 1);
  // Calls a script function with `self` as this; errors go to the console.
  bool Call(IDispatch* function, IDispatch* self, std::span<const Variant> args, VARIANT* result);

  jsValue ToJs(const VARIANT& value);
  Variant FromJs(jsValue value) const;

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
  // After script code changed the title.
  void TitleChanged(std::string title);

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
  void RunScripts(std::vector<Script> scripts, std::function<void(wkeWebView)> done);

  // Functions made by jsFunction, for their finalize when the context closes.
  void AddRecordFunction(RecordFunction* function) { recordFunctions_.push_back(function); }
  void RemoveRecordFunction(RecordFunction* function);

  void Close();

 private:
  class Site;
  // Keeps the context alive and counts the script running in it.
  class Running {
   public:
    explicit Running(ScriptContext* context);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    ScriptContext* context_;
  };

  // Runs the scripts from nextScript_ on, until one must be fetched first.
  void ContinueScripts();
  void Fetch(Script& script);
  void ScriptFetched(FetchResult result);

  ScriptContext(wkeWebView view, unsigned id);
  ~ScriptContext();
  bool Start();
  void Shutdown();
  // The end of a call into the engine: a failure to the console (unless the
  // site reported it), the value to the caller.
  bool Finish(HRESULT status, EXCEPINFO& exception, Variant& value, VARIANT* result);

  unsigned id_;
  wkeWebView view_;
  ULONG references_ = 1;
  int running_ = 0;
  bool closing_ = false;  // Close has begun
  bool layoutChanged_ = false;
  bool errorReported_ = false;  // the site reported the last error itself
  Site* site_ = nullptr;
  Com<IActiveScript> engine_;
  Com<IActiveScriptParse> parser_;
  Com<IDispatchEx> global_;
  Com<EventTarget> window_;
  Com<EventTarget> document_;
  std::vector<Variant> values_;  // the value table behind handles
  std::map<const Node*, Com<EventTarget>> elements_;
  std::vector<RecordFunction*> recordFunctions_;
  std::vector<Script> scripts_;
  size_t nextScript_ = 0;
  std::unique_ptr<HttpFetch> scriptFetch_;  // the external script on its way
  std::function<void(wkeWebView)> afterScripts_;
};

}  // namespace standin
