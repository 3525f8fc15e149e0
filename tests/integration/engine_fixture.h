// What the integration tests share: a real host window under Xvfb, one
// engine view attached to it, a bounded message pump, and recorders for the
// engine's callbacks.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine_api.h"
#include "engine/owned.h"
#include "view/bmp_headers.h"

namespace integration {

// Gives each test a host window with one engine view attached, and takes both down afterwards.
// Loads finish while messages are dispatched: the engine's callbacks add to vectors in the
// fixture, and the waiting helpers pump until a condition on them holds or time runs out. The
// callbacks hold a pointer to the fixture, so the view must be destroyed before it is. The input
// helpers call the engine directly and do not go through the window's message queue.
inline std::string ServerUrl(const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(QLOOKUP_TEST_PORT) + path;
}

// Widens byte by byte, which is right for ASCII alone.
inline std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }
// The engine's own texts are UTF-8 (a test's narrow literals are code page 936).
inline std::wstring FromUtf8(const std::string& utf8) {
  // UTF-16 never needs more units than UTF-8 has bytes, so this length is enough. The resize then
  // trims it to what was written: a three-byte ideograph becomes one unit, and empty input stays
  // empty.
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), int(wide.size())));
  return wide;
}

// Dispatches messages until done() holds or 5 seconds have passed; returns done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 5000) {
  // The condition is tested before the time, so one that already holds returns at once and
  // dispatches nothing. The unsigned difference stays right when the tick counter wraps.
  DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > limitMs) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Sleeps until a message arrives but no longer than 10 ms, so a change that comes without a
    // message is noticed too.
    if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// Dispatches what is queued now (posted work, paints) and returns.
inline void PumpPending() {
  // The condition never holds, so this call takes a little over 100 ms even with an empty queue.
  PumpUntil([] { return false; }, 100);
}

struct LoadFinish {
  std::string url;
  int result;
  std::string reason;
};

// Null gives an empty string, and each unit outside ASCII becomes one '?', so a surrogate pair
// gives two. Titles and addresses read this way can be compared exactly only in ASCII.
inline std::string Narrow(const wchar_t* text) {
  std::string out;
  if (text)
    for (; *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

class EngineTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 320;

  void SetUp() override {
    if (!api::wkeIsInitialize()) api::wkeInitialize();
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"IntegrationHost";
    // From the second test on the class exists already and this call fails. The result is not
    // checked, as the class registered first serves all.
    RegisterClassW(&windowClass);
    host = CreateWindowExW(0, L"IntegrationHost", L"host", WS_POPUP, 0, 0, kWidth, kHeight, nullptr,
                           nullptr, windowClass.hInstance, nullptr);
    view = api::wkeCreateWebView();
    ASSERT_NE(view, nullptr);
    api::wkeSetHandle(view, host);
    api::wkeResize(view, kWidth, kHeight);
    api::wkeOnLoadingFinish(view, &OnLoadingFinish, this);
    api::wkeOnTitleChanged(view, &OnTitleChanged, this);
    api::wkeOnURLChanged(view, &OnUrlChanged, this);
  }

  void TearDown() override {
    // The view goes before the window it is attached to, and the pump then clears what both left
    // queued. The view is null if SetUp stopped early.
    if (view) api::wkeDestroyWebView(view);
    DestroyWindow(host);
    PumpPending();
  }

  // Loads and waits for the loading-finish callback.
  bool WaitForLoad() {
    // Counts the finishes after the load call has returned, so it relies on the callback coming
    // from the pump and not from within that call.
    size_t before = finishes.size();
    return PumpUntil([&] { return finishes.size() > before; });
  }
  bool LoadHtml(const std::wstring& html) {
    api::wkeLoadHTMLW(view, html.c_str());
    return WaitForLoad();
  }
  bool LoadUrl(const std::string& url) {
    api::wkeLoadURLW(view, Wide(url).c_str());
    return WaitForLoad();
  }

  std::string Url() { return api::wkeGetURL(view) ? api::wkeGetURL(view) : ""; }
  std::string Title() { return Narrow(api::wkeGetTitleW(view)); }

  // Screen pixels of the view through wkePaint, BGRA rows.
  std::vector<uint32_t> Snapshot() {
    std::vector<uint32_t> pixels(size_t(api::wkeGetWidth(view)) * api::wkeGetHeight(view));
    if (!pixels.empty()) api::wkePaint(view, pixels.data(), 0);
    return pixels;
  }

  // Writes the view as a BMP under build/ (beside bin/) for a person to look at.
  void SaveBmp(const char* name) {
    std::vector<uint32_t> pixels = Snapshot();
    int w = api::wkeGetWidth(view), h = api::wkeGetHeight(view);
    std::optional<view::BmpHeaders> headers = view::MakeBmpHeaders(w, h);
    if (!headers) return;
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring target(path);
    // Cuts off the program's name, then its folder but not the backslash: C:\build\bin\tests.exe
    // becomes C:\build\.
    target.resize(target.find_last_of(L'\\'));
    target.resize(target.find_last_of(L'\\') + 1);
    target += Wide(name);
    HANDLE created = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (created == INVALID_HANDLE_VALUE) return;
    engine::Owned<HANDLE, CloseHandle> out(created);
    DWORD written;
    WriteFile(out.get(), headers->bytes.data(), DWORD(headers->bytes.size()), &written, nullptr);
    // Each pixel has four bytes, so every row is already a multiple of four long, as the format
    // wants, and needs no padding.
    WriteFile(out.get(), pixels.data(), DWORD(pixels.size() * 4), &written, nullptr);
  }

  // Mouse and keyboard input as the window bridge sends it.
  void Click(int x, int y) {
    api::wkeFireMouseEvent(view, WM_MOUSEMOVE, x, y, 0);
    api::wkeFireMouseEvent(view, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    api::wkeFireMouseEvent(view, WM_LBUTTONUP, x, y, 0);
  }
  void Type(const std::wstring& text) {
    // Sends one event for each UTF-16 unit, so an emoji arrives as two halves.
    for (wchar_t c : text) api::wkeFireKeyPressEvent(view, c, 0, false);
  }
  bool Key(unsigned virtualKey) {
    // The answer is that of the key down. No character event follows, so a letter key sent this
    // way types nothing by itself.
    bool handled = api::wkeFireKeyDownEvent(view, virtualKey, 0, false);
    api::wkeFireKeyUpEvent(view, virtualKey, 0, false);
    return handled;
  }

  HWND host = nullptr;
  wkeWebView view = nullptr;
  std::vector<LoadFinish> finishes;
  std::vector<std::string> titles;
  std::vector<std::string> urls;

 private:
  static void OnLoadingFinish(wkeWebView, void* param, wkeString url, int result, wkeString reason) {
    static_cast<EngineTest*>(param)->finishes.push_back(
        {Narrow(api::wkeGetStringW(url)), result, Narrow(api::wkeGetStringW(reason))});
  }
  static void OnTitleChanged(wkeWebView, void* param, wkeString title) {
    static_cast<EngineTest*>(param)->titles.push_back(Narrow(api::wkeGetStringW(title)));
  }
  static void OnUrlChanged(wkeWebView, void* param, wkeString url) {
    static_cast<EngineTest*>(param)->urls.push_back(Narrow(api::wkeGetStringW(url)));
  }
};

}  // namespace integration
