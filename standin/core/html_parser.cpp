// HTML tree builder; see html_parser.h.
#include "html_parser.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_set>

#include "ascii.h"
#include "html_tokenizer.h"

namespace standin {
namespace {

bool In(std::string_view name, std::initializer_list<std::string_view> set) {
  for (std::string_view s : set)
    if (name == s) return true;
  return false;
}

bool IsHeading(std::string_view name) { return In(name, {"h1", "h2", "h3", "h4", "h5", "h6"}); }

bool IsFormatting(std::string_view name) {
  return In(name, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike",
                "strong", "tt", "u"});
}

bool IsSpecial(std::string_view name) {
  return In(name, {"address", "applet", "area", "article", "aside", "base", "basefont", "bgsound",
                "blockquote", "body", "br", "button", "caption", "center", "col", "colgroup", "dd",
                "details", "dialog", "dir", "div", "dl", "dt", "embed", "fieldset", "figcaption",
                "figure", "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5",
                "h6", "head", "header", "hgroup", "hr", "html", "iframe", "img", "input", "keygen",
                "li", "link", "listing", "main", "marquee", "menu", "meta", "nav", "noembed",
                "noframes", "noscript", "object", "ol", "p", "param", "plaintext", "pre", "script",
                "section", "select", "source", "style", "summary", "table", "tbody", "td",
                "template", "textarea", "tfoot", "th", "thead", "title", "tr", "track", "ul",
                "wbr", "xmp"});
}

bool ClosesP(std::string_view name) {
  return In(name, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir",
                "div", "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup",
                "main", "menu", "nav", "ol", "p", "section", "summary", "ul", "h1", "h2", "h3",
                "h4", "h5", "h6", "pre", "listing", "form", "table", "hr", "xmp", "plaintext"});
}

bool IsHeadElement(std::string_view name) {
  return In(name, {"base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style",
                "title", "noscript"});
}

bool HasMarker(std::string_view name) {
  return In(name, {"applet", "marquee", "object", "td", "th", "caption"});
}

bool IsTableContainer(std::string_view name) {
  return In(name, {"table", "tbody", "thead", "tfoot", "tr"});
}

bool IsImpliedEnd(std::string_view name) {
  return In(name, {"dd", "dt", "li", "optgroup", "option", "p", "rb", "rp", "rt", "rtc"});
}

HtmlTokenizer::TextMode TextModeFor(std::string_view name) {
  if (In(name, {"title", "textarea"})) return HtmlTokenizer::TextMode::RcData;
  if (In(name, {"script", "style", "xmp", "iframe", "noembed", "noframes", "noscript"}))
    return HtmlTokenizer::TextMode::RawText;
  if (name == "plaintext") return HtmlTokenizer::TextMode::PlainText;
  return HtmlTokenizer::TextMode::Data;
}

bool IsAllSpace(std::string_view text) {
  for (char c : text)
    if (!IsAsciiSpace(c)) return false;
  return true;
}

constexpr size_t kMaxFormattingEntries = 64;

// Classes of an open element, computed once when it is opened.
enum : unsigned {
  kScopeBoundary = 1u << 0,  // ends the default scope
  kTableBoundary = 1u << 1,  // html, table, template: ends every scope
  kListBoundary = 1u << 2,   // ol, ul
  kButtonBoundary = 1u << 3, // button
  kSpecialFlag = 1u << 4,
  kImpliedEndFlag = 1u << 5,
  kOptionFlag = 1u << 6,     // option, optgroup
  kHeadingFlag = 1u << 7,
  kTextLeafFlag = 1u << 8,
};

