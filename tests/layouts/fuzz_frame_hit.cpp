// libFuzzer entry: the borderless frame's hit rule for any point and client
// size. For every size: the answer is one of the frame's codes, and a point
// outside the client area, or more than the grip's width away from every edge,
// is client. For a client area of at least 15 by 15, where no zones overlap:
// the answer is the one the point's distances to the four edges give, it is
// the same with the picture turned over its diagonal (top for left, right for
// bottom, top-right for bottom-left), and it does not change as the window
// grows away from the point.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "view/frame_hit.h"

using namespace view;

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool IsFrameCode(int code) { return code == kHitClient || (code >= kHitLeft && code <= kHitBottomRight); }

// The rule said through distances: near an edge is within its band; the grip
// holds the bottom right's 10 by 10, and the other corners are where two
// bands meet.
FrameHit ByDistances(int64_t x, int64_t y, int64_t w, int64_t h) {
  if (x < 0 || y < 0 || x >= w || y >= h) return kHitClient;
  const bool left = x < kFrameBand, right = w - x <= kFrameBand;
  const bool top = y < kFrameBand, bottom = h - y <= kFrameBand;
  if (w - x <= kFrameGrip && h - y <= kFrameGrip) return kHitBottomRight;
  if (top) return left ? kHitTopLeft : right ? kHitTopRight : kHitTop;
  if (bottom) return left ? kHitBottomLeft : kHitBottom;
  if (left) return kHitLeft;
  if (right) return kHitRight;
  return kHitClient;
}

FrameHit Transposed(FrameHit code) {
  switch (code) {
    case kHitTop: return kHitLeft;
    case kHitLeft: return kHitTop;
    case kHitRight: return kHitBottom;
    case kHitBottom: return kHitRight;
    case kHitTopRight: return kHitBottomLeft;
    case kHitBottomLeft: return kHitTopRight;
    default: return code;
  }
}

int32_t Int32At(const uint8_t* data) {
  int32_t value;
  std::memcpy(&value, data, 4);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 17) return 0;
  int32_t x = Int32At(data), y = Int32At(data + 4), w = Int32At(data + 8), h = Int32At(data + 12);
  // Most inputs are made small, so points land on the frame more often than not.
  if (data[16] & 1) {
    w = w & 0x3FF;
    h = h & 0x3FF;
    x = static_cast<int32_t>(x % 1100) - 50;
    y = static_cast<int32_t>(y % 1100) - 50;
  }
  const FrameHit code = FrameHitAt(x, y, w, h);
  Check(IsFrameCode(code));
  const bool inside = x >= 0 && y >= 0 && x < w && y < h;
  if (!inside) Check(code == kHitClient);
  const bool nearEdge = int64_t{x} < kFrameGrip || int64_t{y} < kFrameGrip || int64_t{w} - x <= kFrameGrip ||
                        int64_t{h} - y <= kFrameGrip;
  if (!nearEdge) Check(code == kHitClient);
  if (w < 15 || h < 15) return 0;

  Check(code == ByDistances(x, y, w, h));
  Check(FrameHitAt(y, x, h, w) == Transposed(code));
  // Growing the window by `grow` on the right and at the bottom moves the
  // point with the edges it is near and keeps its answer.
  const int32_t grow = data[16] >> 1;
  if (w <= INT32_MAX - grow && h <= INT32_MAX - grow && inside) {
    const int32_t movedX = int64_t{w} - x <= kFrameGrip ? x + grow : x;
    const int32_t movedY = int64_t{h} - y <= kFrameGrip ? y + grow : y;
    Check(FrameHitAt(movedX, movedY, w + grow, h + grow) == code);
  }
  return 0;
}
