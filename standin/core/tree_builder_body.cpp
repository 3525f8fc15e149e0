// The tree builder's "in body" insertion mode; see tree_builder.h.
#include "tree_builder.h"

namespace standin {
namespace {

bool IsHeading(std::string_view name) { return In(name, {"h1", "h2", "h3", "h4", "h5", "h6"}); }

// Start tags of a and nobr have branches of their own that run before this test, so for those two
// names the set decides only how their end tags are handled.
bool IsFormatting(std::string_view name) {
  return In(name, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
}

}  // namespace

// The in-body start tags and end tags, each a rule of its own.
void TreeBuilder::InBody(HtmlToken& token) {
  switch (token.kind) {
    case Kind::Character:
      // The first character stands for the whole token: if it is NUL, the token is dropped. This
      // relies on NULs arriving in tokens of their own, apart from other text.
      if (token.data[0] == '\0') return;
      ReconstructFormatting();
      InsertCharacters(token.data);
      // White space leaves the flag alone, so a frameset tag that follows nothing but spaces can
      // still replace the body.
      if (!IsAllSpace(token.data)) framesetOk_ = false;
      return;
    case Kind::Comment:
      return InsertComment(token);
    case Kind::Doctype:
      return;
    case Kind::EndOfFile:
      if (!templateModes_.empty()) return InTemplate(token);
      return StopParsing();
    case Kind::StartTag:
      return InBodyStartTag(token);
    case Kind::EndTag:
      return InBodyEndTag(token);
  }
}

// The first matching branch wins, so order matters: a and nobr must come before the IsFormatting
// test, and the last two lines take whatever name is left over.
void TreeBuilder::InBodyStartTag(HtmlToken& token) {
  const std::string& name = token.name;
  if (name == "html") {
    if (TemplateOpen()) return;
    MergeAttributes(stack_[0], token);
    return;
  }
  if (In(name, {"base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style", "template",
                "title"}))
    return InHead(token);
  if (name == "body") {
    if (stack_.size() < 2 || !IsHtml(stack_[1], "body") || TemplateOpen()) return;
    framesetOk_ = false;
    MergeAttributes(stack_[1], token);
    return;
  }
  if (name == "frameset") {
    if (stack_.size() < 2 || !IsHtml(stack_[1], "body") || !framesetOk_) return;
    Node* body = stack_[1];
    // Open elements and formatting entries may still point into the body, so Discard keeps it
    // alive. Truncating to the root then makes html the parent of the frameset.
    Discard(body->parent->RemoveChild(body));
    stack_.Truncate(1);
    InsertElement(token);
    mode_ = Mode::InFrameset;
    return;
  }
  if (In(name, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div", "dl",
                "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav", "ol",
                "p", "search", "section", "summary", "ul"})) {
    CloseParagraphInButtonScope();
    InsertElement(token);
    return;
  }
  if (IsHeading(name)) {
    CloseParagraphInButtonScope();
    // Only the current node is tested: `<h1>a<h2>` gives siblings, while in `<h1><b><h2>` the h2
    // nests inside the b.
    if (IsHtmlOneOf(Current(), {"h1", "h2", "h3", "h4", "h5", "h6"})) Pop();
    InsertElement(token);
    return;
  }
  if (name == "pre" || name == "listing") {
    CloseParagraphInButtonScope();
    if (InsertElement(token)) skipNewline_ = true;
    framesetOk_ = false;
    return;
  }
  if (name == "form") {
    // form_ blocks nested forms. Inside a template the pointer is neither obeyed nor set, so forms
    // there may nest.
    if (form_ && !TemplateOpen()) return;
    CloseParagraphInButtonScope();
    Node* form = InsertElement(token);
    if (!TemplateOpen()) form_ = form;
    return;
  }
  if (name == "li" || name == "dd" || name == "dt") {
    framesetOk_ = false;
    // Looks down the stack for an item to close. In `<ul><li>a<li>b` the second li finds the first
    // and pops it. In `<li><ul><li>` the ul is special and ends the walk, so the lists nest.
    // address, div and p are passed over although they are special.
    for (size_t i = stack_.size(); i-- > 0;) {
      Node* node = stack_[i];
      bool match = name == "li" ? IsHtml(node, "li") : IsHtmlOneOf(node, {"dd", "dt"});
      if (match) {
        GenerateImpliedEndTags(node->name);
        PopUntil(node);
        break;
      }
      if ((stack_.Flags(i) & kSpecial) && !IsHtmlOneOf(node, {"address", "div", "p"})) break;
    }
    CloseParagraphInButtonScope();
    InsertElement(token);
    return;
  }
  if (name == "plaintext") {
    CloseParagraphInButtonScope();
    if (InsertElement(token, Namespace::Html, true)) tokenizer_.SetTextMode(TextMode::PlainText);
    return;
  }
  if (name == "button") {
    if (InScope("button")) {
      GenerateImpliedEndTags();
      PopUntilTag({"button"});
    }
    ReconstructFormatting();
    InsertElement(token);
    framesetOk_ = false;
    return;
  }
  if (name == "a") {
    if (Node* a = FormattingAfterMarker("a")) {
      HtmlToken end;
      end.kind = Kind::EndTag;
      end.name = "a";
      if (!AdoptionAgency(end)) AnyOtherEndTag(end);
      // The agency can give up with the old a still listed or open, for instance when it is out of
      // scope, so it is removed from both places by pointer. Otherwise the new a could end up
      // inside the old one.
      RemoveFormatting(a);
      RemoveFromStack(a);
    }
    ReconstructFormatting();
    if (Node* e = InsertElement(token)) PushFormatting(e, token);
    return;
  }
  if (name == "nobr") {
    // Reopening comes first because a nobr may be listed but not open, and InScope sees only open
    // elements. The second call reopens what the agency closed.
    ReconstructFormatting();
    if (InScope("nobr")) {
      HtmlToken end;
      end.kind = Kind::EndTag;
      end.name = "nobr";
      if (!AdoptionAgency(end)) AnyOtherEndTag(end);
      ReconstructFormatting();
    }
    if (Node* e = InsertElement(token)) PushFormatting(e, token);
    return;
  }
  if (IsFormatting(name)) {
    ReconstructFormatting();
    if (Node* e = InsertElement(token)) PushFormatting(e, token);
    return;
  }
  if (In(name, {"applet", "marquee", "object"})) {
    ReconstructFormatting();
    // The marker keeps formatting from outside the element from being matched inside it; the end
    // tag clears the list back to this marker.
    if (InsertElement(token)) PushMarker();
    framesetOk_ = false;
    return;
  }
  if (name == "table") {
    // In quirks mode a table stays inside an open p: `<p><table>` nests there and gives siblings
    // otherwise.
    if (document_->quirksMode != QuirksMode::Quirks) CloseParagraphInButtonScope();
    if (InsertElement(token)) mode_ = Mode::InTable;
    framesetOk_ = false;
    return;
  }
  if (In(name, {"area", "br", "embed", "img", "keygen", "wbr"})) {
    ReconstructFormatting();
    InsertVoid(token);
    framesetOk_ = false;
    return;
  }
  if (name == "input") {
    if (!CloseSelectFor()) return;
    ReconstructFormatting();
    InsertVoid(token);
    const std::string* type = FindAttribute(token, "type");
    if (!type || !EqualsIgnoringAsciiCase(*type, "hidden")) framesetOk_ = false;
    return;
  }
  if (In(name, {"param", "source", "track"})) return InsertVoid(token);
  if (name == "hr") {
    CloseParagraphInButtonScope();
    if (InScope("select")) GenerateImpliedEndTags();
    InsertVoid(token);
    framesetOk_ = false;
    return;
  }
  if (name == "image") {
    // name refers to token.name, so it changes too. The second pass matches the img branch and
    // goes no deeper.
    token.name = "img";
    return InBodyStartTag(token);
  }
  if (name == "textarea") {
    InsertTextElement(token, TextMode::RcData);
    skipNewline_ = true;
    framesetOk_ = false;
    return;
  }
  if (name == "xmp") {
    CloseParagraphInButtonScope();
    ReconstructFormatting();
    framesetOk_ = false;
    return InsertTextElement(token, TextMode::RawText);
  }
  if (name == "iframe") {
    framesetOk_ = false;
    return InsertTextElement(token, TextMode::RawText);
  }
  if (name == "noembed" || (name == "noscript" && scripting_)) return InsertTextElement(token, TextMode::RawText);
  if (name == "select") {
    if (context_ && IsHtml(context_.get(), "select")) return;
    // A select start tag inside an open select acts as its end tag: it closes the open one and
    // inserts nothing.
    if (InScope("select")) {
      PopUntilTag({"select"});
      return;
    }
    ReconstructFormatting();
    InsertElement(token);
    framesetOk_ = false;
    return;
  }
  if (name == "option") {
    // Within a select, an open option closes but its optgroup stays open to receive the new one.
    // The optgroup branch below makes no such exception and closes both.
    if (InScope("select")) GenerateImpliedEndTags("optgroup");
    else if (IsHtml(Current(), "option")) Pop();
    ReconstructFormatting();
    InsertElement(token);
    return;
  }
  if (name == "optgroup") {
    if (InScope("select")) GenerateImpliedEndTags();
    else if (IsHtml(Current(), "option")) Pop();
    ReconstructFormatting();
    InsertElement(token);
    return;
  }
  if (name == "rb" || name == "rtc") {
    if (InScope("ruby")) GenerateImpliedEndTags();
    InsertElement(token);
    return;
  }
  if (name == "rp" || name == "rt") {
    // rtc is excepted so that an rt or rp stays inside an open rtc, whereas rb and rtc close it.
    if (InScope("ruby")) GenerateImpliedEndTags("rtc");
    InsertElement(token);
    return;
  }
  if (name == "math" || name == "svg") {
    ReconstructFormatting();
    const Namespace ns = name == "math" ? Namespace::MathMl : Namespace::Svg;
    if (ns == Namespace::MathMl) AdjustMathMlAttributes(token);
    else AdjustSvgAttributes(token);
    if (token.selfClosing) InsertVoid(token, ns);
    else InsertElement(token, ns);
    return;
  }
  if (In(name, {"caption", "col", "colgroup", "frame", "head", "tbody", "td", "tfoot", "th", "thead", "tr"}))
    return;
  ReconstructFormatting();
  InsertElement(token);
}

// The pointer leads into the token and lasts only while its attributes are unchanged. An attribute
// with an empty value still gives a non-null result.
const std::string* TreeBuilder::FindAttribute(const HtmlToken& token, std::string_view name) {
  for (const auto& a : token.attributes)
    if (a.first == name) return &a.second;
  return nullptr;
}

// An input closes an open select first; in a fragment whose context is a
// select it is dropped (false).
bool TreeBuilder::CloseSelectFor() {
  if (context_ && IsHtml(context_.get(), "select")) return false;
  if (InScope("select")) PopUntilTag({"select"});
  return true;
}

// Attributes already present win: merging class="b" id="c" into an element with class="a" keeps
// class a and adds id c.
void TreeBuilder::MergeAttributes(Node* into, const HtmlToken& token) {
  for (const auto& a : token.attributes)
    if (!into->Attribute(a.first)) into->attributes.emplace_back(NodeName(a.first), a.second);
}

void TreeBuilder::InBodyEndTag(HtmlToken& token) {
  const std::string& name = token.name;
  if (name == "template") return InHead(token);
  if (name == "body" || name == "html") {
    if (!InScope("body")) return;
    // Only the mode changes; body and html stay on the stack, so content after the end tag can
    // still go into the body.
    mode_ = Mode::AfterBody;
    if (name == "html") Process(Mode::AfterBody, token);
    return;
  }
  if (In(name, {"address", "article", "aside", "blockquote", "button", "center", "details", "dialog", "dir",
                "div", "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "listing", "main",
                "menu", "nav", "ol", "pre", "search", "section", "select", "summary", "ul"})) {
    if (!InScope(name)) return;
    GenerateImpliedEndTags();
    PopUntilTag({name});
    return;
  }
  if (name == "form") {
    if (!TemplateOpen()) {
      Node* form = form_;
      // Cleared before the checks, so a new form can start even if this end tag closes nothing.
      // RemoveFromStack then takes out the form alone: after `<form><div></form>` the div is still
      // open and receives the text that follows.
      form_ = nullptr;
      if (!form || !NodeInScope(form)) return;
      GenerateImpliedEndTags();
      RemoveFromStack(form);
      return;
    }
    if (!InScope("form")) return;
    GenerateImpliedEndTags();
    PopUntilTag({"form"});
    return;
  }
  if (name == "p") {
    // An end tag with no p in button scope makes an empty p, so `a</p>b` has one between the
    // letters.
    if (!InScope("p", Scope::Button)) InsertElement(StartTagToken("p"));
    CloseP();
    return;
  }
  if (name == "li") {
    if (!InScope("li", Scope::ListItem)) return;
    GenerateImpliedEndTags("li");
    PopUntilTag({"li"});
    return;
  }
  if (name == "dd" || name == "dt") {
    if (!InScope(name)) return;
    GenerateImpliedEndTags(name);
    PopUntilTag({name});
    return;
  }
  if (IsHeading(name)) {
    // Heading levels need not agree: `</h2>` closes an open h1.
    if (!InScope({"h1", "h2", "h3", "h4", "h5", "h6"})) return;
    GenerateImpliedEndTags();
    PopUntilTag({"h1", "h2", "h3", "h4", "h5", "h6"});
    return;
  }
  if (IsFormatting(name)) {
    if (!AdoptionAgency(token)) AnyOtherEndTag(token);
    return;
  }
  if (In(name, {"applet", "marquee", "object"})) {
    if (!InScope(name)) return;
    GenerateImpliedEndTags();
    PopUntilTag({name});
    ClearFormattingToMarker();
    return;
  }
  if (name == "br") {
    // `</br>` acts as `<br>`. The fresh token leaves behind whatever attributes the end tag had.
    HtmlToken br = StartTagToken("br");
    return InBodyStartTag(br);
  }
  AnyOtherEndTag(token);
}

// Matches the nearest open HTML element of that name, but not past a special one.
// `<span><i></span>` closes both, while in `<span><div></span>` the div stops the walk and the tag
// is ignored.
void TreeBuilder::AnyOtherEndTag(const HtmlToken& token) {
  for (size_t i = stack_.size(); i-- > 0;) {
    Node* node = stack_[i];
    if (IsHtml(node, token.name)) {
      GenerateImpliedEndTags(token.name);
      PopUntil(node);
      return;
    }
    if (stack_.Flags(i) & kSpecial) return;
  }
}

}  // namespace standin
