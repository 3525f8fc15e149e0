// The stand-in's HTTP client against the loopback test server and proxy:
// what a load brings back, how loads fail, and that results reach the UI
// thread only while it dispatches messages, never after a cancel.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net.h"
#include "tests/integration/engine_fixture.h"

namespace integration {
namespace {

using standin::net::Limits;
using standin::net::HttpClient;
using standin::net::Proxy;
using standin::net::Request;
using standin::net::Response;

// Longest wait for one load, in milliseconds. The slowest answer asked of the server takes 3000
// ms, so a wait that reaches this limit means a result that never came, not a slow one.
constexpr DWORD kLoadLimitMs = 20000;

Request Get(const std::string& url) {
  Request request;
  request.url = url;
  return request;
}

Request Post(const std::string& url, std::string body, std::string contentType = "") {
  Request request;
  request.method = "POST";
  request.url = url;
  request.body = std::move(body);
  request.contentType = std::move(contentType);
  return request;
}

// Starts the request and dispatches messages until its callback has run.
std::optional<Response> Load(HttpClient& client, Request request) {
  std::optional<Response> result;
  // A start that returns 0 has no request behind it, so the empty result goes back at once instead
  // of after the full wait. PumpUntil's own answer can be dropped, since a wait that ran out also
  // leaves the result empty, and the callers assert on that.
  if (client.Start(std::move(request), [&](const Response& response) { result = response; }) == 0) return result;
  PumpUntil([&] { return result.has_value(); }, kLoadLimitMs);
  return result;
}

std::optional<Response> Load(Request request, Limits limits = {}) {
  // The client lives for this one load and has no proxy set, so ProxyLog and the direct request of
  // the proxy test go straight to their host whatever another client was given.
  HttpClient client(limits);
  return Load(client, std::move(request));
}

// Waits, without dispatching anything, until a message is posted to this
// thread's queue.
bool WaitForPostedMessage() {
  DWORD start = GetTickCount();
  // The high word holds the message types in the queue now, the low word only those added since
  // the last call. Testing the high word also catches a message posted before this function was
  // entered.
  while (!(HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE)) {
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    if (GetTickCount() - start > kLoadLimitMs) return false;
    // The wait wakes for newly arrived messages only, and GetQueueStatus has just marked the
    // present ones as seen. The 50 ms slices make the loop look at the queue and the clock again
    // in any case.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_POSTMESSAGE);
  }
  return true;
}

std::string ProxyLog() {
  // The proxy's port is asked here as an ordinary server. A failed load gives an empty log, which
  // makes the caller's search for the proxied URL fail rather than pass unnoticed.
  auto log = Load(Get("http://127.0.0.1:" + std::to_string(QLOOKUP_PROXY_PORT) + "/proxy-log"));
  return log && log->ok ? log->body : "";
}

TEST(NetLoad, GetReturnsStatusTypeAndBody) {
  auto response = Load(Get(ServerUrl("/page/first")));
  ASSERT_TRUE(response);
  ASSERT_TRUE(response->ok) << response->error;
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->url, ServerUrl("/page/first"));
  // Asked for in lower case here and as Content-Type in the GBK test; both must find the header,
  // so the case of the name does not matter.
  EXPECT_EQ(response->HeaderValue("content-type"), "text/html; charset=utf-8");
  EXPECT_NE(response->body.find("<title>First page</title>"), std::string::npos);
  EXPECT_NE(response->body.find("href=\"/page/second\""), std::string::npos);
}

TEST(NetLoad, HttpErrorStatusesAreCompleteResponses) {
  for (int status : {404, 500, 503}) {
    SCOPED_TRACE(status);
    auto response = Load(Get(ServerUrl("/status/" + std::to_string(status))));
    ASSERT_TRUE(response);
    // ok tells that the exchange was completed, not that the server was content: a 404 has ok
    // true, status 404 and its body.
    ASSERT_TRUE(response->ok) << response->error;
    EXPECT_EQ(response->status, status);
    EXPECT_NE(response->body.find("status " + std::to_string(status)), std::string::npos);
  }
}

TEST(NetLoad, GbkBodyBytesArriveUnchanged) {
  // The body must stay bytes, whatever charset the header names. D6 D0 is no valid UTF-8 sequence,
  // so a client that decoded or repaired the text would lose the match below.
  auto response = Load(Get(ServerUrl("/page/gbk-header")));
  ASSERT_TRUE(response && response->ok);
  EXPECT_EQ(response->HeaderValue("Content-Type"), "text/html; charset=GBK");
  // "中文" in GBK.
  EXPECT_NE(response->body.find("\xD6\xD0\xCE\xC4"), std::string::npos);
}

TEST(NetLoad, RequestHeadersAndPostBodyReachTheServer) {
  Request request = Post(ServerUrl("/echo?from=test"), "note=a%26b&x=%3Cy%3E", "application/x-www-form-urlencoded");
  request.userAgent = "qlookup-test-agent/1.0";
  // The request carries its own cookie jar, and request.now is the time the cookies are set at.
  // Both come back below in one Cookie header, in the order they were set.
  request.cookies.SetCookie(ServerUrl("/"), "session=abc", request.now);
  request.cookies.SetCookie(ServerUrl("/"), "theme=dark", request.now);
  request.referer = ServerUrl("/page/form");
  auto response = Load(request);
  ASSERT_TRUE(response);
  ASSERT_TRUE(response->ok) << response->error;
  const std::string& page = response->body;
  EXPECT_NE(page.find("<p id=\"method\">POST</p>"), std::string::npos) << page;
  EXPECT_NE(page.find("<p id=\"query\">from=test</p>"), std::string::npos);
  // The percent escapes must arrive as they were given. Only the bare ampersand looks different,
  // because the echo page escapes it for HTML.
  EXPECT_NE(page.find("<p id=\"body\">note=a%26b&amp;x=%3Cy%3E</p>"), std::string::npos);
  EXPECT_NE(page.find("<p id=\"cookie\">session=abc; theme=dark</p>"), std::string::npos);
  EXPECT_NE(page.find("<p id=\"user-agent\">qlookup-test-agent/1.0</p>"), std::string::npos);
  EXPECT_NE(page.find("<p id=\"referer\">" + ServerUrl("/page/form") + "</p>"), std::string::npos);
  EXPECT_NE(page.find("<p id=\"content-type\">application/x-www-form-urlencoded</p>"), std::string::npos);
}

TEST(NetLoad, PostWithoutContentTypeIsSentAsFormData) {
  auto response = Load(Post(ServerUrl("/echo"), "a=1"));
  ASSERT_TRUE(response && response->ok);
  EXPECT_NE(response->body.find("<p id=\"content-type\">application/x-www-form-urlencoded</p>"), std::string::npos);
}

TEST(NetRedirect, FinalUrlAndMethodFollowTheRedirectCode) {
  struct Case {
    std::string code;
    bool post;
    std::string method;  // what reaches the target
    std::string body;
  };
  const Case cases[] = {
      {"302", false, "GET", ""}, {"301", false, "GET", ""},   {"303", true, "GET", ""},
      {"302", true, "GET", ""},  {"307", true, "POST", "k=v"}, {"308", true, "POST", "k=v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code + (c.post ? " POST" : " GET"));
    // The target's own question mark and equals sign are escaped so that they stay inside the
    // value of to; the server decodes them to /echo?hop=1. The expected rows show 302 and 303
    // turning a POST into a GET without a body, while 307 and 308 repeat method and body.
    std::string url = ServerUrl("/redirect?code=" + c.code + "&to=/echo%3Fhop%3D1");
    auto response = Load(c.post ? Post(url, "k=v") : Get(url));
    ASSERT_TRUE(response);
    ASSERT_TRUE(response->ok) << response->error;
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->url, ServerUrl("/echo?hop=1"));
    EXPECT_NE(response->body.find("<p id=\"method\">" + c.method + "</p>"), std::string::npos) << response->body;
    EXPECT_NE(response->body.find("<p id=\"body\">" + c.body + "</p>"), std::string::npos);
  }
}

TEST(NetRedirect, ChainsEndAtTheLastTarget) {
  // Decoding once gives /redirect?to=/page/second, itself a redirect, so the load takes two hops
  // and must report the URL of the last.
  std::string outer = "/redirect?to=" + std::string("/redirect%3Fto%3D/page/second");
  auto response = Load(Get(ServerUrl(outer)));
  ASSERT_TRUE(response && response->ok) << (response ? response->error : "");
  EXPECT_EQ(response->url, ServerUrl("/page/second"));
}

TEST(NetRedirect, RedirectToAnUnloadableSchemeFails) {
  // The scheme rule holds for redirect targets as well as for the first URL. The load fails as a
  // whole: the redirect's own answer is not passed off as the result.
  auto response = Load(Get(ServerUrl("/redirect?to=file:///C:/windows/win.ini")));
  ASSERT_TRUE(response);
  EXPECT_FALSE(response->ok);
  EXPECT_NE(FromUtf8(response->error).find(L"重定向"), std::wstring::npos) << FromUtf8(response->error);
  EXPECT_TRUE(response->body.empty());
}

TEST(NetCookies, EverySetCookieComesBackSeparately) {
  auto response = Load(Get(ServerUrl("/set-cookie?a=1&b=two")));
  ASSERT_TRUE(response && response->ok);
  std::vector<std::string> headers;
  for (const auto& header : response->headers)
    if (header.name == "Set-Cookie") headers.push_back(header.value);
  EXPECT_EQ(headers, (std::vector<std::string>{"a=1; Path=/", "b=two; Path=/"}));
  // The headers keep one entry for each Set-Cookie, never joined by commas. The cookies list holds
  // the same values, each with the URL of the response that set it, which a jar needs to work out
  // host and path.
  ASSERT_EQ(response->cookies.size(), 2u);
  EXPECT_EQ(response->cookies[0].value, "a=1; Path=/");
  EXPECT_EQ(response->cookies[1].value, "b=two; Path=/");
  EXPECT_EQ(response->cookies[0].url, ServerUrl("/set-cookie?a=1&b=two"));
}

TEST(NetCookies, CookiesSetOnARedirectAreReportedAndSentOnward) {
  Request request = Get(ServerUrl("/redirect?to=/echo&cookie=login%3D42"));
  request.cookies.SetCookie(ServerUrl("/"), "old=1", request.now);
  // This value is out of date after the first hop. The redirect sets login=42, so the request to
  // /echo must be built from the jar as it stands then, not from the header sent at first.
  request.cookies.SetCookie(ServerUrl("/"), "login=0", request.now);
  auto response = Load(request);
  ASSERT_TRUE(response && response->ok);
  ASSERT_EQ(response->cookies.size(), 1u);
  EXPECT_EQ(response->cookies[0].url, ServerUrl("/redirect?to=/echo&cookie=login%3D42"));
  EXPECT_EQ(response->cookies[0].value, "login=42; Path=/");
  // The redirect's cookie replaces the caller's of the same name.
  EXPECT_NE(response->body.find("<p id=\"cookie\">old=1; login=42</p>"), std::string::npos) << response->body;
}

TEST(NetCookies, AJarThatTakesNoCookiesSendsNoneOnward) {
  Request request = Get(ServerUrl("/redirect?to=/echo&cookie=login%3D42"));
  request.cookies.SetCookie(ServerUrl("/"), "old=1", request.now);
  // Switched off only after old=1 was stored, so the test covers both halves: the stored cookie is
  // not sent, and the one from the redirect is not sent onward.
  request.cookies.SetEnabled(false);
  auto response = Load(request);
  ASSERT_TRUE(response && response->ok);
  ASSERT_EQ(response->cookies.size(), 1u);  // reported all the same: the caller's jar decides
  EXPECT_NE(response->body.find("<p id=\"cookie\"></p>"), std::string::npos) << response->body;
}

TEST(NetFailure, LoadsThatCannotCompleteFailWithAReason) {
  struct Case {
    const char* what;
    Request request;
    Limits limits;
    std::wstring reason;  // part of the error text
  };
  Limits quick;
  // Well under the 3000 ms that the slow case asks the server to wait, so the client's timeout has
  // to end that load.
  quick.receiveTimeoutMs = 500;
  Request injected = Get(ServerUrl("/echo"));
  // The line break would end the Referer header and start another one, so the client must refuse
  // the request instead of sending it.
  injected.referer = "a\r\nX-Injected: yes";
  Request connect = Get(ServerUrl("/echo"));
  connect.method = "CONNECT";  // PUT, DELETE and the others of pages are sent
  const Case cases[] = {
      {"nothing listening", Get("http://127.0.0.1:1/"), {}, L"拒绝了连接"},
      {"closed mid-body", Get(ServerUrl("/broken")), {}, L"关闭"},
      {"closed before any answer", Get(ServerUrl("/broken?at=head")), {}, L"关闭"},
      {"no answer in time", Get(ServerUrl("/slow?ms=3000")), quick, L"没有及时应答"},
      {"file URL", Get("file:///C:/windows/win.ini"), {}, L"不是有效的 http 或 https 网址"},
      {"not a URL", Get("no scheme here"), {}, L"不是有效的 http 或 https 网址"},
      {"empty URL", Get(""), {}, L"不是有效的 http 或 https 网址"},
      {"unsupported method", connect, {}, L"不支持此请求方法"},
      {"line break in a header", injected, {}, L"换行"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto response = Load(c.request, c.limits);
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->ok);
    EXPECT_NE(FromUtf8(response->error).find(c.reason), std::wstring::npos) << FromUtf8(response->error);
    // Matters most for the connection closed mid-body: the bytes that had already come must not be
    // handed out with a failure.
    EXPECT_TRUE(response->body.empty());
  }
}

TEST(NetFailure, BodiesOverTheLimitFailAndTheLimitItselfLoads) {
  Limits limits;
  // 1048576 bytes. The limit is inclusive: a body of exactly that size loads and one byte more
  // fails, with and without nolength=1.
  limits.maxBodyBytes = 1 << 20;
  struct Case {
    const char* query;
    bool ok;
  };
  const Case cases[] = {
      {"bytes=1048577", false},
      {"bytes=1048577&nolength=1", false},
      {"bytes=4194304&nolength=1", false},
      {"bytes=1048576", true},
      {"bytes=1048576&nolength=1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    auto response = Load(Get(ServerUrl(std::string("/big?") + c.query)), limits);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->ok, c.ok) << response->error;
    if (c.ok) {
      EXPECT_EQ(response->body.size(), limits.maxBodyBytes);
    } else {
      EXPECT_NE(FromUtf8(response->error).find(L"字节的上限"), std::wstring::npos) << FromUtf8(response->error);
      EXPECT_TRUE(response->body.empty());
    }
  }
}

TEST(NetDelivery, ResultsArriveOnlyWhileTheUiThreadDispatches) {
  HttpClient client;
  bool delivered = false;
  DWORD callbackThread = 0;
  client.Start(Get(ServerUrl("/page/first")), [&](const Response&) {
    delivered = true;
    callbackThread = GetCurrentThreadId();
  });
  // Once a message is posted the worker has done its part, yet nothing has been dispatched. The
  // callback must not have run, and the request still counts as pending until it does.
  ASSERT_TRUE(WaitForPostedMessage());
  EXPECT_FALSE(delivered);
  EXPECT_EQ(client.Pending(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return delivered; }, kLoadLimitMs));
  EXPECT_EQ(callbackThread, GetCurrentThreadId());
  EXPECT_EQ(client.Pending(), 0u);
}

TEST(NetDelivery, CallbacksMayStartLoadsAndPumpNestedLoops) {
  HttpClient client;
  std::optional<Response> inner;
  bool outerDone = false;
  client.Start(Get(ServerUrl("/page/first")), [&](const Response&) {
    client.Start(Get(ServerUrl("/page/second")), [&](const Response& response) { inner = response; });
    // The second result arrives while the first callback is still on the stack, so the client must
    // allow delivery within delivery. outerDone is set after this wait, which is why the test may
    // read inner as soon as it sees the flag.
    PumpUntil([&] { return inner.has_value(); }, kLoadLimitMs);
    outerDone = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return outerDone; }, kLoadLimitMs));
  ASSERT_TRUE(inner && inner->ok);
  EXPECT_NE(inner->body.find("<title>Second page</title>"), std::string::npos);
}

