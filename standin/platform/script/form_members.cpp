// Forms and their controls as scripts see them: values, check boxes and
// radio buttons, selects and their options, the states (disabled,
// read-only), a form's controls, submit and reset.
#include <algorithm>
#include <climits>

#include "core/form_controls.h"
#include "core/interaction.h"
#include "core/text_metrics.h"
#include "platform/engine.h"
#include "platform/script/objects.h"
#include "platform/script/reflect.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

// Gives scripts the form members of elements through one table, and carries out what activating a
// link or button does. Most state lives in the node's attributes, while text controls keep a live
// value beside their default one; getters read whichever applies, and setters end in a change
// notice or a repaint. Submit and reset from requestSubmit, reset() and Activate go through an
// event first and act only if no handler cancels it, checking the page again afterwards because
// handlers can change it. Selections are stored in code points and converted to UTF-16 units for
// scripts.
bool IsControl(const Node& node) { return IsTag<"input select textarea button">(node); }
// The elements that belong to a form's control list; wider than IsControl, as fieldset, output and
// object count too.
bool IsListed(const Node& node) { return IsTag<"input select textarea button fieldset output object">(node); }
// The tag is tested first, so InputType is asked of inputs only.
bool IsCheckable(const Node& node) {
  if (!node.IsElement("input")) return false;
  std::string type = InputType(node);
  return type == "checkbox" || type == "radio";
}

// Finds the form a control belongs to, or null. A form attribute decides alone: if its id names
// nothing, or something that is not a form, the enclosing form is not used instead.
Node* FormOf(Node& node) {
  if (const std::string* id = node.Attribute("form")) {
    // Climbs to the topmost node and searches from there, so the lookup also works in a tree that
    // is not in the document.
    for (Node* root = &node; root; root = root->parent)
      if (!root->parent) {
        Node* form = FindElementById(*root, *id);
        return form && form->IsElement("form") ? form : nullptr;
      }
  }
  for (Node* parent = node.parent; parent; parent = parent->parent)
    if (parent->IsElement("form")) return parent;
  return nullptr;
}

// Climbs through any levels between, so an option inside an optgroup finds its select too.
Node* SelectOf(Node& option) {
  for (Node* parent = option.parent; parent; parent = parent->parent)
    if (parent->IsElement("select")) return parent;
  return nullptr;
}

// Changes to a detached node cannot be seen, so they cost no repaint.
void Repaint(NodeObject& self, const Node& node) {
  if (self.context().InDocument(&node)) self.context().host()->RepaintAll();
}

// Makes option the one selected (unless the select takes several), or not.
void Choose(NodeObject& self, Node& option, bool selected) {
  // Null for an option outside a select; then just its own attribute changes and the notice is
  // about the option.
  Node* select = SelectOf(option);
  // Only selecting clears the others: deselecting one option, or choosing in a select with
  // multiple, leaves them alone.
  if (selected && select && !select->Attribute("multiple"))
    for (Node* other : SelectOptions(*select))
      if (other != &option) other->RemoveAttribute("selected");
  if (selected)
    option.SetAttribute("selected", "");
  else
    option.RemoveAttribute("selected");
  NodeChanged(self.context(), select ? *select : option);
}

// The order of the tests matters: each kind with a rule of its own returns before the general live
// value and the plain attribute at the end.
Variant ValueOf(Node& node) {
  // A select has no value of its own; it gives its selected option's, or "" when none is selected.
  if (node.IsElement("select")) {
    const Node* chosen = SelectedOption(node);
    return TextVariant(chosen ? OptionValue(*chosen) : std::string());
  }
  if (node.IsElement("option")) return TextVariant(OptionValue(node));
  if (node.IsElement("input")) {
    std::string type = InputType(node);
    if (type == "checkbox" || type == "radio") {
      // A box or radio button without a value attribute is "on"; an attribute that is present but
      // empty gives "".
      const std::string* value = node.Attribute("value");
      return TextVariant(value ? *value : "on");
    }
    // For these kinds the attribute is the value, and a missing one reads as "".
    if (type == "submit" || type == "button" || type == "reset" || type == "image" || type == "hidden") {
      const std::string* value = node.Attribute("value");
      return TextVariant(value ? *value : std::string());
    }
  }
  // What the user or a script last entered, which can differ from the value attribute.
  if (HasLiveValue(node)) return TextVariant(ControlValue(node));
  const std::string* value = node.Attribute("value");
  return TextVariant(value ? *value : std::string());
}

