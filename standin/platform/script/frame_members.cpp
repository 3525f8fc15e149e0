// Frames as scripts see them: a frame element's contentWindow and
// contentDocument, the window's parent, top, frames and frameElement, and
// postMessage between windows. A window of another origin is reached only
// through a proxy that can be posted to and navigated, never read.
#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "core/ascii.h"
#include "platform/engine.h"
#include "platform/script/event_object.h"
#include "platform/script/node_object.h"
#include "platform/script/objects.h"
#include "platform/script/reflect.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

bool IsFrameElement(const Node& node) { return node.IsElement("iframe") || node.IsElement("frame"); }

bool SameOrigin(const ScriptContext& viewer, const ScriptContext& target) {
  return viewer.host() && target.host() && viewer.host()->Origin() == target.host()->Origin();
}

ScriptContext* ContextOf(Scripting* scripts) { return scripts ? scripts->Context() : nullptr; }

ScriptContext* ChildContext(ScriptContext& context, const Node* element) {
  return context.host() ? ContextOf(context.host()->ChildFrame(element)) : nullptr;
}

// The frame elements of the context's document, in tree order. Window
// members ask for them on every name a script looks up on window: the last
// context's list is kept until its tree changes.
const std::vector<Node*>& FrameElements(ScriptContext& context) {
  static struct {
    jsExecState es = nullptr;
    unsigned version = 0;
    std::vector<Node*> elements;
  } last;
  if (last.es == context.es() && last.version == context.treeVersion()) return last.elements;
  last.es = context.es();
  last.version = context.treeVersion();
  last.elements.clear();
  if (Node* document = context.document())
    CollectElements(*document, [](const Node& node) { return IsFrameElement(node); }, last.elements);
  return last.elements;
}

HRESULT ThrowCrossOrigin(ScriptContext& viewer, EXCEPINFO* exception) {
  std::string origin = viewer.host() ? viewer.host()->Origin() : std::string("null");
  return ThrowDomError(exception, "SecurityError",
                       "Blocked a frame with origin \"" + origin + "\" from accessing a cross-origin frame.");
}

// Another origin's window as a script of this context holds it: its frames
// and postMessage; setting its location navigates it; its document and
// everything else are not to be read.
// One proxy for each viewer and window while scripts hold it, so that the
// same window compares equal to itself.
class CrossOriginWindow : public TableObject<CrossOriginWindow> {
 public:
  CrossOriginWindow(ScriptContext* viewer, ScriptContext* target) : TableObject(viewer), target_(target) {
    Live()[Key(viewer, target)] = this;
  }
  ~CrossOriginWindow() override { Live().erase(Key(context_.get(), target_.get())); }
  static std::span<const TableEntry<CrossOriginWindow>> Table();

  static Com<CrossOriginWindow> For(ScriptContext* viewer, ScriptContext* target) {
    auto found = Live().find(Key(viewer, target));
    if (found != Live().end()) return Com<CrossOriginWindow>(found->second);
    return MakeCounted<CrossOriginWindow>(viewer, target);
  }

  HRESULT STDMETHODCALLTYPE InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, IServiceProvider* caller) override {
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    if (id == kDocument || (id == kLocation && !put) || (id >= kExpandoBase && id < kHandlerBase))
      return ThrowCrossOrigin(*context_, exception);
    return TableObject::InvokeEx(id, lcid, flags, params, result, exception, caller);
  }

 protected:
  std::string Text() override { return "[object Window]"; }

 private:
  using Pair = std::pair<ScriptContext*, ScriptContext*>;
  static Pair Key(ScriptContext* viewer, ScriptContext* target) { return {viewer, target}; }
  static std::map<Pair, CrossOriginWindow*>& Live() {
    static std::map<Pair, CrossOriginWindow*> live;
    return live;
  }

  static constexpr DISPID kDocument = 9, kLocation = 8;  // their places in the table, from 1
  Com<ScriptContext> target_;
};

std::span<const TableEntry<CrossOriginWindow>> CrossOriginWindow::Table() {
  using Entry = TableEntry<CrossOriginWindow>;
  static constexpr auto self = [](CrossOriginWindow& w) { return DispatchVariant(&w); };
  static constexpr Entry kTable[] = {
      {.name = L"window", .get = self},
      {.name = L"self", .get = self},
      {.name = L"frames", .get = self},
      {.name = L"parent", .get = [](CrossOriginWindow& w) { return ParentWindow(*w.context_, *w.target_); }},
      {.name = L"top", .get = [](CrossOriginWindow& w) { return TopWindow(*w.context_, *w.target_); }},
      {.name = L"length", .get = [](CrossOriginWindow& w) { return IntVariant(int(FrameElements(*w.target_).size())); }},
      {.name = L"closed", .get = [](CrossOriginWindow& w) { return BoolVariant(!w.target_->host()); }},
      {.name = L"location",
       .put = [](CrossOriginWindow& w, const VARIANT& value) { NavigateTo(*w.target_, VariantText(value), false); }},
      {.name = L"document"},
      {.name = L"postMessage",
       .call = [](CrossOriginWindow& w, const Args& args, Variant&, EXCEPINFO* exception) {
         return PostMessageTo(*w.context_, *w.target_, args, exception);
       }},
  };
  return kTable;
}

}  // namespace

