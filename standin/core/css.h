// CSS of the stand-in engine: colours, declaration blocks (style
// attributes), style sheets (<style> text and loaded sheets), selectors and
// their matching, media queries. Portable, no Win32. Never throws, never
// crashes on malformed input: a bad declaration is skipped to the next ';',
// a bad rule to the end of its block.
//
// Selectors: type (div), universal (*), class (.a), id (#b), attribute
// ([href], [type=text], [class~=a], [lang|=en], [href^=http], [src$=".png"],
// [title*=x], with an `i` flag), the pseudo-classes :link, :visited, :any-link,
// :hover, :focus,
// :focus-within, :focus-visible, :active, :root, :empty, :first-child,
// :last-child, :only-child, :first-of-type, :last-of-type, :only-of-type,
// :nth-child(), :nth-last-child(), :nth-of-type(), :nth-last-of-type(),
// :checked, :disabled, :enabled, :required, :optional, :read-only,
// :read-write, :placeholder-shown, :lang(), :defined, :target (matching
// nothing), :not(), :is() and :where() of selector lists,
// the combinators descendant, child (>), next sibling (+) and subsequent
// sibling (~), selector lists, and the pseudo-elements ::before and ::after
// (also with one colon; the others that browsers draw are valid and match
// nothing). Anything else makes its selector invalid, and a rule
// whose selector list holds an invalid selector is dropped alone, as CSS does.
//
// At-rules: @import (before all rules; its sheet comes first in the cascade),
// @media (media types all, screen, print; features width, height and their
// device- forms (the screen taken to be the view), min-/max- of them,
// orientation, resolution and the device pixel ratio (1), hover, pointer,
// prefers-color-scheme (light), prefers-reduced-motion and prefers-contrast
// (no preference), forced-colors (none); the keywords only, not and and),
// @supports (its rules apply when the engine takes the declarations it names:
// not, and, or, selector()), @layer (its rules count as the sheet's own),
// @charset. Others (@font-face, @keyframes, @container, @page, ...) are
// skipped whole.
//
// Cascade weight: `!important` is honoured (see style.h for the order).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dom.h"

