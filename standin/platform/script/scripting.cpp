// A view's scripting, and the engine's script functions that no view names.
#include "platform/script/script.h"

#include "core/ascii.h"
#include "platform/script/objects.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

bool IsScriptType(const Node& script) {
  const std::string* type = script.Attribute("type");
  if (!type) return true;
  std::string kind = AsciiLower(TrimAscii(*type));
  return kind.empty() || kind == "text/javascript" || kind == "application/javascript" ||
         kind == "text/jscript" || kind == "application/x-javascript";
}

bool Contains(Node& root, const Node* wanted) {
  return !ForEachNode(root, [&](Node& node) { return &node != wanted; });
}

}  // namespace

Scripting::Scripting(DocumentHost& host, Page& page) : host_(host), page_(page) {}

Scripting::~Scripting() = default;

// The context of the document, opened (with its callback) when missing.
ScriptContext* Scripting::Open() {
  if (context_) return context_.get();
  Com<ScriptContext> context = ScriptContext::Open(host_, page_);
  if (!context) return nullptr;
  context_ = context;
  host_.ContextCreated(context->es());
  return host_.Gone() ? nullptr : context_.get();
}

void Scripting::Start(std::function<void()> done) {
  ScriptContext* context = Open();
  if (!context) {
    if (!host_.Gone()) done();
    return;
  }
  // The scripts as the parser left them: what they do to the tree does not
  // change which of them run.
  std::vector<ScriptContext::Script> scripts;
  ForEachNode(*page_.document(), [&](Node& node) {
    if (!node.IsElement("script") || !IsScriptType(node)) return true;
    if (const std::string* src = node.Attribute("src"))
      scripts.push_back({"", ResolveUrl(page_.baseUrl(), *src), true});
    else
      scripts.push_back({node.TextContent(), Url{}, false});
    return true;
  });
  Com<ScriptContext>(context)->RunScripts(std::move(scripts), std::move(done));
}

void Scripting::FireLoadEvent() {
  if (context_) Com<ScriptContext>(context_)->Dispatch(nullptr, "load", 0);
}

bool Scripting::FireDomEvent(const Node* target, std::string_view type, unsigned keyCode) {
  if (!context_ || !target || !Contains(*page_.document(), target)) return true;
  Com<ScriptContext> keep = context_;
  return keep->Dispatch(const_cast<Node*>(target), type, keyCode);
}

void Scripting::Close() {
  Com<ScriptContext> context = context_;
  if (!context) return;
  context->Close();
  if (context_.get() == context.get()) context_ = {};
}

jsExecState Scripting::GlobalExec() {
  ScriptContext* context = Open();
  return context ? context->es() : nullptr;
}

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
  return context->ToJs(DispatchVariant(function.get()).v);
}

jsData* ScriptFunctionData(jsExecState es, jsValue object) {
  ScriptContext* context = ScriptContext::Find(es);
  if (!context) return nullptr;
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
