// Pages from the loopback server: what the view shows, links, history,
// forms by GET and POST, cookies, the user agent, the HTTP proxy, and the
// loads that fail.
#include <algorithm>
#include <cstring>

#include "tests/integration/engine_fixture.h"

namespace integration {
namespace {

class Http : public EngineTest {
 protected:
  // The bounding box of the link-coloured (blue) pixels of the view.
  RECT LinkPixels() {
    // One snapshot serves the whole scan, so the four sides of the box come from the same painted
    // state.
    std::vector<uint32_t> pixels = Snapshot();
    // The box starts inside out, so the first matching pixel sets all four sides through min and
    // max. A single match at (5, 7) gives {5, 7, 5, 7}: right and bottom are inclusive here,
    // unlike in a usual RECT. With no match right stays -1, which callers test before they use the
    // box.
    RECT box{kWidth, kHeight, -1, -1};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint32_t p = pixels[size_t(y) * kWidth + x];
        unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // A pixel 0xFF0000EE splits into r 0, g 0, b 238 and counts. White also has a high blue,
        // but its red and green of 255 rule it out.
        if (b > 150 && r < 100 && g < 100) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x);
          box.bottom = std::max<LONG>(box.bottom, y);
        }
      }
    return box;
  }

  // Counts dark (text) pixels in a band of rows.
  size_t DarkPixels(int top, int bottom) {
    std::vector<uint32_t> pixels = Snapshot();
    size_t dark = 0;
    // The band takes in top and leaves out bottom, and rows are not clamped: both must lie within
    // 0 and kHeight. A bottom at or above top counts nothing and gives 0.
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint32_t p = pixels[size_t(y) * kWidth + x];
        // All three channels must be dark, so link pixels, whose blue is above 150, are not
        // counted as text.
        if (((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96) ++dark;
      }
    return dark;
  }

  // Aims at the middle of the box around all blue pixels, so the page should show just one link:
  // with two, the middle could fall between them. A failed assertion here leaves only this helper,
  // and the calling test goes on.
  void ClickLink() {
    RECT link = LinkPixels();
    ASSERT_GE(link.right, 0) << "no link on the page";
    Click((link.left + link.right) / 2, (link.top + link.bottom) / 2);
  }

  // Text the loopback server echoed back, from the echo page's title.
  bool Echoed(const std::string& part) { return Title().find(part) != std::string::npos; }
};

TEST_F(Http, ServedPageShowsItsTextAndLink) {
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/first")));
  EXPECT_EQ(finishes.back().result, WKE_LOADING_SUCCEEDED);
  EXPECT_EQ(Title(), "First page");
  SaveBmp("http-first-page.bmp");
  RECT link = LinkPixels();
  ASSERT_GE(link.right, 0) << "the link is not painted";
  EXPECT_GT(link.right - link.left, 50);  // "Go to the second page"
  // The band ends 4 rows above the link, so only text painted higher up can reach the count.
  EXPECT_GT(DarkPixels(0, link.top - 4), 100u) << "the first paragraph's text is not painted";
}

TEST_F(Http, ClickingALinkNavigatesAndHistoryGoesBackAndForward) {
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/first")));
  std::vector<int> types;
  // Set after the first page has loaded, so that load is not recorded. Returning true lets each
  // navigation go on.
  api::wkeOnNavigation(
      view,
      [](wkeWebView, void* param, int type, wkeString) {
        static_cast<std::vector<int>*>(param)->push_back(type);
        return true;
      },
      &types);
  ClickLink();
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Title(), "Second page");
  EXPECT_EQ(Url(), ServerUrl("/page/second"));
  // The click alone must account for this entry; a second one would mean that one click asked
  // twice.
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(types[0], WKE_NAVIGATION_TYPE_LINKCLICK);

  EXPECT_TRUE(api::wkeCanGoBack(view));
  EXPECT_FALSE(api::wkeCanGoForward(view));
  ASSERT_TRUE(api::wkeGoBack(view));
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Title(), "First page");
  EXPECT_EQ(types.back(), WKE_NAVIGATION_TYPE_BACKFORWARD);
  EXPECT_TRUE(api::wkeCanGoForward(view));
  ASSERT_TRUE(api::wkeGoForward(view));
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Title(), "Second page");
  // The view is at its newest entry again, so there is nothing to go forward to.
  EXPECT_FALSE(api::wkeGoForward(view));

  api::wkeReload(view);
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(types.back(), WKE_NAVIGATION_TYPE_RELOAD);
  EXPECT_TRUE(api::wkeCanGoBack(view));
  EXPECT_FALSE(api::wkeCanGoForward(view));  // a reload adds no entry
}

