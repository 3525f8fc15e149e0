// Helpers for tests against the recording engine.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/engine_api.h"
#include "recording.h"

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

// Points one EngineApi row at a replacement for the scope's life.
class RowReplacement {
 public:
  RowReplacement(engine::Row row, void* replacement)
      : row_(engine::engineApi[static_cast<int>(row)]), saved_(row_.address) {
    row_.address = replacement;
  }
  RowReplacement(const RowReplacement&) = delete;
  RowReplacement& operator=(const RowReplacement&) = delete;
  ~RowReplacement() { row_.address = saved_; }

 private:
  engine::EngineApiRow& row_;
  void* saved_;
};
