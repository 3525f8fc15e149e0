/*
 * Writes each cdecl-to-stdcall stub byte by byte into fresh memory, then makes it executable; the
 * two Put helpers return the next free position, so the writes chain.
 */
#include "engine/callback_stubs.h"

#include <cstring>
#include <initializer_list>

#include "engine/engine_api.h"

namespace engine {

namespace {

unsigned char* PutBytes(unsigned char* at, std::initializer_list<unsigned char> bytes) {
  for (unsigned char byte : bytes) *at++ = byte;
  return at;
}

unsigned char* PutWord(unsigned char* at, uint32_t word) {
  std::memcpy(at, &word, sizeof word);
  return at + sizeof word;
}

}  // namespace

void* MakeCallbackStub(uint32_t target, uint32_t wordCount) {
  // Checked before the size is computed, so 6 * wordCount + 12 cannot wrap to a small allocation.
  if (target == 0 || wordCount > kMaxStubWords) return nullptr;
  uint32_t size = CallbackStubSize(wordCount);
  auto* base = static_cast<unsigned char*>(api::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (!base) return nullptr;

  unsigned char* at = PutBytes(base, {0x55, 0x8B, 0xEC});  // push ebp; mov ebp, esp
  at = PutWord(PutBytes(at, {0xB8}), target);               // mov eax, target
  // For three words the displacements are 16, 12 and 8: the last word is pushed first, leaving
  // word 1 on top.
  for (uint32_t i = 1; i <= wordCount; ++i)                 // push dword [ebp + d]
    at = PutWord(PutBytes(at, {0xFF, 0xB5}), 4 * (wordCount - i) + 8);
  PutBytes(at, {0xFF, 0xD0, 0x5D, 0xC3});                   // call eax; pop ebp; ret

  DWORD previous;
  if (!::VirtualProtect(base, size, PAGE_EXECUTE_READ, &previous)) {
    api::VirtualFree(base, 0, MEM_RELEASE);
    return nullptr;
  }
  ::FlushInstructionCache(::GetCurrentProcess(), base, size);
  return base;
}

void FreeCallbackStub(void* stub) {
  // MEM_RELEASE requires size 0 and returns the whole reservation.
  if (stub) api::VirtualFree(stub, 0, MEM_RELEASE);
}

}  // namespace engine
