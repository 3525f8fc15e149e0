// Images decoded by the platform's imaging component (WIC: windowscodecs,
// part of Windows and of Wine): PNG, JPEG, GIF (its first frame), BMP and
// whatever else the system has a decoder for, into premultiplied 32-bit
// pixels for the canvas.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace standin {

struct DecodedImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // premultiplied BGRA, rows top first, width words each
};

// Images larger than this many pixels are refused (64 MB of pixels).
inline constexpr int64_t kMaxImagePixels = int64_t(16) << 20;

// Decodes the bytes of an image file; false when they are not one the
// system can read, or when it is larger than kMaxImagePixels.
bool DecodeImage(std::string_view bytes, DecodedImage* out);

// The engine is finalized: the imaging component goes.
void ReleaseImages();

}  // namespace standin
