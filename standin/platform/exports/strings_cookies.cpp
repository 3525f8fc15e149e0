// The engine-string and cookie exports. Cookies: one jar for the whole
// engine, as the engine's network stack has.
#include "platform/cookie_store.h"
#include "platform/engine_strings.h"
#include "platform/exports/exports.h"
#include "platform/text.h"
#include "platform/view.h"

using namespace standin;

wkeString wkeCreateStringW(const wchar_t* str, size_t len) { return CreateEngineString(str, len); }

// The pointer leads into the string's own buffer, so it holds only until the text is changed or
// the string goes away.
const wchar_t* wkeGetStringW(wkeString string) { return string ? string->text.c_str() : nullptr; }

void wkeSetStringW(wkeString string, const wchar_t* str, size_t len) {
  if (!string) return;
  // Exactly len units are copied and no terminator is looked for; with a null str the text is
  // emptied and len is ignored.
  if (str)
    string->text.assign(str, len);
  else
    string->text.clear();
}

const utf8* wkeGetCookie(wkeWebView view) {
  if (!view) return nullptr;
  // The header is kept in the view so that the returned pointer outlives the call; the next call
  // on the same view overwrites it.
  view->cookieOut = Cookies().CookieHeader(view->page.url().Serialize(), Now());
  return view->cookieOut.c_str();
}

const wchar_t* wkeGetCookieW(wkeWebView view) {
  if (!view) return nullptr;
  // The wide form has its own buffer, so it leaves a pointer from wkeGetCookie intact.
  view->cookieOutW = Wide(Cookies().CookieHeader(view->page.url().Serialize(), Now()));
  return view->cookieOutW.c_str();
}

void wkeSetCookie(wkeWebView view, const utf8* url, const utf8* cookie) {
  if (!view || !url || !cookie) return;
  Cookies().SetCookie(url, cookie, Now());
  SaveCookies();
}

void wkeSetCookieEnabled(wkeWebView view, bool enable) {
  // The view is only checked for null: the switch belongs to the shared jar and so acts on every
  // view.
  if (view) Cookies().SetEnabled(enable);
}

bool wkeIsCookieEnabled(wkeWebView view) { return view && Cookies().Enabled(); }

void wkeSetCookieJarPath(wkeWebView view, const wchar_t* path) {
  if (!view || !path) return;
  std::wstring file = path;
  if (!file.empty() && file.back() != L'\\' && file.back() != L'/') file += L'\\';
  SetCookieJarFile(file + L"cookies.dat");
}

void wkeSetCookieJarFullPath(wkeWebView view, const wchar_t* path) {
  if (view && path) SetCookieJarFile(path);
}
