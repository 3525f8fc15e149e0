// Styles as scripts see them: an element's style attribute as a
// declaration block (read and written with the core's CSS parser) and its
// computed style (from the page's cascade and layout).
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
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

// Compares exactly, so the name must already be in dashed lower-case form.
bool KnownProperty(std::string_view property) {
  return std::find(std::begin(kProperties), std::end(kProperties), property) != std::end(kProperties);
}

// backgroundColor -> background-color; cssFloat -> float; a dashed name as it is.
std::string PropertyOfMember(std::wstring_view member) {
  if (member == L"cssFloat") return "float";
  std::string property;
  for (wchar_t c : member) {
    // Each capital becomes a dash and its small letter, so a leading capital gives a leading dash:
    // WebkitTransform turns into -webkit-transform.
    if (c >= L'A' && c <= L'Z') {
      property += '-';
      property += static_cast<char>(c - L'A' + L'a');
    } else if (c < 0x80) {
      property += static_cast<char>(c);
    } else {
      // No CSS property here has such a character, and the empty result is refused by
      // KnownProperty.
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
    // A token runs up to white space, a comma or a parenthesis, so the arguments of a function are
    // handled one by one: "rgba(0,0,0,.5)" comes out as "rgba(0,0,0,0.5)".
    while (end < value.size() && !IsAsciiSpace(value[end]) && value[end] != ',' && value[end] != '(' && value[end] != ')')
      ++end;
    std::string_view token = value.substr(i, end - i);
    // Splits the token at the first character that cannot belong to a plain number. "1.50em" gives
    // "1.50" and "em", while "none" gives an empty number and is copied as it stands.
    size_t digits = token.find_first_not_of("+-0123456789.");
    std::string_view number = token.substr(0, digits);
    std::string_view unit = digits == std::string_view::npos ? std::string_view() : token.substr(digits);
    char* stop = nullptr;
    std::string text(number);
    double parsed = text.empty() ? 0 : std::strtod(text.c_str(), &stop);
    // A token counts as a number only if strtod uses up the whole numeric part and the rest is
    // letters or a percent sign. "1-2" fails the first test, and "10px/1.5" fails the second
    // because its rest is "px/1.5"; both are kept unchanged.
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
    // The separator is copied too, so spacing, commas and parentheses stay as written.
    if (end < value.size()) out += value[end];
    i = end + 1;
  }
  return out;
}

// Writes one line of text for the style attribute. A color of red followed by an important top of
// .5em gives "color: red; top: 0.5em !important;". An empty list gives empty text.
std::string Serialize(const std::vector<Declaration>& declarations) {
  std::string text;
  for (const Declaration& declaration : declarations) {
    if (!text.empty()) text += ' ';
    text += declaration.property + ": " + Canonical(declaration.value) + (declaration.important ? " !important;" : ";");
  }
  return text;
}

// Parses the attribute anew at each call, so a change made through setAttribute is seen at once. A
// missing node or attribute counts as an empty block.
std::vector<Declaration> DeclarationsOf(const Node* node) {
  const std::string* attribute = node ? node->Attribute("style") : nullptr;
  return attribute ? ParseDeclarations(*attribute) : std::vector<Declaration>{};
}

// The element's own (style attribute) declaration of a property, the last
// one; none when it has none.
std::optional<Declaration> Declared(const Node* node, std::string_view property) {
  std::vector<Declaration> declarations = DeclarationsOf(node);
  for (auto it = declarations.rbegin(); it != declarations.rend(); ++it)
    if (it->property == property) return std::move(*it);
  return std::nullopt;
}

// A declaration block's camel-case and dashed property names as members.
template <class Self>
class DeclarationObject : public TableObject<Self> {
 public:
  using TableObject<Self>::TableObject;

 protected:
  // Receives the dashed property name, whichever spelling the script used.
  virtual std::string Value(const std::string& property) = 0;
  // Does nothing unless overridden, which makes a block read-only: assignments to it succeed
  // without effect.
  virtual void SetValue(const std::string&, const std::string&, bool) {}

  // A name without a dash is taken as camel case, one with a dash as the property itself. Names
  // outside kProperties are not members, so the fixed table and ordinary script properties handle
  // them.
  bool FindDynamic(std::wstring_view name, DWORD, DISPID* id) override {
    std::string property = name.find(L'-') == std::wstring_view::npos ? PropertyOfMember(name) : Utf8(name);
    if (!KnownProperty(property)) return false;
    // The lookup is by property, so backgroundColor and background-color share one id. Ids are
    // places in properties_ counted from kDynamicBase.
    auto known = std::find(properties_.begin(), properties_.end(), property);
    if (known == properties_.end()) known = properties_.insert(properties_.end(), property);
    *id = kDynamicBase + static_cast<DISPID>(known - properties_.begin());
    return true;
  }
  HRESULT InvokeDynamic(DISPID id, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        IServiceProvider*) override {
    size_t index = static_cast<size_t>(id - kDynamicBase);
    // Rejects ids this object never gave out before the index is used.
    if (id < kDynamicBase || index >= properties_.size()) return DISP_E_MEMBERNOTFOUND;
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
      // Assignment has no way to pass a priority, so it is false here; setProperty can pass one.
      if (params && params->cArgs) SetValue(properties_[index], TextOf(params->rgvarg[0]), false);
      return S_OK;
    }
    Variant value = TextVariant(Value(properties_[index]));
    value.MoveTo(result);
    return S_OK;
  }

 private:
  // Properties asked for so far, by id. Entries must keep their places, since the engine may reuse
  // an id it was given earlier.
  std::vector<std::string> properties_;
};

