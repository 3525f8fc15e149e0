// The shared cookie jar and its file.
#include "platform/cookie_store.h"

#include <ctime>

#include "platform/text.h"

namespace standin {
namespace {

struct CookieStore {
  CookieJar jar;
  std::string file;  // UTF-8 path; "" = memory only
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
  store.file = Utf8(path);
  if (!store.file.empty()) store.jar.Load(store.file, Now());
}

void SaveCookies() {
  CookieStore& store = Store();
  if (!store.file.empty()) store.jar.Save(store.file, Now());
}

}  // namespace standin
