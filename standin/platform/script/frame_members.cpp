// Frames as scripts see them: a frame element's contentWindow and
// contentDocument, the window's parent, top, frames and frameElement, and
// postMessage between windows.
//
// A script holds another frame's window through that frame's one proxy,
// which follows the frame from document to document. Each call through it
// goes to the window of the frame's document of the moment, when the script
// calling (the innermost one running) has that document's origin; else to a
// window of another origin, which can be posted to and navigated, not read.
#include <algorithm>
#include <map>
#include <string>

#include "platform/engine.h"
#include "platform/script/event_object.h"
#include "platform/script/node_object.h"
#include "platform/script/objects.h"
#include "platform/script/reflect.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

// The context whose scripts ask: the innermost running, else `otherwise`.
ScriptContext& Caller(ScriptContext& otherwise) {
  ScriptContext* running = ScriptContext::Current();
  return running ? *running : otherwise;
}

bool SameOrigin(const ScriptContext& viewer, const ScriptContext& target) {
  return &viewer == &target || (viewer.host() && target.host() && viewer.host()->Origin() == target.host()->Origin());
}

ScriptContext* ChildContext(ScriptContext& context, const Node* element) {
  Scripting* frame = context.host() ? context.host()->ChildFrame(element) : nullptr;
  return frame ? frame->Context() : nullptr;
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

HRESULT ThrowCrossOrigin(ScriptContext& target, EXCEPINFO* exception) {
  ScriptContext& caller = Caller(target);
  std::string origin = caller.host() ? caller.host()->Origin() : std::string("null");
  return ThrowDomError(exception, "SecurityError",
                       "Blocked a frame with origin \"" + origin + "\" from accessing a cross-origin frame.");
}

// A window as scripts of another origin reach it: its frames and
// postMessage; setting its location navigates it; its document and
// everything else are not to be read. One for each window.
class CrossOriginWindow : public TableObject<CrossOriginWindow> {
 public:
  explicit CrossOriginWindow(ScriptContext* target) : TableObject(target) { Live()[target] = this; }
  ~CrossOriginWindow() override { Live().erase(context_.get()); }
  static std::span<const TableEntry<CrossOriginWindow>> Table();

  static Com<CrossOriginWindow> For(ScriptContext* target) {
    auto found = Live().find(target);
    if (found != Live().end()) return Com<CrossOriginWindow>(found->second);
    return MakeCounted<CrossOriginWindow>(target);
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
  static std::map<ScriptContext*, CrossOriginWindow*>& Live() {
    static std::map<ScriptContext*, CrossOriginWindow*> live;
    return live;
  }
  static constexpr DISPID kDocument = 9, kLocation = 8;  // their places in the table, from 1
};

std::span<const TableEntry<CrossOriginWindow>> CrossOriginWindow::Table() {
  using Entry = TableEntry<CrossOriginWindow>;
  static constexpr auto self = [](CrossOriginWindow& w) { return ParentWindow(*w.context_, false); };
  static constexpr Entry kTable[] = {
      {.name = L"window", .get = self},
      {.name = L"self", .get = self},
      {.name = L"frames", .get = self},
      {.name = L"parent", .get = [](CrossOriginWindow& w) { return ParentWindow(*w.context_, true); }},
      {.name = L"top", .get = [](CrossOriginWindow& w) { return TopWindow(*w.context_); }},
      {.name = L"length", .get = [](CrossOriginWindow& w) { return IntVariant(FrameCount(*w.context_)); }},
      {.name = L"closed", .get = [](CrossOriginWindow& w) { return BoolVariant(!w.context_->host()); }},
      {.name = L"location",
       .put = [](CrossOriginWindow& w, const VARIANT& value) { NavigateTo(*w.context_, VariantText(value), false); }},
      {.name = L"document"},
      {.name = L"postMessage",
       .call = [](CrossOriginWindow& w, const Args& args, Variant&, EXCEPINFO* exception) {
         return PostMessageTo(*w.context_, args, exception);
       }},
  };
  return kTable;
}

// The one proxy of a frame's window (WindowProxy), for the scripts of every
// other document.
class WindowProxy final : public IDispatchEx {
 public:
  static Com<WindowProxy> For(Scripting& frame) {
    auto found = Live().find(&frame);
    if (found != Live().end() && !found->second->frame_.expired()) return Com<WindowProxy>(found->second);
    Com<WindowProxy> made = MakeCounted<WindowProxy>(frame);
    Live()[&frame] = made.get();
    return made;
  }
  explicit WindowProxy(Scripting& frame) : frame_(frame.Handle()), key_(&frame) {}
  ~WindowProxy() {
    auto found = Live().find(key_);
    if (found != Live().end() && found->second == this) Live().erase(found);
  }
  WindowProxy(const WindowProxy&) = delete;
  WindowProxy& operator=(const WindowProxy&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IDispatchEx)) {
      *object = static_cast<IDispatchEx*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
    Com<IDispatchEx> to = Target();
    return to ? to->GetIDsOfNames(iid, names, count, lcid, ids) : DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argError) override {
    Com<IDispatchEx> to = Target();
    return to ? to->Invoke(id, iid, lcid, flags, params, result, exception, argError) : DISP_E_MEMBERNOTFOUND;
  }
  HRESULT STDMETHODCALLTYPE GetDispID(BSTR name, DWORD flags, DISPID* id) override {
    Com<IDispatchEx> to = Target();
    return to ? to->GetDispID(name, flags, id) : DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE InvokeEx(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, IServiceProvider* caller) override {
    Com<IDispatchEx> to = Target();
    if (!to) {
      if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || !result) return DISP_E_MEMBERNOTFOUND;
      TextVariant("[object Window]").MoveTo(result);  // a frame that has gone
      return S_OK;
    }
    return to->InvokeEx(id, lcid, flags, params, result, exception, caller);
  }
  HRESULT STDMETHODCALLTYPE DeleteMemberByName(BSTR name, DWORD flags) override {
    Com<IDispatchEx> to = Target();
    return to ? to->DeleteMemberByName(name, flags) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE DeleteMemberByDispID(DISPID id) override {
    Com<IDispatchEx> to = Target();
    return to ? to->DeleteMemberByDispID(id) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetMemberProperties(DISPID id, DWORD fetch, DWORD* properties) override {
    Com<IDispatchEx> to = Target();
    return to ? to->GetMemberProperties(id, fetch, properties) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetMemberName(DISPID id, BSTR* name) override {
    Com<IDispatchEx> to = Target();
    return to ? to->GetMemberName(id, name) : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetNextDispID(DWORD flags, DISPID id, DISPID* next) override {
    Com<IDispatchEx> to = Target();
    return to ? to->GetNextDispID(flags, id, next) : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetNameSpaceParent(IUnknown**) override { return E_NOTIMPL; }

 private:
  // Where a call goes now: the window of the frame's document, or its
  // other-origin face; null once the frame has gone.
  Com<IDispatchEx> Target() {
    std::shared_ptr<Scripting*> frame = frame_.lock();
    ScriptContext* target = frame && *frame ? (*frame)->Context() : nullptr;
    if (!target || !target->window()) return {};
    if (SameOrigin(Caller(*target), *target)) return Com<IDispatchEx>(target->window());
    return Com<IDispatchEx>(CrossOriginWindow::For(target).get());
  }

  static std::map<const Scripting*, WindowProxy*>& Live() {
    static std::map<const Scripting*, WindowProxy*> live;
    return live;
  }

  ULONG references_ = 1;
  std::weak_ptr<Scripting*> frame_;
  const Scripting* key_;
};

// The window of a frame: its own for the scripts of its document, else its proxy.
Variant WindowOf(Scripting* frame) {
  if (!frame) return NullVariant();
  ScriptContext* context = frame->Context();
  if (!context || !context->window()) return NullVariant();
  if (ScriptContext::Current() == context) return DispatchVariant(context->window());
  return DispatchVariant(WindowProxy::For(*frame).get());
}

Scripting* ParentOf(ScriptContext& of) {
  DocumentHost* host = of.host();
  if (!host) return nullptr;
  Scripting* parent = host->ParentFrame();
  return parent ? parent : &host->Scripts();
}

}  // namespace

Variant ParentWindow(ScriptContext& of, bool parent) {
  if (!of.host()) return NullVariant();
  return WindowOf(parent ? ParentOf(of) : &of.host()->Scripts());
}

Variant TopWindow(ScriptContext& of) {
  if (!of.host()) return NullVariant();
  Scripting* top = &of.host()->Scripts();
  for (int depth = 0; depth <= 64; ++depth) {
    Scripting* parent = top->host().ParentFrame();
    if (!parent) break;
    top = parent;
  }
  return WindowOf(top);
}

// The element that frames the context's document, for scripts of the
// document it is in.
Variant FrameElementOf(ScriptContext& context) {
  if (!context.host()) return NullVariant();
  Scripting* parent = context.host()->ParentFrame();
  ScriptContext* around = parent ? parent->Context() : nullptr;
  const Node* element = around ? context.host()->FrameElement() : nullptr;
  if (!element || !SameOrigin(Caller(context), *around)) return NullVariant();
  return NodeValue(*around, const_cast<Node*>(element));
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
  if (index >= elements.size() || !context.host()) return Variant();
  const Node* element = elements[index];
  return WindowOf(context.host()->ChildFrame(element));
}

// targetOrigin "*" sends to any, "/" to the sender's own origin, else to
// that origin only; the event comes from the message loop, as in browsers.
HRESULT PostMessageTo(ScriptContext& target, const Args& args, EXCEPINFO* exception) {
  ScriptContext& sender = Caller(target);
  if (args.size() < 1) return ThrowScriptError(exception, "postMessage needs a message.");
  std::string wanted = args.size() > 1 ? args.Text(1) : std::string("/");
  const std::string senderOrigin = sender.host() ? sender.host()->Origin() : std::string("null");
  if (wanted != "*") {
    if (wanted != "/" && !ParseUrl(wanted).valid)
      return ThrowDomError(exception, "SyntaxError", "Invalid target origin '" + wanted + "' in a call to 'postMessage'.");
    std::string origin = wanted == "/" ? senderOrigin : ParseUrl(wanted).Origin();
    if (!target.host() || origin != target.host()->Origin()) return S_OK;
  }
  // The message travels as its JSON text, each side with objects of its own.
  Variant data(*args[0]);
  const bool structured = data.v.vt == VT_DISPATCH;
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
    event->source = from->host() ? WindowOf(&from->host()->Scripts()) : NullVariant();
    to->Dispatch(to->window(), *event);
  });
  return S_OK;
}

// ---- The members of frame elements --------------------------------------------

namespace {

constexpr NodeMember kFrameMembers[] = {
    {.name = L"contentWindow",
     .get = [](NodeObject& self, Node& node) { return WindowOf(self.context().host() ? self.context().host()->ChildFrame(&node) : nullptr); },
     .has = IsFrameElement},
    {.name = L"contentDocument",
     .get =
         [](NodeObject& self, Node& node) {
           ScriptContext* inside = ChildContext(self.context(), &node);
           if (!inside || !SameOrigin(Caller(self.context()), *inside)) return NullVariant();
           return DispatchVariant(inside->documentObject());
         },
     .has = IsFrameElement},
    {.name = L"srcdoc", .get = StringAttribute<"srcdoc">, .put = SetStringAttribute<"srcdoc">, .has = IsFrameElement},
};

}  // namespace

std::span<const NodeMember> FrameMembers() { return kFrameMembers; }

}  // namespace standin
