// CapturePage against a fresh allocation and one copy of as many bytes as its
// image holds (CapturePage must hand back new memory): with the engine's
// calls answered at once and its paint one copy of its pixels, the least any
// engine does to hand them over, so the engine's own painting is left out.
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
// The engine's pixels, copied out once by its paint.
std::vector<unsigned char> enginePixels(size_t(kStubWidth) * kStubHeight * 4, 1);
void AnswerPaint(wkeWebView, void* bits, int) { std::memcpy(bits, enginePixels.data(), enginePixels.size()); }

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

// CapturePage on `object` against a fresh allocation and copy of its image's bytes.
void Compare(const char* measured, view::BrowserView& object, int repeat) {
  // Called through a pointer, so the operation is dispatched as a caller sees it.
  view::BrowserView* volatile through = &object;
  size_t bytes = size_t(through->CapturePage().length());
  HANDLE heap = ::GetProcessHeap();
  bench::Print(measured, "a fresh allocation and one copy of as many bytes",
               bench::Compare(
                   repeat, [&] { sink = through->CapturePage().length(); },
                   [&] {
                     auto* copy = static_cast<unsigned char*>(::HeapAlloc(heap, 0, bytes));
                     std::memcpy(copy, enginePixels.data(), enginePixels.size());
                     sink = copy[bytes / 2];
                     ::HeapFree(heap, 0, copy);
                   }));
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
    Compare("CapturePage, the engine's paint one copy", object, 20);
  }

  object.SetView(nullptr);
  api::wkeDestroyWebView(engineView);
  api::wkeFinalize();
}
