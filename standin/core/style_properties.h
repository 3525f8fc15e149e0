// The properties the cascade knows: how each one's value is read into a
// computed style. Private to the core's style computation (style.cpp, and
// css.cpp for @supports).
#pragma once

#include <string_view>

#include "css.h"
#include "style.h"

namespace standin {

// What applying a declaration sees besides the value: the parent's style
// (inherit, em in font-size), the style being computed, the view (vw, vh),
// the root's font size (rem) and where the declaration comes from.
struct CascadeContext {
  const ComputedStyle& parent;
  ComputedStyle& style;
  const MediaContext& media;
  int rootFontPx = 16;
  bool quirks = false;         // unitless lengths are px
  bool fromUaSheet = false;    // for the quirky margins
  bool borderColorSet[4] = {false, false, false, false};  // else the text colour
};

// Applies one declaration. Unknown properties and invalid values are
// ignored, as CSS says (the answer is false); `inherit`, `initial` and
// `unset` work for every property.
bool ApplyProperty(std::string_view property, std::string_view value, CascadeContext& context);

// Whether the engine takes the declaration (for @supports): a property it
// knows with a value it reads, a custom property, or a value with var().
bool IsSupportedDeclaration(std::string_view property, std::string_view value);

// Whether the property is one that must be applied before the others
// (font-size and font-family decide what em and monospace mean; the font
// shorthand's parts go with them).
bool IsFontProperty(std::string_view property);

// After the font properties: the keyword size of a monospace font.
void FinishFont(CascadeContext& context);

// After every declaration: em and rem to px, keyword sizes for monospace,
// border colours and widths, blockification of floats and absolutes.
void FinishStyle(CascadeContext& context);

// The generated text of a `content` value ("" when none or normal).
bool ParseContent(std::string_view value, const Node& element, std::string* text);

}  // namespace standin
