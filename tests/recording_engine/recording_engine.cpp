// The recording engine: every function of the engine's interface, recorded and
// answered as scripted. See recording.h.
#include "recording.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace {

// A recorded call with the storage its texts point into. Kept in a deque, so
// elements never move once added.
struct StoredCall {
  // Zeroed, so words past wordCount read as 0 and their text pointers as null.
  RecordingCall call{};
  std::string name;
  std::string texts[kRecordingMaxWords];
  std::wstring wideTexts[kRecordingMaxWords];
};

// Zero-filled, so a script or behaviour that sets fewer than 16 bytes leaves the rest of the
// result at 0.
struct Answer {
  unsigned char bytes[16] = {};
};

struct EngineString {
  std::wstring text;
};

std::deque<StoredCall> calls;
std::map<std::string, Answer> answers;
std::map<std::pair<uint32_t, std::string>, uint32_t> userKeys;
// Each string is its own heap object because its address is handed out as the wkeString; it must
// stay put until recordingReset.
std::deque<std::unique_ptr<EngineString>> strings;

// Records one call's argument words.
class Recorder {
 public:
  // The call joins the log as soon as the recorder is built, before it is answered, so
  // recordingCallCount already includes a call in progress.
  Recorder(const char* function, const uint32_t* stack) : stored_(calls.emplace_back()) {
    stored_.name = function;
    stored_.call.name = stored_.name.c_str();
    std::memcpy(stored_.call.stack, stack, sizeof stored_.call.stack);
  }

  // The comma fold runs left to right, which keeps the words in parameter order.
  template <typename... Args>
  void Add(Args... args) {
    (AddOne(args), ...);
  }

  const RecordingCall& call() const { return stored_.call; }

 private:
  void AddWord(uint32_t word) {
    // Words past the sixteenth are dropped, and wordCount stays at 16.
    if (stored_.call.wordCount < kRecordingMaxWords) stored_.call.words[stored_.call.wordCount++] = word;
  }

