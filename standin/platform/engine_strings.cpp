// The strings wkeCreateStringW makes, kept until wkeFinalize.
#include "platform/engine_strings.h"

#include <memory>
#include <vector>

namespace standin {
namespace {

std::vector<std::unique_ptr<wkeStringObject>>& CreatedStrings() {
  static std::vector<std::unique_ptr<wkeStringObject>> strings;
  return strings;
}

}  // namespace

wkeString CreateEngineString(const wchar_t* text, size_t length) {
  auto string = std::make_unique<wkeStringObject>();
  if (text) string->text.assign(text, length);
  return CreatedStrings().emplace_back(std::move(string)).get();
}

void ReleaseEngineStrings() { CreatedStrings().clear(); }

}  // namespace standin
