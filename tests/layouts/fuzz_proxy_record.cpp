// libFuzzer entry: the proxy record from any settings. Whatever the record
// held before, every byte is written; each text field keeps the text's bytes
// up to its size less one (and up to the text's first zero byte), then zero
// bytes to its end, so it always ends in a zero; type and port sit at their
// offsets, little-endian; the two bytes after the password are zero.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "view/proxy_record.h"

using namespace view;

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

uint32_t Read(const std::array<unsigned char, kProxyRecordSize>& record, ProxyField field) {
  uint32_t value = 0;
  for (size_t i = 0; i < field.size; ++i) value |= uint32_t{record[field.offset + i]} << (8 * i);
  return value;
}

// The field reads back as the part of the text that fits, and nothing after.
void CheckText(const std::array<unsigned char, kProxyRecordSize>& record, ProxyField field, std::string_view text) {
  std::string_view kept = text.substr(0, std::min({text.find('\0'), text.size(), field.size - 1}));
  const auto* bytes = reinterpret_cast<const char*>(record.data() + field.offset);
  Check(std::string_view(bytes, kept.size()) == kept);
  Check(std::all_of(record.begin() + field.offset + kept.size(), record.begin() + field.offset + field.size,
                    [](unsigned char byte) { return byte == 0; }));
  Check(record[field.offset + field.size - 1] == 0);
  Check(std::strlen(bytes) == kept.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Type, port and the byte the record is filled with first, then the three
  // texts separated by 0x01 bytes.
  if (size < 9) return 0;
  int32_t type;
  int32_t port;
  std::memcpy(&type, data, 4);
  std::memcpy(&port, data + 4, 4);
  const unsigned char fill = data[8];
  std::string_view rest(reinterpret_cast<const char*>(data + 9), size - 9);
  std::string_view texts[3];
  for (std::string_view& text : texts) {
    size_t end = rest.find('\x01');
    text = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }

  // Guard bytes on both sides: the record is written nowhere else.
  std::array<unsigned char, kProxyRecordSize + 32> memory;
  memory.fill(fill);
  WriteProxyRecord(std::span<unsigned char, kProxyRecordSize>(memory.data() + 16, kProxyRecordSize),
                   {type, texts[0], port, texts[1], texts[2]});
  Check(std::all_of(memory.begin(), memory.begin() + 16, [&](unsigned char byte) { return byte == fill; }));
  Check(std::all_of(memory.end() - 16, memory.end(), [&](unsigned char byte) { return byte == fill; }));
  std::array<unsigned char, kProxyRecordSize> record;
  std::copy_n(memory.begin() + 16, kProxyRecordSize, record.begin());

  Check(Read(record, kProxyType) == static_cast<uint32_t>(type));
  Check(Read(record, kProxyPort) == (static_cast<uint32_t>(port) & 0xFFFF));
  CheckText(record, kProxyHost, texts[0]);
  CheckText(record, kProxyUser, texts[1]);
  CheckText(record, kProxyPassword, texts[2]);
  Check(record[206] == 0 && record[207] == 0);
  return 0;
}
