// The page's DOM objects as scripts see them: elements, lists of elements,
// an element's style, the console, the navigator and events.
#include "platform/script/objects.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>

#include "core/ascii.h"
#include "core/css.h"
#include "core/form_controls.h"
#include "core/html_parser.h"
#include "core/interaction.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string SerializeDeclarations(const std::vector<Declaration>& declarations) {
  std::string text;
  for (const Declaration& declaration : declarations) {
    if (!text.empty()) text += ' ';
    text += declaration.property + ": " + declaration.value + (declaration.important ? " !important;" : ";");
  }
  return text;
}

class NodeListObject : public HostObject {
 public:
  NodeListObject(ScriptContext* context, std::vector<Com<EventTarget>> items)
      : HostObject(context), items_(std::move(items)) {}

 protected:
  std::span<const Member> Members() const override {
    static constexpr Member kMembers[] = {{L"length", false}, {L"item", true}};
    return kMembers;
  }
  HRESULT Get(size_t, VARIANT* result) override {
    Variant length = IntVariant(static_cast<int>(items_.size()));
    length.MoveTo(result);
    return S_OK;
  }
  HRESULT Call(size_t, const Args& args, VARIANT* result, EXCEPINFO*) override {
    Variant item = Item(args.Int(0, -1));
    item.MoveTo(result);
    return S_OK;
  }
  bool FindDynamic(std::wstring_view name, DWORD, DISPID* id) override {
    if (name.empty() || name.size() > 9 || !std::all_of(name.begin(), name.end(), iswdigit)) return false;
    *id = kDynamicBase + static_cast<DISPID>(std::wcstol(std::wstring(name).c_str(), nullptr, 10));
    return true;
  }
  HRESULT InvokeDynamic(DISPID id, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        IServiceProvider*) override {
    if (id < kDynamicBase || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    Variant item = Item(id - kDynamicBase);
    if (item.v.vt == VT_NULL) item = Variant();  // list[n] beyond the end is undefined
    item.MoveTo(result);
    return S_OK;
  }

 private:
  Variant Item(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return NullVariant();
    return DispatchVariant(items_[index].get());
  }

  std::vector<Com<EventTarget>> items_;
};


class StyleObject : public HostObject {
 public:
  StyleObject(ScriptContext* context, Com<EventTarget> element) : HostObject(context), element_(std::move(element)) {}

 protected:
  // Script names and the CSS properties they stand for; cssText is the whole attribute.
  static constexpr std::pair<Member, const char*> kProperties[] = {
      {{L"cssText", false}, ""},
      {{L"display", false}, "display"},
      {{L"color", false}, "color"},
      {{L"backgroundColor", false}, "background-color"},
      {{L"background", false}, "background"},
      {{L"fontSize", false}, "font-size"},
      {{L"fontWeight", false}, "font-weight"},
      {{L"margin", false}, "margin"},
      {{L"padding", false}, "padding"},
      {{L"textAlign", false}, "text-align"},
      {{L"overflow", false}, "overflow"},
      {{L"width", false}, "width"},
      {{L"height", false}, "height"},
  };
  std::span<const Member> Members() const override {
    static const auto kMembers = [] {
      std::vector<Member> members;
      for (const auto& property : kProperties) members.push_back(property.first);
      return members;
    }();
    return kMembers;
  }

  HRESULT Get(size_t index, VARIANT* result) override {
    Node* node = element_.get()->node();
    const std::string* attribute = node ? node->Attribute("style") : nullptr;
    std::string text;
    if (attribute && index == 0) text = *attribute;
    if (attribute && index > 0)
      for (const Declaration& declaration : ParseDeclarations(*attribute))
        if (declaration.property == kProperties[index].second) text = declaration.value;
    Variant value = TextVariant(text);
    value.MoveTo(result);
    return S_OK;
  }

  HRESULT Put(size_t index, const VARIANT& value) override {
    Node* node = element_.get()->node();
    if (!node || !context_->host()) return S_OK;
    std::string text = value.vt == VT_NULL || value.vt == VT_EMPTY ? std::string() : std::string(TrimAscii(VariantText(value)));
    if (index == 0) {
      node->SetAttribute("style", text);
    } else {
      const std::string* attribute = node->Attribute("style");
      std::vector<Declaration> declarations = ParseDeclarations(attribute ? *attribute : "");
      std::string_view property = kProperties[index].second;
      std::erase_if(declarations, [&](const Declaration& declaration) { return declaration.property == property; });
      if (!text.empty()) declarations.push_back({std::string(property), text});
      node->SetAttribute("style", SerializeDeclarations(declarations));
    }
    context_->DocumentChanged();
    return S_OK;
  }

