// The engine's initialization seen from the engine's side.
#include "engine/engine_init.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "recording_support.h"

namespace {

// The settings record as wkeInitializeEx saw it during the call.
std::array<unsigned char, sizeof(wkeSettings)> seenSettings;
// Counted here because the replaced row no longer reaches the recording, so CallsTo could not show
// the call.
int settingsCalls = 0;

void CaptureSettings(const wkeSettings* settings) {
  ++settingsCalls;
  std::memcpy(seenSettings.data(), settings, sizeof(wkeSettings));
}

using InitEngineTest = RecordingTest;

// The mask is a little-endian 32-bit word at offset 208, so the value 4 appears as the bytes 4, 0,
// 0, 0. The 208 bytes before it must be zero.
TEST_F(InitEngineTest, WithSettingsHandsTheZeroedRecordWithMaskFour) {
  settingsCalls = 0;
  RowReplacement capture(engine::Row::wkeInitializeEx, reinterpret_cast<void*>(CaptureSettings));
  engine::InitEngine(true);
  ASSERT_EQ(settingsCalls, 1);
  EXPECT_EQ(CallsTo("wkeInitialize").size(), 0u);
  for (size_t i = 0; i < 208; ++i) EXPECT_EQ(seenSettings[i], 0) << "byte " << i;
  EXPECT_EQ((std::array<unsigned char, 4>{seenSettings[208], seenSettings[209], seenSettings[210], seenSettings[211]}),
            (std::array<unsigned char, 4>{4, 0, 0, 0}));
  EXPECT_NE(engine::TabHookHandle(), nullptr);
  // The hook outlives the call that installed it. Left in place, it would break the next test,
  // which expects a null handle.
  engine::RemoveTabHook();
}

TEST_F(InitEngineTest, InitializedEngineIsLeftAloneAndFinalizedOnce) {
  recordingScriptResult("wkeIsInitialize", 1);
  engine::InitEngine(false);
  EXPECT_EQ(CallsTo("wkeInitialize").size(), 0u);
  EXPECT_EQ(engine::TabHookHandle(), nullptr) << "the hook is installed only by the call that initializes";
  engine::ShutdownEngine();
  EXPECT_EQ(CallsTo("wkeFinalize").size(), 1u);

  // The count stays at 1 from the first shutdown, so a second wkeFinalize would show up as 2.
  recordingScriptResult("wkeIsInitialize", 0);
  engine::ShutdownEngine();
  EXPECT_EQ(CallsTo("wkeFinalize").size(), 1u) << "an engine not initialized is not finalized";
}

}  // namespace
