// The borderless frame's hit rule: which part of the frame a client point is
// over, for a client area of width × height. No system types here, so the
// rule builds and is checked on any machine.
//
// A 5-pixel band runs along each edge, with 5-by-5 squares at three corners
// and a 10-by-10 grip at the bottom right; the right band stops at the grip's
// top and the bottom band at its left. Zones are taken in a fixed order and
// the first that holds the point decides, which settles the overlaps of
// windows smaller than 15 by 15. A zone includes its left and top edges, not
// its right and bottom ones. A point outside the client area is over none,
// even where a zone of a very small window reaches past the client area.
#pragma once

#include <cstdint>

namespace view {

// The window system's hit codes the frame answers with.
enum FrameHit : int {
  kHitClient = 1,
  kHitLeft = 10,
  kHitRight = 11,
  kHitTop = 12,
  kHitTopLeft = 13,
  kHitTopRight = 14,
  kHitBottom = 15,
  kHitBottomLeft = 16,
  kHitBottomRight = 17,
};

// The band along each edge, and the larger grip at the bottom right.
inline constexpr int32_t kFrameBand = 5;
inline constexpr int32_t kFrameGrip = 10;

// The hit code of client point (x, y) in a client area of width × height.
FrameHit FrameHitAt(int32_t x, int32_t y, int32_t width, int32_t height);

}  // namespace view
