// libFuzzer entry: the cookie jar fed from both of its inputs, a Set-Cookie
// header (from a URL the first byte picks) and a cookies.txt jar file; then
// every way out of it: request headers, document.cookie, the stored list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cookies.h"

using namespace standin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 8192) return 0;
  static const char* const kUrls[] = {"http://a.example.com/dir/page", "https://example.com/",
                                      "http://127.0.0.1:8080/x/y", "http://localhost/", "file:///C:/x.html",
                                      "https://b.a.example.com/dir/sub/"};
  constexpr int64_t kNow = 1700000000;
  const char* url = kUrls[data[0] % 6];
  bool fromScript = data[0] & 0x80;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  int64_t seconds;
  ParseCookieDate(text, &seconds);

  CookieJar jar;
  // Each line of the input is one Set-Cookie header...
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    jar.SetCookie(url, text.substr(start, end - start), kNow, fromScript);
    start = end + 1;
  }
  // ...and the whole input is a jar file too.
  jar.Read(text, kNow);
  for (const char* requested : kUrls) {
    jar.CookieHeader(requested, kNow);
    jar.CookieHeader(requested, kNow, true);
  }
  jar.All(kNow);
  jar.RemoveExpired(kNow + 1000000);
  jar.ClearSessionCookies();
  return 0;
}
