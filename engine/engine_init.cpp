#include "engine/engine_init.h"

#include "engine/engine_api.h"

namespace engine {

namespace {

HHOOK tabHook = nullptr;

constexpr DWORD kSettingsMaskValue = 4;

}  // namespace

void InitEngine(bool useSettings) {
  if (api::wkeIsInitialize()) return;
  if (useSettings) {
    // Freed right after the call: the engine copies what it needs.
    HeapBlock<wkeSettings> settings(
        static_cast<wkeSettings*>(api::HeapAlloc(api::GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(wkeSettings))));
    if (settings) {
      settings.get()->mask = kSettingsMaskValue;
      api::wkeInitializeEx(settings.get());
    }
  } else {
    api::wkeInitialize();
  }
  InstallTabHook();
}

void ShutdownEngine() {
  if (!api::wkeIsInitialize()) return;
  api::wkeFinalize();
  RemoveTabHook();
}

bool InstallTabHook() {
  if (tabHook) return true;
  tabHook = api::SetWindowsHookExW(WH_GETMESSAGE, TabKeyHook, nullptr, api::GetCurrentThreadId());
  return tabHook != nullptr;
}

void RemoveTabHook() {
  if (!tabHook) return;
  api::UnhookWindowsHookEx(tabHook);
  tabHook = nullptr;
}

HHOOK TabHookHandle() { return tabHook; }

LRESULT CALLBACK TabKeyHook(int code, WPARAM wParam, LPARAM lParam) {
  // A message peeked without removal comes through again later; acting on PM_REMOVE alone keeps
  // one key-down from being dispatched here twice.
  if (code >= 0 && wParam == PM_REMOVE && lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && !KeyHeld(VK_CONTROL) && !KeyHeld(VK_MENU)) {
      api::TranslateMessage(msg);
      api::DispatchMessageW(msg);
    }
  }
  return api::CallNextHookEx(tabHook, code, wParam, lParam);
}

}  // namespace engine
