// Calls through a CallbackStub and through EngineApi against direct calls.
#include <windows.h>

#include <cstdint>

#include "bench.h"
#include "engine/callback_stubs.h"
#include "engine/engine_api.h"

namespace {

volatile uint32_t sink;

uint64_t __stdcall Handler(uint32_t view, uint32_t param, uint32_t value) {
  return view + param + value;
}

}  // namespace

int main() {
  const int repeat = 2000000;

  // The engine's view of a callback: caller-pops, three words.
  using EngineCallback = uint64_t (*)(uint32_t, uint32_t, uint32_t);
  using Direct = uint64_t(__stdcall*)(uint32_t, uint32_t, uint32_t);
  engine::CallbackStub stub(engine::MakeCallbackStub(reinterpret_cast<uint32_t>(&Handler), 3));
  if (!stub) return 1;
  EngineCallback volatile throughStub = reinterpret_cast<EngineCallback>(stub.get());
  Direct volatile direct = &Handler;
  long long viaStub = BestTicks(repeat, [&] { sink = static_cast<uint32_t>(throughStub(1, 2, 3)); });
  long long directly = BestTicks(repeat, [&] { sink = static_cast<uint32_t>(direct(1, 2, 3)); });
  PrintRatio("a call through a 3-word CallbackStub", "a direct call", viaStub, directly);

  using ThreadId = DWORD(WINAPI*)();
  api::GetCurrentThreadId();  // bound before measuring
  ThreadId volatile bare = &::GetCurrentThreadId;
  long long viaRow = BestTicks(repeat, [&] { sink = api::GetCurrentThreadId(); });
  long long bareCall = BestTicks(repeat, [&] { sink = bare(); });
  PrintRatio("GetCurrentThreadId through EngineApi", "a direct call", viaRow, bareCall);
}
