// Engine strings (wkeString): UTF-16 text that the engine owns. A string made
// for one callback lives for the callback's duration; those that
// wkeCreateStringW makes are kept in a process-wide list until wkeFinalize.
#pragma once

#include <cstddef>
#include <string>

#include "engine/engine_interface.h"

struct wkeStringObject {
  std::wstring text;
};

namespace standin {

// A string kept until ReleaseEngineStrings; null text gives the empty string.
wkeString CreateEngineString(const wchar_t* text, size_t length);

// wkeFinalize: every string CreateEngineString made goes.
void ReleaseEngineStrings();

}  // namespace standin
