// A view's scripting, and the engine's script functions that no view names.
#include "platform/script/script.h"

#include "platform/script/event_object.h"
#include "platform/script/node_object.h"
#include "platform/script/objects.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

// Connects one view's page to its script context: it opens the context on first need, runs the
// page's scripts, and turns view happenings such as input, scrolling and history moves into script
// events. Scripting holds the context in context_. Start, GlobalExec, Run and RunJavascriptUrl
// open it when missing, whereas the event methods do nothing without one. A script may close the
// view while it runs, so methods that dispatch take their own reference first and ask for the host
// again between steps. The free functions at the end find the context from an engine state
// instead.
bool Contains(Node& root, const Node* wanted) {
  // wanted is compared by address and not read, so a pointer to a node that has left the tree is
  // simply not found.
  return !ForEachNode(root, [&](Node& node) { return &node != wanted; });
}

}  // namespace

Scripting::Scripting(DocumentHost& host, Page& page) : host_(host), page_(page) {}

Scripting::~Scripting() { *self_ = nullptr; }

// The context of the document, opened (with its callback) when missing.
ScriptContext* Scripting::Open() {
  if (context_) return context_.get();
  Com<ScriptContext> context = ScriptContext::Open(host_, page_);
  if (!context) return nullptr;
  // Stored before the callback runs, so a callback that needs the context gets this one through
  // Open() and does not create a second.
  context_ = context;
  host_.ContextCreated(context->es());
  // The callback may have ended the host, in which case callers must not go on with the context.
  return host_.Gone() ? nullptr : context_.get();
}

void Scripting::Start(std::function<void()> done) {
  ScriptContext* context = Open();
  if (!context) {
    // Without a context there are no scripts to wait for, so done runs at once and loading can
    // continue. With the host gone it is not called.
    if (!host_.Gone()) done();
    return;
  }
  // The temporary Com holds a reference until the call returns, even if a script drops context_
  // through Close().
  Com<ScriptContext>(context)->RunScripts(std::move(done));
}

void Scripting::FireLoadEvent() {
  if (!context_) return;
  Com<ScriptContext> keep = context_;
  keep->SetReadyState(ScriptContext::ReadyState::Complete);
  DomEvent load{.type = "load", .userGesture = false};
  // The host is checked after the ready state change, and the load event is left out if it has
  // gone by then.
  if (keep->host()) keep->Fire(nullptr, load);
}

// Returns what Fire returns. Without a context, or for a target outside the document, nothing is
// dispatched and the answer is true; focus and blur answer true as well.
bool Scripting::FireDomEvent(const Node* target, const DomEvent& event) {
  if (!context_ || !target || !Contains(*page_.document(), target)) return true;
  Com<ScriptContext> keep = context_;
  // Works on a copy so that a relatedTarget no longer in the document can be dropped without
  // touching the caller's event.
  DomEvent checked = event;
  if (checked.relatedTarget && !Contains(*page_.document(), checked.relatedTarget)) checked.relatedTarget = nullptr;
  // A counter and not a flag, so an event dispatched from inside another one does not end the
  // outer gesture when it finishes.
  if (event.userGesture) ++userGesture_;
  bool result;
  if (event.type == "focus" || event.type == "blur") {
    // FocusMoved takes the node losing focus first and the one gaining it second; each event fills
    // in one side.
    keep->FocusMoved(event.type == "blur" ? target : nullptr, event.type == "focus" ? target : nullptr, event.userGesture);
    result = true;
  } else {
    result = keep->Fire(const_cast<Node*>(target), checked);
  }
  if (event.userGesture) --userGesture_;
  return result;
}

void Scripting::PageScrolled() {
  if (context_) context_->PageScrolled();
}

void Scripting::BoxScrolled(const Node* box) {
  if (context_ && box) context_->BoxScrolled(const_cast<Node&>(*box));
}

void Scripting::ViewResized() {
  if (context_) context_->ViewResized();
}

