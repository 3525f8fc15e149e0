// libFuzzer entry: charset detection (Content-Type header, meta prescan, byte
// order mark) and every decoder. Besides not crashing: what a decoder gives
// is valid UTF-8 (decoding it again changes nothing), and valid UTF-8 goes
// through UTF-16 and back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "charset.h"

using namespace standin;

namespace {

void CheckValidUtf8(const std::string& text) {
  if (DecodeUtf8(text) != text) __builtin_trap();
  if (Utf16ToUtf8(Utf8ToUtf16(text)) != text) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first line also serves as a Content-Type header and a charset label.
  std::string_view header = bytes.substr(0, bytes.find('\n'));
  CanonicalCharset(header);
  CharsetFromContentType(header);
  PrescanMetaCharset(bytes);
  std::string detected = DetectCharset(bytes, header);
  if (detected != kUtf8 && detected != kGbk && detected != kWindows1252) __builtin_trap();
  CheckValidUtf8(DecodeToUtf8(bytes, header));
  CheckValidUtf8(DecodeWithCharset(bytes, header));
  CheckValidUtf8(DecodeUtf8(bytes));
  CheckValidUtf8(DecodeGbk(bytes));
  CheckValidUtf8(DecodeWindows1252(bytes));
  std::string utf8 = DecodeUtf8(bytes);
  CheckValidUtf8(DecodeGbk(EncodeGbk(utf8)));
  std::u16string units(size / 2, u'\0');
  std::memcpy(units.data(), data, units.size() * 2);
  CheckValidUtf8(Utf16ToUtf8(units));
  return 0;
}
