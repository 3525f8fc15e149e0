// Node names: see name.h.
#include "node_name.h"

#include <unordered_map>

namespace standin {

namespace {

// The elements of HTML (with the obsolete ones parsers still meet), the
// common SVG and MathML ones, as the tree builder names them, and the common
// attributes.
constexpr std::string_view kKnownNames[] = {
    "a", "abbr", "acronym", "address", "applet", "area", "article", "aside", "audio", "b", "base", "basefont",
    "bdi", "bdo", "bgsound", "big", "blink", "blockquote", "body", "br", "button", "canvas", "caption", "center",
    "cite", "code", "col", "colgroup", "data", "datalist", "dd", "del", "details", "dfn", "dialog", "dir", "div",
    "dl", "dt", "em", "embed", "fieldset", "figcaption", "figure", "font", "footer", "form", "frame", "frameset",
    "h1", "h2", "h3", "h4", "h5", "h6", "head", "header", "hgroup", "hr", "html", "i", "iframe", "image", "img",
    "input", "ins", "isindex", "kbd", "keygen", "label", "legend", "li", "link", "listing", "main", "map", "mark",
    "marquee", "menu", "menuitem", "meta", "meter", "multicol", "nav", "nextid", "nobr", "noembed", "noframes",
    "noscript", "object", "ol", "optgroup", "option", "output", "p", "param", "picture", "plaintext", "pre",
    "progress", "q", "rb", "rp", "rt", "rtc", "ruby", "s", "samp", "script", "search", "section", "select", "slot",
    "small", "source", "spacer", "span", "strike", "strong", "style", "sub", "summary", "sup", "table", "tbody",
    "td", "template", "textarea", "tfoot", "th", "thead", "time", "title", "tr", "track", "tt", "u", "ul", "var",
    "video", "wbr", "xmp",
    // SVG
    "svg", "g", "path", "rect", "circle", "ellipse", "line", "polyline", "polygon", "text", "tspan", "defs", "use",
    "symbol", "desc", "foreignObject", "linearGradient", "radialGradient", "stop", "clipPath", "mask", "pattern",
    "filter", "marker",
    // MathML
    "math", "mi", "mo", "mn", "ms", "mtext", "mglyph", "malignmark", "annotation-xml", "mrow", "mfrac", "msqrt",
    // Attributes
    "accept", "accept-charset", "accesskey", "action", "align", "alink", "allow", "alt", "async", "autocomplete",
    "autofocus", "autoplay", "background", "bgcolor", "border", "cellpadding", "cellspacing", "charset", "checked",
    "class", "clear", "color", "cols", "colspan", "content", "contenteditable", "controls", "coords",
    "crossorigin", "datetime", "decoding", "default", "defer", "dirname", "disabled", "download", "draggable",
    "enctype", "face", "for", "formaction", "frameborder", "headers", "height", "hidden", "high", "href",
    "hreflang", "hspace", "http-equiv", "id", "integrity", "itemprop", "itemscope", "itemtype", "lang",
    "language", "list", "loading", "loop", "low", "marginheight", "marginwidth", "max", "maxlength", "media",
    "method", "min", "minlength", "multiple", "muted", "name", "nowrap", "onblur", "onchange", "onclick",
    "onfocus", "oninput", "onkeydown", "onkeyup", "onload", "onmouseout", "onmouseover", "onsubmit", "open",
    "pattern", "placeholder", "poster", "preload", "readonly", "referrerpolicy", "rel", "required", "reversed",
    "role", "rows", "rowspan", "rules", "sandbox", "scope", "scrolling", "selected", "shape", "size", "sizes",
    "spellcheck", "src", "srcdoc", "srclang", "srcset", "start", "step", "tabindex", "target", "translate",
    "type", "usemap", "valign", "value", "vlink", "vspace", "width", "wrap", "xmlns", "aria-label",
    "aria-hidden", "aria-expanded", "aria-controls", "aria-labelledby", "aria-describedby", "data-id",
    "viewBox", "d", "fill", "stroke", "stroke-width", "x", "y", "cx", "cy", "r", "rx", "ry", "points",
    "transform", "xlink:href",
};

// Holds the strings that known names point at, with an index from text to string. The index's keys
// are views into names and its values point at the same elements, so the object must stay where it
// was built: a copy or move would leave the index referring to the old array.
struct KnownNames {
  std::string names[std::size(kKnownNames)];
  std::unordered_map<std::string_view, const std::string*> byText;
  KnownNames() {
    for (size_t i = 0; i < std::size(kKnownNames); ++i) {
      names[i] = std::string(kKnownNames[i]);
      // emplace keeps the first entry for a repeated text. "pattern" is listed both as an SVG
      // element and as an attribute, and both uses get the earlier string, so one known text has
      // one address.
      byText.emplace(names[i], &names[i]);
    }
  }
};

// Built on the first call, which C++ makes happen once even when threads race, and only read
// afterwards, so lookups need no lock.
const KnownNames& Known() {
  static const KnownNames known;
  return known;
}

// str() returns a reference, so the empty name needs a string that outlives the call.
const std::string& EmptyName() {
  static const std::string empty;
  return empty;
}

// A std::string is aligned to more than one byte, so the low bit of its real address is 0 and is
// free to serve as the ownership flag.
bool Owned(uintptr_t bits) { return (bits & 1) != 0; }
// The flag must be masked off before the address is used. Not for 0, which stands for no string.
const std::string* TextOf(uintptr_t bits) { return reinterpret_cast<const std::string*>(bits & ~uintptr_t(1)); }

// Encodes a text as bits. When the low bit of the result is set, the caller owns a new string and
// must see it released. The match is exact, so "div" finds the table's string while "DIV" gets one
// of its own.
uintptr_t BitsFor(std::string_view text) {
  if (text.empty()) return 0;
  const KnownNames& known = Known();
  if (auto found = known.byText.find(text); found != known.byText.end())
    return reinterpret_cast<uintptr_t>(found->second);
  return reinterpret_cast<uintptr_t>(new std::string(text)) | 1;
}

}  // namespace

NodeName::NodeName(std::string_view text) : bits_(BitsFor(text)) {}

// A table pointer can be shared as it is. An owned string is duplicated, because each name's
// destructor deletes its own.
NodeName::NodeName(const NodeName& other) : bits_(Owned(other.bits_) ? BitsFor(other.str()) : other.bits_) {}

NodeName& NodeName::operator=(const NodeName& other) {
  if (this != &other) {
    // The copy is made before the old string is released, so if the allocation throws, this name
    // still holds its former value.
    uintptr_t bits = Owned(other.bits_) ? BitsFor(other.str()) : other.bits_;
    Release();
    bits_ = bits;
  }
  return *this;
}

// Takes over the other name's string and leaves that name empty, so only one of them deletes it.
// Assigning a string_view also ends here: its temporary has copied the text before Release runs,
// so the view may point into this very name.
NodeName& NodeName::operator=(NodeName&& other) noexcept {
  // Without this test a self-move would release the string and leave the name empty.
  if (this != &other) {
    Release();
    bits_ = other.bits_;
    other.bits_ = 0;
  }
  return *this;
}

// Bits are reset to 0 so that a second call deletes nothing.
void NodeName::Release() {
  if (Owned(bits_)) delete TextOf(bits_);
  bits_ = 0;
}

// For an owned string the reference lasts only until this name is assigned to, moved from or
// destroyed.
const std::string& NodeName::str() const { return bits_ ? *TextOf(bits_) : EmptyName(); }

}  // namespace standin
