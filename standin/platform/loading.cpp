// The loading, navigation, history and page-state exports.
#include <string>

#include "core/charset.h"
#include "platform/engine.h"
#include "platform/view.h"

using namespace standin;

namespace {

// A null pointer gives an empty string, so callers that treat null as "nothing to do" must test
// for it before converting.
std::string Utf8(const wchar_t* text) {
  if (!text) return {};
  std::wstring_view view(text);
  // The cast holds because wchar_t is a 16-bit UTF-16 unit on Windows; a 32-bit wchar_t would
  // break it.
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(view.data()), view.size()));
}

std::wstring Wide(std::string_view utf8) {
  std::u16string wide = Utf8ToUtf16(utf8);
  // Copies unit by unit, so a character outside the BMP stays a surrogate pair: U+1F600 becomes
  // the two units D83D DE00.
  return std::wstring(wide.begin(), wide.end());
}

// The other request fields keep their defaults, which makes this a GET that adds a new history
// entry.
void LoadAddress(wkeWebView view, const std::string& address) {
  LoadRequest request;
  request.url = UrlFromUserInput(address);
  Navigate(view, std::move(request));
}

// The url is only the document's address; with inMemory set, nothing is fetched from it.
void LoadString(wkeWebView view, std::string html, const Url& url) {
  LoadRequest request;
  request.url = url;
  request.inMemory = true;
  request.html = DecodeUtf8(html);  // invalid UTF-8 shows as U+FFFD, never breaks the parser
  Navigate(view, std::move(request));
}

}  // namespace

void wkeLoadW(wkeWebView view, const wchar_t* url) {
  if (view && url) LoadAddress(view, Utf8(url));
}

void wkeLoadURLW(wkeWebView view, const wchar_t* url) {
  if (view && url) LoadAddress(view, Utf8(url));
}

// Unlike the URL loaders, null html is not ignored: it converts to an empty string and loads an
// empty document.
void wkeLoadHTMLW(wkeWebView view, const wchar_t* html) {
  if (view) LoadString(view, Utf8(html), ParseUrl("about:blank"));
}

void wkeLoadHtmlWithBaseUrl(wkeWebView view, const utf8* html, const utf8* baseUrl) {
  if (!view) return;
  Url base = baseUrl ? UrlFromUserInput(baseUrl) : Url{};
  // A base that does not parse falls back to about:blank, so the html is loaded either way.
  LoadString(view, html ? html : "", base.valid ? base : ParseUrl("about:blank"));
}

void wkeLoadFileW(wkeWebView view, const wchar_t* filename) {
  if (!view || !filename) return;
  LoadRequest request;
  request.url = ParseUrl(FileUrlFromPath(Utf8(filename)));
  Navigate(view, std::move(request));
}

void wkePostURLW(wkeWebView view, const wchar_t* url, const char* postData, int postLen) {
  if (!view || !url) return;
  LoadRequest request;
  request.url = UrlFromUserInput(Utf8(url));
  request.method = "POST";
  // Copies by length, so the body may hold NUL bytes. The test for a positive length also keeps a
  // negative one from turning into a huge size_t; without data the request is still a POST, with
  // an empty body.
  if (postData && postLen > 0) request.body.assign(postData, static_cast<size_t>(postLen));
  request.contentType = "application/x-www-form-urlencoded";
  Navigate(view, std::move(request));
}

const utf8* wkeGetURL(wkeWebView view) {
  if (!view) return nullptr;
  // The view owns the string, which keeps the returned pointer alive after the call. The next call
  // on the same view overwrites it, so callers copy what they want to keep.
  view->urlOut = view->page.url().Serialize();
  return view->urlOut.c_str();
}

const wchar_t* wkeGetTitleW(wkeWebView view) {
  if (!view) return nullptr;
  view->titleOut = Wide(view->page.title());
  return view->titleOut.c_str();
}

const utf8* wkeGetSource(wkeWebView view) { return view ? view->page.source().c_str() : nullptr; }

bool wkeIsLoading(wkeWebView view) { return view && view->loader.state == Loader::State::Loading; }
bool wkeIsLoadingSucceeded(wkeWebView view) { return view && view->loader.state == Loader::State::Succeeded; }
bool wkeIsLoadingFailed(wkeWebView view) { return view && view->loader.state == Loader::State::Failed; }
// A canceled load counts as completed although it neither succeeded nor failed; a view still in
// Idle does not.
bool wkeIsLoadingCompleted(wkeWebView view) {
  return view && view->loader.state != Loader::State::Loading && view->loader.state != Loader::State::Idle;
}
bool wkeIsDocumentReady(wkeWebView view) { return view && view->loader.documentReady; }

void wkeStopLoading(wkeWebView view) {
  if (!view) return;
  ViewFrame frame(view);
  StopLoading(view);
}

void wkeReload(wkeWebView view) {
  if (view) Reload(view);
}

bool wkeCanGoBack(wkeWebView view) { return view && view->loader.history.CanGoBack(); }
bool wkeCanGoForward(wkeWebView view) { return view && view->loader.history.CanGoForward(); }
bool wkeGoBack(wkeWebView view) { return view && GoInHistory(view, -1); }
bool wkeGoForward(wkeWebView view) { return view && GoInHistory(view, 1); }

// Cookies: one jar for the whole engine, as the engine's network stack has.
const utf8* wkeGetCookie(wkeWebView view) {
  if (!view) return nullptr;
  view->cookieOut = Cookies().CookieHeader(view->page.url().Serialize(), Now());
  return view->cookieOut.c_str();
}

const wchar_t* wkeGetCookieW(wkeWebView view) {
  if (!view) return nullptr;
  // Has its own buffer, so a pointer from wkeGetCookie stays intact across this call.
  view->cookieOutW = Wide(Cookies().CookieHeader(view->page.url().Serialize(), Now()));
  return view->cookieOutW.c_str();
}

// The view is only checked for null: the cookie is filed under url, not the view's page, in the
// jar that all views share.
void wkeSetCookie(wkeWebView view, const utf8* url, const utf8* cookie) {
  if (!view || !url || !cookie) return;
  Cookies().SetCookie(url, cookie, Now());
  SaveCookies();
}

void wkeSetCookieEnabled(wkeWebView view, bool enable) {
  // Switches the shared jar, so the setting applies to every view.
  if (view) Cookies().SetEnabled(enable);
}

bool wkeIsCookieEnabled(wkeWebView view) { return view && Cookies().Enabled(); }

void wkeSetCookieJarPath(wkeWebView view, const wchar_t* path) {
  if (!view || !path) return;
  std::wstring file = path;
  // Both "C:\data" and "C:\data\" lead to "C:\data\cookies.dat". An empty path gets no separator
  // and gives the relative name "cookies.dat" rather than a file in the drive's root.
  if (!file.empty() && file.back() != L'\\' && file.back() != L'/') file += L'\\';
  SetCookieJarFile(file + L"cookies.dat");
}

// Here path names the cookie file itself, and nothing is appended.
void wkeSetCookieJarFullPath(wkeWebView view, const wchar_t* path) {
  if (view && path) SetCookieJarFile(path);
}