TEST_F(Http, TypingAndTabFillAFormSubmittedByGet) {
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/form")));
  api::wkeSetFocus(view);
  EXPECT_TRUE(Key(VK_TAB));  // the first box
  Type(L"hello world");
  EXPECT_TRUE(Key(VK_TAB));  // the second box, which holds "en"
  // End puts the caret after "en" wherever Tab left it, Backspace leaves "e", and the "s" typed
  // next makes "es", the lang value expected in the query.
  Key(VK_END);
  Key(VK_BACK);
  Type(L"s");
  BYTE keys[256];
  GetKeyboardState(keys);
  // The high bit marks a key as held down. SetKeyboardState changes the table of the calling
  // thread only, so the engine sees Shift here because Key runs it on this thread.
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  EXPECT_TRUE(Key(VK_TAB));  // Shift+Tab: back to the first box
  // Shift is released before End and the typing, which would otherwise arrive as shifted keys.
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  Key(VK_END);
  Type(L"!");
  SaveBmp("http-form-typed.bmp");
  Key(VK_RETURN);
  ASSERT_TRUE(WaitForLoad());
  EXPECT_TRUE(Echoed("method=GET")) << Title();
  // The first box holds "hello world!": form encoding turns the space into "+" and "!" into %21,
  // and the fields keep their order on the page.
  EXPECT_TRUE(Echoed("query=q=hello+world%21&lang=es")) << Title();
}

TEST_F(Http, FormSubmitsItsFieldsByPost) {
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/form")));
  api::wkeSetFocus(view);
  for (int i = 0; i < 4; ++i) Key(VK_TAB);  // q, lang, Search, then the note box
  // The hex escape ends at "&", which is no hex digit. U+4E2D is E4 B8 AD in UTF-8, and the typed
  // "&" must arrive as %26, or the server would take it for the start of another field.
  Type(L"a\x4E2D&b");
  Key(VK_RETURN);
  ASSERT_TRUE(WaitForLoad());
  EXPECT_TRUE(Echoed("method=POST")) << Title();
  EXPECT_TRUE(Echoed("content-type=application/x-www-form-urlencoded")) << Title();
  EXPECT_TRUE(Echoed("body=note=a%E4%B8%AD%26b")) << Title();
  EXPECT_TRUE(Echoed("referer=" + ServerUrl("/page/form"))) << Title();
}

TEST_F(Http, PostUrlSendsTheBodyAsGiven) {
  const char body[] = "x=1&y=2";
  // The length is passed apart from the text: strlen gives 7 and leaves out the closing zero,
  // which sizeof would count.
  api::wkePostURLW(view, Wide(ServerUrl("/echo")).c_str(), body, int(std::strlen(body)));
  ASSERT_TRUE(WaitForLoad());
  EXPECT_TRUE(Echoed("method=POST | path=/echo")) << Title();
  EXPECT_TRUE(Echoed("body=x=1&y=2")) << Title();
}

TEST_F(Http, CookiesAndUserAgentTravelWithRequests) {
  api::wkeSetUserAgentW(view, L"qlookup-test-agent/1.0");
  EXPECT_STREQ(api::wkeGetUserAgent(view), "qlookup-test-agent/1.0");
  ASSERT_TRUE(LoadUrl(ServerUrl("/set-cookie?flavour=oat")));
  EXPECT_NE(std::string(api::wkeGetCookie(view)).find("flavour=oat"), std::string::npos);
  // One cookie came from a response and this one comes through the API; the next request has to
  // carry both.
  api::wkeSetCookie(view, ServerUrl("/").c_str(), "extra=1; Path=/");
  ASSERT_TRUE(LoadUrl(ServerUrl("/echo")));
  EXPECT_TRUE(Echoed("flavour=oat")) << Title();
  EXPECT_TRUE(Echoed("extra=1")) << Title();
  EXPECT_TRUE(Echoed("user-agent=qlookup-test-agent/1.0")) << Title();

  api::wkeSetCookieEnabled(view, false);
  EXPECT_FALSE(api::wkeIsCookieEnabled(view));
  ASSERT_TRUE(LoadUrl(ServerUrl("/echo")));
  // The separator right after the equals sign shows that the cookie field is empty, so neither of
  // the two cookies set above was sent.
  EXPECT_TRUE(Echoed("cookie= |")) << Title();
  // Nor does a cookie that a redirect sets on the way.
  ASSERT_TRUE(LoadUrl(ServerUrl("/redirect?to=/echo&cookie=hop%3D1")));
  EXPECT_TRUE(Echoed("cookie= |")) << Title();
  // The echo shows only what was sent, so the jar itself is asked whether the redirect's cookie
  // was stored.
  EXPECT_EQ(std::string(api::wkeGetCookie(view)).find("hop=1"), std::string::npos);
  api::wkeSetCookieEnabled(view, true);
}

