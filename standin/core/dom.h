// The document tree of the stand-in engine: what the HTML parser builds, what
// styling, layout and scripts read and change. Portable: no Win32 in here.
//
// Text is UTF-8 everywhere in the core. HTML element names and attribute
// names are lower case ASCII; SVG and MathML elements (and their attributes)
// keep the case the HTML parser gives them ("foreignObject", "viewBox"). A
// Node owns its children; parent pointers are plain back links.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

// The namespace of an element: HTML, or the SVG or MathML content that
// <svg> and <math> open.
enum class Namespace : unsigned char { Html, Svg, MathMl };

// How a document is laid out, as its DOCTYPE (or the lack of one) says.
enum class QuirksMode : unsigned char { NoQuirks, LimitedQuirks, Quirks };

struct Node {
  enum class Type { Document, Element, Text, Comment, Doctype };

  Type type = Type::Element;
  Namespace ns = Namespace::Html;  // of elements
  QuirksMode quirksMode = QuirksMode::NoQuirks;  // of documents
  std::string name;  // element name ("div"), doctype name; empty otherwise
  // In source order. A Doctype keeps its identifiers here as "publicId" and
  // "systemId" (each only when the DOCTYPE has it). The foreign attributes
  // of SVG and MathML elements keep their prefix ("xlink:href").
  std::vector<std::pair<std::string, std::string>> attributes;
  std::string text;  // character data of Text and Comment nodes
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> children;

  // Control state of form elements (input, textarea): the live value, which
  // starts as the value attribute (or the textarea's text) and follows typing.
  std::string value;
  bool valueInitialized = false;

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

// The first element in document order below root (root included) whose id
// attribute is id; null when there is none.
Node* FindElementById(Node& root, std::string_view id);

// The first element named tag in document order below root (root
// included); null when there is none.
Node* FindFirstElement(Node& root, std::string_view tag);

// Depth-first, document order. The callback returns false to stop early.
template <class F>
bool ForEachNode(Node& root, F&& f) {
  if (!f(root)) return false;
  for (auto& child : root.children)
    if (!ForEachNode(*child, f)) return false;
  return true;
}

}  // namespace standin
