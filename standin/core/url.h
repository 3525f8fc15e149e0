// URLs of the stand-in engine: parsing absolute URLs, resolving references
// (RFC 3986 section 5, with the browser habits: "\" read as "/" in http,
// https and file URLs, an empty http path serialized as "/", default ports
// dropped), serializing, file: URLs from and to Windows paths, and
// application/x-www-form-urlencoded encoding. Text is UTF-8; what a URL
// holds is ASCII, spaces and non-ASCII are percent-encoded as UTF-8. Bad
// input gives an invalid Url (valid == false), never a crash.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standin {

struct Url {
  bool valid = false;
  std::string scheme;      // lower case, without ':' ("http", "file", "about", "data")
  bool hasAuthority = false;  // "//" followed: scheme://[userinfo@]host[:port]
  std::string userinfo;    // kept as written (percent-encoded), without '@'
  std::string host;        // lower case; "" for file:///C:/x
  int port = -1;           // -1 when absent or the scheme's default
  std::string path;        // percent-encoded; "/" at least for http(s) and file;
                           // the opaque rest for about:, data:, javascript:, mailto:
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
  // port, or the scheme's default (80 http, 443 https), or -1.
  int EffectivePort() const;
  // "scheme://host[:port]" for http(s), "null" otherwise.
  std::string Origin() const;
  bool IsHttp() const { return scheme == "http" || scheme == "https"; }
  bool IsSpecial() const { return IsHttp() || scheme == "file"; }
  // True when this URL has no hierarchical path (about:blank, data:...).
  bool IsOpaque() const { return !hasAuthority && !path.empty() && path[0] != '/'; }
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

// RFC 3986 5.2.4 remove_dot_segments.
std::string RemoveDotSegments(std::string_view path);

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

// Percent-encodes bytes outside the URL's ASCII set (controls, space, '"',
// '<', '>', '`', and bytes >= 0x80); "%" and the delimiters are kept.
std::string PercentEncodeUnsafe(std::string_view text, bool query);
// Decodes %XX escapes (invalid escapes are kept as they are). '+' stays.
std::string PercentDecode(std::string_view text);

// application/x-www-form-urlencoded: space -> '+', ASCII alphanumerics and
// "*-._" kept, every other byte of the UTF-8 text as %XX.
std::string FormUrlEncodeComponent(std::string_view text);
std::string FormUrlEncode(const std::vector<std::pair<std::string, std::string>>& pairs);
// The reverse: "a=1&b=x+y" -> {("a","1"),("b","x y")}.
std::vector<std::pair<std::string, std::string>> FormUrlDecode(std::string_view text);

}  // namespace standin
