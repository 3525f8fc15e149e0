// The page events the engine knows.
#include "platform/script/event_types.h"

namespace standin {
namespace {

// Fixes in one constant table how each known page event behaves and answers lookups by name.
// ScriptContext::Fire takes the bubbles and cancelable flags of the engine's events from here, and
// the event object's detail getter uses kind to decide whether a number is given. Rows are in the
// order name, bubbles, cancelable, kind, handler property: focusin bubbles, cannot be cancelled
// and has no onfocusin. Names must stay unique, as a search ends at the first match.
constexpr EventType kEventTypes[] = {
    {"click", true, true, EventKind::Mouse, true},
    {"dblclick", true, true, EventKind::Mouse, true},
    {"mousedown", true, true, EventKind::Mouse, true},
    {"mouseup", true, true, EventKind::Mouse, true},
    {"mousemove", true, true, EventKind::Mouse, true},
    {"mouseover", true, true, EventKind::Mouse, true},
    {"mouseout", true, true, EventKind::Mouse, true},
    {"mouseenter", false, false, EventKind::Mouse, true},
    {"mouseleave", false, false, EventKind::Mouse, true},
    {"contextmenu", true, true, EventKind::Mouse, true},
    {"keydown", true, true, EventKind::Keyboard, true},
    {"keyup", true, true, EventKind::Keyboard, true},
    {"keypress", true, true, EventKind::Keyboard, true},
    {"input", true, false, EventKind::Plain, true},
    {"change", true, false, EventKind::Plain, true},
    {"focus", false, false, EventKind::Focus, true},
    {"blur", false, false, EventKind::Focus, true},
    {"focusin", true, false, EventKind::Focus, false},
    {"focusout", true, false, EventKind::Focus, false},
    {"submit", true, true, EventKind::Plain, true},
    {"reset", true, true, EventKind::Plain, true},
    {"select", true, false, EventKind::Ui, true},
    {"cut", true, true, EventKind::Plain, true},
    {"copy", true, true, EventKind::Plain, true},
    {"paste", true, true, EventKind::Plain, true},
    {"load", false, false, EventKind::Plain, true},
    {"error", false, false, EventKind::Plain, true},
    {"abort", false, false, EventKind::Plain, true},
    {"unload", false, false, EventKind::Plain, true},
    {"beforeunload", false, true, EventKind::Plain, true},
    {"DOMContentLoaded", true, false, EventKind::Plain, false},
    {"readystatechange", false, false, EventKind::Plain, true},
    {"scroll", false, false, EventKind::Ui, true},
    {"resize", false, false, EventKind::Ui, true},
    {"hashchange", false, false, EventKind::HashChange, true},
    {"popstate", false, false, EventKind::PopState, true},
    {"storage", false, false, EventKind::Storage, true},
    {"loadstart", false, false, EventKind::Progress, true},
    {"progress", false, false, EventKind::Progress, true},
    {"loadend", false, false, EventKind::Progress, true},
    {"timeout", false, false, EventKind::Progress, true},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run and needs no owner.
std::span<const EventType> EventTypes() { return kEventTypes; }

// The result points into the table: callers compare with null and never free it.
const EventType* FindEventType(std::string_view name) {
  // Compares whole names with case, so "click" is found and "Click" is not.
  for (const EventType& type : kEventTypes)
    if (name == type.name) return &type;
  // Fire reads null as an event that neither bubbles nor can be cancelled.
  return nullptr;
}

}  // namespace standin
