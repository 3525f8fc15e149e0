// Events: the event object, and the dispatch of an event along its path
// (the target's ancestors, the document and the window): capture from the
// window down, the target, then bubbling back up for the events that bubble.
#include <chrono>
#include <utility>

#include "core/ascii.h"
#include "core/form_controls.h"

#include "platform/clipboard.h"
#include "platform/script/event_object.h"
#include "platform/script/event_types.h"
#include "platform/script/node_object.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

// Who asks an event object for itself (EventObject::From).
constexpr IID kEventObjectIid = {0x51d2a6b0, 0x0c3e, 0x4f61, {0x8b, 0x19, 0x3a, 0x9d, 0x70, 0xe2, 0x5c, 0x84}};

// Milliseconds since the epoch by the system clock, as a double because scripts read timeStamp as
// a number. The clock can be set back, so a later event may carry a smaller stamp.
double EpochMilliseconds() {
  using namespace std::chrono;
  // The cast to whole milliseconds drops the fraction before the count becomes a double.
  return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// The key a key event names: the character, or the key's name.
std::string KeyName(const DomEvent& info) {
  // A keypress carries a character in charCode, not a key code, so it must be answered before the
  // table: character 0x2E is a full stop, while key code 0x2E is Delete.
  if (info.type == "keypress") return Utf8(std::wstring(1, static_cast<wchar_t>(info.charCode)));
  // Windows virtual-key codes of the keys that have a name of their own; the space bar's name is
  // the space itself.
  static constexpr std::pair<unsigned, const char*> kNames[] = {
      {0x08, "Backspace"}, {0x09, "Tab"},       {0x0D, "Enter"},      {0x10, "Shift"},     {0x11, "Control"},
      {0x12, "Alt"},       {0x1B, "Escape"},    {0x20, " "},          {0x21, "PageUp"},    {0x22, "PageDown"},
      {0x23, "End"},       {0x24, "Home"},      {0x25, "ArrowLeft"},  {0x26, "ArrowUp"},   {0x27, "ArrowRight"},
      {0x28, "ArrowDown"}, {0x2D, "Insert"},    {0x2E, "Delete"},     {0x70, "F1"},        {0x71, "F2"},
      {0x72, "F3"},        {0x73, "F4"},        {0x74, "F5"},         {0x75, "F6"},        {0x76, "F7"},
      {0x77, "F8"},        {0x78, "F9"},        {0x79, "F10"},        {0x7A, "F11"},       {0x7B, "F12"},
  };
  // A linear search is enough for a table this short. Letters and digits are left to the ranges
  // below.
  for (const auto& [code, name] : kNames)
    if (info.keyCode == code) return name;
  // Virtual-key codes of letters equal the capital ASCII letters. Without shift the code moves to
  // the small ones: 67 gives 67 - 65 + 97 = 99, which is "c"; with shift it stays 67, "C".
  if (info.keyCode >= 'A' && info.keyCode <= 'Z')
    return std::string(1, static_cast<char>(info.shiftKey ? info.keyCode : info.keyCode - 'A' + 'a'));
  // The digit keys' codes equal their ASCII digits, so 50 gives "2".
  if (info.keyCode >= '0' && info.keyCode <= '9') return std::string(1, static_cast<char>(info.keyCode));
  // A code that is in neither the table nor the two ranges still gives a string, so callers need
  // no check for a missing name.
  return "Unidentified";
}

// The clipboardData of copy, cut and paste, in plain text. A paste's
// handlers read the clipboard's text; a copy's or cut's may give their own
// (setData), which goes on the clipboard when they cancel the event.
class ClipboardData : public TableObject<ClipboardData> {
 public:
  // paste_ is settled here for the object's life and decides the direction: a paste reads the
  // system clipboard, a copy or cut keeps text in given_ until Fire collects it.
  ClipboardData(ScriptContext* context, bool paste) : TableObject(context), paste_(paste) {}
  // The table is static and its lambdas capture nothing, so every ClipboardData shares it and each
  // lambda gets its object as the first argument.
  static std::span<const TableEntry<ClipboardData>> Table() {
    static constexpr TableEntry<ClipboardData> kTable[] = {
        {.name = L"getData",
         .call =
             [](ClipboardData& c, const Args& args, Variant& result, EXCEPINFO*) {
               // Stays empty for a format other than text, so such a request gives "" and not an
               // error.
               std::string text;
               // A paste asks the clipboard at each call; a copy or cut gives back what setData
               // stored. Both turn an absent text into "".
               if (IsText(args.Text(0))) text = c.paste_ ? ReadClipboardText().value_or("") : c.given_.value_or("");
               result = TextVariant(text);
               return S_OK;
             }},
        {.name = L"setData",
         .call =
             [](ClipboardData& c, const Args& args, Variant&, EXCEPINFO*) {
               // A call during a paste, or with a format such as text/html, is ignored without an
               // error. The text only waits here: the clipboard is written after the dispatch.
               if (!c.paste_ && IsText(args.Text(0))) c.given_ = args.Text(1);
               return S_OK;
             }},
        {.name = L"clearData",
         .call =
             [](ClipboardData& c, const Args&, Variant&, EXCEPINFO*) {
               // Clears whatever format was named. With no value left, a cancelled copy writes
               // nothing to the clipboard.
               if (!c.paste_) c.given_.reset();
               return S_OK;
             }},
    };
    return kTable;
  }
  // An empty optional means that no text was given, which differs from an empty string:
  // setData("text", "") followed by a cancel does write an empty text.
  const std::optional<std::string>& given() const { return given_; }

 private:
  // The short name and the MIME type mean the same here, in any letter case; a type with
  // parameters after it does not match.
  static bool IsText(std::string_view format) {
    return EqualsIgnoringAsciiCase(format, "text") || EqualsIgnoringAsciiCase(format, "text/plain");
  }
  bool paste_;
  // Set by setData of a copy or cut and never by a paste, so Fire can test it without asking which
  // event it was.
  std::optional<std::string> given_;
};

}  // namespace