  template <typename T>
  void AddOne(T value) {
    if constexpr (std::is_same_v<T, int64_t>) {
      AddWord(static_cast<uint32_t>(value));
      // The shift is done on the unsigned value so that a negative one splits by its bits: -1
      // gives FFFFFFFF twice, and 0x100000002 gives 2, then 1.
      AddWord(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
    } else if constexpr (std::is_floating_point_v<T>) {
      uint32_t bits;
      // Keeps the bit pattern, where a cast would round: 1.0f is recorded as 3F800000, not 1.
      std::memcpy(&bits, &value, sizeof bits);
      AddWord(bits);
    } else if constexpr (std::is_pointer_v<T>) {
      // Taken before AddWord moves wordCount on, so a text lands at the same index as its pointer
      // word.
      int index = stored_.call.wordCount;
      AddWord(reinterpret_cast<uint32_t>(value));
      using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
      // Past the limit the word was dropped, and writing its text would run off the arrays.
      if (!value || index >= kRecordingMaxWords) return;
      if constexpr (std::is_same_v<Pointee, char>) {
        stored_.texts[index] = value;
        stored_.call.texts[index] = stored_.texts[index].c_str();
      } else if constexpr (std::is_same_v<Pointee, wchar_t>) {
        stored_.wideTexts[index] = value;
        stored_.call.wideTexts[index] = stored_.wideTexts[index].c_str();
      }
    } else {
      AddWord(static_cast<uint32_t>(value));
    }
  }

  StoredCall& stored_;
};

// What a function does besides answering, for the few that keep state. Each
// returns its result as a word.
uint32_t CreateString(const RecordingCall& call) {
  auto& string = strings.emplace_back(std::make_unique<EngineString>());
  // The second word is a length in units, so the text needs no terminator. A null source leaves
  // the string empty.
  if (call.words[0]) string->text.assign(reinterpret_cast<const wchar_t*>(call.words[0]), call.words[1]);
  return reinterpret_cast<uint32_t>(string.get());
}

uint32_t GetString(const RecordingCall& call) {
  auto* string = reinterpret_cast<EngineString*>(call.words[0]);
  // The pointer leads into the string's own storage, so a later wkeSetStringW on the same string
  // may invalidate it.
  return string ? reinterpret_cast<uint32_t>(string->text.c_str()) : 0;
}

uint32_t SetString(const RecordingCall& call) {
  auto* string = reinterpret_cast<EngineString*>(call.words[0]);
  if (string) string->text.assign(reinterpret_cast<const wchar_t*>(call.words[1]), call.words[2]);
  return 0;
}

uint32_t SetUserKey(const RecordingCall& call) {
  // The key is the copied text and not its address, so equal keys at different addresses meet in
  // one entry. Each view word has its own set.
  if (call.texts[1]) userKeys[{call.words[0], call.texts[1]}] = call.words[2];
  return 0;
}

uint32_t GetUserKey(const RecordingCall& call) {
  if (!call.texts[1]) return 0;
  auto found = userKeys.find({call.words[0], call.texts[1]});
  return found == userKeys.end() ? 0 : found->second;
}

struct Behaviour {
  const char* function;
  uint32_t (*act)(const RecordingCall& call);
};

constexpr Behaviour kBehaviours[] = {
    {"wkeCreateStringW", CreateString}, {"wkeGetStringW", GetString},       {"wkeSetStringW", SetString},
    {"wkeSetUserKeyValue", SetUserKey}, {"wkeGetUserKeyValue", GetUserKey},
};

// The answer of a call: the scripted bytes, else the behaviour's word, else 0.
Answer AnswerFor(const RecordingCall& call) {
  // A script is looked up first and ends the search, so a scripted wkeSetStringW changes no
  // string.
  auto scripted = answers.find(call.name);
  if (scripted != answers.end()) return scripted->second;
  Answer answer;
  for (const Behaviour& behaviour : kBehaviours) {
    if (std::strcmp(behaviour.function, call.name) == 0) {
      uint32_t word = behaviour.act(call);
      std::memcpy(answer.bytes, &word, sizeof word);
    }
  }
  return answer;
}

// A bool result is answered as a whole word, so scripted high bits reach the
// caller; every other result has its own type.
template <typename T>
struct ResultWord {
  using type = T;
};
// Returned as a real bool, the answer would be cut to one byte, and the caller could never meet
// the stray high bits.
template <>
struct ResultWord<bool> {
  using type = uint32_t;
};
template <typename T>
using Result = typename ResultWord<T>::type;

template <typename T>
T Reply(const Recorder& recorder) {
  // Runs for void functions too, since wkeSetStringW and its like do their work in here.
  Answer answer = AnswerFor(recorder.call());
  if constexpr (!std::is_void_v<T>) {
    static_assert(sizeof(T) <= sizeof answer.bytes);
    T result;
    std::memcpy(&result, answer.bytes, sizeof(T));
    return result;
  }
}

}  // namespace

// Calls fn(words...) caller-pops and reports what the callee popped itself.
// uint64_t InvokeCdecl(const void* fn, const uint32_t* words, int count, int* imbalance)
asm(R"(
  .text
  .globl _InvokeCdecl
_InvokeCdecl:
  pushl %ebp
  movl %esp, %ebp
  pushl %esi
  subl $4, %esp
  movl 12(%ebp), %esi
  movl 16(%ebp), %ecx
1:
  testl %ecx, %ecx
  jz 2f
  decl %ecx
  pushl (%esi,%ecx,4)
  jmp 1b
2:
  movl %esp, -8(%ebp)
  call *8(%ebp)
  movl %esp, %ecx
  subl -8(%ebp), %ecx
  movl 20(%ebp), %esi
  movl %ecx, (%esi)
  leal -4(%ebp), %esp
  popl %esi
  popl %ebp
  ret
)");
// Words are pushed last to first, so words[0] becomes the first argument. The stack pointer is
// saved after the pushes and compared after the call: a cdecl callee gives 0, while one that pops
// three words itself gives 12. The frame is then restored from EBP, so a wrong pop does no harm
// here, and EDX:EAX passes through untouched.
extern "C" uint64_t InvokeCdecl(const void* function, const uint32_t* words, int count, int* imbalance);

