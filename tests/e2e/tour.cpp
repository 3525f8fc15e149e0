// tour PROGRAM.exe FOLDER
//
// Shows the program on the demo site and saves what the screen shows of its
// window at each stop, as FOLDER/<stop>.bmp (32-bit, top-down): the home
// page, a search, a question, the input box a page opens, the menu. Then it
// closes the program. `make run` without a display and `make pictures` run it
// in a Wine desktop, which gives the window its frame.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/e2e/demo_site.h"
#include "tests/e2e/process_driver.h"

namespace {

namespace fs = std::filesystem;

const std::wstring kSuffix = L" by  Velmora  Quastrelin";
const std::wstring kSite = L" - 问答库查题";

// What a page needs after its title has come to be painted in full.
constexpr DWORD kSettleMs = 1500;

bool SaveBmp(const fs::path& path, RECT area) {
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
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  DWORD size = static_cast<DWORD>(width) * height * 4;
  BITMAPFILEHEADER file = {0x4D42, static_cast<DWORD>(sizeof file + sizeof info.bmiHeader + size), 0, 0,
                           static_cast<DWORD>(sizeof file + sizeof info.bmiHeader)};
  // Written under another name and moved into place, so a file that exists is complete.
  fs::path partial = path;
  partial += L".partial";
  bool written = false;
  if (FILE* out = _wfopen(partial.c_str(), L"wb")) {
    written = std::fwrite(&file, sizeof file, 1, out) == 1 &&
              std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
              std::fwrite(bits, size, 1, out) == 1;
    written = std::fclose(out) == 0 && written &&
              ::MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  ::SelectObject(memory, previous);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return written;
}

class Tour {
 public:
  Tour(const fs::path& exe, fs::path folder) : program_(exe), folder_(std::move(folder)) {}

  // The stops in order; false (with the reason on standard error) at the
  // first one that does not come.
  bool Run() {
    window_ = program_.WaitForWindow(L"qlookupMainWindow", nullptr, 30000);  // the first run writes node.dll first
    if (!window_) return Fail("the program's window did not open");
    if (!Reach(L"问答库查题") || !Save("home")) return false;
    demo::Search(window_, L"行星");
    if (!Reach(L"搜索：行星" + kSite) || !Save("search")) return false;
    demo::Activate(window_, demo::kContent);  // the first result
    if (!Reach(L"太阳系有几颗行星？" + kSite) || !Save("question")) return false;
    if (!Menu()) return false;
    demo::Activate(window_, demo::kFeaturesLink);
    if (!Reach(L"功能演示" + kSite)) return false;
    demo::Activate(window_, demo::kContent + demo::kPrompt);
    HWND prompt = program_.WaitForWindow(L"#32770", L"请输入：");
    if (!prompt) return Fail("the page's prompt opened no input box");
    ::Sleep(kSettleMs);
    bool saved = Save("dialog");
    ::PostMessageW(prompt, WM_COMMAND, IDCANCEL, 0);
    if (!saved || !Reach(L"功能演示：prompt 被取消" + kSite)) return false;
    e2e::PressKey(window_, VK_ESCAPE);
    return program_.WaitForExit() == 0 || Fail("the program did not end when Esc was pressed");
  }

 private:
  // The menu opened from the keyboard (F10, then Down), saved, and closed again.
  bool Menu() {
    ::PostMessageW(window_, WM_SYSCOMMAND, SC_KEYMENU, 0);
    e2e::PressKey(window_, VK_DOWN);
    HWND popup = program_.WaitForWindow(L"#32768", nullptr, 5000);
    if (!popup) return Fail("the menu did not open");
    ::Sleep(500);
    RECT area = WindowArea();
    RECT menu;
    ::GetWindowRect(popup, &menu);
    ::UnionRect(&area, &area, &menu);
    bool saved = SaveBmp(folder_ / L"menu.bmp", area) || Fail("could not save menu.bmp");
    e2e::PressKey(window_, VK_ESCAPE);  // the popup
    e2e::PressKey(window_, VK_ESCAPE);  // the menu bar
    for (int tries = 0; tries < 100 && ::IsWindowVisible(popup); ++tries) ::Sleep(50);
    return saved;
  }

  bool Reach(const std::wstring& title) {
    if (e2e::WaitForText(window_, title + kSuffix, 20000)) return true;
    std::fwprintf(stderr, L"the page \"%ls\" did not show; the caption reads \"%ls\"\n", title.c_str(),
                  e2e::WindowText(window_).c_str());
    return false;
  }

  RECT WindowArea() const {
    RECT area;
    ::GetWindowRect(window_, &area);
    return area;
  }

  bool Save(const char* stop) {
    ::Sleep(kSettleMs);
    fs::path path = folder_ / (std::string(stop) + ".bmp");
    return SaveBmp(path, WindowArea()) || Fail(("could not save " + path.string()).c_str());
  }

  static bool Fail(const char* why) {
    std::fprintf(stderr, "tour: %s\n", why);
    return false;
  }

  e2e::RunningProgram program_;
  fs::path folder_;
  HWND window_ = nullptr;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tour PROGRAM.exe FOLDER\n");
    return 2;
  }
  std::error_code ignored;
  fs::create_directories(argv[2], ignored);
  return Tour(argv[1], argv[2]).Run() ? 0 : 1;
}