// The stamp is taken at construction, so it tells when the event was made, not when it was
// dispatched. An event starts out initialized and untrusted; createEvent's and the engine's events
// change that afterwards.
EventObject::EventObject(ScriptContext* context, std::string type, bool bubbles, bool cancelable)
    : TableObject(context), type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable),
      timeStamp_(EpochMilliseconds()) {
  // Copied from the member, because the parameter was moved from in the initializer list.
  info_.type = type_;
  info_.userGesture = false;
}

// Gives null both for an object that is no host object and for a host object of another class,
// since dynamic_cast passes a null through.
EventObject* EventObject::From(IDispatch* object) { return dynamic_cast<EventObject*>(HostObject::From(object)); }

// The one place that makes an event trusted. Fields that come from a script must go through
// SetFields, or isTrusted would read true for them.
void EventObject::SetInfo(const DomEvent& info, IDispatch* related) {
  SetFields(info, related);
  trusted_ = true;
}

// Replaces all the view's fields at once, so anything written to info_ earlier is lost.
void EventObject::SetFields(const DomEvent& info, IDispatch* related) {
  info_ = info;
  // The type given at construction or by Init wins over the one in info. The getters test
  // sometimes type_ and sometimes info_.type, so the two must agree.
  info_.type = type_;
  related_ = Com<IDispatch>(related);
}

HRESULT DispatchFromScript(ScriptContext& context, EventTarget* target, const Args& args, Variant& result,
                           EXCEPINFO* exception) {
  // A missing argument, a plain script object and another host object all have to end as null
  // here, and so in the error below.
  EventObject* event = EventObject::From(args.Object(0));
  if (!event) return ThrowScriptError(exception, "dispatchEvent needs an event.");
  // One event has room for one current target and one phase, so a handler cannot dispatch the
  // event it is handling again. Events from createEvent are refused until an init call sets
  // initialized_.
  if (event->dispatching() || !event->initialized())
    return ThrowDomError(exception, "InvalidStateError", "The event is being dispatched or was not initialized.");
  // Scripts get false when a handler cancelled the event, true otherwise.
  result = BoolVariant(context.Dispatch(target, *event));
  return S_OK;
}

