// Nodes as scripts see them: the context's wrappers and detached subtrees,
// the node wrapper's table, and the tree edits of scripts.
#include <algorithm>

#include "platform/script/node_object.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

// The two lists run in step: entries[i] and members[i] describe the same member, so the index that
// arrives in HasMember, Get, Put and Call serves for both.
struct NodeTable {
  std::vector<NodeMember> entries;
  std::vector<Member> members;
};

// The table is built on the first call and stays unchanged, which keeps a member's index the same
// for every wrapper. The order of the parts settles the indexes. The functions that return the
// parts must not call Table themselves, since the static would still be under construction.
const NodeTable& Table() {
  static const NodeTable table = [] {
    NodeTable made;
    for (std::span<const NodeMember> part :
         {TreeMembers(), ElementMembers(), FormMembers(), GeometryMembers(), DocumentMembers(), FrameMembers()})
      made.entries.insert(made.entries.end(), part.begin(), part.end());
    // The second field tells methods from properties: an entry with a call function is listed as a
    // method, one with only get or put as a property.
    for (const NodeMember& entry : made.entries) made.members.push_back({entry.name, entry.call != nullptr});
    return made;
  }();
  return table;
}

// What String(node) gives, as browsers name their interfaces.
std::string InterfaceName(const Node& node) {
  static constexpr std::pair<const char*, const char*> kElements[] = {
      {"a", "HTMLAnchorElement"},     {"body", "HTMLBodyElement"},     {"br", "HTMLBRElement"},
      {"button", "HTMLButtonElement"}, {"div", "HTMLDivElement"},       {"form", "HTMLFormElement"},
      {"head", "HTMLHeadElement"},     {"html", "HTMLHtmlElement"},     {"iframe", "HTMLIFrameElement"},
      {"img", "HTMLImageElement"},     {"input", "HTMLInputElement"},   {"li", "HTMLLIElement"},
      {"link", "HTMLLinkElement"},     {"option", "HTMLOptionElement"}, {"p", "HTMLParagraphElement"},
      {"script", "HTMLScriptElement"}, {"select", "HTMLSelectElement"}, {"span", "HTMLSpanElement"},
      {"style", "HTMLStyleElement"},   {"table", "HTMLTableElement"},   {"textarea", "HTMLTextAreaElement"},
      {"title", "HTMLTitleElement"},   {"ul", "HTMLUListElement"},
  };
  switch (node.type) {
    case Node::Type::Document: return "HTMLDocument";
    case Node::Type::Fragment: return "DocumentFragment";
    case Node::Type::Text: return "Text";
    case Node::Type::Comment: return "Comment";
    case Node::Type::Doctype: return "DocumentType";
    case Node::Type::Element: break;
  }
  // The tag must match exactly. One that is not in the list, such as section, falls through to the
  // general HTMLElement.
  for (const auto& [tag, name] : kElements)
    if (node.name == tag) return name;
  return "HTMLElement";
}

}  // namespace

// ---- The context's nodes ---------------------------------------------------

Com<NodeObject> ScriptContext::Wrap(Node* node) {
  // Once host_ is gone no new wrappers are made, and even a node that has one gets an empty
  // result.
  if (!node || !host_) return {};
  auto found = wrappers_.find(node);
  if (found != wrappers_.end()) return found->second;
  // The map keeps a reference of its own to each wrapper. SweepDetached counts on this: a wrapper
  // held once is held by the map alone.
  return wrappers_.emplace(node, MakeCounted<NodeObject>(this, node)).first->second;
}

// Only looks up and never makes a wrapper, so the sweep can ask about nodes that scripts have not
// met without adding to the map.
NodeObject* ScriptContext::Wrapped(const Node* node) const {
  auto found = wrappers_.find(node);
  return found == wrappers_.end() ? nullptr : found->second.get();
}

