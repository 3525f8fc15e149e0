// The host parser of the URL parser (url_host.cpp: IPv4 and IPv6 addresses,
// domain to ASCII with its mapping and punycode, opaque hosts), and what it
// shares with url.cpp. Private to the core's URL parser.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// The sets of bytes that are percent-encoded in each part of a URL. Each set
// holds the one before it: C0 controls and non-ASCII bytes are encoded
// everywhere.
enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

// text with the bytes of set percent-encoded.
std::string Encoded(std::string_view text, EncodeSet set);

// The parts of text between separators (one more than there are separators).
std::vector<std::string_view> Split(std::string_view text, char separator);

// The host parser. special: the scheme is special (its hosts are domains or
// addresses); other schemes keep an opaque host, percent-encoded.
std::optional<std::string> ParseHost(std::string_view input, bool special);

}  // namespace standin
