// HTML tree builder; see html_parser.h.
#include "html_parser.h"

#include <algorithm>
#include <initializer_list>

#include "ascii.h"
#include "html_tokenizer.h"

namespace standin {
namespace {

using Kind = HtmlToken::Kind;
using TextMode = HtmlTokenizer::TextMode;

bool In(std::string_view name, std::initializer_list<std::string_view> set) {
  for (std::string_view entry : set)
    if (name == entry) return true;
  return false;
}

bool IsHtml(const Node* node, std::string_view name) { return node->ns == Namespace::Html && node->name == name; }
bool IsHtmlOneOf(const Node* node, std::initializer_list<std::string_view> names) {
  return node->ns == Namespace::Html && In(node->name, names);
}

bool IsHeading(std::string_view name) { return In(name, {"h1", "h2", "h3", "h4", "h5", "h6"}); }

bool IsFormatting(std::string_view name) {
  return In(name, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong", "tt", "u"});
}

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

bool IsMathTextIntegrationPoint(const Node* node) {
  return node->ns == Namespace::MathMl && In(node->name, {"mi", "mo", "mn", "ms", "mtext"});
}

bool IsHtmlIntegrationPoint(const Node* node) {
  if (node->ns == Namespace::Svg) return In(node->name, {"foreignObject", "desc", "title"});
  if (node->ns != Namespace::MathMl || node->name != "annotation-xml") return false;
  const std::string* encoding = node->Attribute("encoding");
  return encoding && (EqualsIgnoringAsciiCase(*encoding, "text/html") ||
                      EqualsIgnoringAsciiCase(*encoding, "application/xhtml+xml"));
}

bool IsAllSpace(std::string_view text) {
  for (char c : text)
    if (!IsAsciiSpace(c)) return false;
  return true;
}

// Case-adjusted names of SVG elements and attributes, and MathML's one.
struct NameFix {
  std::string_view lower, adjusted;
};
constexpr NameFix kSvgElementNames[] = {
    {"altglyph", "altGlyph"}, {"altglyphdef", "altGlyphDef"}, {"altglyphitem", "altGlyphItem"},
    {"animatecolor", "animateColor"}, {"animatemotion", "animateMotion"}, {"animatetransform", "animateTransform"},
    {"clippath", "clipPath"}, {"feblend", "feBlend"}, {"fecolormatrix", "feColorMatrix"},
    {"fecomponenttransfer", "feComponentTransfer"}, {"fecomposite", "feComposite"},
    {"feconvolvematrix", "feConvolveMatrix"}, {"fediffuselighting", "feDiffuseLighting"},
    {"fedisplacementmap", "feDisplacementMap"}, {"fedistantlight", "feDistantLight"},
    {"fedropshadow", "feDropShadow"}, {"feflood", "feFlood"}, {"fefunca", "feFuncA"}, {"fefuncb", "feFuncB"},
    {"fefuncg", "feFuncG"}, {"fefuncr", "feFuncR"}, {"fegaussianblur", "feGaussianBlur"}, {"feimage", "feImage"},
    {"femerge", "feMerge"}, {"femergenode", "feMergeNode"}, {"femorphology", "feMorphology"},
    {"feoffset", "feOffset"}, {"fepointlight", "fePointLight"}, {"fespecularlighting", "feSpecularLighting"},
    {"fespotlight", "feSpotLight"}, {"fetile", "feTile"}, {"feturbulence", "feTurbulence"},
    {"foreignobject", "foreignObject"}, {"glyphref", "glyphRef"}, {"lineargradient", "linearGradient"},
    {"radialgradient", "radialGradient"}, {"textpath", "textPath"},
};
constexpr NameFix kSvgAttributeNames[] = {
    {"attributename", "attributeName"}, {"attributetype", "attributeType"}, {"basefrequency", "baseFrequency"},
    {"baseprofile", "baseProfile"}, {"calcmode", "calcMode"}, {"clippathunits", "clipPathUnits"},
    {"diffuseconstant", "diffuseConstant"}, {"edgemode", "edgeMode"}, {"filterunits", "filterUnits"},
    {"glyphref", "glyphRef"}, {"gradienttransform", "gradientTransform"}, {"gradientunits", "gradientUnits"},
    {"kernelmatrix", "kernelMatrix"}, {"kernelunitlength", "kernelUnitLength"}, {"keypoints", "keyPoints"},
    {"keysplines", "keySplines"}, {"keytimes", "keyTimes"}, {"lengthadjust", "lengthAdjust"},
    {"limitingconeangle", "limitingConeAngle"}, {"markerheight", "markerHeight"}, {"markerunits", "markerUnits"},
    {"markerwidth", "markerWidth"}, {"maskcontentunits", "maskContentUnits"}, {"maskunits", "maskUnits"},
    {"numoctaves", "numOctaves"}, {"pathlength", "pathLength"}, {"patterncontentunits", "patternContentUnits"},
    {"patterntransform", "patternTransform"}, {"patternunits", "patternUnits"}, {"pointsatx", "pointsAtX"},
    {"pointsaty", "pointsAtY"}, {"pointsatz", "pointsAtZ"}, {"preservealpha", "preserveAlpha"},
    {"preserveaspectratio", "preserveAspectRatio"}, {"primitiveunits", "primitiveUnits"}, {"refx", "refX"},
    {"refy", "refY"}, {"repeatcount", "repeatCount"}, {"repeatdur", "repeatDur"},
    {"requiredextensions", "requiredExtensions"}, {"requiredfeatures", "requiredFeatures"},
    {"specularconstant", "specularConstant"}, {"specularexponent", "specularExponent"},
    {"spreadmethod", "spreadMethod"}, {"startoffset", "startOffset"}, {"stddeviation", "stdDeviation"},
    {"stitchtiles", "stitchTiles"}, {"surfacescale", "surfaceScale"}, {"systemlanguage", "systemLanguage"},
    {"tablevalues", "tableValues"}, {"targetx", "targetX"}, {"targety", "targetY"}, {"textlength", "textLength"},
    {"viewbox", "viewBox"}, {"viewtarget", "viewTarget"}, {"xchannelselector", "xChannelSelector"},
    {"ychannelselector", "yChannelSelector"}, {"zoomandpan", "zoomAndPan"},
};

template <size_t N>
void Adjust(std::string& name, const NameFix (&table)[N]) {
  for (const NameFix& fix : table)
    if (name == fix.lower) {
      name.assign(fix.adjusted);
      return;
    }
}

void AdjustSvgAttributes(HtmlToken& token) {
  for (auto& attribute : token.attributes) Adjust(attribute.first, kSvgAttributeNames);
}

void AdjustMathMlAttributes(HtmlToken& token) {
  for (auto& attribute : token.attributes)
    if (attribute.first == "definitionurl") attribute.first = "definitionURL";
}

// Public identifiers of DOCTYPEs that put a document in quirks mode, by prefix.
constexpr std::string_view kQuirksPublicPrefixes[] = {
    "+//Silmaril//dtd html Pro v0r11 19970101//",
    "-//AS//DTD HTML 3.0 asWedit + extensions//",
    "-//AdvaSoft Ltd//DTD HTML 3.0 asWedit + extensions//",
    "-//IETF//DTD HTML 2.0 Level 1//",
    "-//IETF//DTD HTML 2.0 Level 2//",
    "-//IETF//DTD HTML 2.0 Strict Level 1//",
    "-//IETF//DTD HTML 2.0 Strict Level 2//",
    "-//IETF//DTD HTML 2.0 Strict//",
    "-//IETF//DTD HTML 2.0//",
    "-//IETF//DTD HTML 2.1E//",
    "-//IETF//DTD HTML 3.0//",
    "-//IETF//DTD HTML 3.2 Final//",
    "-//IETF//DTD HTML 3.2//",
    "-//IETF//DTD HTML 3//",
    "-//IETF//DTD HTML Level 0//",
    "-//IETF//DTD HTML Level 1//",
    "-//IETF//DTD HTML Level 2//",
    "-//IETF//DTD HTML Level 3//",
    "-//IETF//DTD HTML Strict Level 0//",
    "-//IETF//DTD HTML Strict Level 1//",
    "-//IETF//DTD HTML Strict Level 2//",
    "-//IETF//DTD HTML Strict Level 3//",
    "-//IETF//DTD HTML Strict//",
    "-//IETF//DTD HTML//",
    "-//Metrius//DTD Metrius Presentational//",
    "-//Microsoft//DTD Internet Explorer 2.0 HTML Strict//",
    "-//Microsoft//DTD Internet Explorer 2.0 HTML//",
    "-//Microsoft//DTD Internet Explorer 2.0 Tables//",
    "-//Microsoft//DTD Internet Explorer 3.0 HTML Strict//",
    "-//Microsoft//DTD Internet Explorer 3.0 HTML//",
    "-//Microsoft//DTD Internet Explorer 3.0 Tables//",
    "-//Netscape Comm. Corp.//DTD HTML//",
    "-//Netscape Comm. Corp.//DTD Strict HTML//",
    "-//O'Reilly and Associates//DTD HTML 2.0//",
    "-//O'Reilly and Associates//DTD HTML Extended 1.0//",
    "-//O'Reilly and Associates//DTD HTML Extended Relaxed 1.0//",
    "-//SQ//DTD HTML 2.0 HoTMetaL + extensions//",
    "-//SoftQuad Software//DTD HoTMetaL PRO 6.0::19990601::extensions to HTML 4.0//",
    "-//SoftQuad//DTD HoTMetaL PRO 4.0::19971010::extensions to HTML 4.0//",
    "-//Spyglass//DTD HTML 2.0 Extended//",
    "-//Sun Microsystems Corp.//DTD HotJava HTML//",
    "-//Sun Microsystems Corp.//DTD HotJava Strict HTML//",
    "-//W3C//DTD HTML 3 1995-03-24//",
    "-//W3C//DTD HTML 3.2 Draft//",
    "-//W3C//DTD HTML 3.2 Final//",
    "-//W3C//DTD HTML 3.2//",
    "-//W3C//DTD HTML 3.2S Draft//",
    "-//W3C//DTD HTML 4.0 Frameset//",
    "-//W3C//DTD HTML 4.0 Transitional//",
    "-//W3C//DTD HTML Experimental 19960712//",
    "-//W3C//DTD HTML Experimental 970421//",
    "-//W3C//DTD W3 HTML//",
    "-//W3O//DTD W3 HTML 3.0//",
    "-//WebTechs//DTD Mozilla HTML 2.0//",
    "-//WebTechs//DTD Mozilla HTML//",
};

QuirksMode QuirksModeFor(const HtmlToken& doctype) {
  const std::string publicId = doctype.publicId.value_or("");
  const bool hasSystemId = doctype.systemId.has_value();
  auto starts = [&](std::string_view prefix) { return StartsWithIgnoringAsciiCase(publicId, prefix); };
  auto is = [&](std::string_view id) { return EqualsIgnoringAsciiCase(publicId, id); };
  if (doctype.forceQuirks || doctype.name != "html") return QuirksMode::Quirks;
  if (is("-//W3O//DTD W3 HTML Strict 3.0//EN//") || is("-/W3C/DTD HTML 4.0 Transitional/EN") || is("HTML"))
    return QuirksMode::Quirks;
  if (hasSystemId &&
      EqualsIgnoringAsciiCase(*doctype.systemId, "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd"))
    return QuirksMode::Quirks;
  for (std::string_view prefix : kQuirksPublicPrefixes)
    if (starts(prefix)) return QuirksMode::Quirks;
  const bool html401 = starts("-//W3C//DTD HTML 4.01 Frameset//") || starts("-//W3C//DTD HTML 4.01 Transitional//");
  if (!hasSystemId && html401) return QuirksMode::Quirks;
  if (starts("-//W3C//DTD XHTML 1.0 Frameset//") || starts("-//W3C//DTD XHTML 1.0 Transitional//") ||
      (hasSystemId && html401))
    return QuirksMode::LimitedQuirks;
  return QuirksMode::NoQuirks;
}

// At most this many active formatting elements are remembered: a page
// opening thousands of them cannot make every later character reopen them.
constexpr size_t kMaxFormattingEntries = 64;

// Classes of an open element that the stack walks ask about, worked out once
// when it is pushed.
enum : unsigned char {
  kDefaultScope = 1u << 0,  // ends every scope
  kListScope = 1u << 1,     // ol, ul: end the list item scope too
  kButtonScope = 1u << 2,   // button: ends the button scope too
  kTableScope = 1u << 3,    // html, table, template: end the table scope
  kSpecial = 1u << 4,
};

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
  TreeBuilder(std::string_view input, bool scripting) : tokenizer_(input), scripting_(scripting) {
    document_ = MakeDocument();
  }

  // The fragment case: the input is parsed as the content of a context
  // element (which is not in the tree) that sits depth levels deep in its
  // tree, with form as its nearest form ancestor (or itself); the nodes end
  // up in the root html, which stands in for the context.
  void SetContext(std::string_view name, Namespace ns, size_t depth, const Node* form) {
    bottomDepth_ = depth;
    context_ = std::make_unique<Node>();
    context_->type = Node::Type::Element;
    context_->name = ns == Namespace::Html ? AsciiLower(name) : std::string(name);
    context_->ns = ns;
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
    if (IsHtml(context_.get(), "template")) templateModes_.push_back(Mode::InTemplate);
    form_ = IsHtml(context_.get(), "form") ? context_.get() : const_cast<Node*>(form);
    ResetInsertionMode();
  }

  std::unique_ptr<Node> Run() {
    while (!done_) {
      tokenizer_.SetCdataAllowed(!stack_.empty() && AdjustedCurrent()->ns != Namespace::Html);
      HtmlToken token = tokenizer_.Next();
      bool skipNewline = skipNewline_;
      skipNewline_ = false;
      if (token.kind != Kind::Character) {
        Dispatch(token);
        continue;
      }
      std::string_view text = token.data;
      if (skipNewline && !text.empty() && text[0] == '\n') text.remove_prefix(1);
      // Runs of white space, of NULs, and of other text: the rules tell
      // those apart, never the characters within a run of other text.
      while (!text.empty() && !done_) {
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
        piece.data.assign(text.substr(0, end));
        text.remove_prefix(end);
        Dispatch(piece);
      }
    }
    return std::move(document_);
  }

 private:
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

  // --- The stack of open elements ---------------------------------------

  Node* Current() const { return stack_.back(); }
  Node* AdjustedCurrent() const { return context_ && stack_.size() == 1 ? context_.get() : stack_.back(); }
  void Pop() {
    Node* popped = stack_.back();
    stack_.Pop();
    if (IsHtml(popped, "option")) OptionPopped(popped);
  }
  bool IsOpen(const Node* node) const { return stack_.Find(node) < stack_.size(); }
  // Both keep the root element: what they look for is always above it.
  void PopUntil(const Node* node) {
    while (stack_.size() > 1) {
      Node* top = stack_.back();
      Pop();
      if (top == node) return;
    }
  }
  void PopUntilTag(std::initializer_list<std::string_view> names) {
    while (stack_.size() > 1) {
      bool match = IsHtmlOneOf(Current(), names);
      Pop();
      if (match) return;
    }
  }
  void RemoveFromStack(const Node* node) {
    size_t i = stack_.Find(node);
    if (i < stack_.size()) stack_.Erase(i);
  }
  bool TemplateOpen() const {
    for (size_t i = 0; i < stack_.size(); ++i)
      if (IsHtml(stack_[i], "template")) return true;
    return false;
  }

  static unsigned char ScopeFlag(Scope scope) {
    switch (scope) {
      case Scope::Default: return kDefaultScope;
      case Scope::ListItem: return kListScope;
      case Scope::Button: return kButtonScope;
      case Scope::Table: return kTableScope;
    }
    return kDefaultScope;
  }

  // The open HTML element named one of names, if it is in scope.
  Node* InScope(std::initializer_list<std::string_view> names, Scope scope = Scope::Default) const {
    const unsigned char boundary = ScopeFlag(scope);
    for (size_t i = stack_.size(); i-- > 0;) {
      Node* node = stack_[i];
      if (IsHtmlOneOf(node, names)) return node;
      if (stack_.Flags(i) & boundary) return nullptr;
    }
    return nullptr;
  }
  Node* InScope(std::string_view name, Scope scope = Scope::Default) const {
    return InScope({name}, scope);
  }
  bool NodeInScope(const Node* target) const {
    for (size_t i = stack_.size(); i-- > 0;) {
      if (stack_[i] == target) return true;
      if (stack_.Flags(i) & kDefaultScope) return false;
    }
    return false;
  }

  void GenerateImpliedEndTags(std::string_view except = {}) {
    while (!stack_.empty() && IsHtmlOneOf(Current(), {"dd", "dt", "li", "optgroup", "option", "p", "rb", "rp",
                                                      "rt", "rtc"}) &&
           Current()->name != except)
      Pop();
  }
  void GenerateAllImpliedEndTags() {
    while (!stack_.empty() &&
           IsHtmlOneOf(Current(), {"caption", "colgroup", "dd", "dt", "li", "optgroup", "option", "p", "rb", "rp",
                                   "rt", "rtc", "tbody", "td", "tfoot", "th", "thead", "tr"}))
      Pop();
  }

  void CloseP() {
    GenerateImpliedEndTags("p");
    PopUntilTag({"p"});
  }
  void CloseParagraphInButtonScope() {
    if (InScope("p", Scope::Button)) CloseP();
  }

  void ClearStackBackTo(std::initializer_list<std::string_view> names) {
    while (!IsHtmlOneOf(Current(), names) && !IsHtmlOneOf(Current(), {"template", "html"})) Pop();
  }

  // --- Inserting nodes ----------------------------------------------------

  Location AppropriatePlace(Node* overrideTarget = nullptr) const {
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

  static Node* InsertAt(Location at, std::unique_ptr<Node> node) {
    return at.before ? at.parent->InsertBefore(std::move(node), at.before) : at.parent->AppendChild(std::move(node));
  }

  void InsertCharacters(std::string_view data) {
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

  void InsertComment(const HtmlToken& token, Node* parent = nullptr) {
    if (parent) parent->AppendChild(MakeComment(token.data));
    else InsertAt(AppropriatePlace(), MakeComment(token.data));
  }

  static std::unique_ptr<Node> CreateElement(const HtmlToken& token, Namespace ns) {
    auto e = std::make_unique<Node>();
    e->type = Node::Type::Element;
    e->ns = ns;
    e->name = token.name;
    e->attributes = token.attributes;
    return e;
  }

  // Inserts an element for the token and opens it; nullptr (the element is
  // dropped) when its depth in the tree it ends up in would pass
  // kMaxHtmlDepth. A leaf (void, raw text, self-closed: it never holds
  // markup) may go one level deeper.
  Node* InsertElement(const HtmlToken& token, Namespace ns = Namespace::Html, bool leaf = false) {
    if (bottomDepth_ + stack_.size() > kMaxHtmlDepth + (leaf ? 1 : 0)) return nullptr;
    if (ns == Namespace::Html && token.name == "selectedcontent") sawSelectedContent_ = true;
    Node* e = InsertAt(AppropriatePlace(), CreateElement(token, ns));
    stack_.Push(e);
    return e;
  }
  // An element that is closed as soon as it is open (void elements).
  void InsertVoid(const HtmlToken& token, Namespace ns = Namespace::Html) {
    if (InsertElement(token, ns, true)) Pop();
  }
  static HtmlToken StartTagToken(std::string_view name) {
    HtmlToken token;
    token.kind = Kind::StartTag;
    token.name.assign(name);
    return token;
  }

  // Raw text and RCDATA elements: their text up to the end tag.
  void InsertTextElement(const HtmlToken& token, TextMode textMode) {
    if (!InsertElement(token, Namespace::Html, true)) return;  // too deep: its text is read as markup
    tokenizer_.SetTextMode(textMode);
    originalMode_ = mode_;
    mode_ = Mode::Text;
  }

  // --- The list of active formatting elements -------------------------------

  void PushMarker() { formatting_.push_back(Formatting{}); }

  void PushFormatting(Node* element, const HtmlToken& token) {
    // At most three equal entries after the last marker: the earliest goes.
    auto sorted = [](std::vector<std::pair<std::string, std::string>> a) {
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

  void ClearFormattingToMarker() {
    while (!formatting_.empty()) {
      bool marker = !formatting_.back().element;
      formatting_.pop_back();
      if (marker) return;
    }
  }

  long FindFormatting(const Node* element) const {
    for (size_t i = 0; i < formatting_.size(); ++i)
      if (formatting_[i].element == element) return long(i);
    return -1;
  }
  void RemoveFormatting(const Node* element) {
    long i = FindFormatting(element);
    if (i >= 0) formatting_.erase(formatting_.begin() + i);
  }
  // The last element named name after the last marker, or nullptr.
  Node* FormattingAfterMarker(std::string_view name) const {
    for (size_t i = formatting_.size(); i-- > 0;) {
      if (!formatting_[i].element) return nullptr;
      if (formatting_[i].element->name == name) return formatting_[i].element;
    }
    return nullptr;
  }

  void ReconstructFormatting() {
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
  bool AdoptionAgency(const HtmlToken& token) {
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
  std::unique_ptr<Node> Detach(Node* node) {
    if (node->parent) return node->parent->RemoveChild(node);
    for (auto it = detached_.begin(); it != detached_.end(); ++it)
      if (it->get() == node) {
        std::unique_ptr<Node> out = std::move(*it);
        detached_.erase(it);
        return out;
      }
    return nullptr;
  }

  // --- Modes ------------------------------------------------------------------

  void ResetInsertionMode() {
    for (size_t i = stack_.size(); i-- > 0;) {
      bool last = i == 0;
      Node* node = stack_[i];
      if (last && context_) node = context_.get();
      if (node->ns != Namespace::Html) {
        if (last) break;
        continue;
      }
      const std::string& name = node->name;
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
      if (name == "html") { mode_ = head_ ? Mode::AfterHead : Mode::BeforeHead; return; }
      if (last) break;
    }
    mode_ = Mode::InBody;
  }

  // The tree construction dispatcher: HTML rules, or those of foreign content.
  void Dispatch(HtmlToken& token) {
    if (UsesHtmlRules(token)) Process(mode_, token);
    else ProcessForeign(token);
  }

  bool UsesHtmlRules(const HtmlToken& token) const {
    if (stack_.empty() || token.kind == Kind::EndOfFile) return true;
    const Node* node = AdjustedCurrent();
    if (node->ns == Namespace::Html) return true;
    const bool start = token.kind == Kind::StartTag, characters = token.kind == Kind::Character;
    const bool mathText = start ? token.name != "mglyph" && token.name != "malignmark" : characters;
    if (IsMathTextIntegrationPoint(node) && mathText) return true;
    if (node->ns == Namespace::MathMl && node->name == "annotation-xml" && start && token.name == "svg") return true;
    return IsHtmlIntegrationPoint(node) && (start || characters);
  }

  static bool IsSpaceToken(const HtmlToken& token) { return token.kind == Kind::Character && IsAllSpace(token.data); }
  static bool IsStart(const HtmlToken& token, std::initializer_list<std::string_view> names) {
    return token.kind == Kind::StartTag && In(token.name, names);
  }
  static bool IsEnd(const HtmlToken& token, std::initializer_list<std::string_view> names) {
    return token.kind == Kind::EndTag && In(token.name, names);
  }

  void Process(Mode mode, HtmlToken& token) {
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

  void Reprocess(Mode mode, HtmlToken& token) {
    mode_ = mode;
    Process(mode, token);
  }

  void StopParsing() {
    while (!stack_.empty()) Pop();
    done_ = true;
  }

  void Initial(HtmlToken& token) {
    if (IsSpaceToken(token)) return;
    if (token.kind == Kind::Comment) return InsertComment(token, document_.get());
    if (token.kind == Kind::Doctype) {
      auto doctype = MakeDoctype(token.name);
      if (token.publicId) doctype->attributes.emplace_back("publicId", *token.publicId);
      if (token.systemId) doctype->attributes.emplace_back("systemId", *token.systemId);
      document_->AppendChild(std::move(doctype));
      document_->quirksMode = QuirksModeFor(token);
      mode_ = Mode::BeforeHtml;
      return;
    }
    document_->quirksMode = QuirksMode::Quirks;
    Reprocess(Mode::BeforeHtml, token);
  }

  void BeforeHtml(HtmlToken& token) {
    if (token.kind == Kind::Doctype || IsSpaceToken(token)) return;
    if (token.kind == Kind::Comment) return InsertComment(token, document_.get());
    if (IsStart(token, {"html"})) {
      stack_.Push(document_->AppendChild(CreateElement(token, Namespace::Html)));
      mode_ = Mode::BeforeHead;
      return;
    }
    if (token.kind == Kind::EndTag && !In(token.name, {"head", "body", "html", "br"})) return;
    stack_.Push(document_->AppendChild(MakeElement("html")));
    Reprocess(Mode::BeforeHead, token);
  }

  void BeforeHead(HtmlToken& token) {
    if (IsSpaceToken(token) || token.kind == Kind::Doctype) return;
    if (token.kind == Kind::Comment) return InsertComment(token);
    if (IsStart(token, {"html"})) return InBody(token);
    if (IsStart(token, {"head"})) {
      head_ = InsertElement(token);
      mode_ = Mode::InHead;
      return;
    }
    if (token.kind == Kind::EndTag && !In(token.name, {"head", "body", "html", "br"})) return;
    head_ = InsertElement(StartTagToken("head"));
    Reprocess(Mode::InHead, token);
  }

  void InHead(HtmlToken& token) {
    if (IsSpaceToken(token)) return InsertCharacters(token.data);
    if (token.kind == Kind::Comment) return InsertComment(token);
    if (token.kind == Kind::Doctype) return;
    if (IsStart(token, {"html"})) return InBody(token);
    if (IsStart(token, {"base", "basefont", "bgsound", "link", "meta"})) return InsertVoid(token);
    if (IsStart(token, {"title"})) return InsertTextElement(token, TextMode::RcData);
    if (IsStart(token, {"noframes", "style"}) || (IsStart(token, {"noscript"}) && scripting_))
      return InsertTextElement(token, TextMode::RawText);
    if (IsStart(token, {"noscript"})) {
      if (InsertElement(token)) mode_ = Mode::InHeadNoscript;
      return;
    }
    if (IsStart(token, {"script"})) return InsertTextElement(token, TextMode::ScriptData);
    if (IsEnd(token, {"head"})) {
      Pop();
      mode_ = Mode::AfterHead;
      return;
    }
    if (IsStart(token, {"template"})) {
      if (!InsertElement(token)) return;
      PushMarker();
      framesetOk_ = false;
      mode_ = Mode::InTemplate;
      templateModes_.push_back(Mode::InTemplate);
      return;
    }
    if (IsEnd(token, {"template"})) {
      if (!TemplateOpen()) return;
      GenerateAllImpliedEndTags();
      PopUntilTag({"template"});
      ClearFormattingToMarker();
      templateModes_.pop_back();
      ResetInsertionMode();
      return;
    }
    if (IsStart(token, {"head"}) || (token.kind == Kind::EndTag && !In(token.name, {"body", "html", "br"}))) return;
    Pop();
    Reprocess(Mode::AfterHead, token);
  }

  void InHeadNoscript(HtmlToken& token) {
    if (token.kind == Kind::Doctype) return;
    if (IsStart(token, {"html"})) return InBody(token);
    if (IsEnd(token, {"noscript"})) {
      Pop();
      mode_ = Mode::InHead;
      return;
    }
    if (IsSpaceToken(token) || token.kind == Kind::Comment ||
        IsStart(token, {"basefont", "bgsound", "link", "meta", "noframes", "style"}))
      return InHead(token);
    if (IsStart(token, {"head", "noscript"}) || (token.kind == Kind::EndTag && token.name != "br")) return;
    Pop();
    Reprocess(Mode::InHead, token);
  }

  void AfterHead(HtmlToken& token) {
    if (IsSpaceToken(token)) return InsertCharacters(token.data);
    if (token.kind == Kind::Comment) return InsertComment(token);
    if (token.kind == Kind::Doctype) return;
    if (IsStart(token, {"html"})) return InBody(token);
    if (IsStart(token, {"body"})) {
      InsertElement(token);
      framesetOk_ = false;
      mode_ = Mode::InBody;
      return;
    }
    if (IsStart(token, {"frameset"})) {
      InsertElement(token);
      mode_ = Mode::InFrameset;
      return;
    }
    if (IsStart(token, {"base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style", "template",
                    "title"})) {
      if (!head_) return;
      stack_.Push(head_);
      InHead(token);
      RemoveFromStack(head_);
      return;
    }
    if (IsEnd(token, {"template"})) return InHead(token);
    if (IsStart(token, {"head"}) || (token.kind == Kind::EndTag && !In(token.name, {"body", "html", "br"}))) return;
    InsertElement(StartTagToken("body"));
    Reprocess(Mode::InBody, token);
  }

  void InText(HtmlToken& token) {
    if (token.kind == Kind::Character) return InsertCharacters(token.data);
    if (token.kind == Kind::EndOfFile) {
      Pop();
      return Reprocess(originalMode_, token);
    }
    if (token.kind == Kind::EndTag) {
      Pop();
      mode_ = originalMode_;
    }
  }

  // The in-body start tags and end tags, each a rule of its own.
  void InBody(HtmlToken& token) {
    switch (token.kind) {
      case Kind::Character:
        if (token.data[0] == '\0') return;
        ReconstructFormatting();
        InsertCharacters(token.data);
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

  void InBodyStartTag(HtmlToken& token) {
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
      if (form_ && !TemplateOpen()) return;
      CloseParagraphInButtonScope();
      Node* form = InsertElement(token);
      if (!TemplateOpen()) form_ = form;
      return;
    }
    if (name == "li" || name == "dd" || name == "dt") {
      framesetOk_ = false;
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
        RemoveFormatting(a);
        RemoveFromStack(a);
      }
      ReconstructFormatting();
      if (Node* e = InsertElement(token)) PushFormatting(e, token);
      return;
    }
    if (name == "nobr") {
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
      if (InsertElement(token)) PushMarker();
      framesetOk_ = false;
      return;
    }
    if (name == "table") {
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

  static const std::string* FindAttribute(const HtmlToken& token, std::string_view name) {
    for (const auto& a : token.attributes)
      if (a.first == name) return &a.second;
    return nullptr;
  }

  // An input closes an open select first; in a fragment whose context is a
  // select it is dropped (false).
  bool CloseSelectFor() {
    if (context_ && IsHtml(context_.get(), "select")) return false;
    if (InScope("select")) PopUntilTag({"select"});
    return true;
  }

  static void MergeAttributes(Node* into, const HtmlToken& token) {
    for (const auto& a : token.attributes)
      if (!into->Attribute(a.first)) into->attributes.push_back(a);
  }

  void InBodyEndTag(HtmlToken& token) {
    const std::string& name = token.name;
    if (name == "template") return InHead(token);
    if (name == "body" || name == "html") {
      if (!InScope("body")) return;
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
      HtmlToken br = StartTagToken("br");
      return InBodyStartTag(br);
    }
    AnyOtherEndTag(token);
  }

  void AnyOtherEndTag(const HtmlToken& token) {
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

  void InTable(HtmlToken& token) {
    if (token.kind == Kind::Character &&
        IsHtmlOneOf(Current(), {"table", "tbody", "template", "tfoot", "thead", "tr"})) {
      pendingTableText_.clear();
      originalMode_ = mode_;
      return Reprocess(Mode::InTableText, token);
    }
    if (token.kind == Kind::Comment) return InsertComment(token);
    if (token.kind == Kind::Doctype) return;
    if (IsStart(token, {"caption"})) {
      ClearStackBackTo({"table"});
      PushMarker();
      if (InsertElement(token)) mode_ = Mode::InCaption;
      return;
    }
    if (IsStart(token, {"colgroup"})) {
      ClearStackBackTo({"table"});
      if (InsertElement(token)) mode_ = Mode::InColumnGroup;
      return;
    }
    if (IsStart(token, {"col"})) {
      ClearStackBackTo({"table"});
      if (!InsertElement(StartTagToken("colgroup"))) return;
      return Reprocess(Mode::InColumnGroup, token);
    }
    if (IsStart(token, {"tbody", "tfoot", "thead"})) {
      ClearStackBackTo({"table"});
      if (InsertElement(token)) mode_ = Mode::InTableBody;
      return;
    }
    if (IsStart(token, {"td", "th", "tr"})) {
      ClearStackBackTo({"table"});
      if (!InsertElement(StartTagToken("tbody"))) return;
      return Reprocess(Mode::InTableBody, token);
    }
    if (IsStart(token, {"table"})) {
      if (!InScope("table", Scope::Table)) return;
      PopUntilTag({"table"});
      ResetInsertionMode();
      return Process(mode_, token);
    }
    if (IsEnd(token, {"table"})) {
      if (!InScope("table", Scope::Table)) return;
      PopUntilTag({"table"});
      ResetInsertionMode();
      return;
    }
    if (IsEnd(token, {"body", "caption", "col", "colgroup", "html", "tbody", "td", "tfoot", "th", "thead", "tr"}))
      return;
    if (IsStart(token, {"style", "script", "template"}) || IsEnd(token, {"template"})) return InHead(token);
    if (IsStart(token, {"input"})) {
      const std::string* type = FindAttribute(token, "type");
      if (type && EqualsIgnoringAsciiCase(*type, "hidden")) return InsertVoid(token);
    }
    if (IsStart(token, {"form"})) {
      if (TemplateOpen() || form_) return;
      form_ = InsertElement(token, Namespace::Html, true);
      if (form_) Pop();
      return;
    }
    if (token.kind == Kind::EndOfFile) return InBody(token);
    fosterParenting_ = true;
    InBody(token);
    fosterParenting_ = false;
  }

  void InTableText(HtmlToken& token) {
    if (token.kind == Kind::Character) {
      if (token.data[0] != '\0') pendingTableText_ += token.data;
      return;
    }
    if (!IsAllSpace(pendingTableText_)) {
      // Text in a table goes before it, as if it were in the body.
      HtmlToken text;
      text.kind = Kind::Character;
      text.data = std::move(pendingTableText_);
      fosterParenting_ = true;
      InBody(text);
      fosterParenting_ = false;
    } else if (!pendingTableText_.empty()) {
      InsertCharacters(pendingTableText_);
    }
    pendingTableText_.clear();
    Reprocess(originalMode_, token);
  }

  void InCaption(HtmlToken& token) {
    if (IsEnd(token, {"caption", "table"}) ||
        IsStart(token, {"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"})) {
      if (!InScope("caption", Scope::Table)) return;
      GenerateImpliedEndTags();
      PopUntilTag({"caption"});
      ClearFormattingToMarker();
      mode_ = Mode::InTable;
      if (!IsEnd(token, {"caption"})) Process(Mode::InTable, token);
      return;
    }
    if (IsEnd(token, {"body", "col", "colgroup", "html", "tbody", "td", "tfoot", "th", "thead", "tr"})) return;
    InBody(token);
  }

  void InColumnGroup(HtmlToken& token) {
    if (IsSpaceToken(token)) return InsertCharacters(token.data);
    if (token.kind == Kind::Comment) return InsertComment(token);
    if (token.kind == Kind::Doctype) return;
    if (IsStart(token, {"html"})) return InBody(token);
    if (IsStart(token, {"col"})) return InsertVoid(token);
    if (IsEnd(token, {"colgroup"})) {
      if (!IsHtml(Current(), "colgroup")) return;
      Pop();
      mode_ = Mode::InTable;
      return;
    }
    if (IsEnd(token, {"col"})) return;
    if (IsStart(token, {"template"}) || IsEnd(token, {"template"})) return InHead(token);
    if (token.kind == Kind::EndOfFile) return InBody(token);
    if (!IsHtml(Current(), "colgroup")) {
      // Text here is dropped, all but its white space.
      if (token.kind == Kind::Character) {
        std::string space;
        for (char c : token.data)
          if (IsAsciiSpace(c)) space += c;
        if (!space.empty()) InsertCharacters(space);
      }
      return;
    }
    Pop();
    Reprocess(Mode::InTable, token);
  }

  void InTableBody(HtmlToken& token) {
    if (IsStart(token, {"tr"})) {
      ClearStackBackTo({"tbody", "tfoot", "thead"});
      if (InsertElement(token)) mode_ = Mode::InRow;
      return;
    }
    if (IsStart(token, {"th", "td"})) {
      ClearStackBackTo({"tbody", "tfoot", "thead"});
      if (!InsertElement(StartTagToken("tr"))) return;
      return Reprocess(Mode::InRow, token);
    }
    if (IsEnd(token, {"tbody", "tfoot", "thead"})) {
      if (!InScope(token.name, Scope::Table)) return;
      ClearStackBackTo({"tbody", "tfoot", "thead"});
      Pop();
      mode_ = Mode::InTable;
      return;
    }
    if (IsStart(token, {"caption", "col", "colgroup", "tbody", "tfoot", "thead"}) || IsEnd(token, {"table"})) {
      if (!InScope({"tbody", "thead", "tfoot"}, Scope::Table)) return;
      ClearStackBackTo({"tbody", "tfoot", "thead"});
      Pop();
      return Reprocess(Mode::InTable, token);
    }
    if (IsEnd(token, {"body", "caption", "col", "colgroup", "html", "td", "th", "tr"})) return;
    InTable(token);
  }

  void InRow(HtmlToken& token) {
    if (IsStart(token, {"th", "td"})) {
      ClearStackBackTo({"tr"});
      if (!InsertElement(token)) return;
      mode_ = Mode::InCell;
      PushMarker();
      return;
    }
    const bool endRow = IsEnd(token, {"tr"});
    const bool leaveRow = IsStart(token, {"caption", "col", "colgroup", "tbody", "tfoot", "thead", "tr"}) ||
                          IsEnd(token, {"table", "tbody", "tfoot", "thead"});
    if (endRow || leaveRow) {
      if (IsEnd(token, {"tbody", "tfoot", "thead"}) && !InScope(token.name, Scope::Table)) return;
      if (!InScope("tr", Scope::Table)) return;
      ClearStackBackTo({"tr"});
      Pop();
      mode_ = Mode::InTableBody;
      if (leaveRow) Process(Mode::InTableBody, token);
      return;
    }
    if (IsEnd(token, {"body", "caption", "col", "colgroup", "html", "td", "th"})) return;
    InTable(token);
  }

  void CloseCell() {
    GenerateImpliedEndTags();
    PopUntilTag({"td", "th"});
    ClearFormattingToMarker();
    mode_ = Mode::InRow;
  }

  void InCell(HtmlToken& token) {
    if (IsEnd(token, {"td", "th"})) {
      if (!InScope(token.name, Scope::Table)) return;
      GenerateImpliedEndTags();
      PopUntilTag({token.name});
      ClearFormattingToMarker();
      mode_ = Mode::InRow;
      return;
    }
    if (IsStart(token, {"caption", "col", "colgroup", "tbody", "td", "tfoot", "th", "thead", "tr"})) {
      if (!InScope({"td", "th"}, Scope::Table)) return;
      CloseCell();
      return Process(Mode::InRow, token);
    }
    if (IsEnd(token, {"body", "caption", "col", "colgroup", "html"})) return;
    if (IsEnd(token, {"table", "tbody", "tfoot", "thead", "tr"})) {
      if (!InScope(token.name, Scope::Table)) return;
      CloseCell();
      return Process(Mode::InRow, token);
    }
    InBody(token);
  }

  void InTemplate(HtmlToken& token) {
    if (token.kind == Kind::Character || token.kind == Kind::Comment || token.kind == Kind::Doctype)
      return InBody(token);
    if (IsStart(token, {"base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style", "template",
                    "title"}) ||
        IsEnd(token, {"template"}))
      return InHead(token);
    if (token.kind == Kind::StartTag) {
      Mode next = Mode::InBody;
      if (In(token.name, {"caption", "colgroup", "tbody", "tfoot", "thead"})) next = Mode::InTable;
      else if (token.name == "col") next = Mode::InColumnGroup;
      else if (token.name == "tr") next = Mode::InTableBody;
      else if (token.name == "td" || token.name == "th") next = Mode::InRow;
      templateModes_.back() = next;
      return Reprocess(next, token);
    }
    if (token.kind == Kind::EndTag) return;
    // The end of input.
    if (!TemplateOpen()) return StopParsing();
    PopUntilTag({"template"});
    ClearFormattingToMarker();
    templateModes_.pop_back();
    ResetInsertionMode();
    Process(mode_, token);
  }

  void AfterBody(HtmlToken& token) {
    if (IsSpaceToken(token) || IsStart(token, {"html"})) return InBody(token);
    if (token.kind == Kind::Comment) return InsertComment(token, stack_[0]);
    if (token.kind == Kind::Doctype) return;
    if (IsEnd(token, {"html"})) {
      if (!context_) mode_ = Mode::AfterAfterBody;
      return;
    }
    if (token.kind == Kind::EndOfFile) return StopParsing();
    Reprocess(Mode::InBody, token);
  }

  // Frameset documents keep only frames and the white space between them.
  void InsertSpaceOnly(const HtmlToken& token) {
    std::string space;
    for (char c : token.data)
      if (IsAsciiSpace(c)) space += c;
    if (!space.empty()) InsertCharacters(space);
  }

  void InFrameset(HtmlToken& token) {
    if (token.kind == Kind::Character) return InsertSpaceOnly(token);
    if (token.kind == Kind::Comment) return InsertComment(token);
    if (token.kind == Kind::Doctype) return;
    if (IsStart(token, {"html"})) return InBody(token);
    if (IsStart(token, {"frameset"})) {
      InsertElement(token);
      return;
    }
    if (IsEnd(token, {"frameset"})) {
      if (stack_.size() == 1) return;
      Pop();
      if (!context_ && !IsHtml(Current(), "frameset")) mode_ = Mode::AfterFrameset;
      return;
    }
    if (IsStart(token, {"frame"})) return InsertVoid(token);
    if (IsStart(token, {"noframes"})) return InHead(token);
    if (token.kind == Kind::EndOfFile) return StopParsing();
  }

  void AfterFrameset(HtmlToken& token) {
    if (token.kind == Kind::Character) return InsertSpaceOnly(token);
    if (token.kind == Kind::Comment) return InsertComment(token);
    if (token.kind == Kind::Doctype) return;
    if (IsStart(token, {"html"})) return InBody(token);
    if (IsEnd(token, {"html"})) {
      mode_ = Mode::AfterAfterFrameset;
      return;
    }
    if (IsStart(token, {"noframes"})) return InHead(token);
    if (token.kind == Kind::EndOfFile) return StopParsing();
  }

  void AfterAfterBody(HtmlToken& token) {
    if (token.kind == Kind::Comment) return InsertComment(token, document_.get());
    if (token.kind == Kind::Doctype || IsSpaceToken(token) || IsStart(token, {"html"})) return InBody(token);
    if (token.kind == Kind::EndOfFile) return StopParsing();
    Reprocess(Mode::InBody, token);
  }

  void AfterAfterFrameset(HtmlToken& token) {
    if (token.kind == Kind::Comment) return InsertComment(token, document_.get());
    if (token.kind == Kind::Doctype || IsStart(token, {"html"})) return InBody(token);
    if (token.kind == Kind::Character) {
      std::string space;
      for (char c : token.data)
        if (IsAsciiSpace(c)) space += c;
      if (space.empty()) return;
      HtmlToken spaceToken;
      spaceToken.kind = Kind::Character;
      spaceToken.data = std::move(space);
      return InBody(spaceToken);
    }
    if (token.kind == Kind::EndOfFile) return StopParsing();
    if (IsStart(token, {"noframes"})) return InHead(token);
  }

  // --- Foreign content --------------------------------------------------------

  void ProcessForeign(HtmlToken& token) {
    switch (token.kind) {
      case Kind::Character:
        if (token.data[0] == '\0') {
          std::string replacement;
          for (size_t i = 0; i < token.data.size(); ++i) replacement += "\xEF\xBF\xBD";
          InsertCharacters(replacement);
          return;
        }
        InsertCharacters(token.data);
        if (!IsAllSpace(token.data)) framesetOk_ = false;
        return;
      case Kind::Comment:
        return InsertComment(token);
      case Kind::Doctype:
      case Kind::EndOfFile:
        return;
      case Kind::StartTag:
        break;
      case Kind::EndTag:
        if (token.name == "br" || token.name == "p") break;
        return ForeignEndTag(token);
    }
    const bool breakout =
        token.kind == Kind::EndTag ||
        In(token.name, {"b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt", "em",
                        "embed", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img", "li", "listing", "menu",
                        "meta", "nobr", "ol", "p", "pre", "ruby", "s", "small", "span", "strong", "strike", "sub",
                        "sup", "table", "tt", "u", "ul", "var"}) ||
        (token.name == "font" &&
         (FindAttribute(token, "color") || FindAttribute(token, "face") || FindAttribute(token, "size")));
    if (breakout) {
      // HTML that cannot be in SVG or MathML: the foreign content ends.
      while (!IsMathTextIntegrationPoint(Current()) && !IsHtmlIntegrationPoint(Current()) &&
             Current()->ns != Namespace::Html)
        Pop();
      return Process(mode_, token);
    }
    const Namespace ns = AdjustedCurrent()->ns;
    if (ns == Namespace::MathMl) {
      AdjustMathMlAttributes(token);
    } else {
      Adjust(token.name, kSvgElementNames);
      AdjustSvgAttributes(token);
    }
    if (token.selfClosing) InsertVoid(token, ns);
    else InsertElement(token, ns);
  }

  void ForeignEndTag(const HtmlToken& token) {
    if (token.name == "script" && Current()->ns == Namespace::Svg && Current()->name == "script") return Pop();
    for (size_t i = stack_.size(); i-- > 0;) {
      Node* node = stack_[i];
      if (i == 0) return;
      if (EqualsIgnoringAsciiCase(node->name, token.name)) {
        PopUntil(node);
        return;
      }
      if (stack_[i - 1]->ns == Namespace::Html) {
        HtmlToken copy = token;
        return Process(mode_, copy);
      }
    }
  }

  // --- select's selectedcontent -------------------------------------------------

  // When an option closes, a selectedcontent element of its select (in the
  // select's button) shows a copy of the selected option's content.
  void OptionPopped(Node* option) {
    if (!sawSelectedContent_) return;
    Node* select = option->parent;
    while (select && !IsHtml(select, "select")) select = select->parent;
    if (!select) return;
    Node* selected = nullptr;
    Node* firstOption = nullptr;
    Node* selectedContent = nullptr;
    ForEachNode(*select, [&](Node& node) {
      if (IsHtml(&node, "option")) {
        if (!firstOption) firstOption = &node;
        if (node.Attribute("selected")) selected = &node;
      }
      if (IsHtml(&node, "selectedcontent") && !selectedContent) selectedContent = &node;
      return true;
    });
    if (!selected) selected = firstOption;
    if (selected != option || !selectedContent) return;
    std::vector<std::unique_ptr<Node>> copies;
    for (const auto& child : option->children) copies.push_back(Clone(*child));
    // What the copies replace may be open still (even the option itself):
    // it is kept, out of the tree, until the parse ends.
    for (auto& old : selectedContent->children) Discard(std::move(old));
    selectedContent->children.clear();
    for (auto& copy : copies) selectedContent->AppendChild(std::move(copy));
  }

  // Keeps a node taken out of the tree until the parse ends: the stack, the
  // list of active formatting elements and the form pointer may point into it.
  void Discard(std::unique_ptr<Node> node) {
    node->parent = nullptr;
    removed_.push_back(std::move(node));
  }

  static std::unique_ptr<Node> Clone(const Node& source) {
    auto root = std::make_unique<Node>();
    struct Frame {
      const Node* from;
      Node* to;
    };
    std::vector<Frame> work{{&source, root.get()}};
    while (!work.empty()) {
      Frame f = work.back();
      work.pop_back();
      f.to->type = f.from->type;
      f.to->ns = f.from->ns;
      f.to->name = f.from->name;
      f.to->attributes = f.from->attributes;
      f.to->text = f.from->text;
      for (const auto& child : f.from->children)
        work.push_back({child.get(), f.to->AppendChild(std::make_unique<Node>())});
    }
    return root;
  }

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

}  // namespace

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
  Node* root = document->children.front().get();
  for (auto& child : root->children) {
    child->parent = nullptr;
    out.push_back(std::move(child));
  }
  return out;
}

}  // namespace

std::vector<std::unique_ptr<Node>> ParseHtmlFragment(std::string_view utf8, std::string_view contextTag,
                                                     Namespace contextNamespace, bool scripting) {
  return ParseFragment(utf8, contextTag, contextNamespace, 0, nullptr, scripting);
}

std::vector<std::unique_ptr<Node>> ParseHtmlFragment(std::string_view utf8, const Node& context, bool scripting) {
  const Node* form = &context;
  while (form && !(form->IsElement() && IsHtml(form, "form"))) form = form->parent;
  if (!context.IsElement()) return ParseFragment(utf8, "body", Namespace::Html, NodeDepth(context), form, scripting);
  return ParseFragment(utf8, context.name, context.ns, NodeDepth(context), form, scripting);
}

}  // namespace standin