// Takes ownership of the root of a subtree that hangs in no tree and keeps it in detached_ until
// Take moves it out or SweepDetached frees it. A null root, as Take may return, gives null. With
// the host gone the root is freed on return.
Node* ScriptContext::Adopt(std::unique_ptr<Node> root) {
  if (!root || !host_) return nullptr;
  Node* node = root.get();
  detached_[node] = std::move(root);
  return node;
}

// Hands the caller ownership of the node with its subtree, out of its parent or out of detached_.
// The caller must put it into a tree or pass it to Adopt, or it is freed. The result is null for a
// document, for a closed context, and for a parentless node that detached_ does not hold.
std::unique_ptr<Node> ScriptContext::Take(Node& node) {
  if (node.type == Node::Type::Document || !host_) return nullptr;
  TreeChanged();
  if (Node* parent = node.parent) {
    // This has to be asked before RemoveChild, since afterwards the node no longer has the
    // document above it. The interaction is likewise told while the node is still in its place.
    const bool inDocument = InDocument(&node);
    if (inDocument) page_->interaction().NodeRemoved(&node);
    std::unique_ptr<Node> taken = parent->RemoveChild(&node);
    if (inDocument) DocumentChanged();  // after: the view sees the document without it (a frame goes with it)
    return taken;
  }
  // Only the root of a detached subtree is a key here. A node deeper in one has a parent and was
  // handled above.
  auto found = detached_.find(&node);
  if (found == detached_.end()) return nullptr;
  std::unique_ptr<Node> owned = std::move(found->second);
  detached_.erase(found);
  return owned;
}

// The document node counts as being in itself. Without a document the answer is false.
bool ScriptContext::InDocument(const Node* node) const {
  Node* root = document();
  return root && node && IsInclusiveAncestor(root, node);
}

void ScriptContext::DocumentChanged() {
  if (!host_) return;
  page_->Restyle();
  host_->RepaintAll();
  layoutChanged_ = true;
}

// A detached subtree can be freed when no wrapper in it is held by anyone
// but the context: no script can reach any of its nodes again. Not while the
// parser's scripts run (the list of them points into the tree).
void ScriptContext::SweepDetached() {
  if (readyState_ == ReadyState::Loading) return;
  for (auto root = detached_.begin(); root != detached_.end();) {
    // ForEachNode returns false when the visitor stopped it, hence the negation: the walk stops at
    // the first wrapper that someone besides the map holds. One such wrapper keeps the whole
    // subtree, because a script can get from its node to all the others.
    bool reachable = !ForEachNode(*root->second, [&](const Node& node) {
      NodeObject* wrapper = Wrapped(&node);
      return !wrapper || wrapper->HeldOnce();
    });
    if (reachable) {
      ++root;
      continue;
    }
    // These entries are keyed by the node's address, so they must go before the erase below frees
    // the nodes. Otherwise a new node at the same address would meet the entries of the old one.
    ForEachNode(*root->second, [&](const Node& node) {
      if (auto found = wrappers_.find(&node); found != wrappers_.end()) {
        found->second->Detach();
        wrappers_.erase(found);
      }
      startedScripts_.erase(&node);
      return true;
    });
    root = detached_.erase(root);
  }
  detachedAfterSweep_ = detached_.size();
}

// ---- The wrapper -----------------------------------------------------------

std::span<const Member> NodeObject::Members() const { return Table().members; }

// A wrapper whose node has gone claims every member. Get then yields an empty value, and Put and
// Call do nothing, so a script that still holds it sees no error.
bool NodeObject::HasMember(size_t index) const {
  const NodeMember& entry = Table().entries[index];
  return !node_ || !entry.has || entry.has(*node_);
}

// Reading needs only the node, while Put and Call also need the context's host. An entry without
// get leaves the value empty.
HRESULT NodeObject::Get(size_t index, VARIANT* result) {
  const NodeMember& entry = Table().entries[index];
  Variant value;
  if (node_ && entry.get) value = entry.get(*this, *node_);
  value.MoveTo(result);
  return S_OK;
}