// Writes to the place ValueOf reads from: the selected option, the live value, or the attribute.
void SetValue(NodeObject& self, Node& node, const VARIANT& value) {
  std::string text = TextOf(value);
  if (node.IsElement("select")) {
    // The first option with that value wins when several share it, and Choose does the rest,
    // notice included.
    for (Node* option : SelectOptions(node))
      if (OptionValue(*option) == text) return Choose(self, *option, true);
    // No option fits, so the selected attribute is taken from all of them.
    for (Node* option : SelectOptions(node)) option->RemoveAttribute("selected");
    NodeChanged(self.context(), node);
    return;
  }
  // Text controls only: buttons, hidden inputs and checkable ones keep their value in the
  // attribute and fall through to the last line.
  if (HasLiveValue(node) && !(node.IsElement("input") && (IsCheckable(node) || InputType(node) == "hidden" ||
                                                        InputType(node) == "submit" || InputType(node) == "button"))) {
    // Assigns through the reference that ControlValue gives. The attribute stays as it was, so
    // defaultValue does not change.
    ControlValue(node) = text;
    Page* page = self.context().page();
    // Positions are in code points, not bytes: a two-letter text whose second letter takes two
    // bytes puts the caret at 2, not 3. Start and end are equal, so nothing is selected.
    if (page) page->interaction().SetControlSelection(&node, Utf8Length(text), Utf8Length(text));  // the caret at the end
    Repaint(self, node);
    return;
  }
  SetAttributeOf(self, node, "value", text);
}

// The default of a textarea is the text inside it; that of the others is the value attribute.
Variant DefaultValue(NodeObject&, Node& node) {
  if (node.IsElement("textarea")) return TextVariant(node.TextContent());
  const std::string* value = node.Attribute("value");
  return TextVariant(value ? *value : std::string());
}

void SetDefaultValue(NodeObject& self, Node& node, const VARIANT& value) {
  if (node.IsElement("textarea")) {
    std::vector<std::unique_ptr<Node>> nodes;
    // One text node replaces all the children, so markup in the string stays plain text.
    nodes.push_back(MakeText(TextOf(value)));
    ReplaceChildren(self.context(), node, std::move(nodes));
    return;
  }
  SetAttributeOf(self, node, "value", TextOf(value));
}

void SetChecked(NodeObject& self, Node& node, const VARIANT& value) {
  bool checked = VariantTruth(value);
  // Nothing happens when the state is already right, which also spares the change notice.
  if (checked == (node.Attribute("checked") != nullptr)) return;
  // Turning on a radio button must turn off its group, which ToggleCheckable does; turning one
  // off, or changing a checkbox, concerns that input alone.
  if (checked && InputType(node) == "radio")
    ToggleCheckable(self.context(), node);
  else if (checked)
    node.SetAttribute("checked", "");
  else
    node.RemoveAttribute("checked");
  NodeChanged(self.context(), node);
}

// For controls the answer is a settled name, not the raw attribute; the elements at the end, such
// as script or link, give the attribute as written.
Variant TypeOf(NodeObject&, Node& node) {
  if (node.IsElement("input")) return TextVariant(InputType(node));
  if (node.IsElement("select")) return TextVariant(node.Attribute("multiple") ? "select-multiple" : "select-one");
  if (node.IsElement("textarea")) return TextVariant("textarea");
  if (node.IsElement("button")) {
    const std::string* type = node.Attribute("type");
    // Trimmed and lowered before the comparison, so " Reset " gives "reset", while a missing or
    // unknown type gives "submit".
    std::string kind = type ? AsciiLower(TrimAscii(*type)) : std::string();
    return TextVariant(kind == "reset" || kind == "button" ? kind : "submit");
  }
  const std::string* type = node.Attribute("type");
  return TextVariant(type ? *type : std::string());
}

