// The machine code of a CallbackStub, as bytes: no memory of its own, no
// system call, so it is the same code on any machine that builds it.
//
// A stub for N argument words and target T is 6N + 12 bytes:
//
//   55                  push ebp
//   8B EC               mov ebp, esp
//   B8 <T>              mov eax, T
//   FF B5 <4(N-i)+8>    push dword [ebp + d], for i = 1..N (word N first)
//   FF D0               call eax
//   5D                  pop ebp
//   C3                  ret
//
// T and every displacement are little-endian 32-bit values.
#pragma once

#include <cstdint>

namespace engine {

// The code size of a stub for wordCount words.
constexpr uint32_t CallbackStubSize(uint32_t wordCount) { return 6 * wordCount + 12; }

// The largest word count whose stub size fits in 32 bits.
inline constexpr uint32_t kMaxStubWords = (UINT32_MAX - 12) / 6;
static_assert(uint64_t{6} * kMaxStubWords + 12 <= UINT32_MAX);

// Writes the code of a stub that calls `target` with wordCount words: exactly
// CallbackStubSize(wordCount) bytes from `code` on, nothing before or after.
void WriteStubCode(unsigned char* code, uint32_t target, uint32_t wordCount);

}  // namespace engine