// Writing a property that has no put is ignored and still reports success.
HRESULT NodeObject::Put(size_t index, const VARIANT& value) {
  const NodeMember& entry = Table().entries[index];
  if (node_ && entry.put && context_->host()) entry.put(*this, *node_, value);
  return S_OK;
}

// The result is filled only when the member's function succeeds. On failure its status goes back
// unchanged, along with whatever it put into exception.
HRESULT NodeObject::Call(size_t index, const Args& args, VARIANT* result, EXCEPINFO* exception) {
  const NodeMember& entry = Table().entries[index];
  if (!node_ || !entry.call || !context_->host()) return S_OK;
  Com<NodeObject> keep(this);  // a call may take the node out of every tree
  Variant value;
  HRESULT status = entry.call(*this, *node_, args, value, exception);
  if (SUCCEEDED(status)) value.MoveTo(result);
  return status;
}

bool NodeObject::Replaced(std::wstring_view name) const { return node_ && context_->IsReplaced(name); }

std::string NodeObject::Text() { return node_ ? "[object " + InterfaceName(*node_) + "]" : "[object Node]"; }

// The type comes without its prefix: click looks up the attribute onclick. Nodes other than
// elements have no handler attributes.
const std::string* NodeObject::HandlerAttribute(std::string_view type) const {
  if (!node_ || !node_->IsElement()) return nullptr;
  return node_->Attribute("on" + std::string(type));
}

// Works out each method's interfaces from its has function, compared by address with the kinds
// below. A method whose has is any other function belongs to some elements only and matches no
// kind, which is how a form's submit is left out.
const std::string& PrototypeMethods() {
  static const std::string text = [] {
    // The interfaces that carry the methods of each kind of node.
    const std::pair<bool (*)(const Node&), const char*> kKinds[] = {
        {IsElementNode, "Element"},
        {IsDocumentNode, "Document"},
        {IsCharacterData, "CharacterData"},
        {IsParentNode, "Element,Document,DocumentFragment"},
        {IsChildNode, "Element,CharacterData"},
    };
    std::vector<std::pair<std::string, std::vector<std::string>>> interfaces;
    // Splits the comma-separated names and files the method under each. For
    // "Element,CharacterData" the first end is 7 and start becomes 8; the next search finds no
    // comma, so end is the size, 21, and start becomes 22, which ends the loop.
    auto add = [&](std::string_view names, const std::string& method) {
      for (size_t start = 0; start < names.size();) {
        size_t end = std::min(names.find(',', start), names.size());
        std::string name(names.substr(start, end - start));
        auto found = std::find_if(interfaces.begin(), interfaces.end(), [&](const auto& entry) { return entry.first == name; });
        if (found == interfaces.end()) found = interfaces.insert(interfaces.end(), {name, {}});
        // Two entries of the table may share a method name, each for other nodes; an interface
        // lists the name once.
        if (std::find(found->second.begin(), found->second.end(), method) == found->second.end())
          found->second.push_back(method);
        start = end + 1;
      }
    };
    for (const NodeMember& entry : Table().entries) {
      if (!entry.call) continue;
      std::string method = Utf8(entry.name);
      // A method without has exists on every node, so it goes to the bases that all nodes share:
      // the three listener methods to EventTarget, the rest to Node.
      if (!entry.has) {
        bool listener = method == "addEventListener" || method == "removeEventListener" || method == "dispatchEvent";
        add(listener ? "EventTarget" : "Node", method);
        continue;
      }
      for (const auto& [kind, names] : kKinds)
        if (entry.has == kind) add(names, method);
    }
    std::string made;
    for (const auto& [name, methods] : interfaces) {
      if (!made.empty()) made += ';';
      made += name + ':';
      for (size_t i = 0; i < methods.size(); ++i) made += (i ? "," : "") + methods[i];
    }
    return made;
  }();
  return text;
}

