// What the core knows of form controls, in one place: the kinds of control,
// an input's type, submit and reset buttons, a select's option, the text a
// control shows and the live value that typing edits. Portable, no Win32.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dom.h"

namespace standin {

enum class ControlKind : uint8_t { TextField, Password, TextArea, Button, CheckBox, Radio, Select };

// An input's type attribute, lower case and trimmed; "text" when it is
// absent or empty.
std::string InputType(const Node& input);

// The kind of control an element is; false if it is none (an input of type
// hidden is none either).
bool ControlKindOf(const Node& element, ControlKind* kind);

// A button that submits its form: a <button> of type submit (or without a
// type), an input of type submit or image.
bool IsSubmitButton(const Node& element);
// A button that resets its form: a <button> or input of type reset.
bool IsResetButton(const Node& element);

// Inputs and textareas: the controls with a live value (Node::value).
bool HasLiveValue(const Node& element);

// A select's options in tree order, those inside its optgroups included.
std::vector<Node*> SelectOptions(Node& select);
std::vector<const Node*> SelectOptions(const Node& select);
// An option that is disabled, or inside a disabled optgroup.
bool IsDisabledOption(const Node& option);
// The option a select shows (and its selectedIndex): of a select taking one,
// its last option marked selected (when a page marks several, the last one
// holds), else its first option that is not disabled; of a select taking
// several, its first option marked selected. Null when there is none.
const Node* SelectedOption(const Node& select);
// What an option shows: its text, white space collapsed.
std::string OptionLabel(const Node& option);
// What an option submits: its value attribute, else its label.
std::string OptionValue(const Node& option);

// The live text of a control: input value (Node::value once initialized,
// else the value attribute), textarea text (value, else its text content),
// button label (value attribute / text content / "Submit" / "Reset"), the
// selected option's label of a select.
std::string ControlText(const Node& control);

// The live value of a control, initialized from the value attribute (a
// textarea: its text) on first use; editing changes it.
std::string& ControlValue(Node& control);

}  // namespace standin
