// Script contexts: one JScript engine per document, the site it reports to,
// the prelude, the value table behind script values, running code and
// calling functions, and uncaught errors.
#include "platform/script/script_context.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "platform/engine.h"
#include "platform/script/node_object.h"
#include "platform/script/objects.h"
#include "platform/script/prelude.h"
#include "platform/script/watchdog.h"
#include "platform/text.h"

namespace standin {
namespace {

// The script engines: JScript 9 where it is registered (Windows), else the
// classic JScript in its ES5 mode (Wine).
constexpr CLSID kJScript9 = {0x16d51579, 0xa30b, 0x4c8b, {0xa2, 0x76, 0x0f, 0xf4, 0xdc, 0x41, 0xe7, 0x55}};
constexpr CLSID kJScript = {0xf414c260, 0x6ac0, 0x11cf, {0xb6, 0xd1, 0x00, 0xaa, 0x00, 0xbb, 0xbb, 0x58}};
constexpr int kEs5Version = 0x502;  // the ES5 language in the browser's flavour

// A script that runs this long of its own time is stopped, as browsers stop one.
constexpr std::chrono::seconds kScriptTimeLimit{10};
constexpr std::string_view kScriptStopped = "A script on this page ran too long and was stopped.";

// Script value tags (see script_context.h).
constexpr jsValue kTagShift = 56;
enum : jsValue { kTagNull = 1, kTagBool = 2, kTagInt = 3, kTagHandle = 4 };
constexpr jsValue kContextMask = 0xFFFFFF;

constexpr jsValue Tagged(jsValue tag, jsValue payload) { return (tag << kTagShift) | payload; }

// A function bound by wkeJsBindFunction: a global of every context.
struct Binding {
  std::wstring name;
  jsNativeFunction function;
  void* param;
};

// A script engine between documents: reset, with no site and no named
// items, ready for the next document's context.
struct IdleEngine {
  Com<IActiveScript> engine;
  Com<IActiveScriptParse> parser;
};

// Engines kept for reuse: a view shows one document at a time, so one idle
// engine serves it; a few more cover documents that overlap (a script still
// running in the old one while the new one starts).
constexpr size_t kIdleEngines = 4;

struct ScriptState {
  std::map<unsigned, ScriptContext*> contexts;  // the open ones
  unsigned nextId = 1;
  std::vector<Binding> bindings;
  std::vector<IdleEngine> idleEngines;
  bool comInitialized = false;  // ours to undo at wkeFinalize
  int running = 0;              // scripts running now, in every context
  std::vector<ScriptContext*> runningIn;  // their contexts, the innermost last
  std::unique_ptr<Watchdog> watchdog;     // made with the first script, ended at wkeFinalize

  // A process that ends without wkeFinalize ends the watchdog's thread
  // itself; joining it as the module goes would wait for good.
  ~ScriptState() { static_cast<void>(watchdog.release()); }
};

ScriptState& State() {
  static ScriptState state;
  return state;
}

Watchdog& ScriptWatchdog() {
  std::unique_ptr<Watchdog>& watchdog = State().watchdog;
  if (!watchdog) watchdog = std::make_unique<Watchdog>(kScriptTimeLimit);
  return *watchdog;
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
      case 0x2028: literal += L"\\u2028"; break;
      case 0x2029: literal += L"\\u2029"; break;
      default: literal += c;
    }
  }
  return literal + L"\"";
}

}  // namespace

// ---- The site ------------------------------------------------------------

HRESULT ScriptContext::Site::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IActiveScriptSite) {
    *object = static_cast<IActiveScriptSite*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// The site's references are its context's.
ULONG ScriptContext::Site::AddRef() {
  context_->AddRef();
  return 2;
}

ULONG ScriptContext::Site::Release() {
  context_->Release();
  return 1;
}

HRESULT ScriptContext::Site::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) {
  if (info) *info = nullptr;
  if (item) *item = nullptr;
  if (!name || std::wstring_view(name) != L"window" || !context_->window_) return TYPE_E_ELEMENTNOTFOUND;
  if ((mask & SCRIPTINFO_IUNKNOWN) && item) {
    *item = static_cast<IDispatchEx*>(context_->window_.get());
    (*item)->AddRef();
  }
  return S_OK;
}

