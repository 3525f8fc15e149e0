// Cascade and computed style: see style.h.
#include "style.h"

#include <algorithm>
#include <cmath>

#include "ascii.h"
#include "css_syntax.h"
#include "style_properties.h"

namespace standin {

namespace {

// Turns style sheets, HTML attributes and style attributes into one computed style per element.
// ComputeStyles files the rules of all sheets in a RuleIndex, then walks the tree from parent to
// child; for each element it collects the matching declarations, sorts them by precedence and
// applies them over what is inherited from the parent's finished style. The results go into a
// StyleMap, which keeps one copy of equal styles and hands out pointers to it. Font family lists
// are interned apart, in a table shared by the whole process. Sheets, hints and inline
// declarations are referred to by pointer throughout, so they must stay where they are while a
// cascade uses them.
constexpr std::string_view kUaSheet = R"css(
html, body, div, p, h1, h2, h3, h4, h5, h6, ul, ol, dl, dt, dd, blockquote, pre, form,
fieldset, legend, address, center, hr, header, footer, nav, section, article, aside, main,
figure, figcaption, menu, dir, details, summary, hgroup, search, xmp, listing, plaintext,
optgroup { display: block }
head, script, style, title, meta, link, base, template, noscript, datalist, param, area, map,
[hidden], input[type=hidden], dialog:not([open]) { display: none }
li { display: list-item }
table { display: table; border-collapse: separate; border-spacing: 2px; box-sizing: border-box; border-color: gray }
caption { display: table-caption; text-align: center }
thead, tbody, tfoot { display: table-row-group; vertical-align: middle }
tr { display: table-row; vertical-align: inherit }
td, th { display: table-cell; vertical-align: inherit; padding: 1px }
th { font-weight: bold; text-align: center }
body { margin: 8px }
p { margin: 1em 0 }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold }
h4 { margin: 1.33em 0; font-weight: bold }
h5 { font-size: 0.83em; margin: 1.67em 0; font-weight: bold }
h6 { font-size: 0.67em; margin: 2.33em 0; font-weight: bold }
ul, ol, menu, dir { margin: 1em 0; padding-left: 40px }
ul, menu, dir { list-style-type: disc }
ol { list-style-type: decimal }
ul ul, ol ul, ul menu, menu ul { list-style-type: circle }
ul ul ul, ol ul ul, ol ol ul, ul ol ul { list-style-type: square }
ul ul, ul ol, ol ul, ol ol { margin-top: 0; margin-bottom: 0 }
dl { margin: 1em 0 }
dd { margin-left: 40px }
blockquote, figure { margin: 1em 40px }
pre, xmp, listing, plaintext { white-space: pre; margin: 1em 0 }
pre, code, kbd, samp, tt, xmp, listing, plaintext { font-family: monospace }
hr { margin: 0.5em auto; border-style: inset; border-width: 1px; color: gray }
center { text-align: center }
b, strong { font-weight: bold }
i, em, cite, var, dfn, address { font-style: italic }
u, ins { text-decoration: underline }
s, strike, del { text-decoration: line-through }
sub { vertical-align: sub; font-size: smaller }
sup { vertical-align: super; font-size: smaller }
small { font-size: smaller }
big { font-size: larger }
mark { background-color: yellow; color: black }
nobr { white-space: nowrap }
a:any-link { color: #0000ee; text-decoration: underline }
a:visited { color: #551a8b }
input, textarea, select, button { display: inline-block; font-size: 13px; font-family: sans-serif; color: black }
textarea { font-family: monospace }
button, select, input[type=button i], input[type=submit i], input[type=reset i], input[type=image i],
input[type=checkbox i], input[type=radio i] { box-sizing: border-box }
fieldset { margin: 0 2px; padding: 6px 12px 10px 12px; border: 2px groove #c0c0c0 }
iframe, frame { display: inline-block; width: 300px; height: 150px; border: 2px inset }
frameset { display: block }
legend { padding: 0 2px }
)css";

// What quirks mode adds: tables do not inherit the page's text settings;
// images floated by align keep 3px from the text.
constexpr std::string_view kQuirksSheet = R"css(
table { white-space: normal; line-height: normal; font-weight: normal; font-size: medium; font-style: normal;
        text-align: left }
form { margin-bottom: 1em }
img[align=left i] { margin-right: 3px }
img[align=right i] { margin-left: 3px }
)css";

// Holds only pointers into a sheet, so the sheet has to outlive the index and must not be moved or
// changed after Add.
struct IndexedSelector {
  const Selector* selector;
  const Rule* rule;
  const StyleSheet* sheet;
  int level;  // 0 UA, 2 author
  int order;  // rule order within all sheets
};

// One declaration that applies to an element, with what is needed to rank it. Levels in use are 0
// for the built-in sheets, 1 for attribute hints, 2 for author sheets and 3 for the style
// attribute.
struct Matched {
  bool important;
  int level;
  int specificity;
  int order;
  int index;
  const Declaration* decl;
  // Sorts the weakest first, so the winner is applied last. Importance is compared before level:
  // an important author declaration (level 2) comes after a plain one in the style attribute
  // (level 3). The index settles ties within one block.
  bool operator<(const Matched& other) const {
    if (important != other.important) return !important;
    if (level != other.level) return level < other.level;
    if (specificity != other.specificity) return specificity < other.specificity;
    if (order != other.order) return order < other.order;
    return index < other.index;
  }
};

// Rules bucketed by the subject compound's most selective part; rules for
// ::before and ::after apart.
class RuleIndex {
 public:
  // Keeps a reference to the media context, which must live as long as the index.
  explicit RuleIndex(const MediaContext& media) : media_(media) {}

  // The order counter runs on from sheet to sheet, so at equal level and specificity a sheet added
  // later wins. Calls must therefore follow document order.
  void Add(const StyleSheet& sheet, int level) {
    for (const Rule& rule : sheet.rules) {
      int order = nextOrder_++;
      // Each media index of the rule must match; a rule with none passes, as all_of is true for an
      // empty list. The answer is fixed here, so a change of media needs a new index.
      if (!std::all_of(rule.media.begin(), rule.media.end(),
                       [&](int index) { return MediaMatches(sheet.media[size_t(index)], media_); }))
        continue;
      for (const Selector& sel : rule.selectors) {
        // Checked before the pseudo-element cases branch off, because sharing a style also hands
        // on the ::before and ::after styles.
        if (SubjectDependsOnSiblings(sel)) siblingsShare_ = false;
        IndexedSelector is{&sel, &rule, &sheet, level, order};
        if (sel.pseudoElement == PseudoElement::Unrendered) continue;
        if (sel.pseudoElement != PseudoElement::None) {
          pseudo_.push_back(is);
          continue;
        }
        const CompoundSelector& subject = sel.compounds.back();
        // Each selector goes into one bucket only, so an element does not meet it twice. A subject
        // with classes a and b, in that order, is filed under a alone: an element lacking a can't
        // match, and one having it gets the full test in Matches.
        if (!subject.id.empty()) byId_[subject.id].push_back(is);
        else if (!subject.classes.empty()) byClass_[subject.classes[0]].push_back(is);
        else if (!subject.tag.empty()) byTag_[subject.tag].push_back(is);
        else universal_.push_back(is);
      }
    }
  }

  // In quirks mode class and id names match without case: the buckets are
  // then looked up in lower case.
  void SetQuirks(bool quirks) {
    // Has to run after the last Add: it rewrites the keys present now, while later lookups use
    // lower-case names. A second call does nothing.
    if (!quirks || quirks_) return;
    quirks_ = true;
    for (auto* map : {&byId_, &byClass_}) {
      std::unordered_map<std::string, std::vector<IndexedSelector>> lowered;
      for (auto& [key, list] : *map) {
        // Names differing only in case fall together here, such as Note and note, so their lists
        // are appended to one another.
        auto& target = lowered[AsciiLower(key)];
        target.insert(target.end(), list.begin(), list.end());
      }
      // The merged lists arrive in the hash map's order; sorting brings back the order of the
      // rules.
      for (auto& [key, list] : lowered)
        std::sort(list.begin(), list.end(), [](const IndexedSelector& a, const IndexedSelector& b) {
          return a.order < b.order;
        });
      *map = std::move(lowered);
    }
  }

  // Appends in bucket order, not by precedence; Cascade sorts afterwards. A rule with two matching
  // selectors contributes its declarations twice, and the copy with the higher specificity ends up
  // last. The caller clears the output list.
  void Collect(const Node& element, const MatchState& state, std::vector<Matched>* out) const {
    auto take = [&](const std::vector<IndexedSelector>& list) {
      for (const IndexedSelector& is : list) {
        if (!Matches(*is.selector, element, state)) continue;
        int i = 0;
        for (const Declaration& d : is.rule->declarations)
          out->push_back(Matched{d.important, is.level, is.selector->specificity, is.order, i++, &d});
      }
    };
    auto find = [&](const auto& map, std::string_view key) {
      auto it = map.find(quirks_ ? AsciiLower(key) : std::string(key));
      if (it != map.end()) take(it->second);
    };
    if (const std::string* id = element.Attribute("id"); id && !id->empty()) find(byId_, *id);
    if (const std::string* cls = element.Attribute("class")) {
      // Remembers the names already looked up: class="a b a" searches for a and b once each, so
      // the rules of a are not collected again.
      std::vector<std::string_view> seen;
      std::string_view classes = *cls;
      size_t i = 0;
      while (i < classes.size()) {
        while (i < classes.size() && IsAsciiSpace(classes[i])) ++i;
        size_t start = i;
        while (i < classes.size() && !IsAsciiSpace(classes[i])) ++i;
        std::string_view name = classes.substr(start, i - start);
        if (name.empty() || std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.push_back(name);
        find(byClass_, name);
      }
    }
    find(byTag_, element.name);
    take(universal_);
  }

  // The declarations of the rules for element::before (or ::after).
  void CollectPseudo(const Node& element, PseudoElement which, const MatchState& state,
                     std::vector<Matched>* out) const {
    // A plain scan without buckets, run for each element and each pseudo-element; Matches tests
    // the selector against the element that owns the pseudo-element.
    for (const IndexedSelector& is : pseudo_) {
      if (is.selector->pseudoElement != which || !Matches(*is.selector, element, state)) continue;
      int i = 0;
      for (const Declaration& d : is.rule->declarations)
        out->push_back(Matched{d.important, is.level, is.selector->specificity, is.order, i++, &d});
    }
  }
  bool HasPseudoRules() const { return !pseudo_.empty(); }
  // Two elements of one parent with the same name and attributes match the
  // same rules (no rule looks at an element's place among its siblings, its
  // children or its state), so the later can take the earlier's style.
  bool SiblingsShare() const { return siblingsShare_; }

 private:
  // True when the subject looks at more than the element's own name and attributes. Only the last
  // compound matters, because siblings have the same ancestors: "li:first-child a" keeps sharing
  // possible, while "li:first-child" ends it.
  static bool SubjectDependsOnSiblings(const Selector& selector) {
    const CompoundSelector& subject = selector.compounds.back();
    if (subject.combinator == Combinator::NextSibling || subject.combinator == Combinator::SubsequentSibling)
      return true;
    for (const PseudoClassSelector& pseudo : subject.pseudoClasses) {
      switch (pseudo.kind) {
        case PseudoClass::Link:
        case PseudoClass::Visited:
        case PseudoClass::AnyLink:
        case PseudoClass::Checked:
        case PseudoClass::Disabled:
        case PseudoClass::Enabled:
          break;  // of the element's own attributes
        // The selectors inside :not() and :is() are tested against the same element, so their
        // subjects are examined in the same way.
        case PseudoClass::Not:
        case PseudoClass::Is:
          for (const Selector& inner : pseudo.argument)
            if (SubjectDependsOnSiblings(inner)) return true;
          break;
        // An unlisted pseudo-class counts as dependent, which costs only speed. Add one to the
        // list above only if equal names and attributes under one parent guarantee the same
        // answer, or siblings will take over wrong styles.
        default:
          return true;  // its place, its children or its state
      }
    }
    return false;
  }

  // Starts true and is only ever cleared: one dependent selector turns sharing off for the whole
  // document.
  bool siblingsShare_ = true;
  const MediaContext& media_;
  int nextOrder_ = 0;
  bool quirks_ = false;
  std::unordered_map<std::string, std::vector<IndexedSelector>> byId_, byClass_, byTag_;
  std::vector<IndexedSelector> universal_, pseudo_;
};

// Parsed on the first call and kept until the program ends, so the pointers a RuleIndex takes into
// it stay valid.
const StyleSheet& UaSheet() {
  static const StyleSheet sheet = ParseStyleSheet(kUaSheet);
  return sheet;
}

const StyleSheet& QuirksSheet() {
  static const StyleSheet sheet = ParseStyleSheet(kQuirksSheet);
  return sheet;
}

// A dimension attribute as CSS: "120" -> 120px, "50%" -> 50%; empty when
// it is neither.
std::string DimensionAttribute(const Node& element, std::string_view name) {
  const std::string* attribute = element.Attribute(name);
  if (!attribute) return {};
  std::string_view text = TrimAscii(*attribute);
  size_t digits = 0;
  while (digits < text.size() && (IsAsciiDigit(text[digits]) || text[digits] == '.')) ++digits;
  // The text must begin with a digit, so "-5" and ".5" give nothing. What follows the number is
  // dropped unless it starts with a percent sign: "12.5em" becomes "12.5px".
  if (digits == 0 || !IsAsciiDigit(text[0])) return {};
  std::string number(text.substr(0, digits));
  return digits < text.size() && text[digits] == '%' ? number + "%" : number + "px";
}

// Presentational hints of HTML attributes, as declarations.
void PresentationalHints(const Node& element, std::vector<Declaration>* out) {
  auto add = [&](std::string prop, std::string value) {
    // An empty value adds nothing, so callers can pass the result of DimensionAttribute without
    // testing it first.
    if (!value.empty()) out->push_back(Declaration{std::move(prop), std::move(value), false});
  };
  const std::string& tag = element.name;
  auto is = [&](std::initializer_list<std::string_view> tags) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
  };
  if (const std::string* bg = element.Attribute("bgcolor")) add("background-color", *bg);
  if (tag == "body")
    if (const std::string* text = element.Attribute("text")) add("color", *text);
  if (const std::string* align = element.Attribute("align")) {
    std::string value = AsciiLower(TrimAscii(*align));
    if (is({"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "td", "th", "tr", "tbody", "thead", "tfoot", "caption",
            "center", "legend"})) {
      // HTML's "middle" becomes the CSS keyword "center"; other values are passed on as written,
      // in lower case.
      add("text-align", value == "middle" ? "center" : value);
    } else if (is({"img", "table", "iframe", "object", "embed"}) && (value == "left" || value == "right")) {
      add("float", value);
    } else if (tag == "table" && value == "center") {
      // A centred table is placed by automatic side margins, since text-align would centre its
      // content instead.
      add("margin-left", "auto");
      add("margin-right", "auto");
    } else if (tag == "img" && (value == "middle" || value == "top" || value == "bottom")) {
      add("vertical-align", value);
    }
  }
  if (const std::string* valign = element.Attribute("valign"); valign && is({"td", "th", "tr", "tbody", "thead", "tfoot"}))
    add("vertical-align", AsciiLower(TrimAscii(*valign)));
  if (is({"img", "table", "td", "th", "col", "hr", "iframe", "canvas", "video", "embed", "object"}))
    add("width", DimensionAttribute(element, "width"));
  if (is({"img", "table", "td", "th", "tr", "iframe", "canvas", "video", "embed", "object"}))
    add("height", DimensionAttribute(element, "height"));
  if (tag == "td" || tag == "th")
    if (element.Attribute("nowrap")) add("white-space", "nowrap");
  if (tag == "img") {
    // border="2" becomes "2px solid"; the style is needed because a border without one is not
    // drawn.
    if (std::string border = DimensionAttribute(element, "border"); !border.empty())
      add("border", border + " solid");
    std::string h = DimensionAttribute(element, "hspace"), v = DimensionAttribute(element, "vspace");
    if (!h.empty()) add("margin-left", h), add("margin-right", h);
    if (!v.empty()) add("margin-top", v), add("margin-bottom", v);
  }
  if (tag == "table") {
    if (element.Attribute("border")) {
      // A bare border attribute, or one without a usable number, counts as 1px. border="3" gives
      // "3px outset gray".
      std::string width = DimensionAttribute(element, "border");
      add("border", (width.empty() ? std::string("1px") : width) + " outset gray");
    }
    if (std::string spacing = DimensionAttribute(element, "cellspacing"); !spacing.empty())
      add("border-spacing", spacing);
  }
  if (tag == "td" || tag == "th") {
    // The table's border and cellpadding attributes reach its cells.
    const Node* table = element.parent;
    while (table && table->IsElement() && !table->IsElement("table")) table = table->parent;
    // The climb stops at the nearest table above the cell, so a cell of a nested table takes the
    // settings of the inner one. A cell outside a table gets neither hint.
    if (table && table->IsElement("table")) {
      std::string border = DimensionAttribute(*table, "border");
      // The table's width is only tested for zero: border="5" still gives its cells 1px borders,
      // while border="0" gives them none. The comparison is with "0px" because DimensionAttribute
      // has already added the unit.
      if (table->Attribute("border") && border != "0px") add("border", "1px inset gray");
      add("padding", DimensionAttribute(*table, "cellpadding"));
    }
  }
  if (tag == "hr") {
    if (std::string size = DimensionAttribute(element, "size"); !size.empty()) add("height", size);
    if (const std::string* color = element.Attribute("color")) {
      add("border-color", *color);
      add("background-color", *color);
    }
    // Replaces the inset style of the built-in sheet, which hints outrank.
    if (element.Attribute("noshade")) add("border-style", "solid");
  }
  if (tag == "ul" || tag == "ol" || tag == "li") {
    if (const std::string* type = element.Attribute("type")) {
      static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
          {"1", "decimal"},     {"a", "lower-alpha"}, {"A", "upper-alpha"}, {"i", "lower-roman"},
          {"I", "upper-roman"}, {"disc", "disc"},     {"circle", "circle"}, {"square", "square"}};
      std::string_view t = TrimAscii(*type);
      // One-letter types are compared exactly, since "a" and "A" name different numberings; longer
      // names such as "disc" match in any case.
      for (const auto& [name, style] : kTypes)
        if (t == name || (name.size() > 1 && EqualsIgnoringAsciiCase(t, name))) add("list-style-type", std::string(style));
    }
  }
  if (tag == "font") {
    if (const std::string* c = element.Attribute("color")) add("color", *c);
    if (const std::string* face = element.Attribute("face")) add("font-family", *face);
    if (const std::string* sz = element.Attribute("size")) {
      static constexpr const char* kFontSizes[] = {"x-small", "small", "medium", "large", "x-large", "xx-large",
                                                   "xxx-large"};
      std::string_view t = TrimAscii(*sz);
      bool relative = !t.empty() && (t[0] == '+' || t[0] == '-');
      bool negative = relative && t[0] == '-';
      if (relative) t.remove_prefix(1);
      if (!t.empty() && IsAsciiDigit(t[0])) {
        int n = t[0] - '0';
        // A signed size counts from 3, the place of "medium": "+1" gives 4, which is "large", and
        // "-2" gives 1, "x-small". Results outside 1 to 7 are clamped before they index the table.
        int size = relative ? (negative ? 3 - n : 3 + n) : n;
        add("font-size", kFontSizes[std::clamp(size, 1, 7) - 1]);
      }
    }
  }
}

// The cascade of one element's (or pseudo-element's) declarations into style.
// Which of the properties that take a form control's own look away the
// page set (border-collapse and border-spacing are the table's).
void NoteAuthorBox(std::string_view property, ComputedStyle& style) {
  // Goes by prefix, so longhands such as border-top-width count as well as the shorthand. The
  // flags are only ever set here, whatever value the declaration has.
  if (property.starts_with("border")) {
    if (property != "border-collapse" && property != "border-spacing") style.authorBorder = true;
  } else if (property.starts_with("padding")) {
    style.authorPadding = true;
  } else if (property.starts_with("background")) {
    style.authorBackground = true;
  }
}

// The var() references in value replaced by the custom properties' values
// (or their fallbacks), appended to out. False when one names a property
// that is not set and gives no fallback, or they refer to each other in a
// circle (or grow past a bound).
bool SubstituteVariables(std::string_view value, const CustomProperties* custom, std::string& out, int depth = 0) {
  constexpr int kMaxDepth = 16;
  constexpr size_t kMaxSize = 65536;
  // This is what ends a circle: with --a: var(--b) and --b: var(--a) each step goes one deeper
  // until the limit is passed, and the failure is handed back up.
  if (depth > kMaxDepth) return false;
  size_t from = 0;
  for (size_t i = 0; i + 4 <= value.size(); ++i) {
    // The character before is checked so that a longer function name ending in "var(" is not taken
    // for a reference.
    if (!StartsWithIgnoringAsciiCase(value.substr(i), "var(") || (i > 0 && css::IsNameChar(value[i - 1]))) continue;
    size_t close = css::FindAtDepth0(value, i + 4, ")");
    if (close >= value.size()) return false;
    std::string_view inside = value.substr(i + 4, close - i - 4);
    // Without a comma the index lies past the end, so the name below is the whole inside and the
    // test for a fallback fails.
    size_t comma = css::FindAtDepth0(inside, 0, ",");
    std::string_view name = TrimAscii(inside.substr(0, comma));
    out.append(value.substr(from, i - from));
    const std::string* set = nullptr;
    if (custom && name.starts_with("--"))
      if (auto found = custom->find(std::string(name)); found != custom->end()) set = &found->second;
    // A property that cannot be substituted itself (a circle) counts as not set.
    const size_t mark = out.size();
    if (!set || !SubstituteVariables(*set, custom, out, depth + 1)) {
      // Drops whatever the failed attempt had already appended, so that the fallback starts from
      // clean output.
      out.resize(mark);
      if (comma >= inside.size() || !SubstituteVariables(TrimAscii(inside.substr(comma + 1)), custom, out, depth + 1))
        return false;
    }
    // Checked after each reference, because properties that each name another one twice double the
    // text at every level.
    if (out.size() > kMaxSize) return false;
    // Resumes after the closing parenthesis; the decrement makes up for the loop's own increment.
    // In "1px var(--w, 2px) red" with --w unset, the reference spans 4 to 16, "2px" is appended,
    // and copying goes on from 17, giving "1px 2px red".
    from = i = close + 1;
    --i;
  }
  out.append(value.substr(from));
  return true;
}

// The element's own custom properties over those it inherits.
void CascadeCustomProperties(const std::vector<Matched>& matched, ComputedStyle& style) {
  // Stays null until the element declares a custom property of its own; until then the element
  // shares its parent's map. The inherited map is copied, never written to, because other elements
  // hold it too.
  std::shared_ptr<CustomProperties> own;
  // Relies on the list being sorted already: a later entry overwrites an earlier one of the same
  // name. Values are stored as written, and var() inside them is resolved only when a property
  // uses them.
  for (const Matched& match : matched) {
    if (!match.decl->property.starts_with("--")) continue;
    if (!own) own = style.custom ? std::make_shared<CustomProperties>(*style.custom) : std::make_shared<CustomProperties>();
    (*own)[match.decl->property] = match.decl->value;
  }
  if (own) style.custom = std::move(own);
}

void Apply(const Matched& match, CascadeContext& context, std::string& scratch) {
  // Set anew for each declaration, since one context serves the whole sorted list.
  context.fromUaSheet = match.level == 0;
  const Declaration& decl = *match.decl;
  if (!decl.usesVariables) {
    ApplyProperty(decl.property, decl.value, context);
    return;
  }
  scratch.clear();
  // When substitution fails, or the property rejects the substituted text, the property is reset
  // with "unset". A weaker declaration does not step in, which is CSS's rule for values found
  // invalid only at this stage.
  if (!SubstituteVariables(decl.value, context.style.custom.get(), scratch) ||
      !ApplyProperty(decl.property, scratch, context))
    ApplyProperty(decl.property, "unset", context);
}

// Expects style to come fresh from Inherit. The steps depend on their order: sorting, custom
// properties (which any var() may need), font properties, FinishFont, and only then the rest,
// whose em lengths need the final font size.
void Cascade(std::vector<Matched>& matched, const ComputedStyle& parent, ComputedStyle& style,
             const MediaContext& media, int rootFontPx, bool quirks) {
  std::stable_sort(matched.begin(), matched.end());
  CascadeContext context{parent, style, media, rootFontPx, quirks};
  CascadeCustomProperties(matched, style);
  std::string scratch;
  // The font first: em and monospace sizes depend on it.
  for (const Matched& match : matched)
    if (IsFontProperty(match.decl->property)) Apply(match, context, scratch);
  FinishFont(context);
  for (const Matched& match : matched)
    if (!IsFontProperty(match.decl->property)) {
      Apply(match, context, scratch);
      // Levels above 0 include attribute hints, so a bgcolor attribute counts as the page's own
      // background just as a rule does.
      if (match.level > 0) NoteAuthorBox(match.decl->property, style);
    }
  FinishStyle(context);
}

// A new style for a child of parent: the inherited properties copied, the
// others at their initial values.
ComputedStyle Inherit(const ComputedStyle& parent) {
  // An inherited property added to ComputedStyle must be copied here as well, or children will
  // silently get its initial value.
  ComputedStyle style;
  style.visible = parent.visible;
  style.color = parent.color;
  style.fontSizePx = parent.fontSizePx;
  style.fontSizeKeyword = parent.fontSizeKeyword;
  style.bold = parent.bold;
  style.italic = parent.italic;
  style.fontFamily = parent.fontFamily;
  // The decoration lines are handed down so that text in nested elements is drawn with them too.
  style.underline = parent.underline;
  style.overline = parent.overline;
  style.lineThrough = parent.lineThrough;
  style.textAlign = parent.textAlign;
  style.textTransform = parent.textTransform;
  style.whiteSpace = parent.whiteSpace;
  style.listStyle = parent.listStyle;
  style.listStyleInside = parent.listStyleInside;
  style.lineHeight = parent.lineHeight;
  style.textIndent = parent.textIndent;
  style.letterSpacing = parent.letterSpacing;
  style.wordSpacing = parent.wordSpacing;
  style.borderSpacing = parent.borderSpacing;
  style.borderCollapse = parent.borderCollapse;
  // Copies the pointer, not the map; CascadeCustomProperties makes a copy when an element sets its
  // own.
  style.custom = parent.custom;
  return style;
}

}  // namespace

