// CSS subset of the stand-in engine: colours, declaration blocks (style
// attributes), style sheets (<style> text), selectors and their matching.
// Portable, no Win32. Never throws, never crashes on malformed input: a bad
// declaration is skipped to the next ';', a bad rule to the end of its block.
//
// Selectors: type (div), universal (*), class (.a), id (#b), compounds of
// them (div.a#b.c), the descendant combinator (ul li) and the child
// combinator (ul > li), selector lists (h1, h2). Anything else (attribute
// selectors, pseudo-classes, other combinators) makes that selector invalid,
// and a rule whose selector list holds an invalid selector is dropped, as
// CSS does. At-rules (@media, @import, @font-face, ...) are skipped whole.
//
// Cascade weight: `!important` is honoured (see style.h for the order).
#pragma once

#include <cstdint>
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

// Named colours (the 16 basic ones, orange, gray/grey, a few more, and
// "transparent"), #rgb, #rgba, #rrggbb, #rrggbbaa, rgb(r,g,b), rgba(r,g,b,a)
// with numbers or percentages and alpha 0..1. Case-insensitive. Returns
// false (and leaves *out alone) when the text is not a colour.
bool ParseColor(std::string_view text, Color* out);

struct Declaration {
  std::string property;  // lower case ("margin-left")
  std::string value;     // trimmed, without "!important", comments removed
  bool important = false;
};

// The declarations of a block ("color: red; margin: 0 4px"), in order.
std::vector<Declaration> ParseDeclarations(std::string_view text);

// One compound selector: all its parts must match one element.
struct CompoundSelector {
  std::string tag;                   // lower case; empty = any element
  std::string id;                    // empty = none
  std::vector<std::string> classes;  // all must be present
  bool childOfPrevious = false;      // combinator before this compound was '>'
};

struct Selector {
  std::vector<CompoundSelector> compounds;  // left to right; the last is the subject
  int specificity = 0;                      // ids * 10000 + classes * 100 + types
};

struct Rule {
  std::vector<Selector> selectors;
  std::vector<Declaration> declarations;
};

struct StyleSheet {
  std::vector<Rule> rules;  // in source order
};

// Parses style sheet text (comments, CDO/CDC "<!--" "-->" allowed).
StyleSheet ParseStyleSheet(std::string_view text);

// Parses one selector list ("div.a, #b p"); false if any selector is invalid.
bool ParseSelectorList(std::string_view text, std::vector<Selector>* out);

// Whether the element matches the selector (class attribute split at ASCII
// whitespace; tag and id compared exactly, tag names being lower case).
bool Matches(const Selector& selector, const Node& element);

// Length helpers shared by style computation: parses "12px", "1.5em", "50%",
// "10pt", "0" into a value and unit ("px", "em", "%", "pt", "" for a bare
// number). False when the text is not a number with a known unit.
bool ParseLength(std::string_view text, double* value, std::string* unit);

}  // namespace standin
