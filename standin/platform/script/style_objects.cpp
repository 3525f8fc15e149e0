// Styles as scripts see them: an element's style attribute as a
// declaration block (read and written with the core's CSS parser) and its
// computed style (from the page's cascade and layout).
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "core/ascii.h"
#include "core/css.h"
#include "core/layout.h"
#include "platform/script/node_object.h"
#include "platform/script/objects.h"
#include "platform/script/reflect.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

// The properties a style declaration has as camel-case members
// (style.backgroundColor): the CSS properties of the ES5 era's browsers.
constexpr std::string_view kProperties[] = {
    "align-content", "align-items", "align-self", "animation", "background", "background-attachment",
    "background-clip", "background-color", "background-image", "background-origin", "background-position",
    "background-repeat", "background-size", "border", "border-bottom", "border-bottom-color",
    "border-bottom-left-radius", "border-bottom-right-radius", "border-bottom-style", "border-bottom-width",
    "border-collapse", "border-color", "border-left", "border-left-color", "border-left-style", "border-left-width",
    "border-radius", "border-right", "border-right-color", "border-right-style", "border-right-width",
    "border-spacing", "border-style", "border-top", "border-top-color", "border-top-left-radius",
    "border-top-right-radius", "border-top-style", "border-top-width", "border-width", "bottom", "box-shadow",
    "box-sizing", "caption-side", "clear", "clip", "color", "content", "counter-increment", "counter-reset",
    "cursor", "direction", "display", "empty-cells", "flex", "flex-basis", "flex-direction", "flex-flow",
    "flex-grow", "flex-shrink", "flex-wrap", "float", "font", "font-family", "font-size", "font-style",
    "font-variant", "font-weight", "height", "justify-content", "left", "letter-spacing", "line-height",
    "list-style", "list-style-image", "list-style-position", "list-style-type", "margin", "margin-bottom",
    "margin-left", "margin-right", "margin-top", "max-height", "max-width", "min-height", "min-width", "opacity",
    "order", "outline", "outline-color", "outline-offset", "outline-style", "outline-width", "overflow",
    "overflow-x", "overflow-y", "padding", "padding-bottom", "padding-left", "padding-right", "padding-top",
    "page-break-after", "page-break-before", "page-break-inside", "pointer-events", "position", "quotes",
    "resize", "right", "table-layout", "text-align", "text-decoration", "text-indent", "text-overflow",
    "text-shadow", "text-transform", "top", "transform", "transform-origin", "transition", "transition-delay",
    "transition-duration", "transition-property", "transition-timing-function", "unicode-bidi", "user-select",
    "vertical-align", "visibility", "white-space", "width", "word-break", "word-spacing", "word-wrap", "z-index",
    "zoom",
};

bool KnownProperty(std::string_view property) {
  return std::find(std::begin(kProperties), std::end(kProperties), property) != std::end(kProperties);
}

// backgroundColor -> background-color; cssFloat -> float; a dashed name as it is.
std::string PropertyOfMember(std::wstring_view member) {
  if (member == L"cssFloat") return "float";
  std::string property;
  for (wchar_t c : member) {
    if (c >= L'A' && c <= L'Z') {
      property += '-';
      property += static_cast<char>(c - L'A' + L'a');
    } else if (c < 0x80) {
      property += static_cast<char>(c);
    } else {
      return "";
    }
  }
  return property;
}

// Numbers as a browser writes them back: ".5" is "0.5", "1.50em" is "1.5em".
std::string Canonical(std::string_view value) {
  std::string out;
  size_t i = 0;
  while (i < value.size()) {
    size_t end = i;
    while (end < value.size() && !IsAsciiSpace(value[end]) && value[end] != ',' && value[end] != '(' && value[end] != ')')
      ++end;
    std::string_view token = value.substr(i, end - i);
    size_t digits = token.find_first_not_of("+-0123456789.");
    std::string_view number = token.substr(0, digits);
    std::string_view unit = digits == std::string_view::npos ? std::string_view() : token.substr(digits);
    char* stop = nullptr;
    std::string text(number);
    double parsed = text.empty() ? 0 : std::strtod(text.c_str(), &stop);
    bool isNumber = !text.empty() && stop == text.c_str() + text.size() &&
                    std::all_of(unit.begin(), unit.end(), [](char c) { return IsAsciiAlpha(c) || c == '%'; }) &&
                    text.find_first_of("0123456789") != std::string::npos;
    if (isNumber) {
      char buffer[32];
      auto [written, error] = std::to_chars(buffer, buffer + sizeof buffer, parsed);
      out.append(buffer, error == std::errc() ? written : buffer);
      out += unit;
    } else {
      out += token;
    }
    if (end < value.size()) out += value[end];
    i = end + 1;
  }
  return out;
}