// Does nothing during a dispatch: the path was chosen for the old type, and a change would make
// the remaining targets look up other listeners.
void EventObject::Init(std::string type, bool bubbles, bool cancelable) {
  if (dispatching_) return;
  type_ = std::move(type);
  // Keeps the copy in the view's fields in step, as the key getters read the type from there.
  info_.type = type_;
  bubbles_ = bubbles;
  cancelable_ = cancelable;
  initialized_ = true;
  // Lets a used event start afresh; without this an earlier preventDefault would cancel the next
  // dispatch too.
  prevented_ = stopped_ = stoppedImmediately_ = false;
}

// Pairs with EndDispatch; between the two, Init and a second dispatchEvent are refused.
void EventObject::BeginDispatch(IDispatch* target) {
  dispatching_ = true;
  target_ = Com<IDispatch>(target);
  // Clears a stop left from an earlier dispatch, or cancelBubble set before this one. prevented_
  // is kept, so an event cancelled once and dispatched again without initEvent still reports
  // false.
  stopped_ = stoppedImmediately_ = false;
}

// Called for each target that has listeners, before they run, so that currentTarget and eventPhase
// are right inside them.
void EventObject::SetCurrent(IDispatch* current, Phase phase) {
  current_ = Com<IDispatch>(current);
  phase_ = phase;
}

// target_ is left in place: a script that kept the event can still read target afterwards, while
// currentTarget is empty and eventPhase is 0.
void EventObject::EndDispatch() {
  dispatching_ = false;
  current_ = {};
  phase_ = kNone;
}

