// ASCII character classes, case folding and trimming shared by the stand-in
// engine's parsers. Only ASCII letters change case and only ASCII characters
// are classified; every other byte (UTF-8 included) passes through as it is,
// whatever the C locale says.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace standin {

// HTML white space: space, tab, line feed, form feed, carriage return.
inline bool IsAsciiSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r'; }

// 'a'..'z' or 'A'..'Z'.
inline bool IsAsciiAlpha(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

// '0'..'9'.
inline bool IsAsciiDigit(char ch) { return ch >= '0' && ch <= '9'; }

// An ASCII letter or digit.
inline bool IsAsciiAlnum(char ch) { return IsAsciiAlpha(ch) || IsAsciiDigit(ch); }

// The value of a hexadecimal digit (either case), or -1 for any other character.
inline int AsciiHexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// ch with 'A'..'Z' turned into 'a'..'z'.
inline char AsciiLower(char ch) { return (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch; }

// A copy of text with its ASCII letters in lower case.
inline std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = AsciiLower(ch);
  return out;
}

// A copy of text with its ASCII letters in upper case.
inline std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  return out;
}

// The words of text between runs of HTML white space (a class attribute's names).
inline std::vector<std::string> SplitAsciiWhitespace(std::string_view text) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start < text.size()) {
    while (start < text.size() && IsAsciiSpace(text[start])) ++start;
    size_t end = start;
    while (end < text.size() && !IsAsciiSpace(text[end])) ++end;
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

// text without the HTML white space (IsAsciiSpace) at either end.
inline std::string_view TrimAscii(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

// text without the spaces and tabs at either end (HTTP's optional white space).
inline std::string_view TrimSpacesAndTabs(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Whether left and right are the same once their ASCII letters are in lower case.
inline bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (size_t i = 0; i < left.size(); ++i)
    if (AsciiLower(left[i]) != AsciiLower(right[i])) return false;
  return true;
}

// Whether text begins with prefix, ASCII letters compared without case.
inline bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace standin
