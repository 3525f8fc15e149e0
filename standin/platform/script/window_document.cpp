// The window and the document as scripts see them.
#include <algorithm>

#include "core/form_controls.h"
#include "platform/script/objects.h"
#include "platform/script/script_context.h"

namespace standin {
namespace {

// window.getSelection(): the page's selected text (text selected inside a
// control is the control's own, as in browsers).
class SelectionObject : public HostObject {
 public:
  using HostObject::HostObject;

 protected:
  enum { kToString, kRangeCount, kIsCollapsed };
  std::span<const Member> Members() const override {
    static constexpr Member kMembers[] = {{L"toString", true}, {L"rangeCount", false}, {L"isCollapsed", false}};
    return kMembers;
  }

  HRESULT Get(size_t index, VARIANT* result) override {
    bool selected = !Text().empty();
    Variant value = index == kRangeCount ? IntVariant(selected ? 1 : 0) : BoolVariant(!selected);
    value.MoveTo(result);
    return S_OK;
  }

  HRESULT Call(size_t, const Args&, VARIANT* result, EXCEPINFO*) override {
    Variant value = TextVariant(Text());
    value.MoveTo(result);
    return S_OK;
  }

 private:
  std::string Text() const {
    Page* page = context_->page();
    if (!page) return std::string();
    page->EnsureLayout();
    const Interaction& interaction = page->interaction();
    if (interaction.Focused() && HasLiveValue(*interaction.Focused())) return std::string();
    return interaction.SelectedText();
  }
};

class WindowObject : public EventTarget {
 public:
  using EventTarget::EventTarget;

 protected:
  enum {
    kWindow, kSelf, kDocument, kNavigator, kConsole, kOnLoad, kAlert, kConfirm, kPrompt, kOpen, kAddEventListener,
    kRemoveEventListener, kGetSelection,
  };
  std::span<const Member> Members() const override {
    static constexpr Member kMembers[] = {
        {L"window", false}, {L"self", false},   {L"document", false}, {L"navigator", false},
        {L"console", false}, {L"onload", false}, {L"alert", true},     {L"confirm", true},
        {L"prompt", true},  {L"open", true},    {L"addEventListener", true}, {L"removeEventListener", true},
        {L"getSelection", true},
    };
    return kMembers;
  }

  HRESULT Get(size_t index, VARIANT* result) override {
    Variant value;
    switch (index) {
      case kWindow:
      case kSelf: value = DispatchVariant(this); break;
      case kDocument: value = DispatchVariant(context_->documentObject()); break;
      case kNavigator:
        if (!navigator_) navigator_ = MakeNavigatorObject(context_.get());
        value = DispatchVariant(navigator_.get());
        break;
      case kConsole:
        if (!console_) console_ = MakeConsoleObject(context_.get());
        value = DispatchVariant(console_.get());
        break;
      case kOnLoad: value = PropertyHandlerValue("load"); break;
    }
    value.MoveTo(result);
    return S_OK;
  }

  HRESULT Put(size_t index, const VARIANT& value) override {
    if (index == kOnLoad) SetPropertyHandler("load", value);
    return S_OK;
  }

  HRESULT Call(size_t index, const Args& args, VARIANT* result, EXCEPINFO*) override {
    // While a dialog is open the view shows the title the page has.
    if (index == kAlert || index == kConfirm || index == kPrompt) context_->ReportTitle();
    DocumentHost* host = context_->host();
    Variant value;
    if (index == kAddEventListener || index == kRemoveEventListener) {
      ListenerCall(index == kAddEventListener, args);
    } else if (index == kGetSelection) {
      value = DispatchVariant(MakeCounted<SelectionObject>(context_.get()).get());
    } else if (host) {
      std::string message = args.size() ? args.Text(0) : std::string();
      switch (index) {
        case kAlert: host->Alert(message); break;
        case kConfirm: value = BoolVariant(host->Confirm(message)); break;
        case kPrompt: {
          std::string answer;
          bool accepted = host->Prompt(message, args.size() > 1 ? args.Text(1) : std::string(), &answer);
          value = accepted ? TextVariant(answer) : NullVariant();
          break;
        }
        case kOpen: value = Open(*host, args.size() ? args.Text(0) : std::string()); break;
      }
    }
    value.MoveTo(result);
    return S_OK;
  }