// The interfaces whose prototypes scripts may extend for a node, nearest first.
const wchar_t* PrototypeChain(const Node& node) {
  // Inherited names are looked up through this list, so only these interfaces count: a div has
  // HTMLElement here but no HTMLDivElement.
  switch (node.type) {
    case Node::Type::Document: return L"HTMLDocument,Document,Node,EventTarget";
    case Node::Type::Fragment: return L"DocumentFragment,Node,EventTarget";
    case Node::Type::Text: return L"Text,CharacterData,Node,EventTarget";
    case Node::Type::Comment: return L"Comment,CharacterData,Node,EventTarget";
    case Node::Type::Doctype: return L"Node,EventTarget";
    case Node::Type::Element: break;
  }
  // Elements of another namespace, such as SVG, start at Element.
  return node.ns == Namespace::Html ? L"HTMLElement,Element,Node,EventTarget" : L"Element,Node,EventTarget";
}

// The ids of the prototypes' names, after those of a form's controls.
constexpr DISPID kInheritedBase = kDynamicBase + 0x8000;

// A form's control wins over a prototype's name. The ids of the two lists lie 0x8000 apart, which
// leaves room for 32768 control names on one wrapper before they would meet.
bool NodeObject::FindOther(std::wstring_view name, DWORD flags, DISPID* id) {
  if (FindControl(name, id)) return true;
  // Setting a name the prototypes hold makes an expando of it, unless they
  // hold it with a setter.
  if (!node_ || name.empty() || !context_->FindInherited(PrototypeChain(*node_), name, flags & fdexNameEnsure))
    return false;
  // A name's id is its position in the list. Names are only ever appended, so an id once given out
  // keeps its meaning, and asking again for the same name gives the same id.
  auto known = std::find(inherited_.begin(), inherited_.end(), name);
  if (known == inherited_.end()) known = inherited_.insert(inherited_.end(), std::wstring(name));
  *id = kInheritedBase + static_cast<DISPID>(known - inherited_.begin());
  return true;
}

// form.name: the form's first control of that name (or id).
bool NodeObject::FindControl(std::wstring_view name, DISPID* id) {
  if (!node_ || !node_->IsElement("form") || name.empty()) return false;
  std::string wanted = Utf8(name);
  // The walk stops at the first match, so false from ForEachNode means found. The id attribute
  // counts only when there is no name attribute: a control with name a and id b answers to a, not
  // to b.
  bool found = !ForEachNode(*node_, [&](const Node& node) {
    if (&node == node_ || !node.IsElement()) return true;
    const std::string* key = node.Attribute("name");
    if (!key) key = node.Attribute("id");
    return !(key && *key == wanted &&
             (node.name == "input" || node.name == "select" || node.name == "textarea" || node.name == "button"));
  });
  if (!found) return false;
  auto known = std::find(namedControls_.begin(), namedControls_.end(), name);
  // The iterator is taken from insert because growing the vector invalidates the old one.
  if (known == namedControls_.end()) known = namedControls_.insert(namedControls_.end(), std::wstring(name));
  *id = kDynamicBase + static_cast<DISPID>(known - namedControls_.begin());
  return true;
}