// Finds the selected option's place by its address in the list; -1 when no option is selected.
Variant SelectedIndex(NodeObject&, Node& node) {
  std::vector<Node*> options = SelectOptions(node);
  const Node* chosen = SelectedOption(node);
  auto at = std::find(options.begin(), options.end(), chosen);
  return IntVariant(at == options.end() ? -1 : static_cast<int>(at - options.begin()));
}

void SetSelectedIndex(NodeObject& self, Node& node, const VARIANT& value) {
  std::vector<Node*> options = SelectOptions(node);
  double index = VariantNumber(value);
  // A number in range is cut to a whole one, so 1.7 chooses option 1. The test is false for NaN as
  // well, so it never reaches the cast.
  if (index >= 0 && index < static_cast<double>(options.size())) return Choose(self, *options[static_cast<size_t>(index)], true);
  // Any index out of range, such as -1, means no selection.
  for (Node* option : options) option->RemoveAttribute("selected");
  NodeChanged(self.context(), node);
}

// Hands the list a function and the select as its root instead of finished items, so the items can
// be collected again from the tree.
Variant OptionsOf(NodeObject& self, Node& node) {
  return DispatchVariant(MakeLiveList(&self.context(), &node, [](Node& root, std::vector<Node*>& items) {
                           items = SelectOptions(root);
                         }).get());
}

// Image buttons are left out of elements, as HTML has it, though they are listed elements
// otherwise.
Variant ElementsOf(NodeObject& self, Node& node) {
  return DispatchVariant(MakeLiveList(&self.context(), &node, [](Node& root, std::vector<Node*>& items) {
                           CollectElements(root, [](const Node& each) {
                             return IsListed(each) && !(each.IsElement("input") && InputType(each) == "image");
                           }, items);
                         }).get());
}

// A form's action and method as scripts read them.
Variant ActionOf(NodeObject& self, Node& node) {
  // A form without an action submits to its own page, so the page's address is given; with no page
  // either, the text is empty.
  std::string action = UrlAttribute(self, node, "action");
  if (action.empty()) action = self.context().page() ? self.context().page()->url().Serialize() : std::string();
  return TextVariant(action);
}

// Anything other than post, in any case and with blanks around it, reads as "get", including a
// missing attribute.
Variant MethodOf(NodeObject&, Node& node) {
  const std::string* method = node.Attribute("method");
  return TextVariant(method && EqualsIgnoringAsciiCase(TrimAscii(*method), "post") ? "post" : "get");
}

// selectionStart and selectionEnd of an input or textarea, in UTF-16 units
// as scripts count.
Variant SelectionEdge(NodeObject& self, Node& node, bool end) {
  // Without a page there is no interaction that could hold a selection, so the answer is null and
  // not 0.
  Page* page = self.context().page();
  if (!page) return NullVariant();
  page->EnsureLayout();
  auto [start, finish] = page->interaction().ControlSelection(&node);
  const std::string& value = ControlValue(node);
  // Goes from code points to a byte offset, then measures the text before it in UTF-16. With a
  // letter, a four-byte emoji and a letter, position 2 is byte 5 and gives 3 units.
  return IntVariant(int(Wide(value.substr(0, Utf8Offset(value, end ? finish : start))).size()));
}

