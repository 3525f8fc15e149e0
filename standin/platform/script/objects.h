// The host objects that make up the page's DOM as scripts see them, as the
// context and the objects themselves make them: lists of nodes, styles,
// window, navigator and console, events, requests, storage, and the
// functions the program gives to scripts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/dom.h"
#include "engine/engine_interface.h"
#include "platform/owner.h"
#include "platform/script/host_objects.h"

namespace standin {

class NodeObject;

// Node lists. A live one collects its items again whenever the tree has
// changed since it last did (childNodes, getElementsByTagName); a static one
// keeps what it was given (querySelectorAll). Named access (list.name) finds
// an item by id or name, as HTMLCollection does.
using CollectNodes = std::function<void(Node& root, std::vector<Node*>& items)>;
Com<HostObject> MakeLiveList(ScriptContext* context, Node* root, CollectNodes collect);
Com<HostObject> MakeStaticList(ScriptContext* context, const std::vector<Node*>& items);
// A static list of any values (getClientRects).
Com<HostObject> MakeValueList(ScriptContext* context, std::vector<Variant> items);
// The elements below root (root not included) that `keep` accepts, in order.
void CollectElements(Node& root, const std::function<bool(const Node&)>& keep, std::vector<Node*>& items);

// element.style; getComputedStyle(element).
Com<HostObject> MakeInlineStyle(ScriptContext* context, NodeObject* element);
Com<HostObject> MakeComputedStyle(ScriptContext* context, NodeObject* element);
// element.classList, element.dataset, element.attributes.
Com<HostObject> MakeClassList(ScriptContext* context, NodeObject* element);
Com<HostObject> MakeDataset(ScriptContext* context, NodeObject* element);
Com<HostObject> MakeAttributeMap(ScriptContext* context, NodeObject* element);

Com<EventTarget> MakeWindowObject(ScriptContext* context);
// window.getSelection() and document.getSelection().
Com<HostObject> MakeSelectionObject(ScriptContext* context);
// What the prelude gets: the constructors' names and construct(name, arguments).
Com<HostObject> MakePreludeHost(ScriptContext* context);
Com<HostObject> MakeNavigatorObject(ScriptContext* context);
Com<HostObject> MakeScreenObject(ScriptContext* context);
Com<HostObject> MakeConsoleObject(ScriptContext* context);
Com<HostObject> MakeLocationObject(ScriptContext* context);
// location = href, location.assign and location.replace: a navigation from
// the document's URL (a fragment of this document stays in it).
void NavigateTo(ScriptContext& context, const std::string& href, bool replace);
Com<HostObject> MakeHistoryObject(ScriptContext* context);

// Frames (frame_members.cpp). The window of the context's frame (parent
// false) or of the one around it (itself for the main frame), and the
// topmost one, as the running script reaches them (another frame's window
// through that frame's proxy); the element framing the context's document
// (null for the main frame or another origin); the frames of its document.
Variant ParentWindow(ScriptContext& of, bool parent);
Variant TopWindow(ScriptContext& of);
Variant FrameElementOf(ScriptContext& context);
int FrameCount(ScriptContext& context);
// The index of the frame a window member names ("0", or a frame's name); -1 for none.
int FrameIndex(ScriptContext& context, std::wstring_view member);
Variant FrameWindowAt(ScriptContext& context, size_t index);
// postMessage(message, targetOrigin) to target's window, from the scripts
// running (target's own when none runs).
HRESULT PostMessageTo(ScriptContext& target, const Args& args, EXCEPINFO* exception);
Com<HostObject> MakeStorageObject(ScriptContext* context, bool local);
Com<HostObject> MakePerformanceObject(ScriptContext* context);

// new XMLHttpRequest(); a request in flight is aborted when its context closes.
Com<EventTarget> MakeRequestObject(ScriptContext* context);
void AbortRequest(HostObject* request);

// A global function bound by wkeJsBindFunction.
Com<IDispatch> MakeNativeFunction(ScriptContext* context, jsNativeFunction function, void* param);
// A script function made by jsFunction from its record. Its finalize
// callback runs exactly once: when the object goes, or when the context closes.
class RecordFunction;
Com<IDispatch> MakeRecordFunction(ScriptContext* context, jsData* data);
jsData* RecordOf(IDispatch* object);  // null for any other object
void FinalizeRecord(RecordFunction* function);

}  // namespace standin
