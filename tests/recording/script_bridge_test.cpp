// The script bridge, with the test acting as the engine: it takes the stubs the
// bridge registered and calls them with the engine's words.
#include "engine/script_bridge.h"

#include <windows.h>

#include <vector>

#include "recording_support.h"

namespace {

using namespace engine;

using ScriptBridgeTest = RecordingTest;

// Both halves are nonzero, so a 64-bit result that lost its upper word on the way back would not
// compare equal.
constexpr jsValue kUndefined = 0x5555000000000005;
// Used only for comparison. It is const and not constexpr because reinterpret_cast is not allowed
// in a constant expression.
const auto kState = reinterpret_cast<jsExecState>(0xE5);

struct Handled {
  int handler;
  jsExecState es;
  // Stays -1 for handlers that are given no count, which tells them apart from a call with 0
  // arguments.
  int argCount;
  // Lets whole vectors be compared, so one check covers the calls, their order and their
  // arguments.
  bool operator==(const Handled&) const = default;
};
std::vector<Handled> handled;

// Each handler logs its own number and returns its own 64-bit value, so a mix-up shows in both the
// log and the result.
jsValue __stdcall FirstHandler(jsExecState es) {
  handled.push_back({1, es, -1});
  return 0x1111000000000001;
}

jsValue __stdcall SecondHandler(jsExecState es) {
  handled.push_back({2, es, -1});
  return 0x2222000000000002;
}

jsValue __stdcall ScriptHandler(jsExecState es, int argCount) {
  handled.push_back({3, es, argCount});
  return 0x3333000000000003;
}

uint32_t Word(const void* pointer) { return reinterpret_cast<uint32_t>(pointer); }

// Calls an engine callback as the engine does; the callee must pop nothing.
uint64_t CallAsEngine(const void* callback, std::vector<uint32_t> words) {
  // Starts at a wrong value, so the check below fails if the call never reports a balance.
  int imbalance = -1;
  uint64_t result = recordingInvoke(callback, words.data(), static_cast<int>(words.size()), &imbalance);
  EXPECT_EQ(imbalance, 0);
  return result;
}

// Has to run inside the test, after the fixture's reset, which would clear the scripted answer
// again.
void SetUpEngine() {
  handled.clear();
  recordingScriptResult("jsUndefined", kUndefined);
}

TEST_F(ScriptBridgeTest, TwoBoundNamesReachTheirOwnHandlersThroughOneStub) {
  SetUpEngine();
  BindNativeFunction("first", FirstHandler, 0);
  BindNativeFunction("second", SecondHandler, 2);

  auto binds = CallsTo("wkeJsBindFunction");
  ASSERT_EQ(binds.size(), 2u);
  EXPECT_STREQ(binds[0]->texts[0], "first");
  EXPECT_STREQ(binds[1]->texts[0], "second");
  // Both names are bound to the same stub address; the handler travels in word 2 and comes back as
  // the stub's second argument.
  EXPECT_EQ(binds[0]->words[1], binds[1]->words[1]);
  EXPECT_NE(binds[0]->words[1], 0u);
  EXPECT_EQ(binds[0]->words[2], Word(reinterpret_cast<void*>(FirstHandler)));
  EXPECT_EQ(binds[0]->words[3], 0u);
  EXPECT_EQ(binds[1]->words[3], 2u);

  auto* stub = reinterpret_cast<const void*>(binds[0]->words[1]);
  // The second name is called first, so a stub that remembered a handler instead of reading its
  // argument would give the wrong order.
  EXPECT_EQ(CallAsEngine(stub, {Word(kState), binds[1]->words[2]}), 0x2222000000000002u);
  EXPECT_EQ(CallAsEngine(stub, {Word(kState), binds[0]->words[2]}), 0x1111000000000001u);
  EXPECT_EQ(handled, (std::vector<Handled>{{2, kState, -1}, {1, kState, -1}}));
}

TEST_F(ScriptBridgeTest, BoundNameWithoutHandlerGivesUndefined) {
  SetUpEngine();
  BindNativeFunction("nothing", nullptr, 0);
  const RecordingCall* bind = CallsTo("wkeJsBindFunction").back();
  EXPECT_EQ(bind->words[2], 0u);
  // The zero parameter is the null handler, for which the stub answers with the engine's undefined
  // value.
  EXPECT_EQ(CallAsEngine(reinterpret_cast<const void*>(bind->words[1]), {Word(kState), 0}),
            static_cast<uint64_t>(kUndefined));
  EXPECT_TRUE(handled.empty());
}

// The records handed to jsFunction so far.
std::vector<ScriptFunctionRecord*> RecordsGiven() {
  // Word 1 of jsFunction is the record's address; word 0 is the script state.
  std::vector<ScriptFunctionRecord*> records;
  for (const RecordingCall* call : CallsTo("jsFunction"))
    records.push_back(reinterpret_cast<ScriptFunctionRecord*>(call->words[1]));
  return records;
}

void Finalize(ScriptFunctionRecord* record) {
  CallAsEngine(reinterpret_cast<const void*>(record->engineRecord.finalize), {Word(record)});
}

TEST_F(ScriptBridgeTest, EachScriptFunctionHasItsOwnRecordLaidOutByteForByte) {
  SetUpEngine();
  // The scripted value must come back from MakeScriptFunction as it is, upper half included.
  recordingScriptResult("jsFunction", 0x7777000000000007);
  EXPECT_EQ(MakeScriptFunction(kState, ScriptHandler), 0x7777000000000007);
  EXPECT_EQ(MakeScriptFunction(kState, ScriptHandler), 0x7777000000000007);

  auto calls = CallsTo("jsFunction");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0]->words[0], Word(kState));
  auto records = RecordsGiven();
  ASSERT_NE(records[0], records[1]);
  for (ScriptFunctionRecord* record : records) {
    // HeapSize is asked on the process heap, so this checks which heap the record comes from as
    // well as its size.
    EXPECT_EQ(::HeapSize(::GetProcessHeap(), 0, record), 128u);
    auto* bytes = reinterpret_cast<const unsigned char*>(record);
    EXPECT_EQ(std::memcmp(bytes, "Function", 8), 0);
    // Offset 8 is the zero just after the eight letters compared above; 120 and 127 are the first
    // and last bytes after the handler's word at 116.
    for (int offset : {8, 50, 99, 100, 103, 104, 107, 120, 127}) EXPECT_EQ(bytes[offset], 0) << offset;
    EXPECT_NE(record->engineRecord.finalize, nullptr);
    EXPECT_NE(record->engineRecord.callAsFunction, nullptr);
    uint32_t handler;
    // Reading at a raw offset and not through the member makes a shifted layout fail.
    std::memcpy(&handler, bytes + 116, 4);
    EXPECT_EQ(handler, Word(reinterpret_cast<void*>(ScriptHandler)));
  }
  // The two stubs are shared by every script function.
  EXPECT_EQ(records[0]->engineRecord.finalize, records[1]->engineRecord.finalize);
  EXPECT_EQ(records[0]->engineRecord.callAsFunction, records[1]->engineRecord.callAsFunction);
  // The records stay allocated until their finalize callback runs, so the test calls it itself.
  for (ScriptFunctionRecord* record : records) Finalize(record);
}