// setSelectionRange(start, end) and select(), in UTF-16 units. A selection
// that changed is told to the page by a select event soon after, as in HTML.
void SetSelection(NodeObject& self, Node& node, int start, int end) {
  Page* page = self.context().page();
  if (!page) return;
  page->EnsureLayout();
  std::wstring value = Wide(ControlValue(node));
  // The opposite way of SelectionEdge: for the same text, 3 units give 2 code points. Clamping
  // lets callers pass a negative number or INT_MAX.
  auto codePoints = [&](int units) {
    size_t clamped = size_t(std::clamp(units, 0, int(value.size())));
    return Utf8Length(Utf8(std::wstring_view(value).substr(0, clamped)));
  };
  Interaction& interaction = page->interaction();
  // Read before the change and compared after it, so that setting the same selection again raises
  // no event.
  std::pair<size_t, size_t> before = interaction.ControlSelection(&node);
  interaction.SetControlSelection(&node, codePoints(start), codePoints(end));
  self.context().host()->RepaintAll();
  if (interaction.ControlSelection(&node) == before) return;
  // Posted, so the handlers run after the calling script has gone on. The task holds the wrapper,
  // and asks for node and host when it runs since both may be gone by then.
  PostTask([keep = Com<NodeObject>(&self)] {
    if (Node* target = keep->node(); target && keep->context().host())
      keep->context().Fire(target, DomEvent{.type = "select", .userGesture = false});
  });
}

