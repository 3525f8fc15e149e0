// The tree as scripts read and build it: what every node has (type, name,
// value, parent, children and siblings, the edits), what parents have
// (element children, selectors) and what children have (element siblings).
#include <algorithm>

#include "core/ascii.h"
#include "core/css.h"
#include "platform/script/event_object.h"
#include "platform/script/node_object.h"
#include "platform/script/objects.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

// The node's place among its parent's children.
size_t IndexInParent(const Node& node) {
  // The node must have a parent, as it is not tested here: Sibling checks first, and
  // CompareDocumentPosition asks only about nodes below a shared ancestor. The search is linear,
  // so the cost grows with the number of siblings.
  const auto& siblings = node.parent->children;
  return static_cast<size_t>(std::find_if(siblings.begin(), siblings.end(),
                                          [&](const std::unique_ptr<Node>& entry) { return entry.get() == &node; }) -
                             siblings.begin());
}

// Walks from the node's neighbour in the direction of step, 1 or -1, and returns null at the end
// of the list or for a node without a parent.
Node* Sibling(const Node& node, int step, bool elementsOnly) {
  if (!node.parent) return nullptr;
  const auto& siblings = node.parent->children;
  // The index is signed so that stepping back from place 0 gives -1 and ends the loop; an unsigned
  // one would wrap round to a huge value.
  for (long long i = static_cast<long long>(IndexInParent(node)) + step; i >= 0 && i < static_cast<long long>(siblings.size());
       i += step)
    if (!elementsOnly || siblings[i]->IsElement()) return siblings[i].get();
  return nullptr;
}

Node* EdgeChild(const Node& node, bool first, bool elementsOnly) {
  const auto& children = node.children;
  for (size_t n = 0; n < children.size(); ++n) {
    // Counts from either end with one loop: with three children and first false, n = 0, 1, 2
    // visits places 2, 1, 0.
    Node* child = children[first ? n : children.size() - 1 - n].get();
    if (!elementsOnly || child->IsElement()) return child;
  }
  return nullptr;
}

// Every type but Element returns from inside the switch, so the code after it deals with elements
// only.
std::string NodeName(const Node& node) {
  switch (node.type) {
    case Node::Type::Document: return "#document";
    case Node::Type::Fragment: return "#document-fragment";
    case Node::Type::Text: return "#text";
    case Node::Type::Comment: return "#comment";
    case Node::Type::Doctype: return node.name;
    case Node::Type::Element: break;
  }
  // HTML elements report upper case, "div" as "DIV"; elements of other namespaces, where case
  // counts, keep their name as it is.
  return node.ns == Namespace::Html ? AsciiUpper(node.name) : node.name;
}

// The numbers are the DOM's nodeType constants, which scripts compare against directly, so they
// must not follow the order of the enum.
int NodeType(const Node& node) {
  switch (node.type) {
    case Node::Type::Element: return 1;
    case Node::Type::Text: return 3;
    case Node::Type::Comment: return 8;
    case Node::Type::Document: return 9;
    case Node::Type::Doctype: return 10;
    case Node::Type::Fragment: return 11;
  }
  return 0;
}

// Node.compareDocumentPosition: where other is against node.
int CompareDocumentPosition(const Node& node, const Node* other) {
  // These are bits and get combined: an ancestor of the node gives 8 + 2 = 10, a descendant 16 + 4
  // = 20.
  enum { kDisconnected = 1, kPreceding = 2, kFollowing = 4, kContains = 8, kContainedBy = 16, kImplementationSpecific = 32 };
  // No node and the node itself both give 0.
  if (!other || other == &node) return 0;
  // Each list runs from the node up to its root, so back() is the root and the paths can be
  // compared from the end.
  std::vector<const Node*> mine, theirs;
  for (const Node* at = &node; at; at = at->parent) mine.push_back(at);
  for (const Node* at = other; at; at = at->parent) theirs.push_back(at);
  // Nodes in separate trees have no real order, so their addresses decide. std::less orders
  // unrelated pointers consistently, which makes the answer flip when the two nodes are swapped.
  if (mine.back() != theirs.back())
    return kDisconnected | kImplementationSpecific | (std::less<const Node*>()(other, &node) ? kPreceding : kFollowing);
  // Walk down from the common root to where the paths part.
  size_t i = mine.size(), j = theirs.size();
  while (i > 0 && j > 0 && mine[i - 1] == theirs[j - 1]) --i, --j;
  if (i == 0) return kContainedBy | kFollowing;  // node is an ancestor of other
  if (j == 0) return kContains | kPreceding;     // other is an ancestor of node
  // Here both entries are different children of the last shared ancestor, so their places can be
  // compared. If node lies under child 0 and other under child 1, then 1 < 0 is false and the
  // answer is following.
  return IndexInParent(*theirs[j - 1]) < IndexInParent(*mine[i - 1]) ? kPreceding : kFollowing;
}

