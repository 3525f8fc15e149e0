/*
 * Turns code page 936 bytes into UTF-16 by measuring first and filling second; empty input or a
 * failed measurement gives an empty string.
 */
#include "engine/text_for_windows.h"

#include <windows.h>

namespace engine {

std::wstring ProgramTextToWindowsText(std::string_view text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int units = ::MultiByteToWideChar(936, 0, text.data(), size, nullptr, 0);
  std::wstring wide(units > 0 ? units : 0, L'\0');
  if (units > 0) ::MultiByteToWideChar(936, 0, text.data(), size, wide.data(), units);
  return wide;
}

}  // namespace engine