std::string_view UaStyleSheetText() { return kUaSheet; }

// Never fails: a null or unstyled node, such as a text node, gets the default style.
const ComputedStyle& StyleMap::Of(const Node* element) const {
  const ComputedStyle* const* style = styles_.Find(element);
  return style ? **style : default_;
}

// Null means that there is no ::before box to make, since ComputeStyles stores only
// pseudo-elements that have content to show.
const ComputedStyle* StyleMap::Before(const Node* element) const {
  auto it = before_.find(element);
  return it == before_.end() ? nullptr : it->second;
}

const ComputedStyle* StyleMap::After(const Node* element) const {
  auto it = after_.find(element);
  return it == after_.end() ? nullptr : it->second;
}

// Hashes the fields that most often tell styles apart (only fields equal
// styles share, so equal styles hash alike).
size_t StyleMap::StyleHash::operator()(const ComputedStyle* style) const {
  uint32_t hash = 2166136261u;
  auto mix = [&](uint32_t value) { hash = (hash ^ value) * 16777619u; };
  // The fraction is cut off, so 1.2px and 1.7px hash alike; that is only a collision, which the
  // comparison of whole styles settles.
  auto mixLength = [&](const Length& length) { mix(uint32_t(length.unit) << 24 ^ uint32_t(int(length.value))); };
  mix(uint32_t(style->display) | uint32_t(style->position) << 8 | uint32_t(style->floating) << 16 |
      uint32_t(style->whiteSpace) << 24);
  mix(style->color.Argb());
  mix(style->background.Argb());
  mix(uint32_t(style->fontSizePx) | uint32_t(style->fontFamily) << 16);
  mix(uint32_t(style->bold) | uint32_t(style->italic) << 1 | uint32_t(style->underline) << 2 |
      uint32_t(style->textAlign) << 3 | uint32_t(style->listStyle) << 8 | uint32_t(style->verticalAlign) << 16);
  for (int side = 0; side < 4; ++side) {
    mixLength(style->margin[side]);
    mixLength(style->padding[side]);
    mix(uint32_t(style->borderWidth[side]));
  }
  mixLength(style->width);
  mixLength(style->height);
  mix(uint32_t(style->content.size()));
  return hash;
}