namespace standin {

struct Color {
  uint8_t r = 0, g = 0, b = 0, a = 255;  // a: 255 opaque, 0 transparent
  bool operator==(const Color&) const = default;
  uint32_t Argb() const { return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b; }
};

// Named colours (the CSS named colours and "transparent"), #rgb, #rgba,
// #rrggbb, #rrggbbaa, rgb(r,g,b), rgba(r,g,b,a) with numbers or percentages
// and alpha 0..1, hsl() and hsla(). Case-insensitive. Returns false (and
// leaves *out alone) when the text is not a colour ("currentcolor" is for
// the caller to resolve).
bool ParseColor(std::string_view text, Color* out);

struct Declaration {
  std::string property;  // lower case ("margin-left"); a custom property ("--main-color") as written
  std::string value;     // trimmed, without "!important", comments removed
  bool important = false;
  bool usesVariables = false;  // the value holds var()
};

// The declarations of a block ("color: red; margin: 0 4px"), in order.
std::vector<Declaration> ParseDeclarations(std::string_view text);

struct Selector;

struct AttributeSelector {
  enum class Match : uint8_t {
    Exists,     // [name]
    Equals,     // [name=value]
    Word,       // [name~=value]: one of its whitespace-separated words
    DashMatch,  // [name|=value]: value, or value followed by '-'
    Prefix,     // [name^=value]
    Suffix,     // [name$=value]
    Substring,  // [name*=value]
  };
  std::string name;  // lower case
  std::string value;
  Match match = Match::Exists;
  bool ignoreCase = false;  // the `i` flag
};

enum class PseudoClass : uint8_t {
  Link, Visited, AnyLink, Hover, Focus, FocusWithin, FocusVisible, Active, Root, Empty,
  FirstChild, LastChild, OnlyChild, FirstOfType, LastOfType, OnlyOfType,
  NthChild, NthLastChild, NthOfType, NthLastOfType, Checked, Disabled, Enabled,
  Required, Optional, ReadOnly, ReadWrite, PlaceholderShown, Lang, Defined,
  Target,   // no element is the target: fragments are not followed by styles
  Not, Is,  // :is() and :where()
};

struct PseudoClassSelector {
  PseudoClass kind = PseudoClass::Link;
  int a = 0, b = 0;                // An+B of the :nth-*() kinds
  std::vector<Selector> argument;  // :not(), :is()
  std::vector<std::string> languages;  // :lang(), lower case
};

// How a compound relates to the one before it (its left neighbour).
enum class Combinator : uint8_t { Descendant, Child, NextSibling, SubsequentSibling };

// One compound selector: all its parts must match one element.
struct CompoundSelector {
  std::string tag;                   // lower case; empty = any element
  std::string id;                    // empty = none
  std::vector<std::string> classes;  // all must be present
  std::vector<AttributeSelector> attributes;
  std::vector<PseudoClassSelector> pseudoClasses;
  Combinator combinator = Combinator::Descendant;  // to the previous compound (unused on the first)
};

// Unrendered: ::first-line, ::first-letter, ::selection, ::placeholder,
// ::marker and their kin, valid but never styled here (a list that holds one
// keeps its other selectors).
enum class PseudoElement : uint8_t { None, Before, After, Unrendered };

struct Selector {
  std::vector<CompoundSelector> compounds;  // left to right; the last is the subject
  int specificity = 0;                      // ids * 10000 + classes * 100 + types (each at most 99)
  PseudoElement pseudoElement = PseudoElement::None;  // of the subject
};

// A media query list: matches when any of its queries does; an empty list
// always matches.
struct MediaQuery {
  bool negated = false;
  std::string type = "all";  // all, screen, print, or another type (which never matches)
  struct Feature {
    std::string name;  // width, min-width, max-width, height, ..., orientation, prefers-color-scheme
    double px = 0;     // a length feature's value
    std::string keyword;  // orientation, prefers-color-scheme
  };
  std::vector<Feature> features;  // all must hold
  bool unknown = false;           // a feature the engine does not know: the query is false
};
struct MediaQueryList {
  std::vector<MediaQuery> queries;
};

// What media queries are evaluated against: a screen of this view's size.
struct MediaContext {
  int width = 1024;
  int height = 768;
};

MediaQueryList ParseMediaQueryList(std::string_view text);
bool MediaMatches(const MediaQueryList& list, const MediaContext& context);

struct Rule {
  std::vector<Selector> selectors;
  std::vector<Declaration> declarations;
  std::vector<int> media;  // indices into StyleSheet::media, all of which must match
};

// An @import: the sheet at url (resolved by the loader against the importing
// sheet's address) comes before the importing sheet's own rules, when media
// matches.
struct StyleImport {
  std::string url;
  MediaQueryList media;
};

struct StyleSheet {
  std::vector<StyleImport> imports;
  std::vector<Rule> rules;  // in source order
  std::vector<MediaQueryList> media;
  // Some selector depends on hover, focus or the pressed element: the
  // styles change with them.
  bool dependsOnInteraction = false;
};

// Parses style sheet text (comments, CDO/CDC "<!--" "-->" allowed).
StyleSheet ParseStyleSheet(std::string_view text);

// Parses one selector list ("div.a, #b p"); false if any selector is invalid.
bool ParseSelectorList(std::string_view text, std::vector<Selector>* out);

// Whether a link's target is among the addresses shown before.
using VisitedLinkTest = std::function<bool(const Node& link)>;

// The interaction state selectors see, the visited links, and the document's mode.
struct MatchState {
  const Node* hovered = nullptr;  // it and its ancestors are :hover
  const Node* focused = nullptr;  // :focus (its ancestors :focus-within)
  const Node* active = nullptr;   // it and its ancestors are :active
  VisitedLinkTest visited;        // links it answers true for are :visited (null: none are)
  bool quirks = false;            // class and id names compare ignoring ASCII case
};

// Whether the element matches the selector (class attribute split at ASCII
// whitespace; tag names being lower case). The pseudo-element is not looked
// at: a selector for e::before matches e.
bool Matches(const Selector& selector, const Node& element, const MatchState& state = {});

// Length helpers shared by style computation: parses "12px", "1.5em", "50%",
// "10pt", "0" into a value and unit ("px", "em", "rem", "ex", "ch", "%", "pt",
// "pc", "in", "cm", "mm", "q", "vw", "vh", "vmin", "vmax", "" for a bare
// number). False when the text is not a number with a known unit.
bool ParseLength(std::string_view text, double* value, std::string* unit);

// The value of a CSS string or url() token: "a b" -> a b, url(x.css) -> x.css,
// url("x") -> x. Backslash escapes are resolved. Empty when text is neither.
std::string UnquoteCss(std::string_view text);

}  // namespace standin