// Node.normalize: no empty text nodes, no two text nodes side by side.
void NormalizeText(ScriptContext& context, Node& root) {
  // The parents are gathered before anything is removed, so the walk does not run over child lists
  // that are changing. The second loop removes only text nodes, not the parents gathered here.
  std::vector<Node*> parents;
  ForEachNode(root, [&](Node& node) {
    if (!node.children.empty()) parents.push_back(&node);
    return true;
  });
  for (Node* parent : parents) {
    Node* previousText = nullptr;
    // The index moves on only when a child is kept; after a removal the next child has already
    // slid into place i.
    for (size_t i = 0; i < parent->children.size();) {
      Node& child = *parent->children[i];
      if (child.type != Node::Type::Text) {
        // Any other kind of node ends the run of text, so text on either side of an element or
        // comment is not joined.
        previousText = nullptr;
        ++i;
      } else if (child.text.empty() || previousText) {
        // The text is copied before the child is removed, as the child must not be read
        // afterwards. For "a", "", "b" the first node is kept, the empty one adds nothing, and "b"
        // makes it "ab". An empty node with no text before it is just removed.
        if (previousText) previousText->text += child.text;
        RemoveNode(context, *parent, child, nullptr);
      } else {
        previousText = &child;
        ++i;
      }
    }
    // The joined text was written straight into the node, so the change is reported here, once for
    // each gathered parent.
    NodeChanged(context, *parent);
  }
}

// textContent = text: a text node of it replaces the children (elements,
// fragments), or it becomes the data (text, comment).
void SetTextContent(NodeObject& self, Node& node, const VARIANT& value) {
  // What happens depends on the kind of node: text and comments take the string as their data,
  // documents and doctypes ignore it, and other nodes have their children replaced.
  std::string text = TextOf(value);
  if (IsCharacterData(node)) {
    node.text = std::move(text);
    NodeChanged(self.context(), node);
    return;
  }
  if (node.type == Node::Type::Document || node.type == Node::Type::Doctype) return;
  std::vector<std::unique_ptr<Node>> nodes;
  // An empty string makes no text node, so setting "" simply empties the element.
  if (!text.empty()) nodes.push_back(MakeText(text));
  ReplaceChildren(self.context(), node, std::move(nodes));
}

// The elements below node that match the selector text; a text that is not
// a selector the engine knows throws SyntaxError, as browsers do for a bad one.
HRESULT SelectorMatches(NodeObject& self, Node& node, const Args& args, bool firstOnly, std::vector<Node*>& found,
                        EXCEPINFO* exception) {
  std::vector<Selector> selectors;
  std::string text = args.Text(0);
  // An empty list counts as an error as well, so the matching below has at least one selector to
  // try.
  if (!ParseSelectorList(text, &selectors) || selectors.empty())
    return ThrowDomError(exception, "SyntaxError", "'" + text + "' is not a valid selector.");
  Page* page = self.context().page();
  // Without a page, matching goes on with a default state.
  MatchState state = page ? page->ScriptMatchState() : MatchState{};
  ForEachNode(node, [&](Node& candidate) {
    // The starting node is not a result even if it matches, but the walk must go on into its
    // children, hence true.
    if (&candidate == &node || !candidate.IsElement()) return true;
    // Testing all selectors per candidate adds an element once even if several match, as with
    // "div, .a". Selectors with a pseudo-element are passed over, since they do not stand for an
    // element in the tree.
    if (std::any_of(selectors.begin(), selectors.end(), [&](const Selector& s) {
          return s.pseudoElement == PseudoElement::None && Matches(s, candidate, state);
        }))
      found.push_back(&candidate);
    // Turns false once querySelector has a match, because it reads only the first entry of found.
    return !(firstOnly && !found.empty());
  });
  return S_OK;
}

// The element needs all the wanted classes, in any order and with exact case; extra ones do no
// harm. For class "a b c", the wanted "c a" matches and "a d" does not. An empty wanted list
// matches any element that has the attribute, so callers must handle that case.
bool HasClasses(const Node& element, const std::vector<std::string>& classes) {
  const std::string* attribute = element.Attribute("class");
  if (!attribute) return false;
  std::vector<std::string> present = SplitAsciiWhitespace(*attribute);
  return std::all_of(classes.begin(), classes.end(), [&](const std::string& wanted) {
    return std::find(present.begin(), present.end(), wanted) != present.end();
  });
}

