// Fetching over http(s) through the net layer: one HTTP client for the
// engine, the user agent, the engine's cookies and the proxy on every request,
// and the Set-Cookie headers of every hop stored in the jar. Local files are
// read at once.
#include "platform/fetch.h"

#include <windows.h>

#include "platform/cookie_store.h"
#include "platform/engine.h"
#include "platform/net.h"
#include "platform/text.h"

namespace standin {
namespace {

// Made on the UI thread with the first request, released by wkeFinalize.
std::unique_ptr<net::HttpClient> sharedClient;

net::HttpClient& SharedClient() {
  if (!sharedClient) sharedClient = std::make_unique<net::HttpClient>();
  return *sharedClient;
}

// Owns one started request: destroying the object cancels it. The client may already have been
// dropped by ReleaseNet, hence the check before Cancel; calling SharedClient() there would make a
// new client during shutdown.
class NetFetch : public PendingFetch {
 public:
  explicit NetFetch(net::RequestId id) : id_(id) {}
  ~NetFetch() override {
    if (sharedClient) sharedClient->Cancel(id_);
  }

 private:
  net::RequestId id_;
};

// A request that could not be started fails from the message loop, as any
// other does, unless it is cancelled first.
class FailedFetch : public PendingFetch {
 public:
  explicit FailedFetch(std::function<void(FetchResult)> done) {
    // The task holds only a weak reference to alive_, so destroying this object before the task
    // runs expires it and done is not called. The member's initializer runs before the
    // constructor's body, so alive_ is already set here.
    PostTask([alive = std::weak_ptr<const bool>(alive_), done = std::move(done)] {
      if (alive.expired()) return;
      FetchResult result;
      result.error = "无法开始请求。";
      done(std::move(result));
    });
  }

 private:
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

FetchResult ResultOf(const net::Response& response) {
  FetchResult result;
  result.statusText = response.statusText;
  for (const net::Header& header : response.headers) result.headers.emplace_back(header.name, header.value);
  result.ok = response.ok;
  result.error = response.error;
  result.finalUrl = response.url;
  result.status = response.status;
  result.contentType = response.HeaderValue("Content-Type");
  result.contentDisposition = response.HeaderValue("Content-Disposition");
  result.body = response.body;
  return result;
}

net::Request NetRequestOf(const LoadRequest& request, const std::string& userAgent) {
  net::Request netRequest;
  netRequest.method = request.method;
  // A fragment is not part of what HTTP sends to a server, so it is left off.
  netRequest.url = request.url.WithoutFragment();
  netRequest.userAgent = userAgent;
  // Without credentials the request gets no cookies; Received applies the same flag to the answer,
  // so both directions agree.
  if (request.credentials) netRequest.cookies = Cookies();
  netRequest.now = Now();
  netRequest.referer = request.referrer;
  netRequest.contentType = request.contentType;
  netRequest.body = request.body;
  netRequest.headers = request.headers;
  return netRequest;
}

// The cookies the response set, into the engine's jar (with credentials only).
FetchResult Received(const net::Response& response, bool credentials) {
  if (credentials) {
    // Each cookie is stored under the URL it came with, not under the response's final URL, which
    // may be another host after a redirect.
    for (const net::SetCookie& cookie : response.cookies) Cookies().SetCookie(cookie.url, cookie.value, Now());
    // Saved once after the loop, and not at all when the response set no cookies.
    if (!response.cookies.empty()) SaveCookies();
  }
  return ResultOf(response);
}

}  // namespace

void ReleaseNet() { sharedClient.reset(); }

std::unique_ptr<PendingFetch> StartHttpFetch(const LoadRequest& request, const std::string& userAgent,
                                             const ProxySetting& proxy, std::function<void(FetchResult)> done) {
  // The client is shared by requests whose proxies may differ, so the proxy is set again before
  // each start.
  SharedClient().SetProxy({proxy.type, proxy.host, proxy.port});
  net::RequestId id = SharedClient().Start(NetRequestOf(request, userAgent),
                                           [done, credentials = request.credentials](const net::Response& response) {
                                             done(Received(response, credentials));
                                           });
  // An id of 0 means that nothing was started. The lambda above took a copy of done, so the
  // original is still whole and can be moved into the failure.
  if (id == 0) return std::make_unique<FailedFetch>(std::move(done));
  return std::make_unique<NetFetch>(id);
}

FetchResult FetchHttpNow(const LoadRequest& request, const std::string& userAgent, const ProxySetting& proxy) {
  // This path does not go through the shared client, so it returns no handle to cancel, and the
  // proxy is passed along with the call.
  net::Response response = net::LoadNow(NetRequestOf(request, userAgent), net::Limits{}, {proxy.type, proxy.host, proxy.port});
  return Received(response, request.credentials);
}

FetchResult ReadFileUrl(const Url& url) {
  // 64 << 20 is 67,108,864 bytes; a file of exactly that size is still read.
  constexpr LONGLONG kMaxFileBytes = 64 << 20;
  FetchResult result;
  result.finalUrl = url.Serialize();
  std::string path = PathFromFileUrl(url);
  HANDLE opened = path.empty() ? INVALID_HANDLE_VALUE
                               : CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, which is not null; it is turned into null
  // so that the test of file below catches it, along with an empty path.
  OwnedHandle file(opened == INVALID_HANDLE_VALUE ? nullptr : opened);
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.get(), &size)) {
    result.error = "无法打开文件：" + path;
    return result;
  }
  // Checked before the resize, so an oversized file costs no memory and the size is sure to fit
  // the DWORD that ReadFile takes.
  if (size.QuadPart > kMaxFileBytes) {
    result.error = "文件超过了 " + std::to_string(kMaxFileBytes) + " 字节：" + path;
    return result;
  }
  result.body.resize(size_t(size.QuadPart));
  DWORD read = 0;
  // An empty file skips the read and succeeds with an empty body. A read that returns fewer bytes
  // than the size asked for counts as a failure.
  if (!result.body.empty() && (!ReadFile(file.get(), result.body.data(), DWORD(result.body.size()), &read, nullptr) ||
                               read != result.body.size())) {
    // The buffer was already sized, so it is emptied to keep partial or zero bytes out of a failed
    // result.
    result.body.clear();
    result.error = "无法读取文件：" + path;
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace standin