void Scripting::FragmentChanged(const std::string& oldUrl, const std::string& newUrl) {
  if (!context_) return;
  Com<ScriptContext> keep = context_;
  Com<EventObject> hashchange = MakeCounted<EventObject>(keep.get(), "hashchange", false, false);
  hashchange->oldUrl = oldUrl;
  hashchange->newUrl = newUrl;
  hashchange->SetInfo(DomEvent{.type = "hashchange", .userGesture = false}, nullptr);
  keep->Dispatch(keep->window(), *hashchange);
}

void Scripting::HistoryTraversed(const std::string& oldUrl, const std::string& newUrl) {
  if (!context_) return;
  Com<ScriptContext> keep = context_;
  Com<EventObject> popstate = MakeCounted<EventObject>(keep.get(), "popstate", false, false);
  popstate->state = keep->HistoryStateValue();
  popstate->SetInfo(DomEvent{.type = "popstate", .userGesture = false}, nullptr);
  keep->Dispatch(keep->window(), *popstate);
  // hashchange too when only the fragment differs.
  Url before = ParseUrl(oldUrl), after = ParseUrl(newUrl);
  // The popstate handlers have run by now and may have closed the view, so the host is asked
  // again. Going from page#a to page#b fires both events; going to another page, or to an equal
  // fragment, fires popstate alone.
  if (keep->host() && before.WithoutFragment() == after.WithoutFragment() && before.fragment != after.fragment)
    FragmentChanged(oldUrl, newUrl);
}

void Scripting::RunJavascriptUrl(const Url& url) {
  ScriptContext* context = Open();
  if (context) Com<ScriptContext>(context)->RunJavascriptUrl(url);
}

void Scripting::Close() {
  Com<ScriptContext> context = context_;
  if (!context) return;
  // Unload comes first, while the context is still open.
  context->Unload();
  context->Close();
  // context_ is dropped only if it is still the context closed here, so one that replaced it in
  // the meantime is kept.
  if (context_.get() == context.get()) context_ = {};
}

jsExecState Scripting::GlobalExec() {
  ScriptContext* context = Open();
  return context ? context->es() : nullptr;
}

// Returns 0 both when no context can be opened and when the code fails to run.
jsValue Scripting::Run(std::wstring_view code, CodeKind kind) {
  Com<ScriptContext> context(Open());
  if (!context) return 0;
  Variant result;
  if (!context->Run(code, kind, result.Out())) return 0;
  return context->ToJs(result.v);
}

void BindFunction(const char* name, jsNativeFunction function, void* param) {
  if (!name || !*name || !function) return;
  ScriptContext::Bind(Wide(name), function, param);
}

jsValue MakeScriptFunction(jsExecState es, jsData* data) {
  if (!data) return 0;
  ScriptContext* context = ScriptContext::Find(es);
  if (!context) {
    // The record was handed over all the same: give it back at once.
    if (data->finalize) data->finalize(data);
    return 0;
  }
  Com<IDispatch> function = MakeRecordFunction(context, data);
  // DispatchVariant takes its own reference, which lasts until ToJs has returned.
  return context->ToJs(DispatchVariant(function.get()).v);
}

jsData* ScriptFunctionData(jsExecState es, jsValue object) {
  ScriptContext* context = ScriptContext::Find(es);
  if (!context) return nullptr;
  // value must stay alive while dispatch is used, because VariantObject returns a borrowed
  // pointer.
  Variant value = context->FromJs(object);
  IDispatch* dispatch = VariantObject(value.v);
  return dispatch ? RecordOf(dispatch) : nullptr;
}

void SetScriptGlobal(jsExecState es, const char* name, jsValue value) {
  ScriptContext* context = ScriptContext::Find(es);
  if (!context || !name || !*name) return;
  context->SetGlobal(Wide(name), context->FromJs(value).v);
}

void ReleaseScripting() { ScriptContext::ReleaseThread(); }

}  // namespace standin
