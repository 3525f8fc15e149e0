// Every engine function that takes a view, called without one (and with every
// other argument empty: 0, null, false): the engine answers its empty result
// and nothing faults.
#include <type_traits>
#include <utility>

#include "tests/integration/engine_fixture.h"
#include "tests/support/fault_counter.h"

namespace integration {
namespace {

template <typename T>
T Empty() {
  if constexpr (!std::is_void_v<T>) return T{};
}

// Calls the function with a null view and every other argument empty; false
// for a function that takes no view.
template <auto function, typename R, typename... A>
bool CallWithoutView(R (*)(A...)) {
  if constexpr (sizeof...(A) == 0) {
    return false;
  } else {
    using First = std::tuple_element_t<0, std::tuple<A...>>;
    if constexpr (!std::is_same_v<First, wkeWebView>) {
      return false;
    } else {
      function(Empty<A>()...);
      return true;
    }
  }
}

struct Row {
  const char* name;
  bool (*call)();
};

const Row kRows[] = {
#define X(result, name, params, args) {#name, [] { return CallWithoutView<&api::name>(&api::name); }},
    ENGINE_FUNCTIONS(X)
#undef X
};

TEST(NullView, EveryFunctionThatTakesAViewAnswersWithoutOne) {
  if (!api::wkeIsInitialize()) api::wkeInitialize();
  int called = 0;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    FaultCounter faults;
    called += row.call();
    EXPECT_EQ(faults.count(), 0) << "faulted";
  }
  EXPECT_EQ(called, 125) << "every function that takes a view: all but 13";
}

}  // namespace
}  // namespace integration
