// Drives qlookup.exe from outside, as a user would: starts it in a folder of
// its own, finds its windows, reads them, presses keys and buttons, and waits
// for its exit code.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/owned.h"
#include "tests/support/clipboard.h"

namespace e2e {

std::filesystem::path BuiltProgram();  // build/bin/qlookup.exe
// The program built with its HomeUrl on the loopback test server's home page.
std::filesystem::path BuiltTestSiteProgram();
// The program built with its HomeUrl on the test server's title-and-window soak.
std::filesystem::path BuiltSoakSiteProgram();
// The program built with its HomeUrl on the demo site's port for the tests.
std::filesystem::path BuiltDemoSiteProgram();

// A fresh folder under the build tree holding a copy of the program.
std::filesystem::path MakeRunFolder(const std::filesystem::path& name,
                                    const std::filesystem::path& program = BuiltProgram());

std::filesystem::path BuiltEngine();   // the engine library the program embeds
std::filesystem::path FixtureLibrary(const std::string& name);

std::string ReadFile(const std::filesystem::path& path);

// How long the waits below give the program by default. A first start under
// Wine on a loaded machine can take many seconds; a wait that succeeds ends
// as soon as it can, so only a failing test waits this long.
constexpr DWORD kPatience = 30000;

class RunningProgram {
 public:
  explicit RunningProgram(const std::filesystem::path& exe);
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();  // ends the process if it is still running

  // A visible top-level window of the process with this class (or caption),
  // waiting up to the timeout; null when none shows.
  HWND WaitForWindow(const wchar_t* className, const wchar_t* caption, DWORD timeoutMs = kPatience) const;
  HWND WaitForMainWindow() const { return WaitForWindow(L"qlookupMainWindow", nullptr); }
  HWND WaitForErrorBox() const { return WaitForWindow(L"#32770", nullptr); }

  // The exit code, or STILL_ACTIVE when it has not ended within the timeout.
  DWORD WaitForExit(DWORD timeoutMs = kPatience) const;

  DWORD ProcessId() const { return processId_; }

 private:
  using Handle = engine::Owned<HANDLE, ::CloseHandle>;
  DWORD processId_ = 0;
  Handle process_;
  Handle thread_;
};

std::wstring WindowText(HWND window);
// The text of a message box (its static text control).
std::wstring MessageBoxText(HWND box);
void PressOk(HWND box);

// Waits until the window's text is `text`; false when it is not by the timeout.
bool WaitForText(HWND window, const std::wstring& text, DWORD timeoutMs = kPatience);

// Waits until the window has been destroyed; false when it still exists.
bool WaitForGone(HWND window, DWORD timeoutMs = kPatience);

// The screen's pixels over the top-left width x height of the window's client
// area, row by row.
std::vector<COLORREF> ClientPixels(HWND window, int width, int height);

// Types the text into the window, one character message per UTF-16 unit.
void TypeText(HWND window, const std::wstring& text);

// A left click at a point of the window's client area.
void Click(HWND window, int x, int y);

// A right click at a point of the window's client area.
void RightClick(HWND window, int x, int y);

// Chooses the menu command with this identifier, as a click on its item does.
void ChooseMenuCommand(HWND window, UINT id);

// The system clipboard's text, as any program reads and writes it.
using ::ClipboardText;
using ::PutOnClipboard;

// Presses a key in the window, holding the given modifier key (0, VK_SHIFT,
// VK_CONTROL, ...); with a modifier it goes through the real input path.
void PressKey(HWND window, WORD key, WORD modifier = 0);
// Presses a key through the real input path, so that it comes after the
// keys pressed with a modifier before it.
void PressKeyInOrder(HWND window, WORD key);

}  // namespace e2e