Variant GetElementsByTagName(NodeObject& self, Node& node, std::string tag) {
  bool any = tag == "*";
  std::string lower = AsciiLower(tag);
  // The list keeps this function and may run it after the call has returned, so the strings are
  // captured by copy.
  return DispatchVariant(MakeLiveList(&self.context(), &node, [any, tag, lower](Node& root, std::vector<Node*>& items) {
                           CollectElements(root, [&](const Node& element) {
                             // HTML elements are compared with the lower-cased tag, so "DIV" finds
                             // div. In other namespaces the text must match exactly, so
                             // "lineargradient" does not find linearGradient.
                             return any || element.name == (element.ns == Namespace::Html ? lower : tag);
                           }, items);
                         }).get());
}

// Entries with a has test belong only to the nodes that pass it; entries without one set no such
// limit. The functions are captureless lambdas and get the wrapper and its node as arguments.
constexpr NodeMember kTreeMembers[] = {
    {.name = L"nodeType", .get = [](NodeObject&, Node& node) { return IntVariant(NodeType(node)); }},
    {.name = L"nodeName", .get = [](NodeObject&, Node& node) { return TextVariant(NodeName(node)); }},
    {.name = L"nodeValue",
     .get = [](NodeObject&, Node& node) { return IsCharacterData(node) ? TextVariant(node.text) : NullVariant(); },
     .put =
         [](NodeObject& self, Node& node, const VARIANT& value) {
           // Writing nodeValue of an element or document is ignored, to match the null that
           // reading it gives.
           if (!IsCharacterData(node)) return;
           node.text = TextOf(value);
           NodeChanged(self.context(), node);
         }},
    {.name = L"data",
     .get = [](NodeObject&, Node& node) { return TextVariant(node.text); },
     .put =
         [](NodeObject& self, Node& node, const VARIANT& value) {
           // No test of the node's kind is needed here, unlike in nodeValue, because has limits
           // the member to character data.
           node.text = TextOf(value);
           NodeChanged(self.context(), node);
         },
     .has = IsCharacterData},
    {.name = L"length",
     .get = [](NodeObject&, Node& node) { return IntVariant(static_cast<int>(Wide(node.text).size())); },
     .has = IsCharacterData},
    {.name = L"textContent",
     .get =
         [](NodeObject&, Node& node) {
           // Null for the document and doctypes, whose textContent SetTextContent also refuses to
           // change.
           return node.type == Node::Type::Document || node.type == Node::Type::Doctype ? NullVariant()
                                                                                       : TextVariant(node.TextContent());
         },
     .put = SetTextContent},
    {.name = L"parentNode",
     .get = [](NodeObject& self, Node& node) { return NodeValue(self.context(), node.parent); }},
    {.name = L"parentElement",
     .get =
         [](NodeObject& self, Node& node) {
           // The topmost element has the document as its parent, which is no element, so this is
           // null where parentNode is not.
           return NodeValue(self.context(), node.parent && node.parent->IsElement() ? node.parent : nullptr);
         }},
    {.name = L"childNodes",
     .get =
         [](NodeObject& self, Node& node) {
           // The list is given a function and not the children themselves, so it can collect them
           // afresh when the tree has changed.
           return DispatchVariant(MakeLiveList(&self.context(), &node, [](Node& root, std::vector<Node*>& items) {
                                    for (auto& child : root.children) items.push_back(child.get());
                                  }).get());
         }},
    {.name = L"firstChild", .get = [](NodeObject& self, Node& node) { return NodeValue(self.context(), EdgeChild(node, true, false)); }},
    {.name = L"lastChild", .get = [](NodeObject& self, Node& node) { return NodeValue(self.context(), EdgeChild(node, false, false)); }},
    {.name = L"nextSibling", .get = [](NodeObject& self, Node& node) { return NodeValue(self.context(), Sibling(node, 1, false)); }},
    {.name = L"previousSibling",
     .get = [](NodeObject& self, Node& node) { return NodeValue(self.context(), Sibling(node, -1, false)); }},
    {.name = L"ownerDocument",
     .get =
         [](NodeObject& self, Node& node) {
           // A document has no owner, so it gives null.
           return node.type == Node::Type::Document ? NullVariant() : DispatchVariant(self.context().documentObject());
         }},
    {.name = L"isConnected", .get = [](NodeObject& self, Node& node) { return BoolVariant(self.context().InDocument(&node)); }},
    {.name = L"hasChildNodes",
     .call =
         [](NodeObject&, Node& node, const Args&, Variant& result, EXCEPINFO*) {
           result = BoolVariant(!node.children.empty());
           return S_OK;
         }},
    {.name = L"appendChild",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant& result, EXCEPINFO* exception) {
           Node* child = NodeOf(args[0]);
           if (!child) return ThrowScriptError(exception, "appendChild needs a node.");
           // Appending is an insertion with no node to stand before; insertBefore uses the same
           // call with one.
           HRESULT status = InsertNode(self.context(), node, *child, nullptr, exception);
           // Hands back the very value the script passed in, so it gets the same object.
           if (SUCCEEDED(status)) result = Variant(*args[0]);
           return status;
         }},
    {.name = L"insertBefore",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant& result, EXCEPINFO* exception) {
           Node* child = NodeOf(args[0]);
           if (!child) return ThrowScriptError(exception, "insertBefore needs a node.");
           // When the second argument holds no node, null is passed and the child goes to the end,
           // as in appendChild.
           HRESULT status = InsertNode(self.context(), node, *child, NodeOf(args[1]), exception);
           if (SUCCEEDED(status)) result = Variant(*args[0]);
           return status;
         }},
    {.name = L"removeChild",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant& result, EXCEPINFO* exception) {
           Node* child = NodeOf(args[0]);
           if (!child) return ThrowScriptError(exception, "removeChild needs a node.");
           HRESULT status = RemoveNode(self.context(), node, *child, exception);
           if (SUCCEEDED(status)) result = Variant(*args[0]);
           return status;
         }},
    {.name = L"replaceChild",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant& result, EXCEPINFO* exception) {
           Node* replacement = NodeOf(args[0]);
           Node* old = NodeOf(args[1]);
           if (!replacement || !old) return ThrowScriptError(exception, "replaceChild needs two nodes.");
           // Checked before any edit, so a wrong old node leaves the tree untouched.
           if (old->parent != &node)
             return ThrowDomError(exception, "NotFoundError", "The node to be replaced is not a child of this node.");
           // Replacing a node with itself succeeds without removing or inserting anything.
           if (replacement == old) {
             result = Variant(*args[1]);
             return S_OK;
           }
           // The place must be found before old is removed, since afterwards it has no siblings to
           // ask.
           Node* next = Sibling(*old, 1, false);
           // The replacement may be old's next sibling and is about to move, so it cannot mark the
           // place. With children A, B, C and B replacing A, next becomes C, and the result is B,
           // C.
           if (next == replacement) next = Sibling(*replacement, 1, false);
           HRESULT status = RemoveNode(self.context(), node, *old, exception);
           if (SUCCEEDED(status)) status = InsertNode(self.context(), node, *replacement, next, exception);
           // The result is the node taken out, not the one put in.
           if (SUCCEEDED(status)) result = Variant(*args[1]);
           return status;
         }},
    {.name = L"cloneNode",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant& result, EXCEPINFO* exception) {
           if (node.type == Node::Type::Document)
             return ThrowDomError(exception, "NotSupportedError", "The document cannot be cloned.");
           // The copy has no parent to own it, so it is handed to the context, and the raw pointer
           // is what the script value is made from. The argument says whether descendants are
           // copied too.
           Node* copy = self.context().Adopt(CloneNode(node, args.Truth(0)));
           // Runs before the script gets the copy, with both trees at hand.
           self.context().SubtreeCloned(node, *copy);
           result = NodeValue(self.context(), copy);
           return S_OK;
         }},
    {.name = L"contains",
     .call =
         [](NodeObject&, Node& node, const Args& args, Variant& result, EXCEPINFO*) {
           bool inside = false;
           // Climbs from the other node towards its root, so a node contains itself, and an
           // argument that is no node gives false.
           for (const Node* other = NodeOf(args[0]); other && !inside; other = other->parent) inside = other == &node;
           result = BoolVariant(inside);
           return S_OK;
         }},
    {.name = L"compareDocumentPosition",
     .call =
         [](NodeObject&, Node& node, const Args& args, Variant& result, EXCEPINFO*) {
           result = IntVariant(CompareDocumentPosition(node, NodeOf(args[0])));
           return S_OK;
         }},
    {.name = L"isSameNode",
     .call =
         [](NodeObject&, Node& node, const Args& args, Variant& result, EXCEPINFO*) {
           // The current node is not null, so an argument that holds no node compares as
           // different.
           result = BoolVariant(NodeOf(args[0]) == &node);
           return S_OK;
         }},
    {.name = L"normalize",
     .call =
         [](NodeObject& self, Node& node, const Args&, Variant&, EXCEPINFO*) {
           NormalizeText(self.context(), node);
           return S_OK;
         }},
    {.name = L"addEventListener",
     .call = [](NodeObject& self, Node&, const Args& args, Variant&, EXCEPINFO*) { return self.ListenerCall(true, args); }},
    {.name = L"removeEventListener",
     .call = [](NodeObject& self, Node&, const Args& args, Variant&, EXCEPINFO*) { return self.ListenerCall(false, args); }},
    {.name = L"dispatchEvent",
     .call = [](NodeObject& self, Node&, const Args& args, Variant& result, EXCEPINFO* exception) {
       // The wrapper itself is passed as the target, since it is the EventTarget that holds the
       // listeners.
       return DispatchFromScript(self.context(), &self, args, result, exception);
     }},

    // Parents: element children and selectors.
    {.name = L"children",
     .get =
         [](NodeObject& self, Node& node) {
           return DispatchVariant(MakeLiveList(&self.context(), &node, [](Node& root, std::vector<Node*>& items) {
                                    for (auto& child : root.children)
                                      if (child->IsElement()) items.push_back(child.get());
                                  }).get());
         },
     .has = IsParentNode},
    {.name = L"firstElementChild",
     .get = [](NodeObject& self, Node& node) { return NodeValue(self.context(), EdgeChild(node, true, true)); },
     .has = IsParentNode},
    {.name = L"lastElementChild",
     .get = [](NodeObject& self, Node& node) { return NodeValue(self.context(), EdgeChild(node, false, true)); },
     .has = IsParentNode},
    {.name = L"childElementCount",
     .get =
         [](NodeObject&, Node& node) {
           // Counted on each read, so it needs no upkeep when children change.
           return IntVariant(static_cast<int>(std::count_if(node.children.begin(), node.children.end(),
                                                            [](const std::unique_ptr<Node>& child) { return child->IsElement(); })));
         },
     .has = IsParentNode},
    {.name = L"querySelector",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant& result, EXCEPINFO* exception) {
           std::vector<Node*> found;
           HRESULT status = SelectorMatches(self, node, args, true, found, exception);
           // No match is not an error: the result is null, and only a bad selector throws.
           if (SUCCEEDED(status)) result = NodeValue(self.context(), found.empty() ? nullptr : found.front());
           return status;
         },
     .has = IsParentNode},
    {.name = L"querySelectorAll",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant& result, EXCEPINFO* exception) {
           std::vector<Node*> found;
           HRESULT status = SelectorMatches(self, node, args, false, found, exception);
           // Unlike the live lists, this one gets the nodes already found and no function to
           // collect them again, so later edits do not add matches.
           if (SUCCEEDED(status)) result = DispatchVariant(MakeStaticList(&self.context(), found).get());
           return status;
         },
     .has = IsParentNode},
    {.name = L"getElementsByTagName",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant& result, EXCEPINFO*) {
           result = GetElementsByTagName(self, node, args.Text(0));
           return S_OK;
         },
     .has = IsParentNode},
    {.name = L"getElementsByClassName",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant& result, EXCEPINFO*) {
           // The names are split once here and captured by copy, as the list outlives this call.
           std::vector<std::string> classes = SplitAsciiWhitespace(args.Text(0));
           result = DispatchVariant(MakeLiveList(&self.context(), &node, [classes](Node& root, std::vector<Node*>& items) {
                                      // Needed because HasClasses accepts any element with a class
                                      // attribute when no names are wanted; a blank argument must
                                      // give an empty list.
                                      if (classes.empty()) return;
                                      CollectElements(root, [&](const Node& element) { return HasClasses(element, classes); },
                                                      items);
                                    }).get());
           return S_OK;
         },
     .has = IsParentNode},

    // Children: element siblings, removal.
    {.name = L"nextElementSibling",
     .get = [](NodeObject& self, Node& node) { return NodeValue(self.context(), Sibling(node, 1, true)); },
     .has = IsChildNode},
    {.name = L"previousElementSibling",
     .get = [](NodeObject& self, Node& node) { return NodeValue(self.context(), Sibling(node, -1, true)); },
     .has = IsChildNode},
    {.name = L"remove",
     .call =
         [](NodeObject& self, Node& node, const Args&, Variant&, EXCEPINFO* exception) {
           // A node that is already out of the tree has no parent, and removing it again succeeds
           // without doing anything.
           return node.parent ? RemoveNode(self.context(), *node.parent, node, exception) : S_OK;
         },
     // A select's remove(index) is its own (form_members.cpp).
     .has = [](const Node& node) { return IsChildNode(node) && !node.IsElement("select"); }},
};

}  // namespace

// The table has static storage, so the span stays valid for the life of the program.
std::span<const NodeMember> TreeMembers() { return kTreeMembers; }

}  // namespace standin