// A syntax or run-time error: reported, and the page goes on.
HRESULT ScriptContext::Site::OnScriptError(IActiveScriptError* error) {
  if (!error) return S_OK;
  EXCEPINFO exception{};
  error->GetExceptionInfo(&exception);
  DWORD sourceContext = 0;
  ULONG line = 0;
  LONG column = 0;
  error->GetSourcePosition(&sourceContext, &line, &column);
  std::string message = Utf8(exception.bstrDescription);
  ClearException(exception);
  context_->errorReported_ = true;
  context_->ReportError(message.empty() ? std::string("Script error") : message, line + 1);
  return S_OK;
}

// ---- The context ---------------------------------------------------------

// The outermost script arms the watchdog with its engine (held until it is
// disarmed); a script run while another waits on the program counts its own
// time again until it returns.
ScriptContext::Running::Running(ScriptContext* context) : context_(context) {
  if (State().running == 0) {
    ScriptWatchdog().Arm([engine = context->engine_] {
      EXCEPINFO exception{};
      return engine && SUCCEEDED(engine->InterruptScriptThread(SCRIPTTHREADID_ALL, &exception, 0));
    });
  } else if (ScriptWatchdog().paused()) {
    resumed_ = true;
    ScriptWatchdog().Resume();
  }
  ++context_->running_;
  ++State().running;
  State().runningIn.push_back(context);
}

ScriptContext::Running::~Running() {
  --State().running;
  State().runningIn.pop_back();
  if (State().running == 0) {
    if (ScriptWatchdog().Disarm()) context_->Console(WKE_CONSOLE_ERROR, kScriptStopped);
  } else if (resumed_) {
    ScriptWatchdog().Pause();
  }
  if (--context_->running_ != 0) return;
  if (!context_->host_) {
    context_->Shutdown();  // it closed while the script ran
    return;
  }
  if (context_->layoutChanged_) {
    context_->layoutChanged_ = false;
    context_->page_->EnsureLayout();
  }
  if (context_->detached_.size() > 2 * context_->detachedAfterSweep_ + 64) context_->SweepDetached();
  context_->ReportTitle();  // it reaches the program, which may close the context
  context_->CollectValuesSoon();
}

bool ScriptContext::AnyRunning() { return State().running > 0; }

ScriptContext::WaitingOnProgram::WaitingOnProgram() { ScriptWatchdog().Pause(); }

ScriptContext::WaitingOnProgram::~WaitingOnProgram() { ScriptWatchdog().Resume(); }

ScriptContext* ScriptContext::Current() { return State().runningIn.empty() ? nullptr : State().runningIn.back(); }

ScriptContext::ScriptContext(DocumentHost& host, Page& page, unsigned id) : id_(id), host_(&host), page_(&page) {}

ScriptContext::~ScriptContext() = default;

Com<ScriptContext> ScriptContext::Open(DocumentHost& host, Page& page) {
  ScriptState& state = State();
  if (!state.comInitialized) {
    HRESULT status = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    state.comInitialized = status == S_OK || status == S_FALSE;
  }
  Com<ScriptContext> context = MakeCounted<ScriptContext>(host, page, state.nextId++);
  if (!context->Start()) {
    context->host_ = nullptr;
    context->Shutdown();
    return {};
  }
  state.contexts[context->id_] = context.get();
  for (const Binding& binding : state.bindings)
    context->SetGlobal(binding.name,
                       DispatchVariant(MakeNativeFunction(context.get(), binding.function, binding.param).get()).v);
  return context;
}