TEST(NetCancel, ACancelledRequestNeverCallsBack) {
  HttpClient client;
  bool cancelledRan = false;
  auto id = client.Start(Get(ServerUrl("/slow?ms=300")), [&](const Response&) { cancelledRan = true; });
  ASSERT_NE(id, 0u);
  // Cancelling drops the request from the pending count at once, without waiting for the server's
  // 300 ms to pass.
  client.Cancel(id);
  EXPECT_EQ(client.Pending(), 0u);
  // A later, slower request finishes after the cancelled one's worker did.
  auto later = Load(client, Get(ServerUrl("/slow?ms=800")));
  ASSERT_TRUE(later && later->ok);
  // Dispatches whatever is still queued, so that a late callback would show before the check.
  PumpPending();
  EXPECT_FALSE(cancelledRan);
  client.Cancel(id);  // an id that is gone is ignored
}

TEST(NetCancel, CancelAfterTheResultIsQueuedStillDropsIt) {
  HttpClient client;
  bool ran = false;
  auto id = client.Start(Get(ServerUrl("/page/first")), [&](const Response&) { ran = true; });
  // Puts the cancel on the other side of the race: the result is already in the queue, and the
  // message must do nothing when it is dispatched.
  ASSERT_TRUE(WaitForPostedMessage());
  client.Cancel(id);
  PumpPending();
  EXPECT_FALSE(ran);
}

