// The registry's part in view creation: the paint registration, kept and
// released with the page events' registrations.
#pragma once

#include <windows.h>

#include "engine/engine_interface.h"

namespace view {

// Registers a new paint-updated stub for the host window, with the host window
// as its user data, after freeing the one an earlier registration left.
void RegisterPaintUpdated(wkeWebView view, HWND hostWindow);

}  // namespace view