HRESULT NodeObject::InvokeOther(DISPID id, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                IServiceProvider*) {
  // The prototypes' ids are tested first, since they lie above the controls' ids.
  if (id >= kInheritedBase && static_cast<size_t>(id - kInheritedBase) < inherited_.size() && node_) {
    // A copy, not a reference: the getter or method run below may look up further names on this
    // wrapper, and inherited_ may move as it grows.
    const std::wstring name = inherited_[id - kInheritedBase];
    DISPPARAMS none{};
    Args args(params ? params : &none);
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      // The value put is the argument named DISPID_PROPERTYPUT.
      if (params && params->cArgs) context_->Inherited(PrototypeChain(*node_), name, this, &params->rgvarg[0]);
      return S_OK;
    }
    Variant value = context_->Inherited(PrototypeChain(*node_), name, this);
    // Tested before a plain read is assumed, so a caller that passes both DISPATCH_METHOD and
    // DISPATCH_PROPERTYGET gets a call. The wrapper goes along as the object the method is called
    // on.
    if (flags & DISPATCH_METHOD) {
      std::vector<Variant> values;
      for (size_t i = 0; i < args.size(); ++i) values.emplace_back(*args[i]);
      Variant answer;
      context_->Call(VariantObject(value.v), this, values, answer.Out());
      answer.MoveTo(result);
    } else {
      value.MoveTo(result);
    }
    return S_OK;
  }
  // An id below kDynamicBase would wrap to a huge index, so the next line tests the id as well.
  // Controls can only be read: flags without DISPATCH_PROPERTYGET end in DISP_E_MEMBERNOTFOUND.
  size_t index = static_cast<size_t>(id - kDynamicBase);
  if (id < kDynamicBase || index >= namedControls_.size() || !node_ || !(flags & DISPATCH_PROPERTYGET))
    return DISP_E_MEMBERNOTFOUND;
  std::string wanted = Utf8(namedControls_[index]);
  Node* control = nullptr;
  ForEachNode(*node_, [&](Node& node) {
    if (&node == node_ || !node.IsElement()) return true;
    const std::string* key = node.Attribute("name");
    if (!key) key = node.Attribute("id");
    if (key && *key == wanted) control = &node;
    return control == nullptr;
  });
  // The wrapper remembers the name and not the node, so a name that no longer matches anything
  // reads as an empty value.
  Variant value = control ? NodeValue(*context_, control) : Variant();
  value.MoveTo(result);
  return S_OK;
}

// ---- Helpers -----------------------------------------------------------------

Variant NodeValue(ScriptContext& context, Node* node) {
  return node ? DispatchVariant(context.Wrap(node).get()) : NullVariant();
}

// Gives null also for a host object of another kind, where the cast fails, and for a wrapper whose
// node has gone.
Node* NodeOf(const VARIANT* value) {
  if (!value) return nullptr;
  HostObject* object = HostObject::From(VariantObject(*value));
  auto* target = dynamic_cast<NodeObject*>(object);
  return target ? target->node() : nullptr;
}

HRESULT ThrowDomError(EXCEPINFO* exception, std::string_view name, std::string_view message) {
  return ThrowScriptError(exception, std::string(name) + ": " + std::string(message));
}

std::string TextOf(const VARIANT& value) {
  return value.vt == VT_NULL || value.vt == VT_EMPTY ? std::string() : VariantText(value);
}

// These tests also serve as keys: PrototypeMethods compares a member's has with their addresses. A
// lambda making the same test would work for has but keep the method out of the prototypes.
bool IsElementNode(const Node& node) { return node.type == Node::Type::Element; }
bool IsDocumentNode(const Node& node) { return node.type == Node::Type::Document; }
bool IsParentNode(const Node& node) {
  return node.type == Node::Type::Element || node.type == Node::Type::Document || node.type == Node::Type::Fragment;
}
bool IsCharacterData(const Node& node) { return node.type == Node::Type::Text || node.type == Node::Type::Comment; }
bool IsChildNode(const Node& node) { return node.type != Node::Type::Document && node.type != Node::Type::Fragment; }

// TreeChanged is told of edits in detached subtrees too; restyling and repainting happen only for
// nodes in the document.
void NodeChanged(ScriptContext& context, const Node& node) {
  context.TreeChanged();
  if (context.InDocument(&node)) context.DocumentChanged();
}