// Looks up by content through the address of the caller's style, and copies it into the pool only
// when no equal one is there. The set and the maps point into the pool, so the pool's container
// must not move its elements as it grows, and a kept style must not be modified.
const ComputedStyle* StyleMap::Keep(const ComputedStyle& style) {
  if (auto found = distinct_.find(&style); found != distinct_.end()) return *found;
  pool_.push_back(style);
  distinct_.insert(&pool_.back());
  return &pool_.back();
}

void StyleMap::Set(const Node* element, const ComputedStyle& style) { styles_[element] = Keep(style); }

void StyleMap::SetPseudo(const Node* element, PseudoElement which, const ComputedStyle& style) {
  (which == PseudoElement::Before ? before_ : after_)[element] = Keep(style);
}

void StyleMap::Share(const Node* element, const Node* from) {
  if (const ComputedStyle* const* style = styles_.Find(from)) {
    // The pointer is copied out first because style points into the table itself, and adding the
    // new key may reallocate it.
    const ComputedStyle* shared = *style;
    styles_[element] = shared;  // (a new key may move the table)
  }
  if (auto it = before_.find(from); it != before_.end()) before_[element] = it->second;
  if (auto it = after_.find(from); it != after_.end()) after_[element] = it->second;
}

bool IsQuirksDocument(const Node& root) {
  return root.type == Node::Type::Document && root.quirksMode == QuirksMode::Quirks;
}