bool ScriptContext::Start() {
  // A reset engine keeps what it made for itself (its value stack, its
  // heaps) and makes only a new global object for the new document, so
  // documents come and go without the engine growing.
  std::vector<IdleEngine>& idle = State().idleEngines;
  if (!idle.empty()) {
    IdleEngine reused = std::move(idle.back());
    idle.pop_back();
    if (SUCCEEDED(reused.engine->SetScriptSite(&site_))) {
      engine_ = std::move(reused.engine);
      parser_ = std::move(reused.parser);
    } else {
      reused.engine->Close();
    }
  }
  if (!engine_) {
    if (FAILED(CoCreateInstance(kJScript9, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript,
                                reinterpret_cast<void**>(engine_.Out()))) &&
        FAILED(CoCreateInstance(kJScript, nullptr, CLSCTX_INPROC_SERVER, IID_IActiveScript,
                                reinterpret_cast<void**>(engine_.Out()))))
      return false;
    Com<IActiveScriptProperty> properties;
    if (SUCCEEDED(
            engine_->QueryInterface(__uuidof(IActiveScriptProperty), reinterpret_cast<void**>(properties.Out())))) {
      Variant version = IntVariant(kEs5Version);
      properties->SetProperty(SCRIPTPROP_INVOKEVERSIONING, nullptr, &version.v);  // JScript 9 has no need of it
    }
    if (FAILED(engine_->QueryInterface(__uuidof(IActiveScriptParse32), reinterpret_cast<void**>(parser_.Out()))) ||
        FAILED(engine_->SetScriptSite(&site_)) || FAILED(parser_->InitNew()))
      return false;
  }
  engine_->QueryInterface(__uuidof(IActiveScriptParseProcedure2_32), reinterpret_cast<void**>(procedureParser_.Out()));
  window_ = MakeWindowObject(this);
  documentObject_ = Wrap(page_->document());
  if (FAILED(engine_->AddNamedItem(L"window", SCRIPTITEM_ISVISIBLE | SCRIPTITEM_GLOBALMEMBERS)) ||
      FAILED(engine_->SetScriptState(SCRIPTSTATE_CONNECTED)))
    return false;
  Com<IDispatch> global;
  if (FAILED(engine_->GetScriptDispatch(nullptr, global.Out())) || !global ||
      FAILED(global->QueryInterface(__uuidof(IDispatchEx), reinterpret_cast<void**>(global_.Out()))))
    return false;
  return RunPrelude();
}

bool ScriptContext::RunPrelude() {
  // A reset engine has run the prelude it keeps with this document's globals
  // already; a new one is given it first.
  Variant prelude = PropertyOf(global_.get(), kPreludeName);
  if (!VariantObject(prelude.v)) {
    EXCEPINFO exception{};
    HRESULT status = parser_->ParseScriptText(kPrelude, nullptr, nullptr, nullptr, 0, 0,
                                              SCRIPTTEXT_ISVISIBLE | SCRIPTTEXT_ISPERSISTENT, nullptr, &exception);
    ClearException(exception);
    if (FAILED(status)) return false;
    prelude = PropertyOf(global_.get(), kPreludeName);
  }
  Com<HostObject> helper = MakePreludeHost(this);
  Variant helpers;
  const Variant argument = DispatchVariant(helper.get());
  if (!Call(VariantObject(prelude.v), nullptr, std::span(&argument, 1), helpers.Out())) return false;
  SetGlobal(kPreludeName, Variant().v);  // the page does not see it
  methodFactory_ = Com<IDispatch>(VariantObject(PropertyOf(VariantObject(helpers.v), L"method").v));
  functionTest_ = Com<IDispatch>(VariantObject(PropertyOf(VariantObject(helpers.v), L"isFunction").v));
  inherited_ = Com<IDispatch>(VariantObject(PropertyOf(VariantObject(helpers.v), L"inherited").v));
  return methodFactory_ && functionTest_ && inherited_;
}

void ScriptContext::Shutdown() {
  timers_.Clear();
  // The engine is reset for the next document (its site, named items and
  // global object go), or closed when it cannot be or enough wait already.
  if (engine_) {
    std::vector<IdleEngine>& idle = State().idleEngines;
    if (idle.size() < kIdleEngines && SUCCEEDED(engine_->SetScriptState(SCRIPTSTATE_UNINITIALIZED)))
      idle.push_back(IdleEngine{engine_, parser_});
    else
      engine_->Close();
  }
  for (auto& [node, wrapper] : wrappers_) wrapper->Detach();
  wrappers_.clear();
  detached_.clear();
  if (window_) window_->DropListeners();
  values_.clear();
  procedures_.clear();
  procedureParser_ = {};
  methodFactory_ = {};
  functionTest_ = {};
  inherited_ = {};
  global_ = {};
  parser_ = {};
  engine_ = {};
  window_ = {};
  documentObject_ = {};
  // What is left of the jsFunction objects is finalized now, each once.
  std::vector<RecordFunction*> functions = recordFunctions_;
  for (RecordFunction* function : functions) FinalizeRecord(function);
}

void ScriptContext::Unload() {
  if (!host_ || closing_) return;
  Com<ScriptContext> keep(this);
  FireSimple(window_.get(), "beforeunload", false, true);
  if (host_) FireSimple(window_.get(), "unload");
}

