// The document tree of the stand-in engine: what the HTML parser builds, what
// styling, layout and scripts read and change. Portable: no Win32 in here.
//
// Text is UTF-8 everywhere in the core. HTML element names and attribute
// names are lower case ASCII; SVG and MathML elements (and their attributes)
// keep the case the HTML parser gives them ("foreignObject", "viewBox"). A
// Node owns its children; parent pointers are plain back links.
// Nothing here recurses with the tree's depth: walks keep their own stack and
// a node takes its subtree apart iteratively, so a tree of any depth (scripts
// can build one a million levels deep) neither overflows the thread's stack
// when it is walked nor when it is freed.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "node_name.h"

namespace standin {

// The namespace of an element: HTML, or the SVG or MathML content that
// <svg> and <math> open.
enum class Namespace : unsigned char { Html, Svg, MathMl };

// How a document is laid out, as its DOCTYPE (or the lack of one) says.
enum class QuirksMode : unsigned char { NoQuirks, LimitedQuirks, Quirks };

struct Node {
  enum class Type : unsigned char { Document, Element, Text, Comment, Doctype, Fragment };

  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  ~Node();  // frees the subtree without recursion

  Type type = Type::Element;
  Namespace ns = Namespace::Html;  // of elements
  QuirksMode quirksMode = QuirksMode::NoQuirks;  // of documents
  NodeName name;  // element name ("div"), doctype name; empty otherwise
  // In source order. A Doctype keeps its identifiers here as "publicId" and
  // "systemId" (each only when the DOCTYPE has it). The foreign attributes
  // of SVG and MathML elements keep their prefix ("xlink:href").
  std::vector<std::pair<NodeName, std::string>> attributes;
  std::string text;  // character data of Text and Comment nodes
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;

  // Control state of form elements (input, textarea): the live value, which
  // starts as the value attribute (or the textarea's text) and follows
  // typing. Null until it is first read or set (ControlValue, form_controls.h),
  // and again after a reset: only controls that were used carry one.
  std::unique_ptr<std::string> value;

  bool IsElement() const { return type == Type::Element; }
  bool IsElement(std::string_view tag) const { return type == Type::Element && name == tag; }

  // The attribute's value, or nullptr when it is absent.
  const std::string* Attribute(std::string_view attrName) const;
  void SetAttribute(std::string_view attrName, std::string_view attrValue);
  void RemoveAttribute(std::string_view attrName);

  Node* AppendChild(std::unique_ptr<Node> child);
  Node* InsertBefore(std::unique_ptr<Node> child, const Node* before);
  std::unique_ptr<Node> RemoveChild(const Node* child);

  // The concatenated text of all Text descendants (textContent).
  std::string TextContent() const;
};

std::unique_ptr<Node> MakeElement(std::string_view name);  // name lower-cased (ASCII)
std::unique_ptr<Node> MakeText(std::string_view text);
std::unique_ptr<Node> MakeComment(std::string_view text);
std::unique_ptr<Node> MakeDocument();
std::unique_ptr<Node> MakeDoctype(std::string_view name);
// A document fragment: children without a document, moved as one.
std::unique_ptr<Node> MakeFragment();

// A copy of node (type, namespace, name, attributes, text, a control's live
// value), with copies of all its descendants when deep. Iterative.
std::unique_ptr<Node> CloneNode(const Node& node, bool deep);

// The first element in document order below root (root included) whose id
// attribute is id; null when there is none.
Node* FindElementById(Node& root, std::string_view id);

// The first element named tag in document order below root (root
// included); null when there is none.
Node* FindFirstElement(Node& root, std::string_view tag);

// The number of ancestors of node (0 for a root).
size_t NodeDepth(const Node& node);

// Whether node is ancestor or below it (false for a null node).
bool IsInclusiveAncestor(const Node* ancestor, const Node* node);
// An <iframe> or a <frame>: an element that shows a document of its own.
inline bool IsFrameElement(const Node& node) { return node.IsElement("iframe") || node.IsElement("frame"); }

// What a walk does after visiting a node.
enum class WalkStep {
  Continue,      // into the node's children, then on
  SkipChildren,  // on to the next node after this one's subtree
  Stop,          // end the walk
};

// The tree walk of the core: depth first, in document order, with a stack of
// its own. enter(node) runs before the node's children and returns a
// WalkStep; leave(node) runs after the children of every node entered with
// Continue. NodeType is Node or const Node. False when enter stopped the walk.
// The tree must not change during the walk, except for the attributes and
// values of the nodes.
template <class NodeType, class Enter, class Leave>
bool WalkTree(NodeType& root, Enter&& enter, Leave&& leave) {
  struct Frame {
    NodeType* node;
    size_t next;  // index of the next child to visit
  };
  switch (enter(root)) {
    case WalkStep::Stop: return false;
    case WalkStep::SkipChildren: return true;
    case WalkStep::Continue: break;
  }
  std::vector<Frame> stack{{&root, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.node->children.size()) {
      NodeType* done = top.node;
      stack.pop_back();
      leave(*done);
      continue;
    }
    NodeType& child = *top.node->children[top.next++];
    switch (enter(child)) {
      case WalkStep::Stop: return false;
      case WalkStep::SkipChildren: break;
      case WalkStep::Continue: stack.push_back({&child, 0}); break;
    }
  }
  return true;
}

// Every node below root (root included), depth first in document order; the
// callback returns false to stop early. False when it stopped.
template <class NodeType, class Visit>
bool ForEachNode(NodeType& root, Visit&& visit) {
  return WalkTree(
      root, [&](NodeType& node) { return visit(node) ? WalkStep::Continue : WalkStep::Stop; },
      [](NodeType&) {});
}

}  // namespace standin
