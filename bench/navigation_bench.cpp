// What 1,000 navigations between two scripted pages leave behind in the
// stand-in, against what the first 10 left: committed private memory,
// kernel handles and GDI objects, each read from inside the process.
#include <windows.h>

#include <string>

#include "bench.h"
#include "engine/engine_api.h"
#include "tests/support/process_figures.h"

namespace {

int loadsFinished = 0;

void Show(wkeWebView view, const wchar_t* page) {
  const int before = loadsFinished;
  api::wkeLoadHTMLW(view, page);
  while (loadsFinished == before) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
  }
  api::wkeRepaintIfNeeded(view);
}

}  // namespace

int main() {
  api::wkeInitialize();
  wkeWebView view = api::wkeCreateWebView();
  if (!view) return 1;
  api::wkeResize(view, 640, 480);
  api::wkeOnLoadingFinish(view, [](wkeWebView, void*, wkeString, int, wkeString) { ++loadsFinished; }, nullptr);
  const wchar_t* pages[] = {
      L"<title>one</title><script>var list = []; for (var i = 0; i < 50; i++) list.push({n: i});</script><p>one</p>",
      L"<title>two</title><p id=p>two</p><script>document.getElementById('p').innerHTML += '<b>!</b>';</script>",
  };
  for (int i = 0; i < 10; ++i) Show(view, pages[i % 2]);
  const support::ProcessFigures start = support::ReadProcessFigures();
  for (int i = 0; i < 1000; ++i) Show(view, pages[i % 2]);
  const support::ProcessFigures end = support::ReadProcessFigures();
  bench::PrintCount("private memory after 1,000 navigations", "after the first 10", double(end.committedPrivate),
                    double(start.committedPrivate));
  bench::PrintCount("handles after 1,000 navigations", "after the first 10", end.handles, start.handles);
  bench::PrintCount("GDI objects after 1,000 navigations", "after the first 10", end.gdiObjects, start.gdiObjects);
  api::wkeDestroyWebView(view);
  api::wkeFinalize();
}
