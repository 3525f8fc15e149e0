// The borderless frame's user key, shared by the operation that sets it and
// the bridge that reads it on every WM_NCHITTEST.
#pragma once

namespace view {

// The resizable-frame flag of the engine view: 1 on, 0 or never set off. The
// engine is handed this address, so it is a static text.
inline constexpr char kIsZoomKey[] = "qmIsZoom";

}  // namespace view
