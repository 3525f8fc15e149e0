// Fetching over http(s) through the net layer: one net loader for the
// engine, the view's user agent, cookies and proxy on every request, and the
// Set-Cookie headers of every hop stored in the jar.
#include "platform/http_fetch.h"

#include "platform/engine.h"
#include "platform/net.h"
#include "platform/view.h"

namespace standin {
namespace {

// Made on the UI thread with the first request, released by wkeFinalize.
std::unique_ptr<net::Loader> sharedNet;

net::Loader& SharedNet() {
  if (!sharedNet) sharedNet = std::make_unique<net::Loader>();
  return *sharedNet;
}

class NetFetch : public HttpFetch {
 public:
  explicit NetFetch(net::RequestId id) : id_(id) {}
  ~NetFetch() override {
    // A handle can outlive the net layer when ReleaseNet runs first; there is nothing left to
    // cancel then.
    if (sharedNet) sharedNet->Cancel(id_);
  }

 private:
  net::RequestId id_;
};

FetchResult ResultOf(const net::Response& response) {
  FetchResult result;
  result.ok = response.ok;
  result.error = response.error;
  result.finalUrl = response.url;
  result.status = response.status;
  result.contentType = response.HeaderValue("Content-Type");
  result.contentDisposition = response.HeaderValue("Content-Disposition");
  result.body = response.body;
  return result;
}

}  // namespace

void ReleaseNet() { sharedNet.reset(); }

std::unique_ptr<HttpFetch> StartHttpFetch(wkeWebView view, unsigned generation, const LoadRequest& request) {
  // The generation travels with the callback so that FetchFinished can drop a result whose load
  // has been replaced or stopped.
  return StartFetch(view, request, [generation](wkeWebView target, FetchResult result) {
    FetchFinished(target, generation, std::move(result));
  });
}

std::unique_ptr<HttpFetch> StartFetch(wkeWebView view, const LoadRequest& request,
                                      std::function<void(wkeWebView, FetchResult)> done) {
  net::Request netRequest;
  netRequest.method = request.method;
  // A fragment is for the client alone and is not sent to a server.
  netRequest.url = request.url.WithoutFragment();
  netRequest.userAgent = view->userAgent;
  netRequest.cookie = Cookies().CookieHeader(netRequest.url, Now());
  netRequest.referer = request.referrer;
  netRequest.contentType = request.contentType;
  netRequest.body = request.body;

  net::Proxy proxy;
  proxy.type = view->proxy.type;
  proxy.host = view->proxy.host;
  proxy.port = view->proxy.port;
  // The loader is shared by all views, so the proxy is set again before each request; otherwise a
  // view would inherit the one set by the view before it.
  SharedNet().SetProxy(proxy);

  // The callback keeps the id and looks the view up again, since the view may be gone when the
  // response arrives.
  unsigned viewId = view->id;
  net::RequestId id = SharedNet().Start(std::move(netRequest), [viewId, done](const net::Response& response) {
    // Cookies are stored before the view is looked up: the jar belongs to the whole engine and
    // keeps them even if this view has been destroyed. Each one is filed under the URL that set
    // it, which may be a redirect and not the final address.
    for (const net::SetCookie& cookie : response.cookies) Cookies().SetCookie(cookie.url, cookie.value, Now());
    if (!response.cookies.empty()) SaveCookies();
    wkeWebView target = FindView(viewId);
    if (!target) return;
    ViewFrame frame(target);
    done(target, ResultOf(response));
  });
  // Id 0 means nothing was started. The failure is posted, not reported here, so the caller has
  // stored the returned handle before `done` runs.
  if (id == 0) {
    PostViewTask(view, [done](wkeWebView target) {
      FetchResult result;
      result.error = "The request could not be started.";
      done(target, std::move(result));
    });
  }
  return std::make_unique<NetFetch>(id);
}

}  // namespace standin
