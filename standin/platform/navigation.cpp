// Navigations: every one starts from the message loop, asks the navigation
// callback, fetches its document (memory, file: or http), and shows it: URL,
// history, title, scripts, document ready, the load event, loading finish.
#include "platform/navigation.h"

#include "core/ascii.h"
#include "core/charset.h"

namespace standin {
namespace {

// The pages the engine makes itself: what happened, the address and why,
// and a link that loads the address again.
std::string EnginePage(std::string_view heading, std::string_view url, std::string_view reason) {
  std::string escaped = EscapeHtml(url);
  std::string page = "<html><head><meta charset=\"utf-8\"><title>" + std::string(heading) + "</title></head><body><h1>" +
                     std::string(heading) + "</h1><p>网址：" + escaped + "</p><p>原因：" + EscapeHtml(reason) + "</p>";
  if (url != "about:blank") page += "<p><a href=\"" + escaped + "\">重新加载</a></p>";
  return page + "</body></html>";
}

// What a response is: a page to show, or a file to hand to the download callback.
bool IsDocument(std::string_view contentType) {
  std::string type;
  for (char c : contentType.substr(0, contentType.find(';')))
    if (c != ' ' && c != '\t') type += AsciiLower(c);
  return type.empty() || type == "text/html" || type == "text/plain" || type == "application/xhtml+xml";
}

bool IsAttachment(std::string_view disposition) {
  return AsciiLower(disposition).find("attachment") != std::string::npos;
}

// The request that shows a history entry again.
LoadRequest RequestFor(const HistoryEntry& entry) {
  LoadRequest request;
  request.url = ParseUrl(entry.url);
  if (entry.hasPostData) {
    request.method = "POST";
    request.body = entry.postData;
    request.contentType = "application/x-www-form-urlencoded";
  } else if (entry.inMemory) {
    request.inMemory = true;
    request.html = entry.html;
  }
  return request;
}

}  // namespace

Navigation::Navigation(NavigationHost& host, Page& page) : host_(host), page_(page) {}

void Navigation::Navigate(LoadRequest request) {
  unsigned ticket = ++requested_;
  host_.Post([this, request = std::move(request), ticket]() mutable { Start(std::move(request), ticket); });
}

void Navigation::Stop() {
  ++requested_;
  ++generation_;
  if (state_ != State::Loading) return;
  fetch_.reset();
  pending_.reset();
  ReportFinish(WKE_LOADING_CANCELED, "The load was stopped.");
}

void Navigation::Abandon() {
  ++requested_;
  ++generation_;
  fetch_.reset();
  pending_.reset();
}

bool Navigation::GoInHistory(int offset) {
  if (!history_.CanGo(offset)) return false;
  const HistoryEntry& target = history_.At(history_.Index() + offset);
  if (target.document == document_ && document_ != 0) {
    // Another entry of the shown document: it stays, from the message loop.
    host_.Post([this, offset, document = document_] {
      if (document != document_ || !history_.CanGo(offset)) return;
      std::string oldUrl = page_.url().Serialize();
      if (HistoryEntry* leaving = history_.Current()) leaving->scrollY = page_.interaction().ScrollY();
      history_.Go(offset);
      const HistoryEntry& entry = *history_.Current();
      MoveWithinDocument(ParseUrl(entry.url));
      if (host_.Gone()) return;
      page_.EnsureLayout();
      page_.interaction().ScrollTo(entry.scrollY);
      host_.RepaintAll();
      host_.HistoryTraversed(oldUrl, entry.url);
    });
    return true;
  }
  LoadRequest request = RequestFor(target);
  request.type = WKE_NAVIGATION_TYPE_BACKFORWARD;
  request.historyOffset = offset;
  Navigate(std::move(request));
  return true;
}

bool Navigation::NavigateToFragment(const Url& url, bool replace, int type) {
  if (!host_.AllowNavigation(type, url.Serialize()) || host_.Gone()) return false;
  std::string oldUrl = page_.url().Serialize();
  if (HistoryEntry* leaving = history_.Current()) leaving->scrollY = page_.interaction().ScrollY();
  HistoryEntry entry;
  entry.url = url.Serialize();
  entry.title = page_.title();
  entry.document = document_;
  if (replace)
    history_.ReplaceCurrent(std::move(entry));
  else
    history_.Navigate(std::move(entry));
  MoveWithinDocument(url);
  if (host_.Gone()) return true;
  ScrollToFragment(url);
  if (ParseUrl(oldUrl).fragment != url.fragment)
    host_.Post([this, oldUrl, newUrl = url.Serialize(), document = document_] {
      if (document == document_) host_.FragmentChanged(oldUrl, newUrl);
    });
  return true;
}

void Navigation::PushState(const Url& url, std::string state, bool replace) {
  HistoryEntry entry;
  entry.url = url.Serialize();
  entry.title = page_.title();
  entry.document = document_;
  entry.hasState = !state.empty();
  entry.state = std::move(state);
  if (replace && history_.Current()) {
    entry.scrollY = history_.Current()->scrollY;
    history_.ReplaceCurrent(std::move(entry));
  } else {
    if (HistoryEntry* leaving = history_.Current()) leaving->scrollY = page_.interaction().ScrollY();
    history_.Navigate(std::move(entry));
  }
  if (url.Serialize() != page_.url().Serialize()) MoveWithinDocument(url);
}

void Navigation::MoveWithinDocument(const Url& url) {
  page_.SetUrl(url);
  host_.UrlChanged(url.Serialize());
}

// The fragment's target at the top of the view; "top" or none: the top.
void Navigation::ScrollToFragment(const Url& url) {
  page_.EnsureLayout();
  Node* target = page_.FragmentTarget(url.fragment);
  if (!target && url.fragment != "top" && !url.fragment.empty()) return;
  int y = target ? page_.layout().BoundsOf(target).y : 0;
  if (page_.interaction().ScrollTo(y).scrolled) {
    host_.RepaintAll();
    host_.PageScrolled();
  }
}

void Navigation::Reload() {
  const HistoryEntry* entry = history_.Current();
  if (!entry) return;
  LoadRequest request = RequestFor(*entry);
  request.reload = true;
  request.type = entry->hasPostData ? WKE_NAVIGATION_TYPE_FORMRESUBMITT : WKE_NAVIGATION_TYPE_RELOAD;
  Navigate(std::move(request));
}

// Asks the navigation callback, then loads the document from memory, a file
// or the network.
void Navigation::Start(LoadRequest request, unsigned ticket) {
  if (ticket != requested_) return;  // a later navigation or a stop came first
  if (!host_.AllowNavigation(request.type, request.url.valid ? request.url.Serialize() : std::string())) return;
  if (host_.Gone()) return;

  fetch_.reset();  // a load still in flight gives way
  pending_.reset();
  unsigned generation = ++generation_;
  state_ = State::Loading;
  host_.LoadingStarted();

  if (request.inMemory) {
    Commit(request, request.url, std::move(request.html), "UTF-8", "text/html", false);
    return;
  }
  if (!request.url.valid) {
    Fail(request, request.url, "网址无效。");
    return;
  }
  if (host_.TakeOverRequest(request.url.Serialize())) {
    // The program took the request over: nothing is fetched.
    ReportFinish(WKE_LOADING_CANCELED, "The request was taken over.");
    return;
  }
  if (host_.Gone() || generation != generation_) return;

  if (request.url.scheme == "about") {
    Commit(request, request.url, "", "UTF-8", "text/html", false);
  } else if (request.url.scheme == "file") {
    if (request.fromHttpPage)
      Fail(request, request.url, "网上的网页不能打开本机的文件。");
    else
      LoadFile(request);
  } else if (request.url.IsHttp()) {
    fetch_ = host_.Fetch(request, [this, generation](FetchResult result) { Fetched(generation, std::move(result)); });
    pending_ = std::make_unique<LoadRequest>(std::move(request));
  } else {
    Fail(request, request.url, "不支持此网址的协议：" + request.url.scheme);
  }
}

void Navigation::LoadFile(const LoadRequest& request) {
  FetchResult file = host_.ReadFile(request.url);
  if (!file.ok) {
    Fail(request, request.url, file.error);
    return;
  }
  std::string charset = DetectCharset(file.body, "");
  std::string source = DecodeWithCharset(file.body, charset);
  Commit(request, request.url, std::move(source), std::move(charset), "text/html", false);
}

void Navigation::Fetched(unsigned generation, FetchResult result) {
  if (generation != generation_ || !pending_) return;
  std::unique_ptr<LoadRequest> request = std::move(pending_);
  fetch_.reset();
  Url url = result.finalUrl.empty() ? request->url : ParseUrl(result.finalUrl);
  if (!url.valid) url = request->url;
  // The fragment is not sent: the page shown keeps the one asked for (after
  // a redirect too, unless the redirect named one of its own).
  if (request->url.hasFragment && !url.hasFragment) {
    url.hasFragment = true;
    url.fragment = request->url.fragment;
  }
  if (!result.ok) {
    Fail(*request, url, result.error.empty() ? std::string("无法连接到服务器。") : result.error);
    return;
  }
  std::string target = url.Serialize();
  if (host_.TakeOverResponse(target)) {
    ReportFinish(WKE_LOADING_CANCELED, "The response was taken over.");
    return;
  }
  if (host_.Gone()) return;
  if (!IsDocument(result.contentType) || IsAttachment(result.contentDisposition)) {
    bool taken = host_.Download(target);
    if (host_.Gone()) return;
    if (!taken) {  // nobody takes the file: the view tells so
      std::string reason = "此网址是一个文件（" + (result.contentType.empty() ? std::string("未知类型") : result.contentType) +
                           "），不是网页；本程序不保存文件。";
      Commit(*request, url, EnginePage("文件下载", target, reason), "UTF-8", "text/html", true);
      if (host_.Gone()) return;
    }
    ReportFinish(WKE_LOADING_CANCELED, "The response is a download.");
    return;
  }
  host_.ResponseArrived(target, result.body);
  if (host_.Gone()) return;
  std::string charset = DetectCharset(result.body, result.contentType);
  std::string source = DecodeWithCharset(result.body, charset);
  Commit(*request, url, std::move(source), std::move(charset), result.contentType, false);
}

// Shows a document: the page, the URL and history, then the page events.
void Navigation::Commit(const LoadRequest& request, const Url& url, std::string source, std::string charset,
                        std::string_view contentType, bool isError) {
  if (!isError && source.size() > kMaxDocumentBytes) {
    Fail(request, url,
         "网页超过了一个网页的上限 " + std::to_string(kMaxDocumentBytes >> 20) + " MB。");
    return;
  }
  std::string previousTitle = page_.title();
  if (HistoryEntry* leaving = history_.Current()) leaving->scrollY = page_.interaction().ScrollY();
  bool plainText = !isError && !contentType.empty() && contentType.substr(0, 10) == "text/plain";
  host_.CloseScripts();  // the old document's scripts go with it
  if (host_.Gone()) return;
  page_.Load(std::move(source), std::move(charset), url, plainText, request.inMemory);
  documentReady_ = false;

  static unsigned documents = 0;
  document_ = ++documents;
  bool post = request.method == "POST";
  HistoryEntry entry;
  entry.url = url.Serialize();
  entry.title = page_.title();
  entry.hasPostData = post;
  entry.postData = post ? request.body : std::string();
  entry.inMemory = request.inMemory;
  entry.html = request.inMemory ? page_.source() : std::string();
  entry.document = document_;
  if ((request.reload || request.replace) && history_.Current()) {
    // A reload keeps the entry's state (pushState) and its place.
    if (request.reload) {
      entry.hasState = history_.Current()->hasState;
      entry.state = history_.Current()->state;
    }
    history_.ReplaceCurrent(std::move(entry));
  } else if (request.historyOffset != 0 && history_.CanGo(request.historyOffset)) {
    history_.Go(request.historyOffset);
    history_.Current()->document = document_;
    page_.EnsureLayout();
    page_.interaction().ScrollTo(history_.Current()->scrollY);
  } else {
    history_.Navigate(std::move(entry));
  }
  host_.RepaintAll();

  host_.UrlChanged(url.Serialize());
  if (page_.title() != previousTitle) host_.TitleChanged(page_.title());
  if (host_.Gone()) return;
  // The document is ready once its scripts have run, external ones
  // included; loaded once its style sheets and images are in too.
  unsigned generation = generation_;
  host_.StartScripts([this, generation, isError] {
    if (generation_ != generation) return;
    DocumentReady();
    if (host_.Gone() || generation_ != generation) return;
    host_.WhenSubresourcesLoaded([this, generation, isError] {
      if (generation_ == generation) DocumentLoaded(isError);
    });
  });
}

void Navigation::Fail(const LoadRequest& request, const Url& url, std::string_view reason) {
  std::string shown = url.valid ? url.Serialize() : std::string("about:blank");
  Commit(request, url.valid ? url : ParseUrl("about:blank"), EnginePage("无法打开此网页", shown, reason), "UTF-8",
         "text/html", true);
  if (host_.Gone()) return;
  ReportFinish(WKE_LOADING_FAILED, reason);
}

// The document's scripts have run: document ready.
void Navigation::DocumentReady() {
  documentReady_ = true;
  host_.DocumentReady();
}

// The end of a document's load: the load event, loading finish.
void Navigation::DocumentLoaded(bool isError) {
  host_.FireLoadEvent();
  if (host_.Gone()) return;
  // A new page opened at a fragment shows its target.
  const HistoryEntry* entry = history_.Current();
  if (page_.url().hasFragment && entry && entry->scrollY == 0) ScrollToFragment(page_.url());
  if (host_.Gone()) return;
  if (!isError) ReportFinish(WKE_LOADING_SUCCEEDED, "");
}

void Navigation::ReportFinish(int result, std::string_view reason) {
  state_ = result == WKE_LOADING_SUCCEEDED ? State::Succeeded
           : result == WKE_LOADING_FAILED  ? State::Failed
                                           : State::Canceled;
  host_.LoadingFinished(page_.url().Serialize(), result, reason);
}

}  // namespace standin