extern "C" {

// Each export reads its caller's stack through its own frame: the first word
// above the saved frame pointer and the return address is the first argument.
#define X(result, name, params, args)                                                              \
  __declspec(dllexport) Result<result> name params {                                               \
    Recorder recorder(#name, static_cast<const uint32_t*>(__builtin_frame_address(0)) + 2);        \
    recorder.Add args;                                      \
    return Reply<Result<result>>(recorder);                 \
  }
// Each row becomes one export that records first and replies second, because the behaviours read
// their arguments from the recorded words. The row's args come with their own parentheses, which
// turns "recorder.Add args" into a call.
ENGINE_FUNCTIONS(X)
#undef X

__declspec(dllexport) void recordingReset() {
  calls.clear();
  answers.clear();
  userKeys.clear();
  // Every wkeString made so far dangles after this.
  strings.clear();
}

__declspec(dllexport) int recordingCallCount() { return static_cast<int>(calls.size()); }

__declspec(dllexport) const RecordingCall* recordingCall(int index) {
  if (index < 0 || index >= static_cast<int>(calls.size())) return nullptr;
  return &calls[index].call;
}

__declspec(dllexport) void recordingScriptBytes(const char* function, const void* bytes, int size) {
  Answer answer;
  // A negative size copies nothing, and more than 16 bytes are cut to 16. The whole answer is then
  // replaced, so no bytes of an earlier script remain.
  std::memcpy(answer.bytes, bytes, size < 0 ? 0 : std::min<size_t>(size, sizeof answer.bytes));
  answers[function] = answer;
}

__declspec(dllexport) void recordingScriptResult(const char* function, uint64_t value) {
  recordingScriptBytes(function, &value, sizeof value);
}

__declspec(dllexport) void recordingUnscript(const char* function) { answers.erase(function); }

__declspec(dllexport) const wchar_t* recordingStringText(wkeString string) {
  // Unlike wkeGetStringW, this adds no call to the log and pays no heed to scripts, so a test can
  // look without disturbing what it checks.
  return string ? reinterpret_cast<EngineString*>(string)->text.c_str() : nullptr;
}

__declspec(dllexport) uint64_t recordingInvoke(const void* function, const uint32_t* words, int count,
                                               int* imbalance) {
  int ignored;
  // InvokeCdecl stores the imbalance unconditionally, so a null pointer is swapped for a local.
  return InvokeCdecl(function, words, count, imbalance ? imbalance : &ignored);
}

__declspec(dllexport) uint64_t recordingInvokeCallback(const char* registration, const uint32_t* eventWords,
                                                       int count, int* imbalance) {
  for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
    if (call->name != registration) continue;
    const uint32_t* registered = call->call.words;
    // A null callback in the latest registration ends the search, so an older callback isn't
    // revived. Two of the 16 words go to the view and the user data, which leaves 14 for the
    // event. On this return *imbalance is not written.
    if (!registered[1] || count < 0 || count > kRecordingMaxWords - 2) return 0;
    uint32_t words[kRecordingMaxWords] = {registered[0], registered[2]};
    std::memcpy(words + 2, eventWords, count * sizeof(uint32_t));
    // The callback may call the engine and so append to calls, which invalidates the loop's
    // iterator; returning at once means it isn't used again.
    return recordingInvoke(reinterpret_cast<const void*>(registered[1]), words, count + 2, imbalance);
  }
  return 0;
}

}  // extern "C"
