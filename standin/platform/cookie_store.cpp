// The shared cookie jar and its file.
#include "platform/cookie_store.h"

#include <ctime>

#include "platform/files.h"

namespace standin {
namespace {

struct CookieStore {
  CookieJar jar;
  std::wstring file;  // "" = memory only
};

CookieStore& Store() {
  static CookieStore store;
  return store;
}

}  // namespace

CookieJar& Cookies() { return Store().jar; }

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

void SetCookieJarFile(const std::wstring& path) {
  CookieStore& store = Store();
  store.file = path;
  if (store.file.empty()) return;
  if (std::optional<std::string> text = ReadWholeFile(store.file)) store.jar.Read(*text, Now());
}

void SaveCookies() {
  CookieStore& store = Store();
  if (!store.file.empty()) ReplaceFileContents(store.file, store.jar.Write(Now()));
}

}  // namespace standin
