// CapturePage against a memcpy of the same number of pixel bytes: once with
// the engine's calls answered at once (what the view itself costs: the two
// allocations and the one pixel copy), once on a tall page in the stand-in
// (the engine's resize and paint included).
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench.h"
#include "engine/engine_api.h"
#include "view/browser_view.h"

namespace {

constexpr int kStubWidth = 1024;
constexpr int kStubHeight = 2048;

volatile int sink;

jsValue AnswerRunJS(wkeWebView, const utf8*) { return 0; }
int AnswerContentWidth(wkeWebView) { return kStubWidth; }
int AnswerContentHeight(wkeWebView) { return kStubHeight; }
void AnswerResize(wkeWebView, int, int) {}
void AnswerPaint(wkeWebView, void*, int) {}

// Points EngineApi rows at the answers above while it lives.
class AnsweredRows {
 public:
  AnsweredRows() {
    for (Answer& answer : answers_) std::swap(engine::engineApi[static_cast<int>(answer.row)].address, answer.address);
  }
  ~AnsweredRows() {
    for (Answer& answer : answers_) std::swap(engine::engineApi[static_cast<int>(answer.row)].address, answer.address);
  }

 private:
  struct Answer {
    engine::Row row;
    void* address;
  };
  Answer answers_[5] = {
      {engine::Row::wkeRunJS, reinterpret_cast<void*>(AnswerRunJS)},
      {engine::Row::wkeGetContentWidth, reinterpret_cast<void*>(AnswerContentWidth)},
      {engine::Row::wkeGetContentHeight, reinterpret_cast<void*>(AnswerContentHeight)},
      {engine::Row::wkeResize, reinterpret_cast<void*>(AnswerResize)},
      {engine::Row::wkePaint, reinterpret_cast<void*>(AnswerPaint)},
  };
};

// The best time of CapturePage on `object` against a memcpy of as many bytes
// as its image holds pixels.
void Compare(const char* measured, view::BrowserView& object, int repeat) {
  // Called through a pointer, so the operation is dispatched as a caller sees it.
  view::BrowserView* volatile through = &object;
  size_t bytes = size_t(through->CapturePage().length()) - 54;
  std::vector<unsigned char> source(bytes, 1), target(bytes);
  long long capture = BestTicks(repeat, [&] { sink = through->CapturePage().length(); });
  long long copy = BestTicks(repeat, [&] {
    std::memcpy(target.data(), source.data(), bytes);
    sink = target[bytes / 2];
  });
  PrintRatio(measured, "memcpy of the same pixel bytes", capture, copy);
}

// Dispatches messages until the view has loaded its page.
bool WaitForLoad(wkeWebView engineView) {
  DWORD start = GetTickCount();
  while (!api::wkeIsLoadingCompleted(engineView)) {
    if (GetTickCount() - start > 5000) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

}  // namespace

int main() {
  api::wkeInitialize();
  wkeWebView engineView = api::wkeCreateWebView();
  if (!engineView) return 1;
  view::BrowserView object;
  object.SetView(engineView);

  {
    AnsweredRows answered;
    Compare("CapturePage, engine answering at once", object, 20);
  }

  api::wkeResize(engineView, 800, 600);
  std::wstring page = L"<body style='margin:0'><div style='background:#3060c0;padding:40px'>top</div>";
  for (int i = 0; i < 120; ++i) page += L"<p>line of text on a page three windows tall</p>";
  api::wkeLoadHTMLW(engineView, (page + L"</body>").c_str());
  if (!WaitForLoad(engineView)) return 1;
  Compare("CapturePage on the stand-in", object, 5);

  object.SetView(nullptr);
  api::wkeDestroyWebView(engineView);
  api::wkeFinalize();
}
