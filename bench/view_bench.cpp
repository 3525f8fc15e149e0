// A view operation against the engine call it forwards to, on the stand-in.
#include <windows.h>

#include <cstdint>

#include "bench.h"
#include "engine/engine_api.h"
#include "view/browser_view.h"

namespace {

volatile int sink;

}  // namespace

int main() {
  const int repeat = 2000000;

  api::wkeInitialize();
  wkeWebView engineView = api::wkeCreateWebView();
  if (!engineView) return 1;
  api::wkeResize(engineView, 200, 100);
  view::BrowserView object;
  object.SetView(engineView);
  // Called through a pointer, so the operation is dispatched as a caller sees it.
  view::BrowserView* volatile through = &object;

  using GetWidth = int (*)(wkeWebView);
  GetWidth volatile bare = reinterpret_cast<GetWidth>(engine::RowAddress(engine::Row::wkeGetWidth));
  long long viaView = BestTicks(repeat, [&] { sink = through->GetWidth(); });
  long long viaRow = BestTicks(repeat, [&] { sink = api::wkeGetWidth(engineView); });
  long long bareCall = BestTicks(repeat, [&] { sink = bare(engineView); });
  PrintRatio("BrowserView::GetWidth", "wkeGetWidth through EngineApi", viaView, viaRow);
  PrintRatio("BrowserView::GetWidth", "a direct wkeGetWidth call", viaView, bareCall);

  object.SetView(nullptr);
  api::wkeDestroyWebView(engineView);
  api::wkeFinalize();
}
