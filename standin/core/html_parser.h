// HTML text to a tree and back: the stand-in engine's tree builder (a
// practical subset of the HTML standard's tree construction, for real simple
// pages; html_parser.cpp) and its serializer (html_serializer.cpp).
//
// What it does: implicit html/head/body; head content (meta, link, title,
// style, script, base) goes to head until body starts; void elements; raw
// text (script, style) and escapable raw text (title, textarea); implied end
// tags for p, li, dd/dt, option, td/th, tr, tbody/thead/tfoot; headings close
// headings; misnested formatting elements (b, i, a, ...) are closed and
// reopened as the standard's reconstruction does; an implied tbody/tr in
// tables. Never fails and never recurses with the nesting depth: elements
// opened beyond kMaxHtmlDepth are ignored (their content goes to the deepest
// open element). Input is UTF-8 (see charset.h for decoding bytes).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dom.h"

namespace standin {

inline constexpr size_t kMaxHtmlDepth = 512;

// Parses a whole document. The result is a Document node whose children are
// an optional Doctype, comments, and one html element holding head and body.
std::unique_ptr<Node> ParseHtml(std::string_view utf8);

// Parses a fragment as the content of an element named contextTag at the
// root of its tree: returns the nodes, without parents. A "textarea"/"title"
// context gives text, "script"/"style" raw text.
std::vector<std::unique_ptr<Node>> ParseHtmlFragment(std::string_view utf8,
                                                     std::string_view contextTag = "body");
// The same as the new content of context (the innerHTML setter), counting
// context's depth in its tree against kMaxHtmlDepth: however often a page
// sets the innerHTML of its deepest element, no element opens deeper than
// kMaxHtmlDepth (a void or raw-text one: one level more).
std::vector<std::unique_ptr<Node>> ParseHtmlFragment(std::string_view utf8, const Node& context);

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
