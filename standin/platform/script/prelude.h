// The script every document's context runs before the page's own: it lets
// the language's array functions take the host's lists, makes the host's
// constructors (XMLHttpRequest, Event...) and interface objects (Node,
// Element...) script functions, and gives the host what it makes script
// functions with.
#pragma once

namespace standin {

// A global function declaration, kPreludeName(host), that takes the host's
// helper object and returns { method(invoke, text) }. The engine keeps it
// across its resets (persistent code, run again for each new document's
// globals), so it is compiled once per engine, not once per document.
extern const wchar_t kPrelude[];
extern const wchar_t kPreludeName[];

}  // namespace standin
