// Must not link: an engine library that lacks one function of the interface
// (here defined under another name), exporting the list made from the
// interface. The test that builds it passes only on the linker's refusal.
#include <type_traits>

#include "engine/engine_interface.h"

template <typename T>
T Nothing() {
  if constexpr (!std::is_void_v<T>) return T{};
}

#define wkeNetGetFavicon wkeNetGetFaviconUnderAnotherName
#define X(result, name, params, args) \
  extern "C" result name params { return Nothing<result>(); }
ENGINE_FUNCTIONS(X)
