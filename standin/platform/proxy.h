// Proxy settings: what wkeSetViewProxy and the initialization settings give,
// and the default a new view starts with.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine_interface.h"

namespace standin {

struct ProxySetting {
  int type = 0;  // 0 none, 1 HTTP, 2..5 SOCKS kinds
  std::string host;
  uint16_t port = 0;
  std::string user;
  std::string password;
};

// The record's fields, each read no further than its own size.
ProxySetting ProxyFromRecord(const wkeProxy& record);

// The proxy of the initialization settings: what a new view starts with.
const ProxySetting& DefaultProxy();
void SetDefaultProxy(ProxySetting proxy);

}  // namespace standin