 private:
  Com<EventTarget> element_;
};

class ConsoleObject : public HostObject {
 public:
  using HostObject::HostObject;

 protected:
  // Method and console level of each member.
  static constexpr std::pair<Member, int> kMethods[] = {
      {{L"log", true}, WKE_CONSOLE_LOG},     {{L"info", true}, WKE_CONSOLE_INFO},
      {{L"warn", true}, WKE_CONSOLE_WARNING}, {{L"error", true}, WKE_CONSOLE_ERROR},
      {{L"debug", true}, WKE_CONSOLE_DEBUG},
  };
  std::span<const Member> Members() const override {
    static const auto kMembers = [] {
      std::vector<Member> members;
      for (const auto& method : kMethods) members.push_back(method.first);
      return members;
    }();
    return kMembers;
  }
  HRESULT Call(size_t index, const Args& args, VARIANT*, EXCEPINFO*) override {
    std::string message;
    for (size_t i = 0; i < args.size(); ++i) {
      if (i) message += ' ';
      message += args.Text(i);
    }
    context_->Console(kMethods[index].second, message);
    return S_OK;
  }
};

class NavigatorObject : public HostObject {
 public:
  using HostObject::HostObject;

 protected:
  enum { kPlatform, kUserAgent, kAppName };
  std::span<const Member> Members() const override {
    static constexpr Member kMembers[] = {{L"platform", false}, {L"userAgent", false}, {L"appName", false}};
    return kMembers;
  }
  HRESULT Get(size_t index, VARIANT* result) override {
    DocumentHost* host = context_->host();
    std::string text;
    if (index == kAppName)
      text = "Netscape";
    else if (host && index == kUserAgent)
      text = host->UserAgent();
    else if (host)
      text = host->Platform();
    Variant value = TextVariant(text);
    value.MoveTo(result);
    return S_OK;
  }
};

}  // namespace

Com<HostObject> ElementsByTag(ScriptContext* context, Node* root, std::string tag) {
  std::vector<Com<EventTarget>> items;
  tag = AsciiLower(tag);
  if (root)
    ForEachNode(*root, [&](Node& node) {
      if (&node != root && node.IsElement() && (tag == "*" || node.name == tag)) items.push_back(context->Wrap(&node));
      return true;
    });
  return MakeCounted<NodeListObject>(context, std::move(items));
}

// The declarations of a style attribute, in order.

Com<HostObject> MakeConsoleObject(ScriptContext* context) { return MakeCounted<ConsoleObject>(context); }

Com<HostObject> MakeNavigatorObject(ScriptContext* context) { return MakeCounted<NavigatorObject>(context); }

EventObject::EventObject(ScriptContext* context, std::string type, IDispatch* target, unsigned keyCode)
    : HostObject(context), type_(std::move(type)), target_(target), keyCode_(keyCode) {}

namespace {
enum { kType, kTarget, kCurrentTarget, kKeyCode, kWhich, kDefaultPrevented, kReturnValue, kPreventDefault,
       kStopPropagation };
}  // namespace

std::span<const Member> EventObject::Members() const {
  static constexpr Member kMembers[] = {
      {L"type", false},    {L"target", false},           {L"currentTarget", false},
      {L"keyCode", false}, {L"which", false},            {L"defaultPrevented", false},
      {L"returnValue", false}, {L"preventDefault", true}, {L"stopPropagation", true},
  };
  return kMembers;
}

HRESULT EventObject::Get(size_t index, VARIANT* result) {
  Variant value;
  switch (index) {
    case kType: value = TextVariant(type_); break;
    case kTarget: value = DispatchVariant(target_.get()); break;
    case kCurrentTarget: value = DispatchVariant(current_.get()); break;
    case kKeyCode:
    case kWhich: value = IntVariant(static_cast<int>(keyCode_)); break;
    case kDefaultPrevented: value = BoolVariant(prevented_); break;
    case kReturnValue: value = BoolVariant(!prevented_); break;
  }
  value.MoveTo(result);
  return S_OK;
}

