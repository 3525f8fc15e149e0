// libFuzzer entry: bytes -> charset decoding -> HTML tree -> serializers.
// The first byte picks a Content-Type header so both decoders are reached.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "charset.h"
#include "html_parser.h"
#include "url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static const char* const kTypes[] = {"", "text/html; charset=gbk", "text/html; charset=utf-8",
                                       "text/html; charset=iso-8859-1"};
  const char* type = size ? kTypes[data[0] % 4] : "";
  std::string utf8 = standin::DecodeToUtf8(bytes, type);
  auto doc = standin::ParseHtml(utf8);
  std::string html = standin::OuterHtml(*doc);
  standin::DumpTree(*doc);
  // The serialization parses again without trouble.
  standin::ParseHtml(html);
  standin::ParseHtmlFragment(utf8.substr(0, 4096), "div");
  standin::ParseHtmlFragment(utf8.substr(0, 4096), "tr", standin::Namespace::Html, false);
  standin::ParseHtmlFragment(utf8.substr(0, 4096), "svg", standin::Namespace::Svg);
  standin::Utf16ToUtf8(standin::Utf8ToUtf16(utf8));
  standin::ResolveUrl(standin::ParseUrl("http://a/b/c?d"), utf8.substr(0, 256));
  standin::ParseUrl(bytes.substr(0, 256));
  return 0;
}
