// EngineApi against the engine library beside the program (the stand-in).
#include "engine/engine_api.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// GetProcessHeap is the first row after the engine's, so its index equals the number of engine
// rows: 138 means rows 0 to 137.
constexpr int kEngineRows = static_cast<int>(engine::Row::GetProcessHeap);

TEST(EngineApi, HoldsEveryEngineAndSystemFunctionByLibrary) {
  ASSERT_EQ(kEngineRows, 138);
  std::set<std::string> libraries;
  for (int i = 0; i < engine::kRowCount; ++i) {
    const engine::EngineApiRow& row = engine::engineApi[i];
    // Comparing the two conditions checks both directions: a node.dll row past the boundary fails,
    // and so does a system row before it.
    EXPECT_EQ(std::string(row.library) == "node.dll", i < kEngineRows) << row.function;
    libraries.insert(row.library);
  }
  EXPECT_EQ(libraries, (std::set<std::string>{"node.dll", "kernel32.dll", "user32.dll", "gdi32.dll", "imm32.dll",
                                              "shlwapi.dll"}));
}

TEST(EngineApi, EveryRowResolvesInTheLibrariesBesideTheProgram) {
  HMODULE engineLibrary = ::LoadLibraryA("node.dll");
  ASSERT_NE(engineLibrary, nullptr);
  for (int i = 0; i < engine::kRowCount; ++i) {
    const engine::EngineApiRow& row = engine::engineApi[i];
    // Engine rows share the handle loaded above, while system rows load the library they name.
    HMODULE module = i < kEngineRows ? engineLibrary : ::LoadLibraryA(row.library);
    EXPECT_NE(::GetProcAddress(module, row.function), nullptr) << row.library << " " << row.function;
  }
  ::FreeLibrary(engineLibrary);
}

TEST(EngineApi, RowIsBoundOnItsFirstCallAndKeepsItsAddress) {
  // A reference, so the address and module that the call below fills in are visible through it.
  const engine::EngineApiRow& row = engine::engineApi[static_cast<int>(engine::Row::lstrlenW)];
  api::lstrlenW(L"abc");
  void* bound = row.address;
  ASSERT_NE(bound, nullptr);
  EXPECT_NE(row.module, nullptr);
  EXPECT_EQ(api::lstrlenW(L"abcd"), 4);
  EXPECT_EQ(row.address, bound);
  // The stored address must be the one a direct lookup in the row's own module gives.
  EXPECT_EQ(bound, reinterpret_cast<void*>(::GetProcAddress(row.module, "lstrlenW")));
}

}  // namespace