void ScriptContext::Close() {
  if (!host_ || closing_) return;
  closing_ = true;
  Com<ScriptContext> keep(this);
  host_->ContextReleasing(es());
  State().contexts.erase(id_);
  host_ = nullptr;
  timers_.Clear();
  scripts_.clear();
  scriptFetch_.reset();
  insertedFetches_.clear();
  afterScripts_ = nullptr;
  std::set<HostObject*> requests;
  requests.swap(requests_);
  for (HostObject* request : requests) AbortRequest(request);
  currentScript_ = writeAfter_ = nullptr;
  scrolledBoxes_.clear();
  for (auto& [node, wrapper] : wrappers_) wrapper->Detach();
  wrappers_.clear();
  if (running_ == 0) Shutdown();
}

ScriptContext* ScriptContext::Find(jsExecState es) {
  auto found = State().contexts.find(static_cast<unsigned>(reinterpret_cast<uintptr_t>(es)));
  return found == State().contexts.end() ? nullptr : found->second;
}

void ScriptContext::Bind(std::wstring name, jsNativeFunction function, void* param) {
  std::vector<Binding>& bindings = State().bindings;
  auto found = std::find_if(bindings.begin(), bindings.end(), [&](const Binding& b) { return b.name == name; });
  if (found != bindings.end())
    *found = {name, function, param};
  else
    bindings.push_back({name, function, param});
  std::vector<ScriptContext*> open;
  for (auto& [id, context] : State().contexts) open.push_back(context);
  for (ScriptContext* context : open)
    context->SetGlobal(name, DispatchVariant(MakeNativeFunction(context, function, param).get()).v);
}

void ScriptContext::ReleaseThread() {
  ScriptState& state = State();
  state.watchdog.reset();
  for (IdleEngine& idle : state.idleEngines) idle.engine->Close();
  state.idleEngines.clear();
  if (state.comInitialized) CoUninitialize();
  state.comInitialized = false;
}

Node* ScriptContext::document() const { return host_ ? page_->document() : nullptr; }

Node* ScriptContext::FirstElement(std::string_view tag) const {
  Node* root = document();
  return root ? FindFirstElement(*root, tag) : nullptr;
}

bool ScriptContext::Run(std::wstring_view code, CodeKind kind, VARIANT* result, unsigned line) {
  if (!parser_ || !host_) return false;
  Running running(this);
  if (kind == CodeKind::FunctionBody) {
    Com<IDispatch> function = Procedure(code, nullptr, line);
    return function && Call(function.get(), nullptr, {}, result);
  }
  std::wstring text;
  switch (kind) {
    case CodeKind::Program:
    case CodeKind::Expression: text = code; break;
    case CodeKind::Eval: text = L"eval(" + StringLiteral(code) + L")"; break;
    case CodeKind::FunctionBody: break;
  }
  EXCEPINFO exception{};
  Variant value;
  const bool outerReported = std::exchange(errorReported_, false);  // a script may run inside another
  // Errors count lines from 0.
  HRESULT status = parser_->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, 0, line - 1,
                                            kind == CodeKind::Program ? SCRIPTTEXT_ISVISIBLE : SCRIPTTEXT_ISEXPRESSION,
                                            kind == CodeKind::Program ? nullptr : value.Out(), &exception);
  bool succeeded = Finish(status, exception, value, result);
  errorReported_ = outerReported;
  return succeeded;
}

// Compiled once and called as often as asked: the program's scripts and a
// page's handler attributes come again and again, and the engine keeps what
// it compiles from an expression for as long as it lives, so compiling each
// time would grow it with every call.
Com<IDispatch> ScriptContext::Procedure(std::wstring_view body, const wchar_t* parameters, unsigned line) {
  std::wstring_view names = parameters ? parameters : L"";
  for (auto cached = procedures_.begin(); cached != procedures_.end(); ++cached)
    if (cached->body == body && cached->parameters == names && cached->line == line) {
      Com<IDispatch> function = cached->function;
      std::rotate(cached, cached + 1, procedures_.end());  // the most recent last
      return function;
    }
  if (!procedureParser_) return {};
  Com<IDispatch> function;
  const bool outerReported = std::exchange(errorReported_, false);
  std::wstring text(body);
  HRESULT status = procedureParser_->ParseProcedureText(text.c_str(), parameters, nullptr, nullptr, nullptr, nullptr,
                                                        0, line - 1, 0, function.Out());
  if (FAILED(status) || !function) {
    EXCEPINFO exception{};
    Variant none;
    Finish(FAILED(status) ? status : E_FAIL, exception, none, nullptr);
    errorReported_ = outerReported;
    return {};
  }
  errorReported_ = outerReported;
  if (procedures_.size() >= kCachedProcedures) procedures_.erase(procedures_.begin());
  procedures_.push_back(CachedProcedure{std::move(text), std::wstring(names), line, function});
  return function;
}

