// The engine's proxy record, byte for byte: what BuildProxyRecord writes from
// the settings once their texts are UTF-8. No system call and no conversion
// here, so the layout builds and is checked on any machine.
//
//   offset  size  field
//        0     4  type, signed, little-endian, as given
//        4   100  host, UTF-8, then zero bytes to the end of the field
//      104     2  port, the low 16 bits, little-endian
//      106    50  user name, UTF-8, then zero bytes
//      156    50  password, UTF-8, then zero bytes
//      206     2  zero
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace view {

inline constexpr size_t kProxyRecordSize = 208;

// Where each field sits in the record, and how many bytes it takes.
struct ProxyField {
  size_t offset;
  size_t size;
};
inline constexpr ProxyField kProxyType{0, 4};
inline constexpr ProxyField kProxyHost{4, 100};
inline constexpr ProxyField kProxyPort{104, 2};
inline constexpr ProxyField kProxyUser{106, 50};
inline constexpr ProxyField kProxyPassword{156, 50};
// The fields follow each other without a gap, and two zero bytes end the record.
static_assert(kProxyType.offset + kProxyType.size == kProxyHost.offset &&
              kProxyHost.offset + kProxyHost.size == kProxyPort.offset &&
              kProxyPort.offset + kProxyPort.size == kProxyUser.offset &&
              kProxyUser.offset + kProxyUser.size == kProxyPassword.offset &&
              kProxyPassword.offset + kProxyPassword.size + 2 == kProxyRecordSize);

// The settings with their texts already in UTF-8. A text ends at its first
// zero byte, if it has one.
struct ProxySettings {
  int32_t type;
  std::string_view host;
  int32_t port;
  std::string_view user;
  std::string_view password;
};

// Writes all kProxyRecordSize bytes of the record. A text longer than its
// field less one byte is cut to that, counting bytes (the cut may end inside a
// character, whose first bytes are kept), so every text field ends in at
// least one zero byte; every byte no setting fills is zero.
void WriteProxyRecord(std::span<unsigned char, kProxyRecordSize> record, const ProxySettings& settings);

}  // namespace view