unsigned Classify(std::string_view name) {
  unsigned f = 0;
  if (In(name, {"html", "table", "template"})) f |= kTableBoundary | kScopeBoundary;
  if (In(name, {"applet", "caption", "td", "th", "marquee", "object", "svg", "math"}))
    f |= kScopeBoundary;
  if (name == "ol" || name == "ul") f |= kListBoundary;
  if (name == "button") f |= kButtonBoundary;
  if (IsSpecial(name)) f |= kSpecialFlag;
  if (IsImpliedEnd(name)) f |= kImpliedEndFlag;
  if (name == "option" || name == "optgroup") f |= kOptionFlag;
  if (IsHeading(name)) f |= kHeadingFlag;
  if (TextModeFor(name) != HtmlTokenizer::TextMode::Data) f |= kTextLeafFlag;
  return f;
}

class TreeBuilder {
 public:
  // A document, or (fragment) the content of an element named contextTag
  // that sits contextDepth levels deep in its tree.
  TreeBuilder(std::string_view input, std::string_view contextTag, bool fragment, size_t contextDepth)
      : tokenizer_(input), fragment_(fragment), bottomDepth_(fragment ? contextDepth : 1) {
    doc_ = MakeDocument();
    if (fragment_) {
      Node* ctx = doc_->AppendChild(MakeElement(contextTag));
      Push(ctx);
      floor_ = 0;
      mode_ = Mode::InBody;
      HtmlTokenizer::TextMode tm = TextModeFor(ctx->name);
      if (tm != HtmlTokenizer::TextMode::Data) tokenizer_.SetTextMode(tm, ctx->name);
    }
  }

  std::unique_ptr<Node> Run() {
    while (true) {
      HtmlToken t = tokenizer_.Next();
      bool skipNewline = skipNewline_;
      skipNewline_ = false;
      switch (t.kind) {
        case HtmlToken::Kind::EndOfFile:
          if (!fragment_) EnsureBody();
          return std::move(doc_);
        case HtmlToken::Kind::Doctype:
          if (!fragment_ && !html_ && !sawDoctype_) {
            sawDoctype_ = true;
            doc_->AppendChild(MakeDoctype(t.name));
          }
          break;
        case HtmlToken::Kind::Comment:
          (stack_.empty() ? doc_.get() : stack_.back())->AppendChild(MakeComment(t.data));
          break;
        case HtmlToken::Kind::Character: {
          std::string_view data = t.data;
          if (skipNewline && !data.empty() && data[0] == '\n') data.remove_prefix(1);
          if (!data.empty()) Text(data);
          break;
        }
        case HtmlToken::Kind::StartTag:
          StartTag(t);
          break;
        case HtmlToken::Kind::EndTag:
          EndTag(t.name);
          break;
      }
    }
  }

 private:
  enum class Mode { BeforeHead, InHead, AfterHead, InBody };
  struct Formatting {
    Node* node = nullptr;  // nullptr: a marker
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
  };

  Node* Current() { return stack_.back(); }

  void Push(Node* node) {
    stack_.push_back(node);
    flags_.push_back(Classify(node->name));
    open_.insert(node);
    if (node->name == "svg" || node->name == "math") ++foreign_;
  }

  void Pop() {
    Node* n = stack_.back();
    stack_.pop_back();
    flags_.pop_back();
    open_.erase(n);
    if (n->name == "svg" || n->name == "math") --foreign_;
    if (HasMarker(n->name) && markerOwners_.erase(n)) ClearFormattingToMarker();
  }

  bool IsOpen(const Node* node) const { return open_.count(node) != 0; }

  // Pops up to and including n (which must be open above the floor).
  void PopUntil(const Node* node) {
    while (stack_.size() > floor_ + 1) {
      Node* top = stack_.back();
      Pop();
      if (top == node) return;
    }
  }

  void PopUntilName(std::string_view name) {
    for (size_t i = stack_.size(); i-- > floor_ + 1;)
      if (stack_[i]->name == name) {
        PopUntil(stack_[i]);
        return;
      }
  }