// The jar file, also at a path outside the ANSI code page: written when a
// cookie is set; what a file holds is read when the jar is named again.
TEST_F(Http, CookieJarFileKeepsPersistentCookies) {
  auto readJar = [](const std::wstring& jar) {
    std::string text;
    // Sharing is for reading only, so the open fails while another handle has the jar open for
    // writing. The engine must have closed the file by the time wkeSetCookie returns.
    HANDLE file = CreateFileW(jar.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::string("(no file)");
    char buffer[4096];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof(buffer), &read, nullptr);
    CloseHandle(file);
    // The buffer has no closing zero, so the text takes its length from the read count, at most
    // 4096 bytes.
    return std::string(buffer, read);
  };
  wchar_t temporary[MAX_PATH];
  GetTempPathW(MAX_PATH, temporary);
  // The second name mixes Chinese and Polish letters, which a conversion through a code page such
  // as 1252 would lose.
  for (const wchar_t* folderName : {L"qlookup-jar", L"qlookup-饼干-Łódź"}) {
    SCOPED_TRACE(Narrow(folderName));
    std::wstring folder = std::wstring(temporary) + folderName, jar = folder + L"\\cookies.txt";
    CreateDirectoryW(folder.c_str(), nullptr);
    // A jar left by an earlier run would let the check for "kept" pass without a write.
    DeleteFileW(jar.c_str());
    api::wkeSetCookieJarFullPath(view, jar.c_str());
    api::wkeSetCookie(view, ServerUrl("/").c_str(), "kept=yes; Max-Age=3600; Path=/");
    std::string text = readJar(jar);
    EXPECT_NE(text.find("kept\tyes"), std::string::npos) << text;

    // A cookie only the file holds comes into the jar, and goes out again with the next write.
    HANDLE file = CreateFileW(jar.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Tabs part the fields of the Netscape cookie file format. The fifth is the expiry in Unix
    // seconds, here the start of 2100, which is too large for a signed 32-bit integer.
    const char line[] = "127.0.0.1\tFALSE\t/\tFALSE\t4102444800\tfrom\tfile\n";
    DWORD wrote = 0;
    WriteFile(file, line, sizeof line - 1, &wrote, nullptr);
    CloseHandle(file);
    api::wkeSetCookieJarFullPath(view, jar.c_str());
    // Setting a cookie makes the engine write the jar. Finding both "from" and "later" afterwards
    // shows that the file's content was merged rather than overwritten.
    api::wkeSetCookie(view, ServerUrl("/").c_str(), "later=1; Max-Age=3600; Path=/");
    text = readJar(jar);
    EXPECT_NE(text.find("from\tfile"), std::string::npos) << text;
    EXPECT_NE(text.find("later\t1"), std::string::npos) << text;
    // The file goes first, because RemoveDirectoryW removes only an empty folder.
    DeleteFileW(jar.c_str());
    RemoveDirectoryW(folder.c_str());
  }
}

TEST_F(Http, RedirectsAreFollowedAndRelativeLinksResolveAgainstTheFinalUrl) {
  ASSERT_TRUE(LoadUrl(ServerUrl("/redirect?to=/page/second")));
  EXPECT_EQ(Url(), ServerUrl("/page/second"));
  ClickLink();  // href="/page/first"
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Url(), ServerUrl("/page/first"));
}