std::span<const TableEntry<EventObject>> EventObject::Table() {
  using Entry = TableEntry<EventObject>;
  // Static, so the captureless lambdas of the table can use it without capturing; being written
  // inside a member function, it may read the private info_.
  static constexpr auto info = [](EventObject& event) -> const DomEvent& { return event.info_; };
  // An entry with get but no put has no setter here; the put and call entries change the flags
  // that EventDispatch and Dispatch read between listeners.
  static constexpr Entry kTable[] = {
      {.name = L"type", .get = [](EventObject& e) { return TextVariant(e.type()); }},
      {.name = L"target", .get = [](EventObject& e) { return DispatchVariant(e.target_.get()); }},
      {.name = L"srcElement", .get = [](EventObject& e) { return DispatchVariant(e.target_.get()); }},
      {.name = L"currentTarget", .get = [](EventObject& e) { return DispatchVariant(e.current_.get()); }},
      {.name = L"eventPhase", .get = [](EventObject& e) { return IntVariant(e.phase_); }},
      {.name = L"bubbles", .get = [](EventObject& e) { return BoolVariant(e.bubbles_); }},
      {.name = L"cancelable", .get = [](EventObject& e) { return BoolVariant(e.cancelable_); }},
      {.name = L"defaultPrevented", .get = [](EventObject& e) { return BoolVariant(e.prevented_); }},
      {.name = L"returnValue",
       .get = [](EventObject& e) { return BoolVariant(!e.prevented_); },
       .put =
           [](EventObject& e, const VARIANT& value) {
             // Only a false value acts. Assigning true later does not take back an earlier cancel,
             // and an event that is not cancelable stays as it was.
             if (!VariantTruth(value)) e.PreventDefault();
           }},
      {.name = L"cancelBubble",
       .get = [](EventObject& e) { return BoolVariant(e.stopped_); },
       .put =
           [](EventObject& e, const VARIANT& value) {
             // Works as stopPropagation does; assigning false does not resume the propagation.
             if (VariantTruth(value)) e.stopped_ = true;
           }},
      {.name = L"timeStamp", .get = [](EventObject& e) { return NumberVariant(e.timeStamp_); }},
      {.name = L"isTrusted", .get = [](EventObject& e) { return BoolVariant(e.trusted_); }},
      // A CustomEvent's detail; the click count of mouse events; nothing on others.
      {.name = L"detail",
       .get =
           [](EventObject& e) {
             // A value set by a script or constructor comes first, whatever the event's type is.
             if (e.detail.v.vt != VT_EMPTY) return e.detail;
             // The kind is looked up by the type's name: a click with a count of 2 gives 2, while
             // load, or a name the table lacks, gives an empty value.
             const EventType* type = FindEventType(e.type_);
             bool counts = type && (type->kind == EventKind::Mouse || type->kind == EventKind::Ui ||
                                    type->kind == EventKind::Keyboard || type->kind == EventKind::Focus);
             return counts ? IntVariant(info(e).detail) : Variant();
           }},
      {.name = L"view", .get = [](EventObject& e) { return DispatchVariant(e.context_->window()); }},
      {.name = L"which",
       .get =
           [](EventObject& e) {
             // Chooses by order: the character of a keypress, then a key code, then the mouse
             // button.
             const DomEvent& i = info(e);
             if (i.type == "keypress") return IntVariant(static_cast<int>(i.charCode));
             if (i.keyCode) return IntVariant(static_cast<int>(i.keyCode));
             // The prefix covers mousedown, mousemove, mouseenter and the other names that begin
             // so; the rest need naming.
             bool mouse = i.type.rfind("mouse", 0) == 0 || i.type == "click" || i.type == "dblclick" || i.type == "contextmenu";
             // Buttons count from 0 in button and from 1 in which, so button 2 gives 3; 0 is left
             // to mean neither key nor button.
             return IntVariant(mouse ? i.button + 1 : 0);
           }},
      {.name = L"keyCode",
       .get = [](EventObject& e) {
         // A keypress reports its character here too, so for the letter a it gives 97, where the
         // keydown before it gives 65.
         return IntVariant(static_cast<int>(info(e).type == "keypress" ? info(e).charCode : info(e).keyCode));
       }},
      {.name = L"charCode", .get = [](EventObject& e) { return IntVariant(static_cast<int>(info(e).charCode)); }},
      // A key event's key, or the key a storage event's change was made to.
      {.name = L"key",
       .get =
           [](EventObject& e) {
             // Must come first, since a storage event has no key code and would otherwise give an
             // empty value.
             if (e.type_ == "storage") return e.storageKey;
             return info(e).keyCode || info(e).charCode ? TextVariant(KeyName(info(e))) : Variant();
           }},
      {.name = L"char",
       .get = [](EventObject& e) { return info(e).charCode ? TextVariant(KeyName(info(e))) : Variant(); }},
      {.name = L"repeat", .get = [](EventObject&) { return BoolVariant(false); }},
      {.name = L"ctrlKey", .get = [](EventObject& e) { return BoolVariant(info(e).ctrlKey); }},
      {.name = L"shiftKey", .get = [](EventObject& e) { return BoolVariant(info(e).shiftKey); }},
      {.name = L"altKey", .get = [](EventObject& e) { return BoolVariant(info(e).altKey); }},
      {.name = L"metaKey", .get = [](EventObject& e) { return BoolVariant(info(e).metaKey); }},
      {.name = L"clientX", .get = [](EventObject& e) { return IntVariant(info(e).clientX); }},
      {.name = L"clientY", .get = [](EventObject& e) { return IntVariant(info(e).clientY); }},
      {.name = L"x", .get = [](EventObject& e) { return IntVariant(info(e).clientX); }},
      {.name = L"y", .get = [](EventObject& e) { return IntVariant(info(e).clientY); }},
      {.name = L"pageX", .get = [](EventObject& e) { return IntVariant(info(e).clientX); }},
      {.name = L"pageY", .get = [](EventObject& e) { return IntVariant(info(e).clientY + e.context_->PageScrollY()); }},
      {.name = L"screenX", .get = [](EventObject& e) { return IntVariant(info(e).clientX); }},
      {.name = L"screenY", .get = [](EventObject& e) { return IntVariant(info(e).clientY); }},
      {.name = L"button", .get = [](EventObject& e) { return IntVariant(info(e).button); }},
      {.name = L"buttons", .get = [](EventObject& e) { return IntVariant(info(e).buttons); }},
      {.name = L"relatedTarget", .get = [](EventObject& e) { return DispatchVariant(e.related_.get()); }},
      {.name = L"fromElement",
       .get = [](EventObject& e) { return DispatchVariant(e.type_ == "mouseover" ? e.related_.get() : e.target_.get()); }},
      {.name = L"toElement",
       .get = [](EventObject& e) { return DispatchVariant(e.type_ == "mouseout" ? e.related_.get() : e.target_.get()); }},
      {.name = L"state", .get = [](EventObject& e) { return e.state.v.vt == VT_EMPTY ? NullVariant() : e.state; }},
      {.name = L"oldURL", .get = [](EventObject& e) { return TextVariant(e.oldUrl); }},
      {.name = L"newURL", .get = [](EventObject& e) { return TextVariant(e.newUrl); }},
      {.name = L"oldValue", .get = [](EventObject& e) { return e.storageOldValue; }},
      {.name = L"newValue", .get = [](EventObject& e) { return e.storageNewValue; }},
      {.name = L"storageArea", .get = [](EventObject& e) { return e.storageArea; }},
      {.name = L"url", .get = [](EventObject& e) { return TextVariant(e.storageUrl); }},
      {.name = L"data", .get = [](EventObject& e) { return e.data; }},
      {.name = L"origin", .get = [](EventObject& e) { return TextVariant(e.origin); }},
      {.name = L"source", .get = [](EventObject& e) { return e.source.v.vt == VT_EMPTY ? NullVariant() : e.source; }},
      {.name = L"clipboardData",
       .get = [](EventObject& e) { return e.clipboardData.v.vt == VT_EMPTY ? Variant() : e.clipboardData; }},
      {.name = L"NONE", .get = [](EventObject&) { return IntVariant(kNone); }},
      {.name = L"CAPTURING_PHASE", .get = [](EventObject&) { return IntVariant(kCapturing); }},
      {.name = L"AT_TARGET", .get = [](EventObject&) { return IntVariant(kAtTarget); }},
      {.name = L"BUBBLING_PHASE", .get = [](EventObject&) { return IntVariant(kBubbling); }},
      {.name = L"preventDefault",
       .call =
           [](EventObject& e, const Args&, Variant&, EXCEPINFO*) {
             e.PreventDefault();
             return S_OK;
           }},
      {.name = L"stopPropagation",
       .call =
           [](EventObject& e, const Args&, Variant&, EXCEPINFO*) {
             // Listeners still waiting on the current target run all the same: At looks only at
             // stoppedImmediately_, and Dispatch tests this flag before it moves to the next
             // target.
             e.stopped_ = true;
             return S_OK;
           }},
      {.name = L"stopImmediatePropagation",
       .call =
           [](EventObject& e, const Args&, Variant&, EXCEPINFO*) {
             // Needs both flags: one ends the loop over this target's listeners, the other keeps
             // Dispatch from going on to further targets.
             e.stopped_ = e.stoppedImmediately_ = true;
             return S_OK;
           }},
      {.name = L"getModifierState",
       .call =
           [](EventObject& e, const Args& args, Variant& result, EXCEPINFO*) {
             // Names are compared with their case, and a name other than these four gives false.
             std::string key = args.Text(0);
             const DomEvent& i = info(e);
             result = BoolVariant((key == "Control" && i.ctrlKey) || (key == "Shift" && i.shiftKey) ||
                                  (key == "Alt" && i.altKey) || (key == "Meta" && i.metaKey));
             return S_OK;
           }},
      {.name = L"initEvent",
       .call =
           [](EventObject& e, const Args& args, Variant&, EXCEPINFO*) {
             e.Init(args.Text(0), args.Truth(1), args.Truth(2));
             return S_OK;
           }},
      {.name = L"initUIEvent",
       .call =
           [](EventObject& e, const Args& args, Variant&, EXCEPINFO*) {
             e.Init(args.Text(0), args.Truth(1), args.Truth(2));
             // Index 3 is the view, which is not read, so the detail comes from index 4.
             e.info_.detail = args.Int(4);
             return S_OK;
           }},
      {.name = L"initCustomEvent",
       .call =
           [](EventObject& e, const Args& args, Variant&, EXCEPINFO*) {
             e.Init(args.Text(0), args.Truth(1), args.Truth(2));
             // A missing fourth argument leaves the detail the event already had.
             if (args[3]) e.detail = Variant(*args[3]);
             return S_OK;
           }},
      // initMouseEvent(type, bubbles, cancelable, view, detail, screenX,
      // screenY, clientX, clientY, ctrl, alt, shift, meta, button, related)
      {.name = L"initMouseEvent",
       .call =
           [](EventObject& e, const Args& args, Variant&, EXCEPINFO*) {
             e.Init(args.Text(0), args.Truth(1), args.Truth(2));
             DomEvent& i = e.info_;
             // The view at index 3 and the screen coordinates at 5 and 6 are skipped, which is why
             // the indexes jump.
             i.detail = args.Int(4);
             i.clientX = args.Int(7);
             i.clientY = args.Int(8);
             i.ctrlKey = args.Truth(9);
             i.altKey = args.Truth(10);
             i.shiftKey = args.Truth(11);
             i.metaKey = args.Truth(12);
             i.button = args.Int(13);
             e.related_ = Com<IDispatch>(args.Object(14));
             return S_OK;
           }},
      {.name = L"initKeyboardEvent",
       .call =
           [](EventObject& e, const Args& args, Variant&, EXCEPINFO*) {
             e.Init(args.Text(0), args.Truth(1), args.Truth(2));
             return S_OK;
           }},
  };
  return kTable;
}

