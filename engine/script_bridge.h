// The script bridge: page scripts calling into the program.
//
// Two ways in, both through CallbackStubs shared by every call:
//   - a native function bound by name (wkeJsBindFunction). The engine hands
//     the handler's address back as the call's user parameter, so one stub and
//     one dispatcher serve every bound name;
//   - a script function value (jsFunction), stored as a global with
//     SetScriptGlobal. Each function has a ScriptFunctionRecord that the
//     engine keeps for the function object and hands to the finalizer when it
//     lets the object go; the record names the handler.
//
// The three shared stubs are made on first use and never freed: the engine may
// call them for as long as the process runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/engine_interface.h"

namespace engine {

// Program handlers pop their own arguments and return a script value.
using BoundFunctionHandler = jsValue(__stdcall*)(jsExecState es);
using ScriptFunctionHandler = jsValue(__stdcall*)(jsExecState es, int argCount);

// The record of one script function: the engine's 116-byte class record, then
// the program's handler. Allocated zero-filled from the process heap, owned by
// the engine from jsFunction until it calls the finalize callback.
struct ScriptFunctionRecord {
  jsData engineRecord;            // type name "Function", finalize and call-as-function stubs
  ScriptFunctionHandler handler;  // the script-function handler
  unsigned char unused[8];        // zero
};
static_assert(sizeof(ScriptFunctionRecord) == 128);
static_assert(offsetof(ScriptFunctionRecord, engineRecord.finalize) == 108);
static_assert(offsetof(ScriptFunctionRecord, engineRecord.callAsFunction) == 112);
static_assert(offsetof(ScriptFunctionRecord, handler) == 116);

// Binds `name` (program text, passed unconverted) for page scripts; each call
// reaches `handler` with the call's execution state. Nothing is bound when the
// shared stub cannot be made.
void BindNativeFunction(const char* name, BoundFunctionHandler handler, unsigned argCount);

// A new script function value whose calls reach `handler` with the execution
// state and the call's argument count. The undefined value, without calling
// jsFunction, when the record or the shared stubs cannot be made.
jsValue MakeScriptFunction(jsExecState es, ScriptFunctionHandler handler);

// Installs `value` as the global `name` (program text, converted to UTF-8).
void SetScriptGlobal(jsExecState es, const char* name, jsValue value);

// The dispatchers, reached by the engine through the shared stubs.
jsValue __stdcall BoundFunctionDispatch(jsExecState es, void* param);
jsValue __stdcall ScriptFunctionCall(jsExecState es, jsValue object, jsValue* args, int argCount);
void __stdcall ScriptFunctionFinalize(ScriptFunctionRecord* record);

}  // namespace engine
