// The wrapper scripts see of a node (element, text, comment, document,
// fragment, doctype). The context keeps one per node that scripts have met,
// so identity, expandos and listeners last as long as the node. Its members
// come from one table in parts, each part in a file of its own: the tree,
// elements and their attributes, forms and controls, geometry, and the
// document's own; a member that does not apply to a node (an input's value
// on a div) is no member of its wrapper.
#pragma once

#include <span>
#include <string>

#include "core/dom.h"
#include "platform/script/host_objects.h"

namespace standin {

class NodeObject;

// One member of a node's table: a property has get (and put when it can be
// written), a method has call; has says which nodes have it (null: all).
struct NodeMember {
  const wchar_t* name;
  Variant (*get)(NodeObject& self, Node& node) = nullptr;
  void (*put)(NodeObject& self, Node& node, const VARIANT& value) = nullptr;
  HRESULT (*call)(NodeObject& self, Node& node, const Args& args, Variant& result, EXCEPINFO* exception) = nullptr;
  bool (*has)(const Node& node) = nullptr;
};

// The parts of the table.
std::span<const NodeMember> TreeMembers();      // node_members.cpp
std::span<const NodeMember> ElementMembers();   // element_members.cpp
std::span<const NodeMember> FormMembers();      // form_members.cpp
std::span<const NodeMember> GeometryMembers();  // geometry_members.cpp
std::span<const NodeMember> DocumentMembers();  // document_members.cpp
std::span<const NodeMember> FrameMembers();     // frame_members.cpp

class NodeObject : public EventTarget {
 public:
  NodeObject(ScriptContext* context, Node* node) : EventTarget(context), node_(node) {}
  Node* node() const override { return node_; }
  ScriptContext& context() const { return *context_; }
  // The node has gone (freed, or its context closed).
  void Detach() {
    node_ = nullptr;
    DropListeners();
  }
  // The serial of the load an <img> or a <link> to a style sheet waits to
  // report (0: none): a later src stands in for an earlier one.
  unsigned resourceLoad = 0;

 protected:
  std::span<const Member> Members() const override;
  bool HasMember(size_t index) const override;
  bool Replaced(std::wstring_view name) const override;
  HRESULT Get(size_t index, VARIANT* result) override;
  HRESULT Put(size_t index, const VARIANT& value) override;
  HRESULT Call(size_t index, const Args& args, VARIANT* result, EXCEPINFO* exception) override;
  std::string Text() override;
  const std::string* HandlerAttribute(std::string_view type) const override;
  // A form's controls by name, as form.q reads them; then what scripts gave
  // the prototypes of the node's interfaces (Element.prototype.x).
  bool FindOther(std::wstring_view name, DWORD flags, DISPID* id) override;
  HRESULT InvokeOther(DISPID id, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                      IServiceProvider* caller) override;

 private:
  bool FindControl(std::wstring_view name, DISPID* id);

  Node* node_;
  std::vector<std::wstring> namedControls_;  // the names form.name found, by dynamic id
  std::vector<std::wstring> inherited_;      // the prototypes' names found, by their ids
};

// The nodes' methods as the interfaces' prototypes carry them
// (Element.prototype.matches): "Interface:name,name;Interface:...". Those
// of some elements only (a form's submit) are left out.
const std::string& PrototypeMethods();

// Helpers the parts share.
// The wrapper of node as a script value (null for null).
Variant NodeValue(ScriptContext& context, Node* node);
// The node a script value wraps, or null.
Node* NodeOf(const VARIANT* value);
// A DOM exception thrown into the calling script ("NotFoundError: ...").
HRESULT ThrowDomError(EXCEPINFO* exception, std::string_view name, std::string_view message);
// The text a string-valued property is set to: null reads as "" where a browser does so.
std::string TextOf(const VARIANT& value);

// Tree edits of scripts, with the DOM's checks. Insert puts child (or a
// fragment's children) before `before` (null: at the end) in parent, taking
// it out of wherever it was; Remove takes child out of parent. After either,
// the document is laid out again if it changed, and scripts inserted into
// the document run.
HRESULT InsertNode(ScriptContext& context, Node& parent, Node& child, Node* before, EXCEPINFO* exception);
HRESULT RemoveNode(ScriptContext& context, Node& parent, Node& child, EXCEPINFO* exception);
// Replaces every child of parent with nodes (already parsed; no script in
// them runs, as innerHTML and textContent do it).
void ReplaceChildren(ScriptContext& context, Node& parent, std::vector<std::unique_ptr<Node>> nodes);
// The document changed if node is in it (a changed attribute or text).
void NodeChanged(ScriptContext& context, const Node& node);

// Controls (form_members.cpp). A check box changes its state; a radio
// button becomes checked, the others of its group not.
void ToggleCheckable(ScriptContext& context, Node& input);
// What an activated element does once its click went uncancelled: a link
// navigates, a submit button submits its form (after the form's submit
// event), a reset button resets it.
void Activate(ScriptContext& context, Node& element);
// The form's submit event, then, unless it was cancelled, the submission.
void SubmitWithEvent(ScriptContext& context, Node& form, const Node* submitter);
// The form's reset event, then, unless it was cancelled, every control back
// to its default value.
void ResetWithEvent(ScriptContext& context, Node& form);

// Node kinds, for the tables' has fields.
bool IsElementNode(const Node& node);
bool IsDocumentNode(const Node& node);
bool IsParentNode(const Node& node);  // element, document, fragment
bool IsCharacterData(const Node& node);  // text, comment
bool IsChildNode(const Node& node);  // element, text, comment, doctype

}  // namespace standin
