// Selectors: parsing and matching; see css.h.
#include <algorithm>

#include "ascii.h"
#include "css.h"
#include "css_syntax.h"

namespace standin {

namespace {

// Turns selector text into Selector values and tests them against elements of the node tree. A
// parser walks one comma-separated part at a time with a shared cursor, collecting compounds left
// to right while it adds up specificity; an error anywhere fails the whole list. Matching runs the
// other way: the last compound is tested on the element itself, then each combinator leads to
// parents or earlier siblings for the compounds to its left. Both halves recurse through :not()
// and :is(), whose arguments are selector lists themselves, so nesting is capped while parsing.
// Matching keeps no state between calls; hover, focus, visited links and quirks mode come in
// through MatchState.
constexpr int kMaxCompounds = 64;
// Each level of argument parses, and later matches, by recursion, so this bounds the stack that
// style sheet text can claim. The outermost list is level 0; an argument at level 8 is still
// parsed, but one nested inside that is refused.
constexpr int kMaxArgumentNesting = 8;  // :not(:is(:not(...)))

// Running counts while a selector is parsed. They are packed into one int only at the end, so a
// part with many classes cannot carry over into the ids.
struct Specificity {
  int ids = 0, classes = 0, types = 0;
  void Add(const Specificity& other) {
    ids += other.ids;
    classes += other.classes;
    types += other.types;
  }
  // Each count is capped at 99 to keep to its two decimal digits: "#a .b.c div" has 1 id, 2
  // classes and 1 type, giving 10000 + 200 + 1 = 10201.
  int Value() const { return std::min(ids, 99) * 10000 + std::min(classes, 99) * 100 + std::min(types, 99); }
};

// Inverse of Value(), needed to add an argument's specificity to the outer counts: 10201 gives 1,
// then 102 % 100 = 2, then 1. Counts above 99 were already cut when the value was packed.
Specificity Unpack(int value) { return Specificity{value / 10000, value / 100 % 100, value % 100}; }

// Declared ahead because the parser calls it for the arguments of :not() and :is(), while it
// creates a parser for each part of its list.
bool ParseSelectorListAt(std::string_view text, std::vector<Selector>* out, int nesting);

// The pieces of An+B: "odd", "even", "3", "n", "-n+3", "2n + 1", "+5".
bool ParseNth(std::string_view text, int* a, int* b) {
  // Spaces are dropped and letters lowered first, so "2N + 1" is handled as "2n+1" from here on.
  std::string t;
  for (char c : TrimAscii(text))
    if (!IsAsciiSpace(c)) t += AsciiLower(c);
  if (t == "odd") return *a = 2, *b = 1, true;
  if (t == "even") return *a = 2, *b = 0, true;
  size_t n = t.find('n');
  // Reads an optional sign and at least one digit, with nothing left over. A lone sign or empty
  // text fails without touching *value.
  auto integer = [](std::string_view digits, int* value) {
    if (digits.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (digits[0] == '+' || digits[0] == '-') negative = digits[i++] == '-';
    if (i >= digits.size()) return false;
    long v = 0;
    for (; i < digits.size(); ++i) {
      if (!IsAsciiDigit(digits[i])) return false;
      // Saturates instead of overflowing on long digit runs. The cap of a million also keeps the
      // subtraction and division in NthMatches within int.
      v = std::min(v * 10 + (digits[i] - '0'), 1000000L);
    }
    *value = int(negative ? -v : v);
    return true;
  };
  // Without an 'n' the text is a plain position: "3" becomes a = 0, b = 3.
  if (n == std::string::npos) {
    *a = 0;
    return integer(t, b);
  }
  // The view is taken of t, not of a temporary: t.substr() would return a string that dies at the
  // end of the statement and leave the view dangling.
  std::string_view coefficient = std::string_view(t).substr(0, n);
  // A missing number before the 'n' means one: "-n+3" gives a = -1, then b = 3 from the offset
  // "+3".
  if (coefficient.empty() || coefficient == "+") *a = 1;
  else if (coefficient == "-") *a = -1;
  else if (!integer(coefficient, a)) return false;
  std::string_view offset = std::string_view(t).substr(n + 1);
  if (offset.empty()) return *b = 0, true;
  // The sign is what separates the two numbers, so "2n3" is refused.
  if (offset[0] != '+' && offset[0] != '-') return false;
  return integer(offset, b);
}

// Parses one compound (no combinators) at text[i].
class SelectorParser {
 public:
  // Keeps a view, not a copy, so the text must outlive the parser. The nesting level is that of
  // the list this selector belongs to.
  SelectorParser(std::string_view text, int nesting) : s_(text), nesting_(nesting) {}

  // Parses one whole selector, compounds and combinators, up to the end of the text. *out is
  // written only on success; a parser is good for one call, as the cursor is not reset.
  bool Parse(Selector* out) {
    Selector selector;
    Specificity specificity;
    SkipSpace();
    if (i_ >= s_.size()) return false;
    Combinator combinator = Combinator::Descendant;
    while (true) {
      CompoundSelector compound;
      // A combinator is stored on the compound to its right. In "a > b c", b carries Child and c
      // carries Descendant, which is how MatchLeft reads them; the first compound's value has no
      // meaning.
      compound.combinator = combinator;
      if (!Compound(compound, specificity, selector.pseudoElement)) return false;
      selector.compounds.push_back(std::move(compound));
      // MatchLeft recurses once per compound, so this limit also bounds its depth.
      if (int(selector.compounds.size()) > kMaxCompounds) return false;
      // Whether space was skipped matters below: between two compounds it is the descendant
      // combinator, but around '>', '+' or '~' it is just padding. Trailing space ends the loop
      // before either is considered.
      bool space = SkipSpace();
      if (i_ >= s_.size()) break;
      if (selector.pseudoElement != PseudoElement::None) return false;  // a pseudo-element ends the selector
      char c = s_[i_];
      if (c == '>' || c == '+' || c == '~') {
        combinator = c == '>' ? Combinator::Child : c == '+' ? Combinator::NextSibling : Combinator::SubsequentSibling;
        ++i_;
        SkipSpace();
        // A combinator with nothing after it, as in "a >", is an error. One at the start fails
        // too, because Compound finds no part to read there.
        if (i_ >= s_.size()) return false;
      } else if (space) {
        combinator = Combinator::Descendant;
      } else {
        // No space and no combinator: the compound stopped at a character that cannot continue a
        // selector.
        return false;
      }
    }
    // The counts have been gathered over all compounds, as Compound adds to the same object on
    // each round.
    selector.specificity = specificity.Value();
    *out = std::move(selector);
    return true;
  }

 private:
  bool SkipSpace() {
    size_t start = i_;
    while (i_ < s_.size() && IsAsciiSpace(s_[i_])) ++i_;
    return i_ > start;
  }

  // Reads an optional tag or '*', then ids, classes, attributes and pseudos in any order, leaving
  // the cursor on the first character that is none of these. Returns false on a malformed part and
  // when no part was read at all.
  bool Compound(CompoundSelector& compound, Specificity& specificity, PseudoElement& pseudoElement) {
    // '*' sets this although it leaves the tag empty and adds no specificity, so that "*" is told
    // apart from a missing compound.
    bool any = false;
    std::string name;
    if (i_ < s_.size() && s_[i_] == '*') {
      ++i_;
      any = true;
    } else if (css::ConsumeIdent(s_, i_, name)) {
      compound.tag = AsciiLower(name);
      ++specificity.types;
      any = true;
    }
    if (i_ < s_.size() && s_[i_] == '|') return false;  // namespaces are not modelled
    while (i_ < s_.size()) {
      char c = s_[i_];
      // After a pseudo-element a colon still goes to Pseudo, which rejects it, so
      // "p::before:hover" is invalid. Other characters end the compound and Parse refuses them
      // unless they are trailing space.
      if (pseudoElement != PseudoElement::None && c != ':') break;
      if (c == '#' || c == '.') {
        ++i_;
        if (!css::ConsumeIdent(s_, i_, name)) {
          // An id may start with a digit when escaped only; "#1a" is not valid.
          return false;
        }
        if (c == '.') {
          compound.classes.push_back(name);
          ++specificity.classes;
        } else {
          // An element has a single id, so two different ids can't both match. There is one id
          // field, and the impossible pair is expressed by requiring a class name that starts with
          // a control character. Repeating the same id, "#a#a", stays matchable and raises the
          // specificity twice.
          if (!compound.id.empty() && compound.id != name) compound.classes.push_back("\x01never");  // #a#b
          compound.id = name;
          ++specificity.ids;
        }
      } else if (c == '[') {
        if (!Attribute(compound)) return false;
        // Attribute selectors weigh the same as classes.
        ++specificity.classes;
      } else if (c == ':') {
        if (!Pseudo(compound, specificity, pseudoElement)) return false;
      } else {
        break;
      }
      any = true;
    }
    return any;
  }

  // Parses "[...]" starting with the cursor on the bracket. The bracketed text is cut out and read
  // with its own index j, and must be used up entirely.
  bool Attribute(CompoundSelector& compound) {
    size_t close = css::FindAtDepth0(s_, i_ + 1, "]");
    // A position at or past the end means the bracket was not closed.
    if (close >= s_.size()) return false;
    std::string_view inner = s_.substr(i_ + 1, close - i_ - 1);
    i_ = close + 1;
    AttributeSelector attribute;
    size_t j = 0;
    while (j < inner.size() && IsAsciiSpace(inner[j])) ++j;
    std::string name;
    if (!css::ConsumeIdent(inner, j, name)) return false;
    attribute.name = AsciiLower(name);
    while (j < inner.size() && IsAsciiSpace(inner[j])) ++j;
    // Just a name: the default match, Exists, stands.
    if (j == inner.size()) {
      compound.attributes.push_back(std::move(attribute));
      return true;
    }
    static constexpr std::pair<char, AttributeSelector::Match> kOperators[] = {
        {'~', AttributeSelector::Match::Word},   {'|', AttributeSelector::Match::DashMatch},
        {'^', AttributeSelector::Match::Prefix}, {'$', AttributeSelector::Match::Suffix},
        {'*', AttributeSelector::Match::Substring}};
    if (inner[j] == '=') {
      attribute.match = AttributeSelector::Match::Equals;
      ++j;
    } else {
      bool found = false;
      for (const auto& [symbol, match] : kOperators)
        if (inner[j] == symbol && j + 1 < inner.size() && inner[j + 1] == '=') {
          attribute.match = match;
          j += 2;
          found = true;
        }
      if (!found) return false;
    }
    while (j < inner.size() && IsAsciiSpace(inner[j])) ++j;
    if (j < inner.size() && (inner[j] == '"' || inner[j] == '\'')) {
      if (!css::ConsumeString(inner, j, attribute.value)) return false;
    } else if (!css::ConsumeIdent(inner, j, attribute.value)) {
      // Unquoted values are identifiers; a bare number is not.
      return false;
    }
    while (j < inner.size() && IsAsciiSpace(inner[j])) ++j;
    // The optional flag after the value: "[type=text i]" ignores case, while 's' is accepted and
    // leaves the comparison exact.
    if (j < inner.size() && (inner[j] == 'i' || inner[j] == 'I' || inner[j] == 's' || inner[j] == 'S')) {
      attribute.ignoreCase = inner[j] == 'i' || inner[j] == 'I';
      ++j;
      while (j < inner.size() && IsAsciiSpace(inner[j])) ++j;
    }
    // Leftover text, such as a second word after the value, makes the selector invalid.
    if (j != inner.size()) return false;
    compound.attributes.push_back(std::move(attribute));
    return true;
  }

  // Called with the cursor on the first colon. Adds either one pseudo-class to the compound or
  // sets the pseudo-element, which belongs to the whole selector and so is passed in from Parse.
  bool Pseudo(CompoundSelector& compound, Specificity& specificity, PseudoElement& pseudoElement) {
    ++i_;
    bool doubleColon = i_ < s_.size() && s_[i_] == ':';
    if (doubleColon) ++i_;
    std::string name;
    if (!css::ConsumeIdent(s_, i_, name)) return false;
    name = AsciiLower(name);
    // These four names are pseudo-elements with a single colon as well. Any other name needs two
    // colons, and with two colons a pseudo-class name such as "::hover" is refused below.
    if (doubleColon || name == "before" || name == "after" || name == "first-line" || name == "first-letter") {
      if (pseudoElement != PseudoElement::None) return false;
      static constexpr std::string_view kUnrendered[] = {
          "first-line", "first-letter", "selection", "placeholder", "marker", "backdrop", "file-selector-button",
          "-webkit-input-placeholder", "-webkit-scrollbar", "-webkit-scrollbar-thumb", "-webkit-scrollbar-track"};
      if (name == "before") pseudoElement = PseudoElement::Before;
      else if (name == "after") pseudoElement = PseudoElement::After;
      else if (std::find(std::begin(kUnrendered), std::end(kUnrendered), name) != std::end(kUnrendered))
        pseudoElement = PseudoElement::Unrendered;
      else return false;
      // A pseudo-element counts like a tag name, so "p::before" has specificity 2.
      ++specificity.types;
      return true;
    }
    if (pseudoElement != PseudoElement::None) return false;
    PseudoClassSelector pseudo;
    // Names with an argument are handled completely in this block. A name that takes none, such as
    // "hover(", ends in failure here and does not reach the simple table.
    if (i_ < s_.size() && s_[i_] == '(') {
      size_t close = css::FindAtDepth0(s_, i_ + 1, ")");
      if (close >= s_.size()) return false;
      std::string_view argument = s_.substr(i_ + 1, close - i_ - 1);
      // The cursor moves past the ')' before the argument is examined; the argument view still
      // points into the same text.
      i_ = close + 1;
      static constexpr std::pair<std::string_view, PseudoClass> kNth[] = {
          {"nth-child", PseudoClass::NthChild}, {"nth-last-child", PseudoClass::NthLastChild},
          {"nth-of-type", PseudoClass::NthOfType}, {"nth-last-of-type", PseudoClass::NthLastOfType}};
      for (const auto& [nthName, kind] : kNth)
        if (name == nthName) {
          if (!ParseNth(argument, &pseudo.a, &pseudo.b)) return false;
          pseudo.kind = kind;
          ++specificity.classes;
          compound.pseudoClasses.push_back(std::move(pseudo));
          return true;
        }
      if (name == "lang") {
        for (std::string_view range : css::SplitAtDepth0(argument, ',')) {
          std::string language = AsciiLower(TrimAscii(range));
          // A range may be quoted: a quoted fr is 4 characters long, and dropping the first and
          // last leaves 2. The size test keeps a lone quote from being taken as both ends.
          if (language.size() >= 2 && (language.front() == '"' || language.front() == '\'') &&
              language.back() == language.front())
            language = language.substr(1, language.size() - 2);
          if (language.empty()) return false;
          pseudo.languages.push_back(std::move(language));
        }
        pseudo.kind = PseudoClass::Lang;
        ++specificity.classes;
        compound.pseudoClasses.push_back(std::move(pseudo));
        return true;
      }
      // "matches" and "-webkit-any" are taken as other spellings of :is().
      if (name != "not" && name != "is" && name != "where" && name != "matches" && name != "-webkit-any")
        return false;
      if (nesting_ >= kMaxArgumentNesting || !ParseSelectorListAt(argument, &pseudo.argument, nesting_ + 1))
        return false;
      // A pseudo-element is not an element that could be tested, so it has no place inside an
      // argument.
      for (const Selector& inner : pseudo.argument)
        if (inner.pseudoElement != PseudoElement::None) return false;
      pseudo.kind = name == "not" ? PseudoClass::Not : PseudoClass::Is;
      // :not() and :is() weigh as much as their most specific argument and add nothing for
      // themselves; :where() adds nothing. "p:is(.a, #b)" therefore has 1 id and 1 type, 10001,
      // even when .a is the part that matched.
      if (name != "where") {
        int most = 0;
        for (const Selector& inner : pseudo.argument) most = std::max(most, inner.specificity);
        specificity.Add(Unpack(most));
      }
      compound.pseudoClasses.push_back(std::move(pseudo));
      return true;
    }
    static constexpr std::pair<std::string_view, PseudoClass> kSimple[] = {
        {"link", PseudoClass::Link},
        {"visited", PseudoClass::Visited},
        {"any-link", PseudoClass::AnyLink},
        {"hover", PseudoClass::Hover},
        {"focus", PseudoClass::Focus},
        {"focus-within", PseudoClass::FocusWithin},
        {"focus-visible", PseudoClass::FocusVisible},
        {"active", PseudoClass::Active},
        {"root", PseudoClass::Root},
        {"empty", PseudoClass::Empty},
        {"first-child", PseudoClass::FirstChild},
        {"last-child", PseudoClass::LastChild},
        {"only-child", PseudoClass::OnlyChild},
        {"first-of-type", PseudoClass::FirstOfType},
        {"last-of-type", PseudoClass::LastOfType},
        {"only-of-type", PseudoClass::OnlyOfType},
        {"checked", PseudoClass::Checked},
        {"disabled", PseudoClass::Disabled},
        {"enabled", PseudoClass::Enabled},
        {"required", PseudoClass::Required},
        {"optional", PseudoClass::Optional},
        {"read-only", PseudoClass::ReadOnly},
        {"read-write", PseudoClass::ReadWrite},
        {"placeholder-shown", PseudoClass::PlaceholderShown},
        {"defined", PseudoClass::Defined},
        {"target", PseudoClass::Target},
        {"scope", PseudoClass::Root},  // in a style sheet the scope is the root
    };
    for (const auto& [simpleName, kind] : kSimple)
      if (name == simpleName) {
        pseudo.kind = kind;
        ++specificity.classes;
        compound.pseudoClasses.push_back(std::move(pseudo));
        return true;
      }
    // Unknown names end here, and so do those that need an argument but came without one, such as
    // a bare ":not".
    return false;
  }

  std::string_view s_;
  size_t i_ = 0;
  int nesting_;
};

// One invalid part fails the list, and *out is then left as it was, since the result is built in a
// local vector and moved at the end.
bool ParseSelectorListAt(std::string_view text, std::vector<Selector>* out, int nesting) {
  std::vector<Selector> list;
  for (std::string_view part : css::SplitAtDepth0(text, ',')) {
    Selector selector;
    if (!SelectorParser(part, nesting).Parse(&selector)) return false;
    list.push_back(std::move(selector));
  }
  *out = std::move(list);
  return true;
}

// ---- Matching ------------------------------------------------------------------

bool SameName(std::string_view a, std::string_view b, bool ignoreCase) {
  return ignoreCase ? EqualsIgnoringAsciiCase(a, b) : a == b;
}

// Walks the class attribute word by word without allocating. Whole words are compared, so "button"
// is not found in "button-large".
bool HasClass(const Node& element, std::string_view cls, bool ignoreCase) {
  const std::string* attr = element.Attribute("class");
  if (!attr) return false;
  std::string_view a = *attr;
  size_t i = 0;
  // Each round skips a run of spaces, then takes a word. Trailing space gives an empty word, which
  // the i > st test discards.
  while (i < a.size()) {
    while (i < a.size() && IsAsciiSpace(a[i])) ++i;
    size_t st = i;
    while (i < a.size() && !IsAsciiSpace(a[i])) ++i;
    if (i > st && SameName(a.substr(st, i - st), cls, ignoreCase)) return true;
  }
  return false;
}

bool AttributeMatches(const AttributeSelector& selector, const Node& element) {
  const std::string* attribute = element.Attribute(selector.name);
  if (!attribute) return false;
  std::string_view value = *attribute, wanted = selector.value;
  // Declared outside the if because value and wanted become views into these strings and are read
  // until the function returns.
  std::string lowerValue, lowerWanted;
  if (selector.ignoreCase) {
    lowerValue = AsciiLower(value);
    lowerWanted = AsciiLower(wanted);
    value = lowerValue;
    wanted = lowerWanted;
  }
  using Match = AttributeSelector::Match;
  switch (selector.match) {
    case Match::Exists: return true;
    case Match::Equals: return value == wanted;
    case Match::Word: {
      // The attribute is split at whitespace, so a wanted word that is empty or contains
      // whitespace can't equal any piece.
      if (wanted.empty() || wanted.find_first_of(" \t\n\f\r") != std::string_view::npos) return false;
      size_t i = 0;
      while (i < value.size()) {
        while (i < value.size() && IsAsciiSpace(value[i])) ++i;
        size_t st = i;
        while (i < value.size() && !IsAsciiSpace(value[i])) ++i;
        if (i > st && value.substr(st, i - st) == wanted) return true;
      }
      return false;
    }
    case Match::DashMatch:
      // "en" matches "en" and "en-us" but not "eng". The size comparison comes first so that the
      // character after the prefix exists when it is read.
      return value == wanted || (value.size() > wanted.size() && value.substr(0, wanted.size()) == wanted &&
                                 value[wanted.size()] == '-');
    // An empty text would be a prefix, suffix and substring of everything; CSS has these three
    // operators match nothing then, hence the check in each.
    case Match::Prefix: return !wanted.empty() && value.substr(0, wanted.size()) == wanted;
    case Match::Suffix:
      // The size check must come before the subtraction, which would wrap around for a value
      // shorter than the wanted text.
      return !wanted.empty() && value.size() >= wanted.size() && value.substr(value.size() - wanted.size()) == wanted;
    case Match::Substring: return !wanted.empty() && value.find(wanted) != std::string_view::npos;
  }
  return false;
}

// Null at the top of the tree, where the parent is absent or is not an element. The upward walks
// here and :root rely on that.
const Node* ParentElement(const Node& element) {
  return element.parent && element.parent->IsElement() ? element.parent : nullptr;
}

// Searches the parent's children from the start, as position is not stored, remembering the last
// element passed. Text and other non-element nodes are skipped, so "a + b" matches across text
// between the two.
const Node* PreviousElement(const Node& element) {
  if (!element.parent) return nullptr;
  const auto& siblings = element.parent->children;
  const Node* previous = nullptr;
  for (const auto& sibling : siblings) {
    if (sibling.get() == &element) return previous;
    if (sibling->IsElement()) previous = sibling.get();
  }
  return nullptr;
}

// The element's position among its element siblings (1-based), counted from
// the start or the end, of all of them or of its own type only.
int SiblingIndex(const Node& element, bool fromEnd, bool ofType) {
  // Without a parent there are no siblings, so the element is first and last at once.
  if (!element.parent) return 1;
  const auto& siblings = element.parent->children;
  int index = 0;
  // Counts the sibling if it qualifies and reports whether it is the element, which ends the walk
  // with the element itself included. For the last of the children p, div, p the index is 3 from
  // the start, 2 by type, and 1 from the end.
  auto visit = [&](const Node& sibling) {
    if (sibling.IsElement() && (!ofType || sibling.name == element.name)) ++index;
    return &sibling == &element;
  };
  if (fromEnd) {
    for (auto it = siblings.rbegin(); it != siblings.rend(); ++it)
      if (visit(**it)) break;
  } else {
    for (const auto& sibling : siblings)
      if (visit(*sibling)) break;
  }
  return index;
}

bool NthMatches(int a, int b, int index) {
  // Handled apart because the formula below would divide by zero.
  if (a == 0) return index == b;
  int offset = index - b;
  // Looks for a whole n >= 0 with a * n + b == index. For "-n+3", index 1 gives offset -2 and n =
  // 2, a match; index 4 gives offset 1 and n = -1, none. The second test is what stops "2n+5" from
  // matching index 3.
  return offset % a == 0 && offset / a >= 0;
}

bool IsLink(const Node& element) {
  return (element.name == "a" || element.name == "area") && element.Attribute("href");
}

bool IsFormControl(const Node& element) {
  static constexpr std::string_view kControls[] = {"input", "button", "select", "textarea", "option",
                                                   "optgroup", "fieldset"};
  return std::find(std::begin(kControls), std::end(kControls), element.name) != std::end(kControls);
}

// Controls that :required and :optional speak of.
bool TakesRequired(const Node& element) {
  return element.name == "input" || element.name == "select" || element.name == "textarea";
}

// Whether the user can edit the element's text: a text field or text area
// neither read-only nor disabled, or an element made editable.
bool IsReadWrite(const Node& element) {
  if (element.name == "textarea" || element.name == "input") {
    if (element.Attribute("readonly") || element.Attribute("disabled")) return false;
    if (element.name == "textarea") return true;
    static constexpr std::string_view kNotText[] = {"checkbox", "radio", "submit", "button", "reset", "image",
                                                    "hidden", "file", "range", "color"};
    const std::string* type = element.Attribute("type");
    std::string lower = type ? AsciiLower(*type) : std::string();
    // An input with no type, or with one not listed, counts as a text field.
    return std::find(std::begin(kNotText), std::end(kNotText), lower) == std::end(kNotText);
  }
  // The nearest contenteditable attribute decides, so "false" on an inner element overrides an
  // editable ancestor.
  for (const Node* node = &element; node; node = ParentElement(*node))
    if (const std::string* editable = node->Attribute("contenteditable"))
      return AsciiLower(*editable) != "false";
  return false;
}

// :lang(): the language of the nearest lang attribute is a range or starts with one and a '-'.
bool LanguageMatches(const Node& element, const std::vector<std::string>& ranges) {
  // The search stops at the first lang attribute found going up, whether or not it matches:
  // lang="fr" inside lang="en" is not English.
  for (const Node* node = &element; node; node = ParentElement(*node))
    if (const std::string* lang = node->Attribute("lang")) {
      std::string language = AsciiLower(*lang);
      return std::any_of(ranges.begin(), ranges.end(), [&](const std::string& range) {
        // Both sides are lower case, the ranges since parsing. Indexing at range.size() stays
        // valid when the lengths are equal, as std::string yields a null character there.
        return language == range || (language.starts_with(range) && language[range.size()] == '-') || range == "*";
      });
    }
  return false;
}

bool PseudoMatches(const PseudoClassSelector& pseudo, const Node& element, const MatchState& state) {
  switch (pseudo.kind) {
    // :link and :visited exclude each other. With no visited test set, every link is :link.
    case PseudoClass::Link: return IsLink(element) && !(state.visited && state.visited(element));
    case PseudoClass::AnyLink: return IsLink(element);
    case PseudoClass::Visited: return IsLink(element) && state.visited && state.visited(element);
    // True for the hovered node and whatever contains it, which is why the element is passed as
    // the ancestor. :active and :focus-within work the same way.
    case PseudoClass::Hover: return state.hovered && IsInclusiveAncestor(&element, state.hovered);
    case PseudoClass::Active: return state.active && IsInclusiveAncestor(&element, state.active);
    case PseudoClass::Focus:
    // Both kinds share one test. An element's address is not null, so nothing matches while
    // nothing has focus.
    case PseudoClass::FocusVisible: return state.focused == &element;
    case PseudoClass::FocusWithin: return state.focused && IsInclusiveAncestor(&element, state.focused);
    case PseudoClass::Root: return !ParentElement(element);
    case PseudoClass::Empty:
      // Comments and empty text nodes do not count as content, but a text node of spaces does.
      return std::none_of(element.children.begin(), element.children.end(), [](const auto& child) {
        return child->IsElement() || (child->type == Node::Type::Text && !child->text.empty());
      });
    case PseudoClass::FirstChild: return SiblingIndex(element, false, false) == 1;
    case PseudoClass::LastChild: return SiblingIndex(element, true, false) == 1;
    // First from both ends means there is no other element sibling.
    case PseudoClass::OnlyChild: return SiblingIndex(element, false, false) == 1 && SiblingIndex(element, true, false) == 1;
    case PseudoClass::FirstOfType: return SiblingIndex(element, false, true) == 1;
    case PseudoClass::LastOfType: return SiblingIndex(element, true, true) == 1;
    case PseudoClass::OnlyOfType: return SiblingIndex(element, false, true) == 1 && SiblingIndex(element, true, true) == 1;
    case PseudoClass::NthChild: return NthMatches(pseudo.a, pseudo.b, SiblingIndex(element, false, false));
    case PseudoClass::NthLastChild: return NthMatches(pseudo.a, pseudo.b, SiblingIndex(element, true, false));
    case PseudoClass::NthOfType: return NthMatches(pseudo.a, pseudo.b, SiblingIndex(element, false, true));
    case PseudoClass::NthLastOfType: return NthMatches(pseudo.a, pseudo.b, SiblingIndex(element, true, true));
    case PseudoClass::Checked:
      return (element.name == "input" && element.Attribute("checked")) ||
             (element.name == "option" && element.Attribute("selected"));
    case PseudoClass::Disabled: return IsFormControl(element) && element.Attribute("disabled");
    case PseudoClass::Enabled: return IsFormControl(element) && !element.Attribute("disabled");
    case PseudoClass::Required: return TakesRequired(element) && element.Attribute("required");
    case PseudoClass::Optional: return TakesRequired(element) && !element.Attribute("required");
    case PseudoClass::ReadOnly: return !IsReadWrite(element);
    case PseudoClass::ReadWrite: return IsReadWrite(element);
    case PseudoClass::PlaceholderShown: {
      // Needs a placeholder on an editable field that is still empty: a text area is judged by its
      // text content, an input by its value attribute.
      const std::string* placeholder = element.Attribute("placeholder");
      if (!placeholder || !IsReadWrite(element)) return false;
      if (element.name == "textarea") return element.TextContent().empty();
      const std::string* value = element.Attribute("value");
      return element.name == "input" && (!value || value->empty());
    }
    case PseudoClass::Lang: return LanguageMatches(element, pseudo.languages);
    case PseudoClass::Defined: return true;
    case PseudoClass::Target: return false;
    case PseudoClass::Not:
    case PseudoClass::Is: {
      bool any = std::any_of(pseudo.argument.begin(), pseudo.argument.end(),
                             [&](const Selector& inner) { return Matches(inner, element, state); });
      return pseudo.kind == PseudoClass::Is ? any : !any;
    }
  }
  return false;
}

bool MatchesCompound(const CompoundSelector& compound, const Node& element, const MatchState& state) {
  // Callers may pass any node; text and other non-elements match no compound, not even '*'.
  if (!element.IsElement()) return false;
  // A plain comparison: the selector's tag was lowered by the parser, and element names are
  // expected in lower case.
  if (!compound.tag.empty() && compound.tag != element.name) return false;
  if (!compound.id.empty()) {
    const std::string* id = element.Attribute("id");
    if (!id || !SameName(*id, compound.id, state.quirks)) return false;
  }
  for (const auto& cls : compound.classes)
    if (!HasClass(element, cls, state.quirks)) return false;
  for (const auto& attribute : compound.attributes)
    if (!AttributeMatches(attribute, element)) return false;
  for (const auto& pseudo : compound.pseudoClasses)
    if (!PseudoMatches(pseudo, element, state)) return false;
  return true;
}

// Compound `index` is known to match `element`; do compounds [0, index)
// match the elements its combinators lead to? Backtracks over descendant
// and subsequent-sibling combinators within a step budget.
bool MatchLeft(const Selector& selector, size_t index, const Node& element, const MatchState& state, int& budget) {
  // No compounds are left to place: the whole selector has matched.
  if (index == 0) return true;
  const CompoundSelector& left = selector.compounds[index - 1];
  // Tests one candidate for the left compound and, if it fits, recurses for the rest from there. A
  // false result sends the loops below on to the next candidate.
  auto tryAt = [&](const Node& candidate) {
    return MatchesCompound(left, candidate, state) && MatchLeft(selector, index - 1, candidate, state, budget);
  };
  switch (selector.compounds[index].combinator) {
    case Combinator::Child: {
      const Node* parent = ParentElement(element);
      return parent && tryAt(*parent);
    }
    case Combinator::Descendant:
      // The nearest fitting ancestor may be the wrong one. For "div > p span" with span inside p,
      // i, p, div from the inside out, the inner p fails because its parent is i; the walk goes on
      // to the outer p, whose parent is div.
      for (const Node* ancestor = ParentElement(element); ancestor; ancestor = ParentElement(*ancestor)) {
        // The budget is shared by reference across the whole recursion. Once it is spent, each
        // further loop step fails as well, so the search unwinds quickly and reports no match.
        if (--budget < 0) return false;
        if (tryAt(*ancestor)) return true;
      }
      return false;
    case Combinator::NextSibling: {
      const Node* previous = PreviousElement(element);
      return previous && tryAt(*previous);
    }
    case Combinator::SubsequentSibling:
      for (const Node* previous = PreviousElement(element); previous; previous = PreviousElement(*previous)) {
        if (--budget < 0) return false;
        if (tryAt(*previous)) return true;
      }
      return false;
  }
  return false;
}

}  // namespace

bool ParseSelectorList(std::string_view text, std::vector<Selector>* out) { return ParseSelectorListAt(text, out, 0); }

bool Matches(const Selector& selector, const Node& element, const MatchState& state) {
  // The empty check guards back() here and the size() - 1 below. Testing the subject first rejects
  // most elements before any walk through the tree.
  if (selector.compounds.empty() || !MatchesCompound(selector.compounds.back(), element, state)) return false;
  // Nested loops over ancestors and siblings can multiply with each combinator; this caps their
  // steps in total. The count starts afresh for each call, including those made for :not() and
  // :is() arguments.
  int budget = 20000;
  return MatchLeft(selector, selector.compounds.size() - 1, element, state, budget);
}

}  // namespace standin
