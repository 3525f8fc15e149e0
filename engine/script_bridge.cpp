#include "engine/script_bridge.h"

#include <cstring>

#include "engine/callback_stubs.h"
#include "engine/engine_api.h"
#include "engine/text.h"

namespace engine {

namespace {

// The shared stubs, 0 until made.
void* bindStub = nullptr;             // 2 words, to BoundFunctionDispatch
void* scriptFinalizeStub = nullptr;   // 1 word, to ScriptFunctionFinalize
// Five words for four parameters: `object` is a 64-bit jsValue and takes two, the others one each.
void* scriptCallStub = nullptr;       // 5 words, to ScriptFunctionCall

constexpr char kRecordTypeName[] = "Function";

uint32_t AddressOf(auto* function) { return reinterpret_cast<uint32_t>(function); }

// Makes each missing script-function stub; true when both exist.
bool MakeScriptStubs() {
  if (!scriptFinalizeStub) scriptFinalizeStub = MakeCallbackStub(AddressOf(&ScriptFunctionFinalize), 1);
  if (!scriptCallStub) scriptCallStub = MakeCallbackStub(AddressOf(&ScriptFunctionCall), 5);
  return scriptFinalizeStub && scriptCallStub;
}

}  // namespace

void BindNativeFunction(const char* name, BoundFunctionHandler handler, unsigned argCount) {
  if (!bindStub) bindStub = MakeCallbackStub(AddressOf(&BoundFunctionDispatch), 2);
  if (!bindStub) return;
  api::wkeJsBindFunction(name ? name : "", reinterpret_cast<jsNativeFunction>(bindStub),
                         reinterpret_cast<void*>(handler), argCount);
}

jsValue BoundFunctionDispatch(jsExecState es, void* param) {
  if (!param) return api::jsUndefined();
  return reinterpret_cast<BoundFunctionHandler>(param)(es);
}

jsValue MakeScriptFunction(jsExecState es, ScriptFunctionHandler handler) {
  HeapBlock<ScriptFunctionRecord> record(static_cast<ScriptFunctionRecord*>(
      api::HeapAlloc(api::GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ScriptFunctionRecord))));
  if (!record || !MakeScriptStubs()) return api::jsUndefined();
  std::memcpy(record.get()->engineRecord.typeName, kRecordTypeName, sizeof kRecordTypeName - 1);
  record.get()->engineRecord.finalize = reinterpret_cast<jsFinalizeCallback>(scriptFinalizeStub);
  record.get()->engineRecord.callAsFunction = reinterpret_cast<jsCallAsFunctionCallback>(scriptCallStub);
  record.get()->handler = handler;
  // From here on the engine owns the record, until it calls the finalizer.
  return api::jsFunction(es, &record.release()->engineRecord);
}

jsValue ScriptFunctionCall(jsExecState es, jsValue object, jsValue*, int argCount) {
  jsData* data = api::jsGetData(es, object);
  // The type name decides whether the record is one of ours; only then is it
  // long enough to hold a handler.
  if (!data || std::memcmp(data->typeName, kRecordTypeName, sizeof kRecordTypeName) != 0) return api::jsUndefined();
  // The cast relies on engineRecord being the first member, so both share one address.
  ScriptFunctionHandler handler = reinterpret_cast<ScriptFunctionRecord*>(data)->handler;
  if (!handler) return api::jsUndefined();
  return handler(es, argCount);
}

void ScriptFunctionFinalize(ScriptFunctionRecord* record) {
  if (record) api::HeapFree(api::GetProcessHeap(), 0, record);
}

void SetScriptGlobal(jsExecState es, const char* name, jsValue value) {
  ProgramText utf8Name = TextToUtf8(name);
  api::jsSetGlobal(es, utf8Name.c_str(), value);
}

}  // namespace engine