// Lists the sources in document order, which callers must keep, as it decides between equal rules.
// Media lists are parsed but not evaluated here, so they can be tested again when the media
// change.
std::vector<StyleSource> StyleSourcesOf(const Node& root) {
  std::vector<StyleSource> sources;
  WalkTree(
      root,
      [&](const Node& node) {
        if (node.IsElement("template") || node.IsElement("svg")) return WalkStep::SkipChildren;
        const std::string* media = node.Attribute("media");
        if (node.IsElement("style")) {
          const std::string* type = node.Attribute("type");
          // A missing or blank type counts as CSS; a style element of any other type is left out.
          if (!type || TrimAscii(*type).empty() || EqualsIgnoringAsciiCase(TrimAscii(*type), "text/css"))
            sources.push_back(StyleSource{&node, false, {}, media ? ParseMediaQueryList(*media) : MediaQueryList{}});
          return WalkStep::SkipChildren;
        }
        if (node.IsElement("link")) {
          const std::string* rel = node.Attribute("rel");
          const std::string* href = node.Attribute("href");
          if (!rel || !href || node.Attribute("disabled")) return WalkStep::Continue;
          // rel is a list of words in any order and case: "stylesheet" is taken, "alternate
          // stylesheet" is not.
          bool stylesheet = false, alternate = false;
          std::string words = AsciiLower(*rel);
          size_t i = 0;
          while (i < words.size()) {
            while (i < words.size() && IsAsciiSpace(words[i])) ++i;
            size_t start = i;
            while (i < words.size() && !IsAsciiSpace(words[i])) ++i;
            std::string_view word = std::string_view(words).substr(start, i - start);
            stylesheet = stylesheet || word == "stylesheet";
            alternate = alternate || word == "alternate";
          }
          if (stylesheet && !alternate)
            sources.push_back(StyleSource{&node, true, *href, media ? ParseMediaQueryList(*media) : MediaQueryList{}});
        }
        return WalkStep::Continue;
      },
      [](const Node&) {});
  return sources;
}

