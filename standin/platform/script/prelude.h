// The script every document's context runs before the page's own: it lets
// the language's array functions take the host's lists, makes the host's
// constructors (XMLHttpRequest, Event...) and interface objects (Node,
// Element...) script functions, and gives the host what it makes script
// functions with.
#pragma once

namespace standin {

// An expression: a function of the host's helper object that returns
// { method(invoke, text) }.
extern const wchar_t kPrelude[];

}  // namespace standin