TEST(NetCancel, DestroyingTheClientWithLoadsRunningIsSafe) {
  bool ran = false;
  {
    // Destroyed at the end of this scope with three loads still running. The flag is declared
    // outside it, and the 800 ms load on another client keeps messages moving until well after the
    // 300 ms ones would have ended.
    HttpClient doomed;
    for (int i = 0; i < 3; ++i)
      doomed.Start(Get(ServerUrl("/slow?ms=300")), [&](const Response&) { ran = true; });
  }
  auto later = Load(Get(ServerUrl("/slow?ms=800")));
  ASSERT_TRUE(later && later->ok);
  PumpPending();
  EXPECT_FALSE(ran);
}

TEST(NetCancel, ACallbackMayDestroyItsClient) {
  auto client = std::make_unique<HttpClient>();
  bool ran = false;
  bool otherRan = false;
  client->Start(Get(ServerUrl("/page/first")), [&](const Response&) {
    ran = true;
    // Destroys the client while it is calling this very lambda, so the client may not touch its
    // own members after a callback returns. The flag is set first, and nothing captured is used
    // after the reset.
    client.reset();
  });
  client->Start(Get(ServerUrl("/slow?ms=500")), [&](const Response&) { otherRan = true; });
  ASSERT_TRUE(PumpUntil([&] { return ran; }, kLoadLimitMs));
  EXPECT_FALSE(client);
  auto later = Load(Get(ServerUrl("/slow?ms=800")));
  ASSERT_TRUE(later && later->ok);
  PumpPending();
  EXPECT_FALSE(otherRan);
}

