// The tree builder's modes before and after the body, template and frameset,
// foreign content and select's selectedcontent; see tree_builder.h.
#include "tree_builder.h"

namespace standin {
namespace {

// Case-adjusted names of SVG elements and attributes, and MathML's one.
struct NameFix {
  // The lowercase name is what a token carries, the adjusted one what the tree stores. Both view
  // string literals, so the tables own nothing.
  std::string_view lower, adjusted;
};
// The spelling matters beyond output: IsHtmlIntegrationPoint compares with "foreignObject"
// exactly, so without that entry HTML inside the element would not be recognised as such. Names
// not listed keep the token's spelling.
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

// Compares whole names and changes at most one. A name without an entry is left as it is, so
// callers can pass every name through.
template <size_t N>
void Adjust(std::string& name, const NameFix (&table)[N]) {
  for (const NameFix& fix : table)
    if (name == fix.lower) {
      name.assign(fix.adjusted);
      return;
    }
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

// Runs from the strongest result to the weakest, and the first match decides. The system
// identifier's absence is itself a criterion, so its presence is kept apart from its text.
QuirksMode QuirksModeFor(const HtmlToken& doctype) {
  const std::string publicId = doctype.publicId.value_or("");
  const bool hasSystemId = doctype.systemId.has_value();
  auto starts = [&](std::string_view prefix) { return StartsWithIgnoringAsciiCase(publicId, prefix); };
  auto is = [&](std::string_view id) { return EqualsIgnoringAsciiCase(publicId, id); };
  if (doctype.forceQuirks || doctype.name != "html") return QuirksMode::Quirks;
  // These are compared whole, unlike the prefixes below: "HTML" taken as a prefix would match more
  // identifiers than it should.
  if (is("-//W3O//DTD W3 HTML Strict 3.0//EN//") || is("-/W3C/DTD HTML 4.0 Transitional/EN") || is("HTML"))
    return QuirksMode::Quirks;
  if (hasSystemId &&
      EqualsIgnoringAsciiCase(*doctype.systemId, "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd"))
    return QuirksMode::Quirks;
  for (std::string_view prefix : kQuirksPublicPrefixes)
    if (starts(prefix)) return QuirksMode::Quirks;
  // The same two HTML 4.01 families give different results by system identifier. "-//W3C//DTD HTML
  // 4.01 Transitional//EN" without one gives Quirks, and with one that is not the identifier
  // tested above gives LimitedQuirks. The XHTML 1.0 pair gives LimitedQuirks either way.
  const bool html401 = starts("-//W3C//DTD HTML 4.01 Frameset//") || starts("-//W3C//DTD HTML 4.01 Transitional//");
  if (!hasSystemId && html401) return QuirksMode::Quirks;
  if (starts("-//W3C//DTD XHTML 1.0 Frameset//") || starts("-//W3C//DTD XHTML 1.0 Transitional//") ||
      (hasSystemId && html401))
    return QuirksMode::LimitedQuirks;
  return QuirksMode::NoQuirks;
}

// The white space of text, all else dropped.
std::string SpaceOf(std::string_view text) {
  // Order and repeats are kept: an "a", a space, a newline and a "b" leave the space and the
  // newline.
  std::string space;
  for (char c : text)
    if (IsAsciiSpace(c)) space += c;
  return space;
}

}  // namespace

// Changes names only, not values. It must run before the element is made, because the element
// takes its attributes from the token.
void AdjustSvgAttributes(HtmlToken& token) {
  for (auto& attribute : token.attributes) Adjust(attribute.first, kSvgAttributeNames);
}

void AdjustMathMlAttributes(HtmlToken& token) {
  for (auto& attribute : token.attributes)
    if (attribute.first == "definitionurl") attribute.first = "definitionURL";
}

// --- Modes before the body, and text -----------------------------------------

void TreeBuilder::Initial(HtmlToken& token) {
  if (IsSpaceToken(token)) return;
  // No element is open yet, so the parent has to be given; the default place depends on the
  // current node.
  if (token.kind == Kind::Comment) return InsertComment(token, document_.get());
  if (token.kind == Kind::Doctype) {
    auto doctype = MakeDoctype(token.name);
    // Identifiers are stored only when present, so the tree can tell a missing one from an empty
    // one.
    if (token.publicId) doctype->attributes.emplace_back("publicId", *token.publicId);
    if (token.systemId) doctype->attributes.emplace_back("systemId", *token.systemId);
    document_->AppendChild(std::move(doctype));
    // Has to be settled before body content arrives, since the table rule in InBodyStartTag reads
    // it to decide whether an open p closes.
    document_->quirksMode = QuirksModeFor(token);
    mode_ = Mode::BeforeHtml;
    return;
  }
  // Without a DOCTYPE the document is in quirks mode, and the token that showed this is handed on
  // rather than used up.
  document_->quirksMode = QuirksMode::Quirks;
  Reprocess(Mode::BeforeHtml, token);
}

void TreeBuilder::BeforeHtml(HtmlToken& token) {
  if (token.kind == Kind::Doctype || IsSpaceToken(token)) return;
  if (token.kind == Kind::Comment) return InsertComment(token, document_.get());
  if (IsStart(token, {"html"})) {
    // Appended and pushed by hand, because inserting at the current node needs a stack that is not
    // empty.
    stack_.Push(document_->AppendChild(CreateElement(token, Namespace::Html)));
    mode_ = Mode::BeforeHead;
    return;
  }
  // These four end tags imply the missing elements, others are dropped. A leading `</p>` vanishes,
  // while `</br>` goes on through the modes and ends up as a br in the body.
  if (token.kind == Kind::EndTag && !In(token.name, {"head", "body", "html", "br"})) return;
  stack_.Push(document_->AppendChild(MakeElement("html")));
  Reprocess(Mode::BeforeHead, token);
}

void TreeBuilder::BeforeHead(HtmlToken& token) {
  if (IsSpaceToken(token) || token.kind == Kind::Doctype) return;
  if (token.kind == Kind::Comment) return InsertComment(token);
  if (IsStart(token, {"html"})) return InBody(token);
  if (IsStart(token, {"head"})) {
    head_ = InsertElement(token);
    mode_ = Mode::InHead;
    return;
  }
  if (token.kind == Kind::EndTag && !In(token.name, {"head", "body", "html", "br"})) return;
  // The missing head is made and the token passed on. For input that starts with `<p>`, BeforeHtml
  // makes html, this makes head, InHead pops it, AfterHead makes body, and InBody at last inserts
  // the p. head_ is kept after the pop for AfterHead to use.
  head_ = InsertElement(StartTagToken("head"));
  Reprocess(Mode::InHead, token);
}

// Other modes also send their head-type tags here, when the current node need not be a head. They
// pass only tokens that a branch below handles, because the closing Pop assumes that the head is
// current.
void TreeBuilder::InHead(HtmlToken& token) {
  if (IsSpaceToken(token)) return InsertCharacters(token.data);
  if (token.kind == Kind::Comment) return InsertComment(token);
  if (token.kind == Kind::Doctype) return;
  if (IsStart(token, {"html"})) return InBody(token);
  if (IsStart(token, {"base", "basefont", "bgsound", "link", "meta"})) return InsertVoid(token);
  if (IsStart(token, {"title"})) return InsertTextElement(token, TextMode::RcData);
  // With scripting on, the content of noscript is one run of raw text; with it off, the content is
  // parsed as markup under InHeadNoscript.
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
    // The marker, the mode and the templateModes_ entry start together, after the element is known
    // to be in. The end tag branch and the end of input in InTemplate undo them together, so
    // templateModes_ keeps one entry for each template opened here.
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
    // The entry has to go before the reset, which would otherwise pick the mode of the template
    // just closed.
    templateModes_.pop_back();
    ResetInsertionMode();
    return;
  }
  if (IsStart(token, {"head"}) || (token.kind == Kind::EndTag && !In(token.name, {"body", "html", "br"}))) return;
  // Whatever is left ends the head, including text and the end tags of body, html and br.
  Pop();
  Reprocess(Mode::AfterHead, token);
}

void TreeBuilder::InHeadNoscript(HtmlToken& token) {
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
  // Content that does not belong in a head ends the noscript early. With `<noscript><p>`, this
  // pops noscript, InHead pops head, and the p lands in the body.
  Pop();
  Reprocess(Mode::InHead, token);
}

void TreeBuilder::AfterHead(HtmlToken& token) {
  if (IsSpaceToken(token)) return InsertCharacters(token.data);
  if (token.kind == Kind::Comment) return InsertComment(token);
  if (token.kind == Kind::Doctype) return;
  if (IsStart(token, {"html"})) return InBody(token);
  if (IsStart(token, {"body"})) {
    InsertElement(token);
    // An explicit body tag rules out a later frameset. The implied body at the end of this method
    // leaves the flag alone, so a frameset can still replace that one.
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
    // A late head element, such as a title after `</head>`, still goes into the head, which is
    // reopened for this one token. It is removed by pointer, not popped, since InHead may have
    // left the new element above it: html, head, title becomes html, title.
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

void TreeBuilder::InText(HtmlToken& token) {
  if (token.kind == Kind::Character) return InsertCharacters(token.data);
  if (token.kind == Kind::EndOfFile) {
    Pop();
    // The element was cut short by the end of input. The token is given to the mode in force
    // before the text, which still has its own closing to do.
    return Reprocess(originalMode_, token);
  }
  // The name is not compared: whichever end tag arrives here closes the text element, so telling
  // the right one apart is left to the tokenizer.
  if (token.kind == Kind::EndTag) {
    Pop();
    mode_ = originalMode_;
  }
}

// --- Template, after the body, frameset --------------------------------------

void TreeBuilder::InTemplate(HtmlToken& token) {
  if (token.kind == Kind::Character || token.kind == Kind::Comment || token.kind == Kind::Doctype)
    return InBody(token);
  if (IsStart(token, {"base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style", "template",
                  "title"}) ||
      IsEnd(token, {"template"}))
    return InHead(token);
  if (token.kind == Kind::StartTag) {
    // The first content tag shows what the template holds. A tr selects InTableBody, so rows are
    // accepted without a table around them.
    Mode next = Mode::InBody;
    if (In(token.name, {"caption", "colgroup", "tbody", "tfoot", "thead"})) next = Mode::InTable;
    else if (token.name == "col") next = Mode::InColumnGroup;
    else if (token.name == "tr") next = Mode::InTableBody;
    else if (token.name == "td" || token.name == "th") next = Mode::InRow;
    // Replaces the entry of the innermost template instead of adding one, which keeps the pop at
    // its end tag in balance.
    templateModes_.back() = next;
    return Reprocess(next, token);
  }
  if (token.kind == Kind::EndTag) return;
  // The end of input.
  if (!TemplateOpen()) return StopParsing();
  // Closes one template and hands the end of input to the mode now in force. If that leads back
  // here, the next template closes; each round removes one, so it stops when none is open.
  PopUntilTag({"template"});
  ClearFormattingToMarker();
  templateModes_.pop_back();
  ResetInsertionMode();
  Process(mode_, token);
}

void TreeBuilder::AfterBody(HtmlToken& token) {
  if (IsSpaceToken(token) || IsStart(token, {"html"})) return InBody(token);
  // Goes to the root rather than the current node, so the comment follows the body instead of
  // ending up inside it.
  if (token.kind == Kind::Comment) return InsertComment(token, stack_[0]);
  if (token.kind == Kind::Doctype) return;
  if (IsEnd(token, {"html"})) {
    // In a fragment the mode stays as it is, and the end tag has no effect.
    if (!context_) mode_ = Mode::AfterAfterBody;
    return;
  }
  if (token.kind == Kind::EndOfFile) return StopParsing();
  // Content after the body returns to it: in `<body>a</body>b` the body is still on the stack, so
  // b is added there.
  Reprocess(Mode::InBody, token);
}

// Inserts the white space of a character token and drops the rest: frameset
// documents keep only frames and the white space between them.
void TreeBuilder::InsertSpaceOnly(const HtmlToken& token) {
  std::string space = SpaceOf(token.data);
  if (!space.empty()) InsertCharacters(space);
}

void TreeBuilder::InFrameset(HtmlToken& token) {
  if (token.kind == Kind::Character) return InsertSpaceOnly(token);
  if (token.kind == Kind::Comment) return InsertComment(token);
  if (token.kind == Kind::Doctype) return;
  if (IsStart(token, {"html"})) return InBody(token);
  if (IsStart(token, {"frameset"})) {
    InsertElement(token);
    return;
  }
  if (IsEnd(token, {"frameset"})) {
    // Only the root is open, so there is no frameset to close, and popping would empty the stack.
    if (stack_.size() == 1) return;
    Pop();
    // When a nested frameset closes, the outer one is current and the mode stays. Only closing the
    // outermost moves on.
    if (!context_ && !IsHtml(Current(), "frameset")) mode_ = Mode::AfterFrameset;
    return;
  }
  if (IsStart(token, {"frame"})) return InsertVoid(token);
  if (IsStart(token, {"noframes"})) return InHead(token);
  // Tokens that no branch names fall off the end and are dropped.
  if (token.kind == Kind::EndOfFile) return StopParsing();
}

void TreeBuilder::AfterFrameset(HtmlToken& token) {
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

void TreeBuilder::AfterAfterBody(HtmlToken& token) {
  // The html element is finished, so the comment becomes a child of the document, unlike in
  // AfterBody, where it goes into html.
  if (token.kind == Kind::Comment) return InsertComment(token, document_.get());
  if (token.kind == Kind::Doctype || IsSpaceToken(token) || IsStart(token, {"html"})) return InBody(token);
  if (token.kind == Kind::EndOfFile) return StopParsing();
  Reprocess(Mode::InBody, token);
}

void TreeBuilder::AfterAfterFrameset(HtmlToken& token) {
  if (token.kind == Kind::Comment) return InsertComment(token, document_.get());
  if (token.kind == Kind::Doctype || IsStart(token, {"html"})) return InBody(token);
  if (token.kind == Kind::Character) {
    // InBody needs a token, so the white space is put into a new one. Being white space alone, it
    // leaves framesetOk_ unchanged.
    std::string space = SpaceOf(token.data);
    if (space.empty()) return;
    HtmlToken spaceToken;
    spaceToken.kind = Kind::Character;
    spaceToken.data = std::move(space);
    return InBody(spaceToken);
  }
  if (token.kind == Kind::EndOfFile) return StopParsing();
  if (IsStart(token, {"noframes"})) return InHead(token);
}

// --- Foreign content ---------------------------------------------------------

void TreeBuilder::ProcessForeign(HtmlToken& token) {
  switch (token.kind) {
    case Kind::Character:
      // InBody drops NULs, but here each becomes U+FFFD, written as three UTF-8 bytes: two NULs
      // give six bytes. Such text does not clear framesetOk_.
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
  // End tags get this far only as br or p, so the kind alone is enough. A font breaks out only
  // with a color, face or size attribute; a plain one stays foreign, as SVG has a font element
  // too.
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
    // The current node is now HTML or an integration point, so the mode's own rules apply. For
    // `<svg><g><p>`, g and svg are popped and the p is inserted as HTML.
    return Process(mode_, token);
  }
  // In a fragment with only the root open, the context element's namespace counts instead of the
  // html root's, so children of an svg context become SVG.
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

void TreeBuilder::ForeignEndTag(const HtmlToken& token) {
  if (token.name == "script" && Current()->ns == Namespace::Svg && Current()->name == "script") return Pop();
  for (size_t i = stack_.size(); i-- > 0;) {
    Node* node = stack_[i];
    // The root is not popped by an end tag, even if nothing above it matched.
    if (i == 0) return;
    // Case is ignored because the tree holds adjusted names: `</foreignobject>` has to close a
    // foreignObject.
    if (EqualsIgnoringAsciiCase(node->name, token.name)) {
      PopUntil(node);
      return;
    }
    // The foreign part ends here, so the mode's rules take over. In `<div><svg><g></div>`, g and
    // svg do not match, the div lies below the svg, and the in-body rule closes all three. The
    // copy is needed because Process takes a token it may change.
    if (stack_[i - 1]->ns == Namespace::Html) {
      HtmlToken copy = token;
      return Process(mode_, copy);
    }
  }
}

// --- select's selectedcontent ------------------------------------------------

// When an option closes, a selectedcontent element of its select (in the
// select's button) shows a copy of the selected option's content.
void TreeBuilder::OptionPopped(Node* option) {
  // Spares documents without a selectedcontent the walk over the whole select at every option.
  if (!sawSelectedContent_) return;
  Node* select = option->parent;
  while (select && !IsHtml(select, "select")) select = select->parent;
  if (!select) return;
  Node* selected = nullptr;
  Node* firstOption = nullptr;
  Node* selectedContent = nullptr;
  ForEachNode(*select, [&](Node& node) {
    if (IsHtml(&node, "option")) {
      // The first option is the fallback, while the last one visited with a selected attribute
      // wins. With A and B both marked, A is copied when it closes, as B is not parsed yet, and B
      // replaces it later.
      if (!firstOption) firstOption = &node;
      if (node.Attribute("selected")) selected = &node;
    }
    if (IsHtml(&node, "selectedcontent") && !selectedContent) selectedContent = &node;
    return true;
  });
  if (!selected) selected = firstOption;
  // Closing an option that is not the chosen one leaves the copy as it is.
  if (selected != option || !selectedContent) return;
  // Copies are made before the old content is removed, because the option may itself lie in that
  // content. They are deep clones, so the option keeps its own children.
  std::vector<std::unique_ptr<Node>> copies;
  for (const auto& child : option->children) copies.push_back(CloneNode(*child, true));
  // What the copies replace may be open still (even the option itself):
  // it is kept, out of the tree, until the parse ends.
  for (auto& old : selectedContent->children) Discard(std::move(old));
  // The loop has moved the pointers out and left empty ones, which must go before the copies are
  // added.
  selectedContent->children.clear();
  for (auto& copy : copies) selectedContent->AppendChild(std::move(copy));
}

// Keeps a node taken out of the tree until the parse ends: the stack, the
// list of active formatting elements and the form pointer may point into it.
void TreeBuilder::Discard(std::unique_ptr<Node> node) {
  // The link upward is cut so that a walk over parents from this node does not reach the tree it
  // left. removed_ owns it from here on.
  node->parent = nullptr;
  removed_.push_back(std::move(node));
}

}  // namespace standin
