// HTML serialization and the tree dump of tests; see html_parser.h.
#include <algorithm>
#include <initializer_list>

#include "html_parser.h"

namespace standin {
namespace {

// Compares exactly and case-sensitively, so "BR" is not found in a list holding "br".
bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Text (or an attribute value) with the characters that would end it escaped.
void EscapeInto(std::string& out, std::string_view text, bool attribute) {
  // Goes byte by byte. U+00A0 is the one two-byte match (C2 A0), so its second byte is skipped
  // after the entity is written; a C2 at the very end, or before any other byte, is copied
  // unchanged.
  for (size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '&') out += "&amp;";
    else if (ch == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') { out += "&nbsp;"; ++i; }
    else if (attribute && ch == '"') out += "&quot;";
    else if (!attribute && ch == '<') out += "&lt;";
    else if (!attribute && ch == '>') out += "&gt;";
    else out += ch;
  }
}

// The markup of root's subtree; of its children only when includeRoot is false.
void SerializeInto(std::string& out, const Node& root, bool includeRoot) {
  // Start tags come from the first callback and end tags from the second. This relies on WalkTree
  // running the second callback just for nodes whose first callback returned Continue: that is
  // what keeps void elements free of end tags.
  WalkTree(
      root,
      [&](const Node& node) {
        // Skipping the root before the switch means InnerHtml of a text or comment node is empty.
        if (&node == &root && !includeRoot) return WalkStep::Continue;
        switch (node.type) {
          case Node::Type::Document:
          case Node::Type::Fragment:
            return WalkStep::Continue;
          case Node::Type::Doctype:
            out += "<!DOCTYPE " + node.name.str() + ">";
            return WalkStep::SkipChildren;
          case Node::Type::Comment:
            out += "<!--" + node.text + "-->";
            return WalkStep::SkipChildren;
          case Node::Type::Text:
            // The parent is read from the node, not from the walk, so the text of a script stays
            // unescaped even when the script is the root and its own tags are left out.
            if (node.parent && node.parent->IsElement() && IsRawTextElement(node.parent->name)) out += node.text;
            else EscapeInto(out, node.text, false);
            return WalkStep::SkipChildren;
          case Node::Type::Element:
            break;
        }
        out += '<';
        out += node.name;
        for (const auto& [name, value] : node.attributes) {
          out += ' ';
          out += name;
          out += "=\"";
          EscapeInto(out, value, true);
          out += '"';
        }
        out += '>';
        return IsVoidElement(node.name) ? WalkStep::SkipChildren : WalkStep::Continue;
      },
      [&](const Node& node) {
        // The condition mirrors the early return above, so a root without a start tag gets no end
        // tag either.
        if (node.IsElement() && (&node != &root || includeRoot)) out += "</" + node.name.str() + ">";
      });
}

// Escapes quotes, backslashes, newlines and tabs, which keeps quoted text unambiguous and the dump
// on one line.
void DumpQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char ch : text) {
    if (ch == '"' || ch == '\\') { out += '\\'; out += ch; }
    else if (ch == '\n') out += "\\n";
    else if (ch == '\t') out += "\\t";
    else out += ch;
  }
  out += '"';
}

}  // namespace

bool IsVoidElement(std::string_view tag) {
  return IsOneOf(tag, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "hr", "img", "input",
                       "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

bool IsRawTextElement(std::string_view tag) {
  return IsOneOf(tag, {"script", "style", "xmp", "iframe", "noembed", "noframes", "noscript", "plaintext"});
}

std::string OuterHtml(const Node& node) {
  std::string out;
  SerializeInto(out, node, true);
  return out;
}

std::string InnerHtml(const Node& node) {
  std::string out;
  SerializeInto(out, node, false);
  return out;
}

std::string DumpTree(const Node& root) {
  std::string out;
  // One entry per open parenthesis: whether anything is written inside it yet.
  std::vector<bool> written;
  WalkTree(
      root,
      [&](const Node& node) {
        // Commas are written before an item, never after it. For p with class=a and the text "hi",
        // the attribute makes the entry start as true, so the text is preceded by a comma:
        // p(@class=a, "hi"). Without attributes it starts as false and the first child gets none.
        if (!written.empty()) {
          if (written.back()) out += ", ";
          written.back() = true;
        }
        switch (node.type) {
          case Node::Type::Document: out += "#document"; break;
          case Node::Type::Fragment: out += "#document-fragment"; break;
          case Node::Type::Doctype: out += "!doctype " + node.name.str(); return WalkStep::SkipChildren;
          case Node::Type::Comment: out += "<!--" + node.text + "-->"; return WalkStep::SkipChildren;
          case Node::Type::Text: DumpQuoted(out, node.text); return WalkStep::SkipChildren;
          case Node::Type::Element: out += node.name; break;
        }
        // No parenthesis is opened here, so nothing may be pushed either: the second callback
        // closes and pops once for each node that continues.
        if (node.attributes.empty() && node.children.empty()) return WalkStep::SkipChildren;
        out += '(';
        bool first = true;
        for (const auto& [name, value] : node.attributes) {
          if (!first) out += ", ";
          first = false;
          out += '@' + name.str() + '=' + value;
        }
        written.push_back(!node.attributes.empty());
        return WalkStep::Continue;
      },
      [&](const Node&) {
        out += ')';
        written.pop_back();
      });
  return out;
}

}  // namespace standin