// The style attribute as a live declaration block. It holds no declarations itself: reads parse
// the attribute and writes replace its whole text, so several such objects for one element agree
// with each other.
class InlineStyle : public DeclarationObject<InlineStyle> {
 public:
  InlineStyle(ScriptContext* context, NodeObject* element) : DeclarationObject(context), element_(element) {}
  static std::span<const TableEntry<InlineStyle>> Table();

 protected:
  std::string Value(const std::string& property) override {
    std::optional<Declaration> found = Declared(element_->node(), property);
    // An undeclared property reads as empty text, not as undefined.
    return found ? Canonical(found->value) : std::string();
  }
  // An empty value removes the declaration.
  void SetValue(const std::string& property, const std::string& value, bool important) override {
    Node* node = element_->node();
    // The element or its document may have gone while a script still held the style; the write is
    // then dropped.
    if (!node || !element_->context().host()) return;
    std::vector<Declaration> declarations = DeclarationsOf(node);
    // Removes every earlier declaration of the property, so the new one goes to the end. Setting
    // color to blue in "color: red; top: 0px;" gives "top: 0px; color: blue;".
    std::erase_if(declarations, [&](const Declaration& declaration) { return declaration.property == property; });
    std::string text(TrimAscii(value));
    if (!text.empty()) {
      // A value the parser would not keep (a stray ';' or '}') is refused whole.
      std::vector<Declaration> parsed = ParseDeclarations(property + ": " + text);
      // Returning here leaves the attribute untouched, so the earlier value survives a refused
      // one. "red; top: 0" parses to two declarations and is refused.
      if (parsed.size() != 1) return;
      declarations.push_back(parsed.front());
      // The priority can come from the argument or from the value's own text; either is enough.
      declarations.back().important = declarations.back().important || important;
    }
    // Removal ends here too. Removing the last declaration sets the attribute to empty text and
    // does not delete it.
    SetAttributeOf(*element_, *node, "style", Serialize(declarations));
  }

 private:
  // A counted reference, so a style that a script keeps also keeps its element's object.
  Com<NodeObject> element_;
};