TEST_F(Http, ProxySettingRoutesRequestsThroughTheProxy) {
  wkeProxy proxy{};
  proxy.type = 1;
  // Named unlike the target host: Wine's WinHTTP talks to a proxy on the
  // target's own host name as if it were the server.
  std::strcpy(proxy.hostname, "localhost");
  proxy.port = QLOOKUP_PROXY_PORT;
  api::wkeSetViewProxy(view, &proxy);
  // The tick count sets this request apart from those of earlier runs in the proxy's log.
  std::string marked = ServerUrl("/page/first?via=proxy-" + std::to_string(GetTickCount()));
  ASSERT_TRUE(LoadUrl(marked));
  EXPECT_EQ(Title(), "First page") << finishes.back().reason;

  wkeProxy none{};
  api::wkeSetViewProxy(view, &none);
  // The all-zero setting has turned the proxy off, so this request goes straight to the proxy's
  // own port to fetch its log.
  ASSERT_TRUE(LoadUrl("http://127.0.0.1:" + std::to_string(QLOOKUP_PROXY_PORT) + "/proxy-log"));
  EXPECT_NE(std::string(api::wkeGetSource(view)).find(marked), std::string::npos);
}

// Loads that cannot give a page: each ends in the loading-finish callback
// with its failure and leaves an error page, never a crash.
struct FailCase {
  const char* name;
  std::string url;
  int result;
};

TEST_F(Http, FailedLoadsReportFailure) {
  const FailCase cases[] = {
      {"connection refused", "http://127.0.0.1:1/page/first", WKE_LOADING_FAILED},
      {"connection closed before the response", ServerUrl("/broken?at=head"), WKE_LOADING_FAILED},
      {"body cut short", ServerUrl("/broken"), WKE_LOADING_FAILED},
      {"unknown scheme", "gopher://127.0.0.1/", WKE_LOADING_FAILED},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    // True means that the load finished, not that it succeeded; the outcome is in finishes.
    ASSERT_TRUE(LoadUrl(c.url));
    EXPECT_EQ(finishes.back().result, c.result);
    EXPECT_FALSE(finishes.back().reason.empty());
    EXPECT_TRUE(api::wkeIsLoadingFailed(view));
    EXPECT_EQ(std::wstring(api::wkeGetTitleW(view)), L"无法打开此网页");
  }
}

TEST_F(Http, StoppingASlowLoadCancelsIt) {
  // Called directly instead of through LoadUrl, since the load has to be stopped while it is still
  // running.
  api::wkeLoadURLW(view, Wide(ServerUrl("/slow?ms=3000")).c_str());
  ASSERT_TRUE(PumpUntil([&] { return api::wkeIsLoading(view); }));
  api::wkeStopLoading(view);
  // Nothing is pumped after the stop, so the finish callback must have run inside wkeStopLoading.
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_EQ(finishes[0].result, WKE_LOADING_CANCELED);
  EXPECT_FALSE(api::wkeIsLoading(view));
}

TEST_F(Http, PageFromTheWebCannotOpenLocalFiles) {
  // The base URL gives the markup a web address without fetching it, which makes the link one from
  // a web page to a local file.
  api::wkeLoadHtmlWithBaseUrl(view, "<a href='file:///C:/windows/win.ini'>local file</a>",
                              ServerUrl("/page/x").c_str());
  ASSERT_TRUE(WaitForLoad());
  ClickLink();
  ASSERT_TRUE(WaitForLoad());
  // The file normally exists on Windows, so the failure comes from the refusal and not from a
  // missing file.
  EXPECT_EQ(finishes.back().result, WKE_LOADING_FAILED);
  EXPECT_EQ(std::wstring(api::wkeGetTitleW(view)), L"无法打开此网页");
}

TEST_F(Http, GbkPagesAreDecoded) {
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/gbk-header")));
  std::wstring header = api::wkeGetTitleW(view);
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/gbk-meta")));
  std::wstring meta = api::wkeGetTitleW(view);
  for (const std::wstring& title : {header, meta}) {
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(title.find(L'\xFFFD'), std::wstring::npos);
    // GBK bytes misread as Latin-1 would give no U+FFFD and pass the check above, but they would
    // hold no character in this CJK range.
    EXPECT_TRUE(std::any_of(title.begin(), title.end(), [](wchar_t c) { return c >= 0x4E00 && c <= 0x9FFF; }));
  }
}

}  // namespace
}  // namespace integration
