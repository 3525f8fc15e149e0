// data: URLs (RFC 2397): the bytes a "data:[type][;base64],payload" URL
// holds. Portable, no Win32.
#pragma once

#include <string>
#include <string_view>

namespace standin {

// The payload of a data: URL, percent-decoded, or base64-decoded when the
// URL says ;base64 (white space in it is skipped), and its media type
// (lower case, "text/plain" when none is given). False when url is not a
// data: URL or its base64 is malformed.
bool DecodeDataUrl(std::string_view url, std::string* bytes, std::string* mediaType);

}  // namespace standin
