// screenshot [--wait-for CLASS] [--delay MS] [--close] OUT.bmp
//
// Saves what the screen shows of a window (the whole screen without
// --wait-for) as a 32-bit BMP, optionally after waiting for the window to
// appear and for its page to settle, and closes the window afterwards.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool SaveBmp(const char* path, HDC source, RECT area) {
  int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC memory = ::CreateCompatibleDC(source);
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, source, area.left, area.top, SRCCOPY);
  DWORD size = static_cast<DWORD>(width) * height * 4;
  BITMAPFILEHEADER file = {0x4D42, static_cast<DWORD>(sizeof file + sizeof info.bmiHeader + size), 0, 0,
                           static_cast<DWORD>(sizeof file + sizeof info.bmiHeader)};
  // Written under another name and moved into place, so a file that exists is complete.
  std::string partial = std::string(path) + ".partial";
  bool written = false;
  if (FILE* out = std::fopen(partial.c_str(), "wb")) {
    written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
              std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
              std::fwrite(bits, size, 1, out) == 1;
    written = std::fclose(out) == 0 && written &&
              ::MoveFileExA(partial.c_str(), path, MOVEFILE_REPLACE_EXISTING);
  }
  ::SelectObject(memory, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  const char* className = nullptr;
  const char* out = nullptr;
  int delay = 0;
  bool close = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--wait-for") && i + 1 < argc) className = argv[++i];
    else if (!std::strcmp(argv[i], "--delay") && i + 1 < argc) delay = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--close")) close = true;
    else out = argv[i];
  }
  if (!out) {
    std::fprintf(stderr, "usage: screenshot [--wait-for CLASS] [--delay MS] [--close] OUT.bmp\n");
    return 2;
  }
  HWND window = nullptr;
  if (className) {
    for (int tries = 0; tries < 200 && !window; ++tries, ::Sleep(50)) window = ::FindWindowA(className, nullptr);
    if (!window) {
      std::fprintf(stderr, "no window of class %s appeared\n", className);
      return 1;
    }
  }
  ::Sleep(delay);
  RECT area;
  if (window) ::GetWindowRect(window, &area);
  else area = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  HDC screen = ::GetDC(nullptr);
  bool saved = SaveBmp(out, screen, area);
  ::ReleaseDC(nullptr, screen);
  if (window && close) ::PostMessageW(window, WM_CLOSE, 0, 0);
  if (!saved) std::fprintf(stderr, "could not save %s\n", out);
  return saved ? 0 : 1;
}
