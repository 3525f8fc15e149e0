// Calls through a CallbackStub and through EngineApi against direct calls.
#include <windows.h>

#include <cstdint>

#include "bench.h"
#include "engine/callback_stubs.h"
#include "engine/engine_api.h"

namespace {

// Storing each result in a volatile keeps the compiler from dropping the measured calls.
volatile uint32_t sink;

// __stdcall, so it removes its own three argument words, while the caller typed as EngineCallback
// expects to remove them itself; the stub has to bridge that.
uint64_t __stdcall Handler(uint32_t view, uint32_t param, uint32_t value) {
  return view + param + value;
}

}  // namespace

int main() {
  const int repeat = 1000000;

  // The engine's view of a callback: caller-pops, three words.
  using EngineCallback = uint64_t (*)(uint32_t, uint32_t, uint32_t);
  using Direct = uint64_t(__stdcall*)(uint32_t, uint32_t, uint32_t);
  engine::CallbackStub stub(engine::MakeCallbackStub(reinterpret_cast<uint32_t>(&Handler), 3));
  if (!stub) return 1;
  EngineCallback volatile throughStub = reinterpret_cast<EngineCallback>(stub.get());
  Direct volatile direct = &Handler;
  bench::Print("a call through a 3-word CallbackStub", "a direct call",
               bench::Compare(
                   repeat, [&] { sink = static_cast<uint32_t>(throughStub(1, 2, 3)); },
                   [&] { sink = static_cast<uint32_t>(direct(1, 2, 3)); }));

  using ThreadId = DWORD(WINAPI*)();
  api::GetCurrentThreadId();  // bound before measuring
  ThreadId volatile bare = &::GetCurrentThreadId;
  bench::Print("GetCurrentThreadId through EngineApi", "a direct call",
               bench::Compare(repeat, [&] { sink = api::GetCurrentThreadId(); }, [&] { sink = bare(); }));
}
