// XMLHttpRequest against the loopback test server: both modes, methods,
// headers both ways, status and states, failures (unreachable, timeout,
// abort), redirects, cookies, the proxy, the loader's callbacks, and other
// origins with and without the server's permission.
#include <cstring>

#include "tests/integration/script_fixture.h"

namespace integration {
namespace {

class Requests : public Scripts {
 protected:
  // The user agent is set before the page loads, and the first test reads it back from the headers
  // that the server echoes.
  void SetUp() override {
    Scripts::SetUp();
    api::wkeSetUserAgentW(view, L"RequestAgent/2.0");
    ASSERT_TRUE(LoadUrl(ServerUrl("/page/blank")));
  }

  // Runs a script that ends by setting the title, and waits for it.
  std::string Await(const std::string& script, const char* until = "") {
    // The title is reset in the same run as the script, so one left by an earlier call cannot end
    // the wait or pass for this script's answer.
    api::wkeRunJS(view, ("document.title = 'pending'; " + script).c_str());
    // The outcome of the wait is dropped on purpose: if the script does not answer in time, the
    // title as it stands, such as 'pending', is returned and shows up in the caller's comparison.
    // The default empty text is found in any title, so then the first title other than 'pending'
    // ends the wait.
    PumpUntil([&] { return Title() != "pending" && Title().find(until) != std::string::npos; });
    return Title();
  }

