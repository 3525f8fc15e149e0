// A page event as input and the view raise it for the page's scripts: its
// type and what its event object tells (the mouse, the keys, the element
// the mouse came from or goes to).
#pragma once

#include <string>

#include "core/dom.h"

namespace standin {

struct DomEvent {
  std::string type;
  int clientX = 0, clientY = 0;  // the mouse in view coordinates
  int button = 0;                // the button that changed: 0 left, 1 middle, 2 right
  int buttons = 0;               // the buttons held: 1 left, 2 right, 4 middle
  unsigned keyCode = 0;          // keydown, keyup: the virtual key; keypress: the character
  unsigned charCode = 0;         // keypress: the character (UTF-16 unit)
  bool ctrlKey = false, shiftKey = false, altKey = false, metaKey = false;
  int detail = 0;                // clicks: how many in a row
  const Node* relatedTarget = nullptr;  // mouseover/out/enter/leave: the other element
  bool userGesture = true;       // raised by the user's input
};

}  // namespace standin
