// HTML text to a tree and back: the stand-in engine's tree builder
// (html_parser.cpp, with the builder itself in tree_builder.h and its files)
// and its serializer (html_serializer.cpp).
//
// The tree builder is the tree construction of the HTML standard: every
// insertion mode (tables with foster parenting, template, frameset, select
// and its options), the adoption agency for misnested formatting elements,
// foreign content (SVG and MathML with their case-adjusted names and
// attributes, CDATA sections, integration points), and the quirks mode a
// DOCTYPE asks for (on the Document node). A template element's contents
// are its children.
//
// Never fails and never recurses with the nesting depth: elements that would
// open deeper than kMaxHtmlDepth are ignored (their content goes to the
// deepest open element); elements that hold no markup (void, raw text,
// self-closed) may go one level deeper. Input is UTF-8 (see charset.h for
// decoding bytes).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dom.h"

namespace standin {

inline constexpr size_t kMaxHtmlDepth = 512;

// Parses a whole document. The result is a Document node whose children are
// an optional Doctype, comments, and one html element holding head and body
// (or frameset). scripting: whether scripts run, so that noscript's content
// is text (as a browser with scripts on reads it) rather than markup.
std::unique_ptr<Node> ParseHtml(std::string_view utf8, bool scripting = true);

// Parses a fragment as the content of an element named contextTag in
// contextNamespace at the root of its tree: returns the nodes, without
// parents. A "textarea"/"title" context gives text, "script"/"style" raw
// text.
std::vector<std::unique_ptr<Node>> ParseHtmlFragment(std::string_view utf8,
                                                     std::string_view contextTag = "body",
                                                     Namespace contextNamespace = Namespace::Html,
                                                     bool scripting = true);
// The same as the new content of context (the innerHTML setter): its name
// and namespace, its form ancestor, and its depth in its tree counted
// against kMaxHtmlDepth: however often a page sets the innerHTML of its
// deepest element, no element opens deeper than kMaxHtmlDepth (a void or
// raw-text one: one level more).
std::vector<std::unique_ptr<Node>> ParseHtmlFragment(std::string_view utf8, const Node& context,
                                                     bool scripting = true);

// HTML serialization (outerHTML / innerHTML): text escaped (& < > and
// U+00A0), attribute values escaped (& " U+00A0), raw text as is, void
// elements without end tags (and without any children a script gave them).
std::string OuterHtml(const Node& node);
std::string InnerHtml(const Node& node);

// A compact one-line dump of a tree for tests and debugging:
//   #document(!doctype html, html(head(title("x")), body(p(@class=a, "hi"))))
// elements as name(...), attributes as @name=value, text in quotes, comments
// as <!--text-->; parentheses only when there is something inside.
std::string DumpTree(const Node& node);

// Element classes of the parser, usable by layout and serialization.
bool IsVoidElement(std::string_view tag);
bool IsRawTextElement(std::string_view tag);  // text content serialized unescaped

}  // namespace standin
