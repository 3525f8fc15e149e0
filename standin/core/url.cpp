// URL parsing and resolution; see url.h.
#include "url.h"

#include <cstdio>

#include "ascii.h"

namespace standin {
namespace {

const char kHex[] = "0123456789ABCDEF";
void AppendEscape(std::string& out, unsigned char byte) {
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

enum class Part { Path, Query, Fragment, Opaque };

std::string Encode(std::string_view text, Part part) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    unsigned char b = static_cast<unsigned char>(ch);
    bool escape = b < 0x20 || b >= 0x7F;
    if (part != Part::Opaque && !escape) {
      if (b == ' ' || b == '"' || b == '<' || b == '>') escape = true;
      if (part == Part::Path && (b == '`' || b == '{' || b == '}')) escape = true;
      if (part == Part::Fragment && b == '`') escape = true;
    }
    if (escape) AppendEscape(out, b);
    else out += ch;
  }
  return out;
}

// Trims C0 controls and spaces at both ends, removes tabs and newlines.
std::string Clean(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

// The length of a valid scheme at the start of s (before ':'), or 0.
size_t SchemeLength(std::string_view text) {
  if (text.empty() || !IsAsciiAlpha(text[0])) return 0;
  size_t i = 1;
  while (i < text.size() && (IsAsciiAlnum(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.')) ++i;
  return (i < text.size() && text[i] == ':') ? i : 0;
}

bool IsSpecialScheme(std::string_view text) { return text == "http" || text == "https" || text == "file"; }

int DefaultPort(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return -1;
}

// In special URLs a backslash before the query reads as a slash.
void FixBackslashes(std::string& text) {
  for (char& c : text) {
    if (c == '?' || c == '#') break;
    if (c == '\\') c = '/';
  }
}

bool IsDriveLetter(std::string_view text) {
  return text.size() >= 2 && IsAsciiAlpha(text[0]) && (text[1] == ':' || text[1] == '|') &&
         (text.size() == 2 || text[2] == '/' || text[2] == '\\' || text[2] == '?' || text[2] == '#');
}

bool ParseAuthority(std::string_view auth, Url& url) {
  size_t at = auth.rfind('@');
  if (at != std::string_view::npos) {
    url.userinfo = Encode(auth.substr(0, at), Part::Path);
    auth.remove_prefix(at + 1);
  }
  std::string_view host = auth, port;
  if (!auth.empty() && auth[0] == '[') {
    size_t close = auth.find(']');
    if (close == std::string_view::npos) return false;
    host = auth.substr(0, close + 1);
    std::string_view rest = auth.substr(close + 1);
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      port = rest.substr(1);
    }
  } else {
    size_t colon = auth.rfind(':');
    if (colon != std::string_view::npos) {
      host = auth.substr(0, colon);
      port = auth.substr(colon + 1);
    }
  }
  for (char c : host) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b == 0x7F || c == '#' || c == '/' || c == '<' || c == '>' || c == '?' ||
        c == '@' || c == '\\' || c == '^' || c == '|' || c == '"' || c == '%')
      return false;
    if (c == ':' && host[0] != '[') return false;
  }
  url.host.clear();
  for (char c : host) url.host += AsciiLower(c);
  url.port = -1;
  if (!port.empty()) {
    if (port.size() > 5) return false;
    int value = 0;
    for (char c : port) {
      if (!IsAsciiDigit(c)) return false;
      value = value * 10 + (c - '0');
    }
    if (value > 65535) return false;
    url.port = value == DefaultPort(url.scheme) ? -1 : value;
  }
  return true;
}

}  // namespace

std::string RemoveDotSegments(std::string_view input) {
  std::string in(input), out;
  // Works on the input buffer from its front (RFC 3986 5.2.4).
  size_t pos = 0;
  auto rest = [&]() { return std::string_view(in).substr(pos); };
  while (pos < in.size()) {
    std::string_view r = rest();
    if (r.substr(0, 3) == "../") pos += 3;
    else if (r.substr(0, 2) == "./") pos += 2;
    else if (r.substr(0, 3) == "/./") pos += 2;
    else if (r == "/.") { in.replace(pos, 2, "/"); }
    else if (r.substr(0, 4) == "/../" || r == "/..") {
      if (r == "/..") in.replace(pos, 3, "/");
      else pos += 3;
      size_t slash = out.rfind('/');
      out.erase(slash == std::string::npos ? 0 : slash);
    } else if (r == "." || r == "..") {
      pos = in.size();
    } else {
      size_t next = in.find('/', pos + (r[0] == '/' ? 1 : 0));
      if (next == std::string::npos) next = in.size();
      out.append(in, pos, next - pos);
      pos = next;
    }
  }
  return out;
}

Url ParseUrl(std::string_view text) {
  Url url;
  std::string s = Clean(text);
  size_t schemeLen = SchemeLength(s);
  if (schemeLen == 0) return url;
  for (size_t i = 0; i < schemeLen; ++i) url.scheme += AsciiLower(s[i]);
  std::string rest = s.substr(schemeLen + 1);
  const bool special = IsSpecialScheme(url.scheme);
  if (special) FixBackslashes(rest);

  // Split off fragment and query.
  size_t hash = rest.find('#');
  if (hash != std::string::npos) {
    url.hasFragment = true;
    url.fragment = Encode(std::string_view(rest).substr(hash + 1), Part::Fragment);
    rest.erase(hash);
  }
  size_t q = rest.find('?');
  if (q != std::string::npos) {
    url.hasQuery = true;
    url.query = Encode(std::string_view(rest).substr(q + 1), Part::Query);
    rest.erase(q);
  }

  std::string path;
  if (rest.compare(0, 2, "//") == 0) {
    size_t end = rest.find('/', 2);
    if (end == std::string::npos) end = rest.size();
    std::string_view auth = std::string_view(rest).substr(2, end - 2);
    path = rest.substr(end);
    url.hasAuthority = true;
    if (url.scheme == "file" && IsDriveLetter(auth)) {  // file://C:/x
      path = "/" + std::string(auth) + path;
      auth = {};
    }
    if (!ParseAuthority(auth, url)) return Url();
    if (url.scheme == "file" && url.host == "localhost") url.host.clear();
    if ((url.scheme == "http" || url.scheme == "https") && url.host.empty()) return Url();
    if (url.scheme == "file" && (!url.userinfo.empty() || url.port != -1)) return Url();
  } else if (url.scheme == "file") {
    url.hasAuthority = true;  // file:/C:/x, file:C:/x
    path = rest;
    if (path.empty() || path[0] != '/') path = "/" + path;
  } else if (special) {
    return Url();  // http:foo is not an absolute URL
  } else {
    path = rest;
  }
  if (url.hasAuthority || (!path.empty() && path[0] == '/')) {
    url.path = Encode(RemoveDotSegments(path), Part::Path);
    if (special && url.path.empty()) url.path = "/";
    if (url.scheme == "file" && url.path.size() >= 3 && url.path[2] == '|') url.path[2] = ':';
  } else {
    url.path = Encode(path, Part::Opaque);
  }
  url.valid = true;
  return url;
}

std::string Url::Serialize() const {
  if (!valid) return "";
  std::string out = WithoutFragment();
  if (hasFragment) out += "#" + fragment;
  return out;
}

std::string Url::WithoutFragment() const {
  if (!valid) return "";
  std::string out = scheme + ":";
  if (hasAuthority) {
    out += "//";
    if (!userinfo.empty()) out += userinfo + "@";
    out += host;
    if (port >= 0) out += ":" + std::to_string(port);
  } else if (path.rfind("//", 0) == 0) {
    out += "/.";  // or the path's first segment would read back as a host
  }
  out += path;
  if (hasQuery) out += "?" + query;
  return out;
}

std::string Url::PathAndQuery() const {
  std::string out = path.empty() ? "/" : path;
  if (hasQuery) out += "?" + query;
  return out;
}

int Url::EffectivePort() const { return port >= 0 ? port : DefaultPort(scheme); }

std::string Url::Origin() const {
  if (!valid || !IsHttp()) return "null";
  std::string out = scheme + "://" + host;
  if (port >= 0) out += ":" + std::to_string(port);
  return out;
}

Url ResolveUrl(const Url& base, std::string_view reference) {
  std::string ref = Clean(reference);
  size_t schemeLen = SchemeLength(ref);
  if (schemeLen) {
    std::string scheme;
    for (size_t i = 0; i < schemeLen; ++i) scheme += AsciiLower(ref[i]);
    // "http:g" against an http base is relative (the browsers' reading).
    bool relativeSameScheme = base.valid && scheme == base.scheme && IsSpecialScheme(scheme) &&
                              scheme != "file" &&
                              (ref.size() == schemeLen + 1 ||
                               (ref[schemeLen + 1] != '/' && ref[schemeLen + 1] != '\\'));
    if (!relativeSameScheme) return ParseUrl(ref);
    ref.erase(0, schemeLen + 1);
  }
  if (!base.valid) return Url();
  if (base.IsOpaque()) {
    if (!ref.empty() && ref[0] == '#') {
      Url out = base;
      out.hasFragment = true;
      out.fragment = Encode(std::string_view(ref).substr(1), Part::Fragment);
      return out;
    }
    if (ref.empty()) {
      Url out = base;
      out.hasFragment = false;
      out.fragment.clear();
      return out;
    }
    return Url();
  }
  if (base.IsSpecial()) FixBackslashes(ref);
  if (ref.compare(0, 2, "//") == 0) return ParseUrl(base.scheme + ":" + ref);

  std::string_view r = ref;
  std::string_view fragment, query, path;
  bool hasFragment = false, hasQuery = false;
  size_t hash = r.find('#');
  if (hash != std::string_view::npos) {
    hasFragment = true;
    fragment = r.substr(hash + 1);
    r = r.substr(0, hash);
  }
  size_t q = r.find('?');
  if (q != std::string_view::npos) {
    hasQuery = true;
    query = r.substr(q + 1);
    r = r.substr(0, q);
  }
  path = r;

  std::string target = base.scheme + ":";
  if (base.hasAuthority) {
    target += "//";
    if (!base.userinfo.empty()) target += base.userinfo + "@";
    target += base.host;
    if (base.port >= 0) target += ":" + std::to_string(base.port);
  }
  // Without a host, a path that starts with "//" is written after "/." (as
  // Serialize does), or its first segment would be parsed as a host.
  auto appendPath = [&](std::string_view targetPath) {
    if (!base.hasAuthority && targetPath.substr(0, 2) == "//") target += "/.";
    target += targetPath;
  };
  if (path.empty()) {
    appendPath(base.path);
    if (hasQuery) target += "?" + std::string(query);
    else if (base.hasQuery) target += "?" + base.query;
  } else {
    std::string merged;
    if (path[0] == '/') {
      merged = std::string(path);
    } else if (base.scheme == "file" && IsDriveLetter(path)) {
      merged = "/" + std::string(path);
    } else if (base.hasAuthority && base.path.empty()) {
      merged = "/" + std::string(path);
    } else {
      size_t slash = base.path.rfind('/');
      merged = (slash == std::string::npos ? std::string() : base.path.substr(0, slash + 1)) +
               std::string(path);
    }
    std::string dotted = RemoveDotSegments(merged);
    // A file URL keeps its drive letter ("/C:") whatever ".." or "/x" says.
    auto hasDrive = [](std::string_view urlPath) {
      return urlPath.size() >= 3 && urlPath[0] == '/' && IsDriveLetter(urlPath.substr(1));
    };
    if (base.scheme == "file" && hasDrive(base.path) && !hasDrive(dotted))
      dotted = base.path.substr(0, 3) + (dotted.empty() || dotted[0] != '/' ? "/" : "") + dotted;
    appendPath(dotted);
    if (hasQuery) target += "?" + std::string(query);
  }
  if (hasFragment) target += "#" + std::string(fragment);
  return ParseUrl(target);
}

std::string ResolveUrl(std::string_view base, std::string_view reference) {
  return ResolveUrl(ParseUrl(base), reference).Serialize();
}

std::string PercentEncodeUnsafe(std::string_view text, bool query) {
  return Encode(text, query ? Part::Query : Part::Path);
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && AsciiHexValue(text[i + 1]) >= 0 && AsciiHexValue(text[i + 2]) >= 0) {
      out += char(AsciiHexValue(text[i + 1]) * 16 + AsciiHexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string FileUrlFromPath(std::string_view path) {
  std::string rest;
  std::string prefix;
  if (path.size() >= 3 && IsAsciiAlpha(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) {
    prefix = "file:///";
    prefix += char(path[0] >= 'a' && path[0] <= 'z' ? path[0] - 'a' + 'A' : path[0]);
    prefix += ":";
    rest = std::string(path.substr(2));
  } else if (path.size() > 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/')) {
    prefix = "file://";
    rest = std::string(path.substr(2));  // server\share\x
  } else if (!path.empty() && path[0] == '/') {
    prefix = "file://";
    rest = std::string(path);
  } else {
    return "";
  }
  std::string out = prefix;
  for (char ch : rest) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (ch == '\\') out += '/';
    else if (IsAsciiAlnum(ch) || (b < 0x80 && std::string_view("/:!$&'()*+,;=@~-._").find(ch) !=
                                             std::string_view::npos))
      out += ch;
    else AppendEscape(out, b);
  }
  return out;
}

std::string PathFromFileUrl(const Url& url) {
  if (!url.valid || url.scheme != "file") return "";
  std::string path = PercentDecode(url.path);
  if (!url.host.empty()) {
    std::string out = "\\\\" + url.host;
    for (char c : path) out += c == '/' ? '\\' : c;
    return out;
  }
  if (path.size() >= 3 && path[0] == '/' && IsAsciiAlpha(path[1]) && path[2] == ':') {
    std::string out;
    for (char c : std::string_view(path).substr(1)) out += c == '/' ? '\\' : c;
    if (out.size() == 2) out += '\\';
    return out;
  }
  return path;  // a POSIX path (host builds)
}

Url UrlFromUserInput(std::string_view text) {
  std::string s = Clean(text);
  if (s.empty()) return Url();
  if ((s.size() >= 3 && IsAsciiAlpha(s[0]) && s[1] == ':' && (s[2] == '\\' || s[2] == '/')) ||
      (s.size() > 2 && s[0] == '\\' && s[1] == '\\'))
    return ParseUrl(FileUrlFromPath(s));
  size_t schemeLen = SchemeLength(s);
  if (schemeLen) {
    std::string scheme;
    for (size_t i = 0; i < schemeLen; ++i) scheme += AsciiLower(s[i]);
    bool known = scheme == "http" || scheme == "https" || scheme == "file" || scheme == "about" ||
                 scheme == "data" || scheme == "javascript" || scheme == "mailto" ||
                 scheme == "ftp" || s.compare(schemeLen + 1, 2, "//") == 0;
    if (known) return ParseUrl(s);
  }
  return ParseUrl("http://" + s);
}

std::string FormUrlEncodeComponent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    unsigned char b = static_cast<unsigned char>(ch);
    if (IsAsciiAlnum(ch) || ch == '*' || ch == '-' || ch == '.' || ch == '_') out += ch;
    else if (ch == ' ') out += '+';
    else AppendEscape(out, b);
  }
  return out;
}

std::string FormUrlEncode(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) out += '&';
    out += FormUrlEncodeComponent(name);
    out += '=';
    out += FormUrlEncodeComponent(value);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> FormUrlDecode(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  auto decode = [](std::string_view encoded) {
    std::string plus(encoded);
    for (char& c : plus)
      if (c == '+') c = ' ';
    return PercentDecode(plus);
  };
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos) amp = text.size();
    std::string_view item = text.substr(pos, amp - pos);
    if (!item.empty()) {
      size_t eq = item.find('=');
      if (eq == std::string_view::npos) out.emplace_back(decode(item), "");
      else out.emplace_back(decode(item.substr(0, eq)), decode(item.substr(eq + 1)));
    }
    pos = amp + 1;
  }
  return out;
}

}  // namespace standin