  // The other origin of the same server.
  static std::string OtherOrigin(const std::string& path) {
    return "http://localhost:" + std::to_string(QLOOKUP_TEST_PORT) + path;
  }
  // Has no slash at the end, because it is compared with the Origin header and passed to the
  // server as the origin to allow, and both forms are without one.
  static std::string Origin() { return "http://127.0.0.1:" + std::to_string(QLOOKUP_TEST_PORT); }
};

// A request's life as a page sees it: states, events, status, headers, text.
TEST_F(Requests, AnAsynchronousRequestGoesThroughItsStates) {
  // The title is set in onloadend, the last event, so the log is complete by then. State 1 comes
  // from open() and 'start' from within send(); 'sent' is logged once send() has returned, and
  // states 2 to 4 follow from the message loop.
  EXPECT_EQ(Await("var x = new XMLHttpRequest(), log = [];"
                  "x.onreadystatechange = function() { log.push(x.readyState); };"
                  "x.onloadstart = function() { log.push('start'); }; x.onloadend = function() { log.push('end');"
                  "  var r = JSON.parse(x.responseText);"
                  "  document.title = log.join() + '|' + x.status + ' ' + x.statusText + '|' + r.method + '|' + "
                  "  r.headers['user-agent'] + '|' + r.headers.referer + '|' + x.getResponseHeader('content-type') + '|' + "
                  "  (x.getAllResponseHeaders().indexOf('content-type: application/json\\r\\n') >= 0) + '|' + x.responseURL; };"
                  "x.onload = function() { log.push('load'); };"
                  "x.open('GET', '/json-echo?q=1'); x.send(); log.push('sent');"),
            "1,start,sent,2,3,4,load,end|200 OK|GET|RequestAgent/2.0|" + ServerUrl("/page/blank") +
                "|application/json|true|" + ServerUrl("/json-echo?q=1"));
}

TEST_F(Requests, ASynchronousRequestAnswersBeforeSendReturns) {
  // The third argument of open() makes send() block, so the title can be read straight after the
  // script, without waiting. States 2 and 3 are not reported in this mode, which leaves "1,4".
  EXPECT_EQ(TitleAfter("var x = new XMLHttpRequest(), states = []; x.onreadystatechange = function() { states.push(x.readyState); };"
                       "x.open('GET', '/json-echo?sync=1', false); x.send();"
                       "document.title = states.join() + '|' + x.status + '|' + JSON.parse(x.responseText).query"),
            "1,4|200|sync=1");
}

TEST_F(Requests, MethodsBodiesAndHeadersArriveAsSent) {
  struct Case {
    // Continues the shared beginning below, which has already made x and its onload.
    const char* script;
    const char* title;
  };
  // The titles read method, body, x-test and content-type, with 'undefined' for a header that did
  // not arrive. Names that differ in case are one header, so 'one' and 'two' are joined as "one,
  // two". A string body without a type gets text/plain;charset=UTF-8, and the body given to the
  // GET is dropped.
  const Case cases[] = {
      {"x.open('POST', '/json-echo'); x.setRequestHeader('X-Test', 'one'); x.setRequestHeader('x-test', 'two');"
       "x.setRequestHeader('Content-Type', 'application/json'); x.send('{\"a\":1}');",
       "POST|{\"a\":1}|one, two|application/json"},
      {"x.open('PUT', '/json-echo'); x.send('put body');", "PUT|put body|undefined|text/plain;charset=UTF-8"},
      {"x.open('DELETE', '/json-echo?id=3'); x.send();", "DELETE||undefined|undefined"},
      // What a page may not set is left out, as browsers do.
      {"x.open('GET', '/json-echo'); x.setRequestHeader('Cookie', 'forged=1'); x.setRequestHeader('Host', 'elsewhere');"
       "x.send('ignored body');",
       "GET||undefined|undefined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // The endings '|forged' and '|host' are added just when a forbidden header got through, so the
    // expected titles need not mention them and a leak still fails the comparison.
    EXPECT_EQ(Await(std::string("var x = new XMLHttpRequest(); x.onload = function() { var r = JSON.parse(x.responseText);"
                                "document.title = r.method + '|' + r.body + '|' + r.headers['x-test'] + '|' + "
                                "r.headers['content-type'] + (r.headers.cookie && r.headers.cookie.indexOf('forged') >= 0 ? "
                                "'|forged' : '') + (r.headers.host != '127.0.0.1:" +
                                std::to_string(QLOOKUP_TEST_PORT) + "' ? '|host' : ''); };") +
                    c.script),
              c.title);
  }
  // Headers belong to an opened request, so setting one before open() throws. The text before the
  // colon in the message is the name of the error.
  EXPECT_EQ(TitleAfter("try { new XMLHttpRequest().setRequestHeader('X', '1') } catch (e) { document.title = e.message.split(':')[0] }"),
            "InvalidStateError");
  // A line break inside a value would begin a new header line, here "Y: b", so the value is
  // refused as a whole.
  EXPECT_EQ(TitleAfter("var x = new XMLHttpRequest(); x.open('GET', '/'); try { x.setRequestHeader('X', 'a\\r\\nY: b') }"
                       "catch (e) { document.title = e.message.split(':')[0] }"),
            "SyntaxError");
}

TEST_F(Requests, StatusReasonHeadersAndResponseTypes) {
  // The server sends X-A twice and the page reads both values as one, "1, 2". String() makes the
  // null of an absent header visible in the title.
  EXPECT_EQ(Await("var x = new XMLHttpRequest(); x.onload = function() {"
                  "document.title = x.status + ' ' + x.statusText + '|' + x.getResponseHeader('x-a') + '|' + "
                  "String(x.getResponseHeader('x-none')) + '|' + x.responseText; };"
                  "x.open('GET', '/respond?status=201&reason=Made&header=X-A:1&header=X-A:2&body=made'); x.send();"),
            "201 Made|1, 2|null|made");
  // With responseType 'json' the response is already an object, so its fields are read without
  // JSON.parse.
  EXPECT_EQ(Await("var x = new XMLHttpRequest(); x.responseType = 'json'; x.onload = function() {"
                  "document.title = x.response.method + x.response.query; }; x.open('GET', '/json-echo?j=1'); x.send();"),
            "GETj=1");
  EXPECT_EQ(Await("var x = new XMLHttpRequest(); x.onload = function() { document.title = x.status + ':' + x.responseText.length; };"
                  "x.open('GET', '/status/404'); x.send();"),
            "404:25")
      << "an HTTP error status is a loaded response";
}

TEST_F(Requests, FailuresEndWithStatusZeroAndTheirEvent) {
  // A title lists the event, readyState and status as they were inside the handler, then 'end'
  // from loadend.
  struct Case {
    const char* setup;
    const char* title;
  };
  // In the first case nothing is expected to listen on port 1. In the second the limit of 200 ms
  // runs out long before the 3000 ms answer. In the third the abort event still sees state 4, and
  // the state falls to 0 by the time abort() returns, so that script logs 'after:0' itself.
  const Case cases[] = {
      {"x.open('GET', 'http://127.0.0.1:1/'); x.send();", "error|4|0|end"},
      {"x.timeout = 200; x.open('GET', '/slow?ms=3000'); x.send();", "timeout|4|0|end"},
      {"x.open('GET', '/slow?ms=3000'); x.send(); setTimeout(function() { x.abort(); log.push('after:' + x.readyState);"
       "  document.title = log.join('|'); }, 50);",
       "abort|4|0|end|after:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    // For an abort, onloadend must leave the title alone: it runs inside abort(), before 'after:'
    // is logged, and a title set there would end the wait with an incomplete log.
    std::string script =
        "var x = new XMLHttpRequest(), log = []; ['load', 'error', 'timeout', 'abort'].forEach(function(type) {"
        "  x['on' + type] = function() { log.push(type, x.readyState, x.status); }; });"
        "x.onloadend = function() { log.push('end'); if (log[0] != 'abort') document.title = log.join('|'); };";
    EXPECT_EQ(Await(script + c.setup), c.title);
  }
}

TEST_F(Requests, RedirectsAreFollowedAndCookiesKeptAsPagesKeepThem) {
  // The answer that redirects also sets the cookie hop=1, which the next request looks for, so
  // this one must come first. The page sees the final status and address, not the redirect.
  EXPECT_EQ(Await("var x = new XMLHttpRequest(); x.onload = function() { document.title = x.status + '|' + x.responseURL; };"
                  "x.open('GET', '/redirect?to=/json-echo%3Fmoved%3D1&cookie=hop%3D1'); x.send();"),
            "200|" + ServerUrl("/json-echo?moved=1"));
  // (Other tests' cookies may be in the jar too: each case looks for its own.)
  const char kHas[] = "function has(list, cookie) { return ('; ' + list + ';').indexOf('; ' + cookie + ';') >= 0; }";
  // The helper puts separators around both the list and the cookie, so whole entries are matched:
  // looking for 'hop=1' in 'shop=1' compares '; hop=1;' with '; shop=1;' and finds nothing.
  EXPECT_EQ(Await(std::string(kHas) + "var x = new XMLHttpRequest(); x.onload = function() {"
                  "document.title = has(document.cookie, 'hop=1') + ',' + has(document.cookie, 'seen=1') + ',' + "
                  "(document.cookie.indexOf('hidden') < 0); }; x.open('GET', '/set-cookie?seen=1&hidden=2&httponly=hidden'); x.send();"),
            "true,true,true")
      << "HttpOnly cookies are hidden from document.cookie";
  // Depends on the hidden=2 cookie set by the request before: the page could not read it there,
  // but the server must receive it.
  EXPECT_EQ(Await(std::string(kHas) + "var x = new XMLHttpRequest(); x.onload = function() {"
                  "document.title = has(JSON.parse(x.responseText).headers.cookie, 'hidden=2'); };"
                  "x.open('GET', '/json-echo'); x.send();"),
            "true")
      << "but go with the page's requests";
  // The script writes two cookies, one new and one with the name of the HttpOnly cookie. The first
  // must be kept and the second dropped, so the server still gets hidden=2 and no 'forged'.
  EXPECT_EQ(Await(std::string(kHas) + "document.cookie = 'script=3; path=/'; document.cookie = 'hidden=forged; path=/';"
                  "var x = new XMLHttpRequest(); x.onload = function() { var sent = JSON.parse(x.responseText).headers.cookie;"
                  "document.title = has(document.cookie, 'script=3') + ',' + has(sent, 'hidden=2') + ',' + "
                  "(sent.indexOf('forged') < 0); }; x.open('GET', '/json-echo'); x.send();"),
            "true,true,true")
      << "a script cannot replace an HttpOnly cookie";
}

TEST_F(Requests, RequestsGoThroughTheProxy) {
  // Zeroed first, so that the fields not set below are empty.
  wkeProxy proxy{};
  proxy.type = 1;
  std::strcpy(proxy.hostname, "localhost");
  proxy.port = QLOOKUP_PROXY_PORT;
  api::wkeSetViewProxy(view, &proxy);
  // The tick count makes the address differ from those of earlier runs, so an old line in the
  // proxy's log cannot satisfy the search at the end.
  std::string marked = "/json-echo?via=proxy-" + std::to_string(GetTickCount());
  EXPECT_EQ(Await("var x = new XMLHttpRequest(); x.onload = function() { document.title = 'loaded:' + x.status; };"
                  "x.open('GET', '" + marked + "'); x.send();"),
            "loaded:200");
  // The zeroed record takes the place of the proxy settings before the log is fetched, so that the
  // log page is asked for directly at the proxy's own port.
  wkeProxy none{};
  api::wkeSetViewProxy(view, &none);
  ASSERT_TRUE(LoadUrl("http://127.0.0.1:" + std::to_string(QLOOKUP_PROXY_PORT) + "/proxy-log"));
  // A client asks a proxy for the full address, scheme and host included, so the log is searched
  // for ServerUrl(marked) and not for the path alone.
  EXPECT_NE(std::string(api::wkeGetSource(view)).find(ServerUrl(marked)), std::string::npos);
}

// The loader's callbacks see a page's requests, and may take one over.
struct Loader {
  std::vector<std::string> begun;
  std::vector<std::string> responded;
  // Body lengths, one for each request that ran to its end.
  std::vector<int> endedBytes;
};

// Answering true takes the request from the loader before it is sent. Here that holds for
// addresses containing "taken".
bool OnBegin(wkeWebView, void* param, const char* url, wkeNetJob) {
  static_cast<Loader*>(param)->begun.push_back(url);
  return std::strstr(url, "taken") != nullptr;
}
// Answering true takes the request over once its response has arrived, here for addresses
// containing "answer=program".
bool OnResponse(wkeWebView, void* param, const char* url, wkeNetJob) {
  static_cast<Loader*>(param)->responded.push_back(url);
  return std::strstr(url, "answer=program") != nullptr;
}
void OnEnd(wkeWebView, void* param, const char*, wkeNetJob, void*, int length) {
  static_cast<Loader*>(param)->endedBytes.push_back(length);
}

TEST_F(Requests, TheLoadersCallbacksSeeThemAndMayTakeThemOver) {
  Loader loader;
  api::wkeOnLoadUrlBegin(view, &OnBegin, &loader);
  api::wkeNetOnResponse(view, &OnResponse, &loader);
  api::wkeOnLoadUrlEnd(view, &OnEnd, &loader);
  const char kRequest[] = "var x = new XMLHttpRequest(); x.onload = function() { document.title = 'load:' + x.responseText; };"
                          "x.onerror = function() { document.title = 'error'; };";
  // One request goes through, one is taken at the beginning and one at the response. The callbacks
  // supply no data for those they take, so the page gets an error event for both.
  EXPECT_EQ(Await(std::string(kRequest) + "x.open('GET', '/respond?body=plain'); x.send();"), "load:plain");
  EXPECT_EQ(Await(std::string(kRequest) + "x.open('GET', '/respond?body=taken'); x.send();"), "error");
  EXPECT_EQ(Await(std::string(kRequest) + "x.open('GET', '/respond?body=x&answer=program'); x.send();"), "error");
  EXPECT_EQ(loader.begun, (std::vector<std::string>{ServerUrl("/respond?body=plain"), ServerUrl("/respond?body=taken"),
                                                    ServerUrl("/respond?body=x&answer=program")}));
  // The request taken at the beginning is absent here, since no response came for it.
  EXPECT_EQ(loader.responded, (std::vector<std::string>{ServerUrl("/respond?body=plain"),
                                                        ServerUrl("/respond?body=x&answer=program")}));
  // One entry, the five bytes of "plain": a request that was taken over does not reach the end
  // callback.
  EXPECT_EQ(loader.endedBytes, (std::vector<int>{5}));
}

// Another origin: allowed only by the server's Access-Control headers;
// cookies only withCredentials and an exact origin; a request that is not
// simple only after a preflight that allows it.
TEST_F(Requests, OtherOriginsNeedTheServersPermission) {
  // Puts a cookie for the other origin in the jar, so that "no cookie" below means it was held
  // back, not that there was none to send.
  api::wkeSetCookie(view, OtherOrigin("/").c_str(), "other=4; Path=/");
  const std::string origin = Origin();
  struct Case {
    std::string setup;
    std::string title;
  };
  // Cases go in pairs or small groups where one permission makes the difference. A '*' is enough
  // without credentials, but with them even '*' plus credentials=true fails and the exact origin
  // is needed. The X-Test header and the PUT method each cause a preflight, so allowing the origin
  // does not suffice: the header or method must be listed too.
  const Case cases[] = {
      {"x.open('GET', '" + OtherOrigin("/cors") + "');", "error"},
      {"x.open('GET', '" + OtherOrigin("/cors?allow=*") + "');", "load:" + origin + ":no cookie"},
      {"x.open('GET', '" + OtherOrigin("/cors?allow=" + origin) + "'); x.withCredentials = true;", "error"},
      {"x.open('GET', '" + OtherOrigin("/cors?allow=*&credentials=true") + "'); x.withCredentials = true;", "error"},
      {"x.open('GET', '" + OtherOrigin("/cors?allow=" + origin + "&credentials=true") + "'); x.withCredentials = true;",
       "load:" + origin + ":other=4"},
      {"x.open('GET', '" + OtherOrigin("/cors?allow=*") + "'); x.setRequestHeader('X-Test', '1');", "error"},
      {"x.open('GET', '" + OtherOrigin("/cors?allow=*&headers=X-Test") + "'); x.setRequestHeader('X-Test', '1');",
       "load:" + origin + ":no cookie"},
      {"x.open('PUT', '" + OtherOrigin("/cors?allow=*") + "');", "error"},
      {"x.open('PUT', '" + OtherOrigin("/cors?allow=*&methods=GET,%20PUT") + "');", "load:" + origin + ":no cookie"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    // The server echoes the headers it received, so the title shows what was really sent: the
    // Origin header and, if it came along, the cookie.
    EXPECT_EQ(Await("var x = new XMLHttpRequest(); x.onload = function() { var r = JSON.parse(x.responseText);"
                    "document.title = 'load:' + r.headers.origin + ':' + (r.headers.cookie || 'no cookie'); };"
                    "x.onerror = function() { document.title = 'error'; };" +
                    c.setup + " x.send();"),
              c.title);
  }
  EXPECT_NE(std::find_if(console.begin(), console.end(),
                         [](const ConsoleMessage& m) { return m.message.find("blocked") != std::string::npos; }),
            console.end())
      << "a blocked request says so in the console";
}

}  // namespace
}  // namespace integration
