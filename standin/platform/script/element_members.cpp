// What elements have: their name, attributes (and the properties that
// reflect them), classes and data, markup in and out, selectors, style, and
// click, focus and blur.
#include <algorithm>

#include "core/css.h"
#include "core/html_parser.h"
#include "core/page_text.h"
#include "platform/script/event_object.h"
#include "platform/script/objects.h"
#include "platform/script/reflect.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {

// Builds the table of members that scripts see on elements, along with the helpers behind its
// entries. An entry joins a name to a getter, setter or call, and its `has` test tells which nodes
// carry it. Attribute setters end in SetAttributeOf, which changes the node first, then tells
// event handlers and image loading, and reports NodeChanged last. Markup setters parse into
// detached nodes before they touch the tree, then insert or replace in one edit. Members that
// depend on layout bring it up to date before reading sizes or styles.
void SetAttributeOf(NodeObject& self, Node& node, const std::string& name, const std::string& value) {
  node.SetAttribute(name, value);
  if (name.size() > 2 && name.compare(0, 2, "on") == 0) self.HandlerAttributeChanged(name.substr(2));
  if (name == "src" && node.IsElement("img")) self.context().LoadImage(node);
  NodeChanged(self.context(), node);
}

// An absent attribute ends the call at once, so removing what is not there sends no notices.
// Otherwise the order is that of SetAttributeOf: the node changes first, so the handler and image
// steps already find the attribute gone.
void RemoveAttributeOf(NodeObject& self, Node& node, const std::string& name) {
  if (!node.Attribute(name)) return;
  node.RemoveAttribute(name);
  // The size test keeps a bare "on" from counting as a handler; "onclick" passes on "click". The
  // comparison is case-sensitive, which suits HTML names because AttributeName has lowered them.
  if (name.size() > 2 && name.compare(0, 2, "on") == 0) self.HandlerAttributeChanged(name.substr(2));
  // Losing src also goes through LoadImage, so the image state follows the removal and not just
  // new values.
  if (name == "src" && node.IsElement("img")) self.context().LoadImage(node);
  NodeChanged(self.context(), node);
}

// Gives an attribute as an absolute URL, resolved against the page's base. With a base in folder
// /a/, the value " b.png " is trimmed and comes out ending in /a/b.png. A missing attribute, or a
// context without a page, gives an empty string.
std::string UrlAttribute(NodeObject& self, const Node& node, std::string_view name) {
  const std::string* value = node.Attribute(name);
  Page* page = self.context().page();
  if (!value || !page) return std::string();
  Url resolved = ResolveUrl(page->baseUrl(), TrimAscii(*value));
  // A value that does not resolve is handed back just as it was written, untrimmed, so a script
  // still sees what the markup holds.
  return resolved.valid ? resolved.Serialize() : *value;
}