  // The open element named name, if it is in scope; nullptr otherwise.
  enum class Scope { Default, ListItem, Button, Table, Select };
  Node* InScope(std::string_view name, Scope scope) {
    for (size_t i = stack_.size(); i-- > floor_;) {
      Node* n = stack_[i];
      unsigned f = flags_[i];
      if (i > floor_ && n->name == name) return n;
      if (scope == Scope::Select) {
        if (!(f & kOptionFlag)) return nullptr;
        continue;
      }
      if (f & kTableBoundary) return nullptr;
      if (scope == Scope::Table) continue;
      if (f & kScopeBoundary) return nullptr;
      if (scope == Scope::ListItem && (f & kListBoundary)) return nullptr;
      if (scope == Scope::Button && (f & kButtonBoundary)) return nullptr;
    }
    return nullptr;
  }

  void GenerateImpliedEndTags(std::string_view except = {}) {
    while (stack_.size() > floor_ + 1 && (flags_.back() & kImpliedEndFlag) &&
           Current()->name != except)
      Pop();
  }

  void CloseP() {
    if (Node* p = InScope("p", Scope::Button)) {
      GenerateImpliedEndTags("p");
      PopUntil(p);
    }
  }

  // Inserts node at the current insertion point (fostered before a table
  // when the current node is a table container), returns the raw pointer.
  Node* Insert(std::unique_ptr<Node> node) {
    Node* target = Current();
    bool foster = IsTableContainer(target->name) &&
                  (node->type == Node::Type::Text
                       ? !IsAllSpace(node->text)
                       : !In(node->name, {"table", "tbody", "thead", "tfoot", "tr", "td", "th",
                                          "caption", "colgroup", "col", "script", "style",
                                          "template", "input", "form"}));
    if (foster) {
      for (size_t i = stack_.size(); i-- > floor_;) {
        Node* table = stack_[i];
        if (table->name != "table") continue;
        Node* parent = table->parent;
        if (!parent) break;
        if (node->type == Node::Type::Text) {
          auto it = std::find_if(parent->children.begin(), parent->children.end(),
                                 [&](const std::unique_ptr<Node>& candidate) { return candidate.get() == table; });
          if (it != parent->children.begin() && (*(it - 1))->type == Node::Type::Text) {
            (*(it - 1))->text += node->text;
            return (it - 1)->get();
          }
        }
        return parent->InsertBefore(std::move(node), table);
      }
    }
    if (node->type == Node::Type::Text && !target->children.empty() &&
        target->children.back()->type == Node::Type::Text) {
      target->children.back()->text += node->text;
      return target->children.back().get();
    }
    return target->AppendChild(std::move(node));
  }

  static std::unique_ptr<Node> ElementFor(const HtmlToken& token) {
    auto e = MakeElement(token.name);
    e->attributes = token.attributes;
    return e;
  }

  // Whether an element may open below the current node: its depth in the
  // tree it ends up in stays within kMaxHtmlDepth, one more for a leaf.
  bool HasRoomFor(bool leaf) const {
    return bottomDepth_ + stack_.size() <= kMaxHtmlDepth + (leaf ? 1 : 0);
  }

  // Inserts an element for a start tag and opens it; nullptr when the
  // nesting cap is reached (the tag is ignored). Void elements, raw-text
  // elements and self-closed foreign ones never hold elements, so they may
  // go one level deeper.
  Node* InsertElement(const HtmlToken& token, bool isVoid = false) {
    HtmlTokenizer::TextMode tm = TextModeFor(token.name);
    bool selfClosed = isVoid || (token.selfClosing && (foreign_ > 0 || In(token.name, {"svg", "math"})));
    bool leaf = selfClosed || tm != HtmlTokenizer::TextMode::Data;
    if (!HasRoomFor(leaf)) return nullptr;
    Node* n = Insert(ElementFor(token));
    if (selfClosed) return n;
    Push(n);
    if (tm != HtmlTokenizer::TextMode::Data) tokenizer_.SetTextMode(tm, token.name);
    if (HasMarker(token.name)) {
      markerOwners_.insert(n);
      PushFormatting(nullptr, token);
    }
    return n;
  }

