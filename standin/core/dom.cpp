// The document tree; see dom.h.
#include "dom.h"

#include <algorithm>

#include "ascii.h"

namespace standin {

// Implements the document tree: attributes, editing of children, text collection, node factories
// and searches. A parent owns its children through unique_ptr, while parent is a plain back
// pointer that AppendChild and InsertBefore set and RemoveChild clears, so edits should go through
// these methods to keep both sides in step. Attribute names are compared exactly, and the pointer
// returned here may dangle once attributes are added or removed.
const std::string* Node::Attribute(std::string_view attrName) const {
  for (const auto& a : attributes)
    if (a.first == attrName) return &a.second;
  return nullptr;
}

void Node::SetAttribute(std::string_view attrName, std::string_view attrValue) {
  // Overwriting in place keeps the attribute's position and avoids a second entry for the same
  // name.
  for (auto& a : attributes)
    if (a.first == attrName) {
      a.second.assign(attrValue);
      return;
    }
  attributes.emplace_back(std::string(attrName), std::string(attrValue));
}

void Node::RemoveAttribute(std::string_view attrName) {
  attributes.erase(std::remove_if(attributes.begin(), attributes.end(),
                                  [&](const auto& a) { return a.first == attrName; }),
                   attributes.end());
}

Node* Node::AppendChild(std::unique_ptr<Node> child) {
  if (!child) return nullptr;
  // The back pointer is set first, because child is empty after the move. The returned pointer
  // stays valid when the vector grows, since the node itself does not move.
  child->parent = this;
  children.push_back(std::move(child));
  return children.back().get();
}

Node* Node::InsertBefore(std::unique_ptr<Node> child, const Node* before) {
  if (!child) return nullptr;
  child->parent = this;
  auto it = std::find_if(children.begin(), children.end(),
                         [&](const std::unique_ptr<Node>& c) { return c.get() == before; });
  // A null or foreign reference node appends, as DOM insertBefore(x, null) does.
  return children.insert(it, std::move(child))->get();
}

std::unique_ptr<Node> Node::RemoveChild(const Node* child) {
  // Only direct children are searched; null or a deeper descendant gives nullptr.
  auto it = std::find_if(children.begin(), children.end(),
                         [&](const std::unique_ptr<Node>& c) { return c.get() == child; });
  if (it == children.end()) return nullptr;
  // Ownership is taken out before the erase, which would otherwise destroy the node. A caller that
  // drops the result destroys the whole subtree.
  std::unique_ptr<Node> out = std::move(*it);
  children.erase(it);
  out->parent = nullptr;
  return out;
}

std::string Node::TextContent() const {
  if (type == Type::Text || type == Type::Comment) return text;
  std::string out;
  // Iterative walk: no recursion proportional to the tree's depth.
  std::vector<std::pair<const Node*, size_t>> stack;
  stack.emplace_back(this, 0);
  while (!stack.empty()) {
    // These references point into the stack, and the emplace_back below may reallocate it. So
    // index is advanced before the push, and neither is used after it.
    auto& [node, index] = stack.back();
    if (index >= node->children.size()) {
      stack.pop_back();
      continue;
    }
    const Node* child = node->children[index++].get();
    // Comments add nothing here. An element holding "a", a child element with "b", then "c" gives
    // "abc".
    if (child->type == Type::Text) out += child->text;
    else if (!child->children.empty()) stack.emplace_back(child, 0);
  }
  return out;
}

std::unique_ptr<Node> MakeElement(std::string_view name) {
  auto n = std::make_unique<Node>();
  n->type = Node::Type::Element;
  // Lower-casing matters for selectors: MatchesCompound compares the tag exactly.
  n->name = AsciiLower(name);
  return n;
}

std::unique_ptr<Node> MakeText(std::string_view text) {
  auto n = std::make_unique<Node>();
  n->type = Node::Type::Text;
  n->text.assign(text);
  return n;
}

std::unique_ptr<Node> MakeComment(std::string_view text) {
  auto n = std::make_unique<Node>();
  n->type = Node::Type::Comment;
  n->text.assign(text);
  return n;
}

std::unique_ptr<Node> MakeDocument() {
  auto n = std::make_unique<Node>();
  n->type = Node::Type::Document;
  return n;
}

std::unique_ptr<Node> MakeDoctype(std::string_view name) {
  auto n = std::make_unique<Node>();
  n->type = Node::Type::Doctype;
  // Unlike an element's name, this one keeps its case.
  n->name.assign(name);
  return n;
}

Node* FindElementById(Node& root, std::string_view id) {
  Node* found = nullptr;
  ForEachNode(root, [&](Node& n) {
    const std::string* attribute = n.IsElement() ? n.Attribute("id") : nullptr;
    // With duplicate ids the first node visited wins, as the callback returns false once found is
    // set.
    if (attribute && *attribute == id) found = &n;
    return found == nullptr;
  });
  return found;
}

Node* FindFirstElement(Node& root, std::string_view tag) {
  Node* found = nullptr;
  ForEachNode(root, [&](Node& n) {
    if (n.IsElement(tag)) found = &n;
    return found == nullptr;
  });
  return found;
}

}  // namespace standin