// The has test decides which elements show a member, so a name can stand twice with different
// tags: length means options on a select and controls on a form.
constexpr NodeMember kFormMembers[] = {
    {.name = L"value", .get = [](NodeObject&, Node& node) { return ValueOf(node); }, .put = SetValue,
     .has = IsTag<"input select textarea button option li param output data">},
    {.name = L"defaultValue", .get = DefaultValue, .put = SetDefaultValue, .has = IsTag<"input textarea output">},
    {.name = L"checked", .get = BoolAttribute<"checked">, .put = SetChecked, .has = IsTag<"input">},
    {.name = L"defaultChecked", .get = BoolAttribute<"checked">, .put = SetBoolAttribute<"checked">, .has = IsTag<"input">},
    {.name = L"type", .get = TypeOf, .put = SetStringAttribute<"type">,
     .has = IsTag<"input select textarea button script style link ol source embed object">},
    {.name = L"name", .get = StringAttribute<"name">, .put = SetStringAttribute<"name">,
     .has = IsTag<"input select textarea button form iframe img a map meta param object output fieldset frame">},
    {.name = L"disabled", .get = BoolAttribute<"disabled">, .put = SetBoolAttribute<"disabled">,
     .has = IsTag<"input select textarea button option optgroup fieldset link style">},
    {.name = L"readOnly", .get = BoolAttribute<"readonly">, .put = SetBoolAttribute<"readonly">, .has = IsTag<"input textarea">},
    {.name = L"required", .get = BoolAttribute<"required">, .put = SetBoolAttribute<"required">,
     .has = IsTag<"input select textarea">},
    {.name = L"multiple", .get = BoolAttribute<"multiple">, .put = SetBoolAttribute<"multiple">, .has = IsTag<"input select">},
    {.name = L"autofocus", .get = BoolAttribute<"autofocus">, .put = SetBoolAttribute<"autofocus">, .has = IsControl},
    {.name = L"maxLength", .get = IntAttribute<"maxlength", -1>, .put = SetIntAttribute<"maxlength">,
     .has = IsTag<"input textarea">},
    {.name = L"size", .get = IntAttribute<"size", 20>, .put = SetIntAttribute<"size">, .has = IsTag<"input">},
    {.name = L"rows", .get = IntAttribute<"rows", 2>, .put = SetIntAttribute<"rows">, .has = IsTag<"textarea">},
    {.name = L"cols", .get = IntAttribute<"cols", 20>, .put = SetIntAttribute<"cols">, .has = IsTag<"textarea">},
    {.name = L"placeholder", .get = StringAttribute<"placeholder">, .put = SetStringAttribute<"placeholder">,
     .has = IsTag<"input textarea">},
    {.name = L"form",
     .get = [](NodeObject& self, Node& node) { return NodeValue(self.context(), FormOf(node)); },
     .has = IsTag<"input select textarea button fieldset output object label option">},
    {.name = L"checkValidity",
     .call =
         [](NodeObject&, Node&, const Args&, Variant& result, EXCEPINFO*) {
           result = BoolVariant(true);
           return S_OK;
         },
     .has = IsTag<"input select textarea button form fieldset">},
    {.name = L"selectionStart", .get = [](NodeObject& self, Node& node) { return SelectionEdge(self, node, false); },
     .has = IsTag<"input textarea">},
    {.name = L"selectionEnd", .get = [](NodeObject& self, Node& node) { return SelectionEdge(self, node, true); },
     .has = IsTag<"input textarea">},
    {.name = L"setSelectionRange",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant&, EXCEPINFO*) {
           SetSelection(self, node, args.Int(0), args.Int(1));
           return S_OK;
         },
     .has = IsTag<"input textarea">},
    {.name = L"select",
     .call =
         [](NodeObject& self, Node& node, const Args&, Variant&, EXCEPINFO*) {
           // The blur and focus handlers run inside this call, so they finish before the selection
           // is set.
           self.context().MoveFocus(&node);  // as Chromium: the box takes the focus too
           // INT_MAX is clamped to the length of the value, which selects all of it.
           SetSelection(self, node, 0, INT_MAX);
           return S_OK;
         },
     .has = IsTag<"input textarea">},

    // Selects and options.
    {.name = L"selectedIndex", .get = SelectedIndex, .put = SetSelectedIndex, .has = IsTag<"select">},
    {.name = L"options", .get = OptionsOf, .has = IsTag<"select">},
    {.name = L"length",
     .get = [](NodeObject&, Node& node) { return IntVariant(static_cast<int>(SelectOptions(node).size())); },
     .has = IsTag<"select">},
    {.name = L"add",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant&, EXCEPINFO* exception) {
           Node* option = NodeOf(args[0]);
           if (!option) return ThrowScriptError(exception, "add needs an option.");
           // The second argument may be an option to insert before or an index; a node is tried
           // first.
           Node* before = NodeOf(args[1]);
           // Null, an empty value or no argument at all leaves before null, which appends.
           if (!before && args[1] && args[1]->vt != VT_NULL && args[1]->vt != VT_EMPTY) {
             std::vector<Node*> options = SelectOptions(node);
             int index = args.Int(1, -1);
             // An index out of range also appends and is no error.
             if (index >= 0 && static_cast<size_t>(index) < options.size()) before = options[index];
           }
           // The option before which it goes may sit in an optgroup, so its own parent, not the
           // select, has to take the new one.
           return InsertNode(self.context(), before ? *before->parent : node, *option, before, exception);
         },
     .has = IsTag<"select">},
    {.name = L"remove",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant&, EXCEPINFO* exception) {
           // Without arguments this is the general remove() of elements and takes the select
           // itself out; if it has no parent, there is nothing to do.
           if (!args.size()) return node.parent ? RemoveNode(self.context(), *node.parent, node, exception) : S_OK;
           std::vector<Node*> options = SelectOptions(node);
           int index = args.Int(0, -1);
           // An index that no option has is ignored, as scripts expect of a select.
           if (index < 0 || static_cast<size_t>(index) >= options.size()) return S_OK;
           // Removed from its real parent, which may be an optgroup.
           return RemoveNode(self.context(), *options[index]->parent, *options[index], exception);
         },
     .has = IsTag<"select">},
    {.name = L"selected",
     .get =
         [](NodeObject&, Node& node) {
           Node* select = SelectOf(node);
           // The select can have a selected option that carries no attribute, so the select is
           // asked first; the attribute then covers options outside a select and those of a
           // multiple one.
           bool chosen = select ? SelectedOption(*select) == &node : false;
           return BoolVariant(chosen || node.Attribute("selected") != nullptr);
         },
     .put = [](NodeObject& self, Node& node, const VARIANT& value) { Choose(self, node, VariantTruth(value)); },
     .has = IsTag<"option">},
    {.name = L"defaultSelected", .get = BoolAttribute<"selected">, .put = SetBoolAttribute<"selected">, .has = IsTag<"option">},
    {.name = L"index",
     .get =
         [](NodeObject&, Node& node) {
           Node* select = SelectOf(node);
           // An option outside a select has index 0, not -1.
           if (!select) return IntVariant(0);
           std::vector<Node*> options = SelectOptions(*select);
           return IntVariant(static_cast<int>(std::find(options.begin(), options.end(), &node) - options.begin()));
         },
     .has = IsTag<"option">},
    {.name = L"text",
     .get = [](NodeObject&, Node& node) { return TextVariant(OptionLabel(node)); },
     .put =
         [](NodeObject& self, Node& node, const VARIANT& value) {
           // The text goes in as a single text node in place of all the children.
           std::vector<std::unique_ptr<Node>> nodes;
           nodes.push_back(MakeText(TextOf(value)));
           ReplaceChildren(self.context(), node, std::move(nodes));
         },
     .has = IsTag<"option">},
    {.name = L"label",
     .get =
         [](NodeObject&, Node& node) {
           // A label attribute, even an empty one, goes before the option's own text.
           const std::string* label = node.Attribute("label");
           return TextVariant(label ? *label : OptionLabel(node));
         },
     .put = SetStringAttribute<"label">,
     .has = IsTag<"option optgroup">},

    // Forms.
    {.name = L"elements", .get = ElementsOf, .has = IsTag<"form fieldset">},
    {.name = L"length",
     .get =
         [](NodeObject&, Node& node) {
           std::vector<Node*> items;
           CollectElements(node, [](const Node& each) { return IsListed(each); }, items);
           return IntVariant(static_cast<int>(items.size()));
         },
     .has = IsTag<"form">},
    {.name = L"action", .get = ActionOf, .put = SetStringAttribute<"action">, .has = IsTag<"form">},
    {.name = L"method", .get = MethodOf, .put = SetStringAttribute<"method">, .has = IsTag<"form">},
    {.name = L"enctype", .get = StringAttribute<"enctype">, .put = SetStringAttribute<"enctype">, .has = IsTag<"form">},
    {.name = L"encoding", .get = StringAttribute<"enctype">, .put = SetStringAttribute<"enctype">, .has = IsTag<"form">},
    {.name = L"acceptCharset", .get = StringAttribute<"accept-charset">, .put = SetStringAttribute<"accept-charset">,
     .has = IsTag<"form">},
    {.name = L"noValidate", .get = BoolAttribute<"novalidate">, .put = SetBoolAttribute<"novalidate">, .has = IsTag<"form">},
    {.name = L"submit",
     .call =
         [](NodeObject& self, Node& node, const Args&, Variant&, EXCEPINFO*) {
           // form.submit() raises no submit event.
           if (self.context().InDocument(&node))
             self.context().host()->SubmitForm(Interaction::CollectForm(node, nullptr));
           return S_OK;
         },
     .has = IsTag<"form">},
    {.name = L"requestSubmit",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant&, EXCEPINFO*) {
           // The argument is the button to submit with; without one the submitter is null.
           SubmitWithEvent(self.context(), node, NodeOf(args[0]));
           return S_OK;
         },
     .has = IsTag<"form">},
    {.name = L"reset",
     .call =
         [](NodeObject& self, Node& node, const Args&, Variant&, EXCEPINFO*) {
           ResetWithEvent(self.context(), node);
           return S_OK;
         },
     .has = IsTag<"form">},
};

}  // namespace