std::string Serialize(const std::vector<Declaration>& declarations) {
  std::string text;
  for (const Declaration& declaration : declarations) {
    if (!text.empty()) text += ' ';
    text += declaration.property + ": " + Canonical(declaration.value) + (declaration.important ? " !important;" : ";");
  }
  return text;
}

std::vector<Declaration> DeclarationsOf(const Node* node) {
  const std::string* attribute = node ? node->Attribute("style") : nullptr;
  return attribute ? ParseDeclarations(*attribute) : std::vector<Declaration>{};
}

const Declaration* Find(const std::vector<Declaration>& declarations, std::string_view property) {
  for (auto it = declarations.rbegin(); it != declarations.rend(); ++it)
    if (it->property == property) return &*it;
  return nullptr;
}

// A declaration block's camel-case and dashed property names as members.
template <class Self>
class DeclarationObject : public TableObject<Self> {
 public:
  using TableObject<Self>::TableObject;

 protected:
  virtual std::string Value(const std::string& property) = 0;
  virtual void SetValue(const std::string&, const std::string&, bool) {}

  bool FindDynamic(std::wstring_view name, DWORD, DISPID* id) override {
    std::string property = name.find(L'-') == std::wstring_view::npos ? PropertyOfMember(name) : Utf8(name);
    if (!KnownProperty(property)) return false;
    auto known = std::find(properties_.begin(), properties_.end(), property);
    if (known == properties_.end()) known = properties_.insert(properties_.end(), property);
    *id = kDynamicBase + static_cast<DISPID>(known - properties_.begin());
    return true;
  }
  HRESULT InvokeDynamic(DISPID id, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        IServiceProvider*) override {
    size_t index = static_cast<size_t>(id - kDynamicBase);
    if (id < kDynamicBase || index >= properties_.size()) return DISP_E_MEMBERNOTFOUND;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      if (params && params->cArgs) SetValue(properties_[index], TextOf(params->rgvarg[0]), false);
      return S_OK;
    }
    Variant value = TextVariant(Value(properties_[index]));
    value.MoveTo(result);
    return S_OK;
  }

 private:
  std::vector<std::string> properties_;
};

class InlineStyle : public DeclarationObject<InlineStyle> {
 public:
  InlineStyle(ScriptContext* context, NodeObject* element) : DeclarationObject(context), element_(element) {}
  static std::span<const TableEntry<InlineStyle>> Table();

 protected:
  std::string Value(const std::string& property) override {
    const Declaration* found = Find(DeclarationsOf(element_->node()), property);
    return found ? Canonical(found->value) : std::string();
  }
  // An empty value removes the declaration.
  void SetValue(const std::string& property, const std::string& value, bool important) override {
    Node* node = element_->node();
    if (!node || !element_->context().host()) return;
    std::vector<Declaration> declarations = DeclarationsOf(node);
    std::erase_if(declarations, [&](const Declaration& declaration) { return declaration.property == property; });
    std::string text(TrimAscii(value));
    if (!text.empty()) {
      // A value the parser would not keep (a stray ';' or '}') is refused whole.
      std::vector<Declaration> parsed = ParseDeclarations(property + ": " + text);
      if (parsed.size() != 1) return;
      declarations.push_back(parsed.front());
      declarations.back().important = declarations.back().important || important;
    }
    SetAttributeOf(*element_, *node, "style", Serialize(declarations));
  }

 private:
  Com<NodeObject> element_;
};