bool ScriptContext::Call(IDispatch* function, IDispatch* self, std::span<const Variant> args, VARIANT* result) {
  if (!function || !engine_ || !host_) return false;
  Running running(this);
  // Named arguments come first, then the positional ones last to first.
  std::vector<VARIANT> words(args.size() + 1);
  words[0].vt = VT_DISPATCH;
  words[0].pdispVal = self;
  for (size_t i = 0; i < args.size(); ++i) words[args.size() - i] = args[i].v;
  DISPID thisId = DISPID_THIS;
  DISPPARAMS withThis{words.data(), &thisId, static_cast<UINT>(words.size()), 1};
  DISPPARAMS plain{words.data() + 1, nullptr, static_cast<UINT>(args.size()), 0};
  EXCEPINFO exception{};
  Variant value;
  const bool outerReported = std::exchange(errorReported_, false);  // a script may run inside another
  Com<IDispatchEx> functionEx;
  HRESULT status;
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

bool ScriptContext::CallBuiltIn(std::wstring_view object, std::wstring_view name, std::span<const Variant> args,
                                VARIANT* result) {
  if (!global_) return false;
  Variant owner = PropertyOf(global_.get(), object);
  Variant function = PropertyOf(VariantObject(owner.v), name);
  return Call(VariantObject(function.v), VariantObject(owner.v), args, result);
}

bool ScriptContext::Finish(HRESULT status, EXCEPINFO& exception, Variant& value, VARIANT* result) {
  if (SUCCEEDED(status)) {
    value.MoveTo(result);
    return true;
  }
  if (!errorReported_) {
    std::string message = Utf8(exception.bstrDescription);
    if (message.empty()) {
      char code[40];
      std::snprintf(code, sizeof code, "Script error 0x%08lX", static_cast<unsigned long>(status));
      message = code;
    }
    errorReported_ = true;
    ReportError(message, 0);
  }
  ClearException(exception);
  return false;
}

void ScriptContext::ReportError(const std::string& message, unsigned line) {
  // The error of a script the watchdog stopped is reported as that, once,
  // when the script has returned.
  if (!host_ || ScriptWatchdog().interrupted()) return;
  // window.onerror(message, source, line, column, error); true keeps it
  // from the console. An error inside it is only reported.
  Variant handler = window_->HandlerValue("error");
  if (IDispatch* function = VariantObject(handler.v); function && !inErrorHandler_) {
    inErrorHandler_ = true;
    const Variant args[] = {TextVariant(message), TextVariant(currentSource_.empty() ? page_->url().Serialize() : currentSource_),
                            IntVariant(static_cast<int>(line)), IntVariant(0), NullVariant()};
    Variant answer;
    const bool outerReported = std::exchange(errorReported_, false);
    bool called = Call(function, window_.get(), args, answer.Out());
    errorReported_ = outerReported;
    inErrorHandler_ = false;
    if (called && answer.v.vt == VT_BOOL && answer.v.boolVal) return;
  }
  Console(WKE_CONSOLE_ERROR, message, line);
}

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
        if (real >= -2147483648.0 && real <= 2147483647.0 && real == static_cast<int32_t>(real) &&
            !(real == 0 && std::signbit(real)))
          return Tagged(kTagInt, static_cast<uint32_t>(static_cast<int32_t>(real)));
      }
      break;
    }
    default: break;
  }
  if (!engine_ || nextSerial_ == UINT32_MAX) return 0;
  values_.push_back(HeldValue{nextSerial_, Variant(value)});
  CollectValuesSoon();
  return Tagged(kTagHandle, (jsValue(id_) & kContextMask) << 32 | nextSerial_++);
}

ScriptContext::ValueScope::~ValueScope() {
  if (context_.values_.size() > mark_) context_.values_.erase(context_.values_.begin() + long(mark_), context_.values_.end());
}

