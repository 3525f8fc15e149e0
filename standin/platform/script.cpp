// Script contexts of the stand-in engine: one JScript engine per document,
// the site it reports to, the value table behind script values, and the
// script exports (wkeRunJS, wkeGlobalExec, jsFunction, jsSetGlobal, ...).
#include "platform/script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/ascii.h"
#include "core/charset.h"
#include "platform/loader.h"

#include "platform/fonts.h"
#include "platform/script_context.h"
#include "platform/view.h"

namespace standin {
namespace {

// The script engines: JScript 9 where it is registered (Windows), else the
// classic JScript in its ES5 mode (Wine).
constexpr CLSID kJScript9 = {0x16d51579, 0xa30b, 0x4c8b, {0xa2, 0x76, 0x0f, 0xf4, 0xdc, 0x41, 0xe7, 0x55}};
constexpr CLSID kJScript = {0xf414c260, 0x6ac0, 0x11cf, {0xb6, 0xd1, 0x00, 0xaa, 0x00, 0xbb, 0xbb, 0x58}};
constexpr int kEs5Version = 0x502;  // the ES5 language in the browser's flavour

// Script value tags (see script_context.h).
constexpr jsValue kTagShift = 56;
// No tag is 0, because the whole value 0 stands for undefined. The tag fills bits 56 to 63, so the
// int 5 is 0x0300000000000005.
enum : jsValue { kTagNull = 1, kTagBool = 2, kTagInt = 3, kTagHandle = 4 };
// A handle keeps the low 24 bits of its context's id in bits 32 to 55 and an index into values_ in
// the low 32 bits: index 7 of context 2 is 0x0400000200000007.
constexpr jsValue kContextMask = 0xFFFFFF;

constexpr jsValue Tagged(jsValue tag, jsValue payload) { return (tag << kTagShift) | payload; }

// A function bound by wkeJsBindFunction: a global of every context.
struct Binding {
  std::wstring name;
  jsNativeFunction function;
  void* param;
};

// Contexts are held here without a reference, so Close must erase its entry before the context
// goes. Ids start at 1, so a null jsExecState, which Find reads as id 0, matches none of the first
// contexts.
struct ScriptState {
  std::map<unsigned, ScriptContext*> contexts;  // the open ones
  unsigned nextId = 1;
  std::vector<Binding> bindings;
  bool comInitialized = false;  // ours to undo at wkeFinalize
};

ScriptState& State() {
  static ScriptState state;
  return state;
}

// Frees the strings an engine call may have filled in. SysFreeString accepts null, so an untouched
// record may be passed, and the reset at the end keeps a second call from freeing them twice.
void ClearException(EXCEPINFO& exception) {
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  exception = EXCEPINFO{};
}

// code as a script string literal.
std::wstring StringLiteral(std::wstring_view code) {
  std::wstring literal = L"\"";
  for (wchar_t c : code) {
    switch (c) {
      case L'\\': literal += L"\\\\"; break;
      case L'"': literal += L"\\\""; break;
      case L'\n': literal += L"\\n"; break;
      case L'\r': literal += L"\\r"; break;
      // ES5 counts U+2028 and U+2029 as line ends, which may not stand raw inside a string
      // literal.
      case 0x2028: literal += L"\\u2028"; break;
      case 0x2029: literal += L"\\u2029"; break;
      default: literal += c;
    }
  }
  return literal + L"\"";
}

// A missing or empty type counts as script, and an unlisted one leaves the element as plain data.
// Case and surrounding spaces do not matter, but parameters do: "text/javascript; charset=utf-8"
// is not accepted.
bool IsScriptType(const Node& script) {
  const std::string* type = script.Attribute("type");
  if (!type) return true;
  std::string kind = AsciiLower(TrimAscii(*type));
  return kind.empty() || kind == "text/javascript" || kind == "application/javascript" ||
         kind == "text/jscript" || kind == "application/x-javascript";
}

}  // namespace

// ---- The site ------------------------------------------------------------

class ScriptContext::Site final : public IActiveScriptSite {
 public:
  // The pointer is not counted: the context deletes its site, so a reference held here would keep
  // both alive for good.
  explicit Site(ScriptContext* context) : context_(context) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IActiveScriptSite) {
      *object = static_cast<IActiveScriptSite*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The site lives inside its context.
  ULONG STDMETHODCALLTYPE AddRef() override {
    // References to the site are counted on the context, so the context cannot be deleted while
    // the engine still holds its site. The number returned is fixed, since COM callers may use it
    // for diagnostics only.
    context_->AddRef();
    return 2;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    context_->Release();
    return 1;
  }

  HRESULT STDMETHODCALLTYPE GetLCID(LCID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) override {
    if (info) *info = nullptr;
    if (item) *item = nullptr;
    // "window" is the one name Start adds to the engine. Both outputs are already null here, so a
    // failing return leaves no stray pointer behind.
    if (!name || std::wstring_view(name) != L"window" || !context_->window_) return TYPE_E_ELEMENTNOTFOUND;
    if ((mask & SCRIPTINFO_IUNKNOWN) && item) {
      *item = static_cast<IDispatchEx*>(context_->window_.get());
      (*item)->AddRef();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnStateChange(SCRIPTSTATE) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnEnterScript() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnLeaveScript() override { return S_OK; }

  // A syntax or run-time error: to the console, and the page goes on.
  HRESULT STDMETHODCALLTYPE OnScriptError(IActiveScriptError* error) override {
    if (!error) return S_OK;
    EXCEPINFO exception{};
    error->GetExceptionInfo(&exception);
    DWORD sourceContext = 0;
    ULONG line = 0;
    LONG column = 0;
    error->GetSourcePosition(&sourceContext, &line, &column);
    std::string message = exception.bstrDescription ? Utf8Text(exception.bstrDescription) : std::string();
    context_->Console(WKE_CONSOLE_ERROR, message.empty() ? std::string("Script error") : message, line + 1);
    ClearException(exception);
    // Tells Finish that this failure has reached the console, so that it is not written there
    // twice.
    context_->errorReported_ = true;
    return S_OK;
  }

 private:
  ScriptContext* context_;
};

// ---- The context ---------------------------------------------------------

ScriptContext::Running::Running(ScriptContext* context) : context_(context) {
  // A script may close the very page that owns it, so the context is kept alive until the run
  // ends. running_ counts nested runs; shutdown and layout wait for the outermost one.
  context_->AddRef();
  ++context_->running_;
}

ScriptContext::Running::~Running() {
  if (--context_->running_ == 0) {
    if (!context_->view_) {
      context_->Shutdown();  // it closed while the script ran
    } else if (context_->layoutChanged_) {
      // However many changes the scripts made, the layout is redone once, when the outermost run
      // ends.
      context_->layoutChanged_ = false;
      wkeWebView view = context_->view_;
      view->page.EnsureLayout(view->surface.width(), view->surface.height(), SharedFonts());
    }
  }
  // This may delete the context, so nothing may use context_ after it.
  context_->Release();
}

ScriptContext::ScriptContext(wkeWebView view, unsigned id) : id_(id), view_(view), site_(new Site(this)) {}

ScriptContext::~ScriptContext() { delete site_; }

ScriptContext* ScriptContext::Open(wkeWebView view) {
  ScriptState& state = State();
  if (!state.comInitialized) {
    HRESULT status = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE means that COM was already initialized on this thread in the same mode; it still
    // needs its own CoUninitialize. A failure, such as another threading mode, must not be undone.
    state.comInitialized = status == S_OK || status == S_FALSE;
  }
  auto* context = new ScriptContext(view, state.nextId++);
  if (!context->Start()) {
    // Without a view, Run and Call refuse and Console stays silent during the shutdown below.
    context->view_ = nullptr;
    context->Shutdown();
    context->Release();
    return nullptr;
  }
  state.contexts[context->id_] = context;
  // Functions bound before this document opened are defined here; wkeJsBindFunction itself reaches
  // only the contexts open at that moment.
  for (const Binding& binding : state.bindings)
    context->SetGlobal(binding.name, DispatchVariant(MakeNativeFunction(context, binding.function, binding.param).get()).v);
  return context;
}

bool ScriptContext::Start() {
  if (FAILED(CoCreateInstance(kJScript9, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript,
                              reinterpret_cast<void**>(engine_.Out()))) &&
      FAILED(CoCreateInstance(kJScript, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript,
                              reinterpret_cast<void**>(engine_.Out()))))
    return false;
  Com<IActiveScriptProperty> properties;
  if (SUCCEEDED(engine_->QueryInterface(__uuidof(IActiveScriptProperty), reinterpret_cast<void**>(properties.Out())))) {
    Variant version = IntVariant(kEs5Version);
    properties->SetProperty(SCRIPTPROP_INVOKEVERSIONING, nullptr, &version.v);  // JScript 9 has no need of it
  }
  if (FAILED(engine_->QueryInterface(__uuidof(IActiveScriptParse32), reinterpret_cast<void**>(parser_.Out()))) ||
      FAILED(engine_->SetScriptSite(site_)) || FAILED(parser_->InitNew()))
    return false;
  // The window object has to exist before the item is added: GetItemInfo answers
  // TYPE_E_ELEMENTNOTFOUND while window_ is empty.
  window_ = MakeWindowObject(this);
  document_ = MakeDocumentObject(this);
  // SCRIPTITEM_GLOBALMEMBERS lets scripts use the members of window by their bare names.
  if (FAILED(engine_->AddNamedItem(L"window", SCRIPTITEM_ISVISIBLE | SCRIPTITEM_GLOBALMEMBERS)) ||
      FAILED(engine_->SetScriptState(SCRIPTSTATE_CONNECTED)))
    return false;
  Com<IDispatch> global;
  // SetGlobal needs IDispatchEx, because plain IDispatch cannot add a property that does not exist
  // yet.
  if (FAILED(engine_->GetScriptDispatch(nullptr, global.Out())) || !global ||
      FAILED(global->QueryInterface(__uuidof(IDispatchEx), reinterpret_cast<void**>(global_.Out()))))
    return false;
  return true;
}

// Breaks the reference cycle between the context, which holds the engine, and the engine, which
// holds the context through its site. It must not run under a running script: Close calls it when
// running_ is 0 and otherwise leaves it to the last Running.
void ScriptContext::Shutdown() {
  if (engine_) engine_->Close();
  for (auto& [node, element] : elements_) DetachElementObject(element.get());
  elements_.clear();
  if (window_) window_->DropHandlers();
  if (document_) document_->DropHandlers();
  values_.clear();
  global_ = {};
  parser_ = {};
  engine_ = {};
  window_ = {};
  document_ = {};
  // What is left of the jsFunction objects is finalized now, each once.
  std::vector<RecordFunction*> functions = recordFunctions_;
  // The loop walks a copy of the list, so a call to RemoveRecordFunction on the way does not upset
  // the iteration.
  for (RecordFunction* function : functions) FinalizeRecord(function);
}

void ScriptContext::Close() {
  // The notification below runs host code while view_ is still set; closing_ keeps a Close made
  // from there from notifying a second time.
  if (!view_ || closing_) return;
  closing_ = true;
  Com<ScriptContext> keep(this);
  wkeWebView view = view_;
  // The context is still listed in State() here, so the host can use its jsExecState during this
  // callback. After the erase below, Find no longer knows it.
  Notify(view, &Handlers::willReleaseScriptContext, static_cast<wkeWebFrameHandle>(&view->page),
         static_cast<void*>(es()), 0);
  State().contexts.erase(id_);
  view_ = nullptr;
  scripts_.clear();
  scriptFetch_.reset();
  afterScripts_ = nullptr;
  for (auto& [node, element] : elements_) DetachElementObject(element.get());
  elements_.clear();
  // With a script on the stack the engine stays up, and the last Running shuts it down.
  if (running_ == 0) Shutdown();
}

// A jsExecState carries an id and not a pointer, so one kept after its document closed gives null
// here instead of a dangling context.
ScriptContext* ScriptContext::Find(jsExecState es) {
  auto found = State().contexts.find(static_cast<unsigned>(reinterpret_cast<uintptr_t>(es)));
  return found == State().contexts.end() ? nullptr : found->second;
}

// Returns a snapshot, so contexts that open or close during the caller's loop do not disturb it.
// The pointers carry no reference.
std::vector<ScriptContext*> ScriptContext::All() {
  std::vector<ScriptContext*> all;
  for (auto& [id, context] : State().contexts) all.push_back(context);
  return all;
}

Node* ScriptContext::document() const { return view_ ? view_->page.document() : nullptr; }

// Runs code in one of four forms. Program gives no value; Expression gives the value of a single
// expression; FunctionBody gives what the code returns; Eval gives the value of its last
// statement, so "var a = 2; a * 3" yields 6. The line number counts from 1.
bool ScriptContext::Run(std::wstring_view code, Kind kind, VARIANT* result, unsigned line) {
  if (!parser_ || !view_) return false;
  Running running(this);
  std::wstring text;
  switch (kind) {
    case Kind::Program:
    case Kind::Expression: text = code; break;
    // The wrapper opens on the code's first line, so that errors give the code's own lines.
    case Kind::FunctionBody: text = L"(function(){" + std::wstring(code) + L"\n})()"; break;
    case Kind::Eval: text = L"eval(" + StringLiteral(code) + L")"; break;
  }
  EXCEPINFO exception{};
  Variant value;
  const bool outerReported = std::exchange(errorReported_, false);  // a script may run inside another
  // Errors count lines from 0.
  HRESULT status = parser_->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, 0, line - 1,
                                            kind == Kind::Program ? SCRIPTTEXT_ISVISIBLE : SCRIPTTEXT_ISEXPRESSION,
                                            kind == Kind::Program ? nullptr : value.Out(), &exception);
  bool succeeded = Finish(status, exception, value, result);
  // Gives the outer run its own flag back, so an error in a nested script does not silence one of
  // the outer script.
  errorReported_ = outerReported;
  return succeeded;
}

bool ScriptContext::Call(IDispatch* function, IDispatch* self, std::span<const Variant> args, VARIANT* result) {
  if (!function || !engine_ || !view_) return false;
  Running running(this);
  // Named arguments come first, then the positional ones last to first.
  std::vector<VARIANT> words(args.size() + 1);
  // For a call f(a, b) the array holds this, b, a. The plain parameters start one word later and
  // so describe the same arguments without this.
  words[0].vt = VT_DISPATCH;
  words[0].pdispVal = self;
  // These are bitwise copies that own nothing; args must outlive the call and does the freeing.
  for (size_t i = 0; i < args.size(); ++i) words[args.size() - i] = args[i].v;
  DISPID thisId = DISPID_THIS;
  DISPPARAMS withThis{words.data(), &thisId, static_cast<UINT>(words.size()), 1};
  DISPPARAMS plain{words.data() + 1, nullptr, static_cast<UINT>(args.size()), 0};
  EXCEPINFO exception{};
  Variant value;
  const bool outerReported = std::exchange(errorReported_, false);  // a script may run inside another
  Com<IDispatchEx> functionEx;
  HRESULT status;
  // DISPID_THIS is a matter of InvokeEx. An object that offers only IDispatch is called without
  // self.
  if (SUCCEEDED(function->QueryInterface(__uuidof(IDispatchEx), reinterpret_cast<void**>(functionEx.Out()))))
    status = functionEx->InvokeEx(DISPID_VALUE, LOCALE_USER_DEFAULT, DISPATCH_METHOD, self ? &withThis : &plain,
                                  value.Out(), &exception, nullptr);
  else
    status = function->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &plain, value.Out(),
                              &exception, nullptr);
  bool succeeded = Finish(status, exception, value, result);
  errorReported_ = outerReported;
  return succeeded;
}

// Common end of Run and Call: it passes the value on, or makes sure that the failure reaches the
// console once. Without a description the code is shown, as in "Script error 0x80004005". On
// failure result is not written.
bool ScriptContext::Finish(HRESULT status, EXCEPINFO& exception, Variant& value, VARIANT* result) {
  if (SUCCEEDED(status)) {
    value.MoveTo(result);
    return true;
  }
  if (!errorReported_) {
    std::string message = exception.bstrDescription ? Utf8Text(exception.bstrDescription) : std::string();
    if (message.empty()) {
      char code[40];
      std::snprintf(code, sizeof code, "Script error 0x%08lX", static_cast<unsigned long>(status));
      message = code;
    }
    Console(WKE_CONSOLE_ERROR, message);
  }
  ClearException(exception);
  return false;
}

// Null, booleans and whole numbers travel inside the jsValue; strings, objects and other numbers
// go into values_ and travel as a handle. Shutdown empties that table, and an old handle then
// reads as undefined.
jsValue ScriptContext::ToJs(const VARIANT& value) {
  switch (value.vt) {
    case VT_EMPTY: return 0;
    case VT_NULL: return Tagged(kTagNull, 0);
    case VT_BOOL: return Tagged(kTagBool, value.boolVal ? 1 : 0);
    case VT_I1: case VT_I2: case VT_I4: case VT_INT: case VT_UI1: case VT_UI2:
    case VT_UI4: case VT_UINT: case VT_R4: case VT_R8: {
      Variant number;
      if (SUCCEEDED(VariantChangeType(number.Out(), const_cast<VARIANT*>(&value), 0, VT_R8))) {
        double real = number.v.dblVal;
        // Only exact 32-bit integers become ints: 3.0 does, while 3.5 and 2147483648 become
        // handles. The range is tested first because casting a double that does not fit is
        // undefined. Minus zero stays a handle, as an int would lose its sign.
        if (real >= -2147483648.0 && real <= 2147483647.0 && real == static_cast<int32_t>(real) &&
            !(real == 0 && std::signbit(real)))
          return Tagged(kTagInt, static_cast<uint32_t>(static_cast<int32_t>(real)));
      }
      break;
    }
    default: break;
  }
  if (!engine_) return 0;
  values_.emplace_back(value);
  return Tagged(kTagHandle, (jsValue(id_) & kContextMask) << 32 | jsValue(values_.size() - 1));
}

Variant ScriptContext::FromJs(jsValue value) const {
  // The shift is done unsigned so that no sign bits can run into the tag.
  jsValue tag = static_cast<uint64_t>(value) >> kTagShift;
  uint32_t low = static_cast<uint32_t>(value);
  switch (tag) {
    case kTagNull: return NullVariant();
    case kTagBool: return BoolVariant(low != 0);
    case kTagInt: return IntVariant(static_cast<int32_t>(low));
    case kTagHandle:
      // A handle made by another context, or an index past the table, reads as undefined instead
      // of as some other value.
      if (((value >> 32) & kContextMask) == (jsValue(id_) & kContextMask) && low < values_.size()) return values_[low];
      return Variant();
    default: return Variant();
  }
}

HRESULT ScriptContext::SetGlobal(std::wstring_view name, const VARIANT& value) {
  if (!global_) return E_UNEXPECTED;
  // The name need not end in a null character, so it is copied by length.
  BSTR wanted = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
  DISPID id = DISPID_UNKNOWN;
  // fdexNameEnsure creates the property when it is missing, so defining and overwriting a global
  // take the same path.
  HRESULT status = global_->GetDispID(wanted, fdexNameEnsure | fdexNameCaseSensitive, &id);
  SysFreeString(wanted);
  if (FAILED(status)) return status;
  // A bitwise copy, because DISPPARAMS wants a non-const VARIANT. The caller keeps ownership, so
  // it is not cleared here.
  VARIANT argument = value;
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{&argument, &putId, 1, 1};
  EXCEPINFO exception{};
  status = global_->InvokeEx(id, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, &exception, nullptr);
  ClearException(exception);
  return status;
}

// A node keeps one object while it is in elements_, so a script that looks up the same element
// twice gets the same object.
Com<EventTarget> ScriptContext::Wrap(Node* node) {
  if (!node || !view_) return {};
  auto found = elements_.find(node);
  if (found != elements_.end()) return found->second;
  return elements_.emplace(node, MakeElementObject(this, node)).first->second;
}

EventTarget* ScriptContext::Wrapped(const Node* node) const {
  auto found = elements_.find(node);
  return found == elements_.end() ? nullptr : found->second.get();
}

// Has to run while the nodes still exist. elements_ is keyed by address, and an entry left behind
// could be handed out for a new node at the same address.
void ScriptContext::RemovingSubtree(Node& root) {
  if (view_) view_->page.interaction().NodeRemoved(&root);
  ForEachNode(root, [&](Node& node) {
    if (auto found = elements_.find(&node); found != elements_.end()) {
      DetachElementObject(found->second.get());
      elements_.erase(found);
    }
    return true;
  });
}

void ScriptContext::DocumentChanged() {
  if (!view_) return;
  view_->page.Restyle();
  view_->surface.InvalidateAll();
  SchedulePaint(view_);
  // Read when the outermost Running ends, which then brings the layout up to date.
  layoutChanged_ = true;
}

void ScriptContext::TitleChanged(std::string title) {
  if (!view_) return;
  view_->page.SetTitle(title);
  if (HistoryEntry* entry = view_->loader.history.Current()) entry->title = title;
  wkeStringObject text{WideText(title)};
  Notify(view_, &Handlers::titleChanged, &text);
}

void ScriptContext::Console(int level, std::string_view message, unsigned line) {
  if (!view_) return;
  // The strings are locals, so the pointers given to the host are good only until this method
  // returns.
  wkeStringObject text{WideText(message)};
  wkeStringObject source{WideText(view_->page.url().Serialize())};
  wkeStringObject stack;
  Notify(view_, &Handlers::console, level, &text, &source, line, &stack);
}

void ScriptContext::RemoveRecordFunction(RecordFunction* function) { std::erase(recordFunctions_, function); }

// Runs the scripts in order and calls done after the last. The chain pauses at a script that must
// be fetched and ScriptFetched resumes it; if the context closes in between, Close drops the list
// and done never runs.
void ScriptContext::RunScripts(std::vector<Script> scripts, std::function<void(wkeWebView)> done) {
  scripts_ = std::move(scripts);
  nextScript_ = 0;
  afterScripts_ = std::move(done);
  ContinueScripts();
}

void ScriptContext::ContinueScripts() {
  Com<ScriptContext> keep(this);
  while (view_ && nextScript_ < scripts_.size()) {
    Script& script = scripts_[nextScript_];
    if (script.waiting) {
      Fetch(script);
      if (script.waiting) return;  // ScriptFetched goes on
    }
    // The text is copied and the index advanced before the run, because the script may close the
    // context, which clears scripts_ and leaves the reference dangling.
    std::wstring code = WideText(script.text);
    ++nextScript_;
    Run(code, Kind::Program);
  }
  if (!view_) return;
  scripts_.clear();
  // Moved out first, since done may close this context or start another list of scripts.
  std::function<void(wkeWebView)> done = std::move(afterScripts_);
  afterScripts_ = nullptr;
  if (done) done(view_);
}

// Starts loading an external script; a local one (or one that cannot be
// loaded) is done at once.
void ScriptContext::Fetch(Script& script) {
  const Url& source = script.source;
  const bool fromHttpPage = view_->page.url().IsHttp();
  if (source.IsHttp()) {
    LoadRequest request;
    request.url = source;
    request.referrer = fromHttpPage ? view_->page.url().WithoutFragment() : std::string();
    // The callback keeps the id and not the context: by the time the result arrives the view may
    // show another document, and the result is then dropped.
    unsigned id = id_;
    scriptFetch_ = StartFetch(view_, request, [id](wkeWebView view, FetchResult result) {
      if (view->script && view->script->id_ == id) view->script->ScriptFetched(std::move(result));
    });
    return;
  }
  script.waiting = false;
  // A script from a file is read only for a page that did not itself come over HTTP.
  if (source.scheme == "file" && !fromHttpPage) {
    FetchResult file = ReadFileUrl(source);
    if (file.ok) {
      script.text = DecodeWithCharset(file.body, DetectCharset(file.body, ""));
      return;
    }
  }
  Console(WKE_CONSOLE_ERROR, "The script could not be loaded: " + (source.valid ? source.Serialize() : "(no address)"));
}

void ScriptContext::ScriptFetched(FetchResult result) {
  if (nextScript_ >= scripts_.size() || !scripts_[nextScript_].waiting) return;
  Script& script = scripts_[nextScript_];
  // Cleared whether or not the load worked. After a failure the text stays empty, so the scripts
  // behind this one still run.
  script.waiting = false;
  if (result.ok && result.status >= 200 && result.status < 300)
    script.text = DecodeWithCharset(result.body, DetectCharset(result.body, result.contentType));
  else
    Console(WKE_CONSOLE_ERROR, "The script could not be loaded: " + script.source.Serialize());
  ContinueScripts();
}

// ---- The rest of the platform ----------------------------------------------

namespace {

// The context of the view's document, opened (with its callback) when missing.
ScriptContext* OpenContext(wkeWebView view) {
  if (view->script) return view->script;
  ScriptContext* context = ScriptContext::Open(view);
  if (!context) return nullptr;
  // Stored before the notification, so that a host calling wkeGlobalExec from the callback gets
  // this context and does not open a second one.
  view->script = context;
  Notify(view, &Handlers::didCreateScriptContext, static_cast<wkeWebFrameHandle>(&view->page),
         static_cast<void*>(context->es()), 0, 0);
  // The callback may have destroyed the view or closed its scripts, so the pointer is read again
  // from the view.
  return view->destroyed ? nullptr : view->script;
}

// Compares addresses only and never follows wanted, so the pointer may belong to a node that no
// longer exists.
bool Contains(Node& root, const Node* wanted) {
  return !ForEachNode(root, [&](Node& node) { return &node != wanted; });
}

}  // namespace

void StartScripts(wkeWebView view, std::function<void(wkeWebView)> done) {
  ScriptContext* context = OpenContext(view);
  if (!context) {
    // Without a script engine the page still goes on: done runs at once, unless the host destroyed
    // the view in the callback.
    if (!view->destroyed) done(view);
    return;
  }
  // The scripts as the parser left them: what they do to the tree does not
  // change which of them run.
  std::vector<ScriptContext::Script> scripts;
  ForEachNode(*view->page.document(), [&](Node& node) {
    if (!node.IsElement("script") || !IsScriptType(node)) return true;
    if (const std::string* src = node.Attribute("src"))
      scripts.push_back({"", ResolveUrl(view->page.baseUrl(), *src), true});
    else
      scripts.push_back({node.TextContent(), Url{}, false});
    return true;
  });
  Com<ScriptContext>(context)->RunScripts(std::move(scripts), std::move(done));
}

void FireLoadEvent(wkeWebView view) {
  if (view->script) Com<ScriptContext>(view->script)->Dispatch(nullptr, "load", 0);
}

bool FireDomEvent(wkeWebView view, const Node* target, std::string_view type, unsigned keyCode) {
  ScriptContext* context = view->script;
  // The answer is true when there is nothing to send the event to. Contains comes before any use
  // of target, which may have left the tree since the caller took it.
  if (!context || !target || !Contains(*view->page.document(), target)) return true;
  Com<ScriptContext> keep(context);
  return context->Dispatch(const_cast<Node*>(target), type, keyCode);
}

void CloseScripts(wkeWebView view) {
  ScriptContext* context = view->script;
  if (!context) return;
  context->Close();
  // Close runs a host callback that may itself have called CloseScripts. The view's reference was
  // given back there in that case and must not be released again.
  if (view->script == context) {
    view->script = nullptr;
    context->Release();
  }
}

// Balances the CoInitializeEx in Open, so it belongs on the same thread and after the contexts
// have closed, as they hold COM objects. With the flag cleared, a later Open initializes COM
// again.
void ReleaseScripting() {
  ScriptState& state = State();
  if (state.comInitialized) CoUninitialize();
  state.comInitialized = false;
}

}  // namespace standin

