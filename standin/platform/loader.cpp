// Navigation and loading: every navigation starts from the message loop,
// asks the navigation callback, fetches its document (memory, file: or http),
// and commits it: URL, history, title, document ready, loading finish.
#include "platform/loader.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ascii.h"
#include "core/charset.h"
#include "platform/engine.h"
#include "platform/fonts.h"
#include "platform/http_fetch.h"
#include "platform/script.h"
#include "platform/view.h"

namespace standin {
namespace {

// Carries a navigation from request to finished page. Navigate posts a task to Start, which asks
// the program and gets the document; network loads come back through FetchFinished, and both paths
// end in Commit or Fail. Two counters in Loader discard stale work: `requested` invalidates
// navigations still queued, `generation` invalidates results of a load already begun. Callbacks
// may destroy the view, so view->destroyed is checked before work continues on it.
std::wstring Wide(std::string_view utf8) {
  std::u16string wide = Utf8ToUtf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

// Escapes text for the error page.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Both texts are escaped because an address or a reason may contain markup characters that would
// otherwise become part of the page.
std::string ErrorPage(std::string_view url, std::string_view reason) {
  return "<html><head><title>Page not available</title></head><body>"
         "<h1>This page could not be loaded</h1><p>" +
         EscapeHtml(url) + "</p><p>" + EscapeHtml(reason) + "</p></body></html>";
}

// What a response is: a page to show, or a file to hand to the download callback.
bool IsDocument(std::string_view contentType) {
  // Parameters, blanks and case are dropped first: "Text/HTML; charset=gbk" is compared as
  // "text/html". A response without a type counts as a page.
  std::string type;
  for (char c : contentType.substr(0, contentType.find(';')))
    if (c != ' ' && c != '\t') type += AsciiLower(c);
  return type.empty() || type == "text/html" || type == "text/plain" || type == "application/xhtml+xml";
}

bool IsAttachment(std::string_view disposition) {
  return AsciiLower(disposition).find("attachment") != std::string::npos;
}

void ReportFinish(wkeWebView view, int result, std::string_view reason) {
  Loader& loader = view->loader;
  // The state is set before the callback, so a program that queries the view from inside it
  // already sees the outcome.
  loader.state = result == WKE_LOADING_SUCCEEDED ? Loader::State::Succeeded
                 : result == WKE_LOADING_FAILED  ? Loader::State::Failed
                                                 : Loader::State::Canceled;
  wkeStringObject url{Wide(view->page.url().Serialize())};
  wkeStringObject why{Wide(reason)};
  Notify(view, &Handlers::loadingFinish, &url, result, &why);
}

// The end of a document's load: document ready, the load event, loading finish.
void DocumentDone(wkeWebView view, bool isError) {
  view->loader.documentReady = true;
  Notify(view, &Handlers::documentReady);
  Notify(view, &Handlers::documentReady2, static_cast<wkeWebFrameHandle>(&view->page));
  if (view->destroyed) return;
  FireLoadEvent(view);
  if (view->destroyed) return;
  // An error page gets its finish report from Fail, with the reason; reporting here as well would
  // announce a success.
  if (!isError) ReportFinish(view, WKE_LOADING_SUCCEEDED, "");
}

// Shows a document: the page, the URL and history, then the page events.
void Commit(wkeWebView view, const LoadRequest& request, const Url& url, std::string source, std::string charset,
            std::string_view contentType, bool isError) {
  Loader& loader = view->loader;
  std::string previousTitle = view->page.title();
  // Saved while the old page is still loaded and its entry still current; going back to that entry
  // later scrolls to this position.
  if (HistoryEntry* leaving = loader.history.Current()) leaving->scrollY = view->page.interaction().ScrollY();
  bool plainText = !isError && !contentType.empty() &&
                   std::string_view(contentType).substr(0, 10) == "text/plain";
  CloseScripts(view);  // the old document's scripts go with it
  if (view->destroyed) return;
  view->page.Load(std::move(source), std::move(charset), url, plainText, request.inMemory);
  loader.documentReady = false;

  bool post = request.method == "POST";
  // An in-memory page has no address to fetch it from again, so its entry keeps the source. It is
  // taken from the page because Start has already moved request.html away.
  HistoryEntry entry{.url = url.Serialize(),
                     .title = view->page.title(),
                     .hasPostData = post,
                     .postData = post ? request.body : std::string(),
                     .inMemory = request.inMemory,
                     .html = request.inMemory ? view->page.source() : std::string()};
  // A reload replaces the current entry, a history move only shifts the position and keeps the
  // stored entry with its scroll offset, and other navigations add the new entry.
  if (request.reload && loader.history.Current()) {
    loader.history.ReplaceCurrent(std::move(entry));
  } else if (request.historyOffset != 0 && loader.history.CanGo(request.historyOffset)) {
    loader.history.Go(request.historyOffset);
    // The layout comes first so that the saved offset is applied to a page whose size is known.
    view->page.EnsureLayout(view->surface.width(), view->surface.height(), SharedFonts());
    view->page.interaction().ScrollTo(loader.history.Current()->scrollY);
  } else {
    loader.history.Navigate(std::move(entry));
  }

  view->surface.InvalidateAll();
  SchedulePaint(view);

  wkeStringObject urlString{Wide(url.Serialize())};
  Notify(view, &Handlers::urlChanged, &urlString);
  Notify(view, &Handlers::urlChanged2, static_cast<wkeWebFrameHandle>(&view->page), &urlString);
  if (view->page.title() != previousTitle) {
    wkeStringObject title{Wide(view->page.title())};
    Notify(view, &Handlers::titleChanged, &title);
  }
  if (view->destroyed) return;
  // The document is ready once its scripts have run, external ones included.
  unsigned generation = loader.generation;
  // Scripts may finish after a newer load has begun or StopLoading was called; the generation
  // check then keeps the old document from being announced as ready.
  StartScripts(view, [generation, isError](wkeWebView target) {
    if (target->loader.generation == generation) DocumentDone(target, isError);
  });
}

// Shows the error page under the address that failed, or about:blank when that address is invalid,
// and then reports the failure. Going through Commit means a failed load also updates the history
// and sends the URL and title callbacks.
void Fail(wkeWebView view, const LoadRequest& request, const Url& url, std::string_view reason) {
  std::string shown = url.valid ? url.Serialize() : std::string("about:blank");
  Commit(view, request, url.valid ? url : ParseUrl("about:blank"), ErrorPage(shown, reason), "UTF-8", "text/html", true);
  if (view->destroyed) return;
  ReportFinish(view, WKE_LOADING_FAILED, reason);
}

void LoadFile(wkeWebView view, const LoadRequest& request) {
  FetchResult file = ReadFileUrl(request.url);
  if (!file.ok) {
    Fail(view, request, request.url, file.error);
    return;
  }
  std::string charset = DetectCharset(file.body, "");
  std::string source = DecodeWithCharset(file.body, charset);
  // Committed as HTML whatever the file's extension; the charset is detected from the bytes, as
  // there is no response header.
  Commit(view, request, request.url, std::move(source), std::move(charset), "text/html", false);
}

// Starts a navigation: asks the navigation callback, then loads the
// document from memory, a file or the network.
void Start(wkeWebView view, LoadRequest request, unsigned ticket) {
  Loader& loader = view->loader;
  if (ticket != loader.requested) return;  // a later navigation or a stop came first
  wkeStringObject urlString{Wide(request.url.valid ? request.url.Serialize() : std::string())};
  // Asked before anything is cancelled: if the program refuses, the current page and a load in
  // flight carry on untouched.
  if (!Ask(view, &Handlers::navigation, true, request.type, &urlString)) return;
  if (view->destroyed) return;

  loader.fetch.reset();  // a load still in flight gives way
  loader.pending.reset();
  // From here on, late results and script completions of the previous load no longer match and are
  // ignored.
  unsigned generation = ++loader.generation;
  loader.state = Loader::State::Loading;

  if (request.inMemory) {
    Commit(view, request, request.url, std::move(request.html), "UTF-8", "text/html", false);
    return;
  }
  if (!request.url.valid) {
    Fail(view, request, request.url, "The address is not valid.");
    return;
  }
  // In-memory pages and invalid addresses have returned above, so loadUrlBegin is asked only for
  // valid URLs, including about: and file: ones.
  std::string target = request.url.Serialize();
  if (Ask(view, &Handlers::loadUrlBegin, false, target.c_str(), static_cast<wkeNetJob>(&loader))) {
    // The program took the request over: nothing is fetched.
    ReportFinish(view, WKE_LOADING_CANCELED, "The request was taken over.");
    return;
  }
  // The callback may have destroyed the view or called StopLoading, which raises the generation.
  if (view->destroyed || generation != loader.generation) return;

  if (request.url.scheme == "about") {
    Commit(view, request, request.url, "", "UTF-8", "text/html", false);
  } else if (request.url.scheme == "file") {
    if (request.fromHttpPage)
      Fail(view, request, request.url, "A page from the web cannot open local files.");
    else
      LoadFile(view, request);
  } else if (request.url.IsHttp()) {
    // The fetch starts before the request is moved into `pending`, since it still reads it. A
    // request that cannot start reports through a posted task, so FetchFinished finds `pending`
    // filled.
    loader.fetch = StartHttpFetch(view, generation, request);
    loader.pending = std::make_unique<LoadRequest>(std::move(request));
  } else {
    Fail(view, request, request.url, "The address scheme is not supported: " + request.url.scheme);
  }
}

}  // namespace

FetchResult ReadFileUrl(const Url& url) {
  // 64 << 20 is 67,108,864 bytes; a file of exactly that size is still read. The size is checked
  // before opening, so a huge file is never pulled into memory.
  constexpr uintmax_t kMaxFileBytes = 64u << 20;
  FetchResult result;
  result.finalUrl = url.Serialize();
  std::string path = PathFromFileUrl(url);
  std::filesystem::path filePath(Wide(path));
  std::error_code error;
  uintmax_t size = std::filesystem::file_size(filePath, error);
  if (!error && size > kMaxFileBytes) {
    result.error = "The file is larger than " + std::to_string(kMaxFileBytes) + " bytes: " + path;
    return result;
  }
  std::ifstream file(filePath, std::ios::binary);
  // A failed size query, as for a missing file, ends here along with an empty path and a file that
  // does not open.
  if (path.empty() || error || !file) {
    result.error = "The file could not be opened: " + path;
    return result;
  }
  std::ostringstream bytes;
  // An empty file inserts nothing and sets the stream's fail bit, which is not checked: the result
  // is ok with an empty body.
  bytes << file.rdbuf();
  result.ok = true;
  result.body = bytes.str();
  return result;
}

// Defined here because the loader owns an HttpFetch by unique_ptr, whose destructor needs the
// complete type from http_fetch.h.
Loader::Loader() = default;
Loader::~Loader() = default;

void Navigate(wkeWebView view, LoadRequest request) {
  // Of several navigations queued before the message loop runs, the last wins: with tickets 1 and
  // 2 queued, `requested` is 2 and Start drops ticket 1.
  unsigned ticket = ++view->loader.requested;
  PostViewTask(view, [request = std::move(request), ticket](wkeWebView target) mutable {
    Start(target, std::move(request), ticket);
  });
}

// Raising both counters drops a queued navigation as well as results still to come. The finish
// callback is sent only if a load was under way; that includes a committed page still waiting for
// its scripts, whose document ready is then never sent.
void StopLoading(wkeWebView view) {
  Loader& loader = view->loader;
  ++loader.requested;
  ++loader.generation;
  if (loader.state != Loader::State::Loading) return;
  loader.fetch.reset();
  loader.pending.reset();
  ReportFinish(view, WKE_LOADING_CANCELED, "The load was stopped.");
}

// Cancels like StopLoading but calls nothing in the program and leaves the state as it was.
void AbandonLoading(wkeWebView view) {
  Loader& loader = view->loader;
  ++loader.requested;
  ++loader.generation;
  loader.fetch.reset();
  loader.pending.reset();
}

namespace {

// The request that shows a history entry again.
LoadRequest RequestFor(const HistoryEntry& entry) {
  LoadRequest request;
  request.url = ParseUrl(entry.url);
  // Post data takes precedence over in-memory source; an entry with neither is loaded from its
  // address again.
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

// True means the move was queued, not that the page is shown. The index changes only in Commit, so
// two calls with -1 at index 2, made before the message loop runs, both aim at entry 1, and the
// second replaces the first.
bool GoInHistory(wkeWebView view, int offset) {
  Loader& loader = view->loader;
  if (!loader.history.CanGo(offset)) return false;
  LoadRequest request = RequestFor(loader.history.At(loader.history.Index() + offset));
  request.type = WKE_NAVIGATION_TYPE_BACKFORWARD;
  request.historyOffset = offset;
  Navigate(view, std::move(request));
  return true;
}

void Reload(wkeWebView view) {
  const HistoryEntry* entry = view->loader.history.Current();
  if (!entry) return;
  LoadRequest request = RequestFor(*entry);
  request.reload = true;
  // Repeating a form post has its own type, so the navigation callback can tell it from a plain
  // reload and refuse it.
  request.type = entry->hasPostData ? WKE_NAVIGATION_TYPE_FORMRESUBMITT : WKE_NAVIGATION_TYPE_RELOAD;
  Navigate(view, std::move(request));
}

void FetchFinished(wkeWebView view, unsigned generation, FetchResult result) {
  Loader& loader = view->loader;
  // A result counts only for the load that is current and still waiting; one that was replaced,
  // stopped or already handled falls out here.
  if (generation != loader.generation || !loader.pending) return;
  // Taken out of the loader first, because a callback below may call StopLoading, which clears
  // `pending` while the request is still needed.
  std::unique_ptr<LoadRequest> request = std::move(loader.pending);
  loader.fetch.reset();
  // After redirects the final address is the one to show and store in history; the requested one
  // stands in if it is empty or does not parse.
  Url url = result.finalUrl.empty() ? request->url : ParseUrl(result.finalUrl);
  if (!url.valid) url = request->url;
  if (!result.ok) {
    Fail(view, *request, url, result.error.empty() ? std::string("The server could not be reached.") : result.error);
    return;
  }
  std::string target = url.Serialize();
  if (Ask(view, &Handlers::netResponse, false, target.c_str(), static_cast<wkeNetJob>(&loader))) {
    ReportFinish(view, WKE_LOADING_CANCELED, "The response was taken over.");
    return;
  }
  if (view->destroyed) return;
  if (!IsDocument(result.contentType) || IsAttachment(result.contentDisposition)) {
    // The callback's answer changes nothing: the page on show stays, and the load ends as canceled
    // either way.
    Ask(view, &Handlers::download, false, target.c_str());
    if (view->destroyed) return;
    ReportFinish(view, WKE_LOADING_CANCELED, "The response is a download.");
    return;
  }
  // Called before decoding and with a writable pointer, so bytes the program changes in place
  // reach the page. The length is fixed.
  Notify(view, &Handlers::loadUrlEnd, target.c_str(), static_cast<wkeNetJob>(&loader),
         static_cast<void*>(result.body.data()), static_cast<int>(result.body.size()));
  if (view->destroyed) return;
  std::string charset = DetectCharset(result.body, result.contentType);
  std::string source = DecodeWithCharset(result.body, charset);
  Commit(view, *request, url, std::move(source), std::move(charset), result.contentType, false);
}

}  // namespace standin
