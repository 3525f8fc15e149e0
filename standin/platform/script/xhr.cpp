// XMLHttpRequest: requests of the page through the loader (cookies, proxy,
// user agent, redirects, the load-url and response callbacks), in either
// mode, with the browser's rules for other origins: a request to another
// origin carries Origin, is preceded by a preflight when it is not a simple
// one, sends cookies only withCredentials, and fails unless the server's
// Access-Control headers allow this origin.
#include <algorithm>

#include "core/ascii.h"
#include "core/charset.h"
#include "platform/engine.h"
#include "platform/script/event_object.h"
#include "platform/script/node_object.h"
#include "platform/script/objects.h"
#include "platform/script/script_context.h"
#include "platform/text.h"

namespace standin {
namespace {

enum State { kUnsent = 0, kOpened = 1, kHeadersReceived = 2, kLoading = 3, kDone = 4 };

// Headers a page may not set: the engine sets them, or they would lie.
bool ForbiddenHeader(std::string_view name) {
  static constexpr std::string_view kForbidden[] = {
      "accept-charset", "accept-encoding", "access-control-request-headers", "access-control-request-method",
      "connection", "content-length", "cookie", "cookie2", "date", "dnt", "expect", "host", "keep-alive", "origin",
      "referer", "te", "trailer", "transfer-encoding", "upgrade", "user-agent", "via"};
  std::string lower = AsciiLower(name);
  return std::find(std::begin(kForbidden), std::end(kForbidden), lower) != std::end(kForbidden) ||
         lower.rfind("proxy-", 0) == 0 || lower.rfind("sec-", 0) == 0;
}

bool IsToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return IsAsciiAlnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

// A request another origin's server need not be asked about first.
bool IsSimple(const std::string& method, const std::vector<std::pair<std::string, std::string>>& headers) {
  if (method != "GET" && method != "HEAD" && method != "POST") return false;
  for (const auto& [name, value] : headers) {
    std::string lower = AsciiLower(name);
    if (lower == "accept" || lower == "accept-language" || lower == "content-language") continue;
    if (lower == "content-type") {
      std::string type = AsciiLower(TrimAscii(value.substr(0, value.find(';'))));
      if (type == "application/x-www-form-urlencoded" || type == "multipart/form-data" || type == "text/plain") continue;
    }
    return false;
  }
  return true;
}

std::string HeaderOf(const FetchResult& result, std::string_view name) {
  std::string value;
  bool found = false;
  for (const auto& [header, text] : result.headers)
    if (EqualsIgnoringAsciiCase(header, name)) {
      value += (found ? ", " : "") + text;
      found = true;
    }
  return value;
}

// Whether the server lets this origin read the response.
bool AllowsOrigin(const FetchResult& result, const std::string& origin, bool credentials) {
  std::string allowed(TrimAscii(HeaderOf(result, "Access-Control-Allow-Origin")));
  if (allowed == "*") return !credentials;
  if (allowed != origin) return false;
  return !credentials || TrimAscii(HeaderOf(result, "Access-Control-Allow-Credentials")) == "true";
}

bool ListAllows(const std::string& list, const std::string& item, bool credentials) {
  for (const std::string& entry : SplitAsciiWhitespace(list)) {
    std::string_view name = entry;
    while (!name.empty() && name.back() == ',') name.remove_suffix(1);
    if (EqualsIgnoringAsciiCase(name, item) || (name == "*" && !credentials)) return true;
  }
  std::string spaced = list;
  std::replace(spaced.begin(), spaced.end(), ',', ' ');
  for (const std::string& entry : SplitAsciiWhitespace(spaced))
    if (EqualsIgnoringAsciiCase(entry, item) || (entry == "*" && !credentials)) return true;
  return false;
}

class RequestObject : public TableObject<RequestObject, EventTarget> {
 public:
  using TableObject::TableObject;
  ~RequestObject() override { Stop(); }
  static std::span<const TableEntry<RequestObject>> Table();

  // The context closes: the request goes without a word.
  void Abandon() {
    Stop();
    state_ = kUnsent;
  }