// ---- Dispatch ----------------------------------------------------------------

// Runs the listeners of one target in one phase.
class EventDispatch {
 public:
  // Keeps references only, so it must not outlive the context and the event; Dispatch holds it as
  // a local.
  EventDispatch(ScriptContext& context, EventObject& event) : context_(context), event_(event) {}

  // Filters the target's listeners by phase and calls the fitting ones in list order. At the
  // target itself neither filter applies, so capturing and bubbling listeners both run there.
  void At(EventTarget& current, EventObject::Phase phase) {
    const std::string& type = event_.type();
    // Leaves the event's current target and phase untouched when there is nothing to call.
    if (!current.HasListeners(type)) return;
    // Called for its effect, with the result dropped, and before the list is read below.
    current.HandlerValue(type);  // the handler attribute, compiled in its place
    event_.SetCurrent(&current, phase);
    // One argument value serves every listener, so all of them see the same event object and each
    // other's changes to it.
    const Variant eventValue = DispatchVariant(&event_);
    for (const EventTarget::ListenerRef& listener : current.Listeners(type)) {
      // Tested for each listener because the one before may have removed this one or closed the
      // page; without a host no further script may run.
      if (listener->removed || !context_.host()) continue;
      if ((phase == EventObject::kCapturing && !listener->capture) ||
          (phase == EventObject::kBubbling && listener->capture))
        continue;
      Variant answer;
      // A reference of its own keeps the function alive even if the handler removes itself while
      // it runs.
      Com<IDispatch> function = listener->function;
      if (listener->object) {
        // handleEvent is looked up at each event, and called on its object.
        Variant method = PropertyOf(function.get(), L"handleEvent");
        if (!VariantObject(method.v))
          context_.Console(WKE_CONSOLE_ERROR, "TypeError: The listener's handleEvent is not a function.");
        else
          context_.Call(VariantObject(method.v), function.get(), std::span(&eventValue, 1), answer.Out());
      } else {
        // A plain function gets the current target as its this, not the event's target.
        context_.Call(function.get(), &current, std::span(&eventValue, 1), answer.Out());
      }
      // A handler that returns false cancels the default action.
      if (listener->handler && answer.v.vt == VT_BOOL && !answer.v.boolVal) event_.PreventDefault();
      // Comes after the answer was looked at, so a handler that stops everything and returns false
      // still cancels.
      if (event_.stoppedImmediately()) break;
    }
  }

