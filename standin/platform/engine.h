// Process-wide state of the stand-in engine: initialization, the engine's
// message-only window that runs posted work on the UI thread, the registry of
// live views, and the cookie jar that all views share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/cookies.h"
#include "platform/exports.h"

namespace standin {

bool EngineInitialized();

// A proxy as wkeSetViewProxy or the initialization settings give it.
struct ProxySetting {
  int type = 0;  // 0 none, 1 HTTP, 2..5 SOCKS kinds
  std::string host;
  uint16_t port = 0;
  std::string user;
  std::string password;
};
ProxySetting ProxyFromRecord(const wkeProxy& record);
// The proxy of the initialization settings: what a new view starts with.
const ProxySetting& DefaultProxy();

// Runs task on the UI thread from the engine's message-only window, inside an
// engine frame for the view, unless the view has been destroyed by then.
void PostViewTask(wkeWebView view, std::function<void(wkeWebView)> task);

void RegisterView(wkeWebView view);
void UnregisterView(wkeWebView view);
// The live view with that id, or null once it has been destroyed.
wkeWebView FindView(unsigned id);

CookieJar& Cookies();
// Where the jar is kept on disk ("" = memory only); loads the file's cookies.
void SetCookieJarFile(const std::wstring& path);
// Writes the jar to its file, when it has one.
void SaveCookies();
// Seconds since 1970 (UTC), the jar's clock.
int64_t Now();

}  // namespace standin
