// URL parsing and resolution; see url.h.
#include "url.h"

#include <optional>

#include "ascii.h"
#include "url_host.h"

namespace standin {
namespace {

// Turns text into Url values and back, joins references to a base, and converts between URLs,
// Windows paths and form data. ParseUrl is the centre: it cleans the text, takes off scheme,
// fragment, query and authority in that order, and encodes what is left as the path. ResolveUrl
// mostly assembles the text of the target URL from base and reference and hands it to ParseUrl, so
// the same checks and encoding apply. That works because Encode leaves '%' alone, so parts encoded
// once pass through again unchanged. No state is kept between calls.
const char kHex[] = "0123456789ABCDEF";
void AppendEscape(std::string& out, unsigned char b) {
  out += '%';
  out += kHex[b >> 4];
  out += kHex[b & 15];
}

// --- Percent-encoding -------------------------------------------------------

bool InSet(unsigned char byte, EncodeSet set) {
  if (byte < 0x20 || byte > 0x7E) return true;
  auto any = [byte](std::string_view chars) { return chars.find(char(byte)) != std::string_view::npos; };
  switch (set) {
    case EncodeSet::C0Control: return false;
    case EncodeSet::Fragment: return any(" \"<>`");
    case EncodeSet::Query: return any(" \"#<>");
    case EncodeSet::SpecialQuery: return any(" \"#<>'");
    case EncodeSet::Path: return any(" \"#<>?^`{}");
    case EncodeSet::Userinfo: return any(" \"#<>?^`{}/:;=@[\\]|");
  }
  return false;
}

void AppendEncoded(std::string& out, char ch, EncodeSet set) {
  unsigned char byte = static_cast<unsigned char>(ch);
  if (InSet(byte, set)) AppendEscape(out, byte);
  else out += ch;
}

}  // namespace

std::string Encoded(std::string_view text, EncodeSet set) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) AppendEncoded(out, ch, set);
  return out;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

namespace {

// --- Schemes ----------------------------------------------------------------

struct SpecialScheme {
  std::string_view name;
  int defaultPort;
};
constexpr SpecialScheme kSpecialSchemes[] = {
    {"ftp", 21}, {"file", -1}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
};

const SpecialScheme* FindSpecial(std::string_view scheme) {
  for (const SpecialScheme& s : kSpecialSchemes)
    if (s.name == scheme) return &s;
  return nullptr;
}

int DefaultPort(std::string_view scheme) {
  const SpecialScheme* s = FindSpecial(scheme);
  return s ? s->defaultPort : -1;
}

// Trims C0 controls and spaces at both ends, removes tabs and newlines.
std::string Clean(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 0x20) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  std::string out;
  out.reserve(text.size());
  for (char ch : text)
    if (ch != '\t' && ch != '\n' && ch != '\r') out += ch;
  return out;
}