TEST_F(ScriptBridgeTest, CallsReachTheHandlerWithTheArgumentCountAsWord2) {
  SetUpEngine();
  MakeScriptFunction(kState, ScriptHandler);
  ScriptFunctionRecord* record = RecordsGiven().back();
  // The stub finds its record by asking jsGetData for the object's data, so this answer links the
  // call to the handler.
  recordingScriptResult("jsGetData", Word(record));
  // A 64-bit value takes two argument words, low half first: 0x00001234, then 0x0000ABCD.
  const jsValue object = 0x0000ABCD00001234;
  jsValue args[9] = {};

  for (int count : {0, 1, 3, 9}) {
    SCOPED_TRACE(count);
    handled.clear();
    uint64_t result = CallAsEngine(reinterpret_cast<const void*>(record->engineRecord.callAsFunction),
                                   {Word(kState), 0x00001234, 0x0000ABCD, Word(args), static_cast<uint32_t>(count)});
    EXPECT_EQ(result, 0x3333000000000003u);
    EXPECT_EQ(handled, (std::vector<Handled>{{3, kState, count}}));
    const RecordingCall* getData = CallsTo("jsGetData").back();
    // One word for the state and two for the object's halves.
    EXPECT_EQ(getData->wordCount, 3);
    EXPECT_EQ(getData->words[0], Word(kState));
    EXPECT_EQ(getData->words[1], static_cast<uint32_t>(object));
    EXPECT_EQ(getData->words[2], static_cast<uint32_t>(object >> 32));
  }
  Finalize(record);
}