StyleMap ComputeStyles(const Node& root, const StyleInputs& inputs) {
  const bool quirks = inputs.state.quirks;
  RuleIndex index(inputs.media);
  index.Add(UaSheet(), 0);
  if (quirks) index.Add(QuirksSheet(), 0);
  // Null entries are allowed and skipped; the sheets after them keep their relative order.
  for (const StyleSheet* sheet : inputs.authorSheets)
    if (sheet) index.Add(*sheet, 2);
  // Comes after all sheets are added, since only the buckets present now get lower-case keys.
  index.SetQuirks(quirks);

  StyleMap map;
  map.SetQuirks(quirks);
  // Limited quirks mode turns on the line height quirk alone, without the quirks sheet or the
  // caseless names.
  map.SetLineHeightQuirk(quirks || (root.type == Node::Type::Document && root.quirksMode == QuirksMode::LimitedQuirks));
  ComputedStyle initial;
  // The base for the root element itself; once the root is styled, its own font size takes over
  // for everything below.
  int rootFontPx = 16;
  std::vector<Matched> matched;
  std::vector<Declaration> hints, inlineDecls;

  // Styles are kept in the map's pool, whose references are stable, so each
  // element finds its parent's style there; the root's parent, and any node
  // that is not an element, has the initial one.
  // Each node being walked has the last element child styled under it here
  // (for sibling sharing); its element children look at their parent's.
  std::vector<const Node*> lastChild;
  auto styleElement = [&](const Node& node) {
    // The identity test comes first so that the parent of the walk's root, which may be null, is
    // not read. An element directly under a document counts as a root too.
    const bool isRoot = &node == &root || !node.parent->IsElement();
    if (!isRoot && index.SiblingsShare() && !lastChild.empty()) {
      // A reference into the parent's slot, updated before any return so that the next sibling
      // always compares with its nearest predecessor. In a run of equal list items the first is
      // computed and the others copy it one after another.
      const Node*& previous = lastChild.back();
      const Node* sibling = previous;
      previous = &node;
      // Attributes include id, class and style, so equality covers all that the rules, hints and
      // inline declarations can read from the element itself.
      if (sibling && sibling->name == node.name && sibling->attributes == node.attributes) {
        map.Share(&node, sibling);
        return;
      }
    }
    const ComputedStyle& parent = isRoot ? initial : map.Of(node.parent);
    ComputedStyle style = Inherit(parent);

    matched.clear();
    hints.clear();
    inlineDecls.clear();
    index.Collect(node, inputs.state, &matched);
    PresentationalHints(node, &hints);
    // Pointers are taken only once the list is complete, because adding to it could move its
    // elements. Level 1 with specificity 0 puts hints above the built-in sheet and below any
    // author rule of the same importance.
    for (size_t i = 0; i < hints.size(); ++i) matched.push_back(Matched{false, 1, 0, 0, int(i), &hints[i]});
    if (const std::string* attribute = node.Attribute("style")) {
      inlineDecls = ParseDeclarations(*attribute);
      // Level 3 puts the style attribute above author rules of the same importance, whatever their
      // specificity. Here too the list is complete before pointers into it are taken.
      for (size_t i = 0; i < inlineDecls.size(); ++i)
        matched.push_back(Matched{inlineDecls[i].important, 3, 0, 0, int(i), &inlineDecls[i]});
    }
    Cascade(matched, parent, style, inputs.media, rootFontPx, quirks);
    if (isRoot) {
      // Set after the root's own cascade, so rem lengths on the root refer to the starting value
      // and those of its descendants to the root's size.
      rootFontPx = style.fontSizePx;
      // The root element is a block.
      if (style.display != Display::None) style.display = Display::Block;
    }
    map.Set(&node, style);

    if (index.HasPseudoRules()) {
      // Stays valid while SetPseudo adds further styles, since it refers to the pool and not to
      // the map's table.
      const ComputedStyle& owner = map.Of(&node);
      for (PseudoElement which : {PseudoElement::Before, PseudoElement::After}) {
        matched.clear();
        index.CollectPseudo(node, which, inputs.state, &matched);
        if (matched.empty()) continue;
        // The pseudo-element inherits from its owner, not from the owner's parent, and receives
        // only rules written for it: no hints and no inline style.
        ComputedStyle pseudo = Inherit(owner);
        Cascade(matched, owner, pseudo, inputs.media, rootFontPx, quirks);
        std::string text;
        // Without usable content there is no box, so nothing is stored and Before or After returns
        // null for the element.
        if (!pseudo.hasContent || pseudo.display == Display::None || !ParseContent(pseudo.content, node, &text))
          continue;
        // From here on content holds the finished text, not the CSS expression.
        pseudo.content = std::move(text);
        map.SetPseudo(&node, which, pseudo);
      }
    }
  };
  WalkTree(
      root,
      [&](const Node& node) {
        if (node.IsElement()) styleElement(node);
        // Pushed after styling, so that styleElement still sees the slot of the parent. Every node
        // gets one, text nodes included, because the callback on leaving pops one for every node.
        lastChild.push_back(nullptr);
        return WalkStep::Continue;
      },
      [&](const Node&) { lastChild.pop_back(); });
  return map;
}