  // The list of active formatting elements.
  void PushFormatting(Node* node, const HtmlToken& token) {
    Formatting f;
    f.node = node;
    if (node) {
      f.name = token.name;
      f.attributes = token.attributes;
      // Noah's Ark: at most three equal entries after the last marker.
      int same = 0;
      size_t earliest = formatting_.size();
      for (size_t i = formatting_.size(); i-- > 0;) {
        const Formatting& e = formatting_[i];
        if (!e.node) break;
        if (e.name == f.name && e.attributes == f.attributes) {
          ++same;
          earliest = i;
        }
      }
      if (same >= 3) formatting_.erase(formatting_.begin() + long(earliest));
    }
    formatting_.push_back(std::move(f));
    if (formatting_.size() > kMaxFormattingEntries) formatting_.erase(formatting_.begin());
  }

  void ClearFormattingToMarker() {
    while (!formatting_.empty()) {
      bool marker = formatting_.back().node == nullptr;
      formatting_.pop_back();
      if (marker) return;
    }
  }

  void Reconstruct() {
    if (formatting_.empty()) return;
    size_t i = formatting_.size() - 1;
    if (!formatting_[i].node || IsOpen(formatting_[i].node)) return;
    while (i > 0 && formatting_[i - 1].node && !IsOpen(formatting_[i - 1].node)) --i;
    for (; i < formatting_.size(); ++i) {
      if (!HasRoomFor(false)) {
        // No room: forget the entries that cannot be reopened.
        formatting_.erase(formatting_.begin() + long(i), formatting_.end());
        return;
      }
      auto e = MakeElement(formatting_[i].name);
      e->attributes = formatting_[i].attributes;
      Node* n = Insert(std::move(e));
      Push(n);
      formatting_[i].node = n;
    }
  }

  // Index of the last entry named name after the last marker, or -1.
  long FindFormatting(std::string_view name) {
    for (size_t i = formatting_.size(); i-- > 0;) {
      if (!formatting_[i].node) return -1;
      if (formatting_[i].name == name) return long(i);
    }
    return -1;
  }

  void RemoveFormattingNode(const Node* element) {
    for (size_t i = 0; i < formatting_.size(); ++i)
      if (formatting_[i].node == element) {
        formatting_.erase(formatting_.begin() + long(i));
        return;
      }
  }

  // Document structure.
  void EnsureHtml() {
    if (html_) return;
    html_ = doc_->AppendChild(MakeElement("html"));
    Push(html_);
    floor_ = 0;
    mode_ = Mode::BeforeHead;
  }

  void EnsureHead() {
    EnsureHtml();
    if (head_) {
      if (mode_ == Mode::AfterHead) {  // head content after </head>: back into head
        Push(head_);
        mode_ = Mode::InHead;
      }
      return;
    }
    head_ = html_->AppendChild(MakeElement("head"));
    Push(head_);
    mode_ = Mode::InHead;
  }

  void EnsureBody(const HtmlToken* bodyTag = nullptr) {
    if (fragment_ || body_) return;
    EnsureHead();
    if (IsOpen(head_)) PopUntil(head_);
    body_ = html_->AppendChild(MakeElement("body"));
    if (bodyTag) body_->attributes = bodyTag->attributes;
    Push(body_);
    floor_ = stack_.size() - 1;
    mode_ = Mode::InBody;
  }

  static void MergeAttributes(Node* into, const HtmlToken& token) {
    for (const auto& a : token.attributes)
      if (!into->Attribute(a.first)) into->attributes.push_back(a);
  }

  void Text(std::string_view data) {
    if (mode_ != Mode::InBody) {
      // Text of a raw-text element in head goes into it.
      if (!stack_.empty() && Current() != head_ && Current() != html_) {
        Insert(MakeText(data));
        return;
      }
      size_t ws = 0;
      while (ws < data.size() && IsAllSpace(data.substr(ws, 1))) ++ws;
      if (ws > 0) {
        if (mode_ == Mode::InHead || mode_ == Mode::AfterHead) Insert(MakeText(data.substr(0, ws)));
        data.remove_prefix(ws);
      }
      if (data.empty()) return;
      EnsureBody();
    }
    if (!IsTextLeaf(Current())) Reconstruct();
    Insert(MakeText(data));
  }

