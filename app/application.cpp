#include "app/application.h"

#include <ole2.h>

#include "app/deploy.h"
#include "app/main_view.h"
#include "app/main_window.h"
#include "engine/engine_init.h"

namespace app {

void OnMainWindowCreated(HWND mainWindow) {
  DeployEngine();
  engine::InitEngine(false);
  StartMainView(mainWindow);
}

void OnMainWindowDestroying() {
  TearDownMainView();
  engine::ShutdownEngine();
}

int RunProgram(HINSTANCE instance) {
  ::OleInitialize(nullptr);
  ::SetCurrentDirectoryW(RunDirectory().c_str());
  AllocateMainView();
  HWND mainWindow = CreateMainWindow(instance);
  if (!mainWindow) return 0;
  OnMainWindowCreated(mainWindow);
  ::ShowWindow(mainWindow, SW_SHOW);
  ::UpdateWindow(mainWindow);
  RunMessageLoop(mainWindow);
  return 0;
}

}  // namespace app
