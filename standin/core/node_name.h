// The name of a node or an attribute (an element's tag, a doctype's name,
// "href") in four bytes. The names pages use are nearly all known ones (the
// HTML, SVG and MathML elements and the common attributes): those point into
// one table that lives as long as the process and is never written, so a
// thousand <td class> cost no more than a pointer a name. Any other name is
// a string of its own. Portable, no Win32.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace standin {

class NodeName {
 public:
  NodeName() = default;
  explicit NodeName(std::string_view text);
  NodeName(const NodeName& other);
  NodeName(NodeName&& other) noexcept : bits_(other.bits_) { other.bits_ = 0; }
  NodeName& operator=(const NodeName& other);
  NodeName& operator=(NodeName&& other) noexcept;
  NodeName& operator=(std::string_view text) { return *this = NodeName(text); }
  ~NodeName() { Release(); }

  const std::string& str() const;
  operator const std::string&() const { return str(); }
  operator std::string_view() const { return str(); }
  size_t size() const { return str().size(); }
  bool empty() const { return str().empty(); }
  const char* data() const { return str().data(); }
  const char* c_str() const { return str().c_str(); }
  char operator[](size_t i) const { return str()[i]; }
  int compare(size_t position, size_t count, std::string_view text) const {
    return str().compare(position, count, text);
  }

  bool operator==(const NodeName& other) const { return bits_ == other.bits_ || str() == other.str(); }
  friend bool operator==(const NodeName& name, std::string_view text) { return name.str() == text; }
  friend bool operator==(const NodeName& name, const char* text) { return name.str() == text; }
  friend bool operator==(const NodeName& name, const std::string& text) { return name.str() == text; }
  friend auto operator<=>(const NodeName& a, const NodeName& b) { return a.str() <=> b.str(); }
  friend std::string operator+(const char* text, const NodeName& name) { return text + name.str(); }
  friend std::string operator+(const std::string& text, const NodeName& name) { return text + name.str(); }
  friend std::string operator+(const NodeName& name, const char* text) { return name.str() + text; }
  friend std::string operator+(const NodeName& name, const std::string& text) { return name.str() + text; }

 private:
  void Release();
  // A known name's string in the table, or (low bit set) a string of its
  // own; 0 is the empty name.
  uintptr_t bits_ = 0;
};

}  // namespace standin
