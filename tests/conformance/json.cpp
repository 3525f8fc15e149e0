// The conformance runner's JSON reader; see json.h.
#include "json.h"

namespace conformance {
namespace {

// Reads JSON by recursive descent in a single pass and builds a tree of Json nodes that own their
// strings. ParseJson clears the result and hands the text to Reader, where Value picks a function
// by the first character; Array and Object call Value again for what they hold. They all share the
// cursor pos_, which a successful function leaves just past what it read. A false return goes
// straight up and ends the parse, so a failed function seldom needs to put the cursor back.
class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  bool Document(Json& out) {
    if (!Value(out, 0)) return false;
    SkipSpace();
    // Only space may follow the value, so "1 2" is refused here.
    return pos_ == s_.size();
  }

 private:
  // Nesting beyond this is refused rather than recursed into.
  static constexpr int kMaxDepth = 64;

  void SkipSpace() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
      ++pos_;
  }

  bool Literal(std::string_view word) {
    // At the end of the text substr gives a shorter piece, which cannot match. A mismatch leaves
    // pos_ alone, so Value can try the next word from the same place.
    if (s_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool Value(Json& out, int depth) {
    // The outermost value has depth 0, so 65 arrays may nest (depths 0 to 64), but a value inside
    // the innermost one is refused.
    if (depth > kMaxDepth) return false;
    SkipSpace();
    if (pos_ >= s_.size()) return false;
    char c = s_[pos_];
    if (c == '{') return Object(out, depth);
    if (c == '[') return Array(out, depth);
    if (c == '"') {
      out.type = Json::Type::String;
      return String(out.string);
    }
    if (Literal("null")) { out.type = Json::Type::Null; return true; }
    if (Literal("true")) { out.type = Json::Type::Bool; out.boolean = true; return true; }
    if (Literal("false")) { out.type = Json::Type::Bool; out.boolean = false; return true; }
    return Number(out);
  }

  bool Number(Json& out) {
    size_t start = pos_;
    while (pos_ < s_.size() && (std::string_view("+-.eE").find(s_[pos_]) != std::string_view::npos ||
                                (s_[pos_] >= '0' && s_[pos_] <= '9')))
      ++pos_;
    // Value sends every unrecognised character here, so an empty run is what refuses stray text,
    // such as the "]" after the comma in "[1,]".
    if (pos_ == start) return false;
    out.type = Json::Type::Number;
    out.number = std::stod(std::string(s_.substr(start, pos_ - start)));
    return true;
  }

  bool Hex4(unsigned& value) {
    if (pos_ + 4 > s_.size()) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
      char c = s_[pos_++];
      int d = HexDigit(c);
      if (d < 0) return false;
      value = value * 16 + unsigned(d);
    }
    return true;
  }

  bool String(std::string& out) {
    ++pos_;  // the opening quote
    out.clear();
    while (pos_ < s_.size()) {
      char c = s_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) return false;
      char e = s_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned unit;
          if (!Hex4(unit)) return false;
          // A high surrogate followed by a low one is one code point.
          if (unit >= 0xD800 && unit <= 0xDBFF && s_.substr(pos_, 2) == "\\u") {
            size_t save = pos_;
            pos_ += 2;
            unsigned low;
            if (Hex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
              // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
              // 0x1F600.
              AppendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
              break;
            }
            pos_ = save;
          }
          AppendCodePoint(out, unit);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  bool Array(Json& out, int depth) {
    ++pos_;
    out.type = Json::Type::Array;
    SkipSpace();
    if (pos_ < s_.size() && s_[pos_] == ']') { ++pos_; return true; }
    while (true) {
      // The element is parsed in place. The reference stays valid because the recursion grows only
      // the element's own vectors, not this one.
      out.array.emplace_back();
      if (!Value(out.array.back(), depth + 1)) return false;
      SkipSpace();
      if (pos_ >= s_.size()) return false;
      char c = s_[pos_++];
      if (c == ']') return true;
      if (c != ',') return false;
    }
  }

  bool Object(Json& out, int depth) {
    ++pos_;
    out.type = Json::Type::Object;
    SkipSpace();
    if (pos_ < s_.size() && s_[pos_] == '}') { ++pos_; return true; }
    while (true) {
      SkipSpace();
      if (pos_ >= s_.size() || s_[pos_] != '"') return false;
      std::string key;
      if (!String(key)) return false;
      SkipSpace();
      if (pos_ >= s_.size() || s_[pos_++] != ':') return false;
      // A repeated name is kept as a second member; Find returns the first.
      out.object.push_back({std::move(key), Json()});
      if (!Value(out.object.back().value, depth + 1)) return false;
      SkipSpace();
      if (pos_ >= s_.size()) return false;
      char c = s_[pos_++];
      if (c == '}') return true;
      if (c != ',') return false;
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

const Json* Json::Find(std::string_view key) const {
  for (const JsonMember& member : object)
    if (member.name == key) return &member.value;
  return nullptr;
}

bool ParseJson(std::string_view text, Json& out) {
  // Array and Object append to what is there, so members left from an earlier parse would
  // otherwise stay in the result.
  out = Json();
  return Reader(text).Document(out);
}

// The first byte's high bits tell the length, and each later byte carries six bits under 0x80:
// 0x20AC becomes E2 82 AC.
void AppendCodePoint(std::string& out, unsigned codePoint) {
  if (codePoint < 0x80) {
    out += char(codePoint);
  } else if (codePoint < 0x800) {
    out += char(0xC0 | (codePoint >> 6));
    out += char(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += char(0xE0 | (codePoint >> 12));
    out += char(0x80 | ((codePoint >> 6) & 0x3F));
    out += char(0x80 | (codePoint & 0x3F));
  } else {
    out += char(0xF0 | (codePoint >> 18));
    out += char(0x80 | ((codePoint >> 12) & 0x3F));
    out += char(0x80 | ((codePoint >> 6) & 0x3F));
    out += char(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace conformance
