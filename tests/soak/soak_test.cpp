// Soaks of the whole program in this process: the application's own start-up
// on a real MainWindow over the stand-in engine, then many navigations and
// many OnBtnClick calls, with what the process holds read at the start and at
// the end. A short run is part of every test run; `make soak` runs the full
// counts (QLOOKUP_SOAK=full).
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/main_view.h"
#include "app/main_window.h"
#include "app/menu_commands.h"
#include "app/page_handlers.h"
#include "tests/support/process_figures.h"

namespace {

bool FullSoak() {
  const char* soak = std::getenv("QLOOKUP_SOAK");
  return soak && std::string(soak) == "full";
}

std::string ServerUrl(const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(QLOOKUP_TEST_PORT) + path;
}

std::wstring Caption(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

// Dispatches messages until done() holds or the time is up; returns done().
template <class Done>
bool PumpUntil(Done done, DWORD limitMs = 10000) {
  DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > limitMs) return false;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    if (!done()) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

const std::wstring kSuffix = L" by  Velmora  Quastrelin";

// The program as RunProgram starts it, without its message loop: the test
// pumps messages itself.
class Program : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::OleInitialize(nullptr);
    app::AllocateMainView();
    window = app::CreateMainWindow(::GetModuleHandleW(nullptr));
    ASSERT_NE(window, nullptr);
    app::OnMainWindowCreated(window);
    ::ShowWindow(window, SW_SHOW);
    ASSERT_TRUE(PumpUntil([] { return Caption(window) == L"首页" + kSuffix; })) << "the home page did not show";
  }
  static void TearDownTestSuite() {
    if (window) ::DestroyWindow(window);
    window = nullptr;
  }

  // Navigates and waits for the page's caption.
  static bool GoTo(void (*navigate)(), const std::wstring& caption) {
    navigate();
    return PumpUntil([&] { return Caption(window) == caption; });
  }

  static HWND window;
};

HWND Program::window = nullptr;

void GoToSoakPage() { app::mainView->LoadURL(ServerUrl("/page/soak-page").c_str()); }

// A figure may grow by a small fixed allowance over the whole soak, never
// with the number of rounds.
constexpr uint64_t kMemoryAllowance = 1 << 20;
constexpr uint64_t kAddressSpaceAllowance = 4 << 20;
constexpr int kHandleAllowance = 2;
constexpr int kGdiAllowance = 2;

void ExpectFlat(const support::ProcessFigures& start, const support::ProcessFigures& end) {
  EXPECT_LE(end.committedPrivate, start.committedPrivate + kMemoryAllowance);
  EXPECT_LE(end.addressSpace, start.addressSpace + kAddressSpaceAllowance);
  EXPECT_LE(end.handles, start.handles + kHandleAllowance);
  EXPECT_LE(end.gdiObjects, start.gdiObjects + kGdiAllowance);
}

// Between the built-in start page (it has a script) and a scripted page of
// the site, as the menu's "转到首页" and a link would go.
TEST_F(Program, NavigationsLeaveMemoryHandlesAndGdiObjectsFlat) {
  const int navigations = FullSoak() ? 1000 : 200;
  auto round = [] {
    return GoTo(app::OnGoHome, kSuffix) && GoTo(GoToSoakPage, L"soak" + kSuffix);
  };
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(round());  // the first ten make what the program keeps
  PumpUntil([] { return false; }, 200);
  const support::ProcessFigures start = support::ReadProcessFigures();
  for (int i = 0; i < navigations / 2; ++i) ASSERT_TRUE(round()) << "navigation " << 2 * i;
  PumpUntil([] { return false; }, 200);
  const support::ProcessFigures end = support::ReadProcessFigures();
  std::printf("after 10 navigations:   %s\nafter %4d more:        %s\n", start.Describe().c_str(), navigations,
              end.Describe().c_str());
  ExpectFlat(start, end);
}

// OnBtnClick reads the whole page back (about 100 KB of markup) and lets the
// value go; calls come in batches from the page's scripts, as a page's
// button handlers would make them.
TEST_F(Program, OnBtnClickCallsLeaveMemoryFlat) {
  const int calls = FullSoak() ? 10000 : 1000;
  const int batch = 100;
  ASSERT_TRUE(GoTo([] { app::mainView->LoadURL(ServerUrl("/page/soak-click").c_str()); }, L"click" + kSuffix));
  auto clicks = [&](int count) {
    for (int i = 0; i < count / batch; ++i) {
      app::mainView->RunJS(("for (var i = 0; i < " + std::to_string(batch) + "; i++) OnBtnClick();").c_str());
      PumpUntil([] { return false; }, 0);
    }
  };
  clicks(batch);
  PumpUntil([] { return false; }, 200);
  const support::ProcessFigures start = support::ReadProcessFigures();
  clicks(calls);
  PumpUntil([] { return false; }, 200);
  const support::ProcessFigures end = support::ReadProcessFigures();
  std::printf("after %d calls:        %s\nafter %5d more:       %s\n", batch, start.Describe().c_str(), calls,
              end.Describe().c_str());
  ExpectFlat(start, end);
  // The page is still the one it was, and its scripts still run.
  app::mainView->RunJS("document.title = 'clicked';");
  EXPECT_TRUE(PumpUntil([] { return Caption(window) == L"clicked" + kSuffix; }));
}

}  // namespace
