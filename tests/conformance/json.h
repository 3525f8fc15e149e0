// A small JSON reader for the conformance runner's data files (the html5lib
// tokenizer tests and the URL test data). Strings come out as UTF-8; a lone
// UTF-16 surrogate escape ("\uD800") is kept as its three-byte form, so
// inputs that carry one reach the parsers unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace conformance {

struct JsonMember;

struct Json {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> array;
  std::vector<JsonMember> object;  // in source order

  // The member named key of an object, or nullptr.
  const Json* Find(std::string_view key) const;
  bool IsNull() const { return type == Type::Null; }
};

struct JsonMember {
  std::string name;
  Json value;
};

// Parses a whole JSON text; false (and out unspecified) when it is malformed.
bool ParseJson(std::string_view text, Json& out);

// The value of a hexadecimal digit, or -1.
int HexDigit(char ch);

// Appends the UTF-8 form of a code point; surrogates get their three-byte form.
void AppendCodePoint(std::string& out, unsigned codePoint);

}  // namespace conformance
