#include "view/frame_hit.h"

namespace view {

namespace {

// A zone's edges are worked out in 64 bits, so no window size wraps them.
struct Zone {
  int64_t left, top, right, bottom;
  FrameHit code;

  bool Holds(int64_t x, int64_t y) const { return left <= x && x < right && top <= y && y < bottom; }
};

}  // namespace

FrameHit FrameHitAt(int32_t x, int32_t y, int32_t width, int32_t height) {
  // In a window narrower or lower than the grip some zones reach past the
  // client area (the grip to the left of it, the top-left square to the right
  // of it); a point there is not over the frame all the same.
  if (x < 0 || y < 0 || x >= width || y >= height) return kHitClient;
  const int64_t w = width, h = height;
  const Zone zones[] = {
      {kFrameBand, 0, w - kFrameBand, kFrameBand, kHitTop},
      {0, kFrameBand, kFrameBand, h - kFrameBand, kHitLeft},
      {w - kFrameBand, kFrameBand, w, h - kFrameGrip, kHitRight},
      {kFrameBand, h - kFrameBand, w - kFrameGrip, h, kHitBottom},
      {0, 0, kFrameBand, kFrameBand, kHitTopLeft},
      {0, h - kFrameBand, kFrameBand, h, kHitBottomLeft},
      {w - kFrameBand, 0, w, kFrameBand, kHitTopRight},
      {w - kFrameGrip, h - kFrameGrip, w, h, kHitBottomRight},
  };
  for (const Zone& zone : zones)
    if (zone.Holds(x, y)) return zone.code;
  return kHitClient;
}

}  // namespace view
