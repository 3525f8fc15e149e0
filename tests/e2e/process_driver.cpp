/*
 * Runs a copy of the program as a separate process and works its windows from the test's side
 * through window messages, synthesized input and screen pixels. Window searches are tied to the
 * started process's id, while its process handle tells when it ends. Clicks, menu commands and
 * plain keys are posted and return before the program has handled them, so a test follows them
 * with one of the polling waits. Those waits read text by message with a time limit, which keeps a
 * hung program from blocking the test for good.
 */
#include "tests/e2e/process_driver.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

namespace {

fs::path BinDirectory() {
  wchar_t path[MAX_PATH];
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return fs::path(std::wstring(path, length)).parent_path();
}

// Carries the wanted values into the EnumWindows callback and the match back out; a null class
// name or caption matches any window.
struct Search {
  DWORD pid;
  const wchar_t* className;
  const wchar_t* caption;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  // The process test comes first, so only this program's visible windows are ever asked for their
  // text, which can block until its time limit.
  if (pid != search->pid || !::IsWindowVisible(window)) return TRUE;
  wchar_t className[64];
  ::GetClassNameW(window, className, 64);
  if (search->className && wcscmp(className, search->className) != 0) return TRUE;
  if (search->caption && WindowText(window) != search->caption) return TRUE;
  search->found = window;
  // FALSE ends the enumeration at the first match.
  return FALSE;
}

void SendKey(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  ::SendInput(1, &input, sizeof input);
}

}  // namespace

fs::path BuiltProgram() { return BinDirectory() / "qlookup.exe"; }
fs::path BuiltTestSiteProgram() { return BinDirectory() / "qlookup_test_site.exe"; }
fs::path BuiltSoakSiteProgram() { return BinDirectory() / "qlookup_soak_site.exe"; }
fs::path BuiltDemoSiteProgram() { return BinDirectory() / "qlookup_demo_site.exe"; }
fs::path BuiltEngine() { return fs::path("Z:" QLOOKUP_ENGINE_IMAGE); }
fs::path FixtureLibrary(const std::string& name) { return BinDirectory() / "e2e-fixtures" / (name + ".dll"); }

// Clearing comes before copying because copy_file throws when the target exists. A failed removal
// is ignored here, but a program file left behind by it still surfaces as that exception.
fs::path MakeRunFolder(const fs::path& name, const fs::path& program) {
  fs::path folder = BinDirectory().parent_path() / "e2e-runs" / name;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  fs::copy_file(program, folder / program.filename());
  return folder;
}

// A file that cannot be opened reads as an empty string, like an empty file; binary mode keeps
// line ends as they are.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

RunningProgram::RunningProgram(const fs::path& exe) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  // CreateProcessW may write into its command line, hence a mutable string; the quotes keep a path
  // with spaces one argument.
  std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
  std::wstring folder = exe.parent_path().wstring();
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(exe.wstring().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &info))
    throw std::runtime_error("cannot start the program");
  processId_ = info.dwProcessId;
  process_.reset(info.hProcess);
  thread_.reset(info.hThread);
}

RunningProgram::~RunningProgram() {
  // A zero timeout only polls. TerminateProcess returns before the process is gone, hence the wait
  // after it.
  if (WaitForExit(0) == STILL_ACTIVE) {
    ::TerminateProcess(process_.get(), 1);
    ::WaitForSingleObject(process_.get(), 5000);
  }
}

HWND RunningProgram::WaitForWindow(const wchar_t* className, const wchar_t* caption, DWORD timeoutMs) const {
  // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
  DWORD start = ::GetTickCount();
  do {
    Search search{processId_, className, caption, nullptr};
    ::EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    // Doubles as the pause between searches and ends the wait early once the process has exited.
    if (::WaitForSingleObject(process_.get(), 50) == WAIT_OBJECT_0) return nullptr;
  } while (::GetTickCount() - start < timeoutMs);
  return nullptr;
}

DWORD RunningProgram::WaitForExit(DWORD timeoutMs) const {
  ::WaitForSingleObject(process_.get(), timeoutMs);
  DWORD code = STILL_ACTIVE;
  ::GetExitCodeProcess(process_.get(), &code);
  return code;
}

