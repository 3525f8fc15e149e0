// EngineImage: the engine library that the program writes out as node.dll,
// held in read-only data as a TextBlock (marker 1, byte count, bytes).
#pragma once

#include <cstdint>

extern "C" const struct EngineImageBlock {
  int32_t marker;
  int32_t length;
  unsigned char bytes[1];
} EngineImage;