std::span<const TableEntry<InlineStyle>> InlineStyle::Table() {
  using Entry = TableEntry<InlineStyle>;
  static constexpr Entry kTable[] = {
      {.name = L"cssText",
       .get = [](InlineStyle& s) { return TextVariant(Serialize(DeclarationsOf(s.element_->node()))); },
       .put =
           [](InlineStyle& s, const VARIANT& value) {
             if (Node* node = s.element_->node()) SetAttributeOf(*s.element_, *node, "style", Serialize(ParseDeclarations(TextOf(value))));
           }},
      {.name = L"length", .get = [](InlineStyle& s) { return IntVariant(static_cast<int>(DeclarationsOf(s.element_->node()).size())); }},
      {.name = L"item",
       .call =
           [](InlineStyle& s, const Args& args, Variant& result, EXCEPINFO*) {
             std::vector<Declaration> declarations = DeclarationsOf(s.element_->node());
             int index = args.Int(0, -1);
             result = TextVariant(index >= 0 && static_cast<size_t>(index) < declarations.size() ? declarations[index].property
                                                                                                  : std::string());
             return S_OK;
           }},
      {.name = L"getPropertyValue",
       .call =
           [](InlineStyle& s, const Args& args, Variant& result, EXCEPINFO*) {
             result = TextVariant(s.Value(AsciiLower(args.Text(0))));
             return S_OK;
           }},
      {.name = L"getPropertyPriority",
       .call =
           [](InlineStyle& s, const Args& args, Variant& result, EXCEPINFO*) {
             const Declaration* found = Find(DeclarationsOf(s.element_->node()), AsciiLower(args.Text(0)));
             result = TextVariant(found && found->important ? "important" : "");
             return S_OK;
           }},
      {.name = L"setProperty",
       .call =
           [](InlineStyle& s, const Args& args, Variant&, EXCEPINFO*) {
             s.SetValue(AsciiLower(args.Text(0)), args[1] ? TextOf(*args[1]) : std::string(),
                        args.size() > 2 && AsciiLower(args.Text(2)) == "important");
             return S_OK;
           }},
      {.name = L"removeProperty",
       .call =
           [](InlineStyle& s, const Args& args, Variant& result, EXCEPINFO*) {
             std::string property = AsciiLower(args.Text(0));
             result = TextVariant(s.Value(property));
             s.SetValue(property, "", false);
             return S_OK;
           }},
  };
  return kTable;
}

// ---- Computed style --------------------------------------------------------------

std::string Px(int value) { return std::to_string(value) + "px"; }

std::string ColorText(const Color& color) {
  char text[48];
  if (color.a == 255)
    std::snprintf(text, sizeof text, "rgb(%d, %d, %d)", color.r, color.g, color.b);
  else if (color.a == 0)
    std::snprintf(text, sizeof text, "rgba(%d, %d, %d, 0)", color.r, color.g, color.b);
  else
    std::snprintf(text, sizeof text, "rgba(%d, %d, %d, %.2g)", color.r, color.g, color.b, color.a / 255.0);
  return text;
}

std::string DisplayText(Display display) {
  switch (display) {
    case Display::Inline: return "inline";
    case Display::Block: return "block";
    case Display::ListItem: return "list-item";
    case Display::InlineBlock: return "inline-block";
    case Display::Table: return "table";
    case Display::TableRowGroup: return "table-row-group";
    case Display::TableRow: return "table-row";
    case Display::TableCell: return "table-cell";
    case Display::None: return "none";
  }
  return "inline";
}

// What the cascade leaves a property the engine does not compute.
constexpr std::pair<std::string_view, std::string_view> kInitialValues[] = {
    {"opacity", "1"},          {"position", "static"},  {"float", "none"},         {"clear", "none"},
    {"visibility", "visible"}, {"z-index", "auto"},     {"top", "auto"},           {"left", "auto"},
    {"right", "auto"},         {"bottom", "auto"},      {"box-sizing", "content-box"}, {"line-height", "normal"},
    {"vertical-align", "baseline"}, {"cursor", "auto"}, {"border-top-width", "0px"}, {"border-right-width", "0px"},
    {"border-bottom-width", "0px"}, {"border-left-width", "0px"}, {"border-top-style", "none"},
    {"border-right-style", "none"}, {"border-bottom-style", "none"}, {"border-left-style", "none"},
    {"min-width", "0px"},      {"min-height", "0px"},   {"max-width", "none"},     {"max-height", "none"},
    {"text-transform", "none"}, {"letter-spacing", "normal"}, {"word-spacing", "0px"}, {"text-indent", "0px"},
    {"background-image", "none"}, {"transform", "none"}, {"font-family", "sans-serif"}, {"direction", "ltr"},
    {"border-collapse", "separate"}, {"table-layout", "auto"}, {"pointer-events", "auto"}, {"zoom", "1"},
};

class ComputedStyleObject : public DeclarationObject<ComputedStyleObject> {
 public:
  ComputedStyleObject(ScriptContext* context, NodeObject* element) : DeclarationObject(context), element_(element) {}
  static std::span<const TableEntry<ComputedStyleObject>> Table();

