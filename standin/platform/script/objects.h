// The host objects that make up the page's DOM as scripts see it, as the
// context and the objects themselves make them: elements and lists of them,
// window and document, navigator and console, events, and the functions the
// program gives to scripts.
#pragma once

#include <string>

#include "core/dom.h"
#include "engine/engine_interface.h"
#include "platform/owner.h"
#include "platform/script/host_objects.h"

namespace standin {

// The wrapper of one element. The context keeps one per element that
// scripts have met, so identity and handlers last as long as the element.
Com<EventTarget> MakeElementObject(ScriptContext* context, Node* node);
void DetachElementObject(EventTarget* element);  // the element has gone

// The elements named tag ("*": all) below root, in document order, as a list.
Com<HostObject> ElementsByTag(ScriptContext* context, Node* root, std::string tag);

Com<EventTarget> MakeWindowObject(ScriptContext* context);
Com<EventTarget> MakeDocumentObject(ScriptContext* context);
Com<HostObject> MakeNavigatorObject(ScriptContext* context);
Com<HostObject> MakeConsoleObject(ScriptContext* context);

// A global function bound by wkeJsBindFunction.
Com<IDispatch> MakeNativeFunction(ScriptContext* context, jsNativeFunction function, void* param);
// A script function made by jsFunction from its record. Its finalize
// callback runs exactly once: when the object goes, or when the context closes.
class RecordFunction;
Com<IDispatch> MakeRecordFunction(ScriptContext* context, jsData* data);
jsData* RecordOf(IDispatch* object);  // null for any other object
void FinalizeRecord(RecordFunction* function);

// The event object handed to the handlers of one dispatch.
class EventObject : public HostObject {
 public:
  EventObject(ScriptContext* context, std::string type, IDispatch* target, unsigned keyCode);

  void SetCurrentTarget(IDispatch* target) { current_ = Com<IDispatch>(target); }
  void PreventDefault() { prevented_ = true; }
  bool prevented() const { return prevented_; }
  bool stopped() const { return stopped_; }

 protected:
  std::span<const Member> Members() const override;
  HRESULT Get(size_t index, VARIANT* result) override;
  HRESULT Put(size_t index, const VARIANT& value) override;
  HRESULT Call(size_t index, const Args& args, VARIANT* result, EXCEPINFO* exception) override;

 private:
  std::string type_;
  Com<IDispatch> target_;
  Com<IDispatch> current_;
  unsigned keyCode_;
  bool prevented_ = false;
  bool stopped_ = false;
};

}  // namespace standin
