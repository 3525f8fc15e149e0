// The tree builder's stack of open elements, node insertion, list of active
// formatting elements and adoption agency; see tree_builder.h.
#include "tree_builder.h"

namespace standin {
namespace {

// The special category: elements that end the search of list items and of
// "any other end tag", and that the adoption agency stops at.
bool IsSpecial(const Node* node) {
  switch (node->ns) {
    case Namespace::Html:
      return In(node->name, {"address", "applet", "area", "article", "aside", "base", "basefont", "bgsound",
                          "blockquote", "body", "br", "button", "caption", "center", "col", "colgroup", "dd",
                          "details", "dir", "div", "dl", "dt", "embed", "fieldset", "figcaption", "figure",
                          "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head",
                          "header", "hgroup", "hr", "html", "iframe", "img", "input", "keygen", "li", "link",
                          "listing", "main", "marquee", "menu", "meta", "nav", "noembed", "noframes", "noscript",
                          "object", "ol", "p", "param", "plaintext", "pre", "script", "search", "section",
                          "source", "style", "summary", "table", "tbody", "td", "template",
                          "textarea", "tfoot", "th", "thead", "title", "tr", "track", "ul", "wbr", "xmp"});
    case Namespace::MathMl:
      return In(node->name, {"mi", "mo", "mn", "ms", "mtext", "annotation-xml"});
    case Namespace::Svg:
      return In(node->name, {"foreignObject", "desc", "title"});
  }
  return false;
}

// At most this many active formatting elements are remembered: a page
// opening thousands of them cannot make every later character reopen them.
constexpr size_t kMaxFormattingEntries = 64;

}  // namespace

unsigned char Classify(const Node* node) {
  unsigned char flags = 0;
  if (IsHtmlOneOf(node, {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"}) ||
      (node->ns == Namespace::MathMl && In(node->name, {"mi", "mo", "mn", "ms", "mtext", "annotation-xml"})) ||
      (node->ns == Namespace::Svg && In(node->name, {"foreignObject", "desc", "title"})))
    flags |= kDefaultScope | kListScope | kButtonScope;
  if (IsHtmlOneOf(node, {"ol", "ul"})) flags |= kListScope;
  if (IsHtml(node, "button")) flags |= kButtonScope;
  if (IsHtmlOneOf(node, {"html", "table", "template"})) flags |= kTableScope;
  if (IsSpecial(node)) flags |= kSpecial;
  return flags;
}

// --- The stack of open elements ----------------------------------------------

void TreeBuilder::Pop() {
  Node* popped = stack_.back();
  stack_.Pop();
  if (IsHtml(popped, "option")) OptionPopped(popped);
}

// Both keep the root element: what they look for is always above it.
void TreeBuilder::PopUntil(const Node* node) {
  while (stack_.size() > 1) {
    Node* top = stack_.back();
    Pop();
    if (top == node) return;
  }
}

void TreeBuilder::PopUntilTag(std::initializer_list<std::string_view> names) {
  while (stack_.size() > 1) {
    bool match = IsHtmlOneOf(Current(), names);
    Pop();
    if (match) return;
  }
}

void TreeBuilder::RemoveFromStack(const Node* node) {
  size_t i = stack_.Find(node);
  if (i < stack_.size()) stack_.Erase(i);
}

bool TreeBuilder::TemplateOpen() const {
  for (size_t i = 0; i < stack_.size(); ++i)
    if (IsHtml(stack_[i], "template")) return true;
  return false;
}

unsigned char TreeBuilder::ScopeFlag(Scope scope) {
  switch (scope) {
    case Scope::Default: return kDefaultScope;
    case Scope::ListItem: return kListScope;
    case Scope::Button: return kButtonScope;
    case Scope::Table: return kTableScope;
  }
  return kDefaultScope;
}

// The open HTML element named one of names, if it is in scope.
Node* TreeBuilder::InScope(std::initializer_list<std::string_view> names, Scope scope) const {
  const unsigned char boundary = ScopeFlag(scope);
  for (size_t i = stack_.size(); i-- > 0;) {
    Node* node = stack_[i];
    if (IsHtmlOneOf(node, names)) return node;
    if (stack_.Flags(i) & boundary) return nullptr;
  }
  return nullptr;
}

Node* TreeBuilder::InScope(std::string_view name, Scope scope) const {
  return InScope({name}, scope);
}

bool TreeBuilder::NodeInScope(const Node* target) const {
  for (size_t i = stack_.size(); i-- > 0;) {
    if (stack_[i] == target) return true;
    if (stack_.Flags(i) & kDefaultScope) return false;
  }
  return false;
}

void TreeBuilder::GenerateImpliedEndTags(std::string_view except) {
  while (!stack_.empty() && IsHtmlOneOf(Current(), {"dd", "dt", "li", "optgroup", "option", "p", "rb", "rp",
                                                    "rt", "rtc"}) &&
         Current()->name != except)
    Pop();
}

void TreeBuilder::GenerateAllImpliedEndTags() {
  while (!stack_.empty() &&
         IsHtmlOneOf(Current(), {"caption", "colgroup", "dd", "dt", "li", "optgroup", "option", "p", "rb", "rp",
                                 "rt", "rtc", "tbody", "td", "tfoot", "th", "thead", "tr"}))
    Pop();
}

void TreeBuilder::CloseP() {
  GenerateImpliedEndTags("p");
  PopUntilTag({"p"});
}

void TreeBuilder::CloseParagraphInButtonScope() {
  if (InScope("p", Scope::Button)) CloseP();
}

void TreeBuilder::ClearStackBackTo(std::initializer_list<std::string_view> names) {
  while (!IsHtmlOneOf(Current(), names) && !IsHtmlOneOf(Current(), {"template", "html"})) Pop();
}

// --- Inserting nodes ---------------------------------------------------------

TreeBuilder::Location TreeBuilder::AppropriatePlace(Node* overrideTarget) const {
  Node* target = overrideTarget ? overrideTarget : Current();
  if (fosterParenting_ && IsHtmlOneOf(target, {"table", "tbody", "tfoot", "thead", "tr"})) {
    long lastTemplate = -1, lastTable = -1;
    for (size_t i = 0; i < stack_.size(); ++i) {
      if (IsHtml(stack_[i], "template")) lastTemplate = long(i);
      if (IsHtml(stack_[i], "table")) lastTable = long(i);
    }
    if (lastTemplate >= 0 && (lastTable < 0 || lastTemplate > lastTable))
      return {stack_[size_t(lastTemplate)], nullptr};
    if (lastTable < 0) return {stack_[0], nullptr};
    Node* table = stack_[size_t(lastTable)];
    if (table->parent) return {table->parent, table};
    return {stack_[size_t(lastTable) - 1], nullptr};
  }
  return {target, nullptr};
}

Node* TreeBuilder::InsertAt(Location at, std::unique_ptr<Node> node) {
  return at.before ? at.parent->InsertBefore(std::move(node), at.before) : at.parent->AppendChild(std::move(node));
}

void TreeBuilder::InsertCharacters(std::string_view data) {
  Location at = AppropriatePlace();
  if (at.parent->type == Node::Type::Document) return;
  // Next to a text node, the characters join it.
  Node* previous = nullptr;
  if (!at.before) {
    if (!at.parent->children.empty()) previous = at.parent->children.back().get();
  } else {
    auto& kids = at.parent->children;
    auto it = std::find_if(kids.begin(), kids.end(), [&](const auto& c) { return c.get() == at.before; });
    if (it != kids.begin() && it != kids.end()) previous = (it - 1)->get();
  }
  if (previous && previous->type == Node::Type::Text) {
    previous->text.append(data);
    return;
  }
  InsertAt(at, MakeText(data));
}

void TreeBuilder::InsertComment(const HtmlToken& token, Node* parent) {
  if (parent) parent->AppendChild(MakeComment(token.data));
  else InsertAt(AppropriatePlace(), MakeComment(token.data));
}

std::unique_ptr<Node> TreeBuilder::CreateElement(const HtmlToken& token, Namespace ns) {
  auto e = std::make_unique<Node>();
  e->type = Node::Type::Element;
  e->ns = ns;
  e->name = token.name;
  e->attributes.reserve(token.attributes.size());
  for (const auto& [name, value] : token.attributes) e->attributes.emplace_back(NodeName(name), value);
  return e;
}

// Inserts an element for the token and opens it; nullptr (the element is
// dropped) when its depth in the tree it ends up in would pass
// kMaxHtmlDepth. A leaf (void, raw text, self-closed: it never holds
// markup) may go one level deeper.
Node* TreeBuilder::InsertElement(const HtmlToken& token, Namespace ns, bool leaf) {
  if (bottomDepth_ + stack_.size() > kMaxHtmlDepth + (leaf ? 1 : 0)) return nullptr;
  if (ns == Namespace::Html && token.name == "selectedcontent") sawSelectedContent_ = true;
  Node* e = InsertAt(AppropriatePlace(), CreateElement(token, ns));
  stack_.Push(e);
  return e;
}

// An element that is closed as soon as it is open (void elements).
void TreeBuilder::InsertVoid(const HtmlToken& token, Namespace ns) {
  if (InsertElement(token, ns, true)) Pop();
}

HtmlToken TreeBuilder::StartTagToken(std::string_view name) {
  HtmlToken token;
  token.kind = Kind::StartTag;
  token.name.assign(name);
  return token;
}

// Raw text and RCDATA elements: their text up to the end tag.
void TreeBuilder::InsertTextElement(const HtmlToken& token, TextMode textMode) {
  if (!InsertElement(token, Namespace::Html, true)) return;  // too deep: its text is read as markup
  tokenizer_.SetTextMode(textMode);
  originalMode_ = mode_;
  mode_ = Mode::Text;
}

// --- The list of active formatting elements ----------------------------------

void TreeBuilder::PushFormatting(Node* element, const HtmlToken& token) {
  // At most three equal entries after the last marker: the earliest goes.
  auto sorted = [](const auto& list) {
    std::vector<std::pair<std::string_view, std::string_view>> a(list.begin(), list.end());
    std::sort(a.begin(), a.end());
    return a;
  };
  const auto attributes = sorted(token.attributes);
  int same = 0;
  size_t earliest = 0;
  for (size_t i = formatting_.size(); i-- > 0;) {
    const Formatting& f = formatting_[i];
    if (!f.element) break;
    if (f.element->name == element->name && f.element->ns == element->ns &&
        sorted(f.element->attributes) == attributes) {
      ++same;
      earliest = i;
    }
  }
  if (same >= 3) formatting_.erase(formatting_.begin() + long(earliest));
  formatting_.push_back(Formatting{element, token});
  if (formatting_.size() > kMaxFormattingEntries) {
    auto oldest = std::find_if(formatting_.begin(), formatting_.end(), [](const Formatting& f) { return f.element; });
    if (oldest != formatting_.end()) formatting_.erase(oldest);
  }
}

void TreeBuilder::ClearFormattingToMarker() {
  while (!formatting_.empty()) {
    bool marker = !formatting_.back().element;
    formatting_.pop_back();
    if (marker) return;
  }
}

long TreeBuilder::FindFormatting(const Node* element) const {
  for (size_t i = 0; i < formatting_.size(); ++i)
    if (formatting_[i].element == element) return long(i);
  return -1;
}

void TreeBuilder::RemoveFormatting(const Node* element) {
  long i = FindFormatting(element);
  if (i >= 0) formatting_.erase(formatting_.begin() + i);
}

// The last element named name after the last marker, or nullptr.
Node* TreeBuilder::FormattingAfterMarker(std::string_view name) const {
  for (size_t i = formatting_.size(); i-- > 0;) {
    if (!formatting_[i].element) return nullptr;
    if (formatting_[i].element->name == name) return formatting_[i].element;
  }
  return nullptr;
}

void TreeBuilder::ReconstructFormatting() {
  if (formatting_.empty()) return;
  size_t i = formatting_.size() - 1;
  if (!formatting_[i].element || IsOpen(formatting_[i].element)) return;
  while (i > 0 && formatting_[i - 1].element && !IsOpen(formatting_[i - 1].element)) --i;
  for (; i < formatting_.size(); ++i) {
    Node* e = InsertElement(formatting_[i].token);
    if (!e) {  // the nesting cap: what cannot be reopened is forgotten
      formatting_.erase(formatting_.begin() + long(i), formatting_.end());
      return;
    }
    formatting_[i].element = e;
  }
}

// The adoption agency: closes a formatting element that other elements
// have been opened in, moving them out so that the tree stays a tree.
// False when the token is to be handled as "any other end tag".
bool TreeBuilder::AdoptionAgency(const HtmlToken& token) {
  const std::string& subject = token.name;
  if (IsHtml(Current(), subject) && FindFormatting(Current()) < 0) {
    Pop();
    return true;
  }
  for (int outer = 0; outer < 8; ++outer) {
    Node* formatting = FormattingAfterMarker(subject);
    if (!formatting) return false;
    if (!IsOpen(formatting)) {
      RemoveFormatting(formatting);
      return true;
    }
    if (!NodeInScope(formatting)) return true;
    size_t formattingIndex = stack_.Find(formatting);
    Node* furthestBlock = nullptr;
    size_t furthestIndex = 0;
    for (size_t i = formattingIndex + 1; i < stack_.size(); ++i)
      if (stack_.Flags(i) & kSpecial) {
        furthestBlock = stack_[i];
        furthestIndex = i;
        break;
      }
    if (!furthestBlock) {
      PopUntil(formatting);
      RemoveFormatting(formatting);
      return true;
    }
    Node* commonAncestor = stack_[formattingIndex - 1];
    long bookmark = FindFormatting(formatting);
    Node* node = furthestBlock;
    Node* lastNode = furthestBlock;
    size_t nodeIndex = furthestIndex;
    for (int inner = 1;; ++inner) {
      node = stack_[--nodeIndex];
      if (node == formatting) break;
      long entry = FindFormatting(node);
      if (inner > 3 && entry >= 0) {
        formatting_.erase(formatting_.begin() + entry);
        if (entry < bookmark) --bookmark;
        entry = -1;
      }
      if (entry < 0) {
        stack_.Erase(nodeIndex);
        continue;
      }
      // A new element for node's token takes node's place in the list and
      // the stack, and holds lastNode; it gets a parent in its turn.
      auto made = CreateElement(formatting_[size_t(entry)].token, Namespace::Html);
      Node* replacement = made.get();
      detached_.push_back(std::move(made));
      formatting_[size_t(entry)].element = replacement;
      stack_.Replace(nodeIndex, replacement);
      node = replacement;
      if (lastNode == furthestBlock) bookmark = entry + 1;
      replacement->AppendChild(Detach(lastNode));
      lastNode = node;
    }
    InsertAt(AppropriatePlace(commonAncestor), Detach(lastNode));
    auto made = CreateElement(formatting_[size_t(FindFormatting(formatting))].token, Namespace::Html);
    Node* replacement = made.get();
    replacement->children = std::move(furthestBlock->children);
    furthestBlock->children.clear();
    for (auto& child : replacement->children) child->parent = replacement;
    furthestBlock->AppendChild(std::move(made));
    long old = FindFormatting(formatting);
    Formatting entry{replacement, formatting_[size_t(old)].token};
    formatting_.erase(formatting_.begin() + old);
    if (old < bookmark) --bookmark;
    formatting_.insert(formatting_.begin() + std::clamp<long>(bookmark, 0, long(formatting_.size())), entry);
    RemoveFromStack(formatting);
    stack_.Insert(stack_.Find(furthestBlock) + 1, replacement);
  }
  return true;
}

// Takes a node out of its parent, or out of the builder's keeping when it
// has no parent yet.
std::unique_ptr<Node> TreeBuilder::Detach(Node* node) {
  if (node->parent) return node->parent->RemoveChild(node);
  for (auto it = detached_.begin(); it != detached_.end(); ++it)
    if (it->get() == node) {
      std::unique_ptr<Node> out = std::move(*it);
      detached_.erase(it);
      return out;
    }
  return nullptr;
}

}  // namespace standin