std::span<const TableEntry<InlineStyle>> InlineStyle::Table() {
  using Entry = TableEntry<InlineStyle>;
  static constexpr Entry kTable[] = {
      {.name = L"cssText",
       .get = [](InlineStyle& s) { return TextVariant(Serialize(DeclarationsOf(s.element_->node()))); },
       .put =
           [](InlineStyle& s, const VARIANT& value) {
             // The text is parsed and written back, so what the parser drops does not reach the
             // attribute.
             if (Node* node = s.element_->node()) SetAttributeOf(*s.element_, *node, "style", Serialize(ParseDeclarations(TextOf(value))));
           }},
      {.name = L"length", .get = [](InlineStyle& s) { return IntVariant(static_cast<int>(DeclarationsOf(s.element_->node()).size())); }},
      {.name = L"item",
       .call =
           [](InlineStyle& s, const Args& args, Variant& result, EXCEPINFO*) {
             std::vector<Declaration> declarations = DeclarationsOf(s.element_->node());
             // A missing or non-numeric index becomes -1, which gives empty text like an index
             // past the end.
             int index = args.Int(0, -1);
             result = TextVariant(index >= 0 && static_cast<size_t>(index) < declarations.size() ? declarations[index].property
                                                                                                  : std::string());
             return S_OK;
           }},
      {.name = L"getPropertyValue",
       .call =
           [](InlineStyle& s, const Args& args, Variant& result, EXCEPINFO*) {
             // Goes straight to Value without KnownProperty, so a declared property outside the
             // member list can be read this way. Lowering the case lets "Color" match.
             result = TextVariant(s.Value(AsciiLower(args.Text(0))));
             return S_OK;
           }},
      {.name = L"getPropertyPriority",
       .call =
           [](InlineStyle& s, const Args& args, Variant& result, EXCEPINFO*) {
             std::optional<Declaration> found = Declared(s.element_->node(), AsciiLower(args.Text(0)));
             result = TextVariant(found && found->important ? "important" : "");
             return S_OK;
           }},
      {.name = L"setProperty",
       .call =
           [](InlineStyle& s, const Args& args, Variant&, EXCEPINFO*) {
             // A missing value counts as empty and removes the property. The third argument
             // matters only if it reads "important" in any case; other text leaves the priority
             // off.
             s.SetValue(AsciiLower(args.Text(0)), args[1] ? TextOf(*args[1]) : std::string(),
                        args.size() > 2 && AsciiLower(args.Text(2)) == "important");
             return S_OK;
           }},
      {.name = L"removeProperty",
       .call =
           [](InlineStyle& s, const Args& args, Variant& result, EXCEPINFO*) {
             std::string property = AsciiLower(args.Text(0));
             // The old value must be read before SetValue removes it, because it is the method's
             // result.
             result = TextVariant(s.Value(property));
             s.SetValue(property, "", false);
             return S_OK;
           }},
  };
  return kTable;
}

// ---- Computed style --------------------------------------------------------------

std::string Px(int value) { return std::to_string(value) + "px"; }

// Opaque colours use the rgb() form, all others rgba(). Alpha is scaled from 0..255 to 0..1 with
// two significant digits: 128 gives 0.50196, written as 0.5. Full transparency has its own branch
// with a plain 0.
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

std::string LengthText(const Length& length, int base) {
  // Keywords are answered first because they have no pixel size; other lengths are resolved
  // against base.
  if (length.IsAuto()) return "auto";
  if (length.IsNone()) return "none";
  return Px(length.Resolve(base));
}

