// The caret rectangle comes back through a hidden result pointer that the
// caller pops, as the platform's C compiler does it for caller-pops functions.
#include <windows.h>

#include "recording_support.h"

// uint32_t CallWithHiddenResult(const void* fn, wkeRect* result, uint32_t view, uint32_t* returned):
// calls fn the way a caller-pops caller with a struct result does (view, then
// the hidden result pointer, pushed), stores EAX in *returned, and returns how
// many bytes the callee popped.
asm(R"(
  .text
  .globl _CallWithHiddenResult
_CallWithHiddenResult:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl 16(%ebp)
  pushl 12(%ebp)
  movl %esp, %ebx
  call *8(%ebp)
  movl 20(%ebp), %ecx
  movl %eax, (%ecx)
  movl %esp, %eax
  subl %ebx, %eax
  leal -4(%ebp), %esp
  popl %ebx
  popl %ebp
  ret
)");
extern "C" uint32_t CallWithHiddenResult(const void* function, wkeRect* result, uint32_t view, uint32_t* returned);

// uint32_t StackDrift(void (*fn)()): calls fn and returns how far the stack
// pointer moved across the call (0 when fn is balanced).
asm(R"(
  .text
  .globl _StackDrift
_StackDrift:
  pushl %ebx
  movl %esp, %ebx
  call *8(%esp)
  movl %esp, %eax
  subl %ebx, %eax
  movl %ebx, %esp
  popl %ebx
  ret
)");
extern "C" uint32_t StackDrift(void (*function)());

namespace {

using CaretRectTest = RecordingTest;

const auto kView = reinterpret_cast<wkeWebView>(0x5EE);
constexpr wkeRect kCaret = {3, -4, 5, 600};

bool SameRect(const wkeRect& a, const wkeRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

TEST_F(CaretRectTest, EngineLeavesTheHiddenPointerForTheCallerToPop) {
  recordingScriptBytes("wkeGetCaretRect", &kCaret, sizeof kCaret);
  auto* function = reinterpret_cast<const void*>(::GetProcAddress(::GetModuleHandleW(L"node.dll"), "wkeGetCaretRect"));
  ASSERT_NE(function, nullptr);
  wkeRect result = {};
  uint32_t returned = 0;
  EXPECT_EQ(CallWithHiddenResult(function, &result, 0x5EE, &returned), 0u);
  EXPECT_TRUE(SameRect(result, kCaret));
  EXPECT_EQ(returned, reinterpret_cast<uint32_t>(&result));
}

int mismatches;
void CallThroughEngineApiManyTimes() {
  for (int i = 0; i < 1000; ++i)
    if (!SameRect(api::wkeGetCaretRect(kView), kCaret)) ++mismatches;
}

TEST_F(CaretRectTest, EngineApiCallerAgreesWithTheEngine) {
  recordingScriptBytes("wkeGetCaretRect", &kCaret, sizeof kCaret);
  mismatches = 0;
  EXPECT_EQ(StackDrift(CallThroughEngineApiManyTimes), 0u);
  EXPECT_EQ(mismatches, 0);
  auto calls = CallsTo("wkeGetCaretRect");
  ASSERT_EQ(calls.size(), 1000u);
  EXPECT_EQ(calls[0]->wordCount, 1);
  EXPECT_EQ(calls[0]->words[0], 0x5EEu);
}

}  // namespace