std::wstring WindowText(HWND window) {
  // Asked of the window itself: GetWindowText sees no control text of another process.
  DWORD_PTR length = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
  // WM_GETTEXT counts the terminator in the buffer size but not in its result: two characters need
  // a buffer of 3 and return 2, so the resize drops the terminator.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                        2000, &copied);
  text.resize(copied);
  return text;
}

std::wstring MessageBoxText(HWND box) {
  // A message box shows its text in the static control with id 0xFFFF.
  HWND label = ::GetDlgItem(box, 0xFFFF);
  return label ? WindowText(label) : std::wstring();
}

void PressOk(HWND box) { ::PostMessageW(box, WM_COMMAND, IDOK, 0); }

bool WaitForText(HWND window, const std::wstring& text, DWORD timeoutMs) {
  DWORD start = ::GetTickCount();
  do {
    if (WindowText(window) == text) return true;
    ::Sleep(20);
  } while (::GetTickCount() - start < timeoutMs);
  // One last look, since the text may have changed during the final sleep.
  return WindowText(window) == text;
}

bool WaitForGone(HWND window, DWORD timeoutMs) {
  DWORD start = ::GetTickCount();
  while (::IsWindow(window)) {
    if (::GetTickCount() - start >= timeoutMs) return false;
    ::Sleep(20);
  }
  return true;
}

// Copies from the screen, so a window covering the area is what gets read. Pixel (x, y) lands at
// index y * width + x: (5, 2) at width 200 is 405.
std::vector<COLORREF> ClientPixels(HWND window, int width, int height) {
  POINT origin{0, 0};
  ::ClientToScreen(window, &origin);
  engine::WindowDC<::GetDC, ::ReleaseDC> screen(nullptr);
  engine::Owned<HDC, ::DeleteDC> memory(::CreateCompatibleDC(screen.get()));
  engine::Owned<HBITMAP, ::DeleteObject> bitmap(::CreateCompatibleBitmap(screen.get(), width, height));
  // Declared last and so destroyed first, before the bitmap and the memory context it uses.
  engine::Selection<::SelectObject> selected(memory.get(), bitmap.get());
  ::BitBlt(memory.get(), 0, 0, width, height, screen.get(), origin.x, origin.y, SRCCOPY);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(::GetPixel(memory.get(), x, y));
  return pixels;
}

void TypeText(HWND window, const std::wstring& text) {
  for (wchar_t unit : text) ::PostMessageW(window, WM_CHAR, unit, 1);
}

void Click(HWND window, int x, int y) {
  LPARAM point = MAKELPARAM(x, y);
  ::PostMessageW(window, WM_MOUSEMOVE, 0, point);
  ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
  ::PostMessageW(window, WM_LBUTTONUP, 0, point);
}

void RightClick(HWND window, int x, int y) {
  LPARAM point = MAKELPARAM(x, y);
  ::PostMessageW(window, WM_MOUSEMOVE, 0, point);
  ::PostMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, point);
  ::PostMessageW(window, WM_RBUTTONUP, 0, point);
}

void ChooseMenuCommand(HWND window, UINT id) { ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

void PressKey(HWND window, WORD key, WORD modifier) {
  if (!modifier) {
    // A plain key needs no keyboard state: post it, whatever has the focus.
    ::PostMessageW(window, WM_KEYDOWN, key, 1);
    ::PostMessageW(window, WM_KEYUP, key, 0xC0000001);
    return;
  }
  // A held modifier is seen through the keyboard state: the real input path.
  ::SetForegroundWindow(window);
  // The modifier goes down first and up last, so the key's press and release both happen while it
  // is held.
  SendKey(modifier, false);
  SendKey(key, false);
  SendKey(key, true);
  SendKey(modifier, true);
}

// Posted messages can overtake pending keyboard input, so a key posted by PressKey could arrive
// before an earlier modified one; SendInput keeps them in order.
void PressKeyInOrder(HWND window, WORD key) {
  ::SetForegroundWindow(window);
  SendKey(key, false);
  SendKey(key, true);
}

}  // namespace e2e
