/* The least window program that paints text, from the same toolchain: the
   measure of the program's size (size_bench) and of its start to the first
   painted page (startup_bench), which looks for the page colour its client
   area is cleared with. */
#include <windows.h>

static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    TextOutW(dc, 8, 8, L"text", 4);
    EndPaint(window, &paint);
    return 0;
  }
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command, int show) {
  WNDCLASSW windowClass = {0};
  MSG message;
  (void)previous;
  (void)command;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = CreateSolidBrush(RGB(0x20, 0x40, 0x60));
  windowClass.lpszClassName = L"MinimalWindow";
  RegisterClassW(&windowClass);
  ShowWindow(CreateWindowExW(0, L"MinimalWindow", L"minimal", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 400,
                             300, NULL, NULL, instance, NULL),
             show);
  while (GetMessageW(&message, NULL, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
