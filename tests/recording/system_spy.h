// Watching the system calls that the view makes through EngineApi's system
// rows: a Spy points one row at a recorder for its scope's life. Every call is
// logged with its argument words and the number of engine calls recorded
// before it, so a test can tell the order of system and engine calls; the call
// then goes on to the real function, or to a fake the test gives.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "recording_support.h"

struct SystemCall {
  std::string name;
  int engineCallsBefore;        // engine calls recorded when this call was made
  std::vector<uint32_t> words;  // the arguments; 0 for one passed by value as a record
};

inline std::vector<SystemCall> systemCalls;

// The logged calls to `function`, oldest first.
inline std::vector<SystemCall> SystemCallsTo(const std::string& function) {
  std::vector<SystemCall> found;
  for (const SystemCall& call : systemCalls)
    if (call.name == function) found.push_back(call);
  return found;
}

template <typename T>
uint32_t ArgumentWord(T value) {
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<uint32_t>(value);
  else if constexpr (std::is_integral_v<T>)
    return static_cast<uint32_t>(value);
  else
    return 0;
}

// Spy<engine::Row::SetFocus, decltype(api::SetFocus)> spy;            logs, then calls the real SetFocus
// Spy<engine::Row::GetFocus, decltype(api::GetFocus)> spy([] { return other; });  logs, answers `other`
template <engine::Row row, typename Signature>
class Spy;

template <engine::Row row, typename Result, typename... Arguments>
class Spy<row, Result(Arguments...)> {
 public:
  using Fake = std::function<Result(Arguments...)>;

  explicit Spy(Fake fake = {}) : replacement_(Bound(), reinterpret_cast<void*>(&Call)) { fake_ = std::move(fake); }
  Spy(const Spy&) = delete;
  Spy& operator=(const Spy&) = delete;
  ~Spy() { fake_ = {}; }

  // The function the row named before this spy.
  static Result CallReal(Arguments... arguments) { return real_(arguments...); }

 private:
  using Real = Result(WINAPI*)(Arguments...);

  // Binds the row (if no call has yet) and keeps the real function.
  static engine::Row Bound() {
    real_ = reinterpret_cast<Real>(engine::RowAddress(row));
    return row;
  }

  static Result WINAPI Call(Arguments... arguments) {
    systemCalls.push_back({engine::engineApi[static_cast<int>(row)].function, recordingCallCount(),
                           {ArgumentWord(arguments)...}});
    return fake_ ? fake_(arguments...) : real_(arguments...);
  }

  static inline Real real_ = nullptr;
  static inline Fake fake_;
  RowReplacement replacement_;
};
