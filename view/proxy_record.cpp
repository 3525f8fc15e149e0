#include "view/proxy_record.h"

#include <algorithm>

namespace view {

namespace {

void PutLittleEndian(std::span<unsigned char, kProxyRecordSize> record, ProxyField field, uint32_t value) {
  for (size_t i = 0; i < field.size; ++i) record[field.offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

void PutText(std::span<unsigned char, kProxyRecordSize> record, ProxyField field, std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::copy_n(text.begin(), std::min(text.size(), field.size - 1), record.begin() + field.offset);
}

}  // namespace

void WriteProxyRecord(std::span<unsigned char, kProxyRecordSize> record, const ProxySettings& settings) {
  std::fill(record.begin(), record.end(), 0);
  PutLittleEndian(record, kProxyType, static_cast<uint32_t>(settings.type));
  PutText(record, kProxyHost, settings.host);
  PutLittleEndian(record, kProxyPort, static_cast<uint32_t>(settings.port));
  PutText(record, kProxyUser, settings.user);
  PutText(record, kProxyPassword, settings.password);
}

}  // namespace view