// Uses only the style elements in the tree and default media; linked sheets are passed over, as
// their text is not part of the tree.
StyleMap ComputeStyles(const Node& root) {
  std::vector<StyleSheet> sheets;
  StyleInputs inputs;
  for (const StyleSource& source : StyleSourcesOf(root))
    if (!source.isLink && MediaMatches(source.media, inputs.media))
      sheets.push_back(ParseStyleSheet(source.element->TextContent()));
  // A second loop, because pointers taken while the vector was still growing could be left
  // dangling.
  for (const StyleSheet& sheet : sheets) inputs.authorSheets.push_back(&sheet);
  inputs.state.quirks = IsQuirksDocument(root);
  return ComputeStyles(root, inputs);
}

// ---- Font families -------------------------------------------------------

namespace {

// An id is an index into lists. The map is keyed by the lower-case form, while lists keeps the
// spelling that was seen first.
struct FamilyTable {
  std::vector<std::string> lists{""};  // id 0: the default family
  std::unordered_map<std::string, uint16_t> ids;
};

// One table for the whole process; entries are never removed, so an id stays valid across
// documents.
FamilyTable& Families() {
  static FamilyTable table;
  return table;
}

// Bounds what pages can add to a table that never shrinks, and keeps ids well within 16 bits.
constexpr size_t kMaxFamilies = 4096;

}  // namespace

// Lists differing only in case or outer spaces share an id. A blank list gets 0, and so does a new
// list once the table is full, which then shows in the default family.
uint16_t InternFontFamily(std::string_view list) {
  FamilyTable& table = Families();
  std::string key = AsciiLower(TrimAscii(list));
  if (key.empty()) return 0;
  auto found = table.ids.find(key);
  if (found != table.ids.end()) return found->second;
  if (table.lists.size() >= kMaxFamilies) return 0;
  uint16_t id = uint16_t(table.lists.size());
  table.lists.push_back(std::string(TrimAscii(list)));
  table.ids.emplace(std::move(key), id);
  return id;
}

// Returns a copy, so the caller is not affected when the table grows; an id that was never handed
// out gives an empty string.
std::string FontFamilyList(uint16_t id) {
  const FamilyTable& table = Families();
  return id < table.lists.size() ? table.lists[id] : std::string();
}

}  // namespace standin
