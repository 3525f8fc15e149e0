// The tree builder behind ParseHtml and ParseHtmlFragment (html_parser.h),
// shared by its files: the entry points, the tree construction dispatcher
// and the reset of the insertion mode in html_parser.cpp; the stack of open
// elements, inserting nodes, the list of active formatting elements and the
// adoption agency in tree_builder_stack.cpp; the "in body" mode in
// tree_builder_body.cpp; the table modes in tree_builder_tables.cpp; the
// modes before and after the body, template, frameset, foreign content and
// select's selectedcontent in tree_builder_modes.cpp.
// Private to the core's HTML parser.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ascii.h"
#include "dom.h"
#include "html_parser.h"
#include "html_tokenizer.h"

namespace standin {

inline bool In(std::string_view name, std::initializer_list<std::string_view> set) {
  for (std::string_view entry : set)
    if (name == entry) return true;
  return false;
}

inline bool IsHtml(const Node* node, std::string_view name) {
  return node->ns == Namespace::Html && node->name == name;
}
inline bool IsHtmlOneOf(const Node* node, std::initializer_list<std::string_view> names) {
  return node->ns == Namespace::Html && In(node->name, names);
}

inline bool IsMathTextIntegrationPoint(const Node* node) {
  return node->ns == Namespace::MathMl && In(node->name, {"mi", "mo", "mn", "ms", "mtext"});
}

inline bool IsHtmlIntegrationPoint(const Node* node) {
  if (node->ns == Namespace::Svg) return In(node->name, {"foreignObject", "desc", "title"});
  if (node->ns != Namespace::MathMl || node->name != "annotation-xml") return false;
  const std::string* encoding = node->Attribute("encoding");
  return encoding && (EqualsIgnoringAsciiCase(*encoding, "text/html") ||
                      EqualsIgnoringAsciiCase(*encoding, "application/xhtml+xml"));
}

inline bool IsAllSpace(std::string_view text) {
  for (char c : text)
    if (!IsAsciiSpace(c)) return false;
  return true;
}

// Case-adjusted SVG attribute names and MathML's one, for foreign start tags.
void AdjustSvgAttributes(HtmlToken& token);
void AdjustMathMlAttributes(HtmlToken& token);

// Classes of an open element that the stack walks ask about, worked out once
// when it is pushed.
enum : unsigned char {
  kDefaultScope = 1u << 0,  // ends every scope
  kListScope = 1u << 1,     // ol, ul: end the list item scope too
  kButtonScope = 1u << 2,   // button: ends the button scope too
  kTableScope = 1u << 3,    // html, table, template: end the table scope
  kSpecial = 1u << 4,
};

unsigned char Classify(const Node* node);

// The stack of open elements, bottom (the root html) first.
class OpenElements {
 public:
  size_t size() const { return nodes_.size(); }
  bool empty() const { return nodes_.empty(); }
  Node* operator[](size_t i) const { return nodes_[i]; }
  Node* back() const { return nodes_.back(); }
  unsigned char Flags(size_t i) const { return flags_[i]; }
  // The index of node, or size() when it is not open.
  size_t Find(const Node* node) const { return size_t(std::find(nodes_.begin(), nodes_.end(), node) - nodes_.begin()); }

  void Push(Node* node) { Insert(nodes_.size(), node); }
  void Pop() {
    nodes_.pop_back();
    flags_.pop_back();
  }
  void Insert(size_t i, Node* node) {
    nodes_.insert(nodes_.begin() + long(i), node);
    flags_.insert(flags_.begin() + long(i), Classify(node));
  }
  void Erase(size_t i) {
    nodes_.erase(nodes_.begin() + long(i));
    flags_.erase(flags_.begin() + long(i));
  }
  void Replace(size_t i, Node* node) {
    nodes_[i] = node;
    flags_[i] = Classify(node);
  }
  void Truncate(size_t count) {
    nodes_.resize(count);
    flags_.resize(count);
  }

 private:
  std::vector<Node*> nodes_;
  std::vector<unsigned char> flags_;
};

class TreeBuilder {
 public:
  TreeBuilder(std::string_view input, bool scripting);
  void SetContext(std::string_view name, Namespace ns, size_t depth, const Node* form);
  std::unique_ptr<Node> Run();

 private:
  using Kind = HtmlToken::Kind;
  using TextMode = HtmlTokenizer::TextMode;

  enum class Mode {
    Initial, BeforeHtml, BeforeHead, InHead, InHeadNoscript, AfterHead, InBody, Text, InTable, InTableText,
    InCaption, InColumnGroup, InTableBody, InRow, InCell, InTemplate, AfterBody, InFrameset, AfterFrameset,
    AfterAfterBody, AfterAfterFrameset,
  };
  enum class Scope { Default, ListItem, Button, Table };

  // An entry of the list of active formatting elements: the element and the
  // token it came from (to make it again); no element: a marker.
  struct Formatting {
    Node* element = nullptr;
    HtmlToken token;
  };

  // Where a node goes: into parent, before `before` (nullptr: at the end).
  struct Location {
    Node* parent;
    Node* before;
  };

  // --- The stack of open elements (tree_builder_stack.cpp) -------------------

