// The life of the process: start-up, MainWindow's created and destroying
// events, and the orderly end.
#pragma once

#include <windows.h>

namespace app {

// Runs the program and returns its exit code (0 after a normal run).
int RunProgram(HINSTANCE instance);

// MainWindow's created event: deploys the engine, initializes it, starts the
// main view.
void OnMainWindowCreated(HWND mainWindow);

// MainWindow's about-to-be-destroyed event: tears the main view down and
// finalizes the engine.
void OnMainWindowDestroying();

}  // namespace app
