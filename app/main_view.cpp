#include "app/main_view.h"

#include <cstdlib>

#include "app/page_handlers.h"

namespace app {

view::BrowserView* mainView = nullptr;

namespace {

// The process-exit routine: runs after the message loop and on the fatal
// binding error's exit alike; it calls no engine function.
void ReleaseMainView() {
  mainView->ReleaseHook();
  delete mainView;
  mainView = nullptr;
}

}  // namespace

void AllocateMainView() {
  mainView = new view::BrowserView();
  std::atexit(ReleaseMainView);
}

void StartMainView(HWND mainWindow) {
  if (!mainView->Create(mainWindow, false)) return;
  mainView->SetNavigationToNewWindowEnable(false);
  mainView->SetNpapiPluginsEnabled(true);
  mainView->SetDeviceParameter("navigator.platform", "Linux");
  InstallPageHandlers();
  mainView->LoadURL(kHomeUrl);
}

// A window destroyed without a view object (none was allocated) has nothing
// to tear down.
void TearDownMainView() {
  if (mainView) mainView->Destroy();
}

}  // namespace app
