// Text at the platform line: the core's text is UTF-8, Windows and the
// interface's wide strings are UTF-16. These are the platform side's one pair
// of conversions; invalid UTF-8 and lone surrogates become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace standin {

std::wstring Wide(std::string_view utf8);
// Appends the UTF-16 form of utf8 to out (for a buffer reused call after call).
void AppendWide(std::wstring& out, std::string_view utf8);

std::string Utf8(std::wstring_view wide);
// A null pointer reads as the empty text.
std::string Utf8(const wchar_t* wide);

}  // namespace standin