// The length of a valid scheme at the start of s (before ':'), or 0.
size_t SchemeLength(std::string_view text) {
  if (text.empty() || !IsAsciiAlpha(text[0])) return 0;
  size_t i = 1;
  while (i < text.size() && (IsAsciiAlnum(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.')) ++i;
  return (i < text.size() && text[i] == ':') ? i : 0;
}

// "C:" or "C|" (normalized: only "C:").
bool IsDriveLetter(std::string_view text, bool normalized = false) {
  return text.size() == 2 && IsAsciiAlpha(text[0]) && (text[1] == ':' || (!normalized && text[1] == '|'));
}

// Whether s starts with a drive letter that is all of s or followed by / \ ? #.
bool StartsWithDriveLetter(std::string_view text) {
  return text.size() >= 2 && IsDriveLetter(text.substr(0, 2)) &&
         (text.size() == 2 || text[2] == '/' || text[2] == '\\' || text[2] == '?' || text[2] == '#');
}

// --- The parser -------------------------------------------------------------

// The basic URL parser of the web, as a state machine over the cleaned input.
// The path is kept as a list of segments while parsing.
class UrlParser {
 public:
  UrlParser(std::string_view input, const Url* base)
      : input_(Clean(input)), base_(base && base->valid ? base : nullptr) {}

  Url Run() {
    if (!Parse()) return Url();
    url_.path.clear();
    if (!url_.opaquePath)
      for (const std::string& segment : segments_) url_.path += "/" + segment;
    else
      url_.path = opaque_;
    url_.valid = true;
    return url_;
  }

 private:
  enum class State {
    SchemeStart, Scheme, NoScheme, SpecialRelativeOrAuthority, PathOrAuthority, Relative, RelativeSlash,
    SpecialAuthoritySlashes, SpecialAuthorityIgnoreSlashes, Authority, Host, Port, File, FileSlash, FileHost,
    PathStart, Path, OpaquePath, Query, Fragment,
  };
  static constexpr int kEof = -1;

  int At(long index) const {
    return index >= 0 && size_t(index) < input_.size() ? static_cast<unsigned char>(input_[size_t(index)]) : kEof;
  }
  std::string_view Remaining() const {
    size_t from = size_t(pointer_ + 1);
    return from <= input_.size() ? std::string_view(input_).substr(from) : std::string_view();
  }
  bool Special() const { return FindSpecial(url_.scheme) != nullptr; }
  bool IsSlash(int ch) const { return ch == '/' || (ch == '\\' && Special()); }

  // Copies the base's credentials, host and port.
  void TakeBaseAuthority() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.hasHost = base_->hasHost;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  void TakeBasePath() {
    segments_.clear();
    if (base_->opaquePath || base_->path.empty()) return;
    std::vector<std::string_view> parts = Split(std::string_view(base_->path).substr(1), '/');
    for (std::string_view part : parts) segments_.emplace_back(part);
  }

  void ShortenPath() {
    if (url_.scheme == "file" && segments_.size() == 1 && IsDriveLetter(segments_[0], true)) return;
    if (!segments_.empty()) segments_.pop_back();
  }

  static bool IsSingleDot(std::string_view segment) {
    return segment == "." || EqualsIgnoringAsciiCase(segment, "%2e");
  }
  static bool IsDoubleDot(std::string_view segment) {
    return segment == ".." || EqualsIgnoringAsciiCase(segment, ".%2e") || EqualsIgnoringAsciiCase(segment, "%2e.") ||
           EqualsIgnoringAsciiCase(segment, "%2e%2e");
  }

  void StartQuery() {
    url_.hasQuery = true;
    url_.query.clear();
    state_ = State::Query;
  }
  void StartFragment() {
    url_.hasFragment = true;
    url_.fragment.clear();
    state_ = State::Fragment;
  }

  bool Parse() {
    for (pointer_ = 0;; ++pointer_) {
      int c = At(pointer_);
      if (!Step(c)) return false;
      if (c == kEof && pointer_ >= long(input_.size())) return true;
    }
  }

  // One step of the state machine on c (kEof past the end). False: failure.
  bool Step(int ch) {
    switch (state_) {
      case State::SchemeStart:
        if (ch != kEof && IsAsciiAlpha(char(ch))) {
          buffer_ += AsciiLower(char(ch));
          state_ = State::Scheme;
        } else {
          state_ = State::NoScheme;
          --pointer_;
        }
        return true;

      case State::Scheme:
        if (ch != kEof && (IsAsciiAlnum(char(ch)) || ch == '+' || ch == '-' || ch == '.')) {
          buffer_ += AsciiLower(char(ch));
        } else if (ch == ':') {
          url_.scheme = buffer_;
          buffer_.clear();
          if (url_.scheme == "file") {
            state_ = State::File;
          } else if (Special() && base_ && base_->scheme == url_.scheme) {
            state_ = State::SpecialRelativeOrAuthority;
          } else if (Special()) {
            state_ = State::SpecialAuthoritySlashes;
          } else if (Remaining().substr(0, 1) == "/") {
            state_ = State::PathOrAuthority;
            ++pointer_;
          } else {
            url_.opaquePath = true;
            state_ = State::OpaquePath;
          }
        } else {
          buffer_.clear();
          state_ = State::NoScheme;
          pointer_ = -1;
        }
        return true;

      case State::NoScheme:
        if (!base_ || (base_->opaquePath && ch != '#')) return false;
        if (base_->opaquePath) {
          url_.scheme = base_->scheme;
          url_.opaquePath = true;
          opaque_ = base_->path;
          url_.hasQuery = base_->hasQuery;
          url_.query = base_->query;
          StartFragment();
        } else {
          state_ = base_->scheme == "file" ? State::File : State::Relative;
          --pointer_;
        }
        return true;

      case State::SpecialRelativeOrAuthority:
        if (ch == '/' && Remaining().substr(0, 1) == "/") {
          state_ = State::SpecialAuthorityIgnoreSlashes;
          ++pointer_;
        } else {
          state_ = State::Relative;
          --pointer_;
        }
        return true;

      case State::PathOrAuthority:
        if (ch == '/') {
          state_ = State::Authority;
        } else {
          state_ = State::Path;
          --pointer_;
        }
        return true;

      case State::Relative:
        url_.scheme = base_->scheme;
        if (IsSlash(ch)) {
          state_ = State::RelativeSlash;
          return true;
        }
        TakeBaseAuthority();
        TakeBasePath();
        url_.hasQuery = base_->hasQuery;
        url_.query = base_->query;
        if (ch == '?') {
          StartQuery();
        } else if (ch == '#') {
          StartFragment();
        } else if (ch != kEof) {
          url_.hasQuery = false;
          url_.query.clear();
          ShortenPath();
          state_ = State::Path;
          --pointer_;
        }
        return true;

      case State::RelativeSlash:
        if (Special() && (ch == '/' || ch == '\\')) {
          state_ = State::SpecialAuthorityIgnoreSlashes;
        } else if (ch == '/') {
          state_ = State::Authority;
        } else {
          TakeBaseAuthority();
          state_ = State::Path;
          --pointer_;
        }
        return true;

      case State::SpecialAuthoritySlashes:
        state_ = State::SpecialAuthorityIgnoreSlashes;
        if (ch == '/' && Remaining().substr(0, 1) == "/") ++pointer_;
        else --pointer_;
        return true;

      case State::SpecialAuthorityIgnoreSlashes:
        if (ch != '/' && ch != '\\') {
          state_ = State::Authority;
          --pointer_;
        }
        return true;

      case State::Authority:
        if (ch == '@') {
          if (atSignSeen_) buffer_ = "%40" + buffer_;
          atSignSeen_ = true;
          for (char byte : buffer_) {
            if (byte == ':' && !passwordTokenSeen_) {
              passwordTokenSeen_ = true;
              continue;
            }
            AppendEncoded(passwordTokenSeen_ ? url_.password : url_.username, byte, EncodeSet::Userinfo);
          }
          buffer_.clear();
        } else if (ch == kEof || ch == '/' || ch == '?' || ch == '#' || (Special() && ch == '\\')) {
          if (atSignSeen_ && buffer_.empty()) return false;
          pointer_ -= long(buffer_.size()) + 1;
          buffer_.clear();
          state_ = State::Host;
        } else {
          buffer_ += char(ch);
        }
        return true;

      case State::Host:
        if (ch == ':' && !insideBrackets_) {
          if (buffer_.empty()) return false;
          if (!SetHost()) return false;
          state_ = State::Port;
        } else if (ch == kEof || ch == '/' || ch == '?' || ch == '#' || (Special() && ch == '\\')) {
          --pointer_;
          if (Special() && buffer_.empty()) return false;
          if (!SetHost()) return false;
          state_ = State::PathStart;
        } else {
          if (ch == '[') insideBrackets_ = true;
          if (ch == ']') insideBrackets_ = false;
          buffer_ += char(ch);
        }
        return true;

      case State::Port:
        if (ch != kEof && IsAsciiDigit(char(ch))) {
          buffer_ += char(ch);
        } else if (ch == kEof || ch == '/' || ch == '?' || ch == '#' || (Special() && ch == '\\')) {
          if (!buffer_.empty()) {
            long port = 0;
            for (char digit : buffer_) {
              port = port * 10 + (digit - '0');
              if (port > 65535) return false;
            }
            url_.port = port == DefaultPort(url_.scheme) ? -1 : int(port);
            buffer_.clear();
          }
          state_ = State::PathStart;
          --pointer_;
        } else {
          return false;
        }
        return true;

      case State::File:
        url_.scheme = "file";
        url_.hasHost = true;
        url_.host.clear();
        if (ch == '/' || ch == '\\') {
          state_ = State::FileSlash;
        } else if (base_ && base_->scheme == "file") {
          url_.host = base_->host;
          TakeBasePath();
          url_.hasQuery = base_->hasQuery;
          url_.query = base_->query;
          if (ch == '?') {
            StartQuery();
          } else if (ch == '#') {
            StartFragment();
          } else if (ch != kEof) {
            url_.hasQuery = false;
            url_.query.clear();
            if (!StartsWithDriveLetter(std::string_view(input_).substr(size_t(pointer_)))) ShortenPath();
            else segments_.clear();
            state_ = State::Path;
            --pointer_;
          }
        } else {
          state_ = State::Path;
          --pointer_;
        }
        return true;

      case State::FileSlash:
        if (ch == '/' || ch == '\\') {
          state_ = State::FileHost;
        } else {
          if (base_ && base_->scheme == "file") {
            url_.host = base_->host;
            if (!StartsWithDriveLetter(std::string_view(input_).substr(size_t(pointer_))) &&
                base_->path.size() >= 3 && IsDriveLetter(std::string_view(base_->path).substr(1, 2), true) &&
                (base_->path.size() == 3 || base_->path[3] == '/'))
              segments_.push_back(base_->path.substr(1, 2));
          }
          state_ = State::Path;
          --pointer_;
        }
        return true;

      case State::FileHost:
        if (ch == kEof || ch == '/' || ch == '\\' || ch == '?' || ch == '#') {
          --pointer_;
          if (IsDriveLetter(buffer_)) {
            state_ = State::Path;  // the buffer is the path's first segment
          } else if (buffer_.empty()) {
            url_.host.clear();
            state_ = State::PathStart;
          } else {
            if (!SetHost()) return false;
            if (url_.host == "localhost") url_.host.clear();
            state_ = State::PathStart;
          }
        } else {
          buffer_ += char(ch);
        }
        return true;

      case State::PathStart:
        if (Special()) {
          state_ = State::Path;
          if (ch != '/' && ch != '\\') --pointer_;
        } else if (ch == '?') {
          StartQuery();
        } else if (ch == '#') {
          StartFragment();
        } else if (ch != kEof) {
          state_ = State::Path;
          if (ch != '/') --pointer_;
        }
        return true;

      case State::Path:
        if (ch == kEof || IsSlash(ch) || ch == '?' || ch == '#') {
          bool slash = IsSlash(ch);
          if (IsDoubleDot(buffer_)) {
            ShortenPath();
            if (!slash) segments_.emplace_back();
          } else if (IsSingleDot(buffer_) && !slash) {
            segments_.emplace_back();
          } else if (!IsSingleDot(buffer_)) {
            if (url_.scheme == "file" && segments_.empty() && IsDriveLetter(buffer_)) buffer_[1] = ':';
            segments_.push_back(buffer_);
          }
          buffer_.clear();
          if (ch == '?') StartQuery();
          if (ch == '#') StartFragment();
        } else {
          AppendEncoded(buffer_, char(ch), EncodeSet::Path);
        }
        return true;

      case State::OpaquePath:
        if (ch == '?') {
          StartQuery();
        } else if (ch == '#') {
          StartFragment();
        } else if (ch == ' ') {
          // A space right before the query or fragment would be lost as
          // trailing space; it is kept encoded.
          std::string_view rest = Remaining();
          opaque_ += !rest.empty() && (rest[0] == '?' || rest[0] == '#') ? "%20" : " ";
        } else if (ch != kEof) {
          AppendEncoded(opaque_, char(ch), EncodeSet::C0Control);
        }
        return true;

      case State::Query:
        if (ch == '#' || ch == kEof) {
          url_.query += Encoded(buffer_, Special() ? EncodeSet::SpecialQuery : EncodeSet::Query);
          buffer_.clear();
          if (ch == '#') StartFragment();
        } else {
          buffer_ += char(ch);
        }
        return true;

      case State::Fragment:
        if (ch != kEof) AppendEncoded(url_.fragment, char(ch), EncodeSet::Fragment);
        return true;
    }
    return false;
  }

  bool SetHost() {
    std::optional<std::string> host = ParseHost(buffer_, Special());
    if (!host) return false;
    url_.hasHost = true;
    url_.host = std::move(*host);
    buffer_.clear();
    return true;
  }

  std::string input_;
  const Url* base_;
  Url url_;
  State state_ = State::SchemeStart;
  long pointer_ = 0;
  std::string buffer_;
  std::vector<std::string> segments_;
  std::string opaque_;
  bool atSignSeen_ = false;
  bool insideBrackets_ = false;
  bool passwordTokenSeen_ = false;
};

}  // namespace

bool Url::IsSpecial() const { return FindSpecial(scheme) != nullptr; }

Url ParseUrl(std::string_view text) { return UrlParser(text, nullptr).Run(); }

Url ResolveUrl(const Url& base, std::string_view reference) { return UrlParser(reference, &base).Run(); }

std::string ResolveUrl(std::string_view base, std::string_view reference) {
  return ResolveUrl(ParseUrl(base), reference).Serialize();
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
  if (hasHost) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += "@";
    }
    out += host;
    if (port >= 0) out += ":" + std::to_string(port);
  } else if (!opaquePath && path.size() > 1 && path[0] == '/' && path[1] == '/') {
    out += "/.";  // so that the path's empty first segment is not read as a host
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
  if (!valid || !IsSpecial() || scheme == "file") return "null";
  std::string out = scheme + "://" + host;
  if (port >= 0) out += ":" + std::to_string(port);
  return out;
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
    unsigned char byte = static_cast<unsigned char>(ch);
    if (ch == '\\') out += '/';
    else if (IsAsciiAlnum(ch) || (byte < 0x80 && std::string_view("/:!$&'()*+,;=@~-._").find(ch) !=
                                             std::string_view::npos))
      out += ch;
    else AppendEscape(out, byte);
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
    // "C:" alone means the current directory on that drive; the added backslash makes it the root.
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
    bool known = FindSpecial(scheme) || scheme == "about" || scheme == "data" || scheme == "javascript" ||
                 scheme == "mailto" || s.compare(schemeLen + 1, 2, "//") == 0;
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
    // out is non-empty after the first pair even if its name and value are empty, because '=' is
    // added for each pair.
    if (!out.empty()) out += '&';
    out += FormUrlEncodeComponent(name);
    out += '=';
    out += FormUrlEncodeComponent(value);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> FormUrlDecode(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> out;
  auto decode = [](std::string_view part) {
    std::string plus(part);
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
