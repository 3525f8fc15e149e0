// What the document has: its parts (root, head, body), what it is (title,
// URL, cookie, readiness), what it makes (elements, text, events), its
// collections and lookups, and document.write.
#include <algorithm>

#include "core/ascii.h"
#include "core/layout.h"
#include "platform/cookie_store.h"
#include "platform/script/event_object.h"
#include "platform/script/objects.h"
#include "platform/script/reflect.h"
#include "platform/script/script_context.h"

namespace standin {
namespace {

// Looks the element up on each access, so document.body follows the tree when a script replaces
// it.
Variant FirstOf(NodeObject& self, std::string_view tag) { return NodeValue(self.context(), self.context().FirstElement(tag)); }

// The address without a page is an empty string, so a script still running while the view goes
// gets text and no error.
Variant Url(NodeObject& self) {
  Page* page = self.context().page();
  return TextVariant(page ? page->url().Serialize() : std::string());
}

// A live list of the document's elements that keep accepts.
template <bool (*kKeep)(const Node&)>
Variant Collection(NodeObject& self, Node& node) {
  // kKeep is a template argument, so the inner function captures nothing and is free to outlive
  // this call. Each access to document.forms and the like makes a new list, which then follows the
  // tree itself.
  return DispatchVariant(MakeLiveList(&self.context(), &node, [](Node& root, std::vector<Node*>& items) {
                           CollectElements(root, kKeep, items);
                         }).get());
}

// The editing commands of document.execCommand that the view's editor has.
// Copy and cut go on only while a handler of the user's input runs, paste
// never (a page does not read the clipboard by itself), as in Chromium.
struct EditingCommand {
  std::string_view name;
  EditorCommand command;
};
// A name listed here is reported as supported, paste included, although ExecCommand turns paste
// down.
constexpr EditingCommand kEditingCommands[] = {
    {"copy", EditorCommand::Copy},           {"cut", EditorCommand::Cut},   {"paste", EditorCommand::Paste},
    {"selectAll", EditorCommand::SelectAll}, {"undo", EditorCommand::Undo}, {"redo", EditorCommand::Redo},
};

// Letter case does not matter: "SELECTALL" finds selectAll. An unknown name gives null, which both
// callers treat as not supported.
const EditingCommand* EditingCommandNamed(std::string_view name) {
  for (const EditingCommand& command : kEditingCommands)
    if (EqualsIgnoringAsciiCase(command.name, name)) return &command;
  return nullptr;
}

// True means the command was handed to the editor, not that it changed something; undo with
// nothing to undo still answers true.
bool ExecCommand(ScriptContext& context, std::string_view name) {
  const EditingCommand* found = EditingCommandNamed(name);
  if (!found || !context.host() || found->command == EditorCommand::Paste) return false;
  bool clipboard = found->command == EditorCommand::Copy || found->command == EditorCommand::Cut;
  // Only copy and cut need the user's gesture; selectAll, undo and redo run from a timer as well.
  if (clipboard && !context.host()->Scripts().ProcessingUserGesture()) return false;
  context.host()->RunEditorCommand(found->command);
  return true;
}

bool IsForm(const Node& node) { return node.IsElement("form"); }
bool IsImage(const Node& node) { return node.IsElement("img"); }
bool IsScript(const Node& node) { return node.IsElement("script"); }
// The href decides: <a name="x"> is an anchor but not a link, and an <a> with both attributes
// appears in both collections.
bool IsLink(const Node& node) { return (node.IsElement("a") || node.IsElement("area")) && node.Attribute("href"); }
bool IsAnchor(const Node& node) { return node.IsElement("a") && node.Attribute("name"); }

// A name createElement accepts: a letter first, no white space or markup.
bool ValidElementName(const std::string& name) {
  // Text is UTF-8, so a first byte of 0x80 or more begins a letter outside ASCII. The cast matters
  // because char may be signed and would then never reach 0x80. "div" and "_x" pass; "", "1a" and
  // "a b" fail.
  return !name.empty() && (IsAsciiAlpha(name.front()) || static_cast<unsigned char>(name.front()) >= 0x80 ||
                           name.front() == '_') &&
         name.find_first_of(" \t\n\f\r/<>=\"'") == std::string::npos;
}

Variant Title(NodeObject& self, Node&) {
  // The element comes before the page's own title, so a change to its text shows at once; runs of
  // white space are collapsed for the script only, not in the tree.
  if (Node* title = self.context().FirstElement("title")) return TextVariant(CollapseWhitespace(title->TextContent()));
  Page* page = self.context().page();
  return TextVariant(page ? page->title() : std::string());
}

// document.title = text: the <title> element's text (made in head when there
// is none), and the view's title.
void SetTitle(NodeObject& self, Node&, const VARIANT& value) {
  ScriptContext& context = self.context();
  // Converted before the tree is looked at, because turning an object into text can run script.
  std::string text = TextOf(value);
  Node* title = context.FirstElement("title");
  if (!title) {
    // AppendChild takes the new element and returns a pointer to it. Without a head there is
    // nowhere to put it, title stays null, and only the view's title changes.
    if (Node* head = context.FirstElement("head")) title = head->AppendChild(MakeElement("title"));
  }
  if (title) {
    std::vector<std::unique_ptr<Node>> nodes;
    // An empty title leaves the element without children instead of with an empty text node.
    if (!text.empty()) nodes.push_back(MakeText(text));
    ReplaceChildren(context, *title, std::move(nodes));
  }
  // Called whether or not there is an element, so the view's title follows the assignment even in
  // a document without a head.
  context.TitleChanged(text);
}

Variant CookieText(NodeObject& self, Node&) {
  Page* page = self.context().page();
  // Cookies belong to http addresses; for a page from a file the answer is an empty string, and
  // setting one does nothing.
  if (!page || !page->url().IsHttp()) return TextVariant("");
  return TextVariant(Cookies().CookieHeader(page->url().Serialize(), Now(), true));
}

void SetCookieText(NodeObject& self, Node&, const VARIANT& value) {
  Page* page = self.context().page();
  if (!page || !page->url().IsHttp()) return;
  // One assignment sets one cookie and leaves the others. The store is written out only when
  // SetCookie reports success, so a refused cookie costs no save.
  if (Cookies().SetCookie(page->url().Serialize(), TextOf(value), Now(), true)) SaveCookies();
}

Variant ReadyState(NodeObject& self, Node&) {
  // There is no default branch, so the compiler can point out a state that is added later;
  // Complete leaves the switch and takes the last return.
  switch (self.context().readyState()) {
    case ScriptContext::ReadyState::Loading: return TextVariant("loading");
    case ScriptContext::ReadyState::Interactive: return TextVariant("interactive");
    case ScriptContext::ReadyState::Complete: break;
  }
  return TextVariant("complete");
}

HRESULT Write(NodeObject& self, const Args& args, bool newLine) {
  std::string html;
  // The arguments are joined before the parser sees them, so write("<b", ">") is the single tag
  // <b>. Separate calls reach DocumentWrite separately.
  for (size_t i = 0; i < args.size(); ++i) html += args.Text(i);
  if (newLine) html += '\n';
  self.context().DocumentWrite(html);
  return S_OK;
}

// document.createEvent(kind): an event to be initialized (initEvent) before
// it is dispatched.
HRESULT CreateEvent(NodeObject& self, Node&, const Args& args, Variant& result, EXCEPINFO* exception) {
  // Written in small letters because the argument is lowered before the comparison; "MouseEvents"
  // is found as "mouseevents". A new entry has to be in small letters too.
  static constexpr std::string_view kKinds[] = {"event", "events", "htmlevents", "uievent", "uievents", "mouseevent",
                                                "mouseevents", "keyboardevent", "keyevents", "customevent",
                                                "focusevent", "hashchangeevent", "popstateevent", "storageevent"};
  std::string kind = AsciiLower(args.Text(0));
  // The message repeats the name as the script spelled it, not the lowered form.
  if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds))
    return ThrowDomError(exception, "NotSupportedError", "The event kind '" + args.Text(0) + "' is not supported.");
  // Each kind gives the same plain EventObject, with an empty type and neither bubbling nor
  // cancelable; the kind is only checked.
  Com<EventObject> event = MakeCounted<EventObject>(&self.context(), "", false, false);
  // Sets it apart from an event made with its type, so that it is not dispatched before initEvent
  // has given it one.
  event->MarkUninitialized();
  result = DispatchVariant(event.get());
  return S_OK;
}