 private:
  ScriptContext& context_;
  EventObject& event_;
};

// Returns whether the default action may go ahead, so the early exit without a host or target
// answers true.
bool ScriptContext::Dispatch(EventTarget* target, EventObject& event) {
  if (!host_ || !target) return true;
  // A handler can cause the last outside reference to this context to go; members are still used
  // after the handlers return.
  Com<ScriptContext> keep(this);
  // The path, fixed before any handler runs (handlers may change the tree).
  std::vector<Com<EventTarget>> path{Com<EventTarget>(target)};
  // The window has no node, so an event at it has a path of one and goes straight to the target
  // phase.
  if (Node* node = target->node()) {
    Node* root = node;
    for (Node* parent = node->parent; parent; parent = parent->parent) {
      path.push_back(Wrap(parent));
      root = parent;
    }
    // A detached tree ends at its own root and never reaches the window. A load inside the
    // document is kept from it too, or each loaded image would run the window's onload.
    if (root == document() && event.type() != "load") path.push_back(window_);
  }
  event.BeginDispatch(target);
  // A handler can dispatch another event; the outer one is put back afterwards, so nested
  // dispatches each find their own.
  EventObject* outer = std::exchange(currentEvent_, &event);
  EventDispatch dispatch(*this, event);
  // Goes from the far end down to index 1: a path of three visits 2, then 1, and leaves index 0,
  // the target, to the next line.
  for (size_t i = path.size(); i-- > 1 && !event.stopped();) dispatch.At(*path[i], EventObject::kCapturing);
  if (!event.stopped()) dispatch.At(*path[0], EventObject::kAtTarget);
  // Starts at the parent, since the target has had its turn. Events that do not bubble were still
  // captured on the way down.
  if (event.bubbles())
    for (size_t i = 1; i < path.size() && !event.stopped(); ++i) dispatch.At(*path[i], EventObject::kBubbling);
  // Both restores run on a stopped event too, as stopping only ends the loops.
  currentEvent_ = outer;
  event.EndDispatch();
  return !event.prevented();
}

