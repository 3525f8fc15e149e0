// libFuzzer entry: the code of a CallbackStub for any target and word count.
// The bytes are read back as instructions: the stub is 6N + 12 bytes, writes
// none beyond them, loads its target, pushes the N argument words from the
// last (ebp + 4N + 4) to the first (ebp + 8), calls, restores ebp and returns.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/stub_code.h"

namespace {

// The largest word count tried; the code grows linearly with it.
constexpr uint32_t kMostWords = 300;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

uint32_t WordAt(const std::vector<unsigned char>& code, size_t at) {
  return uint32_t{code[at]} | uint32_t{code[at + 1]} << 8 | uint32_t{code[at + 2]} << 16 | uint32_t{code[at + 3]} << 24;
}

struct Decoded {
  uint32_t target = 0;
  std::vector<uint32_t> pushes;  // displacements from ebp, in push order
};

// Reads the instruction stream; traps on any byte that is not part of the
// one shape a stub has.
Decoded Decode(const std::vector<unsigned char>& code) {
  Decoded decoded;
  Check(code.size() >= 12);
  Check(code[0] == 0x55 && code[1] == 0x8B && code[2] == 0xEC && code[3] == 0xB8);
  decoded.target = WordAt(code, 4);
  size_t at = 8;
  while (at + 6 <= code.size() - 4 && code[at] == 0xFF && code[at + 1] == 0xB5) {
    decoded.pushes.push_back(WordAt(code, at + 2));
    at += 6;
  }
  Check(at + 4 == code.size());
  Check(code[at] == 0xFF && code[at + 1] == 0xD0 && code[at + 2] == 0x5D && code[at + 3] == 0xC3);
  return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  uint32_t target;
  std::memcpy(&target, data, 4);
  uint32_t words = (uint32_t{data[4]} | uint32_t{data[5]} << 8) % (kMostWords + 1);

  uint32_t length = engine::CallbackStubSize(words);
  Check(length == 6 * words + 12);
  // Exactly the stub's size: a byte written past it is a heap overflow.
  std::vector<unsigned char> code(length, 0xCC);
  engine::WriteStubCode(code.data(), target, words);

  Decoded decoded = Decode(code);
  Check(decoded.target == target);
  Check(decoded.pushes.size() == words);
  for (uint32_t i = 1; i <= words; ++i) Check(decoded.pushes[i - 1] == 4 * (words - i) + 8);
  if (words > 0) Check(decoded.pushes.front() == 4 * words + 4 && decoded.pushes.back() == 8);

  // Writing again over other bytes gives the same code: nothing depends on
  // what the memory held.
  std::vector<unsigned char> again(length, static_cast<unsigned char>(words));
  engine::WriteStubCode(again.data(), target, words);
  Check(again == code);
  return 0;
}
