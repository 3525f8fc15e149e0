// HTTP(S) loading on WinHTTP: one worker thread per request running the
// synchronous API, with redirects followed here, and the result handed to
// the UI thread through the client's message-only window.
//
// A worker never touches the client: it owns a share of its Job, fills the
// Job's response and posts the Job's id. The UI thread looks the id up; a
// cancelled request or a destroyed client has no entry (ids are never reused
// in the process), so a late result is dropped, and no pointer ever travels
// in a message that might not be delivered.
#include "platform/net.h"

#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "core/ascii.h"
#include "core/charset.h"
#include "core/url.h"
#include "platform/module.h"
#include "platform/text.h"

namespace standin::net {

namespace {

constexpr UINT kRequestDone = WM_APP + 1;  // wParam: the RequestId
constexpr int kMaxRedirects = 10;
constexpr wchar_t kWindowClass[] = L"standin.net.client";

std::atomic<RequestId> nextRequestId{1};
int liveClients = 0;  // on the UI thread; the window class lives while one does

inline void CloseInternetHandle(HINTERNET handle) { WinHttpCloseHandle(handle); }
using InternetHandle = Owned<HINTERNET, CloseInternetHandle>;

// WinHTTP widens header bytes one to one; this narrows them back, and
// anything beyond a byte becomes UTF-8.
std::string HeaderBytes(std::wstring_view wide) {
  std::string bytes;
  bytes.reserve(wide.size());
  for (wchar_t c : wide) {
    if (c < 0x100)
      bytes += static_cast<char>(c);
    else
      AppendUtf8(bytes, c);
  }
  return bytes;
}

// A header value with a line break or NUL in it would inject headers.
bool SafeHeaderValue(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// A header name is a token.
bool SafeHeaderName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return IsAsciiAlnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

std::string ErrorText(DWORD error) {
  switch (error) {
    // Wine's WinHTTP passes some socket errors through as they are.
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case WSAECONNREFUSED:
      return "服务器拒绝了连接，或无法连接到服务器。";
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:
      return "服务器没有及时应答。";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return "找不到服务器的域名。";
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case WSAECONNRESET:
    case WSAECONNABORTED:
      return "应答完整之前，连接被关闭或重置。";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return "服务器关闭了连接，或应答的不是 HTTP。";
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
      return "安全连接失败：服务器的证书无效。";
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return "网址不是有效的 http 或 https 网址。";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "内存不足，无法完成请求。";
    default:
      return "请求失败（WinHTTP 错误 " + std::to_string(error) + "）。";
  }
}

// Every header line of a response, without the status line; folded
// continuation lines join the header before them.
std::vector<Header> ParseHeaders(std::string_view raw) {
  std::vector<Header> headers;
  size_t lineStart = raw.find("\r\n");
  while (lineStart != std::string_view::npos && lineStart + 2 < raw.size()) {
    lineStart += 2;
    size_t lineEnd = raw.find("\r\n", lineStart);
    std::string_view line = raw.substr(lineStart, lineEnd == std::string_view::npos ? raw.npos : lineEnd - lineStart);
    lineStart = lineEnd;
    if (line.empty()) continue;
    if ((line.front() == ' ' || line.front() == '\t') && !headers.empty()) {
      headers.back().value += ' ';
      headers.back().value += TrimSpacesAndTabs(line);
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    headers.push_back({std::string(TrimSpacesAndTabs(line.substr(0, colon))),
                       std::string(TrimSpacesAndTabs(line.substr(colon + 1)))});
  }
  return headers;
}

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

struct HttpClient::Job {
  RequestId id = 0;
  HWND window = nullptr;
  Request request;
  Limits limits;
  Proxy proxy;
  std::atomic<bool> cancelled{false};
  Response response;  // written by the worker before it posts the id
};

namespace {

// One load with its redirects, on the worker thread.
class Fetch {
 public:
  explicit Fetch(HttpClient::Job& job) : job_(job), request_(job.request), response_(job.response) {}

  void Run() {
    if (!Check()) return;
    if (!OpenSession()) return;
    Url url = ParseUrl(request_.url);
    std::string method = request_.method;
    std::string body = request_.body;
    CookieJar& cookies = job_.request.cookies;
    for (int hop = 0;; ++hop) {
      if (job_.cancelled) return;
      if (!Send(url, method, body, cookies.CookieHeader(url.Serialize(), request_.now))) return;
      size_t firstCookie = response_.cookies.size();
      if (!ReadHead(url)) return;
      if (!IsRedirect(response_.status)) break;
      std::string location = response_.HeaderValue("Location");
      if (location.empty()) break;  // a redirect status without a target is the final answer
      Url next = ResolveUrl(url, location);
      if (!next.valid || !next.IsHttp()) return Fail("服务器重定向到无法加载的网址：" + location);
      if (hop == kMaxRedirects) return Fail("服务器重定向的次数过多。");
      for (size_t i = firstCookie; i < response_.cookies.size(); ++i)
        cookies.SetCookie(response_.cookies[i].url, response_.cookies[i].value, request_.now);
      if ((response_.status == 303 && method != "HEAD") ||
          ((response_.status == 301 || response_.status == 302) && method == "POST")) {
        method = "GET";
        body.clear();
      }
      url = std::move(next);
    }
    response_.url = url.Serialize();
    if (ReadBody()) response_.ok = true;
  }

 private:
  void Fail(std::string reason) {
    response_.ok = false;
    response_.error = std::move(reason);
    response_.body.clear();
  }
  void FailWithLastError() { Fail(ErrorText(GetLastError())); }

  // The request as given: what would go wrong before any connection.
  bool Check() {
    static constexpr std::string_view kMethods[] = {"GET", "POST", "HEAD", "PUT", "DELETE", "OPTIONS", "PATCH"};
    if (std::find(std::begin(kMethods), std::end(kMethods), request_.method) == std::end(kMethods)) {
      Fail("不支持此请求方法：" + request_.method);
      return false;
    }
    for (const auto& [name, value] : request_.headers)
      if (!SafeHeaderName(name) || !SafeHeaderValue(value)) {
        Fail("请求头无效：" + name);
        return false;
      }
    Url url = ParseUrl(request_.url);
    if (!url.valid || !url.IsHttp() || url.host.empty()) {
      Fail("网址不是有效的 http 或 https 网址：" + request_.url);
      return false;
    }
    for (const std::string* value : {&request_.userAgent, &request_.referer, &request_.contentType})
      if (!SafeHeaderValue(*value)) {
        Fail("请求头中含有换行。");
        return false;
      }
    if (job_.proxy.type != Proxy::kNone && job_.proxy.type != Proxy::kHttp) {
      Fail("不支持代理类型 " + std::to_string(job_.proxy.type) + "，只支持 HTTP 代理。");
      return false;
    }
    if (job_.proxy.type == Proxy::kHttp && (job_.proxy.host.empty() || job_.proxy.port <= 0 || job_.proxy.port > 65535 ||
                                            job_.proxy.host.find_first_of(" \t\r\n;/") != std::string::npos)) {
      Fail("HTTP 代理设置无效：“" + job_.proxy.host + ":" + std::to_string(job_.proxy.port) + "”。");
      return false;
    }
    return true;
  }

  bool OpenSession() {
    std::wstring agent = Wide(request_.userAgent);
    if (job_.proxy.type == Proxy::kHttp) {
      std::string host = job_.proxy.host;
      if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
      std::wstring proxy = Wide(host + ":" + std::to_string(job_.proxy.port));
      session_.reset(WinHttpOpen(agent.empty() ? nullptr : agent.c_str(), WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.c_str(),
                                 WINHTTP_NO_PROXY_BYPASS, 0));
    } else {
      session_.reset(WinHttpOpen(agent.empty() ? nullptr : agent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY,
                                 WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    }
    if (!session_) {
      FailWithLastError();
      return false;
    }
    return true;
  }

  // Opens this hop's connection and request, sends it and waits for the
  // response's head.
  bool Send(const Url& url, const std::string& method, const std::string& body, const std::string& cookie) {
    InternetHandle& connection = connection_;
    InternetHandle& request = request_handle_;
    request.reset();
    connection.reset(WinHttpConnect(session_.get(), Wide(url.host).c_str(),
                                    static_cast<INTERNET_PORT>(url.EffectivePort()), 0));
    if (!connection) {
      FailWithLastError();
      return false;
    }
    request.reset(WinHttpOpenRequest(connection.get(), Wide(method).c_str(), Wide(url.PathAndQuery()).c_str(), nullptr,
                                     WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                     url.scheme == "https" ? WINHTTP_FLAG_SECURE : 0));
    if (!request) {
      FailWithLastError();
      return false;
    }
    // The wait for the response head has a timeout of its own (90 s unless set).
    const Limits& limits = job_.limits;
    DWORD headTimeout = limits.receiveTimeoutMs;
    if (!WinHttpSetTimeouts(request.get(), limits.connectTimeoutMs, limits.connectTimeoutMs, limits.receiveTimeoutMs,
                            limits.receiveTimeoutMs) ||
        !WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &headTimeout, sizeof headTimeout)) {
      FailWithLastError();
      return false;
    }
    // Cookies and redirects are the caller's and ours, not WinHTTP's.
    DWORD features = WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS;
    if (!WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &features, sizeof features)) {
      FailWithLastError();
      return false;
    }
    std::string headers;
    if (!request_.referer.empty()) headers += "Referer: " + request_.referer + "\r\n";
    if (!cookie.empty()) headers += "Cookie: " + cookie + "\r\n";
    for (const auto& [name, value] : request_.headers) headers += name + ": " + value + "\r\n";
    if (method == "POST" || (!request_.contentType.empty() && method != "GET" && method != "HEAD"))
      headers += "Content-Type: " +
                 (request_.contentType.empty() ? std::string("application/x-www-form-urlencoded") : request_.contentType) +
                 "\r\n";
    std::wstring wideHeaders = Wide(headers);
    BOOL sent = WinHttpSendRequest(request.get(), wideHeaders.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : wideHeaders.c_str(),
                                   static_cast<DWORD>(wideHeaders.size()),
                                   body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data()),
                                   static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0);
    if (!sent || !WinHttpReceiveResponse(request.get(), nullptr)) {
      FailWithLastError();
      return false;
    }
    return true;
  }

  // Status and headers of the response just received on url.
  bool ReadHead(const Url& url) {
    HINTERNET request = request_handle_.get();
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                             &status, &size, WINHTTP_NO_HEADER_INDEX)) {
      FailWithLastError();
      return false;
    }
    size = 0;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, WINHTTP_NO_HEADER_INDEX);
    std::wstring raw(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(raw.size() * sizeof(wchar_t));
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, raw.data(), &size,
                             WINHTTP_NO_HEADER_INDEX)) {
      FailWithLastError();
      return false;
    }
    raw.resize(size / sizeof(wchar_t));
    response_.status = static_cast<int>(status);
    wchar_t reason[256] = {};
    DWORD reasonSize = sizeof reason;
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_TEXT, WINHTTP_HEADER_NAME_BY_INDEX, reason, &reasonSize,
                            WINHTTP_NO_HEADER_INDEX))
      response_.statusText = HeaderBytes(std::wstring_view(reason, reasonSize / sizeof(wchar_t)));
    response_.headers = ParseHeaders(HeaderBytes(raw));
    std::string hopUrl = url.Serialize();
    for (const Header& header : response_.headers)
      if (EqualsIgnoringAsciiCase(header.name, "Set-Cookie")) response_.cookies.push_back({hopUrl, header.value});
    return true;
  }

  bool ReadBody() {
    const size_t limit = job_.limits.maxBodyBytes;
    const std::string tooLarge = "应答超过了 " + std::to_string(limit) + " 字节的上限。";
    std::string lengthText = response_.HeaderValue("Content-Length");
    bool hasLength = !lengthText.empty();
    unsigned long long length = hasLength ? std::strtoull(lengthText.c_str(), nullptr, 10) : 0;
    if (hasLength && length > limit) {
      Fail(tooLarge);
      return false;
    }
    std::string& body = response_.body;
    for (;;) {
      if (job_.cancelled) return false;
      DWORD available = 0;
      if (!WinHttpQueryDataAvailable(request_handle_.get(), &available)) {
        FailWithLastError();
        return false;
      }
      if (available == 0) break;
      if (available > limit - body.size()) {
        Fail(tooLarge);
        return false;
      }
      size_t start = body.size();
      body.resize(start + available);
      DWORD read = 0;
      if (!WinHttpReadData(request_handle_.get(), body.data() + start, available, &read)) {
        FailWithLastError();
        return false;
      }
      body.resize(start + read);
      if (read == 0) break;
    }
    // A connection that ends early reads as the end of the data.
    bool bodyless = response_.status == 204 || response_.status == 304 || response_.status < 200;
    if (hasLength && !bodyless && body.size() < length) {
      Fail("应答完整到达之前连接已关闭（收到 " + std::to_string(body.size()) + " / " + std::to_string(length) +
           " 字节）。");
      return false;
    }
    return true;
  }

  HttpClient::Job& job_;
  const Request& request_;
  Response& response_;
  InternetHandle session_;
  InternetHandle connection_;      // of the current hop
  InternetHandle request_handle_;  // of the current hop
};