TEST_F(ScriptBridgeTest, ObjectsWithoutOneOfOurRecordsGiveUndefined) {
  SetUpEngine();
  MakeScriptFunction(kState, ScriptHandler);
  ScriptFunctionRecord* ours = RecordsGiven().back();
  auto* callStub = reinterpret_cast<const void*>(ours->engineRecord.callAsFunction);

  jsData otherType = {};
  // Seven bytes take in the terminator of the six-letter name.
  std::memcpy(otherType.typeName, "Object", 7);
  jsData longerName = {};
  // Starts with the right name, so a comparison of the first eight letters alone would wrongly
  // accept it.
  std::memcpy(longerName.typeName, "Functions", 10);
  // A copy keeps the right type name and changes only the handler, so this case reaches the
  // handler check.
  ScriptFunctionRecord withoutHandler = *ours;
  withoutHandler.handler = nullptr;
  const struct {
    const char* name;
    const void* data;
  } cases[] = {{"no record", nullptr},
               {"another type name", &otherType},
               {"a longer type name", &longerName},
               {"no handler", &withoutHandler}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recordingScriptResult("jsGetData", Word(c.data));
    // The object words 1 and 2 do not matter, because the scripted answer decides what data the
    // stub sees.
    EXPECT_EQ(CallAsEngine(callStub, {Word(kState), 1, 2, 0, 0}), static_cast<uint64_t>(kUndefined));
  }
  EXPECT_TRUE(handled.empty());
  Finalize(ours);
}

std::vector<void*> freed;
BOOL WINAPI CountingHeapFree(HANDLE heap, DWORD flags, LPVOID block) {
  freed.push_back(block);
  return ::HeapFree(heap, flags, block);
}

TEST_F(ScriptBridgeTest, FinalizingFreesTheRecordExactlyOnce) {
  SetUpEngine();
  MakeScriptFunction(kState, ScriptHandler);
  ScriptFunctionRecord* record = RecordsGiven().back();
  freed.clear();
  {
    // Replaced only around the finalizing, so other frees of the test are not counted.
    RowReplacement counting(Row::HeapFree, reinterpret_cast<void*>(CountingHeapFree));
    Finalize(record);
    CallAsEngine(reinterpret_cast<const void*>(record->engineRecord.finalize), {0});
  }
  EXPECT_EQ(freed, (std::vector<void*>{record}));
}

LPVOID WINAPI ExhaustedHeapAlloc(HANDLE, DWORD, SIZE_T) { return nullptr; }

TEST_F(ScriptBridgeTest, NoRecordMeansUndefinedAndNoFunction) {
  SetUpEngine();
  jsValue value;
  {
    RowReplacement exhausted(Row::HeapAlloc, reinterpret_cast<void*>(ExhaustedHeapAlloc));
    value = MakeScriptFunction(kState, ScriptHandler);
  }
  // With no memory for a record the result is the scripted undefined value, and the next check
  // shows that jsFunction was not reached.
  EXPECT_EQ(value, kUndefined);
  EXPECT_TRUE(CallsTo("jsFunction").empty());
}

TEST_F(ScriptBridgeTest, GlobalNamesReachTheEngineAsUtf8) {
  SetUpEngine();
  SetScriptGlobal(kState, "测试test1", 0x0000000900000008);
  auto sets = CallsTo("jsSetGlobal");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0]->words[0], Word(kState));
  EXPECT_STREQ(sets[0]->texts[1], "\xE6\xB5\x8B\xE8\xAF\x95test1");
  // The value 0x0000000900000008 arrives as two words, 8 and then 9, after the state and the name.
  EXPECT_EQ(sets[0]->words[2], 8u);
  EXPECT_EQ(sets[0]->words[3], 9u);
}

}  // namespace
