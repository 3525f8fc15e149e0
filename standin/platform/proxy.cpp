// Proxy records and the engine's default proxy.
#include "platform/proxy.h"

#include <cstring>

namespace standin {
namespace {

ProxySetting& DefaultSetting() {
  static ProxySetting proxy;
  return proxy;
}

// A fixed-size field that may lack its terminator.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

ProxySetting ProxyFromRecord(const wkeProxy& record) {
  return ProxySetting{record.type, FieldText(record.hostname, sizeof(record.hostname)), record.port,
                      FieldText(record.username, sizeof(record.username)),
                      FieldText(record.password, sizeof(record.password))};
}

const ProxySetting& DefaultProxy() { return DefaultSetting(); }

void SetDefaultProxy(ProxySetting proxy) { DefaultSetting() = std::move(proxy); }

}  // namespace standin
