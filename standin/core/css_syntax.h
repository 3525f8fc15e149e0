// The small pieces of CSS syntax that the sheet, selector and value parsers
// share: identifiers with escapes, comments, nesting-aware search, numbers.
// Private to the core's CSS.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace standin::css {

inline bool IsNameStart(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || static_cast<unsigned char>(ch) >= 0x80;
}
inline bool IsNameChar(char ch) { return IsNameStart(ch) || (ch >= '0' && ch <= '9') || ch == '-'; }

// The escape at text[i] (a backslash): appends what it stands for and
// returns the index after it. A backslash before a line break or at the end
// is not an escape: returns i.
size_t ConsumeEscape(std::string_view text, size_t i, std::string& out);

// An identifier at text[i] ("-x", "--var", "a\:b"): false (i unchanged) when
// there is none; else its value and i past it.
bool ConsumeIdent(std::string_view text, size_t& i, std::string& out);

// A quoted string at text[i] (i at the quote): false when unterminated by a
// line break; else its value and i past the closing quote (or the end).
bool ConsumeString(std::string_view text, size_t& i, std::string& out);

// Comments replaced with one space each (outside strings). An unterminated
// comment runs to the end, as CSS says.
std::string StripComments(std::string_view text);

// Index of the first `stop` character at nesting depth 0 at or after `from`,
// skipping strings and (), [], {} groups; text.size() if none. A closing
// bracket at depth 0 that is in `stop` also stops.
size_t FindAtDepth0(std::string_view text, size_t from, std::string_view stop);

// The parts of text between `separator`s at nesting depth 0.
std::vector<std::string_view> SplitAtDepth0(std::string_view text, char separator);

// A locale-free decimal number at the start of text: [+-]digits[.digits] or
// .digits, with an optional exponent (e3, E-2). Its value and length.
bool ParseNumberPrefix(std::string_view text, double* value, size_t* used);

}  // namespace standin::css