HRESULT EventObject::Put(size_t index, const VARIANT& value) {
  if (index == kReturnValue && value.vt == VT_BOOL && !value.boolVal) prevented_ = true;
  return S_OK;
}

HRESULT EventObject::Call(size_t index, const Args&, VARIANT*, EXCEPINFO*) {
  if (index == kPreventDefault) prevented_ = true;
  if (index == kStopPropagation) stopped_ = true;
  return S_OK;
}

// ---- Elements ------------------------------------------------------------

namespace {

class ElementObject : public EventTarget {
 public:
  ElementObject(ScriptContext* context, Node* node) : EventTarget(context), node_(node) {}
  Node* node() const override { return node_; }
  void Detach() { node_ = nullptr; }

 protected:
  enum {
    kTagName, kId, kClassName, kInnerHtml, kOuterHtml, kTextContent, kInnerText, kValue, kStyle, kParentNode,
    kGetAttribute, kSetAttribute, kGetElementsByTagName, kAddEventListener, kRemoveEventListener, kFocus, kClick,
    kSelectionStart, kSelectionEnd, kSetSelectionRange, kSelect,
    kOnClick, kOnFocus, kOnBlur, kOnInput, kOnKeyDown, kOnLoad,
  };
  std::span<const Member> Members() const override {
    static constexpr Member kMembers[] = {
        {L"tagName", false},     {L"id", false},          {L"className", false},
        {L"innerHTML", false},   {L"outerHTML", false},   {L"textContent", false},
        {L"innerText", false},   {L"value", false},       {L"style", false},
        {L"parentNode", false},  {L"getAttribute", true}, {L"setAttribute", true},
        {L"getElementsByTagName", true}, {L"addEventListener", true}, {L"removeEventListener", true},
        {L"focus", true},        {L"click", true},
        {L"selectionStart", false}, {L"selectionEnd", false}, {L"setSelectionRange", true}, {L"select", true},
        {L"onclick", false},
        {L"onfocus", false},     {L"onblur", false},      {L"oninput", false},
        {L"onkeydown", false},   {L"onload", false},
    };
    return kMembers;
  }

  HRESULT Get(size_t index, VARIANT* result) override {
    Variant value;
    if (index >= kOnClick) {
      value = PropertyHandlerValue(EventOfHandler(Members()[index].name));
    } else if (node_) {
      switch (index) {
        case kTagName: value = TextVariant(UpperAscii(node_->name)); break;
        case kId: value = TextVariant(AttributeText("id")); break;
        case kClassName: value = TextVariant(AttributeText("class")); break;
        case kInnerHtml: value = TextVariant(InnerHtml(*node_)); break;
        case kOuterHtml: value = TextVariant(OuterHtml(*node_)); break;
        case kTextContent:
        case kInnerText: value = TextVariant(node_->TextContent()); break;
        case kValue:
          value = HasLiveValue(*node_) ? TextVariant(ControlValue(*node_)) : TextVariant(AttributeText("value"));
          break;
        case kStyle:
          value = DispatchVariant(MakeCounted<StyleObject>(context_.get(), Com<EventTarget>(this)).get());
          break;
        case kParentNode: value = ParentValue(); break;
        case kSelectionStart:
        case kSelectionEnd: value = SelectionEdge(index == kSelectionEnd); break;
      }
    }
    value.MoveTo(result);
    return S_OK;
  }

  HRESULT Put(size_t index, const VARIANT& value) override {
    if (index >= kOnClick) {
      SetPropertyHandler(EventOfHandler(Members()[index].name), value);
      return S_OK;
    }
    if (!node_ || !context_->host()) return S_OK;
    std::string text = VariantText(value);
    switch (index) {
      case kId: node_->SetAttribute("id", text); break;
      case kClassName: node_->SetAttribute("class", text); break;
      case kInnerHtml: ReplaceChildren(ParseHtmlFragment(text, *node_)); break;
      case kOuterHtml: ReplaceSelf(text); break;
      case kTextContent:
      case kInnerText: {
        std::vector<std::unique_ptr<Node>> nodes;
        if (!text.empty()) nodes.push_back(MakeText(text));
        ReplaceChildren(std::move(nodes));
        break;
      }
      case kValue:
        if (HasLiveValue(*node_))
          ControlValue(*node_) = text;
        else
          node_->SetAttribute("value", text);
        break;
      default: return S_OK;  // read-only
    }
    context_->DocumentChanged();
    return S_OK;
  }

