// Cookie jar; see cookies.h.
#include "cookies.h"

#include <algorithm>

#include "ascii.h"
#include "url.h"

namespace standin {
namespace {

// Measured on the whole Set-Cookie value, attributes included.
constexpr size_t kMaxCookieBytes = 4096;
// Store makes room before it adds, so this many cookies may stand for one domain but no more.
constexpr size_t kMaxCookiesPerDomain = 60;
constexpr size_t kMaxCookies = 3000;
// Later expiry times are cut to this one, both in SetCookie and in Read, which also keeps the sums
// and products there far from overflow.
constexpr int64_t kMaxExpiry = 253402300799;  // 9999-12-31T23:59:59Z

// A leading '[' marks an IPv6 literal; otherwise digits and dots alone are enough, with no check
// that they form a proper address.
bool IsIpAddress(std::string_view host) {
  if (!host.empty() && host[0] == '[') return true;
  if (host.empty()) return false;
  for (char c : host)
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  return true;
}

// RFC 6265 5.1.3.
bool DomainMatches(std::string_view host, std::string_view domain) {
  if (host == domain) return true;
  // The parts of a numeric address are no domain hierarchy, so matching by its tail would tie
  // unrelated hosts together.
  if (IsIpAddress(host)) return false;
  return host.size() > domain.size() && host.substr(host.size() - domain.size()) == domain &&
         host[host.size() - domain.size() - 1] == '.';
}

// RFC 6265 5.1.4.
bool PathMatches(std::string_view requestPath, std::string_view cookiePath) {
  if (requestPath == cookiePath) return true;
  // A prefix counts only at a segment boundary: "/docs" covers "/docs/a" but not "/docsets".
  // cookiePath must not be empty because of back(); SetCookie and Read store only paths that start
  // with '/'.
  if (requestPath.size() > cookiePath.size() &&
      requestPath.substr(0, cookiePath.size()) == cookiePath)
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
  return false;
}

// The directory of the request path, without its last slash: "/a/b" and "/a/" both give "/a",
// while "/a" gives "/".
std::string DefaultPath(std::string_view path) {
  if (path.empty() || path[0] != '/') return "/";
  size_t slash = path.rfind('/');
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// These hosts may set and receive Secure cookies over plain http. The comparison is exact, so
// other spellings of a loopback address do not count.
bool IsLoopback(std::string_view host) {
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

// Days from 1970-01-01. Years are counted from March, which puts the leap day last, and grouped
// into eras of 400 years, or 146097 days. For 1970-01-01 the year becomes 1969, era 4, yoe 369,
// doy 306 and doe 135080; 584388 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(year - era * 400);
  // Turns March into month 0 and February into 11. The -3 is converted to unsigned and wraps
  // round, which still gives month - 3.
  const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The colon (0x3A) is left out on purpose of the ranges, so that "10:18:14" stays one token, while
// '-' is in them and "09-Jun-2021" splits into three.
bool IsDelimiter(char ch) {
  unsigned char b = static_cast<unsigned char>(ch);
  return b == 0x09 || (b >= 0x20 && b <= 0x2F) || (b >= 0x3B && b <= 0x40) ||
         (b >= 0x5B && b <= 0x60) || (b >= 0x7B && b <= 0x7E);
}

}  // namespace

// Each token is offered to the fields still missing, in the order time, day, month, year, and the
// first that accepts it takes it. In "09 Jun 2021 10:18:14 GMT", 09 becomes the day, Jun the month
// and 2021 the year; GMT fits nothing and is dropped. *seconds is written only on success.
bool ParseCookieDate(std::string_view text, int64_t* seconds) {
  bool foundTime = false, foundDay = false, foundMonth = false, foundYear = false;
  int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsDelimiter(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsDelimiter(text[i])) ++i;
    std::string_view tok = text.substr(start, i - start);
    if (tok.empty()) continue;
    // Reads at most maxN digits and leaves pos behind them. Callers then check that no further
    // digit follows, which is why "2021" is not taken as day 20.
    auto digitsAt = [&](size_t& pos, int minN, int maxN, int& out) {
      int n = 0;
      out = 0;
      while (pos < tok.size() && tok[pos] >= '0' && tok[pos] <= '9' && n < maxN) {
        out = out * 10 + (tok[pos] - '0');
        ++pos;
        ++n;
      }
      return n >= minN;
    };
    if (!foundTime) {
      size_t p = 0;
      int h, m, sec;
      if (digitsAt(p, 1, 2, h) && p < tok.size() && tok[p] == ':' && (++p, digitsAt(p, 1, 2, m)) &&
          p < tok.size() && tok[p] == ':' && (++p, digitsAt(p, 1, 2, sec)) &&
          (p == tok.size() || tok[p] < '0' || tok[p] > '9')) {
        foundTime = true;
        hour = h, minute = m, second = sec;
        continue;
      }
    }
    if (!foundDay) {
      size_t p = 0;
      int d;
      if (digitsAt(p, 1, 2, d) && (p == tok.size() || tok[p] < '0' || tok[p] > '9')) {
        foundDay = true;
        day = d;
        continue;
      }
    }
    if (!foundMonth && tok.size() >= 3) {
      static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                           "jul", "aug", "sep", "oct", "nov", "dec"};
      // Three letters decide, so "June" works as well as "Jun".
      std::string l = AsciiLower(tok.substr(0, 3));
      bool hit = false;
      for (int m = 0; m < 12; ++m)
        if (l == months[m]) {
          month = m + 1;
          hit = true;
        }
      if (hit) {
        foundMonth = true;
        continue;
      }
    }
    if (!foundYear) {
      size_t p = 0;
      int y;
      if (digitsAt(p, 2, 4, y) && (p == tok.size() || tok[p] < '0' || tok[p] > '9')) {
        foundYear = true;
        year = y;
        continue;
      }
    }
  }
  // Two-digit years: 94 becomes 1994 and 21 becomes 2021.
  if (foundYear && year >= 70 && year <= 99) year += 1900;
  if (foundYear && year >= 0 && year <= 69) year += 2000;
  if (!foundTime || !foundDay || !foundMonth || !foundYear) return false;
  // The month needs no check, as it can only come from the table of names.
  if (day < 1 || day > 31 || year < 1601 || hour > 23 || minute > 59 || second > 59) return false;
  *seconds = DaysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 +
             minute * 60 + second;
  return true;
}

// Parses the whole header before it touches the jar. True means that a cookie was stored, or that
// an expired one removed a cookie already held; a refused cookie leaves the jar as it was.
bool CookieJar::SetCookie(std::string_view urlText, std::string_view header, int64_t now,
                          bool fromScript) {
  // SetCookie and CookieHeader obey this switch; All, Write and Read work regardless of it.
  if (!enabled_) return false;
  Url url = ParseUrl(urlText);
  if (!url.valid || !url.IsHttp() || url.host.empty()) return false;
  if (header.size() > kMaxCookieBytes) return false;

  // name=value
  size_t semi = header.find(';');
  std::string_view pair = header.substr(0, semi);
  std::string_view attrs = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
  // Control characters other than tab refuse the cookie, so neither name nor value can hold a line
  // break, which ends a record in Write's text.
  for (char c : pair)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
  size_t eq = pair.find('=');
  Cookie c;
  if (eq == std::string_view::npos) {
    c.value = std::string(TrimSpacesAndTabs(pair));  // "x" is a cookie with an empty name
  } else {
    c.name = std::string(TrimSpacesAndTabs(pair.substr(0, eq)));
    c.value = std::string(TrimSpacesAndTabs(pair.substr(eq + 1)));
  }
  if (c.name.empty() && c.value.empty()) return false;

  bool hasMaxAge = false, hasExpires = false;
  int64_t maxAgeExpiry = 0, expiresAt = 0;
  std::string domainAttr, pathAttr;
  bool hasPath = false;
  // Attributes may come in any order and unknown ones are skipped. A later valid one overrides an
  // earlier one of the same name.
  while (!attrs.empty()) {
    size_t next = attrs.find(';');
    std::string_view av = attrs.substr(0, next);
    attrs = next == std::string_view::npos ? std::string_view() : attrs.substr(next + 1);
    size_t aeq = av.find('=');
    // Without an '=' aeq is npos, so the whole piece is the key, as for a bare "Secure".
    std::string key = AsciiLower(TrimSpacesAndTabs(av.substr(0, aeq)));
    std::string_view val =
        aeq == std::string_view::npos ? std::string_view() : TrimSpacesAndTabs(av.substr(aeq + 1));
    if (key == "expires") {
      int64_t t;
      // A date that cannot be read is ignored, and an earlier valid Expires stands.
      if (ParseCookieDate(val, &t)) {
        hasExpires = true;
        expiresAt = t;
      }
    } else if (key == "max-age") {
      if (val.empty()) continue;
      bool neg = val[0] == '-';
      std::string_view digits = neg ? val.substr(1) : val;
      if (digits.empty()) continue;
      bool ok = true;
      int64_t v = 0;
      for (char ch : digits) {
        if (ch < '0' || ch > '9') { ok = false; break; }
        // v stops growing once it reaches the limit, so a long run of digits cannot overflow, yet
        // the remaining characters are still checked.
        if (v < kMaxExpiry) v = v * 10 + (ch - '0');
      }
      if (!ok) continue;
      hasMaxAge = true;
      // Zero or a negative age gives a time before any now, which marks the cookie for deletion.
      // Otherwise now = 1000 and Max-Age=60 give 1060; comparing with kMaxExpiry - now avoids
      // adding first and overflowing.
      maxAgeExpiry = (neg || v == 0) ? INT64_MIN : (v > kMaxExpiry - now ? kMaxExpiry : now + v);
    } else if (key == "domain") {
      if (val.empty()) continue;  // an empty Domain is ignored, an earlier one stands
      std::string_view d = val;
      // ".example.com" and "example.com" mean the same.
      if (!d.empty() && d[0] == '.') d.remove_prefix(1);
      domainAttr = AsciiLower(d);
    } else if (key == "path") {
      // The last Path counts; an empty one (or one not starting with '/')
      // means the default path.
      hasPath = !val.empty() && val[0] == '/';
      if (hasPath) pathAttr = std::string(val);
    } else if (key == "secure") {
      c.secure = true;
    } else if (key == "httponly") {
      c.httpOnly = true;
    }
  }

  // Max-Age beats Expires wherever the two stand in the header. With neither, the cookie is not
  // persistent and ClearSessionCookies drops it.
  if (hasMaxAge) {
    c.persistent = true;
    c.expires = maxAgeExpiry;
  } else if (hasExpires) {
    c.persistent = true;
    c.expires = std::min(expiresAt, kMaxExpiry);
  }

  if (!domainAttr.empty()) {
    // A host may name itself or a parent domain, not a sibling or a subdomain of its own.
    if (!DomainMatches(url.host, domainAttr)) return false;
    // A bare top-level name ("com") is no cookie domain unless it is the host.
    if (domainAttr.find('.') == std::string::npos && domainAttr != url.host) return false;
    c.domain = domainAttr;
    c.hostOnly = false;
  } else {
    // Without a Domain the cookie goes back to exactly this host, not to its subdomains.
    c.domain = url.host;
    c.hostOnly = true;
  }
  c.path = hasPath ? pathAttr : DefaultPath(url.path);
  if (c.secure && url.scheme != "https" && !IsLoopback(url.host)) return false;
  // Script can neither create an HttpOnly cookie nor, further down, replace or delete one.
  if (fromScript && c.httpOnly) return false;

  size_t before = cookies_.size();
  bool deleted = c.persistent && c.expires <= now;
  // An existing cookie with the same name, domain and path is replaced.
  for (size_t i = 0; i < cookies_.size(); ++i) {
    Cookie& old = cookies_[i];
    if (old.name == c.name && old.domain == c.domain && old.path == c.path) {
      if (fromScript && old.httpOnly) return false;
      // The replacement inherits its predecessor's place in age, which decides the order in
      // CookieHeader and who is evicted first in Store.
      c.creation = old.creation;
      cookies_.erase(cookies_.begin() + long(i));
      // At most one can match, since both callers of Store remove the old cookie before adding the
      // new one.
      break;
    }
  }
  // An expired cookie is never stored; its only effect is the removal above.
  if (deleted) return cookies_.size() != before;
  Store(std::move(c), now);
  return true;
}

// Expects that no cookie with the same name, domain and path is left in the jar. It adds without
// looking for one.
void CookieJar::Store(Cookie cookie, int64_t now) {
  // A creation of 0 counts as not numbered yet; SetCookie passes the old number when it replaces a
  // cookie.
  if (cookie.creation == 0) cookie.creation = nextCreation_++;
  // Limits: per domain and in all, dropping the expired, then the oldest.
  size_t sameDomain = 0;
  for (const Cookie& k : cookies_)
    if (k.domain == cookie.domain) ++sameDomain;
  if (sameDomain >= kMaxCookiesPerDomain || cookies_.size() >= kMaxCookies) {
    // Expired cookies go first, so that live ones are evicted only if that was not enough.
    RemoveExpired(now);
    while (true) {
      // Counted anew on each pass, because an erase shifts the indexes.
      sameDomain = 0;
      size_t oldest = cookies_.size();
      for (size_t i = 0; i < cookies_.size(); ++i)
        if (cookies_[i].domain == cookie.domain) {
          ++sameDomain;
          if (oldest == cookies_.size() || cookies_[i].creation < cookies_[oldest].creation) oldest = i;
        }
      // With 60 held, the oldest of this domain goes and 59 remain, leaving room for the new one.
      // oldest is a valid index here because the domain has cookies.
      if (sameDomain >= kMaxCookiesPerDomain) {
        cookies_.erase(cookies_.begin() + long(oldest));
        continue;
      }
      // Here the oldest cookie of any domain goes.
      if (cookies_.size() >= kMaxCookies) {
        auto it = std::min_element(cookies_.begin(), cookies_.end(), [](const Cookie& first, const Cookie& second) {
          return first.creation < second.creation;
        });
        cookies_.erase(it);
        continue;
      }
      break;
    }
  }
  cookies_.push_back(std::move(cookie));
}

// Expired cookies are passed over but not removed, as the method is const; RemoveExpired does
// that.
std::string CookieJar::CookieHeader(std::string_view urlText, int64_t now, bool forScript) const {
  if (!enabled_) return "";
  Url url = ParseUrl(urlText);
  if (!url.valid || !url.IsHttp() || url.host.empty()) return "";
  std::vector<const Cookie*> hits;
  for (const Cookie& c : cookies_) {
    if (c.persistent && c.expires <= now) continue;
    if (c.hostOnly ? url.host != c.domain : !DomainMatches(url.host, c.domain)) continue;
    if (!PathMatches(url.path.empty() ? "/" : url.path, c.path)) continue;
    if (c.secure && url.scheme != "https" && !IsLoopback(url.host)) continue;
    if (forScript && c.httpOnly) continue;
    // The pointers hold because the jar does not change before the string is built.
    hits.push_back(&c);
  }
  // Longer, more specific paths come first, and the older cookie among equals.
  std::stable_sort(hits.begin(), hits.end(), [](const Cookie* first, const Cookie* second) {
    if (first->path.size() != second->path.size()) return first->path.size() > second->path.size();
    return first->creation < second->creation;
  });
  std::string out;
  for (const Cookie* c : hits) {
    if (!out.empty()) out += "; ";
    // A nameless cookie is sent as its bare value, the way SetCookie took it in.
    if (!c->name.empty()) out += c->name + "=";
    out += c->value;
  }
  return out;
}

std::vector<Cookie> CookieJar::All(int64_t now) const {
  std::vector<Cookie> out;
  for (const Cookie& c : cookies_)
    if (!c.persistent || c.expires > now) out.push_back(c);
  return out;
}

void CookieJar::ClearSessionCookies() {
  cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(),
                                [](const Cookie& cookie) { return !cookie.persistent; }),
                 cookies_.end());
}

