// A top-level popup window of a test's own class: its client area is the whole
// window, placed where the test says on the screen.
#pragma once

#include <windows.h>

inline HWND MakeTestWindow(const wchar_t* className, WNDPROC procedure, int left, int top, int width, int height,
                           DWORD exStyle = 0, DWORD style = WS_POPUP) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = className;
  RegisterClassW(&windowClass);
  return CreateWindowExW(exStyle, className, L"host", style, left, top, width, height, nullptr, nullptr,
                         windowClass.hInstance, nullptr);
}