using namespace standin;

namespace {

// Opens the context if need be, runs the code and converts its value. The result 0 means undefined
// as well as a missing engine or a failed script, so callers cannot tell these apart.
jsValue RunInView(wkeWebView view, std::wstring_view code, ScriptContext::Kind kind) {
  if (!view || view->destroyed) return 0;
  ViewFrame frame(view);
  ScriptContext* context = OpenContext(view);
  if (!context) return 0;
  // The script may close its own page; the reference keeps the context usable for ToJs, which then
  // returns 0 for anything that needs a handle.
  Com<ScriptContext> keep(context);
  Variant result;
  if (!context->Run(code, kind, result.Out())) return 0;
  return context->ToJs(result.v);
}

// The main frame's handle is the address of the view's page, and null stands for it too.
bool IsMainFrame(wkeWebView view, wkeWebFrameHandle frame) { return !frame || frame == &view->page; }

}  // namespace

void wkeJsBindFunction(const char* name, jsNativeFunction fn, void* param, unsigned) {
  if (!name || !*name || !fn) return;
  std::wstring wide = WideText(name);
  std::vector<Binding>& bindings = State().bindings;
  // A name is bound once: binding it again replaces both the function and its param, here and in
  // the open contexts below.
  auto found = std::find_if(bindings.begin(), bindings.end(), [&](const Binding& b) { return b.name == wide; });
  if (found != bindings.end())
    *found = {wide, fn, param};
  else
    bindings.push_back({wide, fn, param});
  for (ScriptContext* context : ScriptContext::All())
    context->SetGlobal(wide, DispatchVariant(MakeNativeFunction(context, fn, param).get()).v);
}