// Each entry has IsDocumentNode as its has test, so these members belong to the document and not
// to elements or text. The getters look things up through the context on each access, because the
// page and the host can go while a script still holds the document.
constexpr NodeMember kDocumentMembers[] = {
    {.name = L"documentElement", .get = [](NodeObject& self, Node&) { return FirstOf(self, "html"); }, .has = IsDocumentNode},
    {.name = L"head", .get = [](NodeObject& self, Node&) { return FirstOf(self, "head"); }, .has = IsDocumentNode},
    {.name = L"body", .get = [](NodeObject& self, Node&) { return FirstOf(self, "body"); }, .has = IsDocumentNode},
    {.name = L"doctype",
     .get =
         [](NodeObject& self, Node& node) {
           // Only direct children are searched, since a doctype stands beside the html element and
           // not inside it; without one the answer is null.
           for (auto& child : node.children)
             if (child->type == Node::Type::Doctype) return NodeValue(self.context(), child.get());
           return NullVariant();
         },
     .has = IsDocumentNode},
    {.name = L"title", .get = Title, .put = SetTitle, .has = IsDocumentNode},
    {.name = L"URL", .get = [](NodeObject& self, Node&) { return Url(self); }, .has = IsDocumentNode},
    {.name = L"documentURI", .get = [](NodeObject& self, Node&) { return Url(self); }, .has = IsDocumentNode},
    {.name = L"baseURI",
     .get =
         [](NodeObject& self, Node&) {
           Page* page = self.context().page();
           // Relative addresses are resolved against this one, which can differ from document.URL.
           return TextVariant(page ? page->baseUrl().Serialize() : std::string());
         },
     .has = IsDocumentNode},
    {.name = L"domain",
     .get =
         [](NodeObject& self, Node&) {
           Page* page = self.context().page();
           return TextVariant(page ? page->url().host : std::string());
         },
     .has = IsDocumentNode},
    {.name = L"referrer", .get = [](NodeObject&, Node&) { return TextVariant(""); }, .has = IsDocumentNode},
    {.name = L"cookie", .get = CookieText, .put = SetCookieText, .has = IsDocumentNode},
    {.name = L"readyState", .get = ReadyState, .has = IsDocumentNode},
    {.name = L"location",
     .get = [](NodeObject& self, Node&) { return PropertyOf(self.context().window(), L"location"); },
     .put = [](NodeObject& self, Node&, const VARIANT& value) { NavigateTo(self.context(), VariantText(value), false); },
     .has = IsDocumentNode},
    {.name = L"defaultView", .get = [](NodeObject& self, Node&) { return DispatchVariant(self.context().window()); },
     .has = IsDocumentNode},
    {.name = L"activeElement",
     .get =
         [](NodeObject& self, Node&) {
           Page* page = self.context().page();
           const Node* focused = page ? page->interaction().Focused() : nullptr;
           // Without a focused element the body is the active one. Focused() gives a const node,
           // but a script's wrapper needs one it can change, hence the cast.
           return focused ? NodeValue(self.context(), const_cast<Node*>(focused)) : FirstOf(self, "body");
         },
     .has = IsDocumentNode},
    {.name = L"currentScript", .get = [](NodeObject& self, Node&) { return NodeValue(self.context(), self.context().currentScript()); },
     .has = IsDocumentNode},
    {.name = L"compatMode",
     .get = [](NodeObject&, Node& node) { return TextVariant(node.quirksMode == QuirksMode::Quirks ? "BackCompat" : "CSS1Compat"); },
     .has = IsDocumentNode},
    {.name = L"characterSet",
     .get =
         [](NodeObject& self, Node&) {
           Page* page = self.context().page();
           // UTF-8 stands in when there is no page to ask.
           return TextVariant(page ? page->charset() : std::string("UTF-8"));
         },
     .has = IsDocumentNode},
    {.name = L"charset",
     .get =
         [](NodeObject& self, Node&) {
           Page* page = self.context().page();
           return TextVariant(page ? page->charset() : std::string("UTF-8"));
         },
     .has = IsDocumentNode},
    {.name = L"contentType", .get = [](NodeObject&, Node&) { return TextVariant("text/html"); }, .has = IsDocumentNode},
    {.name = L"visibilityState", .get = [](NodeObject&, Node&) { return TextVariant("visible"); }, .has = IsDocumentNode},
    {.name = L"hidden", .get = [](NodeObject&, Node&) { return BoolVariant(false); }, .has = IsDocumentNode},
    {.name = L"forms", .get = Collection<IsForm>, .has = IsDocumentNode},
    {.name = L"images", .get = Collection<IsImage>, .has = IsDocumentNode},
    {.name = L"links", .get = Collection<IsLink>, .has = IsDocumentNode},
    {.name = L"anchors", .get = Collection<IsAnchor>, .has = IsDocumentNode},
    {.name = L"scripts", .get = Collection<IsScript>, .has = IsDocumentNode},
    {.name = L"createElement",
     .call =
         [](NodeObject& self, Node&, const Args& args, Variant& result, EXCEPINFO* exception) {
           std::string name = args.Text(0);
           if (!ValidElementName(name))
             return ThrowDomError(exception, "InvalidCharacterError", "'" + name + "' is not a valid element name.");
           // The new element has no parent to own it, so the context adopts it until a script
           // inserts it somewhere. The other create methods below do the same.
           result = NodeValue(self.context(), self.context().Adopt(MakeElement(name)));
           return S_OK;
         },
     .has = IsDocumentNode},
    {.name = L"createElementNS",
     .call =
         [](NodeObject& self, Node&, const Args& args, Variant& result, EXCEPINFO* exception) {
           std::string space = args.Text(0);
           std::string name = args.Text(1);
           if (!ValidElementName(name))
             return ThrowDomError(exception, "InvalidCharacterError", "'" + name + "' is not a valid element name.");
           // Built by hand because the namespace decides how the name is stored. SVG and MathML
           // names keep their case, so linearGradient stays as it is.
           auto element = std::make_unique<Node>();
           element->type = Node::Type::Element;
           if (space == "http://www.w3.org/2000/svg") {
             element->ns = Namespace::Svg;
             element->name = name;
           } else if (space == "http://www.w3.org/1998/Math/MathML") {
             element->ns = Namespace::MathMl;
             element->name = name;
           } else {
             // Other namespaces, and none at all, give an HTML element, whose name is stored in
             // small letters: "DIV" becomes "div".
             element->name = AsciiLower(name);
           }
           result = NodeValue(self.context(), self.context().Adopt(std::move(element)));
           return S_OK;
         },
     .has = IsDocumentNode},
    {.name = L"createTextNode",
     .call =
         [](NodeObject& self, Node&, const Args& args, Variant& result, EXCEPINFO*) {
           // The text is taken literally; markup in it is not parsed.
           result = NodeValue(self.context(), self.context().Adopt(MakeText(args.Text(0))));
           return S_OK;
         },
     .has = IsDocumentNode},
    {.name = L"createComment",
     .call =
         [](NodeObject& self, Node&, const Args& args, Variant& result, EXCEPINFO*) {
           result = NodeValue(self.context(), self.context().Adopt(MakeComment(args.Text(0))));
           return S_OK;
         },
     .has = IsDocumentNode},
    {.name = L"createDocumentFragment",
     .call =
         [](NodeObject& self, Node&, const Args&, Variant& result, EXCEPINFO*) {
           result = NodeValue(self.context(), self.context().Adopt(MakeFragment()));
           return S_OK;
         },
     .has = IsDocumentNode},
    {.name = L"importNode",
     .call =
         [](NodeObject& self, Node&, const Args& args, Variant& result, EXCEPINFO* exception) {
           Node* node = NodeOf(args[0]);
           // A document cannot be copied into another, so it is refused along with values that are
           // not nodes.
           if (!node || node->type == Node::Type::Document)
             return ThrowDomError(exception, "NotSupportedError", "importNode needs a node that is not a document.");
           // The second argument chooses whether the descendants are copied too; the original
           // stays where it is.
           Node* copy = self.context().Adopt(CloneNode(*node, args.Truth(1)));
           // Told of both trees after the copy is adopted and before a script can see it, so that
           // what belongs to the original nodes can be carried over.
           self.context().SubtreeCloned(*node, *copy);
           result = NodeValue(self.context(), copy);
           return S_OK;
         },
     .has = IsDocumentNode},
    {.name = L"adoptNode",
     .call =
         [](NodeObject&, Node&, const Args& args, Variant& result, EXCEPINFO*) {
           // Hands the same node back. Without an argument the result is left untouched.
           if (args[0]) result = Variant(*args[0]);
           return S_OK;
         },
     .has = IsDocumentNode},
    {.name = L"createEvent", .call = CreateEvent, .has = IsDocumentNode},
    {.name = L"getElementById",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant& result, EXCEPINFO*) {
           // Searches below the document, so an element that was created but not yet inserted is
           // not found.
           result = NodeValue(self.context(), FindElementById(node, args.Text(0)));
           return S_OK;
         },
     .has = IsDocumentNode},
    {.name = L"getElementsByName",
     .call =
         [](NodeObject& self, Node& node, const Args& args, Variant& result, EXCEPINFO*) {
           std::string name = args.Text(0);
           // name is captured by value because the list runs this function again long after the
           // call has returned. The inner function may capture by reference, as it is used only
           // during the walk.
           result = DispatchVariant(MakeLiveList(&self.context(), &node, [name](Node& root, std::vector<Node*>& items) {
                                      CollectElements(root, [&](const Node& element) {
                                        const std::string* value = element.Attribute("name");
                                        // The match is exact and minds letter case; an element
                                        // without the attribute never matches.
                                        return value && *value == name;
                                      }, items);
                                    }).get());
           return S_OK;
         },
     .has = IsDocumentNode},
    {.name = L"execCommand",
     .call =
         [](NodeObject& self, Node&, const Args& args, Variant& result, EXCEPINFO*) {
           // Holds the context until the result is stored, whatever the editor command sets off in
           // the meantime.
           Com<ScriptContext> keep(&self.context());
           result = BoolVariant(ExecCommand(self.context(), args.Text(0)));
           return S_OK;
         },
     .has = IsDocumentNode},
    {.name = L"queryCommandSupported",
     .call =
         [](NodeObject&, Node&, const Args& args, Variant& result, EXCEPINFO*) {
           // Tells only whether the name is known. For "copy" outside a user's gesture this is
           // true while execCommand returns false.
           result = BoolVariant(EditingCommandNamed(args.Text(0)) != nullptr);
           return S_OK;
         },
     .has = IsDocumentNode},
    {.name = L"getSelection",
     .call =
         [](NodeObject& self, Node&, const Args&, Variant& result, EXCEPINFO*) {
           result = DispatchVariant(MakeSelectionObject(&self.context()).get());
           return S_OK;
         },
     .has = IsDocumentNode},
    {.name = L"elementFromPoint",
     .call =
         [](NodeObject& self, Node&, const Args& args, Variant& result, EXCEPINFO*) {
           Page* page = self.context().page();
           if (!page) return S_OK;
           // A script may have changed the tree just before, so the boxes have to be brought up to
           // date or the test would answer for the old layout.
           page->EnsureLayout();
           HitResult hit = page->interaction().HitTest(args.Int(0), args.Int(1));
           // A point with no element under it gives null, not the body.
           result = hit.element ? NodeValue(self.context(), hit.element) : NullVariant();
           return S_OK;
         },
     .has = IsDocumentNode},
    {.name = L"hasFocus",
     .call =
         [](NodeObject& self, Node&, const Args&, Variant& result, EXCEPINFO*) {
           DocumentHost* host = self.context().host();
           // Without a host there is no window that could have the focus, so the answer is false.
           result = BoolVariant(host && host->HasFocus());
           return S_OK;
         },
     .has = IsDocumentNode},
    {.name = L"write",
     .call = [](NodeObject& self, Node&, const Args& args, Variant&, EXCEPINFO*) { return Write(self, args, false); },
     .has = IsDocumentNode},
    {.name = L"writeln",
     .call = [](NodeObject& self, Node&, const Args& args, Variant&, EXCEPINFO*) { return Write(self, args, true); },
     .has = IsDocumentNode},
    {.name = L"open",
     .call =
         [](NodeObject& self, Node&, const Args&, Variant& result, EXCEPINFO*) {
           // Returns the document for chained calls and clears nothing; what is in the tree stays.
           result = DispatchVariant(self.context().documentObject());
           return S_OK;
         },
     .has = IsDocumentNode},
    {.name = L"close", .call = [](NodeObject&, Node&, const Args&, Variant&, EXCEPINFO*) { return S_OK; },
     .has = IsDocumentNode},
};

}  // namespace

// The table is a constant with static lifetime, so the span stays valid for as long as the program
// runs.
std::span<const NodeMember> DocumentMembers() { return kDocumentMembers; }

}  // namespace standin
