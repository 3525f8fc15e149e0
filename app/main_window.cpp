#include "app/main_window.h"

#include <algorithm>

#include "app/application.h"
#include "app/menu_commands.h"
#include "app/page_handlers.h"
#include "engine/engine_init.h"
#include "engine/text_for_windows.h"

namespace app {

namespace {

constexpr wchar_t kMainWindowClass[] = L"qlookupMainWindow";

// The window's font. The default procedure keeps none for a top-level window.
HFONT mainWindowFont = nullptr;

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFONT:
      mainWindowFont = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(mainWindowFont);
    case WM_GETMINMAXINFO: {
      // The system would cap the window at the screen's size plus its frame
      // (812 x 612 on an 800 x 600 screen); MainWindow keeps its own size,
      // reaching past the screen's edges on a smaller screen.
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      ::DefWindowProcW(window, message, wParam, lParam);
      info->ptMaxTrackSize.x = std::max<LONG>(info->ptMaxTrackSize.x, kMainWindowWidth);
      info->ptMaxTrackSize.y = std::max<LONG>(info->ptMaxTrackSize.y, kMainWindowHeight);
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == 0 && RunMenuCommand(LOWORD(wParam))) return 0;
      break;
    case WM_CLOSE:
      if (DeferCloseForPageDialogs(window)) return 0;
      break;
    case WM_DESTROY:
      OnMainWindowDestroying();
      ::PostQuitMessage(0);
      return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

POINT CentredPosition(int screenWidth, int screenHeight) {
  // On 1920 by 1080 this gives 512, 210; on 800 by 600 it gives -47, -29, so the edges hang off
  // evenly.
  return {(screenWidth - kMainWindowWidth) / 2, (screenHeight - kMainWindowHeight) / 2};
}

HWND CreateMainWindow(HINSTANCE instance) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // Windows takes a system colour in place of a brush as its index plus one, so that index 0 is
  // not mistaken for no brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kMainWindowClass;
  windowClass.hIcon = static_cast<HICON>(::LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
  windowClass.hIconSm = static_cast<HICON>(::LoadImageW(instance, L"DEFAULT_ICON", IMAGE_ICON,
                                                        ::GetSystemMetrics(SM_CXSMICON),
                                                        ::GetSystemMetrics(SM_CYSMICON), 0));
  ::RegisterClassExW(&windowClass);

  POINT origin = CentredPosition(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  // WS_VISIBLE is left out, so the window stays hidden until RunProgram has started the view. The
  // window owns the menu and destroys it with itself.
  HWND window = ::CreateWindowExW(WS_EX_APPWINDOW, kMainWindowClass, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                  origin.x, origin.y, kMainWindowWidth, kMainWindowHeight, nullptr, CreateMainMenu(),
                                  instance, nullptr);
  if (!window) return nullptr;
  ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(windowClass.hIcon));
  ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(windowClass.hIconSm));
  ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return window;
}

bool ApplyKeyRules(HWND mainWindow, const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  // The loop receives messages for all of the thread's windows; keys for windows outside
  // MainWindow keep their usual meaning.
  if (msg.hwnd != mainWindow && !::IsChild(mainWindow, msg.hwnd)) return false;
  bool ctrl = engine::KeyHeld(VK_CONTROL), shift = engine::KeyHeld(VK_SHIFT), alt = engine::KeyHeld(VK_MENU);
  switch (msg.wParam) {
    case VK_ESCAPE:
      if (ctrl || shift || alt) return false;
      ::SendMessageW(mainWindow, WM_CLOSE, 0, 0);
      return true;
    case VK_TAB:
      // Focus would move to the next (or, with Shift, the previous) child
      // control; MainWindow has none, so nothing else happens.
      return !ctrl && !alt;
  }
  return false;
}

void RunMessageLoop(HWND mainWindow) {
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on an error; "> 0" ends the loop on both.
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Skipping TranslateMessage as well means that a consumed key produces no WM_CHAR.
    if (ApplyKeyRules(mainWindow, msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace app
