// Soaks of the program seen from outside: a page that changes its title
// again and again and then asks for new windows again and again. Throughout,
// the program answers within a moment and shows one window; at the end it
// shows the last opened page and closes normally. The counts are the test
// server's (1,000 titles and 100 opens; ten times that under `make soak`).
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include "tests/e2e/process_driver.h"

namespace {

struct WindowCount {
  DWORD processId;
  int visible = 0;
};

BOOL CALLBACK CountWindow(HWND window, LPARAM param) {
  auto* count = reinterpret_cast<WindowCount*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == count->processId && ::IsWindowVisible(window)) ++count->visible;
  return TRUE;
}

int VisibleWindows(DWORD processId) {
  WindowCount count{processId};
  ::EnumWindows(CountWindow, reinterpret_cast<LPARAM>(&count));
  return count.visible;
}

TEST(Soak, ManyTitlesAndWindowOpensKeepTheProgramResponsiveWithOneWindow) {
  e2e::RunningProgram program(e2e::MakeRunFolder("SoakTitles", e2e::BuiltSoakSiteProgram()) /
                              "qlookup_soak_site.exe");
  HWND window = program.WaitForMainWindow();
  ASSERT_NE(window, nullptr);
  const std::wstring done = L"opened by  Velmora  Quastrelin";
  DWORD start = ::GetTickCount(), slowest = 0;
  int mostWindows = 0;
  // Polled at least once: a fast run may have finished before the first look.
  do {
    DWORD asked = ::GetTickCount();
    DWORD_PTR answer = 0;
    ASSERT_TRUE(::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer))
        << "the program did not answer within 5 s";
    slowest = std::max(slowest, ::GetTickCount() - asked);
    mostWindows = std::max(mostWindows, VisibleWindows(program.ProcessId()));
    ::Sleep(50);
  } while (e2e::WindowText(window) != done && ::GetTickCount() - start < 120000);
  EXPECT_EQ(e2e::WindowText(window), done);
  EXPECT_EQ(mostWindows, 1) << "new-window requests are shown in the one view";
  EXPECT_EQ(VisibleWindows(program.ProcessId()), 1);
  std::printf("soak page shown in %lu ms; the slowest answer took %lu ms\n", ::GetTickCount() - start, slowest);
  e2e::PressKey(window, VK_ESCAPE);
  EXPECT_EQ(program.WaitForExit(), 0u);
}

}  // namespace
