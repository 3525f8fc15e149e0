// Points one EngineApi row at a replacement for the scope's life, so a test
// can watch what the view hands the system and still pass the call on.
#pragma once

#include "engine/engine_api.h"

namespace integration {

class RowSwap {
 public:
  // The row is bound first, so the real function is what comes back.
  RowSwap(engine::Row row, void* replacement)
      : row_(engine::engineApi[static_cast<int>(row)]), bound_(engine::RowAddress(row)) {
    row_.address = replacement;
  }
  RowSwap(const RowSwap&) = delete;
  RowSwap& operator=(const RowSwap&) = delete;
  ~RowSwap() { row_.address = bound_; }

 private:
  engine::EngineApiRow& row_;
  void* bound_;
};

}  // namespace integration
