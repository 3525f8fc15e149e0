// The process's one BrowserView, mainView: allocated at process start,
// attached to MainWindow once the engine is initialized, pointed at HomeUrl,
// destroyed before the engine is finalized and released at process exit.
#pragma once

#include <windows.h>

#include "view/browser_view.h"

namespace app {

// The site's root address (program text), fixed when the program is built
// (app/home_url.cpp).
extern const char kHomeUrl[];

// The only view object; allocated by AllocateMainView, null before and after.
extern view::BrowserView* mainView;

// Process start: allocates mainView (no engine view yet, no engine call) and
// registers the process-exit routine that releases it.
void AllocateMainView();

// The start-up sequence, at the end of MainWindow's created event: creates and
// attaches the engine view, configures it, installs the page handlers and
// loads HomeUrl. When no engine view can be made the window stays empty.
void StartMainView(HWND mainWindow);

// The teardown, at the start of MainWindow's destroying event.
void TearDownMainView();

}  // namespace app
