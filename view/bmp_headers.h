// The two headers of the page snapshot's BMP file image, byte for byte: a
// 14-byte file header and a 40-byte information header for a top-down
// 32-bit image of width × height pixels, then the pixels from offset 54. No
// system types here, so the layout builds and is checked on any machine.
//
//   offset  size  field
//        0     2  "BM"
//        2     4  file size: 54 + pixel bytes
//        6     4  reserved, 0
//       10     4  offset of the pixels: 54
//       14     4  information header size: 40
//       18     4  width
//       22     4  -height: the rows run from the top down
//       26     2  planes: 1
//       28     2  bits per pixel: 32
//       30     4  compression: 0, none
//       34     4  pixel bytes: width × height × 4
//       38     8  resolution, both ways: 3780 pixels per metre (96 dpi)
//       46     8  colours used and important: 0
// Every value is little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace view {

inline constexpr int32_t kBmpFileHeaderSize = 14;
inline constexpr int32_t kBmpInfoHeaderSize = 40;
inline constexpr int32_t kBmpHeadersSize = kBmpFileHeaderSize + kBmpInfoHeaderSize;

struct BmpHeaders {
  std::array<unsigned char, kBmpHeadersSize> bytes;
  int32_t pixelBytes;  // width × height × 4
};

// The headers of a width × height image; none when the image cannot be held:
// a negative size, or pixels and headers together beyond the 32-bit signed
// size of the file and of the block that carries it.
std::optional<BmpHeaders> MakeBmpHeaders(int32_t width, int32_t height);

}  // namespace view