  // Names the table does not have are the scripts' own globals, so that
  // window.x and a global x are the same.
  bool FindDynamic(std::wstring_view name, DWORD flags, DISPID* id) override {
    IDispatchEx* global = context_->global();
    if (!global || lookingUp_) return false;
    lookingUp_ = true;
    DISPID globalId = DISPID_UNKNOWN;
    HRESULT status = global->GetDispID(MakeBstr(name).get(), flags, &globalId);
    lookingUp_ = false;
    if (FAILED(status)) return false;
    auto found = std::find(globalIds_.begin(), globalIds_.end(), globalId);
    if (found == globalIds_.end()) found = globalIds_.insert(globalIds_.end(), globalId);
    *id = kDynamicBase + static_cast<DISPID>(found - globalIds_.begin());
    return true;
  }

  HRESULT InvokeDynamic(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                        IServiceProvider* caller) override {
    IDispatchEx* global = context_->global();
    size_t index = static_cast<size_t>(id - kDynamicBase);
    if (!global || id < kDynamicBase || index >= globalIds_.size()) return DISP_E_MEMBERNOTFOUND;
    return global->InvokeEx(globalIds_[index], lcid, flags, params, result, exception, caller);
  }

 private:
  // window.open(url): the create-view callback says which view shows it.
  Variant Open(DocumentHost& host, const std::string& href) {
    Page* page = context_->page();
    Url target = href.empty() ? ParseUrl("about:blank") : ResolveUrl(page->baseUrl(), href);
    if (!target.valid) return NullVariant();
    return host.OpenWindow(target) && context_->host() ? DispatchVariant(this) : NullVariant();
  }

  Com<HostObject> navigator_;
  Com<HostObject> console_;
  std::vector<DISPID> globalIds_;
  bool lookingUp_ = false;
};

class DocumentObject : public EventTarget {
 public:
  using EventTarget::EventTarget;

 protected:
  enum { kTitle, kBody, kHead, kDocumentElement, kUrl, kGetElementById, kGetElementsByTagName, kAddEventListener,
         kRemoveEventListener };
  std::span<const Member> Members() const override {
    static constexpr Member kMembers[] = {
        {L"title", false},          {L"body", false},           {L"head", false},
        {L"documentElement", false}, {L"URL", false},           {L"getElementById", true},
        {L"getElementsByTagName", true}, {L"addEventListener", true}, {L"removeEventListener", true},
    };
    return kMembers;
  }

  HRESULT Get(size_t index, VARIANT* result) override {
    Page* page = context_->page();
    Variant value;
    switch (index) {
      case kTitle: value = TextVariant(page ? page->title() : std::string()); break;
      case kBody: value = ElementValue(context_->FirstElement("body")); break;
      case kHead: value = ElementValue(context_->FirstElement("head")); break;
      case kDocumentElement: value = ElementValue(context_->FirstElement("html")); break;
      case kUrl: value = TextVariant(page ? page->url().Serialize() : std::string()); break;
    }
    value.MoveTo(result);
    return S_OK;
  }

  HRESULT Put(size_t index, const VARIANT& value) override {
    if (index == kTitle && context_->host()) context_->TitleChanged(VariantText(value));
    return S_OK;
  }

  HRESULT Call(size_t index, const Args& args, VARIANT* result, EXCEPINFO*) override {
    Node* document = context_->document();
    Variant value;
    switch (index) {
      case kGetElementById:
        value = ElementValue(document ? FindElementById(*document, args.Text(0)) : nullptr);
        break;
      case kGetElementsByTagName: value = DispatchVariant(ElementsByTag(context_.get(), document, args.Text(0)).get()); break;
      case kAddEventListener:
      case kRemoveEventListener: ListenerCall(index == kAddEventListener, args); break;
    }
    value.MoveTo(result);
    return S_OK;
  }

 private:
  Variant ElementValue(Node* node) const { return DispatchVariant(context_->Wrap(node).get()); }
};

}  // namespace

Com<EventTarget> MakeWindowObject(ScriptContext* context) { return MakeCounted<WindowObject>(context); }

Com<EventTarget> MakeDocumentObject(ScriptContext* context) { return MakeCounted<DocumentObject>(context); }

}  // namespace standin