  static bool IsTextLeaf(const Node* node) {
    return TextModeFor(node->name) != HtmlTokenizer::TextMode::Data;
  }

  void StartTag(HtmlToken& token) {
    const std::string& name = token.name;
    if (name == "html") {
      if (fragment_) return;
      if (!html_) {
        EnsureHtml();
        html_->attributes = token.attributes;
      } else {
        MergeAttributes(html_, token);
      }
      return;
    }
    if (fragment_ && In(name, {"head", "body", "frameset"})) return;
    if (mode_ != Mode::InBody) {
      if (name == "head") {
        if (head_) return;
        EnsureHtml();
        head_ = html_->AppendChild(ElementFor(token));
        Push(head_);
        mode_ = Mode::InHead;
        return;
      }
      if (IsHeadElement(name)) {
        EnsureHead();
        // A raw-text element still open in head (cut-off title) is closed.
        while (Current() != head_) Pop();
        InsertElement(token, In(name, {"base", "basefont", "bgsound", "link", "meta"}));
        return;
      }
      if (name == "body") {
        EnsureBody(&token);
        return;
      }
      EnsureBody();
    }
    InBodyStartTag(token);
  }

  void InBodyStartTag(HtmlToken& token) {
    std::string& name = token.name;
    if (name == "image") name = "img";
    if (name == "body") {
      if (body_) MergeAttributes(body_, token);
      return;
    }
    if (name == "head" || name == "frameset") return;
    if (In(name, {"base", "basefont", "bgsound", "link", "meta"})) {
      InsertElement(token, true);
      return;
    }
    if (In(name, {"caption", "colgroup", "col", "tbody", "thead", "tfoot", "tr", "td", "th"})) {
      TableStartTag(token);
      return;
    }
    if (name == "table") {
      if (IsTableContainer(Current()->name)) {
        if (Node* table = InScope("table", Scope::Table)) PopUntil(table);
      } else {
        CloseP();
      }
      InsertElement(token);
      return;
    }
    if (ClosesP(name)) {
      CloseP();
      if (IsHeading(name) && IsHeading(Current()->name) && stack_.size() > floor_ + 1) Pop();
      if (name == "hr") {
        InsertElement(token, true);
        return;
      }
      if (name == "xmp") Reconstruct();
      Node* n = InsertElement(token);
      if (n && In(name, {"pre", "listing"})) skipNewline_ = true;
      return;
    }
    if (name == "li" || name == "dd" || name == "dt") {
      for (size_t i = stack_.size(); i-- > floor_ + 1;) {
        Node* n = stack_[i];
        bool match = name == "li" ? n->name == "li" : (n->name == "dd" || n->name == "dt");
        if (match) {
          GenerateImpliedEndTags(n->name);
          PopUntil(n);
          break;
        }
        if ((flags_[i] & kSpecialFlag) && !In(n->name, {"address", "div", "p"})) break;
      }
      CloseP();
      InsertElement(token);
      return;
    }
    if (name == "button") {
      if (Node* b = InScope("button", Scope::Default)) {
        GenerateImpliedEndTags();
        PopUntil(b);
      }
      Reconstruct();
      InsertElement(token);
      return;
    }
    if (name == "a") {
      long i = FindFormatting("a");
      if (i >= 0) {
        Node* a = formatting_[size_t(i)].node;
        if (IsOpen(a)) PopUntil(a);
        RemoveFormattingNode(a);
      }
    }
    if (name == "nobr") {
      if (Node* n = InScope("nobr", Scope::Default)) {
        PopUntil(n);
        RemoveFormattingNode(n);
      }
    }
    if (IsFormatting(name)) {
      Reconstruct();
      if (Node* n = InsertElement(token)) PushFormatting(n, token);
      return;
    }
    if (In(name, {"area", "br", "embed", "img", "keygen", "wbr", "input"})) {
      Reconstruct();
      InsertElement(token, true);
      return;
    }
    if (In(name, {"param", "source", "track"})) {
      InsertElement(token, true);
      return;
    }
    if (name == "textarea") {
      if (InsertElement(token)) skipNewline_ = true;
      return;
    }
    if (name == "select") {
      if (Node* s = InScope("select", Scope::Select)) {  // a select in a select closes it
        PopUntil(s);
        return;
      }
      Reconstruct();
      InsertElement(token);
      return;
    }
    if (name == "option" || name == "optgroup") {
      if (Current()->name == "option" && stack_.size() > floor_ + 1) Pop();
      if (name == "optgroup" && Current()->name == "optgroup" && stack_.size() > floor_ + 1) Pop();
      Reconstruct();
      InsertElement(token);
      return;
    }
    if (!IsHeadElement(name)) Reconstruct();
    InsertElement(token);
  }

