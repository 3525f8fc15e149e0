// Form controls: see form_controls.h.
#include "form_controls.h"

#include "ascii.h"
#include "layout.h"

namespace standin {
namespace {

// Answers questions about form controls straight from the DOM: which kind an element is, which
// option a select shows and what text a control displays. Type checks go through LowerAttribute,
// which makes a missing attribute and an empty one look alike, and InputType turns that empty
// result into "text". The select functions share one walk over the options. Text is read from the
// attributes or content until ControlValue creates the live value, which ControlText then prefers
// for textareas and for inputs that aren't buttons.
std::string LowerAttribute(const Node& element, std::string_view name) {
  const std::string* value = element.Attribute(name);
  return value ? AsciiLower(TrimAscii(*value)) : std::string();
}

// Expects a type already in lower case, as InputType returns it.
bool IsButtonType(std::string_view type) {
  return type == "submit" || type == "button" || type == "reset" || type == "image";
}

// Calls visit with each of a select's options in tree order, those inside its
// optgroups included.
template <typename NodeType, typename Visit>
void ForEachOption(NodeType& select, Visit&& visit) {
  // Only direct children and the direct children of an optgroup are looked at; an option nested
  // any deeper is not visited.
  for (const auto& child : select.children) {
    if (child->IsElement("option")) visit(*child);
    if (!child->IsElement("optgroup")) continue;
    for (const auto& grouped : child->children)
      if (grouped->IsElement("option")) visit(*grouped);
  }
}

}  // namespace

std::string InputType(const Node& input) {
  std::string type = LowerAttribute(input, "type");
  return type.empty() ? "text" : type;
}

// When this returns false, *kind is left unwritten, so callers must check the result before
// reading it.
bool ControlKindOf(const Node& element, ControlKind* kind) {
  if (!element.IsElement()) return false;
  if (element.name == "textarea") {
    *kind = ControlKind::TextArea;
  } else if (element.name == "button") {
    *kind = ControlKind::Button;
  } else if (element.name == "select") {
    *kind = ControlKind::Select;
  } else if (element.name == "input") {
    // InputType passes unknown words through, so a type without a branch below, such as "email",
    // ends up as a TextField.
    std::string type = InputType(element);
    if (type == "hidden") return false;
    if (type == "password")
      *kind = ControlKind::Password;
    else if (type == "checkbox")
      *kind = ControlKind::CheckBox;
    else if (type == "radio")
      *kind = ControlKind::Radio;
    else if (IsButtonType(type))
      *kind = ControlKind::Button;
    else
      *kind = ControlKind::TextField;
  } else {
    return false;
  }
  return true;
}

bool IsSubmitButton(const Node& element) {
  if (element.IsElement("button")) {
    // LowerAttribute is used instead of InputType because a button without a type must stay empty
    // here; InputType would report "text" and the button would not submit.
    std::string type = LowerAttribute(element, "type");
    return type.empty() || type == "submit";
  }
  if (element.IsElement("input")) {
    std::string type = InputType(element);
    return type == "submit" || type == "image";
  }
  return false;
}

bool IsResetButton(const Node& element) {
  return (element.IsElement("input") || element.IsElement("button")) && LowerAttribute(element, "type") == "reset";
}

bool HasLiveValue(const Node& element) { return element.IsElement("input") || element.IsElement("textarea"); }

std::vector<Node*> SelectOptions(Node& select) {
  std::vector<Node*> options;
  ForEachOption(select, [&](Node& option) { options.push_back(&option); });
  return options;
}

std::vector<const Node*> SelectOptions(const Node& select) {
  std::vector<const Node*> options;
  ForEachOption(select, [&](const Node& option) { options.push_back(&option); });
  return options;
}

// The option needs a parent unless it is disabled itself, because the second test dereferences the
// parent.
bool IsDisabledOption(const Node& option) {
  return option.Attribute("disabled") || (option.parent->IsElement("optgroup") && option.parent->Attribute("disabled"));
}

const Node* SelectedOption(const Node& select) {
  std::vector<const Node*> options = SelectOptions(select);
  if (select.Attribute("multiple")) {
    for (const Node* option : options)
      if (option->Attribute("selected")) return option;
    return nullptr;
  }
  // Walking backwards finds the last marked option first: with B and C both marked, C is returned.
  // A marked option counts even if it is disabled; only the fallback below skips disabled ones.
  for (auto option = options.rbegin(); option != options.rend(); ++option)
    if ((*option)->Attribute("selected")) return *option;
  for (const Node* option : options)
    if (!IsDisabledOption(*option)) return option;
  return nullptr;
}

std::string OptionLabel(const Node& option) { return CollapseWhitespace(option.TextContent()); }

// An empty value attribute still counts as present, so value="" submits an empty string and not
// the label.
std::string OptionValue(const Node& option) {
  const std::string* value = option.Attribute("value");
  return value ? *value : OptionLabel(option);
}

std::string ControlText(const Node& control) {
  if (control.IsElement("input")) {
    std::string type = InputType(control);
    const std::string* value = control.Attribute("value");
    // Button types are settled before the live value is looked at, so their label comes from
    // attributes alone. An empty value attribute gives an empty label, not the default word.
    if (IsButtonType(type)) {
      if (value) return *value;
      if (type == "submit") return "Submit";
      if (type == "reset") return "Reset";
      if (type == "image") {
        const std::string* alt = control.Attribute("alt");
        return alt ? *alt : "Submit";
      }
      return "";
    }
    if (control.value) return *control.value;
    return value ? *value : std::string();
  }
  if (control.IsElement("textarea")) return control.value ? *control.value : control.TextContent();
  if (control.IsElement("button")) return CollapseWhitespace(control.TextContent());
  if (control.IsElement("select")) {
    const Node* option = SelectedOption(control);
    return option ? OptionLabel(*option) : std::string();
  }
  return "";
}

std::string& ControlValue(Node& control) {
  // The live value is still null when ControlText runs, so the copy starts from the attribute or
  // the text content. It is made only once, so later changes to the attribute don't reach it.
  if (!control.value) control.value = std::make_unique<std::string>(ControlText(control));
  return *control.value;
}

}  // namespace standin
