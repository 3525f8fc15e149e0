// What the borderless frame shares with the bridge: the user key that switches
// the resizable frame, and the reading of a point from a message's lParam.
#pragma once

#include <windows.h>

namespace view {

// The resizable-frame flag of the engine view: 1 on, 0 or never set off. The
// engine is handed this address, so it is a static text.
inline constexpr char kIsZoomKey[] = "qmIsZoom";

// A point in lParam: x the low word, y the high word, each signed, so points
// left of or above the origin (another monitor, a captured mouse) stay negative.
inline POINT PointFrom(LPARAM lParam) {
  return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

}  // namespace view