  Node* Current() const { return stack_.back(); }
  Node* AdjustedCurrent() const { return context_ && stack_.size() == 1 ? context_.get() : stack_.back(); }
  void Pop();
  bool IsOpen(const Node* node) const { return stack_.Find(node) < stack_.size(); }
  void PopUntil(const Node* node);
  void PopUntilTag(std::initializer_list<std::string_view> names);
  void RemoveFromStack(const Node* node);
  bool TemplateOpen() const;
  static unsigned char ScopeFlag(Scope scope);
  Node* InScope(std::initializer_list<std::string_view> names, Scope scope = Scope::Default) const;
  Node* InScope(std::string_view name, Scope scope = Scope::Default) const;
  bool NodeInScope(const Node* target) const;
  void GenerateImpliedEndTags(std::string_view except = {});
  void GenerateAllImpliedEndTags();
  void CloseP();
  void CloseParagraphInButtonScope();
  void ClearStackBackTo(std::initializer_list<std::string_view> names);

  // --- Inserting nodes (tree_builder_stack.cpp) ------------------------------

  Location AppropriatePlace(Node* overrideTarget = nullptr) const;
  static Node* InsertAt(Location at, std::unique_ptr<Node> node);
  void InsertCharacters(std::string_view data);
  void InsertComment(const HtmlToken& token, Node* parent = nullptr);
  static std::unique_ptr<Node> CreateElement(const HtmlToken& token, Namespace ns);
  Node* InsertElement(const HtmlToken& token, Namespace ns = Namespace::Html, bool leaf = false);
  void InsertVoid(const HtmlToken& token, Namespace ns = Namespace::Html);
  static HtmlToken StartTagToken(std::string_view name);
  void InsertTextElement(const HtmlToken& token, TextMode textMode);

  // --- The list of active formatting elements (tree_builder_stack.cpp) -------

  void PushMarker() { formatting_.push_back(Formatting{}); }
  void PushFormatting(Node* element, const HtmlToken& token);
  void ClearFormattingToMarker();
  long FindFormatting(const Node* element) const;
  void RemoveFormatting(const Node* element);
  Node* FormattingAfterMarker(std::string_view name) const;
  void ReconstructFormatting();
  bool AdoptionAgency(const HtmlToken& token);
  std::unique_ptr<Node> Detach(Node* node);

  // --- Modes: the dispatcher (html_parser.cpp) -------------------------------

  void ResetInsertionMode();
  void Dispatch(HtmlToken& token);
  bool UsesHtmlRules(const HtmlToken& token) const;
  static bool IsSpaceToken(const HtmlToken& token) { return token.kind == Kind::Character && IsAllSpace(token.data); }
  static bool IsStart(const HtmlToken& token, std::initializer_list<std::string_view> names) {
    return token.kind == Kind::StartTag && In(token.name, names);
  }
  static bool IsEnd(const HtmlToken& token, std::initializer_list<std::string_view> names) {
    return token.kind == Kind::EndTag && In(token.name, names);
  }
  void Process(Mode mode, HtmlToken& token);
  void Reprocess(Mode mode, HtmlToken& token);
  void StopParsing();

  // --- Modes before the body, and text (tree_builder_modes.cpp) --------------

  void Initial(HtmlToken& token);
  void BeforeHtml(HtmlToken& token);
  void BeforeHead(HtmlToken& token);
  void InHead(HtmlToken& token);
  void InHeadNoscript(HtmlToken& token);
  void AfterHead(HtmlToken& token);
  void InText(HtmlToken& token);

  // --- In body (tree_builder_body.cpp) ---------------------------------------

  void InBody(HtmlToken& token);
  void InBodyStartTag(HtmlToken& token);
  static const std::string* FindAttribute(const HtmlToken& token, std::string_view name);
  bool CloseSelectFor();
  static void MergeAttributes(Node* into, const HtmlToken& token);
  void InBodyEndTag(HtmlToken& token);
  void AnyOtherEndTag(const HtmlToken& token);

  // --- The table modes (tree_builder_tables.cpp) -----------------------------

  void InTable(HtmlToken& token);
  void InTableText(HtmlToken& token);
  void InCaption(HtmlToken& token);
  void InColumnGroup(HtmlToken& token);
  void InTableBody(HtmlToken& token);
  void InRow(HtmlToken& token);
  void CloseCell();
  void InCell(HtmlToken& token);

  // --- Template, after the body, frameset (tree_builder_modes.cpp) -----------

  void InTemplate(HtmlToken& token);
  void AfterBody(HtmlToken& token);
  void InsertSpaceOnly(const HtmlToken& token);
  void InFrameset(HtmlToken& token);
  void AfterFrameset(HtmlToken& token);
  void AfterAfterBody(HtmlToken& token);
  void AfterAfterFrameset(HtmlToken& token);

  // --- Foreign content (tree_builder_modes.cpp) ------------------------------

  void ProcessForeign(HtmlToken& token);
  void ForeignEndTag(const HtmlToken& token);

  // --- select's selectedcontent (tree_builder_modes.cpp) ---------------------

  void OptionPopped(Node* option);
  void Discard(std::unique_ptr<Node> node);

  HtmlTokenizer tokenizer_;
  const bool scripting_;
  std::unique_ptr<Node> document_;
  std::unique_ptr<Node> context_;  // the fragment case's context element
  size_t bottomDepth_ = 1;         // the depth of stack_[0] in the tree it ends up in
  OpenElements stack_;
  std::vector<Formatting> formatting_;
  std::vector<Mode> templateModes_;
  std::vector<std::unique_ptr<Node>> detached_;  // the adoption agency's nodes between parents
  std::vector<std::unique_ptr<Node>> removed_;   // see Discard
  Node* head_ = nullptr;
  Node* form_ = nullptr;
  Mode mode_ = Mode::Initial;
  Mode originalMode_ = Mode::Initial;
  std::string pendingTableText_;
  bool framesetOk_ = true;
  bool fosterParenting_ = false;
  bool skipNewline_ = false;
  bool sawSelectedContent_ = false;  // whether closing an option may have to copy it
  bool done_ = false;
};

}  // namespace standin
