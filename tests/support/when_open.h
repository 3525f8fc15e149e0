// Acting on a dialog that this thread opens: a thread timer, dispatched by the
// dialog's own modal loop, finds the dialog by its caption and hands it to a
// test's action (which looks at it and closes it).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

class WhenOpen {
 public:
  WhenOpen(std::wstring caption, std::function<void(HWND)> act) {
    caption_ = std::move(caption);
    act_ = std::move(act);
    timer_ = ::SetTimer(nullptr, 0, 20, Tick);
  }
  WhenOpen(const WhenOpen&) = delete;
  WhenOpen& operator=(const WhenOpen&) = delete;
  ~WhenOpen() {
    if (timer_) ::KillTimer(nullptr, timer_);
    timer_ = 0;
  }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = ::FindWindowW(L"#32770", caption_.c_str());
    if (!dialog) return;
    ::KillTimer(nullptr, id);
    timer_ = 0;
    act_(dialog);
  }
  static inline std::wstring caption_;
  static inline std::function<void(HWND)> act_;
  static inline UINT_PTR timer_ = 0;
};

// A window's text.
inline std::wstring TextOf(HWND window) {
  std::wstring text(::GetWindowTextLengthW(window) + 1, L'\0');
  text.resize(::GetWindowTextW(window, text.data(), static_cast<int>(text.size())));
  return text;
}
