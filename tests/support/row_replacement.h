// Points one EngineApi row at a replacement for the scope's life, so a test
// can watch or fake what the program hands the engine or the system.
#pragma once

#include "engine/engine_api.h"

class RowReplacement {
 public:
  // The row is bound first, so what it is given back is the real function.
  RowReplacement(engine::Row row, void* replacement)
      : row_(engine::engineApi[static_cast<int>(row)]), saved_(engine::RowAddress(row)) {
    row_.address = replacement;
  }
  RowReplacement(const RowReplacement&) = delete;
  RowReplacement& operator=(const RowReplacement&) = delete;
  ~RowReplacement() { row_.address = saved_; }

 private:
  engine::EngineApiRow& row_;
  void* saved_;
};