jsValue jsUndefined() { return 0; }

jsValue jsFunction(jsExecState es, jsData* data) {
  if (!data) return 0;
  ScriptContext* context = ScriptContext::Find(es);
  if (!context) {
    // The record was handed over all the same: give it back at once.
    if (data->finalize) data->finalize(data);
    return 0;
  }
  // From here on the record belongs to the function object, and Shutdown finalizes those still
  // left.
  Com<IDispatch> function = MakeRecordFunction(context, data);
  return context->ToJs(DispatchVariant(function.get()).v);
}

jsData* jsGetData(jsExecState es, jsValue object) {
  ScriptContext* context = ScriptContext::Find(es);
  if (!context) return nullptr;
  Variant value = context->FromJs(object);
  IDispatch* dispatch = VariantObject(value.v);
  return dispatch ? RecordOf(dispatch) : nullptr;
}

void jsSetGlobal(jsExecState es, const utf8* prop, jsValue value) {
  ScriptContext* context = ScriptContext::Find(es);
  if (!context || !prop || !*prop) return;
  // The value should come from the same context: a handle of another one sets the global to
  // undefined.
  context->SetGlobal(WideText(prop), context->FromJs(value).v);
}

// The script is a function body: "return 1 + 2" gives 3, while "1 + 2" alone gives undefined. Its
// var declarations stay local.
jsValue wkeRunJSW(wkeWebView view, const wchar_t* script) {
  if (!script) return 0;
  return RunInView(view, script, ScriptContext::Kind::FunctionBody);
}

