// Form controls: see form_controls.h.
#include "form_controls.h"

#include "ascii.h"
#include "layout.h"

namespace standin {
namespace {

std::string LowerAttribute(const Node& element, std::string_view name) {
  const std::string* value = element.Attribute(name);
  return value ? AsciiLower(TrimAscii(*value)) : std::string();
}

bool IsButtonType(std::string_view type) {
  return type == "submit" || type == "button" || type == "reset" || type == "image";
}

}  // namespace

std::string InputType(const Node& input) {
  std::string type = LowerAttribute(input, "type");
  return type.empty() ? "text" : type;
}

bool ControlKindOf(const Node& element, ControlKind* kind) {
  if (!element.IsElement()) return false;
  if (element.name == "textarea") {
    *kind = ControlKind::TextArea;
  } else if (element.name == "button") {
    *kind = ControlKind::Button;
  } else if (element.name == "select") {
    *kind = ControlKind::Select;
  } else if (element.name == "input") {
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

const Node* SelectedOption(const Node& select) {
  const Node* first = nullptr;
  for (const auto& child : select.children)
    if (child->IsElement("option")) {
      if (child->Attribute("selected")) return child.get();
      if (!first) first = child.get();
    }
  return first;
}

std::string OptionLabel(const Node& option) { return CollapseWhitespace(option.TextContent()); }

std::string OptionValue(const Node& option) {
  const std::string* value = option.Attribute("value");
  return value ? *value : OptionLabel(option);
}

std::string ControlText(const Node& control) {
  if (control.IsElement("input")) {
    std::string type = InputType(control);
    const std::string* value = control.Attribute("value");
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
  if (!control.value) control.value = std::make_unique<std::string>(ControlText(control));
  return *control.value;
}

}  // namespace standin
