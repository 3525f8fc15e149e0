// libFuzzer entry: the snapshot's BMP headers for any content size. A size
// with a negative side, or whose pixels (W × H × 4) and headers do not fit the
// 32-bit signed sizes, gets no headers; every other size gets headers whose
// fields agree with each other and with W and H, which a reader of BMP files
// would take as a top-down 32-bit image of exactly those pixels.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "view/bmp_headers.h"

using namespace view;

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

uint32_t Read(const BmpHeaders& headers, size_t offset, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) value |= uint32_t{headers.bytes[offset + i]} << (8 * i);
  return value;
}

void CheckSize(int32_t width, int32_t height) {
  std::optional<BmpHeaders> headers = MakeBmpHeaders(width, height);
  // Worked out in 128 bits: no product of two 32-bit sides can wrap here.
  const __int128 pixelBytes = __int128{width} * height * 4;
  const bool fits = width >= 0 && height >= 0 && pixelBytes + kBmpHeadersSize <= INT32_MAX;
  Check(headers.has_value() == fits);
  if (!headers) return;

  Check(headers->pixelBytes == pixelBytes);
  Check(headers->bytes[0] == 'B' && headers->bytes[1] == 'M');
  Check(Read(*headers, 2, 4) == pixelBytes + kBmpHeadersSize);  // file size
  Check(Read(*headers, 6, 4) == 0);
  Check(Read(*headers, 10, 4) == kBmpHeadersSize);  // where the pixels start
  Check(Read(*headers, 14, 4) == kBmpInfoHeaderSize);
  Check(static_cast<int32_t>(Read(*headers, 18, 4)) == width);
  Check(static_cast<int32_t>(Read(*headers, 22, 4)) == -height);  // rows from the top down
  Check(Read(*headers, 26, 2) == 1 && Read(*headers, 28, 2) == 32);
  Check(Read(*headers, 30, 4) == 0);  // no compression
  // The image size is the rows of the width's pixels, no padding between them.
  Check(Read(*headers, 34, 4) == uint64_t(height) * (uint64_t(width) * 4));
  Check(Read(*headers, 38, 4) == 3780 && Read(*headers, 42, 4) == 3780);
  Check(Read(*headers, 46, 4) == 0 && Read(*headers, 50, 4) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  int32_t width;
  int32_t height;
  std::memcpy(&width, data, 4);
  std::memcpy(&height, data + 4, 4);
  CheckSize(width, height);
  CheckSize(height, width);
  // Sizes near the largest image, where the cut lies, from the input's low bits.
  CheckSize(width & 0xFFFF, height & 0xFFFF);
  CheckSize(1, (INT32_MAX - kBmpHeadersSize) / 4 - (height & 0xFF));
  CheckSize(1, (INT32_MAX - kBmpHeadersSize) / 4 + (height & 0xFF));
  return 0;
}