 private:
  HRESULT Open(const Args& args, EXCEPINFO* exception);
  HRESULT SetHeader(const Args& args, EXCEPINFO* exception);
  HRESULT Send(const Args& args, EXCEPINFO* exception);
  void Abort();

  LoadRequest MakeRequest(bool crossOrigin) const;
  LoadRequest MakePreflight() const;
  void Begin(const LoadRequest& request);
  void Preflighted(FetchResult result);
  void Finished(FetchResult result);
  void NetworkError(std::string_view event, const std::string& why);
  void Stop();
  void SetState(State state);
  void Fire(std::string_view type) { context_->FireSimple(this, type); }
  bool CrossOrigin() const;
  std::string PageOrigin() const;
  const std::wstring& ResponseText();
  Variant Response();

  State state_ = kUnsent;
  bool sent_ = false;
  bool async_ = true;
  bool withCredentials_ = false;
  int timeoutMs_ = 0;
  std::string method_;
  Url url_;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::string body_;
  std::string responseType_;
  FetchResult response_;
  std::wstring text_;
  bool textDecoded_ = false;
  std::unique_ptr<PendingFetch> fetch_;
  UINT_PTR timer_ = 0;
  unsigned generation_ = 0;  // bumped by every open and abort: late results are dropped
};

HRESULT RequestObject::Open(const Args& args, EXCEPINFO* exception) {
  Page* page = context_->page();
  if (!page) return ThrowDomError(exception, "InvalidStateError", "The document has gone.");
  std::string method = args.Text(0);
  if (!IsToken(method)) return ThrowDomError(exception, "SyntaxError", "'" + method + "' is not a valid method.");
  std::string upper = AsciiUpper(method);
  if (upper == "CONNECT" || upper == "TRACE" || upper == "TRACK")
    return ThrowDomError(exception, "SecurityError", "'" + method + "' is not allowed.");
  static constexpr std::string_view kNormalized[] = {"DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT"};
  if (std::find(std::begin(kNormalized), std::end(kNormalized), upper) != std::end(kNormalized)) method = upper;
  Url url = ResolveUrl(page->baseUrl(), args.Text(1));
  if (!url.valid) return ThrowDomError(exception, "SyntaxError", "'" + args.Text(1) + "' is not a valid URL.");
  Stop();
  ++generation_;
  method_ = std::move(method);
  url_ = std::move(url);
  async_ = args.size() < 3 || args[2]->vt == VT_EMPTY || args.Truth(2);
  headers_.clear();
  body_.clear();
  response_ = FetchResult{};
  text_.clear();
  textDecoded_ = false;
  sent_ = false;
  SetState(kOpened);
  return S_OK;
}

HRESULT RequestObject::SetHeader(const Args& args, EXCEPINFO* exception) {
  if (state_ != kOpened || sent_) return ThrowDomError(exception, "InvalidStateError", "The request is not open or was sent.");
  std::string name = args.Text(0);
  std::string value(TrimAscii(args.Text(1)));
  if (!IsToken(name) || value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
    return ThrowDomError(exception, "SyntaxError", "'" + name + "' is not a valid header.");
  if (ForbiddenHeader(name)) return S_OK;
  for (auto& [existing, text] : headers_)
    if (EqualsIgnoringAsciiCase(existing, name)) {
      text += ", " + value;
      return S_OK;
    }
  headers_.emplace_back(name, value);
  return S_OK;
}

std::string RequestObject::PageOrigin() const {
  Page* page = context_->page();
  return page ? page->url().Origin() : "null";
}

bool RequestObject::CrossOrigin() const {
  std::string origin = PageOrigin();
  return origin == "null" || url_.Origin() != origin;
}

LoadRequest RequestObject::MakeRequest(bool crossOrigin) const {
  Page* page = context_->page();
  LoadRequest request;
  request.url = url_;
  request.method = method_;
  request.fromHttpPage = page->url().IsHttp();
  request.referrer = page->url().IsHttp() ? page->url().WithoutFragment() : std::string();
  request.credentials = !crossOrigin || withCredentials_;
  for (const auto& [name, value] : headers_) {
    if (EqualsIgnoringAsciiCase(name, "Content-Type"))
      request.contentType = value;
    else
      request.headers.emplace_back(name, value);
  }
  if (method_ != "GET" && method_ != "HEAD") {
    request.body = body_;
    if (request.contentType.empty() && !body_.empty()) request.contentType = "text/plain;charset=UTF-8";
  }
  if (crossOrigin) request.headers.emplace_back("Origin", PageOrigin());
  return request;
}

HRESULT RequestObject::Send(const Args& args, EXCEPINFO* exception) {
  if (state_ != kOpened || sent_) return ThrowDomError(exception, "InvalidStateError", "The request is not open or was sent.");
  if (args[0] && args[0]->vt != VT_EMPTY && args[0]->vt != VT_NULL) body_ = VariantText(*args[0]);
  sent_ = true;
  if (!url_.IsHttp()) {
    NetworkError("error", "Requests go to http and https addresses only: " + url_.Serialize());
    return S_OK;
  }
  const bool crossOrigin = CrossOrigin();
  LoadRequest request = MakeRequest(crossOrigin);
  std::vector<std::pair<std::string, std::string>> all = headers_;
  if (!async_) {
    if (crossOrigin && !IsSimple(method_, all)) {
      Preflighted(context_->RequestNow(MakePreflight()));
      if (state_ == kDone) return S_OK;
    }
    Finished(context_->RequestNow(request));
    return S_OK;
  }
  Fire("loadstart");
  if (!context_->host() || !sent_ || state_ != kOpened) return S_OK;
  context_->AddRequest(this);
  if (timeoutMs_ > 0) {
    timer_ = StartTimer(static_cast<unsigned>(timeoutMs_), [this, generation = generation_] {
      timer_ = 0;
      if (generation == generation_) NetworkError("timeout", "");
    });
  }
  if (crossOrigin && !IsSimple(method_, all)) {
    fetch_ = context_->Request(MakePreflight(), [self = Com<RequestObject>(this), generation = generation_](FetchResult result) {
      if (generation == self->generation_) self->Preflighted(std::move(result));
    });
    return S_OK;
  }
  Begin(request);
  return S_OK;
}

void RequestObject::Begin(const LoadRequest& request) {
  fetch_ = context_->Request(request, [self = Com<RequestObject>(this), generation = generation_](FetchResult result) {
    if (generation == self->generation_) self->Finished(std::move(result));
  });
}

// The preflight asks whether the server takes the method and the headers.
LoadRequest RequestObject::MakePreflight() const {
  LoadRequest preflight;
  preflight.url = url_;
  preflight.method = "OPTIONS";
  preflight.credentials = false;
  preflight.headers.emplace_back("Origin", PageOrigin());
  preflight.headers.emplace_back("Access-Control-Request-Method", method_);
  std::string names;
  for (const auto& [name, value] : headers_) names += (names.empty() ? "" : ",") + AsciiLower(name);
  if (!names.empty()) preflight.headers.emplace_back("Access-Control-Request-Headers", names);
  return preflight;
}

void RequestObject::Preflighted(FetchResult result) {
  bool allowed = result.ok && result.status >= 200 && result.status < 300 &&
                 AllowsOrigin(result, PageOrigin(), withCredentials_);
  std::string methods = HeaderOf(result, "Access-Control-Allow-Methods");
  std::string names = HeaderOf(result, "Access-Control-Allow-Headers");
  if (allowed && method_ != "GET" && method_ != "HEAD" && method_ != "POST")
    allowed = ListAllows(methods, method_, withCredentials_);
  for (const auto& [name, value] : headers_)
    if (allowed && !IsSimple("GET", {{name, value}})) allowed = ListAllows(names, name, withCredentials_);
  if (!allowed) {
    NetworkError("error", "Access to XMLHttpRequest at '" + url_.Serialize() + "' from origin '" + PageOrigin() +
                              "' has been blocked: the server's answer to the preflight does not allow it.");
    return;
  }
  if (async_) Begin(MakeRequest(true));
}

void RequestObject::Finished(FetchResult result) {
  fetch_.reset();
  if (!result.ok) return NetworkError("error", "");
  if (CrossOrigin() && !AllowsOrigin(result, PageOrigin(), withCredentials_))
    return NetworkError("error", "Access to XMLHttpRequest at '" + url_.Serialize() + "' from origin '" + PageOrigin() +
                                     "' has been blocked: no Access-Control-Allow-Origin header allows it.");
  if (timer_) StopTimer(timer_);
  timer_ = 0;
  context_->RemoveRequest(this);
  Com<RequestObject> keep(this);
  response_ = std::move(result);
  unsigned generation = generation_;
  if (async_) {
    SetState(kHeadersReceived);
    if (generation != generation_) return;
    SetState(kLoading);
    if (generation != generation_) return;
  }
  SetState(kDone);
  if (generation != generation_) return;
  Fire("load");
  if (generation == generation_) Fire("loadend");
}

// A failed request: DONE with status 0, then the event (error, timeout, abort) and loadend.
void RequestObject::NetworkError(std::string_view event, const std::string& why) {
  Com<RequestObject> keep(this);
  Stop();
  if (!why.empty()) context_->Console(WKE_CONSOLE_ERROR, why);
  response_ = FetchResult{};
  text_.clear();
  textDecoded_ = false;
  unsigned generation = generation_;
  SetState(kDone);
  if (generation != generation_) return;
  Fire(event);
  if (generation == generation_) Fire("loadend");
}

void RequestObject::Abort() {
  Com<RequestObject> keep(this);
  if ((state_ == kOpened && sent_) || state_ == kHeadersReceived || state_ == kLoading) {
    ++generation_;
    NetworkError("abort", "");
  }
  if (state_ == kDone) state_ = kUnsent;  // no event: the request is unsent again
  sent_ = false;
}

void RequestObject::Stop() {
  fetch_.reset();
  if (timer_) StopTimer(timer_);
  timer_ = 0;
  context_->RemoveRequest(this);
}

void RequestObject::SetState(State state) {
  state_ = state;
  Fire("readystatechange");
}

const std::wstring& RequestObject::ResponseText() {
  if (!textDecoded_) {
    std::string charset = DetectCharset("", response_.contentType);
    text_ = Wide(DecodeWithCharset(response_.body, charset.empty() ? "UTF-8" : charset));
    textDecoded_ = true;
  }
  return text_;
}

Variant RequestObject::Response() {
  if (responseType_.empty() || responseType_ == "text") {
    Variant text;
    text.v.vt = VT_BSTR;
    text.v.bstrVal = MakeBstr(state_ >= kLoading ? ResponseText() : std::wstring()).release();
    return text;
  }
  if (responseType_ == "json" && state_ == kDone) {
    Variant parsed;
    Variant text;
    text.v.vt = VT_BSTR;
    text.v.bstrVal = MakeBstr(ResponseText()).release();
    if (context_->CallBuiltIn(L"JSON", L"parse", std::span<const Variant>(&text, 1), parsed.Out())) return parsed;
  }
  return NullVariant();
}

std::span<const TableEntry<RequestObject>> RequestObject::Table() {
  using Entry = TableEntry<RequestObject>;
  static constexpr Entry kTable[] = {
      {.name = L"readyState", .get = [](RequestObject& r) { return IntVariant(r.state_); }},
      {.name = L"status", .get = [](RequestObject& r) { return IntVariant(r.state_ >= kHeadersReceived ? r.response_.status : 0); }},
      {.name = L"statusText",
       .get = [](RequestObject& r) { return TextVariant(r.state_ >= kHeadersReceived ? r.response_.statusText : std::string()); }},
      {.name = L"responseText",
       .get =
           [](RequestObject& r) {
             Variant text;
             text.v.vt = VT_BSTR;
             text.v.bstrVal = MakeBstr(r.state_ >= kLoading ? r.ResponseText() : std::wstring()).release();
             return text;
           }},
      {.name = L"response", .get = [](RequestObject& r) { return r.Response(); }},
      {.name = L"responseType",
       .get = [](RequestObject& r) { return TextVariant(r.responseType_); },
       .put = [](RequestObject& r, const VARIANT& value) { r.responseType_ = VariantText(value); }},
      {.name = L"responseURL",
       .get = [](RequestObject& r) { return TextVariant(r.state_ >= kHeadersReceived ? r.response_.finalUrl : std::string()); }},
      {.name = L"responseXML", .get = [](RequestObject&) { return NullVariant(); }},
      {.name = L"timeout",
       .get = [](RequestObject& r) { return IntVariant(r.timeoutMs_); },
       .put =
           [](RequestObject& r, const VARIANT& value) {
             double ms = VariantNumber(value);
             r.timeoutMs_ = ms > 0 ? static_cast<int>(std::min(ms, 2147483647.0)) : 0;
           }},
      {.name = L"withCredentials",
       .get = [](RequestObject& r) { return BoolVariant(r.withCredentials_); },
       .put = [](RequestObject& r, const VARIANT& value) { r.withCredentials_ = VariantTruth(value); }},
      {.name = L"UNSENT", .get = [](RequestObject&) { return IntVariant(kUnsent); }},
      {.name = L"OPENED", .get = [](RequestObject&) { return IntVariant(kOpened); }},
      {.name = L"HEADERS_RECEIVED", .get = [](RequestObject&) { return IntVariant(kHeadersReceived); }},
      {.name = L"LOADING", .get = [](RequestObject&) { return IntVariant(kLoading); }},
      {.name = L"DONE", .get = [](RequestObject&) { return IntVariant(kDone); }},
      {.name = L"open", .call = [](RequestObject& r, const Args& args, Variant&, EXCEPINFO* e) { return r.Open(args, e); }},
      {.name = L"setRequestHeader",
       .call = [](RequestObject& r, const Args& args, Variant&, EXCEPINFO* e) { return r.SetHeader(args, e); }},
      {.name = L"send", .call = [](RequestObject& r, const Args& args, Variant&, EXCEPINFO* e) { return r.Send(args, e); }},
      {.name = L"abort",
       .call =
           [](RequestObject& r, const Args&, Variant&, EXCEPINFO*) {
             r.Abort();
             return S_OK;
           }},
      {.name = L"getResponseHeader",
       .call =
           [](RequestObject& r, const Args& args, Variant& result, EXCEPINFO*) {
             std::string name = args.Text(0);
             bool hidden = EqualsIgnoringAsciiCase(name, "Set-Cookie") || EqualsIgnoringAsciiCase(name, "Set-Cookie2");
             bool present = std::any_of(r.response_.headers.begin(), r.response_.headers.end(),
                                        [&](const auto& header) { return EqualsIgnoringAsciiCase(header.first, name); });
             result = r.state_ >= kHeadersReceived && present && !hidden ? TextVariant(HeaderOf(r.response_, name)) : NullVariant();
             return S_OK;
           }},
      {.name = L"getAllResponseHeaders",
       .call =
           [](RequestObject& r, const Args&, Variant& result, EXCEPINFO*) {
             std::string all;
             if (r.state_ >= kHeadersReceived)
               for (const auto& [name, value] : r.response_.headers)
                 if (!EqualsIgnoringAsciiCase(name, "Set-Cookie") && !EqualsIgnoringAsciiCase(name, "Set-Cookie2"))
                   all += AsciiLower(name) + ": " + value + "\r\n";
             result = TextVariant(all);
             return S_OK;
           }},
      {.name = L"overrideMimeType", .call = [](RequestObject&, const Args&, Variant&, EXCEPINFO*) { return S_OK; }},
      {.name = L"addEventListener",
       .call = [](RequestObject& r, const Args& args, Variant&, EXCEPINFO*) { return r.ListenerCall(true, args); }},
      {.name = L"removeEventListener",
       .call = [](RequestObject& r, const Args& args, Variant&, EXCEPINFO*) { return r.ListenerCall(false, args); }},
      {.name = L"dispatchEvent",
       .call = [](RequestObject& r, const Args& args, Variant& result, EXCEPINFO* exception) {
         return DispatchFromScript(*r.context_, &r, args, result, exception);
       }},
  };
  return kTable;
}

}  // namespace

Com<EventTarget> MakeRequestObject(ScriptContext* context) { return MakeCounted<RequestObject>(context); }

void AbortRequest(HostObject* request) {
  if (auto* object = dynamic_cast<RequestObject*>(request)) object->Abandon();
}

}  // namespace standin