std::span<const NodeMember> FormMembers() { return kFormMembers; }

// Flips a checkbox, but only ever turns a radio button on: activating one that is checked leaves
// it checked.
void ToggleCheckable(ScriptContext& context, Node& input) {
  if (InputType(input) == "checkbox") {
    if (input.Attribute("checked"))
      input.RemoveAttribute("checked");
    else
      input.SetAttribute("checked", "");
    NodeChanged(context, input);
    return;
  }
  // A radio button: the others of its name in its form (or outside any form) go off.
  const std::string* name = input.Attribute("name");
  // The group is bounded by this form; the topmost node serves as the search root when there is
  // none.
  Node* form = FormOf(input);
  Node* root = &input;
  while (root->parent) root = root->parent;
  // A radio button without a name, or with an empty one, has no group and turns nothing off.
  if (name && !name->empty())
    ForEachNode(form ? *form : *root, [&](Node& other) {
      const std::string* otherName = other.Attribute("name");
      // The form of each is compared as well: when this one has no form, buttons of the same name
      // inside some form must stay as they are.
      if (&other != &input && other.IsElement("input") && InputType(other) == "radio" && otherName &&
          *otherName == *name && FormOf(other) == form)
        other.RemoveAttribute("checked");
      return true;
    });
  // Set after the others were cleared, so one notice covers the finished group.
  input.SetAttribute("checked", "");
  NodeChanged(context, input);
}

