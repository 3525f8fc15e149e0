// CallbackStubs, called the way the engine calls its callbacks: the engine's
// words pushed, the stub called, the words popped by the caller afterwards.
#include "engine/callback_stubs.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// What the engine-side caller saw around its call.
struct EngineCallObservation {
  uint32_t espAfterPushes;
  uint32_t espAfterCall;
  uint32_t ebx, esi, edi, ebp;  // after the call
};

}  // namespace

extern "C" EngineCallObservation engineCallObserved;
EngineCallObservation engineCallObserved;
extern "C" const void* engineCallStub;
const void* engineCallStub;
extern "C" uint32_t engineCallSavedEsp;
uint32_t engineCallSavedEsp;

// uint64_t EngineCall(const void* stub, const uint32_t* words, int count):
// pushes words[count-1] .. words[0], loads known values into ebx, esi, edi and
// ebp, calls the stub, notes the stack pointer and those registers, then pops
// the words itself (caller-pops) and returns EDX:EAX.
asm(R"(
  .text
  .globl _EngineCall
_EngineCall:
  pushl %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl 20(%esp), %eax
  movl %eax, _engineCallStub
  movl 24(%esp), %esi
  movl 28(%esp), %ecx
  movl %esp, _engineCallSavedEsp
1:
  testl %ecx, %ecx
  jz 2f
  decl %ecx
  pushl (%esi,%ecx,4)
  jmp 1b
2:
  movl %esp, _engineCallObserved
  movl $0x11111111, %ebx
  movl $0x22222222, %esi
  movl $0x33333333, %edi
  movl $0x44444444, %ebp
  call *_engineCallStub
  movl %esp, _engineCallObserved+4
  movl %ebx, _engineCallObserved+8
  movl %esi, _engineCallObserved+12
  movl %edi, _engineCallObserved+16
  movl %ebp, _engineCallObserved+20
  movl _engineCallSavedEsp, %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret
)");
extern "C" uint64_t EngineCall(const void* stub, const uint32_t* words, int count);

namespace {

using engine::CallbackStub;
using engine::FreeCallbackStub;
using engine::MakeCallbackStub;

std::vector<uint32_t> received;
constexpr uint64_t kTargetResult = 0x0123456789ABCDEFull;

// A handler of N words that notes what it received and returns a 64-bit value.
template <typename... Words>
uint64_t __stdcall Capture(Words... words) {
  received = {words...};
  return kTargetResult;
}

template <size_t... I>
uint32_t CaptureAddress(std::index_sequence<I...>) {
  return reinterpret_cast<uint32_t>(&Capture<decltype(static_cast<uint32_t>(I))...>);
}

template <size_t N>
uint32_t CaptureOf() {
  return CaptureAddress(std::make_index_sequence<N>());
}

std::vector<unsigned char> Bytes(const void* stub, size_t size) {
  auto* begin = static_cast<const unsigned char*>(stub);
  return {begin, begin + size};
}

std::vector<unsigned char> WithTarget(std::vector<unsigned char> bytes, uint32_t target) {
  std::memcpy(bytes.data() + 4, &target, 4);
  return bytes;
}

struct LayoutCase {
  uint32_t words;
  std::vector<unsigned char> bytes;  // target bytes left 0
};

TEST(CallbackStubTest, CodeIsExactlyTheLayoutForEachWordCount) {
  const LayoutCase cases[] = {
      {0, {0x55, 0x8B, 0xEC, 0xB8, 0, 0, 0, 0, 0xFF, 0xD0, 0x5D, 0xC3}},
      {1, {0x55, 0x8B, 0xEC, 0xB8, 0, 0, 0, 0, 0xFF, 0xB5, 0x08, 0, 0, 0, 0xFF, 0xD0, 0x5D, 0xC3}},
      {3, {0x55, 0x8B, 0xEC, 0xB8, 0, 0, 0, 0, 0xFF, 0xB5, 0x10, 0, 0, 0, 0xFF, 0xB5, 0x0C, 0, 0, 0,
           0xFF, 0xB5, 0x08, 0, 0, 0, 0xFF, 0xD0, 0x5D, 0xC3}},
      {7, {0x55, 0x8B, 0xEC, 0xB8, 0, 0, 0, 0, 0xFF, 0xB5, 0x20, 0, 0, 0, 0xFF, 0xB5, 0x1C, 0, 0, 0,
           0xFF, 0xB5, 0x18, 0, 0, 0, 0xFF, 0xB5, 0x14, 0, 0, 0, 0xFF, 0xB5, 0x10, 0, 0, 0,
           0xFF, 0xB5, 0x0C, 0, 0, 0, 0xFF, 0xB5, 0x08, 0, 0, 0, 0xFF, 0xD0, 0x5D, 0xC3}},
  };
  const uint32_t target = 0x12345678;
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.words);
    ASSERT_EQ(c.bytes.size(), engine::CallbackStubSize(c.words));
    CallbackStub stub(MakeCallbackStub(target, c.words));
    ASSERT_TRUE(stub);
    EXPECT_EQ(Bytes(stub.get(), c.bytes.size()), WithTarget(c.bytes, target));
  }
}

