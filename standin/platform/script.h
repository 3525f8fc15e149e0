// Scripting of the stand-in engine, as the rest of the platform side sees it:
// the script context of a view's document opens when the document is shown
// and closes when it is replaced or the view goes; page events reach the
// page's handlers from here.
//
// Scripts run in the platform's Active Scripting engine (JScript). It cannot
// interrupt a running script under Wine, so a script that never ends hangs the
// UI thread; nothing here tries to stop one.
#pragma once

#include <functional>
#include <string_view>

#include "core/dom.h"
#include "platform/exports.h"

namespace standin {

class ScriptContext;

// Opens the context of the view's current document (the did-create-script-
// context callback) and runs its <script> elements in document order, then
// calls done: at once when every script is inline or local (file:), later
// when one comes over http (the scripts after it wait for it). done never
// runs when the document is replaced or the view goes first.
void StartScripts(wkeWebView view, std::function<void(wkeWebView)> done);

// Raises the load event of the window (and the body's onload attribute).
void FireLoadEvent(wkeWebView view);

// Raises a DOM event of the page at target and its ancestors (the events that
// bubble do). False when a handler cancelled the event's default action. A
// target no longer in the document is ignored.
bool FireDomEvent(wkeWebView view, const Node* target, std::string_view type, unsigned keyCode = 0);

// Closes the view's script context, if any: will-release-script-context
// first, then the engine goes (after the script running now returns).
void CloseScripts(wkeWebView view);

// The engine is finalized: undoes what scripting set up for the thread.
void ReleaseScripting();

}  // namespace standin
