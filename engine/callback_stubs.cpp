#include "engine/callback_stubs.h"

#include "engine/engine_api.h"

namespace engine {

void* MakeCallbackStub(uint32_t target, uint32_t wordCount) {
  if (target == 0 || wordCount > kMaxStubWords) return nullptr;
  uint32_t size = CallbackStubSize(wordCount);
  auto* base = static_cast<unsigned char*>(api::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (!base) return nullptr;

  WriteStubCode(base, target, wordCount);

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
