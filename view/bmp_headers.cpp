/*
 * Refuses sizes that a signed 32-bit file size cannot hold, then writes the header fields through
 * Put, whose shifts give little-endian order whatever the machine's own.
 */
#include "view/bmp_headers.h"

#include <cstddef>

namespace view {

namespace {

constexpr int32_t kPixelsPerMetre = 3780;  // 96 dots per inch

template <size_t Size>
void Put(std::array<unsigned char, kBmpHeadersSize>& bytes, size_t offset, uint32_t value) {
  for (size_t i = 0; i < Size; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

std::optional<BmpHeaders> MakeBmpHeaders(int32_t width, int32_t height) {
  if (width < 0 || height < 0) return std::nullopt;
  int64_t pixels = int64_t{width} * height;  // below 2^62, so no overflow
  // Dividing the limit avoids overflow in the test: at most 536870898 pixels pass, which makes a
  // file of 2147483646 bytes.
  if (pixels > (INT32_MAX - kBmpHeadersSize) / 4) return std::nullopt;
  const auto pixelBytes = static_cast<int32_t>(pixels * 4);

  // The empty braces zero the array, so fields not written below stay 0.
  BmpHeaders headers{{}, pixelBytes};
  auto& b = headers.bytes;
  b[0] = 'B';
  b[1] = 'M';
  Put<4>(b, 2, static_cast<uint32_t>(kBmpHeadersSize + pixelBytes));
  Put<4>(b, 10, kBmpHeadersSize);
  Put<4>(b, 14, kBmpInfoHeaderSize);
  Put<4>(b, 18, static_cast<uint32_t>(width));
  Put<4>(b, 22, static_cast<uint32_t>(-height));
  Put<2>(b, 26, 1);
  Put<2>(b, 28, 32);
  Put<4>(b, 34, static_cast<uint32_t>(pixelBytes));
  Put<4>(b, 38, kPixelsPerMetre);
  Put<4>(b, 42, kPixelsPerMetre);
  return headers;
}

}  // namespace view