  void ClearBackTo(std::initializer_list<std::string_view> names) {
    while (stack_.size() > floor_ + 1 && !In(Current()->name, names) &&
           !In(Current()->name, {"html", "template"}))
      Pop();
  }

  void InsertImplied(std::string_view tag) {
    HtmlToken t;
    t.kind = HtmlToken::Kind::StartTag;
    t.name = std::string(tag);
    InsertElement(t);
  }

  void TableStartTag(HtmlToken& token) {
    const std::string& name = token.name;
    if (!InScope("table", Scope::Table)) return;  // table parts outside a table are ignored
    if (name == "caption" || name == "colgroup") {
      ClearBackTo({"table"});
      InsertElement(token);
    } else if (name == "col") {
      if (Current()->name != "colgroup") {
        ClearBackTo({"table"});
        InsertImplied("colgroup");
      }
      if (Current()->name == "colgroup") InsertElement(token, true);
    } else if (name == "tbody" || name == "thead" || name == "tfoot") {
      ClearBackTo({"table"});
      InsertElement(token);
    } else if (name == "tr") {
      ClearBackTo({"tbody", "thead", "tfoot", "table"});
      if (Current()->name == "table") InsertImplied("tbody");
      if (In(Current()->name, {"tbody", "thead", "tfoot"})) InsertElement(token);
    } else {  // td, th
      ClearBackTo({"tr", "tbody", "thead", "tfoot", "table"});
      if (Current()->name == "table") InsertImplied("tbody");
      if (In(Current()->name, {"tbody", "thead", "tfoot"})) InsertImplied("tr");
      if (Current()->name == "tr") InsertElement(token);
    }
  }