  HRESULT Call(size_t index, const Args& args, VARIANT* result, EXCEPINFO*) override {
    Variant value;
    switch (index) {
      case kGetAttribute: {
        const std::string* attribute = node_ ? node_->Attribute(AsciiLower(args.Text(0))) : nullptr;
        value = attribute ? TextVariant(*attribute) : NullVariant();
        break;
      }
      case kSetAttribute:
        if (node_ && context_->host()) {
          node_->SetAttribute(AsciiLower(args.Text(0)), args.Text(1));
          context_->DocumentChanged();
        }
        break;
      case kGetElementsByTagName: value = DispatchVariant(ElementsByTag(context_.get(), node_, args.Text(0)).get()); break;
      case kAddEventListener:
      case kRemoveEventListener: ListenerCall(index == kAddEventListener, args); break;
      case kFocus: Focus(); break;
      case kClick:
        if (node_) context_->Dispatch(node_, "click", 0);
        break;
      case kSetSelectionRange: SetSelection(args.Int(0), args.Int(1)); break;
      case kSelect: SetSelection(0, INT_MAX); break;
    }
    value.MoveTo(result);
    return S_OK;
  }

 private:
  std::string AttributeText(std::string_view name) const {
    const std::string* attribute = node_->Attribute(name);
    return attribute ? *attribute : std::string();
  }

  Variant ParentValue() const {
    Node* parent = node_->parent;
    if (!parent) return NullVariant();
    if (parent->type == Node::Type::Document) return DispatchVariant(context_->documentObject());
    return DispatchVariant(context_->Wrap(parent).get());
  }

  void ReplaceChildren(std::vector<std::unique_ptr<Node>> nodes) {
    for (auto& child : node_->children) context_->RemovingSubtree(*child);
    node_->children.clear();
    for (auto& child : nodes) node_->AppendChild(std::move(child));
  }

  // outerHTML = text: the parsed nodes take the element's place.
  void ReplaceSelf(const std::string& text) {
    Node* self = node_;
    Node* parent = self->parent;
    if (!parent || parent->type == Node::Type::Document) return;
    for (auto& child : ParseHtmlFragment(text, *parent)) parent->InsertBefore(std::move(child), self);
    context_->RemovingSubtree(*self);  // detaches this wrapper too
    parent->RemoveChild(self);
  }

  // selectionStart and selectionEnd of an input or textarea, in UTF-16
  // units as scripts count; null for other elements.
  Variant SelectionEdge(bool end) const {
    Page* page = context_->page();
    if (!page || !HasLiveValue(*node_)) return NullVariant();
    page->EnsureLayout();
    auto [start, finish] = page->interaction().ControlSelection(node_);
    const std::string& value = ControlValue(*node_);
    return IntVariant(int(Wide(value.substr(0, Utf8Offset(value, end ? finish : start))).size()));
  }

  // setSelectionRange(start, end) and select(), in UTF-16 units.
  void SetSelection(int start, int end) {
    Page* page = context_->page();
    if (!node_ || !page || !HasLiveValue(*node_)) return;
    page->EnsureLayout();
    std::wstring value = Wide(ControlValue(*node_));
    auto codePoints = [&](int units) {
      size_t clamped = size_t(std::clamp(units, 0, int(value.size())));
      return Utf8Length(Utf8(std::wstring_view(value).substr(0, clamped)));
    };
    page->interaction().SetControlSelection(node_, codePoints(start), codePoints(end));
    context_->host()->RepaintAll();
  }

  // element.focus(): the focus moves as a click would move it, with its events.
  void Focus() {
    Page* page = context_->page();
    if (!node_ || !page) return;
    page->EnsureLayout();
    Events events = page->interaction().Focus(node_);
    if (events.repaint || events.scrolled) context_->host()->RepaintAll();
    if (events.blurred) context_->Dispatch(const_cast<Node*>(events.blurred), "blur", 0);
    if (events.focused && context_->host()) context_->Dispatch(const_cast<Node*>(events.focused), "focus", 0);
  }

  Node* node_;
};

}  // namespace

Com<EventTarget> MakeElementObject(ScriptContext* context, Node* node) {
  return MakeCounted<ElementObject>(context, node);
}

void DetachElementObject(EventTarget* element) {
  static_cast<ElementObject*>(element)->Detach();
  element->DropHandlers();
}

}  // namespace standin
