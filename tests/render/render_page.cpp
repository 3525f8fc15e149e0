// render_page URL OUT.bmp [WIDTH [HEIGHT]]
//
// Renders a page through the engine library beside the program (node.dll)
// into a 32-bit top-down BMP: the view is WIDTH wide (880 by default) and
// HEIGHT high (600 by default; 0 makes it as high as the page's content), and
// the picture is taken once the page has finished loading and has settled.
// A local path is loaded as a file: URL. Exit code 0 when the picture was
// written.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine_api.h"
#include "view/bmp_headers.h"

namespace {

bool finished = false;

void OnLoadingFinish(wkeWebView, void*, wkeString, int, wkeString) { finished = true; }

// Dispatches messages for about ms milliseconds, or until done holds.
template <class Done>
void Pump(DWORD ms, Done done) {
  DWORD start = GetTickCount();
  while (!done() && GetTickCount() - start < ms) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

bool SaveBmp(const char* path, const std::vector<uint32_t>& pixels, int width, int height) {
  std::optional<view::BmpHeaders> headers = view::MakeBmpHeaders(width, height);
  if (!headers) return false;
  FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  bool written = std::fwrite(headers->bytes.data(), headers->bytes.size(), 1, out) == 1 &&
                 std::fwrite(pixels.data(), pixels.size() * 4, 1, out) == 1;
  return std::fclose(out) == 0 && written;
}

std::wstring WideOf(const char* text) {
  int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(size_t(size > 0 ? size - 1 : 0), L'\0');
  if (size > 1) MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
  return wide;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: render_page URL OUT.bmp [WIDTH [HEIGHT]]\n");
    return 2;
  }
  int width = argc > 3 ? std::atoi(argv[3]) : 880;
  int height = argc > 4 ? std::atoi(argv[4]) : 600;
  bool fullPage = height == 0;
  if (width <= 0 || height < 0) return 2;

  api::wkeInitialize();
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"RenderPageHost";
  RegisterClassW(&windowClass);
  HWND host = CreateWindowExW(0, L"RenderPageHost", L"render", WS_POPUP, 0, 0, width, fullPage ? 600 : height,
                              nullptr, nullptr, windowClass.hInstance, nullptr);
  wkeWebView view = api::wkeCreateWebView();
  api::wkeSetHandle(view, host);
  api::wkeResize(view, width, fullPage ? 600 : height);
  api::wkeOnLoadingFinish(view, &OnLoadingFinish, nullptr);

  std::wstring target = WideOf(argv[1]);
  if (target.find(L"://") == std::wstring::npos) {
    wchar_t full[MAX_PATH];
    GetFullPathNameW(target.c_str(), MAX_PATH, full, nullptr);
    api::wkeLoadFileW(view, full);
  } else {
    api::wkeLoadURLW(view, target.c_str());
  }
  Pump(20000, [] { return finished; });
  Pump(1500, [] { return false; });  // style sheets, images and timers settle
  if (fullPage) {
    height = api::wkeGetContentHeight(view);
    if (height <= 0) height = 1;
    api::wkeResize(view, width, height);
    Pump(300, [] { return false; });
  }
  api::wkeRepaintIfNeeded(view);
  std::vector<uint32_t> pixels(size_t(width) * height);
  api::wkePaint(view, pixels.data(), 0);
  bool saved = SaveBmp(argv[2], pixels, width, height);
  api::wkeDestroyWebView(view);
  DestroyWindow(host);
  api::wkeFinalize();
  return saved && finished ? 0 : 1;
}
