// The recording engine's control interface.
//
// The recording engine is a node.dll for tests, exporting every function of the
// engine's C interface. Each call is recorded with its name and its argument
// words (zero-terminated string arguments copied at the time of the call), and
// answered with the value a test scripted for that function's name (0 when
// none). A few functions also behave as the engine does, unless scripted:
//   - wkeCreateStringW, wkeGetStringW, wkeSetStringW keep real engine strings;
//   - wkeSetUserKeyValue and wkeGetUserKeyValue keep per-view user keys.
// A bool result is answered as a full 32-bit word, so a test can script 0x100
// (low byte clear) and see the caller read it as false.
//
// Tests run from the directory that holds this node.dll and link its import
// library, so EngineApi binds its rows to the same module.
#pragma once

#include <cstdint>

#include "engine/engine_interface.h"

extern "C" {

inline constexpr int kRecordingMaxWords = 16;

// One recorded engine call. Valid until recordingReset.
struct RecordingCall {
  const char* name;                                // the engine function
  int wordCount;                                   // 32-bit argument words, a 64-bit value as two
  uint32_t words[kRecordingMaxWords];              // low word of a 64-bit value first
  const char* texts[kRecordingMaxWords];           // copy of a non-null narrow string word, else null
  const wchar_t* wideTexts[kRecordingMaxWords];    // copy of a non-null UTF-16 string word, else null
  // The stack words above the return address as the call found them, read
  // without the function's declaration: the raw argument words (a struct
  // result's hidden pointer first), then whatever the caller's frame holds.
  uint32_t stack[kRecordingMaxWords];
};

// Forgets every call, scripted answer, user key and engine string.
void recordingReset();

int recordingCallCount();
// The index-th call since the last reset, null when there is none.
const RecordingCall* recordingCall(int index);

// Scripts the answer of every later call to `function`: the low `size` bytes of
// the value (at most 16) make up the result, little-endian. The 64-bit form
// serves words, bools, pointers and script values; the byte form records.
void recordingScriptResult(const char* function, uint64_t value);
void recordingScriptBytes(const char* function, const void* bytes, int size);
// Drops a scripted answer, so the function answers 0 or behaves again.
void recordingUnscript(const char* function);

// The text an engine string holds (a wkeString made by this engine).
const wchar_t* recordingStringText(wkeString string);

// Calls `function` as the engine calls its callbacks (caller-pops), pushing
// `count` words (the first word last, so it is the first argument), and
// returns EDX:EAX. Stores in *imbalance how many bytes the callee popped (0 for
// a well-behaved callee), measured from the stack pointer after the pushes.
uint64_t recordingInvoke(const void* function, const uint32_t* words, int count, int* imbalance);

// Calls back the callback of the latest registration through `registration`
// (a wkeOn... function taking view, callback, user data): with the view and the
// user data as words 1 and 2, then `eventWords`. Returns EDX:EAX, or 0 when no
// such registration (or a null callback) was recorded.
uint64_t recordingInvokeCallback(const char* registration, const uint32_t* eventWords, int count, int* imbalance);

}  // extern "C"
