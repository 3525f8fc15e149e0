#include "engine/stub_code.h"

#include <initializer_list>

namespace engine {

namespace {

unsigned char* PutBytes(unsigned char* at, std::initializer_list<unsigned char> bytes) {
  for (unsigned char byte : bytes) *at++ = byte;
  return at;
}

// Little-endian whatever the machine that writes it.
unsigned char* PutWord(unsigned char* at, uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) *at++ = static_cast<unsigned char>(word >> shift);
  return at;
}

}  // namespace

void WriteStubCode(unsigned char* code, uint32_t target, uint32_t wordCount) {
  unsigned char* at = PutBytes(code, {0x55, 0x8B, 0xEC});  // push ebp; mov ebp, esp
  at = PutWord(PutBytes(at, {0xB8}), target);               // mov eax, target
  for (uint32_t i = 1; i <= wordCount; ++i)                 // push dword [ebp + d]
    at = PutWord(PutBytes(at, {0xFF, 0xB5}), 4 * (wordCount - i) + 8);
  PutBytes(at, {0xFF, 0xD0, 0x5D, 0xC3});                   // call eax; pop ebp; ret
}

}  // namespace engine
