// The page events the engine knows: whether each bubbles, whether its
// default action can be cancelled, which fields its event object carries,
// and whether targets have an on<type> handler property for it.
#pragma once

#include <span>
#include <string_view>

namespace standin {

enum class EventKind { Plain, Ui, Mouse, Keyboard, Focus, Custom, HashChange, PopState, Storage, Progress };

struct EventType {
  const char* name;
  bool bubbles;
  bool cancelable;
  EventKind kind;
  bool handlerProperty;  // on<name> exists
};

std::span<const EventType> EventTypes();
// The event of that name; null for a name the engine does not know (such an
// event is plain, does not bubble and cannot be cancelled unless its creator says so).
const EventType* FindEventType(std::string_view name);

}  // namespace standin
