// CallbackStubs: small pieces of machine code that let the engine, which calls
// every callback caller-pops (cdecl), reach program handlers that pop their own
// arguments (stdcall).
//
// A stub made for N argument words pushes the engine's N words again, in the
// same order, calls its target and returns to the engine with EAX and EDX
// untouched; the engine then pops its own words. Its code is laid out in
// engine/stub_code.h.
//
// The target must take exactly N words, pop them, and keep ebx, esi, edi and
// ebp, as every stdcall function does.
//
// Each stub is a memory allocation of its own. Its bytes are written while the
// memory is read-write; it is then made execute-read, so it is never writable
// and executable at once.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/owned.h"
#include "engine/stub_code.h"

namespace engine {

// Makes a stub that calls `target` with wordCount words. Returns null, and
// leaves nothing behind, when the target is 0, the word count is too large, or
// executable memory cannot be obtained; the caller then stores and registers
// nothing.
void* MakeCallbackStub(uint32_t target, uint32_t wordCount);

// Returns a stub's memory. Null is ignored.
void FreeCallbackStub(void* stub);

// Owns one stub, freed with FreeCallbackStub.
using CallbackStub = Owned<void*, FreeCallbackStub>;

// What a stub for an engine callback of type Callback needs: its word count
// (a 64-bit argument takes two words), and the program handler it calls, which
// takes the very same arguments, pops them itself (stdcall) and answers a
// bool as a whole word, 0 or 1.
template <typename Callback>
struct StubFor;
template <typename Result, typename... Arguments>
struct StubFor<Result (*)(Arguments...)> {
  static constexpr uint32_t kWords = (0 + ... + static_cast<uint32_t>((sizeof(Arguments) + 3) / 4));
  using Answer = std::conditional_t<std::is_same_v<Result, bool>, int, Result>;
  using Handler = Answer(__stdcall*)(Arguments...);
};

// The handler type of a callback type, and the word count of its stub.
template <typename Callback>
using HandlerOf = typename StubFor<Callback>::Handler;
template <typename Callback>
inline constexpr uint32_t kWordsOf = StubFor<Callback>::kWords;

}  // namespace engine