// The checks come before the first edit, so a refused insertion leaves both trees as they were.
HRESULT InsertNode(ScriptContext& context, Node& parent, Node& child, Node* before, EXCEPINFO* exception) {
  if (!IsParentNode(parent)) return ThrowDomError(exception, "HierarchyRequestError", "This node cannot have children.");
  // The test includes the node itself, so it also refuses to insert a node into itself. Parents
  // own their children, and a cycle would leave the subtree owning itself.
  if (child.type == Node::Type::Document || IsInclusiveAncestor(&child, &parent))
    return ThrowDomError(exception, "HierarchyRequestError", "The new child contains the parent.");
  if (before && before->parent != &parent)
    return ThrowDomError(exception, "NotFoundError", "The node before which to insert is not a child of this node.");
  if (parent.type == Node::Type::Document && (child.type == Node::Type::Text))
    return ThrowDomError(exception, "HierarchyRequestError", "A document cannot hold text.");
  // Take is about to remove the child, so it cannot mark the place. With children a, b, c,
  // inserting b before b makes c the mark and the order stays; for the last child the mark becomes
  // null, the end.
  if (before == &child) {
    // Inserting a node before itself leaves it where it is.
    auto self = std::find_if(parent.children.begin(), parent.children.end(),
                             [&](const std::unique_ptr<Node>& entry) { return entry.get() == &child; });
    before = self + 1 == parent.children.end() ? nullptr : (self + 1)->get();
  }
  std::vector<std::unique_ptr<Node>> moved;
  // A fragment gives up its children and stays behind empty. They do not pass through Take, so
  // their parent is cleared and the change reported here.
  if (child.type == Node::Type::Fragment) {
    context.TreeChanged();
    for (auto& grandchild : child.children) {
      grandchild->parent = nullptr;
      moved.push_back(std::move(grandchild));
    }
    // The moves left null pointers in the list, which a later walk over the fragment must not
    // meet.
    child.children.clear();
  } else if (std::unique_ptr<Node> taken = context.Take(child)) {
    moved.push_back(std::move(taken));
  } else {
    return ThrowDomError(exception, "HierarchyRequestError", "The node cannot be moved.");
  }
  std::vector<Node*> inserted;
  // Each node goes before the same mark, which keeps their order: x and y before c in a, c give a,
  // x, c and then a, x, y, c.
  for (auto& node : moved) inserted.push_back(parent.InsertBefore(std::move(node), before));
  context.TreeChanged();
  if (!context.InDocument(&parent)) return S_OK;
  context.DocumentChanged();
  // The scripts among the new nodes run, in tree order.
  std::vector<Node*> scripts;
  // The list is complete before the first script runs, since a script can edit the very tree being
  // walked.
  for (Node* node : inserted)
    ForEachNode(*node, [&](Node& each) {
      if (each.IsElement("script")) scripts.push_back(&each);
      return true;
    });
  // A script may close the context, so this reference keeps the object alive for the tests in the
  // loop. They are made anew for each script, because an earlier one may have taken a later one
  // out of the document.
  Com<ScriptContext> keep(&context);
  for (Node* script : scripts)
    if (context.host() && context.InDocument(script)) context.ScriptInserted(*script);
  return S_OK;
}

HRESULT RemoveNode(ScriptContext& context, Node& parent, Node& child, EXCEPINFO* exception) {
  if (child.parent != &parent)
    return ThrowDomError(exception, "NotFoundError", "The node to be removed is not a child of this node.");
  // The child is kept in detached_ and not freed, so a script that holds it can go on using it or
  // insert it again.
  context.Adopt(context.Take(child));
  return S_OK;
}

// The old children are adopted, last first, so wrappers that scripts hold stay usable. The context
// must still have its host: without it Take removes nothing, and the loop runs until no children
// are left.
void ReplaceChildren(ScriptContext& context, Node& parent, std::vector<std::unique_ptr<Node>> nodes) {
  while (!parent.children.empty()) context.Adopt(context.Take(*parent.children.back()));
  for (auto& node : nodes) parent.AppendChild(std::move(node));
  // Reported once more after the new nodes are in, as Take reported only the removals and a parent
  // that was empty had none.
  NodeChanged(context, parent);
}

}  // namespace standin