void CookieJar::RemoveExpired(int64_t now) {
  cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(),
                                [&](const Cookie& cookie) { return cookie.persistent && cookie.expires <= now; }),
                 cookies_.end());
}

// One line per cookie with seven fields between tabs: domain, whether subdomains are included,
// path, secure, expiry, name, value. Read takes the same layout back.
std::string CookieJar::Write(int64_t now, bool includeSession) const {
  std::string text = "# Netscape HTTP Cookie File\n";
  for (const Cookie& c : cookies_) {
    // Persistent cookies are left out once expired, session cookies unless they are asked for.
    if (c.persistent ? c.expires <= now : !includeSession) continue;
    if (c.httpOnly) text += "#HttpOnly_";
    text += c.hostOnly ? "" : ".";
    // A session cookie gets expiry 0, which Read turns back into a session cookie.
    text += c.domain + '\t' + (c.hostOnly ? "FALSE" : "TRUE") + '\t' + c.path + '\t' + (c.secure ? "TRUE" : "FALSE") +
            '\t' + std::to_string(c.persistent ? c.expires : 0) + '\t' + c.name + '\t' + c.value + '\n';
  }
  return text;
}

// Adds to what the jar holds rather than replacing it. A malformed line is skipped and the rest
// still read.
void CookieJar::Read(std::string_view text, int64_t now) {
  size_t lines = 0;
  // Blank lines and comments count towards the limit too.
  for (size_t start = 0; start < text.size() && lines++ < 100000;) {
    size_t end = std::min(text.find('\n', start), text.size());
    std::string_view l = text.substr(start, end - start);
    start = end + 1;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    bool httpOnly = false;
    // Tested before the comment rule, which would otherwise drop these lines for their '#'.
    if (l.substr(0, 10) == "#HttpOnly_") {
      httpOnly = true;
      l.remove_prefix(10);
    } else if (l.empty() || l[0] == '#') {
      continue;
    }
    std::vector<std::string_view> fields;
    size_t pos = 0;
    // Only the first six tabs separate fields; later ones belong to the value.
    while (fields.size() < 6) {
      size_t tab = l.find('\t', pos);
      if (tab == std::string_view::npos) break;
      fields.push_back(l.substr(pos, tab - pos));
      pos = tab + 1;
    }
    if (fields.size() != 6) continue;
    fields.push_back(l.substr(pos));  // the value may hold anything but newlines
    Cookie c;
    std::string_view domain = fields[0];
    // The flag alone decides this; the leading dot is merely stripped.
    c.hostOnly = fields[1] != "TRUE";
    if (!domain.empty() && domain[0] == '.') domain.remove_prefix(1);
    c.domain = AsciiLower(domain);
    c.path = std::string(fields[2]);
    c.secure = fields[3] == "TRUE";
    c.httpOnly = httpOnly;
    // Seconds since the epoch; a time past the last one kept is that time,
    // as for the cookies of Set-Cookie.
    int64_t exp = 0;
    bool ok = !fields[4].empty();
    for (char ch : fields[4]) {
      if (ch < '0' || ch > '9') {
        ok = false;
        break;
      }
      // Cut at every digit, so exp * 10 stays small however long the field is.
      exp = std::min(exp * 10 + (ch - '0'), kMaxExpiry);
    }
    // PathMatches depends on stored paths being non-empty.
    if (!ok || c.domain.empty() || c.path.empty() || c.path[0] != '/') continue;
    c.persistent = exp != 0;
    c.expires = exp;
    c.name = std::string(fields[5]);
    c.value = std::string(fields[6]);
    // Comes before the search for a match, so an expired line does not remove a live cookie of the
    // same name, domain and path.
    if (c.persistent && c.expires <= now) continue;
    for (size_t i = 0; i < cookies_.size(); ++i)
      if (cookies_[i].name == c.name && cookies_[i].domain == c.domain && cookies_[i].path == c.path) {
        // The newer line wins. Unlike in SetCookie, the old cookie's creation number is not
        // carried over.
        cookies_.erase(cookies_.begin() + long(i));
        break;
      }
    Store(std::move(c), now);
  }
}

}  // namespace standin
