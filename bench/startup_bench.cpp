// Start to the first painted page: the program, its home page a file on this
// machine, from CreateProcess until the screen shows the page's colour in its
// main window's client area; against the least window program that paints
// text on that colour (minimal_window.exe), started and watched the same way.
// Each start is a fresh process; the program's folder holds the engine it
// deployed at its first start, as it does after any first run.
#include <windows.h>

#include <string>

#include "bench.h"

namespace {

constexpr COLORREF kPageColour = RGB(0x20, 0x40, 0x60);

std::wstring Folder() {
  wchar_t self[MAX_PATH];
  DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring folder(self, length);
  folder.resize(folder.find_last_of(L'\\') + 1);
  return folder;
}

struct Search {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  if (processId != search->processId || !::IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// The colour the screen shows at a point of the window's client area.
COLORREF ClientPixel(HWND window, POINT point) {
  ::ClientToScreen(window, &point);
  HDC screen = ::GetDC(nullptr);
  COLORREF colour = ::GetPixel(screen, point.x, point.y);
  ::ReleaseDC(nullptr, screen);
  return colour;
}

// Starts the program and waits until its window shows the page colour; the
// process is ended after. False when that did not come within ten seconds.
bool StartUntilPainted(const std::wstring& program, const std::wstring& folder) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring commandLine = L"\"" + program + L"\"";
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process))
    return false;
  bool painted = false;
  const DWORD start = ::GetTickCount();
  Search search{process.dwProcessId, nullptr};
  while (!painted && ::GetTickCount() - start < 10000) {
    if (!search.found) ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    painted = search.found && ClientPixel(search.found, {60, 60}) == kPageColour;
    if (!painted) ::Sleep(1);
  }
  ::TerminateProcess(process.hProcess, 0);
  ::WaitForSingleObject(process.hProcess, 10000);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return painted;
}

}  // namespace

int main() {
  const std::wstring folder = Folder();
  const std::wstring program = folder + L"qlookup_startup_page.exe";
  const std::wstring minimal = folder + L"minimal_window.exe";
  bool shown = true;
  bench::Ratio ratio = bench::Compare(
      1, [&] { shown = StartUntilPainted(program, folder) && shown; },
      [&] { shown = StartUntilPainted(minimal, folder) && shown; }, 7);
  if (!shown) {
    std::printf("start to the first painted page: a page was not painted within ten seconds\n");
    return 1;
  }
  bench::Print("start to the first painted page", "the least window program that paints text", ratio);
}
