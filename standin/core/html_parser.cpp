// HTML tree builder: its entry points, the tree construction dispatcher and
// the reset of the insertion mode; see html_parser.h and tree_builder.h.
#include "html_parser.h"

#include "tree_builder.h"

namespace standin {

// Builds a DOM tree from HTML text, either as a whole document or as a fragment inside a context
// element. Run pulls tokens from the tokenizer, cuts character tokens into runs and passes each
// piece to Dispatch, which picks the rules of the current insertion mode or those of foreign
// content. For a fragment, SetContext has to come before Run, since it sets the tokenizer's text
// mode, the root element and the starting mode. ParseFragment then detaches the root's children
// and hands them to the caller.
TreeBuilder::TreeBuilder(std::string_view input, bool scripting) : tokenizer_(input), scripting_(scripting) {
  document_ = MakeDocument();
}

// The fragment case: the input is parsed as the content of a context
// element (which is not in the tree) that sits depth levels deep in its
// tree, with form as its nearest form ancestor (or itself); the nodes end
// up in the root html, which stands in for the context.
void TreeBuilder::SetContext(std::string_view name, Namespace ns, size_t depth, const Node* form) {
  bottomDepth_ = depth;
  context_ = std::make_unique<Node>();
  context_->type = Node::Type::Element;
  // HTML names are compared in lower case throughout, while SVG and MathML names keep their case
  // because it matters there, as in "foreignObject".
  context_->name = ns == Namespace::Html ? AsciiLower(name) : std::string(name);
  context_->ns = ns;
  // The context's own start tag is not in the input, so the tokenizer is switched by hand. With a
  // "textarea" context, "<b>" must come out as text, not as a tag.
  if (ns == Namespace::Html) {
    const std::string& node = context_->name;
    if (node == "title" || node == "textarea") tokenizer_.SetTextMode(TextMode::RcData);
    else if (In(node, {"style", "xmp", "iframe", "noembed", "noframes"}) || (node == "noscript" && scripting_))
      tokenizer_.SetTextMode(TextMode::RawText);
    else if (node == "script") tokenizer_.SetTextMode(TextMode::ScriptData);
    else if (node == "plaintext") tokenizer_.SetTextMode(TextMode::PlainText);
  }
  Node* root = document_->AppendChild(MakeElement("html"));
  stack_.Push(root);
  // This has to happen before ResetInsertionMode, which reads the top of templateModes_ when it
  // meets a template.
  if (IsHtml(context_.get(), "template")) templateModes_.push_back(Mode::InTemplate);
  form_ = IsHtml(context_.get(), "form") ? context_.get() : const_cast<Node*>(form);
  ResetInsertionMode();
}

std::unique_ptr<Node> TreeBuilder::Run() {
  while (!done_) {
    // Set again before each token because the last one may have changed the stack; CDATA sections
    // exist only in foreign content.
    tokenizer_.SetCdataAllowed(!stack_.empty() && AdjustedCurrent()->ns != Namespace::Html);
    HtmlToken token = tokenizer_.Next();
    // The flag applies to the very next token only. It is cleared before dispatching, so that a
    // flag set while this token is handled survives for the following one.
    bool skipNewline = skipNewline_;
    skipNewline_ = false;
    if (token.kind != Kind::Character) {
      Dispatch(token);
      continue;
    }
    std::string_view text = token.data;
    // Only one newline is dropped: "\n\nx" continues as "\nx". If nothing is left, no token is
    // dispatched.
    if (skipNewline && !text.empty() && text[0] == '\n') text.remove_prefix(1);
    // Runs of white space, of NULs, and of other text: the rules tell
    // those apart, never the characters within a run of other text.
    while (!text.empty() && !done_) {
      // White space followed by "ab c" gives two pieces, the white space and "ab c": a run of
      // other text ends only at a NUL, so the space inside it doesn't split it.
      size_t end = 1;
      if (text[0] == '\0') {
        while (end < text.size() && text[end] == '\0') ++end;
      } else if (IsAsciiSpace(text[0])) {
        while (end < text.size() && IsAsciiSpace(text[end])) ++end;
      } else {
        while (end < text.size() && text[end] != '\0') ++end;
      }
      HtmlToken piece;
      piece.kind = Kind::Character;
      // True only when the run covers the whole token and no newline was cut off. The view must be
      // emptied after the move, since it would still refer to the string given away; that also
      // ends the loop.
      if (end == token.data.size() && text.data() == token.data.data()) {
        piece.data = std::move(token.data);  // the token's text whole: taken, not copied
        text = {};
      } else {
        piece.data.assign(text.substr(0, end));
        text.remove_prefix(end);
      }
      Dispatch(piece);
    }
  }
  // The document is moved out, so a builder can run only once.
  return std::move(document_);
}

// Walks the open elements from the innermost outwards and takes the mode of the first one that
// decides it. At the bottom of the stack the fragment's context takes the place of the root html,
// so a "tr" context starts in InRow although no tr is open.
void TreeBuilder::ResetInsertionMode() {
  for (size_t i = stack_.size(); i-- > 0;) {
    bool last = i == 0;
    Node* node = stack_[i];
    if (last && context_) node = context_.get();
    // A foreign element never picks a mode, even if it shares a name such as "table" with an HTML
    // one.
    if (node->ns != Namespace::Html) {
      if (last) break;
      continue;
    }
    const std::string& name = node->name;
    // A cell that is only the context is not on the stack and could not be closed, so it falls
    // through to InBody; the head test below does the same.
    if ((name == "td" || name == "th") && !last) { mode_ = Mode::InCell; return; }
    if (name == "tr") { mode_ = Mode::InRow; return; }
    if (name == "tbody" || name == "thead" || name == "tfoot") { mode_ = Mode::InTableBody; return; }
    if (name == "caption") { mode_ = Mode::InCaption; return; }
    if (name == "colgroup") { mode_ = Mode::InColumnGroup; return; }
    if (name == "table") { mode_ = Mode::InTable; return; }
    if (name == "template") { mode_ = templateModes_.empty() ? Mode::InBody : templateModes_.back(); return; }
    if (name == "head" && !last) { mode_ = Mode::InHead; return; }
    if (name == "body") { mode_ = Mode::InBody; return; }
    if (name == "frameset") { mode_ = Mode::InFrameset; return; }
    // The choice depends on whether a head element has been recorded yet.
    if (name == "html") { mode_ = head_ ? Mode::AfterHead : Mode::BeforeHead; return; }
    if (last) break;
  }
  mode_ = Mode::InBody;
}

// The tree construction dispatcher: HTML rules, or those of foreign content.
void TreeBuilder::Dispatch(HtmlToken& token) {
  if (UsesHtmlRules(token)) Process(mode_, token);
  else ProcessForeign(token);
}

bool TreeBuilder::UsesHtmlRules(const HtmlToken& token) const {
  // The end of the input is handled by the HTML rules even while foreign elements are still open.
  if (stack_.empty() || token.kind == Kind::EndOfFile) return true;
  const Node* node = AdjustedCurrent();
  if (node->ns == Namespace::Html) return true;
  const bool start = token.kind == Kind::StartTag, characters = token.kind == Kind::Character;
  // At a MathML text integration point, "mglyph" and "malignmark" start tags remain MathML; other
  // start tags and text count as HTML.
  const bool mathText = start ? token.name != "mglyph" && token.name != "malignmark" : characters;
  if (IsMathTextIntegrationPoint(node) && mathText) return true;
  if (node->ns == Namespace::MathMl && node->name == "annotation-xml" && start && token.name == "svg") return true;
  // End tags and comments are not covered here, so inside an integration point they go to
  // ProcessForeign as long as the current node is foreign.
  return IsHtmlIntegrationPoint(node) && (start || characters);
}

// The mode is a parameter and mode_ is left alone, so a handler can borrow another mode's rules
// for one token without switching to it.
void TreeBuilder::Process(Mode mode, HtmlToken& token) {
  switch (mode) {
    case Mode::Initial: return Initial(token);
    case Mode::BeforeHtml: return BeforeHtml(token);
    case Mode::BeforeHead: return BeforeHead(token);
    case Mode::InHead: return InHead(token);
    case Mode::InHeadNoscript: return InHeadNoscript(token);
    case Mode::AfterHead: return AfterHead(token);
    case Mode::InBody: return InBody(token);
    case Mode::Text: return InText(token);
    case Mode::InTable: return InTable(token);
    case Mode::InTableText: return InTableText(token);
    case Mode::InCaption: return InCaption(token);
    case Mode::InColumnGroup: return InColumnGroup(token);
    case Mode::InTableBody: return InTableBody(token);
    case Mode::InRow: return InRow(token);
    case Mode::InCell: return InCell(token);
    case Mode::InTemplate: return InTemplate(token);
    case Mode::AfterBody: return AfterBody(token);
    case Mode::InFrameset: return InFrameset(token);
    case Mode::AfterFrameset: return AfterFrameset(token);
    case Mode::AfterAfterBody: return AfterAfterBody(token);
    case Mode::AfterAfterFrameset: return AfterAfterFrameset(token);
  }
}

void TreeBuilder::Reprocess(Mode mode, HtmlToken& token) {
  // The mode is set before the token is handled, so a handler that changes it again has the last
  // word. Dispatch is bypassed, which means the HTML rules apply without a new check for foreign
  // content.
  mode_ = mode;
  Process(mode, token);
}

// Elements still open leave the stack one by one through Pop, like those closed earlier; done_
// then ends both loops in Run.
void TreeBuilder::StopParsing() {
  while (!stack_.empty()) Pop();
  done_ = true;
}

std::unique_ptr<Node> ParseHtml(std::string_view utf8, bool scripting) {
  return TreeBuilder(utf8, scripting).Run();
}

namespace {

std::vector<std::unique_ptr<Node>> ParseFragment(std::string_view utf8, std::string_view contextTag,
                                                 Namespace contextNamespace, size_t contextDepth,
                                                 const Node* form, bool scripting) {
  TreeBuilder builder(utf8, scripting);
  builder.SetContext(contextTag.empty() ? "body" : contextTag, contextNamespace, contextDepth, form);
  std::unique_ptr<Node> document = builder.Run();
  std::vector<std::unique_ptr<Node>> out;
  if (document->children.empty()) return out;
  // SetContext appended this root before any token was read, so it is the first child, and the
  // parsed nodes lie beneath it.
  Node* root = document->children.front().get();
  for (auto& child : root->children) {
    // The root is destroyed with the document on return, so a parent pointer left in place would
    // dangle.
    child->parent = nullptr;
    out.push_back(std::move(child));
  }
  return out;
}

}  // namespace

std::vector<std::unique_ptr<Node>> ParseHtmlFragment(std::string_view utf8, std::string_view contextTag,
                                                     Namespace contextNamespace, bool scripting) {
  // Only a tag name is known here, so the depth is 0 and there is no form ancestor.
  return ParseFragment(utf8, contextTag, contextNamespace, 0, nullptr, scripting);
}

std::vector<std::unique_ptr<Node>> ParseHtmlFragment(std::string_view utf8, const Node& context, bool scripting) {
  // The search starts at the context itself, so a form counts as its own form.
  const Node* form = &context;
  while (form && !(form->IsElement() && IsHtml(form, "form"))) form = form->parent;
  // A context that isn't an element has no tag to go by, so its content is parsed as in a body,
  // but with its real depth and form.
  if (!context.IsElement()) return ParseFragment(utf8, "body", Namespace::Html, NodeDepth(context), form, scripting);
  return ParseFragment(utf8, context.name, context.ns, NodeDepth(context), form, scripting);
}

}  // namespace standin