DWORD WINAPI WorkerMain(void* parameter) {
  HMODULE module = ThisModule();
  {
    std::unique_ptr<std::shared_ptr<HttpClient::Job>> job(static_cast<std::shared_ptr<HttpClient::Job>*>(parameter));
    Fetch(**job).Run();
    if (!(*job)->cancelled) PostMessageW((*job)->window, kRequestDone, (*job)->id, 0);
  }
  // Drops the reference Start took, so the module outlives this thread's code.
  FreeLibraryAndExitThread(module, 0);
}

}  // namespace

Response LoadNow(Request request, const Limits& limits, const Proxy& proxy) {
  HttpClient::Job job;
  job.request = std::move(request);
  job.limits = limits;
  job.proxy = proxy;
  Fetch(job).Run();
  return std::move(job.response);
}

std::string Response::HeaderValue(std::string_view name) const {
  for (const Header& header : headers)
    if (EqualsIgnoringAsciiCase(header.name, name)) return header.value;
  return {};
}

HttpClient::HttpClient(Limits limits) : limits_(limits) {
  HMODULE module = ThisModule();
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = module;
  windowClass.lpszClassName = kWindowClass;
  if (liveClients++ == 0) RegisterClassW(&windowClass);
  window_.reset(CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr));
  if (window_) SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

