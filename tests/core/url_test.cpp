// URL parsing, hosts, RFC 3986 5.4 resolution, file: paths, form encoding.
#include <gtest/gtest.h>

#include "url.h"

namespace standin {
namespace {

// Takes one URL apart field by field, then checks a table of inputs against their serialized form,
// then a list of inputs that must be refused.
TEST(Url, Parse) {
  // The outer spaces go, the scheme and host turn to lower case, and the user name and password
  // keep their case. In the path "." is dropped and ".." removes "b", so /a/./b/../c becomes /a/c.
  // Port 8080 is kept because it is not http's default.
  Url u = ParseUrl("  HTTP://User:Pw@WWW.Example.COM:8080/a/./b/../c?q=1#Frag ");
  ASSERT_TRUE(u.valid);
  EXPECT_EQ(u.scheme, "http");
  EXPECT_EQ(u.username, "User");
  EXPECT_EQ(u.password, "Pw");
  EXPECT_EQ(u.host, "www.example.com");
  EXPECT_EQ(u.port, 8080);
  EXPECT_EQ(u.path, "/a/c");
  EXPECT_EQ(u.query, "q=1");
  EXPECT_EQ(u.fragment, "Frag");
  EXPECT_EQ(u.Serialize(), "http://User:Pw@www.example.com:8080/a/c?q=1#Frag");
  // Only "#Frag" goes here; the credentials and the query stay. The origin checked below is much
  // narrower: scheme, host and port, with no user name, password or path.
  EXPECT_EQ(u.WithoutFragment(), "http://User:Pw@www.example.com:8080/a/c?q=1");
  EXPECT_EQ(u.PathAndQuery(), "/a/c?q=1");
  EXPECT_EQ(u.Origin(), "http://www.example.com:8080");

  // Each input is parsed and written out again, so `out` is the normal form: a default port
  // vanishes, an empty http path becomes "/", and spaces and non-ASCII bytes are percent-encoded,
  // while an existing escape such as %7E is left as it is.
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"http://a", "http://a/"},
      {"https://a:443/x", "https://a/x"},
      {"http://a:80", "http://a/"},
      {"http://127.0.0.1:8917/", "http://127.0.0.1:8917/"},
      {"http://a/b c/\xE4\xBD\xA0?x y=\xE5\xA5\xBD#f g", "http://a/b%20c/%E4%BD%A0?x%20y=%E5%A5%BD#f%20g"},
      {"http:\\\\a\\b\\c", "http://a/b/c"},
      {"http://[::1]:81/", "http://[::1]:81/"},
      {"about:blank", "about:blank"},
      {"data:text/html,<p>x</p>", "data:text/html,<p>x</p>"},
      {"javascript:alert(1)", "javascript:alert(1)"},
      {"file:///C:/dir/a.html", "file:///C:/dir/a.html"},
      {"file://localhost/C:/x", "file:///C:/x"},
      {"file:///C|/x", "file:///C:/x"},
      {"FILE:c:/x", "file:///c:/x"},
      {"http://a/%7Efoo", "http://a/%7Efoo"},
      {"ht\ttp://a/\nb", "http://a/b"},
      // Slashes after a special scheme are optional, and there may be more.
      {"http:///x", "http://x/"},
      {"http:foo", "http://foo/"},
      // ws, wss and ftp are special too: default ports, backslashes, hosts.
      {"WS://a:80/x", "ws://a/x"},
      {"wss://a:443\\x", "wss://a/x"},
      {"ftp://a:21/", "ftp://a/"},
      {"ws://a:81", "ws://a:81/"},
      // An empty password (or user) is not written.
      {"http://user:@a/", "http://user@a/"},
      {"http://:@a/", "http://a/"},
      {"http://:pw@a/", "http://:pw@a/"},
      // Other schemes keep their host as written and may have no path.
      {"sc://H%4Fst", "sc://H%4Fst"},
      {"sc:/.//x", "sc:/.//x"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the streamed input tells which row
  // failed.
  for (const auto& c : cases) EXPECT_EQ(ParseUrl(c.in).Serialize(), c.out) << c.in;

  const char* bad[] = {"", "/relative", "a/b", "http://", "http://a:99999/", "http://a:1x/",
                       "http://a b/", "://x", "1http://a", "http://[::1/", "http://a<b/",
                       "http://u@/", "ws://", "sc://a b/"};
  for (const char* b : bad) EXPECT_FALSE(ParseUrl(b).valid) << b;
  EXPECT_EQ(ParseUrl("mailto:x").Serialize(), "mailto:x");
  EXPECT_TRUE(ParseUrl("about:blank").IsOpaque());
  // No port is written in these URLs, so the scheme's default is reported: 443 for https and wss,
  // 21 for ftp.
  EXPECT_EQ(ParseUrl("https://x/").EffectivePort(), 443);
  EXPECT_EQ(ParseUrl("wss://x/").EffectivePort(), 443);
  EXPECT_EQ(ParseUrl("ftp://x/").EffectivePort(), 21);
  EXPECT_EQ(ParseUrl("ws://x:81/").Origin(), "ws://x:81");
  // The expected origin is the four-letter string "null", not an empty string or a pointer.
  EXPECT_EQ(ParseUrl("file:///C:/x").Origin(), "null");
  EXPECT_TRUE(ParseUrl("ftp://x/").IsSpecial());
  EXPECT_FALSE(ParseUrl("sc://x/").IsSpecial());
}

// The host parser: IPv4 in its number forms, IPv6 compressed, percent-decoded
// and internationalized domain names, forbidden characters.
TEST(Url, Hosts) {
  // A null `host` marks an input that must not parse; otherwise it is the exact host expected
  // after normalization.
  struct Case { const char* in; const char* host; };
  // The last IPv4 part fills all the bytes left over: in 192.11010049 it covers three, and
  // 11010049 = 168 * 65536 + 1 gives 168.0.1. As one number, 3232235521 = 192 * 2^24 + 168 * 2^16
  // + 1. Refusals sit just past the limits: 4294967296 is 2^32, 0x100 is 256, and 09 is not octal
  // because the leading zero rules out the digit 9.
  const Case cases[] = {
      // IPv4: decimal, octal, hexadecimal, fewer than four parts, one number.
      {"http://192.168.0.1/", "192.168.0.1"},
      {"http://0300.0250.0.01/", "192.168.0.1"},
      {"http://0xC0.0xa8.0x0.0x1/", "192.168.0.1"},
      {"http://192.168.1/", "192.168.0.1"},
      {"http://192.11010049/", "192.168.0.1"},
      {"http://3232235521/", "192.168.0.1"},
      {"http://0x7f.1/", "127.0.0.1"},
      {"http://127.0.0.1./", "127.0.0.1"},
      {"http://%31%32%37.0.0.1/", "127.0.0.1"},
      {"http://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1/", "127.0.0.1"},  // full-width digits
      // Not numbers after all: a domain.
      {"http://1.2.3.4a/", "1.2.3.4a"},
      {"http://a.1x/", "a.1x"},
      // IPv6: compression of the longest zero run, lower case, an IPv4 tail.
      {"http://[0:0:0:0:0:0:0:1]/", "[::1]"},
      {"http://[1:0:0:2:0:0:0:3]/", "[1:0:0:2::3]"},
      {"http://[1:0:0:0:2:0:0:3]/", "[1::2:0:0:3]"},
      {"http://[ABCD::]/", "[abcd::]"},
      {"http://[::ffff:192.168.0.1]/", "[::ffff:c0a8:1]"},
      {"http://[1:2:3:4:5:6:7:8]/", "[1:2:3:4:5:6:7:8]"},
      {"http://[1::2::3]/", nullptr},
      {"http://[1:2:3:4:5:6:7:8:9]/", nullptr},
      {"http://[::1.2.3]/", nullptr},
      {"http://[::1.2.3.256]/", nullptr},
      {"http://[12345::]/", nullptr},
      {"http://[::1]x/", nullptr},
      // Out of range.
      {"http://256.0.0.1/", nullptr},
      {"http://1.2.3.09/", nullptr},
      {"http://4294967296/", nullptr},
      {"http://1.2.3.4.5/", nullptr},
      {"http://1.2.3.0x100/", nullptr},
      // Domains: lower case, percent-decoded, Chinese names as punycode.
      {"http://WWW.Example.COM/", "www.example.com"},
      {"http://ex%41mple.com/", "example.com"},
      {"http://\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xBD\xA0\xE5\xA5\xBD/", "xn--6qqa088eba"},
      {"http://\xE4\xB8\xAD\xE6\x96\x87.\xE4\xB8\xAD\xE5\x9B\xBD/", "xn--fiq228c.xn--fiqs8s"},
      {"http://%E4%B8%AD%E6%96%87.com/", "xn--fiq228c.com"},
      {"http://\xE4\xB8\xAD\xE6\x96\x87\xE3\x80\x82" "com/", "xn--fiq228c.com"},  // ideographic full stop
      {"http://\xEF\xBC\xA7\xEF\xBD\x8F.com/", "go.com"},  // full-width letters
      {"http://fa\xC3\x9F.ExAmPlE/", "xn--fa-hia.example"},
      {"http://B\xC3\x9C" "CHER.de/", "xn--bcher-kva.de"},
      {"http://xn--fiq228c.com/", "xn--fiq228c.com"},
      {"http://a\xC2\xAD" "b/", "ab"},  // a soft hyphen is dropped
      // Refused: forbidden characters, bad punycode, what cannot be mapped.
      {"http://a%20b/", nullptr},
      {"http://a%/", nullptr},
      {"http://a^b/", nullptr},
      {"http://%00/", nullptr},
      {"http://xn--/", nullptr},
      {"http://xn--a/", nullptr},
      {"http://xn--pokxncvks/", nullptr},
      {"http://\xEF\xBF\xBD/", nullptr},
      {"http://\xE2\x91\xA0.com/", nullptr},  // a circled digit
      {"http://\xC2\xAD/", nullptr},
      {"http://xn--\xDA\x82\xDA\x8A./", nullptr},  // "xn--" before non-ASCII: it would not decode back
  };
  for (const auto& c : cases) {
    Url u = ParseUrl(c.in);
    // Rows without an expected host end here, so the null pointer never reaches the string
    // comparison below.
    if (!c.host) {
      EXPECT_FALSE(u.valid) << c.in << " -> " << u.host;
      continue;
    }
    // A URL wrongly refused ends the whole test at this row, since its host would mean nothing.
    ASSERT_TRUE(u.valid) << c.in;
    EXPECT_EQ(u.host, c.host) << c.in;
  }
  // Other schemes' hosts are opaque: kept percent-encoded, not mapped.
  EXPECT_EQ(ParseUrl("sc://\xE4\xBD\xA0.X/").host, "%E4%BD%A0.X");
  // The same escape is decoded in an http host, where ex%41mple.com becomes example.com.
  EXPECT_EQ(ParseUrl("sc://%41/").host, "%41");
}

// RFC 3986 5.4.1 and 5.4.2 against "http://a/b/c/d;p?q", with the browsers'
// forms where they differ: an empty http path is "/" and "http:g" is relative.
TEST(Url, ResolveRfc3986) {
  // The base's last segment "d;p" is dropped before a relative path is joined, so "g" gives
  // /b/c/g. "?y" keeps the whole path and replaces the query, and "#s" keeps both.
  const char* base = "http://a/b/c/d;p?q";
  struct Case { const char* ref; const char* out; };
  // Surplus ".." steps stop at the root: from /b/c/ the reference ../../../g goes to /b/, to /,
  // stays at / and ends as /g. Dots after "?" or "#" are plain text and are not resolved.
  const Case cases[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g/"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      // Abnormal examples (5.4.2).
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http://a/b/c/g"},
      // More.
      {"https://other/x", "https://other/x"},
      {"  g  ", "http://a/b/c/g"},
      {"a b", "http://a/b/c/a%20b"},
      {"..\\x", "http://a/b/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveUrl(base, c.ref), c.out) << c.ref;
  // An opaque base has no path to join to, so it accepts a fragment alone; any other relative
  // reference, like one with an empty base, gives an empty string.
  EXPECT_EQ(ResolveUrl("about:blank", "#x"), "about:blank#x");
  EXPECT_EQ(ResolveUrl("about:blank", "g"), "");
  EXPECT_EQ(ResolveUrl("", "g"), "");
  EXPECT_EQ(ResolveUrl("", "http://x/"), "http://x/");
  EXPECT_EQ(ResolveUrl("file:///C:/dir/a.html", "b.html"), "file:///C:/dir/b.html");
  // Climbing stops at the drive: /C:/dir/ goes up to /C:/ and the two further steps change
  // nothing. A reference starting with "/" keeps the drive as well.
  EXPECT_EQ(ResolveUrl("file:///C:/dir/a.html", "../../../x"), "file:///C:/x");
  EXPECT_EQ(ResolveUrl("file:///C:/dir/a.html", "/x"), "file:///C:/x");
  // A reference starting with "//" takes only the scheme from the base, so port 81 is not carried
  // over.
  EXPECT_EQ(ResolveUrl("http://h:81/a", "//g:82/x"), "http://g:82/x");
}

TEST(Url, DotSegments) {
  const char* base = "http://x/";
  // Step by step: /a/b/c/ stays for ".", then becomes /a/b/ and /a/ for the two "..", and "g" is
  // added.
  EXPECT_EQ(ResolveUrl(base, "/a/b/c/./../../g"), "http://x/a/g");
  EXPECT_EQ(ResolveUrl(base, "mid/content=5/../6"), "http://x/mid/6");
  EXPECT_EQ(ResolveUrl(base, "/.."), "http://x/");
  // An escaped dot counts as a dot in either case, so %2e%2E removes "a" and the single %2e is
  // dropped.
  EXPECT_EQ(ResolveUrl(base, "/a/%2e%2E/b/%2e/c"), "http://x/b/c");
  EXPECT_EQ(ResolveUrl(base, "/a/.%2e"), "http://x/");
  EXPECT_EQ(ResolveUrl(base, "/a/b/.."), "http://x/a/");
}

// A URL without a host whose path starts with "//" (what dot segments can
// leave) is written with "/." before its path: written bare, the path's first
// segment would read back as a host.
TEST(Url, PathsThatLookLikeAHostStayPaths) {
  struct Case {
    const char* base;
    const char* reference;
    const char* out;
  };
  // In the third row ".." finds nothing to remove, and the empty segment after it leaves the path
  // //evil.example/, which needs the "/." in front.
  const Case cases[] = {
      {"", "web+demo:/.//not-a-host/x", "web+demo:/.//not-a-host/x"},
      {"", "j:/.//%C5", "j:/.//%C5"},
      {"j:/a/b", "/..//evil.example/", "j:/.//evil.example/"},
      {"j:/a/b", "..//x", "j:/.//x"},
      {"http://a/b", "/..//c", "http://a//c"},  // with a host the path is written as it is
  };
  for (const Case& c : cases) {
    // An empty base means the reference is parsed on its own instead of being resolved.
    std::string resolved = *c.base ? ResolveUrl(c.base, c.reference) : ParseUrl(c.reference).Serialize();
    EXPECT_EQ(resolved, c.out) << c.base << " + " << c.reference;
    // Reading the result back must give the same text and the same host, so writing and parsing
    // cannot drift apart.
    Url again = ParseUrl(resolved);
    EXPECT_EQ(again.Serialize(), resolved) << c.base << " + " << c.reference;
    EXPECT_EQ(again.host, ParseUrl(c.out).host) << c.base << " + " << c.reference;
  }
  EXPECT_FALSE(ParseUrl("web+demo:/.//not-a-host/x").hasHost);
}

TEST(Url, FilePaths) {
  EXPECT_EQ(FileUrlFromPath("C:\\dir\\a.html"), "file:///C:/dir/a.html");
  EXPECT_EQ(FileUrlFromPath("C:/dir/a.html"), "file:///C:/dir/a.html");
  // A drive letter from a path is put in upper case, though ParseUrl keeps it as written. "#" must
  // become %23, or the rest of the file name would be read as a fragment.
  EXPECT_EQ(FileUrlFromPath("c:\\my dir\\\xE4\xBD\xA0#1.html"), "file:///C:/my%20dir/%E4%BD%A0%231.html");
  // The server of a network path becomes the URL's host, and the reverse conversion below turns it
  // back into the leading \\server.
  EXPECT_EQ(FileUrlFromPath("\\\\server\\share\\x.html"), "file://server/share/x.html");
  EXPECT_EQ(FileUrlFromPath("relative\\x"), "");
  EXPECT_EQ(PathFromFileUrl(ParseUrl("file:///C:/dir/a.html")), "C:\\dir\\a.html");
  EXPECT_EQ(PathFromFileUrl(ParseUrl("file:///C:/my%20dir/%E4%BD%A0.html")), "C:\\my dir\\\xE4\xBD\xA0.html");
  EXPECT_EQ(PathFromFileUrl(ParseUrl("file://server/share/x")), "\\\\server\\share\\x");
  // A bare drive gains a backslash, because on Windows "C:" alone means the current directory of
  // that drive.
  EXPECT_EQ(PathFromFileUrl(ParseUrl("file:///C:")), "C:\\");
  EXPECT_EQ(PathFromFileUrl(ParseUrl("http://a/")), "");
  // The escapes made from a path survive parsing: %20 is not encoded a second time as %2520.
  EXPECT_EQ(ParseUrl(FileUrlFromPath("C:\\a b\\c.html")).Serialize(), "file:///C:/a%20b/c.html");
  EXPECT_EQ(UrlFromUserInput("C:\\dir\\a.html").Serialize(), "file:///C:/dir/a.html");
  EXPECT_EQ(UrlFromUserInput("www.baidu.com").Serialize(), "http://www.baidu.com/");
  // By its shape "localhost:" could be a scheme; typed input like this is taken as host and port,
  // and gets http.
  EXPECT_EQ(UrlFromUserInput("localhost:8917/x").Serialize(), "http://localhost:8917/x");
  EXPECT_EQ(UrlFromUserInput("https://a/").Serialize(), "https://a/");
  EXPECT_EQ(UrlFromUserInput("about:blank").Serialize(), "about:blank");
}

TEST(Url, FormEncoding) {
  // A space becomes "+", so a real "+" has to be written %2B to be told apart when decoded. "~" is
  // escaped here, while "*", "-", "." and "_" are not.
  EXPECT_EQ(FormUrlEncodeComponent("a b&c=d/\xE4\xBD\xA0*-._~+"), "a+b%26c%3Dd%2F%E4%BD%A0*-._%7E%2B");
  EXPECT_EQ(FormUrlEncode({{"q", "x y"}, {"n\xC3\xA9", ""}, {"", "1"}}), "q=x+y&n%C3%A9=&=1");
  EXPECT_EQ(FormUrlEncode({}), "");
  // The empty piece between the two "&" is skipped, which leaves four pairs. "flag" has no "=" and
  // still counts as a name, and the malformed %zz is kept as text.
  auto pairs = FormUrlDecode("q=x+y&b=%E4%BD%A0&flag&&c=%zz");
  // This must stop the test on a wrong count, because the lines below index up to pairs[3].
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[0].second, "x y");
  EXPECT_EQ(pairs[1].second, "\xE4\xBD\xA0");
  EXPECT_EQ(pairs[2].first, "flag");
  EXPECT_EQ(pairs[3].second, "%zz");
  // Hex digits are accepted in either case, and an escape cut short at the end is copied through
  // unchanged.
  EXPECT_EQ(PercentDecode("%41%4a%2"), "AJ%2");
}

}  // namespace
}  // namespace standin
