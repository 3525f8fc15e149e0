// Properties that reflect an element's attributes (a.href, img.alt,
// script.async), and which elements have them, for the node tables.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/ascii.h"
#include "platform/script/node_object.h"

namespace standin {

// A text known when the program is built, as a template argument.
template <size_t N>
struct Name {
  char text[N];
  constexpr Name(const char (&given)[N]) { std::copy_n(given, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// Sets an attribute for a script: the document is laid out again, live
// lists see it, a handler attribute counts again.
void SetAttributeOf(NodeObject& self, Node& node, const std::string& name, const std::string& value);
void RemoveAttributeOf(NodeObject& self, Node& node, const std::string& name);
// The attribute as a URL resolved against the document's base ("" when absent).
std::string UrlAttribute(NodeObject& self, const Node& node, std::string_view name);

// Whether the element is one of the tags (a space-separated list).
template <Name kTags>
bool IsTag(const Node& node) {
  if (!node.IsElement()) return false;
  std::string_view tags = kTags.view();
  for (size_t start = 0; start < tags.size();) {
    size_t end = std::min(tags.find(' ', start), tags.size());
    if (tags.substr(start, end - start) == node.name) return true;
    start = end + 1;
  }
  return false;
}

template <Name kAttribute>
Variant StringAttribute(NodeObject&, Node& node) {
  const std::string* value = node.Attribute(kAttribute.view());
  return TextVariant(value ? *value : std::string());
}

template <Name kAttribute>
void SetStringAttribute(NodeObject& self, Node& node, const VARIANT& value) {
  SetAttributeOf(self, node, std::string(kAttribute.view()), TextOf(value));
}

template <Name kAttribute>
Variant UrlAttributeValue(NodeObject& self, Node& node) {
  return TextVariant(UrlAttribute(self, node, kAttribute.view()));
}

template <Name kAttribute>
Variant BoolAttribute(NodeObject&, Node& node) {
  return BoolVariant(node.Attribute(kAttribute.view()) != nullptr);
}

template <Name kAttribute>
void SetBoolAttribute(NodeObject& self, Node& node, const VARIANT& value) {
  if (VariantTruth(value))
    SetAttributeOf(self, node, std::string(kAttribute.view()), "");
  else
    RemoveAttributeOf(self, node, std::string(kAttribute.view()));
}

// An attribute holding a whole number, or `otherwise` when it holds none.
template <Name kAttribute, int kOtherwise>
Variant IntAttribute(NodeObject&, Node& node) {
  const std::string* value = node.Attribute(kAttribute.view());
  if (!value) return IntVariant(kOtherwise);
  std::string_view text = TrimAscii(*value);
  bool negative = !text.empty() && text.front() == '-';
  if (negative || (!text.empty() && text.front() == '+')) text.remove_prefix(1);
  if (text.empty() || !IsAsciiDigit(text.front())) return IntVariant(kOtherwise);
  long long number = 0;
  for (size_t i = 0; i < text.size() && IsAsciiDigit(text[i]) && number < 2147483647LL; ++i)
    number = number * 10 + (text[i] - '0');
  number = std::min(number, 2147483647LL);
  return IntVariant(static_cast<int>(negative ? -number : number));
}

template <Name kAttribute>
void SetIntAttribute(NodeObject& self, Node& node, const VARIANT& value) {
  double number = VariantNumber(value);
  number = number == number ? std::clamp(number, -2147483648.0, 2147483647.0) : 0;
  SetAttributeOf(self, node, std::string(kAttribute.view()), std::to_string(static_cast<long long>(number)));
}

}  // namespace standin