HttpClient::~HttpClient() {
  CancelAll();
  window_.reset();
  // Unregistered with the last client, so a reloaded node.dll never finds a
  // class whose window procedure went away with the old image.
  if (--liveClients == 0) UnregisterClassW(kWindowClass, ThisModule());
}

RequestId HttpClient::Start(Request request, Callback callback) {
  if (!window_) return 0;
  auto job = std::make_shared<Job>();
  job->id = nextRequestId++;
  job->window = window_.get();
  job->request = std::move(request);
  job->limits = limits_;
  job->proxy = proxy_;
  // The worker holds the module until it ends (FreeLibraryAndExitThread).
  HMODULE reference = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&WorkerMain), &reference))
    return 0;
  OwnedModule module(reference);
  // The worker's share of the job, handed over with the thread.
  auto share = std::make_unique<std::shared_ptr<Job>>(job);
  OwnedHandle thread(CreateThread(nullptr, 0, WorkerMain, share.get(), 0, nullptr));
  if (!thread) return 0;
  share.release();
  module.release();
  jobs_[job->id] = {job, std::move(callback)};
  return job->id;
}

void HttpClient::Cancel(RequestId id) {
  auto found = jobs_.find(id);
  if (found == jobs_.end()) return;
  found->second.job->cancelled = true;
  jobs_.erase(found);
}

void HttpClient::CancelAll() {
  for (auto& [id, entry] : jobs_) entry.job->cancelled = true;
  jobs_.clear();
}

void HttpClient::Deliver(RequestId id) {
  auto found = jobs_.find(id);
  if (found == jobs_.end()) return;  // cancelled
  Entry entry = std::move(found->second);
  jobs_.erase(found);
  // The callback may start, cancel or destroy this client; nothing here
  // touches it afterwards.
  entry.callback(entry.job->response);
}

LRESULT CALLBACK HttpClient::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRequestDone) {
    auto* client = reinterpret_cast<HttpClient*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (client) client->Deliver(static_cast<RequestId>(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace standin::net