// First finds out whether anything could hear the event, and makes the objects only then. True
// means that the caller should carry on with the default action.
bool ScriptContext::Fire(Node* target, const DomEvent& info) {
  if (!host_) return true;
  // Nothing listens anywhere on the path: nothing to make (most input).
  bool listened = false;
  std::string attribute = "on" + info.type;
  // A node that no script has touched has no wrapper, so its on attribute is all that could
  // listen; testing that avoids wrapping every ancestor on each mouse move.
  for (Node* node = target; node && !listened; node = node->parent) {
    NodeObject* wrapper = Wrapped(node);
    listened = wrapper ? wrapper->HasListeners(info.type) : node->IsElement() && node->Attribute(attribute);
  }
  // A null target stands for the window. A detached target cannot reach the window, so its
  // listeners do not count then.
  if (!listened && (!target || InDocument(target))) listened = window_->HasListeners(info.type);
  if (!listened) return true;

  const EventType* type = FindEventType(info.type);
  // An unknown type leaves both flags false through the null test.
  Com<EventObject> event = MakeCounted<EventObject>(this, info.type, type && type->bubbles, type && type->cancelable);
  Com<NodeObject> related = Wrap(const_cast<Node*>(info.relatedTarget));
  event->SetInfo(info, related.get());
  Com<ClipboardData> clipboard;
  // Only these three get a clipboard object; on other events clipboardData reads as empty.
  if (info.type == "copy" || info.type == "cut" || info.type == "paste") {
    clipboard = MakeCounted<ClipboardData>(this, info.type == "paste");
    event->clipboardData = DispatchVariant(clipboard.get());
  }
  Com<EventTarget> targetObject = target ? Com<EventTarget>(Wrap(target)) : Com<EventTarget>(window_);
  bool proceed = Dispatch(targetObject.get(), *event);
  // Runs after all handlers, so the last setData wins. An uncancelled copy leaves the writing to
  // the default action, and a paste has nothing given.
  if (!proceed && clipboard && clipboard->given()) WriteClipboardText(*clipboard->given());
  return proceed;
}