TEST(NetProxy, HttpProxyCarriesTheRequest) {
  HttpClient client;
  // Named unlike the target host: Wine's WinHTTP sends a proxy on the
  // target's own host the origin-form request line, as if it were the server.
  client.SetProxy({Proxy::kHttp, "localhost", QLOOKUP_PROXY_PORT});
  // The tick count sets this URL apart from entries of earlier runs in the proxy's log, and via
  // keeps it apart from the direct one even within the same tick.
  std::string proxied = ServerUrl("/echo?via=proxy&n=" + std::to_string(GetTickCount()));
  auto response = Load(client, Get(proxied));
  ASSERT_TRUE(response);
  ASSERT_TRUE(response->ok) << response->error;
  EXPECT_EQ(response->status, 200);
  EXPECT_NE(response->body.find("<p id=\"query\">via=proxy"), std::string::npos);
  std::string direct = ServerUrl("/echo?via=direct&n=" + std::to_string(GetTickCount()));
  auto directResponse = Load(Get(direct));
  ASSERT_TRUE(directResponse && directResponse->ok);

  std::string log = ProxyLog();
  EXPECT_NE(log.find(proxied + "\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(direct), std::string::npos) << log;
}

TEST(NetProxy, ProxySettingsThatCannotBeHonouredFailTheLoad) {
  struct Case {
    int type;
    const char* host;
    int port;
    std::wstring reason;
  };
  const Case cases[] = {
      {2, "127.0.0.1", 1080, L"不支持代理类型 2"},
      {5, "127.0.0.1", 1080, L"不支持代理类型 5"},
      {Proxy::kHttp, "", 8080, L"代理设置无效"},
      {Proxy::kHttp, "127.0.0.1", 0, L"代理设置无效"},
      {Proxy::kHttp, "127.0.0.1", 70000, L"代理设置无效"},
  };
  // SetProxy reports nothing; a bad setting shows as a failed load. Falling back to a direct
  // connection would let these loads succeed, as the server itself is up. Ports 0 and 70000 lie
  // outside 1 to 65535.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    HttpClient client;
    client.SetProxy({c.type, c.host, c.port});
    auto response = Load(client, Get(ServerUrl("/page/first")));
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->ok);
    EXPECT_NE(FromUtf8(response->error).find(c.reason), std::wstring::npos) << FromUtf8(response->error);
  }
}

}  // namespace
}  // namespace integration
