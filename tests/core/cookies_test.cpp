// Cookie jar: path, domain, expiry, flags, enabled switch, persistence.
#include <gtest/gtest.h>

#include "cookies.h"

namespace standin {
namespace {

// The jar calls take the time as an argument, so expiry can be tested by passing a later value
// such as kNow + 61 instead of waiting.
constexpr int64_t kNow = 1700000000;  // 2023-11-14T22:13:20Z

// The accepted strings are the three HTTP date layouts: RFC 1123, RFC 850 with a two-digit year,
// and asctime, which names no zone and is read as GMT. The year 70 has to become 1970 for the
// second result to be 1.
TEST(Cookies, Dates) {
  int64_t t = 0;
  ASSERT_TRUE(ParseCookieDate("Wed, 21 Oct 2015 07:28:00 GMT", &t));
  EXPECT_EQ(t, 1445412480);
  ASSERT_TRUE(ParseCookieDate("Thursday, 01-Jan-70 00:00:01 GMT", &t));
  EXPECT_EQ(t, 1);
  ASSERT_TRUE(ParseCookieDate("Sun Nov  6 08:49:37 1994", &t));
  EXPECT_EQ(t, 784111777);
  EXPECT_FALSE(ParseCookieDate("yesterday", &t));
  EXPECT_FALSE(ParseCookieDate("", &t));
}

TEST(Cookies, PathAndOrder) {
  CookieJar jar;
  EXPECT_TRUE(jar.SetCookie("http://a.com/dir/page.html", "d=1", kNow));  // default path /dir
  EXPECT_TRUE(jar.SetCookie("http://a.com/", "root=2; Path=/", kNow));
  EXPECT_TRUE(jar.SetCookie("http://a.com/", "deep=3; path=/dir/sub", kNow));
  // A cookie path covers whole segments: /dir matches /dir and /dir/sub/x but not /directory.
  // Longer paths go first in the header, so deep (/dir/sub) leads d (/dir) and root (/) although
  // it was set last.
  EXPECT_EQ(jar.CookieHeader("http://a.com/", kNow), "root=2");
  EXPECT_EQ(jar.CookieHeader("http://a.com/dir", kNow), "d=1; root=2");
  EXPECT_EQ(jar.CookieHeader("http://a.com/dir/sub/x", kNow), "deep=3; d=1; root=2");
  EXPECT_EQ(jar.CookieHeader("http://a.com/directory", kNow), "root=2");
  // Replacement keeps the place (creation order).
  EXPECT_TRUE(jar.SetCookie("http://a.com/", "first=1; path=/", kNow));
  EXPECT_TRUE(jar.SetCookie("http://a.com/", "root=new; path=/", kNow));
  EXPECT_EQ(jar.CookieHeader("http://a.com/", kNow), "root=new; first=1");
  // Four entries, not five: d, root, deep and first. The second root has the same name, domain and
  // path as the stored one, so it overwrote the value.
  EXPECT_EQ(jar.Size(), 4u);
}

// RFC 6265 5.2.3 and 5.2.4: an empty Domain is ignored, an empty Path means
// the default path; of several, the last one counts.
TEST(Cookies, EmptyPathAndDomainAttributes) {
  // Here domain is the stored form, without a leading dot. hostOnly is true when no Domain
  // attribute took effect, and domain is then the request host itself.
  struct Case {
    const char* setCookie;
    const char* domain;
    bool hostOnly;
    const char* path;
  };
  // An empty Path counts as the last one, so "Path=/x; Path=" goes back to /dir, while an empty
  // Domain is skipped, so "Domain=a.com; Domain=" keeps a.com. "Domain=." is not empty: it counts
  // as the last one, names nothing once its dot is gone, and leaves a host-only cookie. "Path=x"
  // lacks the leading slash and gives the default path too.
  const Case cases[] = {
      {"c=1; Path=", "www.a.com", true, "/dir"},
      {"c=1; Path=/x; Path=", "www.a.com", true, "/dir"},
      {"c=1; Path=; Path=/x", "www.a.com", true, "/x"},
      {"c=1; Path=x", "www.a.com", true, "/dir"},
      {"c=1; Domain=", "www.a.com", true, "/dir"},
      {"c=1; Domain=a.com; Domain=", "a.com", false, "/dir"},
      {"c=1; Domain=; Domain=.a.com", "a.com", false, "/dir"},
      {"c=1; Domain=a.com; Domain=.", "www.a.com", true, "/dir"},
  };
  for (const Case& c : cases) {
    // A new jar for each row keeps cookies of earlier rows from adding to the single entry checked
    // below.
    CookieJar jar;
    ASSERT_TRUE(jar.SetCookie("http://www.a.com/dir/page", c.setCookie, kNow)) << c.setCookie;
    std::vector<Cookie> all = jar.All(kNow);
    ASSERT_EQ(all.size(), 1u) << c.setCookie;
    EXPECT_EQ(all[0].domain, c.domain) << c.setCookie;
    EXPECT_EQ(all[0].hostOnly, c.hostOnly) << c.setCookie;
    EXPECT_EQ(all[0].path, c.path) << c.setCookie;
  }
}

TEST(Cookies, Domains) {
  CookieJar jar;
  EXPECT_TRUE(jar.SetCookie("http://www.a.com/", "host=1", kNow));
  EXPECT_TRUE(jar.SetCookie("http://www.a.com/", "dom=2; Domain=.A.com", kNow));
  EXPECT_FALSE(jar.SetCookie("http://www.a.com/", "evil=3; domain=b.com", kNow));
  EXPECT_FALSE(jar.SetCookie("http://www.a.com/", "tld=4; domain=com", kNow));
  EXPECT_FALSE(jar.SetCookie("http://www.a.com/", "sub=5; domain=x.www.a.com", kNow));
  EXPECT_EQ(jar.CookieHeader("http://www.a.com/", kNow), "host=1; dom=2");
  EXPECT_EQ(jar.CookieHeader("http://a.com/", kNow), "dom=2");
  EXPECT_EQ(jar.CookieHeader("http://x.a.com/", kNow), "dom=2");
  EXPECT_EQ(jar.CookieHeader("http://sub.www.a.com/", kNow), "dom=2");
  EXPECT_EQ(jar.CookieHeader("http://b.com/", kNow), "");
  // aa.com ends in the text "a.com", but a domain match has to begin at a dot.
  EXPECT_EQ(jar.CookieHeader("http://aa.com/", kNow), "");
  // IP hosts and localhost.
  EXPECT_TRUE(jar.SetCookie("http://127.0.0.1:8917/", "ip=1", kNow));
  EXPECT_EQ(jar.CookieHeader("http://127.0.0.1:8917/x", kNow), "ip=1");
  // A single-label Domain is taken here because it equals the host, unlike com above.
  EXPECT_TRUE(jar.SetCookie("http://localhost/", "l=1; domain=localhost", kNow));
  EXPECT_EQ(jar.CookieHeader("http://localhost/", kNow), "l=1");
  // Not for other schemes or bad URLs.
  EXPECT_FALSE(jar.SetCookie("file:///C:/x.html", "f=1", kNow));
  EXPECT_FALSE(jar.SetCookie("not a url", "f=1", kNow));
  EXPECT_EQ(jar.CookieHeader("file:///C:/x.html", kNow), "");
}

TEST(Cookies, Expiry) {
  CookieJar jar;
  EXPECT_TRUE(jar.SetCookie("http://a.com/", "s=1", kNow));
  EXPECT_TRUE(jar.SetCookie("http://a.com/", "m=2; Max-Age=60", kNow));
  EXPECT_TRUE(jar.SetCookie("http://a.com/", "e=3; Expires=Wed, 21 Oct 2099 07:28:00 GMT", kNow));
  // Max-Age wins over Expires wherever both are given: this cookie is gone at kNow + 30 in spite
  // of its 2099 date.
  EXPECT_TRUE(jar.SetCookie("http://a.com/", "both=4; Expires=Wed, 21 Oct 2099 07:28:00 GMT; max-age=10", kNow));
  EXPECT_FALSE(jar.SetCookie("http://a.com/", "old=5; expires=Wed, 21 Oct 2015 07:28:00 GMT", kNow));
  EXPECT_EQ(jar.CookieHeader("http://a.com/", kNow), "s=1; m=2; e=3; both=4");
  EXPECT_EQ(jar.CookieHeader("http://a.com/", kNow + 30), "s=1; m=2; e=3");
  EXPECT_EQ(jar.CookieHeader("http://a.com/", kNow + 61), "s=1; e=3");
  // Deletion by a past date or Max-Age=0.
  EXPECT_TRUE(jar.SetCookie("http://a.com/", "e=; expires=Thu, 01 Jan 1970 00:00:00 GMT", kNow));
  // A cookie that arrives already expired gives true here, where it removes a stored one, but
  // false for old=5 above, where there was none to remove.
  EXPECT_TRUE(jar.SetCookie("http://a.com/", "s=x; Max-Age=0", kNow));
  EXPECT_EQ(jar.CookieHeader("http://a.com/", kNow), "m=2; both=4");
  // m lasted 60 seconds and both lasted 10, so at kNow + 100 nothing remains. Size takes no time
  // argument, hence the explicit removal before it.
  jar.RemoveExpired(kNow + 100);
  EXPECT_EQ(jar.Size(), 0u);
  // Session cookies go with ClearSessionCookies.
  jar.SetCookie("http://a.com/", "s=1", kNow);
  jar.SetCookie("http://a.com/", "p=1; max-age=100", kNow);
  jar.ClearSessionCookies();
  EXPECT_EQ(jar.CookieHeader("http://a.com/", kNow), "p=1");
}

TEST(Cookies, SecureHttpOnlyAndScript) {
  CookieJar jar;
  // A Secure cookie can be set from https only, and is later sent to https only; h below lacks the
  // flag and goes to both schemes.
  EXPECT_FALSE(jar.SetCookie("http://a.com/", "sec=1; Secure", kNow));
  EXPECT_TRUE(jar.SetCookie("https://a.com/", "sec=1; Secure", kNow));
  EXPECT_TRUE(jar.SetCookie("https://a.com/", "h=2; HttpOnly", kNow));
  EXPECT_EQ(jar.CookieHeader("https://a.com/", kNow), "sec=1; h=2");
  EXPECT_EQ(jar.CookieHeader("http://a.com/", kNow), "h=2");
  // The last argument marks access by script. Script does not see HttpOnly cookies, and the next
  // two calls show that it can neither overwrite nor create one.
  EXPECT_EQ(jar.CookieHeader("https://a.com/", kNow, true), "sec=1");
  EXPECT_FALSE(jar.SetCookie("https://a.com/", "h=script", kNow, true));
  EXPECT_FALSE(jar.SetCookie("https://a.com/", "x=1; httponly", kNow, true));
  EXPECT_TRUE(jar.SetCookie("https://a.com/", "js=1", kNow, true));
  EXPECT_EQ(jar.CookieHeader("https://a.com/", kNow), "sec=1; h=2; js=1");
  // wkeSetCookie style strings, odd forms.
  EXPECT_TRUE(jar.SetCookie("http://a.com/x/y", "name=value; path=/", kNow));
  // Blanks around the name, the value and the attribute parts are trimmed, but the one inside the
  // value stays: "spaced=v w".
  EXPECT_TRUE(jar.SetCookie("http://a.com/", "  spaced  =  v w  ;  Path = /  ", kNow));
  EXPECT_TRUE(jar.SetCookie("http://a.com/", "novalue", kNow));
  EXPECT_FALSE(jar.SetCookie("http://a.com/", "", kNow));
  EXPECT_FALSE(jar.SetCookie("http://a.com/", "=", kNow));
  EXPECT_EQ(jar.CookieHeader("http://a.com/x", kNow), "h=2; js=1; name=value; spaced=v w; novalue");
}

// Switching the jar off blocks both storing and sending but keeps what it holds: a=1 is back
// afterwards, while b=2 was refused and stays lost.
TEST(Cookies, Disabled) {
  CookieJar jar;
  jar.SetCookie("http://a.com/", "a=1", kNow);
  jar.SetEnabled(false);
  EXPECT_FALSE(jar.Enabled());
  EXPECT_FALSE(jar.SetCookie("http://a.com/", "b=2", kNow));
  EXPECT_EQ(jar.CookieHeader("http://a.com/", kNow), "");
  jar.SetEnabled(true);
  EXPECT_EQ(jar.CookieHeader("http://a.com/", kNow), "a=1");
}

TEST(Cookies, Persistence) {
  std::string text;
  {
    CookieJar jar;
    jar.Read("", kNow);  // no jar yet
    EXPECT_EQ(jar.Size(), 0u);
    jar.SetCookie("http://a.com/", "p=1; max-age=1000", kNow);
    // The value contains a tab, which is also the column separator of the jar text, so it has to
    // survive the round trip whole.
    jar.SetCookie("https://www.a.com/", "d=tab\tx; domain=a.com; path=/d; secure; httponly; max-age=1000", kNow);
    jar.SetCookie("http://a.com/", "session=1", kNow);
    jar.SetCookie("http://a.com/", "soon=1; max-age=5", kNow);
    text = jar.Write(kNow);
  }
  {
    CookieJar jar;
    jar.Read(text, kNow + 10);
    // Two of the four come back: session has no expiry and is not kept, and soon has run out by
    // kNow + 10.
    EXPECT_EQ(jar.Size(), 2u);
    EXPECT_EQ(jar.CookieHeader("http://a.com/", kNow + 10), "p=1");
    EXPECT_EQ(jar.CookieHeader("https://x.a.com/d", kNow + 10), "d=tab\tx");
    EXPECT_EQ(jar.CookieHeader("https://x.a.com/d", kNow + 10, true), "");
    auto all = jar.All(kNow + 10);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(all[0].hostOnly);
    EXPECT_FALSE(all[1].hostOnly);
    EXPECT_TRUE(all[1].secure);
    EXPECT_TRUE(all[1].httpOnly);
  }
  CookieJar jar;
  // The columns are domain, subdomain flag, path, secure flag, expiry, name and value. A bad line
  // is dropped without harming the next: no columns, empty columns, a non-numeric expiry, a path
  // without a slash, raw bytes. The good line ends in CRLF, and the CR must not become part of the
  // value.
  jar.Read("garbage\n\t\t\t\t\t\t\n.a.com\tTRUE\t/\tFALSE\tnotanumber\tx\ty\n"
           "a.com\tFALSE\tnoslash\tFALSE\t0\tx\ty\n\xFF\xFE\x01\x02\n"
           "ok.com\tFALSE\t/\tFALSE\t9999999999\tgood\t1\r\n",
           kNow);
  EXPECT_EQ(jar.Size(), 1u);
  EXPECT_EQ(jar.CookieHeader("http://ok.com/", kNow), "good=1");
}

// A jar file's expiry column, read in full: past 9999-12-31 (even past what
// 64 bits hold) it is that day; anything but digits drops the line.
TEST(Cookies, JarFileExpiriesOfAnyLength) {
  constexpr int64_t kLastDay = 253402300799;  // 9999-12-31T23:59:59Z
  struct Case {
    std::string expires;
    bool kept;
    int64_t expected;
  };
  // Size and form are judged apart: too many digits give the last day, while a sign or a letter
  // drops the line. 1000 is well formed but lies before kNow.
  const Case cases[] = {
      {"2000000000", true, 2000000000},
      {"253402300799", true, kLastDay},
      {"999999999999999999", true, kLastDay},                         // 18 digits
      {"9223372036854775807", true, kLastDay},                        // INT64_MAX
      {"9223372036854775808", true, kLastDay},                        // one past it
      {"99999999999999999999999999999999999999", true, kLastDay},     // 38 digits
      {"0", true, 0},                                                 // a session cookie
      {"1000", false, 0},                                             // expired
      {"-5", false, 0},
      {"12x", false, 0},
  };
  for (const Case& c : cases) {
    CookieJar jar;
    jar.Read("a.com\tFALSE\t/\tFALSE\t" + c.expires + "\tn\tv\n", kNow);
    auto all = jar.All(kNow);
    ASSERT_EQ(all.size(), c.kept ? 1u : 0u) << c.expires;
    if (c.kept) {
      EXPECT_EQ(all[0].expires, c.expected) << c.expires;
    }
  }
}

}  // namespace
}  // namespace standin
