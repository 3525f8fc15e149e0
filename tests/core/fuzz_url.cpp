// libFuzzer entry: URL parsing, resolution, serialization, file paths and
// form encoding. Besides not crashing: a serialized URL parses back to
// itself, and form encoding decodes back to its pairs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "url.h"

using namespace standin;

namespace {

// Serialize is a fixed point: parsing what it wrote gives the same text.
void CheckStable(const Url& url) {
  if (!url.valid) return;
  std::string text = url.Serialize();
  Url again = ParseUrl(text);
  if (!again.valid || again.Serialize() != text) __builtin_trap();
  url.WithoutFragment();
  url.PathAndQuery();
  url.Origin();
  PathFromFileUrl(url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckStable(ParseUrl(text));
  CheckStable(UrlFromUserInput(text));
  // A base URL and a reference, split at the first line feed.
  size_t newline = text.find('\n');
  std::string_view base = text.substr(0, newline);
  std::string_view reference = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
  Url baseUrl = ParseUrl(base);
  CheckStable(ResolveUrl(baseUrl, reference));
  CheckStable(ResolveUrl(ParseUrl("http://a/b/c/d;p?q"), text));
  FileUrlFromPath(text);
  PercentDecode(text);
  auto pairs = FormUrlDecode(text);
  if (FormUrlDecode(FormUrlEncode(pairs)) != pairs) __builtin_trap();
  return 0;
}