  void EndTag(const std::string& name) {
    if (fragment_ && In(name, {"html", "head", "body"})) return;
    if (name == "head") {
      if (mode_ == Mode::InHead && head_ && IsOpen(head_)) {
        PopUntil(head_);
        mode_ = Mode::AfterHead;
      }
      return;
    }
    if (name == "body" || name == "html") {
      EnsureBody();
      return;
    }
    if (name == "br") {
      HtmlToken t;
      t.kind = HtmlToken::Kind::StartTag;
      t.name = "br";
      if (mode_ != Mode::InBody) EnsureBody();
      InBodyStartTag(t);
      return;
    }
    if (mode_ != Mode::InBody) {
      if (!stack_.empty() && Current()->name == name && Current() != html_ && Current() != head_)
        Pop();
      return;
    }
    if (name == "p") {
      if (!InScope("p", Scope::Button)) {
        HtmlToken t;
        t.kind = HtmlToken::Kind::StartTag;
        t.name = "p";
        InsertElement(t);
      }
      CloseP();
      return;
    }
    if (name == "li" || name == "dd" || name == "dt") {
      if (Node* n = InScope(name, name == "li" ? Scope::ListItem : Scope::Default)) {
        GenerateImpliedEndTags(name);
        PopUntil(n);
      }
      return;
    }
    if (IsHeading(name)) {
      for (size_t i = stack_.size(); i-- > floor_ + 1;) {
        Node* n = stack_[i];
        if (flags_[i] & kHeadingFlag) {
          GenerateImpliedEndTags();
          PopUntil(n);
          return;
        }
        if (flags_[i] & kScopeBoundary) return;
      }
      return;
    }
    if (In(name, {"table", "tbody", "thead", "tfoot", "tr", "td", "th", "caption", "colgroup"})) {
      if (Node* n = InScope(name, Scope::Table)) {
        GenerateImpliedEndTags();
        PopUntil(n);
      }
      return;
    }
    if (name == "select") {
      if (Node* n = InScope("select", Scope::Select)) PopUntil(n);
      return;
    }
    if (IsFormatting(name)) {
      long i = FindFormatting(name);
      if (i >= 0) {
        Node* n = formatting_[size_t(i)].node;
        if (!IsOpen(n)) {
          formatting_.erase(formatting_.begin() + i);
          return;
        }
        if (!InScope(name, Scope::Default) ) return;
        PopUntil(n);
        RemoveFormattingNode(n);
        return;
      }
    }
    if (IsSpecial(name) && !IsTextLeaf(Current())) {
      if (Node* n = InScope(name, Scope::Default)) {
        GenerateImpliedEndTags(name);
        PopUntil(n);
      }
      return;
    }
    // Any other end tag: the nearest open element of that name, unless a
    // special element comes first.
    for (size_t i = stack_.size(); i-- > floor_ + 1;) {
      Node* n = stack_[i];
      if (n->name == name) {
        GenerateImpliedEndTags(name);
        PopUntil(n);
        return;
      }
      if (flags_[i] & kSpecialFlag) return;
    }
  }

  HtmlTokenizer tokenizer_;
  bool fragment_;
  std::unique_ptr<Node> doc_;
  Node* html_ = nullptr;
  Node* head_ = nullptr;
  Node* body_ = nullptr;
  Mode mode_ = Mode::BeforeHead;
  std::vector<Node*> stack_;
  std::vector<unsigned> flags_;  // Classify() of each open element
  std::unordered_set<const Node*> open_;
  std::unordered_set<const Node*> markerOwners_;
  std::vector<Formatting> formatting_;
  size_t floor_ = 0;  // stack_[floor_] and below are never popped (body or context)
  size_t bottomDepth_;  // the depth of stack_[0] (html, or the context) in its tree
  int foreign_ = 0;
  bool sawDoctype_ = false;
  bool skipNewline_ = false;
};

}  // namespace

std::unique_ptr<Node> ParseHtml(std::string_view utf8) {
  return TreeBuilder(utf8, "", false, 0).Run();
}

namespace {

std::vector<std::unique_ptr<Node>> ParseFragment(std::string_view utf8, std::string_view contextTag,
                                                 size_t contextDepth) {
  std::unique_ptr<Node> doc =
      TreeBuilder(utf8, contextTag.empty() ? "body" : contextTag, true, contextDepth).Run();
  std::vector<std::unique_ptr<Node>> out;
  Node* context = doc->children.empty() ? nullptr : doc->children.front().get();
  if (!context) return out;
  for (auto& child : context->children) {
    child->parent = nullptr;
    out.push_back(std::move(child));
  }
  return out;
}

}  // namespace

std::vector<std::unique_ptr<Node>> ParseHtmlFragment(std::string_view utf8, std::string_view contextTag) {
  return ParseFragment(utf8, contextTag, 0);
}

std::vector<std::unique_ptr<Node>> ParseHtmlFragment(std::string_view utf8, const Node& context) {
  return ParseFragment(utf8, context.IsElement() ? std::string_view(context.name) : "body", NodeDepth(context));
}

}  // namespace standin
