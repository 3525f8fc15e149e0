// The cookie jar of the stand-in engine (RFC 6265 in its common form).
// Times are seconds since 1970-01-01 UTC and always given by the caller
// ("now"), so the jar is deterministic. Cookies are kept for http and https
// URLs only. Not thread-safe: one jar per engine, used on the UI thread.
#pragma once

#include <cstdint>
#include <string_view>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;  // lower case, no leading dot
  std::string path;    // starts with '/'
  bool hostOnly = true;     // no Domain attribute: sent to exactly `domain`
  bool secure = false;      // sent over https only
  bool httpOnly = false;    // hidden from document.cookie
  bool persistent = false;  // has an expiry (else: a session cookie)
  int64_t expires = 0;      // when persistent: seconds since the epoch
  uint64_t creation = 0;    // order of creation (older first among equal paths)
};

// RFC 6265 5.1.1 cookie date ("Wed, 21 Oct 2015 07:28:00 GMT" and the other
// common forms) -> seconds since the epoch; false when it is not a date.
bool ParseCookieDate(std::string_view text, int64_t* seconds);

class CookieJar {
 public:
  // Disabled: nothing is stored, nothing is sent; the stored cookies stay.
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }

  // Stores one Set-Cookie header value received for url: name=value;
  // Path; Domain (must domain-match the host; no Domain = host-only);
  // Expires / Max-Age (Max-Age wins; a time not after now deletes);
  // Secure (only from https or loopback); HttpOnly. fromScript is the
  // document.cookie setter: it cannot set or replace HttpOnly cookies.
  // Returns true when the jar changed (stored, replaced or deleted).
  bool SetCookie(std::string_view url, std::string_view setCookie, int64_t now,
                 bool fromScript = false);

  // The Cookie request header value for url ("a=1; b=2"): cookies whose
  // domain and path match, Secure ones only for https, longest path first,
  // then oldest first. "" when none (or disabled). forScript leaves out
  // HttpOnly cookies (document.cookie).
  std::string CookieHeader(std::string_view url, int64_t now, bool forScript = false) const;

  // All unexpired cookies, in storage order.
  std::vector<Cookie> All(int64_t now) const;
  size_t Size() const { return cookies_.size(); }
  void Clear() { cookies_.clear(); }
  // Drops session cookies (end of a browsing session).
  void ClearSessionCookies();
  void RemoveExpired(int64_t now);

  // Persistence in the Netscape cookies.txt format (as curl writes it):
  //   domain TAB includeSubdomains TAB path TAB secure TAB expires TAB name TAB value
  // with "#HttpOnly_" before the domain of HttpOnly cookies. Write gives the
  // persistent, unexpired cookies (and session ones when includeSession, with
  // expires 0). Read merges a text's unexpired cookies into the jar;
  // malformed lines are skipped, an expiry past 9999-12-31 reads as that day.
  // (The platform keeps the text in a file.)
  std::string Write(int64_t now, bool includeSession = false) const;
  void Read(std::string_view text, int64_t now);

 private:
  void Store(Cookie cookie, int64_t now);

  std::vector<Cookie> cookies_;
  uint64_t nextCreation_ = 1;
  bool enabled_ = true;
};

}  // namespace standin
