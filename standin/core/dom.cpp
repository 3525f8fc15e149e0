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
  for (auto& a : attributes)
    if (a.first == attrName) {
      a.second.assign(attrValue);
      return;
    }
  attributes.emplace_back(NodeName(attrName), std::string(attrValue));
}

void Node::RemoveAttribute(std::string_view attrName) {
  attributes.erase(std::remove_if(attributes.begin(), attributes.end(),
                                  [&](const auto& attribute) { return attribute.first == attrName; }),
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
                         [&](const std::unique_ptr<Node>& candidate) { return candidate.get() == before; });
  // A null or foreign reference node appends, as DOM insertBefore(x, null) does.
  return children.insert(it, std::move(child))->get();
}

std::unique_ptr<Node> Node::RemoveChild(const Node* child) {
  auto it = std::find_if(children.begin(), children.end(),
                         [&](const std::unique_ptr<Node>& candidate) { return candidate.get() == child; });
  if (it == children.end()) return nullptr;
  std::unique_ptr<Node> out = std::move(*it);
  children.erase(it);
  out->parent = nullptr;
  return out;
}

std::string Node::TextContent() const {
  if (type == Type::Text || type == Type::Comment) return text;
  std::string out;
  ForEachNode(*this, [&](const Node& node) {
    if (node.type == Type::Text) out += node.text;
    return true;
  });
  return out;
}

Node::~Node() {
  // Children are detached before they are freed, so each node dies without
  // any of its own: no destructor runs inside another.
  std::vector<std::unique_ptr<Node>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<Node> node = std::move(pending.back());
    pending.pop_back();
    if (!node) continue;  // a child slot already emptied by a move
    for (auto& child : node->children) pending.push_back(std::move(child));
    node->children.clear();
  }
}

size_t NodeDepth(const Node& node) {
  size_t depth = 0;
  for (const Node* ancestor = node.parent; ancestor; ancestor = ancestor->parent) ++depth;
  return depth;
}

bool IsInclusiveAncestor(const Node* ancestor, const Node* node) {
  for (; node; node = node->parent)
    if (node == ancestor) return true;
  return false;
}

std::unique_ptr<Node> MakeElement(std::string_view name) {
  auto node = std::make_unique<Node>();
  node->type = Node::Type::Element;
  node->name = AsciiLower(name);
  return node;
}

std::unique_ptr<Node> MakeText(std::string_view text) {
  auto node = std::make_unique<Node>();
  node->type = Node::Type::Text;
  node->text.assign(text);
  return node;
}

std::unique_ptr<Node> MakeComment(std::string_view text) {
  auto node = std::make_unique<Node>();
  node->type = Node::Type::Comment;
  node->text.assign(text);
  return node;
}

std::unique_ptr<Node> MakeDocument() {
  auto node = std::make_unique<Node>();
  node->type = Node::Type::Document;
  return node;
}

std::unique_ptr<Node> MakeDoctype(std::string_view name) {
  auto node = std::make_unique<Node>();
  node->type = Node::Type::Doctype;
  node->name = name;
  return node;
}

std::unique_ptr<Node> MakeFragment() {
  auto node = std::make_unique<Node>();
  node->type = Node::Type::Fragment;
  return node;
}

namespace {

std::unique_ptr<Node> CopyOf(const Node& node) {
  auto copy = std::make_unique<Node>();
  copy->type = node.type;
  copy->ns = node.ns;
  copy->quirksMode = node.quirksMode;
  copy->name = node.name;
  copy->attributes = node.attributes;
  copy->text = node.text;
  if (node.value) copy->value = std::make_unique<std::string>(*node.value);
  return copy;
}

}  // namespace

std::unique_ptr<Node> CloneNode(const Node& node, bool deep) {
  std::unique_ptr<Node> root = CopyOf(node);
  if (!deep) return root;
  std::vector<std::pair<const Node*, Node*>> pending{{&node, root.get()}};
  while (!pending.empty()) {
    auto [original, copy] = pending.back();
    pending.pop_back();
    for (const auto& child : original->children) pending.emplace_back(child.get(), copy->AppendChild(CopyOf(*child)));
  }
  return root;
}

Node* FindElementById(Node& root, std::string_view id) {
  Node* found = nullptr;
  ForEachNode(root, [&](Node& node) {
    const std::string* attribute = node.IsElement() ? node.Attribute("id") : nullptr;
    if (attribute && *attribute == id) found = &node;
    return found == nullptr;
  });
  return found;
}

Node* FindFirstElement(Node& root, std::string_view tag) {
  Node* found = nullptr;
  ForEachNode(root, [&](Node& node) {
    if (node.IsElement(tag)) found = &node;
    return found == nullptr;
  });
  return found;
}

}  // namespace standin
