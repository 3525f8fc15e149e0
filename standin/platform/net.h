// HTTP(S) loading for the stand-in engine, on WinHTTP.
//
// An HttpClient belongs to the UI thread that creates it; create, use and
// destroy it on that thread only. Every request runs on a worker thread of
// its own (synchronous WinHTTP there), and its result is handed back through
// a message posted to the client's message-only window: the callback runs
// only while the UI thread dispatches messages (in any GetMessage /
// DispatchMessage loop, modal ones included), never on a worker.
//
//   net::HttpClient client;                  // on the UI thread
//   net::RequestId id = client.Start(request, [](const net::Response& r) {...});
//   client.Cancel(id);                       // the callback never runs
//
// Cancelling a request, or destroying the client, drops its callback at once;
// a worker still waiting on the network finishes alone later (bounded by the
// timeouts) and its result is thrown away. Workers keep node.dll loaded until
// they end, so unloading the engine under a running request is safe.
//
// Redirects (301, 302, 303, 307, 308; at most 10) are followed here, so that
// the Set-Cookie headers of every hop reach the caller. 301/302 turn a POST,
// and 303 anything but HEAD, into a GET without a body. Each hop carries the Cookie header that the
// request's own cookie jar gives for its URL, and the cookies a hop sets go
// into that jar before the next hop, so a page that sets a cookie and
// redirects to itself sees it. The jar is the worker's copy: the caller's own
// jar learns the cookies from Response::cookies.
//
// Only http: and https: URLs are loaded; everything else fails as a bad URL.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/cookies.h"
#include "platform/owner.h"

namespace standin::net {

struct Request {
  std::string method = "GET";  // GET, POST, HEAD, PUT, DELETE, OPTIONS or PATCH
  std::string url;             // absolute http: or https: URL, ASCII (percent-encoded)
  std::string userAgent;       // "" = no User-Agent header
  CookieJar cookies;           // what each hop's Cookie header comes from
  int64_t now = 0;             // the jar's clock (seconds since 1970, UTC)
  std::string referer;         // "" = none
  std::string contentType;     // of body; "" = none (POST: application/x-www-form-urlencoded)
  std::string body;            // the body's bytes (POST, PUT, ...)
  // More headers, as a page's script gave them (names are tokens, values
  // have no line breaks; others fail the request).
  std::vector<std::pair<std::string, std::string>> headers;
};

struct Header {
  std::string name;   // as the server wrote it
  std::string value;  // leading and trailing spaces removed
};

// A Set-Cookie header together with the URL of the response that carried it
// (a redirect hop or the final response), for the cookie jar.
struct SetCookie {
  std::string url;
  std::string value;
};

struct Response {
  bool ok = false;               // a complete HTTP response arrived (any status)
  std::string error;             // when !ok: why, as a sentence
  std::string url;               // final URL after redirects
  int status = 0;                // HTTP status code of the final response
  std::string statusText;        // its reason phrase ("OK")
  std::vector<Header> headers;   // final response, one entry per header line, in order
  std::vector<SetCookie> cookies;  // every Set-Cookie of every hop, in order
  std::string body;              // raw bytes of the final response

  // The first header of that name (case-insensitive), or "" when absent.
  std::string HeaderValue(std::string_view name) const;
};

using RequestId = uint32_t;  // 0 is never a request
using Callback = std::function<void(const Response&)>;

// wkeSetViewProxy's type codes; only kHttp is supported. SOCKS types (2..5)
// and unknown codes fail every request with a clear error rather than
// loading directly, so traffic meant for a proxy never goes around it.
// Proxy user names and passwords are not used.
struct Proxy {
  static constexpr int kNone = 0;
  static constexpr int kHttp = 1;
  int type = kNone;
  std::string host;  // UTF-8 host name or address
  int port = 0;
};

struct Limits {
  int connectTimeoutMs = 5000;  // name resolution and TCP connect
  int receiveTimeoutMs = 15000;  // each wait for response data
  size_t maxBodyBytes = 64u << 20;  // a longer body fails the load
};

// Loads the request on the calling thread, waiting for the whole answer (a
// page's synchronous request); redirects and cookies as a client's requests.
Response LoadNow(Request request, const Limits& limits, const Proxy& proxy);

class HttpClient {
 public:
  // Creates the client's message-only window on the calling (UI) thread.
  explicit HttpClient(Limits limits = {});
  // Drops every callback; running workers finish alone.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Used by requests started from now on.
  void SetProxy(Proxy proxy) { proxy_ = std::move(proxy); }
  void SetLimits(Limits limits) { limits_ = limits; }

  // Starts the request; callback runs once on the UI thread with the result
  // (also for a bad URL or request, never from inside Start). The callback
  // may start, cancel or destroy this client. Returns 0 only when the client
  // has no window or no worker thread could be started; then callback never
  // runs.
  RequestId Start(Request request, Callback callback);

  // The request's callback will not run. Unknown or finished ids are ignored.
  void Cancel(RequestId id);
  void CancelAll();

  // Number of requests whose callback is still to run.
  size_t Pending() const { return jobs_.size(); }

  struct Job;  // shared between the client and its worker

 private:
  struct Entry {
    std::shared_ptr<Job> job;
    Callback callback;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Deliver(RequestId id);

  OwnedWindow window_;
  Limits limits_;
  Proxy proxy_;
  std::map<RequestId, Entry> jobs_;
};

}  // namespace standin::net