// Does the default action of a click: follows the nearest link, or else submits or resets the form
// of a button. Nothing happens for an element that has left the document.
void Activate(ScriptContext& context, Node& element) {
  DocumentHost* host = context.host();
  Page* page = context.page();
  if (!host || !page || !context.InDocument(&element)) return;
  Node* link = nullptr;
  // Climbs from the element itself, so a click on an image inside a link counts. An anchor without
  // href is passed over and the search goes on above it.
  for (Node* node = &element; node && !link; node = node->parent)
    if ((node->IsElement("a") || node->IsElement("area")) && node->Attribute("href")) link = node;
  if (link) {
    Url target = ResolveUrl(page->baseUrl(), TrimAscii(*link->Attribute("href")));
    // A link that cannot be resolved ends the activation; the form part below is not tried.
    if (!target.valid) return;
    // Handled before the target attribute is read, as a script address is run in this page and not
    // loaded.
    if (target.scheme == "javascript") {
      context.RunJavascriptUrl(target);
      return;
    }
    const std::string* frame = link->Attribute("target");
    if (frame && *frame == "_blank") {
      host->OpenWindow(target);
      return;
    }
    // From here the link loads in a frame. One named by target goes to FollowLink; a link that
    // differs from this page just by its fragment, such as #top, only scrolls; everything else
    // navigates.
    LoadRequest request;
    request.url = target;
    request.type = WKE_NAVIGATION_TYPE_LINKCLICK;
    request.fromHttpPage = page->url().IsHttp();
    // The fragment is taken off the referrer, and a page not loaded over HTTP sends none.
    request.referrer = page->url().IsHttp() ? page->url().WithoutFragment() : std::string();
    if (frame && !frame->empty() && !EqualsIgnoringAsciiCase(*frame, "_self"))
      host->FollowLink(std::move(request), *frame);  // another frame, by name or _parent and _top
    else if (target.WithoutFragment() == page->url().WithoutFragment() && target.hasFragment)
      host->NavigateToFragment(target, false);
    else
      host->Navigate(std::move(request));
    return;
  }
  // No link was found, so only a button that belongs to a form has anything to do.
  Node* form = FormOf(element);
  if (!form) return;
  if (IsSubmitButton(element)) SubmitWithEvent(context, *form, &element);
  if (IsResetButton(element)) ResetWithEvent(context, *form);
}

void SubmitWithEvent(ScriptContext& context, Node& form, const Node* submitter) {
  // Holds the form's wrapper over the event, during which scripts may take the form out of the
  // tree.
  Com<NodeObject> wrapper = context.Wrap(&form);
  // FireSimple gives false when a handler cancelled the event, and then nothing is sent.
  if (!wrapper || !context.FireSimple(wrapper.get(), "submit", true, true)) return;
  // Host and document are tested after the handlers, which may have closed the page or removed the
  // form. The fields are collected only now, so values that a handler changed are the ones sent.
  if (context.host() && context.InDocument(&form)) context.host()->SubmitForm(Interaction::CollectForm(form, submitter));
}

// Works as SubmitWithEvent does: the event first, and the change only if no handler cancelled it.
void ResetWithEvent(ScriptContext& context, Node& form) {
  Com<NodeObject> wrapper = context.Wrap(&form);
  if (!wrapper || !context.FireSimple(wrapper.get(), "reset", true, true)) return;
  ForEachNode(form, [](Node& node) {
    // Drops the live value rather than writing the default into it, so the control is no longer
    // tied to what was typed.
    if (HasLiveValue(node)) node.value.reset();
    return true;
  });
  // One notice for the whole form, after all its controls were reset.
  NodeChanged(context, form);
}

}  // namespace standin
