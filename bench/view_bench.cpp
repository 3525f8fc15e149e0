// A view operation against the engine call it forwards to, on the stand-in.
#include <windows.h>

#include "bench.h"
#include "engine/engine_api.h"
#include "view/browser_view.h"

namespace {

volatile int sink;

}  // namespace

int main() {
  const int repeat = 1000000;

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
  bench::Print("BrowserView::GetWidth", "a direct wkeGetWidth call",
               bench::Compare(repeat, [&] { sink = through->GetWidth(); }, [&] { sink = bare(engineView); }));

  object.SetView(nullptr);
  api::wkeDestroyWebView(engineView);
  api::wkeFinalize();
}
