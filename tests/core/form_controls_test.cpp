// What the core knows of form controls: kinds, input types, buttons, a
// select's option, control text and the live value.
#include <gtest/gtest.h>

#include "form_controls.h"
#include "html_parser.h"

namespace standin {
namespace {

// The first element of a parsed fragment's body.
struct Control {
  // Text before the element is skipped, as only element children count. The node pointer stays
  // null if the body has none, which is why the tests assert it before use.
  explicit Control(const std::string& html) : document(ParseHtml("<body>" + html)) {
    Node* body = FindFirstElement(*document, "body");
    for (auto& child : body->children)
      if (child->IsElement()) {
        element = child.get();
        break;
      }
  }
  // Owns the tree that element points into, so element is valid only while this Control lives.
  std::unique_ptr<Node> document;
  Node* element = nullptr;
};

TEST(FormControls, KindsTypesAndButtons) {
  struct Case {
    const char* html;
    bool control;
    // Compared only when control is true; the rows that are no controls carry TextField as a
    // filler.
    ControlKind kind;
    const char* inputType;  // for inputs
    bool submits;
    bool resets;
  };
  // The type attribute is trimmed and lowercased, so ' Reset ' reads as reset, and a blank one
  // falls back to text. A hidden input still reports its type but is no control. A button element
  // submits unless its type says reset or button, whereas an input of type button does neither.
  const Case cases[] = {
      {"<input>", true, ControlKind::TextField, "text", false, false},
      {"<input type=' '>", true, ControlKind::TextField, "text", false, false},
      {"<input type=EMAIL>", true, ControlKind::TextField, "email", false, false},
      {"<input type=hidden>", false, ControlKind::TextField, "hidden", false, false},
      {"<input type=password>", true, ControlKind::Password, "password", false, false},
      {"<input type=checkbox>", true, ControlKind::CheckBox, "checkbox", false, false},
      {"<input type=radio>", true, ControlKind::Radio, "radio", false, false},
      {"<input type=submit>", true, ControlKind::Button, "submit", true, false},
      {"<input type=image>", true, ControlKind::Button, "image", true, false},
      {"<input type=' Reset '>", true, ControlKind::Button, "reset", false, true},
      {"<input type=button>", true, ControlKind::Button, "button", false, false},
      {"<button>b</button>", true, ControlKind::Button, "", true, false},
      {"<button type=submit>b</button>", true, ControlKind::Button, "", true, false},
      {"<button type=reset>b</button>", true, ControlKind::Button, "", false, true},
      {"<button type=button>b</button>", true, ControlKind::Button, "", false, false},
      {"<textarea></textarea>", true, ControlKind::TextArea, "", false, false},
      {"<select></select>", true, ControlKind::Select, "", false, false},
      {"<div></div>", false, ControlKind::TextField, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    Control control(c.html);
    // Ends the whole test, not just this case, because the lines below dereference the element.
    ASSERT_NE(control.element, nullptr);
    ControlKind kind = ControlKind::TextField;
    EXPECT_EQ(ControlKindOf(*control.element, &kind), c.control);
    if (c.control) {
      EXPECT_EQ(kind, c.kind);
    }
    if (control.element->IsElement("input")) {
      EXPECT_EQ(InputType(*control.element), c.inputType);
    }
    // Asked of each element, the div included, so both predicates must also answer false for
    // things that are not buttons.
    EXPECT_EQ(IsSubmitButton(*control.element), c.submits);
    EXPECT_EQ(IsResetButton(*control.element), c.resets);
  }
}

TEST(FormControls, ControlTextAndOptions) {
  struct Case {
    const char* html;
    const char* text;
  };
  // Submit and reset inputs have default labels, and an image input uses its alt text or else
  // "Submit", but a plain button input has no default. Whitespace is collapsed in a button's text
  // and kept in a textarea's. With multiple, the first selected option shows instead of the last,
  // and none shows if none is marked.
  const Case cases[] = {
      {"<input value=typed>", "typed"},
      {"<input>", ""},
      {"<input type=submit>", "Submit"},
      {"<input type=submit value=Go>", "Go"},
      {"<input type=reset>", "Reset"},
      {"<input type=image alt=Find>", "Find"},
      {"<input type=image>", "Submit"},
      {"<input type=button>", ""},
      {"<button>  Send \n now </button>", "Send now"},
      {"<textarea>two\nlines</textarea>", "two\nlines"},
      // Of several marked selected the last holds; options in optgroups count;
      // with none marked, the first that is not disabled shows.
      {"<select><option>one<option selected> two  <option selected>three</select>", "three"},
      {"<select><option>one<optgroup><option selected>grouped</optgroup></select>", "grouped"},
      {"<select><option> first <option>second</select>", "first"},
      {"<select><option disabled>off<optgroup disabled><option>in off</optgroup><option>on</select>", "on"},
      {"<select multiple><option>one<option selected>two<option selected>three</select>", "two"},
      {"<select multiple><option>one<option>two</select>", ""},
      {"<select></select>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    Control control(c.html);
    ASSERT_NE(control.element, nullptr);
    EXPECT_EQ(ControlText(*control.element), c.text);
  }

  // The fixture has no space between the select and its first option, so the option is the first
  // child that front() returns below.
  Control select("<select><option value=v1>one<option selected>  two  words </select>");
  const Node* option = SelectedOption(*select.element);
  ASSERT_NE(option, nullptr);
  EXPECT_EQ(OptionLabel(*option), "two words");
  EXPECT_EQ(OptionValue(*option), "two words");  // no value attribute: the label
  EXPECT_EQ(OptionValue(*select.element->children.front()), "v1");
  // A group without options offers nothing to fall back on, so the result is null and callers must
  // check it.
  Control empty("<select><optgroup></optgroup></select>");
  EXPECT_EQ(SelectedOption(*empty.element), nullptr);
}

TEST(FormControls, TheLiveValueStartsFromTheAttributeAndFollowsEditing) {
  Control input("<input value=start>");
  EXPECT_TRUE(HasLiveValue(*input.element));
  // This is a reference to the stored value, not a copy: appending "ed" to it changes what
  // ControlText returns.
  std::string& value = ControlValue(*input.element);
  EXPECT_EQ(value, "start");
  value += "ed";
  EXPECT_EQ(ControlText(*input.element), "started");
  EXPECT_EQ(*input.element->Attribute("value"), "start");  // the attribute keeps the default

  Control area("<textarea>text</textarea>");
  EXPECT_TRUE(HasLiveValue(*area.element));
  // Writing without reading first replaces the textarea's initial text completely.
  ControlValue(*area.element) = "edited";
  EXPECT_EQ(ControlText(*area.element), "edited");

  // A select's text comes from its chosen option, so it has no editable value of its own.
  Control select("<select><option>a</select>");
  EXPECT_FALSE(HasLiveValue(*select.element));
}

}  // namespace
}  // namespace standin
