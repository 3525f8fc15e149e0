// UTF-8 <-> UTF-16 on the core's decoders.
#include "platform/text.h"

#include "core/charset.h"
#include "core/text_metrics.h"

namespace standin {

std::wstring Wide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  AppendWide(out, utf8);
  return out;
}

void AppendWide(std::wstring& out, std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    char32_t codePoint = Utf8Next(utf8, i);
    if (codePoint >= 0x10000) {
      codePoint -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (codePoint >> 10));
      out += static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF));
    } else {
      out += static_cast<wchar_t>(codePoint);
    }
  }
}

std::string Utf8(std::wstring_view wide) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 code units");
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

std::string Utf8(const wchar_t* wide) { return wide ? Utf8(std::wstring_view(wide)) : std::string(); }

}  // namespace standin