void ScriptContext::CollectValuesSoon() {
  if (collectPosted_ || values_.empty()) return;
  collectPosted_ = true;
  PostTask([id = id_] {
    ScriptContext* context = Find(reinterpret_cast<jsExecState>(static_cast<uintptr_t>(id)));
    if (!context) return;
    context->collectPosted_ = false;
    // A script running now (a dialog's loop inside it) may have been started
    // by a caller still holding values: they go once it has returned.
    if (context->running_ == 0) context->values_.clear();
  });
}

Variant ScriptContext::FromJs(jsValue value) const {
  jsValue tag = static_cast<uint64_t>(value) >> kTagShift;
  uint32_t low = static_cast<uint32_t>(value);
  switch (tag) {
    case kTagNull: return NullVariant();
    case kTagBool: return BoolVariant(low != 0);
    case kTagInt: return IntVariant(static_cast<int32_t>(low));
    case kTagHandle:
      if (((value >> 32) & kContextMask) == (jsValue(id_) & kContextMask)) {
        auto found = std::lower_bound(values_.begin(), values_.end(), low,
                                      [](const HeldValue& held, uint32_t serial) { return held.serial < serial; });
        if (found != values_.end() && found->serial == low) return found->value;
      }
      return Variant();
    default: return Variant();
  }
}

HRESULT ScriptContext::SetGlobal(std::wstring_view name, const VARIANT& value) {
  if (!global_) return E_UNEXPECTED;
  DISPID id = DISPID_UNKNOWN;
  HRESULT status = global_->GetDispID(MakeBstr(name).get(), fdexNameEnsure | fdexNameCaseSensitive, &id);
  if (FAILED(status)) return status;
  VARIANT argument = value;
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{&argument, &putId, 1, 1};
  EXCEPINFO exception{};
  status = global_->InvokeEx(id, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, &exception, nullptr);
  ClearException(exception);
  return status;
}

bool ScriptContext::IsFunction(IDispatch* object) {
  Variant answer;
  const Variant argument = DispatchVariant(object);
  return functionTest_ && Call(functionTest_.get(), nullptr, std::span(&argument, 1), answer.Out()) &&
         VariantTruth(answer.v);
}

bool ScriptContext::FindInherited(const wchar_t* chain, std::wstring_view name, bool setter) {
  const Variant args[] = {TextVariant(Utf8(chain)), TextVariant(Utf8(name)), TextVariant(setter ? "setter" : "has")};
  Variant answer;
  return inherited_ && Call(inherited_.get(), nullptr, args, answer.Out()) && VariantTruth(answer.v);
}

Variant ScriptContext::Inherited(const wchar_t* chain, std::wstring_view name, IDispatch* self, const VARIANT* value) {
  const Variant args[] = {TextVariant(Utf8(chain)), TextVariant(Utf8(name)), TextVariant(value ? "set" : "get"),
                          DispatchVariant(self), value ? Variant(*value) : Variant()};
  Variant answer;
  if (inherited_) Call(inherited_.get(), nullptr, args, answer.Out());
  return answer;
}

Variant ScriptContext::MethodFunction(IDispatch* invoker, const std::string& text) {
  Variant function;
  const Variant args[] = {DispatchVariant(invoker), TextVariant(text)};
  if (methodFactory_) Call(methodFactory_.get(), nullptr, args, function.Out());
  return function;
}

bool ScriptContext::CompileHandler(const std::string& code, VARIANT* function) {
  Com<IDispatch> compiled = Procedure(Wide(code), L"event", 1);
  if (!compiled) return false;
  DispatchVariant(compiled.get()).MoveTo(function);
  return true;
}

void ScriptContext::TitleChanged(std::string title) {
  if (!host_) return;
  page_->SetTitle(std::move(title));
  titleChanged_ = true;
  if (running_ == 0) ReportTitle();
}

void ScriptContext::ReportTitle() {
  if (!titleChanged_ || !host_) return;
  titleChanged_ = false;
  host_->ScriptSetTitle(page_->title());
}

void ScriptContext::Console(int level, std::string_view message, unsigned line) {
  if (host_) host_->Console(level, message, currentSource_.empty() ? page_->url().Serialize() : currentSource_, line);
}

void ScriptContext::RemoveRecordFunction(RecordFunction* function) { std::erase(recordFunctions_, function); }

}  // namespace standin