TEST(CallbackStubTest, MemoryIsNeverWritableAndExecutableAtOnce) {
  for (uint32_t words : {0u, 1u, 3u, 7u}) {
    SCOPED_TRACE(words);
    CallbackStub stub(MakeCallbackStub(0x12345678, words));
    ASSERT_TRUE(stub);
    MEMORY_BASIC_INFORMATION info;
    ASSERT_NE(::VirtualQuery(stub.get(), &info, sizeof info), 0u);
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ));
    // The protection it was allocated with: writable, not executable.
    EXPECT_EQ(info.AllocationProtect, static_cast<DWORD>(PAGE_READWRITE));
    EXPECT_EQ(info.AllocationBase, stub.get());
  }
}

struct CallCase {
  uint32_t wordCount;
  uint32_t target;
};

TEST(CallbackStubTest, TargetSeesTheEngineWordsAndTheEngineSeesTheTargetResult) {
  const CallCase cases[] = {{0, CaptureOf<0>()}, {1, CaptureOf<1>()}, {2, CaptureOf<2>()},
                            {3, CaptureOf<3>()}, {5, CaptureOf<5>()}, {7, CaptureOf<7>()}};
  const std::vector<uint32_t> engineWords = {0xA1, 0xB2000002, 0xC3, 0xD4, 0xFFFFFFFF, 0, 0x80000007};
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.wordCount);
    CallbackStub stub(MakeCallbackStub(c.target, c.wordCount));
    ASSERT_TRUE(stub);
    received.clear();
    std::vector<uint32_t> words(engineWords.begin(), engineWords.begin() + c.wordCount);

    uint64_t result = EngineCall(stub.get(), words.data(), static_cast<int>(words.size()));

    EXPECT_EQ(received, words);
    EXPECT_EQ(result, kTargetResult);
    // The stack is as the engine left it after pushing its words, and the
    // engine's callee-saved registers are unchanged.
    EXPECT_EQ(engineCallObserved.espAfterCall, engineCallObserved.espAfterPushes);
    EXPECT_EQ(engineCallObserved.ebx, 0x11111111u);
    EXPECT_EQ(engineCallObserved.esi, 0x22222222u);
    EXPECT_EQ(engineCallObserved.edi, 0x33333333u);
    EXPECT_EQ(engineCallObserved.ebp, 0x44444444u);
  }
}

TEST(CallbackStubTest, FreeingOneStubLeavesTheOthersWorking) {
  void* first = MakeCallbackStub(CaptureOf<1>(), 1);
  void* second = MakeCallbackStub(CaptureOf<2>(), 2);
  void* third = MakeCallbackStub(CaptureOf<3>(), 3);
  ASSERT_TRUE(first && second && third);

  FreeCallbackStub(second);

  const uint32_t words[] = {7, 8, 9};
  EXPECT_EQ(EngineCall(first, words, 1), kTargetResult);
  EXPECT_EQ(received, (std::vector<uint32_t>{7}));
  EXPECT_EQ(EngineCall(third, words, 3), kTargetResult);
  EXPECT_EQ(received, (std::vector<uint32_t>{7, 8, 9}));
  MEMORY_BASIC_INFORMATION info;
  ASSERT_NE(::VirtualQuery(second, &info, sizeof info), 0u);
  EXPECT_EQ(info.State, static_cast<DWORD>(MEM_FREE));

  FreeCallbackStub(first);
  FreeCallbackStub(third);
}

TEST(CallbackStubTest, ImpossibleStubsAreNotMade) {
  EXPECT_EQ(MakeCallbackStub(0, 2), nullptr);
  EXPECT_EQ(MakeCallbackStub(0x12345678, engine::kMaxStubWords + 1), nullptr);
  // Too large for the address space: the allocation fails.
  EXPECT_EQ(MakeCallbackStub(0x12345678, engine::kMaxStubWords), nullptr);
  FreeCallbackStub(nullptr);
}

TEST(CallbackStubTest, OwnerFreesItsStubOnceWhenMoved) {
  CallbackStub owner(MakeCallbackStub(CaptureOf<1>(), 1));
  void* stub = owner.get();
  CallbackStub moved = std::move(owner);
  EXPECT_FALSE(owner);
  EXPECT_EQ(moved.get(), stub);
  void* released = moved.release();
  EXPECT_FALSE(moved);
  const uint32_t word = 5;
  EXPECT_EQ(EngineCall(released, &word, 1), kTargetResult);
  FreeCallbackStub(released);
}

}  // namespace