// Moves the focus for a script, then tells the host, then fires the events. The host comes before
// the handlers so that another document has let go of its focus when they run.
void ScriptContext::MoveFocus(const Node* element) {
  if (!host_) return;
  // Layout has to be current before the interaction is asked, since it may depend on which
  // elements have boxes.
  page_->EnsureLayout();
  Events events = page_->interaction().Focus(element);
  if (events.repaint) host_->RepaintAll();
  if (events.focused) {
    Com<ScriptContext> keep(this);
    host_->FocusTaken(events.focused);  // the document the keys leave lets go of its focus
    // The call to the host may have closed the page, in which case there is nobody left to tell.
    if (!host_ || host_->Gone()) return;
  }
  FocusMoved(events.blurred, events.focused, false);
}

// Fires change, blur and focusout at the old element, then focus and focusin at the new one.
// Either may be null, and its half is then skipped.
void ScriptContext::FocusMoved(const Node* blurred, const Node* focused, bool userGesture) {
  if (!host_) return;
  Com<ScriptContext> keep(this);
  // Looks at host_ before each event, because any handler before it may have closed the page.
  auto fire = [&](const Node* target, const char* type, const Node* related) {
    DomEvent event{.type = type, .relatedTarget = related, .userGesture = userGesture};
    if (host_ && target) Fire(const_cast<Node*>(target), event);
  };
  // A frame element hears of the focus only when a script's focus() gave
  // it, not while its document's elements have it (as in browsers).
  if (blurred && IsFrameElement(*blurred) && std::exchange(heardFrame_, nullptr) != blurred) blurred = nullptr;
  // Remembers the frame so that its later blur is let through; a frame not remembered here gets
  // none.
  if (focused && IsFrameElement(*focused)) heardFrame_ = focused;
  if (blurred) {
    // A text control whose value changed while it had the focus: change first.
    Node* control = focusedControl_ ? focusedControl_->node() : nullptr;
    // Compares with the value noted when the focus came: "a" then and "ab" now fires change, while
    // typing and deleting the same letter does not.
    if (control == blurred && ControlValue(*control) != focusedValue_) fire(blurred, "change", nullptr);
    // Cleared before blur fires: a blur handler may move the focus, and clearing later would wipe
    // out the control that nested call recorded.
    focusedControl_ = {};
    fire(blurred, "blur", focused);
    fire(blurred, "focusout", focused);
  }
  // The host is tested again, as the blur handlers have run by now.
  if (focused && host_) {
    Node* node = const_cast<Node*>(focused);
    // The value is noted before the focus handlers run, so a value that such a handler sets counts
    // as a change when the focus leaves.
    if (HasLiveValue(*node)) {
      focusedControl_ = Wrap(node);
      focusedValue_ = ControlValue(*node);
    }
    fire(focused, "focus", blurred);
    fire(focused, "focusin", blurred);
  }
}

// For events without view data. Unlike Fire it takes the flags from the caller, not from the
// table, and makes the event even when nothing listens.
bool ScriptContext::FireSimple(EventTarget* target, std::string_view type, bool bubbles, bool cancelable) {
  if (!host_ || !target) return true;
  Com<EventObject> event = MakeCounted<EventObject>(this, std::string(type), bubbles, cancelable);
  // Goes through SetInfo so that the event is trusted, with no related element and no user
  // gesture.
  event->SetInfo(DomEvent{.type = std::string(type), .userGesture = false}, nullptr);
  return Dispatch(target, *event);
}

}  // namespace standin