 protected:
  std::string Value(const std::string& property) override;

 private:
  Com<NodeObject> element_;
};

std::string ComputedStyleObject::Value(const std::string& property) {
  Node* node = element_->node();
  Page* page = element_->context().page();
  if (!node || !page || !node->IsElement()) return "";
  page->EnsureLayout();
  const bool shown = element_->context().InDocument(node);
  const ComputedStyle& style = page->StyleOf(node);
  static constexpr std::string_view kSides[] = {"top", "right", "bottom", "left"};
  for (int side = 0; side < 4; ++side) {
    if (property == "margin-" + std::string(kSides[side])) return Px(style.margin[side]);
    if (property == "padding-" + std::string(kSides[side])) return Px(style.padding[side]);
  }
  if (property == "display") return shown ? DisplayText(style.display) : "";
  if (property == "color") return ColorText(style.color);
  if (property == "background-color") return ColorText(style.background);
  if (property == "font-size") return Px(style.fontSizePx);
  if (property == "font-weight") return style.bold ? "700" : "400";
  if (property == "font-style") return style.italic ? "italic" : "normal";
  if (property == "text-decoration" || property == "text-decoration-line") return style.underline ? "underline" : "none";
  if (property == "text-align") return style.textAlign == TextAlign::Center ? "center" : style.textAlign == TextAlign::Right ? "right" : "start";
  if (property == "white-space")
    return style.whiteSpace == WhiteSpace::Pre ? "pre" : style.whiteSpace == WhiteSpace::NoWrap ? "nowrap" : "normal";
  if (property == "overflow" || property == "overflow-x" || property == "overflow-y")
    return style.overflow == Overflow::Hidden ? "hidden" : style.overflow == Overflow::Auto ? "auto"
           : style.overflow == Overflow::Scroll ? "scroll" : "visible";
  if (property == "list-style-type") {
    static constexpr std::string_view kTypes[] = {"disc", "circle", "square", "decimal", "none"};
    return std::string(kTypes[static_cast<int>(style.listStyle)]);
  }
  if (property == "width" || property == "height") {
    // The used size of the content box, as browsers give it for a rendered element.
    Rect box = page->layout().BoundsOf(node);
    if (box.Empty() && style.display != Display::Inline) {
      const Declaration* declared = Find(DeclarationsOf(node), property);
      return declared ? declared->value : "auto";
    }
    int size = property == "width" ? box.width - style.padding[1] - style.padding[3]
                                   : box.height - style.padding[0] - style.padding[2];
    return style.display == Display::Inline ? "auto" : Px(std::max(0, size));
  }
  if (const Declaration* declared = Find(DeclarationsOf(node), property)) return Canonical(declared->value);
  for (const auto& [name, value] : kInitialValues)
    if (name == property) return std::string(value);
  return "";
}

std::span<const TableEntry<ComputedStyleObject>> ComputedStyleObject::Table() {
  using Entry = TableEntry<ComputedStyleObject>;
  static constexpr Entry kTable[] = {
      {.name = L"getPropertyValue",
       .call =
           [](ComputedStyleObject& s, const Args& args, Variant& result, EXCEPINFO*) {
             result = TextVariant(s.Value(AsciiLower(args.Text(0))));
             return S_OK;
           }},
      {.name = L"getPropertyPriority",
       .call =
           [](ComputedStyleObject&, const Args&, Variant& result, EXCEPINFO*) {
             result = TextVariant("");
             return S_OK;
           }},
      {.name = L"length", .get = [](ComputedStyleObject&) { return IntVariant(static_cast<int>(std::size(kProperties))); }},
      {.name = L"item",
       .call =
           [](ComputedStyleObject&, const Args& args, Variant& result, EXCEPINFO*) {
             int index = args.Int(0, -1);
             result = TextVariant(index >= 0 && static_cast<size_t>(index) < std::size(kProperties) ? std::string(kProperties[index])
                                                                                                    : std::string());
             return S_OK;
           }},
      {.name = L"cssText", .get = [](ComputedStyleObject&) { return TextVariant(""); }},
  };
  return kTable;
}

}  // namespace

Com<HostObject> MakeInlineStyle(ScriptContext* context, NodeObject* element) { return MakeCounted<InlineStyle>(context, element); }
Com<HostObject> MakeComputedStyle(ScriptContext* context, NodeObject* element) {
  return MakeCounted<ComputedStyleObject>(context, element);
}

}  // namespace standin
