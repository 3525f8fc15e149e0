// URL parsing, RFC 3986 5.4 resolution, file: paths, form encoding.
#include <gtest/gtest.h>

#include "url.h"

namespace standin {
namespace {

TEST(Url, Parse) {
  Url u = ParseUrl("  HTTP://User:Pw@WWW.Example.COM:8080/a/./b/../c?q=1#Frag ");
  ASSERT_TRUE(u.valid);
  EXPECT_EQ(u.scheme, "http");
  EXPECT_EQ(u.userinfo, "User:Pw");
  EXPECT_EQ(u.host, "www.example.com");
  EXPECT_EQ(u.port, 8080);
  EXPECT_EQ(u.path, "/a/c");
  EXPECT_EQ(u.query, "q=1");
  EXPECT_EQ(u.fragment, "Frag");
  EXPECT_EQ(u.Serialize(), "http://User:Pw@www.example.com:8080/a/c?q=1#Frag");
  EXPECT_EQ(u.WithoutFragment(), "http://User:Pw@www.example.com:8080/a/c?q=1");
  EXPECT_EQ(u.PathAndQuery(), "/a/c?q=1");
  EXPECT_EQ(u.Origin(), "http://www.example.com:8080");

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
  };
  for (const auto& c : cases) EXPECT_EQ(ParseUrl(c.in).Serialize(), c.out) << c.in;

  const char* bad[] = {"", "/relative", "a/b", "http://", "http:///x", "http://a:99999/",
                       "http://a:1x/", "http://a b/", "http:foo", "://x", "1http://a", "http://[::1/",
                       "http://a<b/"};
  for (const char* b : bad) EXPECT_FALSE(ParseUrl(b).valid) << b;
  EXPECT_EQ(ParseUrl("mailto:x").Serialize(), "mailto:x");
  EXPECT_TRUE(ParseUrl("about:blank").IsOpaque());
  EXPECT_EQ(ParseUrl("https://x/").EffectivePort(), 443);
}

// RFC 3986 5.4.1 and 5.4.2 against "http://a/b/c/d;p?q", with the browsers'
// forms where they differ: an empty http path is "/" and "http:g" is relative.
TEST(Url, ResolveRfc3986) {
  const char* base = "http://a/b/c/d;p?q";
  struct Case { const char* ref; const char* out; };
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
  EXPECT_EQ(ResolveUrl("about:blank", "#x"), "about:blank#x");
  EXPECT_EQ(ResolveUrl("about:blank", "g"), "");
  EXPECT_EQ(ResolveUrl("", "g"), "");
  EXPECT_EQ(ResolveUrl("", "http://x/"), "http://x/");
  EXPECT_EQ(ResolveUrl("file:///C:/dir/a.html", "b.html"), "file:///C:/dir/b.html");
  EXPECT_EQ(ResolveUrl("file:///C:/dir/a.html", "../../../x"), "file:///C:/x");
  EXPECT_EQ(ResolveUrl("file:///C:/dir/a.html", "/x"), "file:///C:/x");
  EXPECT_EQ(ResolveUrl("http://h:81/a", "//g:82/x"), "http://g:82/x");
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
  const Case cases[] = {
      {"", "web+demo:/.//not-a-host/x", "web+demo:/.//not-a-host/x"},
      {"", "j:/.//%C5", "j:/.//%C5"},
      {"j:/a/b", "/..//evil.example/", "j:/.//evil.example/"},
      {"j:/a/b", "..//x", "j:/.//x"},
      {"http://a/b", "/..//c", "http://a//c"},  // with a host the path is written as it is
  };
  for (const Case& c : cases) {
    std::string resolved = *c.base ? ResolveUrl(c.base, c.reference) : ParseUrl(c.reference).Serialize();
    EXPECT_EQ(resolved, c.out) << c.base << " + " << c.reference;
    Url again = ParseUrl(resolved);
    EXPECT_EQ(again.Serialize(), resolved) << c.base << " + " << c.reference;
    EXPECT_EQ(again.host, ParseUrl(c.out).host) << c.base << " + " << c.reference;
  }
  EXPECT_FALSE(ParseUrl("web+demo:/.//not-a-host/x").hasAuthority);
}

TEST(Url, RemoveDotSegments) {
  EXPECT_EQ(RemoveDotSegments("/a/b/c/./../../g"), "/a/g");
  EXPECT_EQ(RemoveDotSegments("mid/content=5/../6"), "mid/6");
  EXPECT_EQ(RemoveDotSegments(""), "");
  EXPECT_EQ(RemoveDotSegments("/.."), "/");
}

TEST(Url, FilePaths) {
  EXPECT_EQ(FileUrlFromPath("C:\\dir\\a.html"), "file:///C:/dir/a.html");
  EXPECT_EQ(FileUrlFromPath("C:/dir/a.html"), "file:///C:/dir/a.html");
  EXPECT_EQ(FileUrlFromPath("c:\\my dir\\\xE4\xBD\xA0#1.html"), "file:///C:/my%20dir/%E4%BD%A0%231.html");
  EXPECT_EQ(FileUrlFromPath("\\\\server\\share\\x.html"), "file://server/share/x.html");
  EXPECT_EQ(FileUrlFromPath("relative\\x"), "");
  EXPECT_EQ(PathFromFileUrl(ParseUrl("file:///C:/dir/a.html")), "C:\\dir\\a.html");
  EXPECT_EQ(PathFromFileUrl(ParseUrl("file:///C:/my%20dir/%E4%BD%A0.html")), "C:\\my dir\\\xE4\xBD\xA0.html");
  EXPECT_EQ(PathFromFileUrl(ParseUrl("file://server/share/x")), "\\\\server\\share\\x");
  EXPECT_EQ(PathFromFileUrl(ParseUrl("file:///C:")), "C:\\");
  EXPECT_EQ(PathFromFileUrl(ParseUrl("http://a/")), "");
  EXPECT_EQ(ParseUrl(FileUrlFromPath("C:\\a b\\c.html")).Serialize(), "file:///C:/a%20b/c.html");
  EXPECT_EQ(UrlFromUserInput("C:\\dir\\a.html").Serialize(), "file:///C:/dir/a.html");
  EXPECT_EQ(UrlFromUserInput("www.baidu.com").Serialize(), "http://www.baidu.com/");
  EXPECT_EQ(UrlFromUserInput("localhost:8917/x").Serialize(), "http://localhost:8917/x");
  EXPECT_EQ(UrlFromUserInput("https://a/").Serialize(), "https://a/");
  EXPECT_EQ(UrlFromUserInput("about:blank").Serialize(), "about:blank");
}

TEST(Url, FormEncoding) {
  EXPECT_EQ(FormUrlEncodeComponent("a b&c=d/\xE4\xBD\xA0*-._~+"), "a+b%26c%3Dd%2F%E4%BD%A0*-._%7E%2B");
  EXPECT_EQ(FormUrlEncode({{"q", "x y"}, {"n\xC3\xA9", ""}, {"", "1"}}), "q=x+y&n%C3%A9=&=1");
  EXPECT_EQ(FormUrlEncode({}), "");
  auto pairs = FormUrlDecode("q=x+y&b=%E4%BD%A0&flag&&c=%zz");
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[0].second, "x y");
  EXPECT_EQ(pairs[1].second, "\xE4\xBD\xA0");
  EXPECT_EQ(pairs[2].first, "flag");
  EXPECT_EQ(pairs[3].second, "%zz");
  EXPECT_EQ(PercentDecode("%41%4a%2"), "AJ%2");
}

}  // namespace
}  // namespace standin
