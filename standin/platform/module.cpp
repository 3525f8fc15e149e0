// The module of this code, found from one of its own addresses.
#include "platform/module.h"

#include <cstdlib>

namespace standin {

HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

}  // namespace standin

// An exception that nothing catches ends the process at once. The runtime's
// own handler would first write the exception's type, demangled, to a console
// that the program does not have, and brings a demangler of 46 KB for it.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