jsValue wkeRunJS(wkeWebView view, const utf8* script) {
  if (!script) return 0;
  return RunInView(view, WideText(script), ScriptContext::Kind::FunctionBody);
}

jsValue wkeRunJsByFrame(wkeWebView view, wkeWebFrameHandle frame, const utf8* script, bool isInClosure) {
  // A handle of any other frame gives 0 and nothing runs.
  if (!view || !script || !IsMainFrame(view, frame)) return 0;
  return RunInView(view, WideText(script),
                   isInClosure ? ScriptContext::Kind::FunctionBody : ScriptContext::Kind::Eval);
}

// Opens the context when the document has none yet, so the host's creation callback may run inside
// this call.
jsExecState wkeGlobalExec(wkeWebView view) {
  if (!view || view->destroyed) return nullptr;
  ViewFrame frame(view);
  ScriptContext* context = OpenContext(view);
  return context ? context->es() : nullptr;
}

jsExecState wkeGetGlobalExecByFrame(wkeWebView view, wkeWebFrameHandle frame) {
  if (!view || !IsMainFrame(view, frame)) return nullptr;
  return wkeGlobalExec(view);
}

void wkeWebFrameGetMainWorldScriptContext(wkeWebView view, wkeWebFrameHandle frame, void* contextOut) {
  // Any other call writes the output, with null for a missing view or a foreign frame.
  if (!contextOut) return;
  *static_cast<jsExecState*>(contextOut) = view && IsMainFrame(view, frame) ? wkeGlobalExec(view) : nullptr;
}
