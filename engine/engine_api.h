// EngineApi: every engine function and every system function that the engine
// interface, the view and the bridge call, reached by name through one table.
//
// A row is bound on its first call: its library is loaded (the engine from the
// program's directory, else from the system directory; system libraries from
// the system directory only; never from the current directory or PATH),
// the function is looked up by name, and the call continues with the caller's
// arguments. A library or function that cannot be found ends the process with
// the fatal error box and exit code -1; the call never returns.
//
// Call a row by its function's name in namespace api: api::wkeResize(view, w, h),
// api::BitBlt(...). Always qualified, so the system's own declarations of the
// same names are never picked instead.
#pragma once

#include <string>

#include "engine/engine_interface.h"
#include "engine/owned.h"

#undef RtlMoveMemory  // a macro for memmove in the SDK headers; here it is the export

namespace engine {

enum class Row : int {
#define X(result, name, params, args) name,
  ENGINE_FUNCTIONS(X)
#undef X
#define X(library, result, name, params, args) name,
  SYSTEM_FUNCTIONS(X)
#undef X
  Count
};

constexpr int kRowCount = static_cast<int>(Row::Count);

// One row of the table: what to bind, and what the binding found.
struct EngineApiRow {
  const char* library;   // bare file name, e.g. "node.dll"
  const char* function;  // exported name
  void* address;         // null until the first call
  HMODULE module;        // the library handle this row obtained
};

extern EngineApiRow engineApi[kRowCount];

// Binds the row or ends the process with the fatal error.
void* BindRow(Row row);

inline void* RowAddress(Row row) {
  void* address = engineApi[static_cast<int>(row)].address;
  if (!address) [[unlikely]]
    address = BindRow(row);
  return address;
}

// The type an engine function's result is read as. Of a bool only the low
// byte counts, and any non-zero byte is true: it is read as that byte and then
// made a bool, since a C++ bool read straight from the register is taken to
// hold exactly 0 or 1.
template <typename T>
struct EngineResult {
  using type = T;
};
template <>
struct EngineResult<bool> {
  using type = unsigned char;
};

}  // namespace engine

namespace api {

#define X(result, name, params, args)                                                                   \
  inline result name params {                                                                           \
    return static_cast<result>(                                                                         \
        reinterpret_cast<engine::EngineResult<result>::type(*) params>(engine::RowAddress(engine::Row::name)) args); \
  }
ENGINE_FUNCTIONS(X)
#undef X
#define X(library, result, name, params, args)                                                      \
  inline result name params {                                                                       \
    return reinterpret_cast<result(WINAPI*) params>(engine::RowAddress(engine::Row::name)) args; \
  }
SYSTEM_FUNCTIONS(X)
#undef X

}  // namespace api

namespace engine {

// A block of the process heap, freed through EngineApi when its owner goes.
inline void FreeHeapBlock(void* block) { api::HeapFree(api::GetProcessHeap(), 0, block); }
template <typename T>
using HeapBlock = Owned<T*, FreeHeapBlock>;

// The directory that holds this executable, without a trailing separator
// ("C:" for a program in the root of drive C), in UTF-16, so that any folder
// name works whatever the system's ANSI code page.
std::wstring ExecutableDirectory();

// The fatal binding error: shows the error box naming the library and the
// function, then ends the process with exit code -1 (the process-exit
// routines registered with atexit run first).
[[noreturn]] void FatalBindingError(const char* library, const char* function);

}  // namespace engine