Variant WindowFor(ScriptContext& viewer, ScriptContext* target) {
  if (!target || !target->window()) return NullVariant();
  if (SameOrigin(viewer, *target)) return DispatchVariant(target->window());
  return DispatchVariant(CrossOriginWindow::For(&viewer, target).get());
}

Variant ParentWindow(ScriptContext& viewer, ScriptContext& of) {
  ScriptContext* parent = of.host() ? ContextOf(of.host()->ParentFrame()) : nullptr;
  return WindowFor(viewer, parent ? parent : &of);
}

Variant TopWindow(ScriptContext& viewer, ScriptContext& of) {
  ScriptContext* top = &of;
  for (int depth = 0; depth <= 64 && top->host(); ++depth) {
    ScriptContext* parent = ContextOf(top->host()->ParentFrame());
    if (!parent) break;
    top = parent;
  }
  return WindowFor(viewer, top);
}

// The element that frames the context's document, for scripts of the same
// origin as the document it is in.
Variant FrameElementOf(ScriptContext& context) {
  if (!context.host()) return NullVariant();
  const Node* element = context.host()->FrameElement();
  ScriptContext* parent = ContextOf(context.host()->ParentFrame());
  if (!element || !parent || !SameOrigin(context, *parent)) return NullVariant();
  return NodeValue(*parent, const_cast<Node*>(element));
}

int FrameCount(ScriptContext& context) { return static_cast<int>(FrameElements(context).size()); }

int FrameIndex(ScriptContext& context, std::wstring_view member) {
  if (member.empty() || member.size() > 16) return -1;
  const bool number = std::all_of(member.begin(), member.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
  if (number && member.size() > 3) return -1;
  const std::vector<Node*>& elements = FrameElements(context);
  if (number) {
    int index = std::stoi(std::wstring(member));
    return index < static_cast<int>(elements.size()) ? index : -1;
  }
  const std::string name = Utf8(member);
  for (size_t i = 0; i < elements.size(); ++i) {
    const std::string* own = elements[i]->Attribute("name");
    if (own && *own == name) return static_cast<int>(i);
  }
  return -1;
}

Variant FrameWindowAt(ScriptContext& context, size_t index) {
  const std::vector<Node*>& elements = FrameElements(context);
  if (index >= elements.size()) return Variant();
  Node* element = elements[index];
  return WindowFor(context, ChildContext(context, element));
}

// targetOrigin "*" sends to any, "/" to the sender's own origin, else to
// that origin only; the event comes from the message loop, as in browsers.
HRESULT PostMessageTo(ScriptContext& sender, ScriptContext& target, const Args& args, EXCEPINFO* exception) {
  if (args.size() < 1) return ThrowScriptError(exception, "postMessage needs a message.");
  std::string wanted = args.size() > 1 ? args.Text(1) : std::string("/");
  const std::string senderOrigin = sender.host() ? sender.host()->Origin() : std::string("null");
  if (wanted != "*") {
    std::string origin = wanted == "/" ? senderOrigin : ParseUrl(wanted).Origin();
    if (wanted != "/" && !ParseUrl(wanted).valid)
      return ThrowDomError(exception, "SyntaxError", "Invalid target origin '" + wanted + "' in a call to 'postMessage'.");
    if (!target.host() || origin != target.host()->Origin()) return S_OK;
  }
  // The message travels as its JSON text, each side with objects of its own.
  Variant data(*args[0]);
  bool structured = data.v.vt == VT_DISPATCH;
  Variant text;
  if (structured && !sender.CallBuiltIn(L"JSON", L"stringify", std::span<const Variant>(&data, 1), text.Out()))
    return ThrowDomError(exception, "DataCloneError", "The message could not be cloned.");
  Com<ScriptContext> from(&sender), to(&target);
  PostTask([from, to, data = structured ? text : data, structured, senderOrigin] {
    if (!to->host() || !to->window()) return;
    Com<EventObject> event = MakeCounted<EventObject>(to.get(), "message", false, false);
    if (structured) to->CallBuiltIn(L"JSON", L"parse", std::span<const Variant>(&data, 1), event->data.Out());
    else event->data = data;
    event->origin = senderOrigin;
    event->source = from->host() ? WindowFor(*to, from.get()) : NullVariant();
    to->Dispatch(to->window(), *event);
  });
  return S_OK;
}

// ---- The members of frame elements --------------------------------------------

namespace {

constexpr NodeMember kFrameMembers[] = {
    {.name = L"contentWindow",
     .get = [](NodeObject& self, Node& node) { return WindowFor(self.context(), ChildContext(self.context(), &node)); },
     .has = IsFrameElement},
    {.name = L"contentDocument",
     .get =
         [](NodeObject& self, Node& node) {
           ScriptContext* inside = ChildContext(self.context(), &node);
           if (!inside || !SameOrigin(self.context(), *inside)) return NullVariant();
           return DispatchVariant(inside->documentObject());
         },
     .has = IsFrameElement},
    {.name = L"srcdoc", .get = StringAttribute<"srcdoc">, .put = SetStringAttribute<"srcdoc">, .has = IsFrameElement},
};

}  // namespace

std::span<const NodeMember> FrameMembers() { return kFrameMembers; }

}  // namespace standin