namespace {

// Attribute names as scripts give them: HTML's in lower case.
std::string AttributeName(const Node& node, const Args& args) {
  std::string name = args.Text(0);
  // getAttribute("ID") on an HTML element therefore looks up "id", while an SVG name such as
  // "viewBox" keeps its capitals, which matter there.
  return node.ns == Namespace::Html ? AsciiLower(name) : name;
}

// Reads the first argument as a selector list. Text that parses to an empty list is an error just
// like text that does not parse, so after success callers have at least one selector to try. They
// must check the status before using the list.
HRESULT ParseSelectors(const Args& args, std::vector<Selector>* selectors, EXCEPINFO* exception) {
  std::string text = args.Text(0);
  if (!ParseSelectorList(text, selectors) || selectors->empty())
    return ThrowDomError(exception, "SyntaxError", "'" + text + "' is not a valid selector.");
  return S_OK;
}

// True when one selector of the list fits the node. The match state is fetched once per call and
// shared by the whole list; without a page, a default state stands in, so matching still works on
// the tree alone.
bool MatchesAny(NodeObject& self, const std::vector<Selector>& selectors, const Node& node) {
  Page* page = self.context().page();
  MatchState state = page ? page->ScriptMatchState() : MatchState{};
  // A pseudo-element is no element: a selector for one matches none.
  return std::any_of(selectors.begin(), selectors.end(), [&](const Selector& s) {
    return s.pseudoElement == PseudoElement::None && Matches(s, node, state);
  });
}

// element.matches(selectors) and its old name webkitMatchesSelector.
HRESULT MatchesSelectors(NodeObject& self, Node& node, const Args& args, Variant& result, EXCEPINFO* exception) {
  std::vector<Selector> selectors;
  HRESULT status = ParseSelectors(args, &selectors, exception);
  // On a bad selector the result stays untouched and the error status goes back to the caller.
  if (SUCCEEDED(status)) result = BoolVariant(MatchesAny(self, selectors, node));
  return status;
}

// An <img>'s image as far as it has come.
ImageInfo ImageOf(NodeObject& self, const Node& image) {
  // Without a page or its resources the answer is a default ImageInfo, so the size and `complete`
  // getters need no null checks of their own.
  Page* page = self.context().page();
  return page && page->resources() ? page->resources()->Find(image) : ImageInfo{};
}

// innerText: the text as laid out; an element not shown has its textContent.
Variant InnerText(NodeObject& self, Node& node) {
  Page* page = self.context().page();
  if (!page || !self.context().InDocument(&node)) return TextVariant(node.TextContent());
  // Must come before StyleOf and RenderedText below, which read what layout has worked out; a
  // script may have changed the tree just before asking.
  page->EnsureLayout();
  // The ancestors need checking too, because display is not inherited: a block inside a hidden
  // parent still has display block itself. The walk ends at the first parent that is no element,
  // such as the document.
  for (const Node* shown = &node; shown && shown->IsElement(); shown = shown->parent)
    if (page->StyleOf(shown).display == Display::None) return TextVariant(node.TextContent());
  return TextVariant(RenderedText(page->layout(), node));
}

// Setting it: the text, each line break (CR, LF or CR LF) a <br>.
void SetInnerText(NodeObject& self, Node& node, const VARIANT& value) {
  // Traced with "a", CR, LF, "b", LF (5 characters): "a" ends at 1, a br follows and start jumps
  // to 3; "b" ends at 4, a second br follows and start becomes 5. That equals the size, so one
  // last pass finds nothing and breaks. An empty string leaves the list empty, which clears the
  // element.
  std::vector<std::unique_ptr<Node>> nodes;
  std::string text = TextOf(value);
  for (size_t start = 0; start <= text.size();) {
    // With no further break the search gives npos, the largest size_t, and min brings it down to
    // the text's size.
    size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    // Two breaks in a row have nothing between them, and this test keeps an empty text node from
    // being made there.
    if (end > start) nodes.push_back(MakeText(text.substr(start, end - start)));
    if (end == text.size()) break;
    nodes.push_back(MakeElement("br"));
    // CR LF is skipped as a pair, else it would make two br elements. A CR at the very end
    // compares as one character, does not match and is skipped alone.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  ReplaceChildren(self.context(), node, std::move(nodes));
}

// An <img>'s width and height: as shown when it is; else its attribute's,
// else the image's own (0 while it has not come).
template <bool kWidth>
Variant ImageSize(NodeObject& self, Node& node) {
  Page* page = self.context().page();
  if (page && self.context().InDocument(&node)) {
    // Bounds are only meaningful once layout is current. This makes reading width or height in a
    // loop that also edits the tree costly.
    page->EnsureLayout();
    Rect shown = page->layout().BoundsOf(&node);
    // An empty box does not count as shown, so an image that takes up no space falls through to
    // its attribute and then to its own size.
    if (!shown.Empty()) return IntVariant(kWidth ? shown.width : shown.height);
  }
  // The attribute's presence alone decides: once it is there, the image's own size is not
  // consulted, even if the two differ.
  if (node.Attribute(kWidth ? "width" : "height"))
    return kWidth ? IntAttribute<"width", 0>(self, node) : IntAttribute<"height", 0>(self, node);
  ImageInfo image = ImageOf(self, node);
  return IntVariant(kWidth ? image.width : image.height);
}

// Parsed markup for insertion next to or inside node, with no script of it to run.
std::vector<std::unique_ptr<Node>> Fragment(ScriptContext& context, const std::string& html, const Node& parent) {
  // The parent is passed because the meaning of markup depends on where it will stand: table rows,
  // for one, parse differently inside a table than inside a div. Callers should give the node that
  // will really hold the result.
  std::vector<std::unique_ptr<Node>> nodes = ParseHtmlFragment(html, parent);
  // Done while the nodes are still detached and owned by the vector, so it comes before any of
  // them reaches the tree.
  for (auto& node : nodes) context.MarkupParsed(*node);
  return nodes;
}

// Puts parsed nodes into parent before `before`, through a fragment so that
// the edit is one.
HRESULT InsertParsed(ScriptContext& context, Node& parent, Node* before, std::vector<std::unique_ptr<Node>> nodes,
                     EXCEPINFO* exception) {
  // The context takes over the fragment and a plain pointer is used from here on. The nodes move
  // into it in order, so they keep their order in the parent. A null `before` puts them at the
  // end.
  Node* fragment = context.Adopt(MakeFragment());
  for (auto& node : nodes) fragment->AppendChild(std::move(node));
  HRESULT status = InsertNode(context, parent, *fragment, before, exception);
  return status;
}

// Null means either no parent or last child. For "afterend" that null is just what is needed,
// since inserting before null appends. The search is linear in the number of siblings.
Node* NextSibling(const Node& node) {
  if (!node.parent) return nullptr;
  const auto& siblings = node.parent->children;
  auto at = std::find_if(siblings.begin(), siblings.end(), [&](const std::unique_ptr<Node>& entry) { return entry.get() == &node; });
  return at == siblings.end() || at + 1 == siblings.end() ? nullptr : (at + 1)->get();
}

// insertAdjacentHTML / Element / Text: where position puts new nodes.
HRESULT InsertAdjacent(ScriptContext& context, Node& node, std::string position,
                       const std::function<std::vector<std::unique_ptr<Node>>(const Node& parent)>& make,
                       EXCEPINFO* exception) {
  // Makes the position case-insensitive, so "beforeBegin" works; an error message below shows the
  // lowered form.
  position = AsciiLower(position);
  if (position == "beforebegin" || position == "afterend") {
    Node* parent = node.parent;
    // A node directly under the document is refused as well, so the root element gets no siblings
    // this way.
    if (!parent || parent->type == Node::Type::Document)
      return ThrowDomError(exception, "NoModificationAllowedError", "The element has no parent.");
    // `make` receives the parent, not the node, because the new nodes become the node's siblings
    // and must be parsed for that place. The two inner positions below pass the node itself.
    return InsertParsed(context, *parent, position == "beforebegin" ? &node : NextSibling(node), make(*parent),
                        exception);
  }
  if (position == "afterbegin")
    return InsertParsed(context, node, node.children.empty() ? nullptr : node.children.front().get(), make(node),
                        exception);
  if (position == "beforeend") return InsertParsed(context, node, nullptr, make(node), exception);
  // Reached only for an unknown word, before `make` has been called, so nothing is parsed or
  // changed.
  return ThrowDomError(exception, "SyntaxError", "'" + position + "' is not a valid position.");
}

// Replaces the node by parsed markup: the new nodes go in just before it and it is then removed,
// so its own place marks the spot. Without a parent, or directly under the document, the call does
// nothing and raises no error.
void SetOuterHtml(NodeObject& self, Node& node, const VARIANT& value) {
  Node* parent = node.parent;
  if (!parent || parent->type == Node::Type::Document) return;
  ScriptContext& context = self.context();
  InsertParsed(context, *parent, &node, Fragment(context, TextOf(value), *parent), nullptr);
  // The parent is compared again after the insertion, so the node is removed only if it still sits
  // where it was.
  if (node.parent == parent) RemoveNode(context, *parent, node, nullptr);
}

// element.click(): a click event, then what a click does (a check box
// toggles first and back again when the click is cancelled; a link
// navigates; a submit button submits its form, a reset button resets it).
HRESULT Click(NodeObject& self, Node& node, const Args&, Variant&, EXCEPINFO*) {
  ScriptContext& context = self.context();
  // Holds a reference for the whole call, because handlers run during it and could drop the last
  // other one.
  Com<ScriptContext> keep(&context);
  bool checkable = node.IsElement("input") && (InputType(node) == "checkbox" || InputType(node) == "radio");
  // Must be read before the toggle below; it is the yardstick for both undoing and reporting the
  // change.
  bool wasChecked = node.Attribute("checked") != nullptr;
  // Toggling comes before the event so that click handlers see the new state.
  if (checkable) ToggleCheckable(context, node);
  Com<EventObject> event = MakeCounted<EventObject>(&context, "click", true, true);
  bool proceed = context.Dispatch(&self, *event);
  // Handlers may have closed the host or parted self from its node. From here on the node and the
  // host are used again, so the call ends quietly if either is gone.
  if (!context.host() || !self.node()) return S_OK;
  if (checkable) {
    if (!proceed) {
      // Undoes only a difference that is still there. Unchecked, toggled to checked, then
      // cancelled: the states differ, so it toggles back. If the handler itself has already
      // restored the old state, a second toggle would spoil it.
      if (wasChecked != (node.Attribute("checked") != nullptr)) ToggleCheckable(context, node);
    } else if (wasChecked != (node.Attribute("checked") != nullptr)) {
      // Fired only when the state really differs from before the click, "input" ahead of "change".
      // The host is checked again in between, since an "input" handler may close it.
      context.FireSimple(&self, "input", true);
      if (context.host()) context.FireSimple(&self, "change", true);
    }
    return S_OK;
  }
  // Check boxes and radio buttons have returned above, so this default action serves the other
  // elements only.
  if (proceed) Activate(context, node);
  return S_OK;
}

// An entry without `put` offers no setter, as with tagName, and methods use `call` instead of
// `get`. The lambdas capture nothing: what they work on arrives as self and node, so one table
// serves all elements. A new entry needs a `has` that admits just the nodes it is meant for.
constexpr NodeMember kElementMembers[] = {
    {.name = L"tagName",
     .get = [](NodeObject&, Node& node) { return TextVariant(node.ns == Namespace::Html ? AsciiUpper(node.name) : node.name); },
     .has = IsElementNode},
    {.name = L"localName", .get = [](NodeObject&, Node& node) { return TextVariant(node.name); }, .has = IsElementNode},
    {.name = L"namespaceURI",
     .get =
         [](NodeObject&, Node& node) {
           // Any namespace other than SVG and MathML reports the XHTML one.
           return TextVariant(node.ns == Namespace::Svg      ? "http://www.w3.org/2000/svg"
                              : node.ns == Namespace::MathMl ? "http://www.w3.org/1998/Math/MathML"
                                                             : "http://www.w3.org/1999/xhtml");
         },
     .has = IsElementNode},
    {.name = L"id", .get = StringAttribute<"id">, .put = SetStringAttribute<"id">, .has = IsElementNode},
    {.name = L"className", .get = StringAttribute<"class">, .put = SetStringAttribute<"class">, .has = IsElementNode},
    {.name = L"title", .get = StringAttribute<"title">, .put = SetStringAttribute<"title">, .has = IsElementNode},
    {.name = L"lang", .get = StringAttribute<"lang">, .put = SetStringAttribute<"lang">, .has = IsElementNode},
    {.name = L"dir", .get = StringAttribute<"dir">, .put = SetStringAttribute<"dir">, .has = IsElementNode},
    {.name = L"accessKey", .get = StringAttribute<"accesskey">, .put = SetStringAttribute<"accesskey">, .has = IsElementNode},
    {.name = L"hidden", .get = BoolAttribute<"hidden">, .put = SetBoolAttribute<"hidden">, .has = IsElementNode},
    {.name = L"tabIndex",
     .get =
         [](NodeObject& self, Node& node) {
           // Without the attribute a button gives 0 and a div gives -1. Once tabindex is present
           // its value is used for either, with -1 as the fallback.
           bool focusable = IsTag<"a area button input select textarea iframe">(node);
           return node.Attribute("tabindex") || !focusable ? IntAttribute<"tabindex", -1>(self, node) : IntVariant(0);
         },
     .put = SetIntAttribute<"tabindex">,
     .has = IsElementNode},
    {.name = L"classList",
     .get = [](NodeObject& self, Node&) { return DispatchVariant(MakeClassList(&self.context(), &self).get()); },
     .has = IsElementNode},
    {.name = L"dataset",
     .get = [](NodeObject& self, Node&) { return DispatchVariant(MakeDataset(&self.context(), &self).get()); },
     .has = IsElementNode},
    {.name = L"attributes",
     .get = [](NodeObject& self, Node&) { return DispatchVariant(MakeAttributeMap(&self.context(), &self).get()); },
     .has = IsElementNode},
    {.name = L"style",
     .get = [](NodeObject& self, Node&) { return DispatchVariant(MakeInlineStyle(&self.context(), &self).get()); },
     .put = [](NodeObject& self, Node& node, const VARIANT& value) { SetAttributeOf(self, node, "style", TextOf(value)); },
     .has = IsElementNode},
    {.name = L"getAttribute",
     .call =
         [](NodeObject&, Node& node, const Args& args, Variant& result, EXCEPINFO*) {
           const std::string* value = node.Attribute(AttributeName(node, args));
           // Null tells a missing attribute apart from one that is present but empty, which gives
           // an empty string.
           result = value ? TextVariant(*value) : NullVariant();
           return S_OK;
         },
     .has = IsElementNode},
    {.name = L"setAttribute",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant&, EXCEPINFO* exception) {
           std::string name = AttributeName(node, args);
           // These characters end or split a name in markup, so an attribute named with one could
           // not be written out by outerHTML and parsed back the same.
           if (name.empty() || name.find_first_of(" \t\n\f\r/>=\"'<") != std::string::npos)
             return ThrowDomError(exception, "InvalidCharacterError", "'" + name + "' is not a valid attribute name.");
           SetAttributeOf(self, node, name, args.Text(1));
           return S_OK;
         },
     .has = IsElementNode},
    {.name = L"removeAttribute",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant&, EXCEPINFO*) {
           RemoveAttributeOf(self, node, AttributeName(node, args));
           return S_OK;
         },
     .has = IsElementNode},
    {.name = L"hasAttribute",
     .call =
         [](NodeObject&, Node& node, const Args& args, Variant& result, EXCEPINFO*) {
           result = BoolVariant(node.Attribute(AttributeName(node, args)) != nullptr);
           return S_OK;
         },
     .has = IsElementNode},
    {.name = L"hasAttributes",
     .call =
         [](NodeObject&, Node& node, const Args&, Variant& result, EXCEPINFO*) {
           result = BoolVariant(!node.attributes.empty());
           return S_OK;
         },
     .has = IsElementNode},
    {.name = L"innerHTML",
     .get = [](NodeObject&, Node& node) { return TextVariant(InnerHtml(node)); },
     .put =
         [](NodeObject& self, Node& node, const VARIANT& value) {
           // The markup is parsed in full, with this node as its parent, before the old children
           // are replaced.
           ReplaceChildren(self.context(), node, Fragment(self.context(), TextOf(value), node));
         },
     .has = IsElementNode},
    {.name = L"outerHTML", .get = [](NodeObject&, Node& node) { return TextVariant(OuterHtml(node)); }, .put = SetOuterHtml,
     .has = IsElementNode},
    {.name = L"innerText", .get = InnerText, .put = SetInnerText, .has = IsElementNode},
    {.name = L"insertAdjacentHTML",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant&, EXCEPINFO* exception) {
           std::string html = args.Text(1);
           ScriptContext& context = self.context();
           // The lambda may hold html and context by reference because InsertAdjacent calls it
           // before returning and does not keep it.
           return InsertAdjacent(context, node, args.Text(0),
                                 [&](const Node& parent) { return Fragment(context, html, parent); }, exception);
         },
     .has = IsElementNode},
    {.name = L"insertAdjacentText",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant&, EXCEPINFO* exception) {
           std::string text = args.Text(1);
           return InsertAdjacent(self.context(), node, args.Text(0),
                                 [&](const Node&) {
                                   std::vector<std::unique_ptr<Node>> nodes;
                                   // The string becomes a single text node, so angle brackets in
                                   // it stay plain characters and are not parsed.
                                   nodes.push_back(MakeText(text));
                                   return nodes;
                                 },
                                 exception);
         },
     .has = IsElementNode},
    {.name = L"insertAdjacentElement",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant& result, EXCEPINFO* exception) {
           Node* element = NodeOf(args[1]);
           if (!element) return ThrowScriptError(exception, "insertAdjacentElement needs an element.");
           std::string position = AsciiLower(args.Text(0));
           // Does its own placing instead of using InsertAdjacent, because it moves an existing
           // node and does not make new ones. An unknown word provisionally gets the node as
           // parent here; the check below rejects it before anything is inserted.
           Node* parent = position == "beforebegin" || position == "afterend" ? node.parent : &node;
           // Unlike in InsertAdjacent, a missing parent is no error: the call succeeds with no
           // element as its result.
           if (!parent) return S_OK;
           Node* before = position == "beforebegin" ? &node
                          : position == "afterend"  ? NextSibling(node)
                          : position == "afterbegin" ? (node.children.empty() ? nullptr : node.children.front().get())
                                                     : nullptr;
           if (position != "beforebegin" && position != "afterend" && position != "afterbegin" && position != "beforeend")
             return ThrowDomError(exception, "SyntaxError", "'" + position + "' is not a valid position.");
           HRESULT status = InsertNode(self.context(), *parent, *element, before, exception);
           // The script gets back the very argument it passed, and only when the insertion worked.
           if (SUCCEEDED(status)) result = Variant(*args[1]);
           return status;
         },
     .has = IsElementNode},
    {.name = L"matches", .call = MatchesSelectors, .has = IsElementNode},
    {.name = L"webkitMatchesSelector", .call = MatchesSelectors, .has = IsElementNode},
    {.name = L"closest",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant& result, EXCEPINFO* exception) {
           std::vector<Selector> selectors;
           HRESULT status = ParseSelectors(args, &selectors, exception);
           if (FAILED(status)) return status;
           // The search starts at the element itself, so closest can return its own node. Parents
           // that are no elements are passed over; running off the top leaves null, and that
           // becomes the result.
           Node* found = &node;
           while (found && !(found->IsElement() && MatchesAny(self, selectors, *found))) found = found->parent;
           result = NodeValue(self.context(), found);
           return S_OK;
         },
     .has = IsElementNode},
    {.name = L"click", .call = Click, .has = IsElementNode},
    {.name = L"focus",
     .call =
         [](NodeObject& self, Node& node, const Args&, Variant&, EXCEPINFO*) {
           self.context().MoveFocus(&node);
           return S_OK;
         },
     .has = IsElementNode},
    {.name = L"blur",
     .call =
         [](NodeObject& self, Node& node, const Args&, Variant&, EXCEPINFO*) {
           Page* page = self.context().page();
           // Focus is dropped only if this node holds it; otherwise blur on one element would take
           // the focus from another.
           if (page && page->interaction().Focused() == &node) self.context().MoveFocus(nullptr);
           return S_OK;
         },
     .has = IsElementNode},

    // Reflected attributes of some elements.
    {.name = L"href", .get = UrlAttributeValue<"href">, .put = SetStringAttribute<"href">, .has = IsTag<"a area link base">},
    {.name = L"src", .get = UrlAttributeValue<"src">, .put = SetStringAttribute<"src">,
     .has = IsTag<"img script iframe input embed frame audio video source">},
    {.name = L"alt", .get = StringAttribute<"alt">, .put = SetStringAttribute<"alt">, .has = IsTag<"img input area">},
    {.name = L"rel", .get = StringAttribute<"rel">, .put = SetStringAttribute<"rel">, .has = IsTag<"a area link">},
    {.name = L"target", .get = StringAttribute<"target">, .put = SetStringAttribute<"target">, .has = IsTag<"a area base form">},
    {.name = L"hreflang", .get = StringAttribute<"hreflang">, .put = SetStringAttribute<"hreflang">, .has = IsTag<"a link">},
    {.name = L"media", .get = StringAttribute<"media">, .put = SetStringAttribute<"media">, .has = IsTag<"link style source">},
    {.name = L"charset", .get = StringAttribute<"charset">, .put = SetStringAttribute<"charset">, .has = IsTag<"script meta">},
    {.name = L"content", .get = StringAttribute<"content">, .put = SetStringAttribute<"content">, .has = IsTag<"meta">},
    {.name = L"htmlFor", .get = StringAttribute<"for">, .put = SetStringAttribute<"for">, .has = IsTag<"label output">},
    {.name = L"async", .get = BoolAttribute<"async">, .put = SetBoolAttribute<"async">, .has = IsTag<"script">},
    {.name = L"defer", .get = BoolAttribute<"defer">, .put = SetBoolAttribute<"defer">, .has = IsTag<"script">},
    {.name = L"crossOrigin", .get = StringAttribute<"crossorigin">, .put = SetStringAttribute<"crossorigin">,
     .has = IsTag<"script img link">},
    {.name = L"text",
     .get = [](NodeObject&, Node& node) { return TextVariant(node.TextContent()); },
     .put =
         [](NodeObject& self, Node& node, const VARIANT& value) {
           std::vector<std::unique_ptr<Node>> nodes;
           // One text node holds the whole string, line breaks included, where innerText would
           // turn them into br elements.
           nodes.push_back(MakeText(TextOf(value)));
           ReplaceChildren(self.context(), node, std::move(nodes));
         },
     .has = IsTag<"script a title">},
    {.name = L"colSpan", .get = IntAttribute<"colspan", 1>, .put = SetIntAttribute<"colspan">, .has = IsTag<"td th">},
    {.name = L"rowSpan", .get = IntAttribute<"rowspan", 1>, .put = SetIntAttribute<"rowspan">, .has = IsTag<"td th">},
    // An image is complete once it has come or failed (or when it names none).
    {.name = L"complete",
     .get =
         [](NodeObject& self, Node& node) {
           return BoolVariant(ImageOf(self, node).state != ImageInfo::State::Loading);
         },
     .has = IsTag<"img">},
    {.name = L"width", .get = ImageSize<true>, .put = SetIntAttribute<"width">, .has = IsTag<"img">},
    {.name = L"height", .get = ImageSize<false>, .put = SetIntAttribute<"height">, .has = IsTag<"img">},
    {.name = L"naturalWidth",
     .get = [](NodeObject& self, Node& node) { return IntVariant(ImageOf(self, node).width); },
     .has = IsTag<"img">},
    {.name = L"naturalHeight",
     .get = [](NodeObject& self, Node& node) { return IntVariant(ImageOf(self, node).height); },
     .has = IsTag<"img">},
};

}  // namespace

// The array has static storage, so the span stays valid for as long as the program runs.
std::span<const NodeMember> ElementMembers() { return kElementMembers; }

}  // namespace standin
