// The loading, navigation and history exports, and the page state they leave.
#include <string>

#include "core/charset.h"
#include "platform/exports/exports.h"
#include "platform/text.h"
#include "platform/view.h"

using namespace standin;

namespace {

void LoadAddress(wkeWebView view, const std::string& address) {
  LoadRequest request;
  request.url = UrlFromUserInput(address);
  view->navigation.Navigate(std::move(request));
}

void LoadString(wkeWebView view, std::string html, const Url& url) {
  LoadRequest request;
  request.url = url;
  request.inMemory = true;
  request.html = DecodeUtf8(html);  // invalid UTF-8 shows as U+FFFD, never breaks the parser
  view->navigation.Navigate(std::move(request));
}

}  // namespace

void wkeLoadW(wkeWebView view, const wchar_t* url) {
  if (view && url) LoadAddress(view, Utf8(url));
}

void wkeLoadURLW(wkeWebView view, const wchar_t* url) {
  if (view && url) LoadAddress(view, Utf8(url));
}

void wkeLoadHTMLW(wkeWebView view, const wchar_t* html) {
  if (view) LoadString(view, Utf8(html), ParseUrl("about:blank"));
}

void wkeLoadHtmlWithBaseUrl(wkeWebView view, const utf8* html, const utf8* baseUrl) {
  if (!view) return;
  Url base = baseUrl ? UrlFromUserInput(baseUrl) : Url{};
  LoadString(view, html ? html : "", base.valid ? base : ParseUrl("about:blank"));
}

void wkeLoadFileW(wkeWebView view, const wchar_t* filename) {
  if (!view || !filename) return;
  LoadRequest request;
  request.url = ParseUrl(FileUrlFromPath(Utf8(filename)));
  view->navigation.Navigate(std::move(request));
}

void wkePostURLW(wkeWebView view, const wchar_t* url, const char* postData, int postLen) {
  if (!view || !url) return;
  LoadRequest request;
  request.url = UrlFromUserInput(Utf8(url));
  request.method = "POST";
  if (postData && postLen > 0) request.body.assign(postData, static_cast<size_t>(postLen));
  request.contentType = "application/x-www-form-urlencoded";
  view->navigation.Navigate(std::move(request));
}

const utf8* wkeGetURL(wkeWebView view) {
  if (!view) return nullptr;
  view->urlOut = view->page.url().Serialize();
  return view->urlOut.c_str();
}

const wchar_t* wkeGetTitleW(wkeWebView view) {
  if (!view) return nullptr;
  view->titleOut = Wide(view->page.title());
  return view->titleOut.c_str();
}

const utf8* wkeGetSource(wkeWebView view) { return view ? view->page.source().c_str() : nullptr; }

namespace {
bool LoadStateIs(wkeWebView view, Navigation::State state) { return view && view->navigation.state() == state; }
}  // namespace

bool wkeIsLoading(wkeWebView view) { return LoadStateIs(view, Navigation::State::Loading); }
bool wkeIsLoadingSucceeded(wkeWebView view) { return LoadStateIs(view, Navigation::State::Succeeded); }
bool wkeIsLoadingFailed(wkeWebView view) { return LoadStateIs(view, Navigation::State::Failed); }
bool wkeIsLoadingCompleted(wkeWebView view) {
  return view && !LoadStateIs(view, Navigation::State::Loading) && !LoadStateIs(view, Navigation::State::Idle);
}
bool wkeIsDocumentReady(wkeWebView view) { return view && view->navigation.documentReady(); }

void wkeStopLoading(wkeWebView view) {
  if (!view) return;
  ViewFrame frame(view);
  view->navigation.Stop();
}

void wkeReload(wkeWebView view) {
  if (view) view->navigation.Reload();
}

bool wkeCanGoBack(wkeWebView view) { return view && view->navigation.history().CanGoBack(); }
bool wkeCanGoForward(wkeWebView view) { return view && view->navigation.history().CanGoForward(); }
bool wkeGoBack(wkeWebView view) { return view && view->navigation.GoInHistory(-1); }
bool wkeGoForward(wkeWebView view) { return view && view->navigation.GoInHistory(1); }
