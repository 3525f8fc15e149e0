// URLs of the stand-in engine: the URL parser of the web (schemes, the
// special schemes http, https, ws, wss, ftp and file with their default
// ports, credentials, the host parser with IPv4 number forms, IPv6 and
// internationalized domain names as punycode, dot segments, percent-encoding
// sets), serializing, file: URLs from and to Windows paths, and
// application/x-www-form-urlencoded encoding. Text is UTF-8; what a URL
// holds is ASCII, spaces and non-ASCII are percent-encoded as UTF-8. Bad
// input gives an invalid Url (valid == false), never a crash.
//
// Domain names: ASCII letters are lower-cased, full-width forms, ideographic
// full stops, mathematical letters and the Latin-1, Latin Extended-A, Greek
// and Cyrillic capitals are mapped, soft hyphens and zero-width characters
// dropped, each label with non-ASCII becomes "xn--" and its punycode, and a
// "xn--" label must decode to a label that mapping would leave as it is.
// Left out (they need the full Unicode tables): normalization (NFC), the
// mappings of other scripts and compatibility characters (a host holding one
// is refused rather than guessed), and the bidirectional and joiner rules.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

struct Url {
  bool valid = false;
  std::string scheme;      // lower case, without ':' ("http", "file", "about", "data")
  std::string username;    // percent-encoded
  std::string password;    // percent-encoded; "" when absent
  bool hasHost = false;    // "//" followed: scheme://[username[:password]@]host[:port]
  std::string host;        // serialized: "example.com", "xn--6qqa088eba", "10.0.0.1",
                           // "[::1]", an opaque host of another scheme; "" for file:///C:/x
  int port = -1;           // -1 when absent or the scheme's default
  bool opaquePath = false; // about:blank, mailto:x, data:...: the path is one opaque string
  std::string path;        // percent-encoded; "/" at least for the special schemes
  bool hasQuery = false;
  std::string query;       // without '?'
  bool hasFragment = false;
  std::string fragment;    // without '#'

  // The URL as text ("" when invalid).
  std::string Serialize() const;
  // Serialize() without the fragment (what is requested, the history key).
  std::string WithoutFragment() const;
  // The path and query for an HTTP request line: "/a/b?x=1".
  std::string PathAndQuery() const;
  // port, or the scheme's default (80 http and ws, 443 https and wss, 21 ftp), or -1.
  int EffectivePort() const;
  // "scheme://host[:port]" for http(s), ws(s) and ftp, "null" otherwise.
  std::string Origin() const;
  bool IsHttp() const { return scheme == "http" || scheme == "https"; }
  bool IsSpecial() const;
  bool IsOpaque() const { return opaquePath; }
};

// Parses an absolute URL (leading and trailing spaces and control characters
// trimmed, tabs and newlines removed). A relative reference is invalid here.
Url ParseUrl(std::string_view text);

// Resolves a reference (relative or absolute) against a base URL. An invalid
// base resolves only absolute references. On an opaque base (about:blank)
// only absolute and fragment-only references resolve.
Url ResolveUrl(const Url& base, std::string_view reference);
// The same on text: the serialized result, or "" when it is invalid.
std::string ResolveUrl(std::string_view base, std::string_view reference);

// What the user or the program gave as an address: a Windows path
// ("C:\dir\a.html", "\\server\share\a.html") becomes a file: URL, text with
// a scheme is parsed, anything else gets "http://" in front.
Url UrlFromUserInput(std::string_view text);

// "C:\dir\a b.html" or "C:/dir/a b.html" -> "file:///C:/dir/a%20b.html";
// UNC "\\server\share\x" -> "file://server/share/x". "" when not a path.
std::string FileUrlFromPath(std::string_view windowsPath);
// file:///C:/dir/a%20b.html -> "C:\dir\a b.html" (percent-decoded, UTF-8),
// file://server/share/x -> "\\server\share\x"; "" when url is not file:.
std::string PathFromFileUrl(const Url& url);

// Decodes %XX escapes (invalid escapes are kept as they are). '+' stays.
// The result is bytes, not necessarily UTF-8.
std::string PercentDecode(std::string_view text);

// application/x-www-form-urlencoded: space -> '+', ASCII alphanumerics and
// "*-._" kept, every other byte of the UTF-8 text as %XX.
std::string FormUrlEncodeComponent(std::string_view text);
std::string FormUrlEncode(const std::vector<std::pair<std::string, std::string>>& pairs);
// The reverse: "a=1&b=x+y" -> {("a","1"),("b","x y")}.
std::vector<std::pair<std::string, std::string>> FormUrlDecode(std::string_view text);

}  // namespace standin