std::string NumberText(double number) {
  char buffer[32];
  auto [written, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
  return error == std::errc() ? std::string(buffer, written) : std::string("0");
}

// Names of the computed values, by the enums' order.
constexpr std::string_view kDisplays[] = {"inline", "block", "list-item", "inline-block", "table", "table-row-group",
                                          "table-row", "table-cell", "table-caption", "none"};
constexpr std::string_view kPositions[] = {"static", "relative", "absolute", "fixed"};
constexpr std::string_view kFloats[] = {"none", "left", "right"};
constexpr std::string_view kClears[] = {"none", "left", "right", "both"};
constexpr std::string_view kTextAligns[] = {"start", "center", "right", "justify"};
constexpr std::string_view kOverflows[] = {"visible", "hidden", "auto", "scroll"};
constexpr std::string_view kWhiteSpaces[] = {"normal", "pre", "nowrap", "pre-wrap", "pre-line"};
constexpr std::string_view kListStyles[] = {"disc", "circle", "square", "decimal", "decimal-leading-zero",
                                            "lower-alpha", "upper-alpha", "lower-roman", "upper-roman",
                                            "lower-greek", "cjk-decimal", "none"};
constexpr std::string_view kBorderStyles[] = {"none", "solid", "dashed", "dotted", "double", "inset", "outset",
                                              "groove", "ridge"};
constexpr std::string_view kVerticalAligns[] = {"baseline", "sub", "super", "top", "middle", "bottom",
                                                "text-top", "text-bottom", ""};
constexpr std::string_view kTextTransforms[] = {"none", "uppercase", "lowercase", "capitalize"};
// The order matters: an index here is also the index into the style's margin, padding, border and
// offset arrays, with 0 top, 1 right, 2 bottom and 3 left.
constexpr std::string_view kSides[] = {"top", "right", "bottom", "left"};

template <class Enum, size_t N>
std::string NameOf(const std::string_view (&names)[N], Enum value) {
  // The enum's number is the index, so a new enum value needs its name at the same place in the
  // table. A value beyond the table gives empty text instead of reading past its end.
  size_t index = static_cast<size_t>(value);
  return index < N ? std::string(names[index]) : std::string();
}

// What the cascade leaves a property the engine does not compute.
constexpr std::pair<std::string_view, std::string_view> kInitialValues[] = {
    {"cursor", "auto"}, {"direction", "ltr"}, {"table-layout", "auto"}, {"pointer-events", "auto"},
    {"zoom", "1"},      {"background-image", "none"}, {"transform", "none"}, {"font-variant", "normal"},
};

// The computed style of an element, worked out again at each read. It keeps the base class's empty
// SetValue, so scripts cannot change it.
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
  // An element outside the document has no computed style, so every property reads as empty text.
  if (!node || !page || !node->IsElement() || !element_->context().InDocument(node)) return "";
  // Must come before the style and the layout are fetched, so that the answer reflects changes
  // scripts have made since the last layout.
  page->EnsureLayout();
  const ComputedStyle& style = page->StyleOf(node);
  const LayoutResult& layout = page->layout();
  Rect box = layout.BoundsOf(node);
  // Percentages of the box's containing block, as far as layout tells it.
  int base = node->parent && node->parent->IsElement() ? layout.BoundsOf(node->parent).width : layout.layoutWidth;
  // Tries each side's names in turn. "margin-left" matches in the last round and reads margin[3];
  // with a margin of 10% and a base of 400 it gives "40px". The bare side name stands for the
  // offset.
  for (int side = 0; side < 4; ++side) {
    std::string name(kSides[side]);
    if (property == "margin-" + name) return Px(style.margin[side].Resolve(base));
    if (property == "padding-" + name) return Px(style.padding[side].Resolve(base));
    if (property == "border-" + name + "-width") return Px(style.borderWidth[side]);
    if (property == "border-" + name + "-style") return NameOf(kBorderStyles, style.borderStyle[side]);
    if (property == "border-" + name + "-color") return ColorText(style.borderColor[side]);
    // An automatic offset stays "auto"; it is not replaced by the position layout found.
    if (property == name) return style.offset[side].IsAuto() ? "auto" : LengthText(style.offset[side], base);
  }
  if (property == "display") return NameOf(kDisplays, style.display);
  if (property == "position") return NameOf(kPositions, style.position);
  if (property == "float") return NameOf(kFloats, style.floating);
  if (property == "clear") return NameOf(kClears, style.clear);
  if (property == "visibility") return style.visible ? "visible" : "hidden";
  if (property == "opacity") return NumberText(style.opacity);
  if (property == "z-index") return style.zIndexAuto ? "auto" : std::to_string(style.zIndex);
  if (property == "box-sizing") return style.boxSizing == BoxSizing::BorderBox ? "border-box" : "content-box";
  if (property == "color") return ColorText(style.color);
  if (property == "background-color") return ColorText(style.background);
  if (property == "font-size") return Px(style.fontSizePx);
  // The style holds the weight as a single flag, so one of two numbers is the answer.
  if (property == "font-weight") return style.bold ? "700" : "400";
  if (property == "font-style") return style.italic ? "italic" : "normal";
  if (property == "text-decoration" || property == "text-decoration-line") {
    std::string lines = std::string(style.underline ? "underline " : "") + (style.overline ? "overline " : "") +
                        (style.lineThrough ? "line-through " : "");
    // Each word is added with a trailing space, and the last one is cut off here. Underline and
    // line-through together give "underline line-through".
    return lines.empty() ? "none" : lines.substr(0, lines.size() - 1);
  }
  if (property == "text-align") return NameOf(kTextAligns, style.textAlign);
  if (property == "text-transform") return NameOf(kTextTransforms, style.textTransform);
  if (property == "white-space") return NameOf(kWhiteSpaces, style.whiteSpace);
  // The style has one overflow value for both axes, so the three names answer alike.
  if (property == "overflow" || property == "overflow-x" || property == "overflow-y")
    return NameOf(kOverflows, style.overflow);
  if (property == "list-style-type") return NameOf(kListStyles, style.listStyle);
  if (property == "list-style-position") return style.listStyleInside ? "inside" : "outside";
  if (property == "vertical-align")
    return style.verticalAlign == VerticalAlign::Length ? LengthText(style.verticalAlignLength, base)
                                                        : NameOf(kVerticalAligns, style.verticalAlign);
  if (property == "line-height") {
    switch (style.lineHeight.kind) {
      case LineHeight::Kind::Normal: return "normal";
      // A plain number is a factor of the font size, rounded to the nearest pixel: 1.5 at 13px is
      // 19.5, and adding 0.5 gives "20px".
      case LineHeight::Kind::Number: return Px(static_cast<int>(style.lineHeight.value * style.fontSizePx + 0.5f));
      // The cast drops any fraction of a pixel.
      case LineHeight::Kind::Px: return Px(static_cast<int>(style.lineHeight.value));
    }
  }
  // Zero spacing is reported by its keyword, whereas word-spacing reports "0px".
  if (property == "letter-spacing") return style.letterSpacing ? Px(style.letterSpacing) : "normal";
  if (property == "word-spacing") return Px(style.wordSpacing);
  if (property == "text-indent") return LengthText(style.textIndent, base);
  if (property == "border-collapse") return style.borderCollapse ? "collapse" : "separate";
  if (property == "border-top-left-radius" || property == "border-top-right-radius" ||
      property == "border-bottom-left-radius" || property == "border-bottom-right-radius")
    return style.borderRadius < 0 ? std::to_string(-style.borderRadius) + "%" : Px(style.borderRadius);
  if (property == "min-width") return LengthText(style.minWidth, base);
  if (property == "min-height") return LengthText(style.minHeight, base);
  if (property == "max-width") return LengthText(style.maxWidth, base);
  if (property == "max-height") return LengthText(style.maxHeight, base);
  if (property == "width" || property == "height") {
    // The used size of the content box, as browsers give it for a rendered
    // element; an inline one, or one that is not rendered, has its own value.
    bool width = property == "width";
    const Length& given = width ? style.width : style.height;
    // Width and height have no effect on an inline box, so its measured size is not given out.
    if (style.display == Display::Inline) return "auto";
    // An element with display none has no box to measure, so its own value is given, with
    // percentages resolved: 50% of a base of 400 is "200px".
    if (box.Empty() && style.display == Display::None) return LengthText(given, base);
    // The layout box includes padding and borders, which are taken off to reach the content box. A
    // width of 200 with 10 of padding and 1 of border on each side gives 178.
    int inner = width ? box.width - style.padding[1].Resolve(base) - style.padding[3].Resolve(base) -
                            style.borderWidth[1] - style.borderWidth[3]
                      : box.height - style.padding[0].Resolve(base) - style.padding[2].Resolve(base) -
                            style.borderWidth[0] - style.borderWidth[2];
    // Padding and borders can exceed the box, and a size must not come out negative.
    return Px(std::max(0, inner));
  }
  // Reached by properties without a branch above, such as the margin shorthand. The element's
  // style attribute is asked first, then kInitialValues, and a property found in neither reads as
  // empty text.
  if (std::optional<Declaration> declared = Declared(node, property)) return Canonical(declared->value);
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
             // Computed values carry no priority, so the answer is empty whatever is asked.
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

// Needs no host at this point, since the object reaches the element only when a member is used.
// Each call makes a new object.
Com<HostObject> MakeInlineStyle(ScriptContext* context, NodeObject* element) { return MakeCounted<InlineStyle>(context, element); }
Com<HostObject> MakeComputedStyle(ScriptContext* context, NodeObject* element) {
  return MakeCounted<ComputedStyleObject>(context, element);
}

}  // namespace standin
