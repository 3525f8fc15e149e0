// Helpers for tests against the recording engine.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/engine_api.h"
#include "recording.h"
#include "tests/support/row_replacement.h"

// Starts every test with no calls, answers, keys or strings recorded.
class RecordingTest : public ::testing::Test {
 protected:
  void SetUp() override { recordingReset(); }
};

// The recorded calls to `function`, oldest first.
inline std::vector<const RecordingCall*> CallsTo(const char* function) {
  std::vector<const RecordingCall*> found;
  for (int i = 0; i < recordingCallCount(); ++i) {
    const RecordingCall* call = recordingCall(i);
    if (std::strcmp(call->name, function) == 0) found.push_back(call);
  }
  return found;
}
