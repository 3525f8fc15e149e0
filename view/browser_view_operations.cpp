// The view operations: each forwards to one engine function with the engine
// view first, converting texts on the way in and copying results on the way
// out.
//
// A converted argument is a temporary owner inside the call's own expression,
// so it is freed as soon as the engine call returns; the engine copies what it
// keeps. A string the engine returns is copied at once and never kept. A null
// address from the engine gives the empty result without any conversion.
// Without an engine view nothing is called and the empty result is returned.
#include <vector>

#include "engine/engine_api.h"
#include "view/browser_view.h"

namespace view {

using engine::BlockData;
using engine::EmptyText;
using engine::EmptyWideBlock;
using engine::ProgramText;
using engine::PtrToText;
using engine::TextBlock;
using engine::TextBlockRecord;
using engine::TextToUtf8;
using engine::TextToWide;

namespace {

// A caller's UTF-16 block as the engine takes it; null for an absent block.
const wchar_t* WideData(const TextBlockRecord* block) { return reinterpret_cast<const wchar_t*>(BlockData(block)); }

// An engine UTF-8 string as program text.
ProgramText Utf8ResultToText(const char* address) { return address ? engine::Utf8ToText(address) : EmptyText(); }

}  // namespace

// The handle is lent, not handed over: Destroy passes it to wkeDestroyWebView and then clears
// webView, so a copy kept by the caller is dead from that moment.
wkeWebView BrowserView::GetWebView() { return webView; }

ProgramText BrowserView::GetSource() { return webView ? PtrToText(api::wkeGetSource(webView)) : EmptyText(); }

void BrowserView::SetDebugConfig(const char* setting, const char* value) {
  // Only the value is converted. The setting name goes to the engine byte for byte, which gives
  // the same result for a plain ASCII name because code page 936 and UTF-8 agree there.
  if (webView) api::wkeSetDebugConfig(webView, setting, TextToUtf8(value).c_str());
}

void BrowserView::SetDebugConfigUtf8(const char* setting, const char* value) {
  if (webView) api::wkeSetDebugConfig(webView, setting, value);
}

void BrowserView::SetNavigationToNewWindowEnable(bool enable) {
  if (webView) api::wkeSetNavigationToNewWindowEnable(webView, enable);
}

void BrowserView::SetMouseEnabled(bool enable) {
  if (webView) api::wkeSetMouseEnabled(webView, enable);
}

void BrowserView::SetTouchEnabled(bool enable) {
  if (webView) api::wkeSetTouchEnabled(webView, enable);
}

void BrowserView::SetNpapiPluginsEnabled(bool enable) {
  if (webView) api::wkeSetNpapiPluginsEnabled(webView, enable);
}

void BrowserView::SetHeadlessEnabled(bool enable) {
  if (webView) api::wkeSetHeadlessEnabled(webView, enable);
}

void BrowserView::SetDragEnable(bool enable) {
  if (webView) api::wkeSetDragEnable(webView, enable);
}

void BrowserView::SetDragDropEnable(bool enable) {
  if (webView) api::wkeSetDragDropEnable(webView, enable);
}

void BrowserView::SetMemoryCacheEnable(bool enable) {
  if (webView) api::wkeSetMemoryCacheEnable(webView, enable);
}

ProgramText BrowserView::GetName() { return webView ? PtrToText(api::wkeGetName(webView)) : EmptyText(); }

void BrowserView::SetName(const char* name) {
  // The name is handed over unconverted, and GetName reads it back through PtrToText rather than
  // Utf8ResultToText. A conversion added to one of the two needs its counterpart in the other.
  if (webView) api::wkeSetName(webView, name);
}

void BrowserView::Sleep() {
  if (webView) api::wkeSleep(webView);
}

void BrowserView::Wake() {
  if (webView) api::wkeWake(webView);
}

// The test of webView comes first so that the engine is not asked about a null view. False
// therefore has two meanings, asleep or no view at all; the other yes-or-no queries built this way
// share that ambiguity.
bool BrowserView::IsAwake() { return webView && api::wkeIsAwake(webView); }

void BrowserView::SetUserAgent(const char* userAgent) {
  if (webView) api::wkeSetUserAgentW(webView, TextToWide(userAgent).wide());
}

void BrowserView::SetUserAgentW(const TextBlockRecord* userAgent) {
  // Only the address is passed, not the record's length, so the block's text must end in a zero
  // character. The same holds for the other W operations that pass WideData alone.
  if (webView) api::wkeSetUserAgentW(webView, WideData(userAgent));
}

ProgramText BrowserView::GetUserAgent() { return webView ? PtrToText(api::wkeGetUserAgent(webView)) : EmptyText(); }

void BrowserView::LoadW(const TextBlockRecord* url) {
  if (webView) api::wkeLoadW(webView, WideData(url));
}

void BrowserView::Load(const char* url) {
  // Load and LoadURL convert alike but end in different engine functions, wkeLoadW and
  // wkeLoadURLW, so one is not merely an alias of the other.
  if (webView) api::wkeLoadW(webView, TextToWide(url).wide());
}

void BrowserView::LoadURLW(const TextBlockRecord* url) {
  if (webView) api::wkeLoadURLW(webView, WideData(url));
}

void BrowserView::LoadURL(const char* url) {
  if (webView) api::wkeLoadURLW(webView, TextToWide(url).wide());
}

void BrowserView::LoadHTMLW(const TextBlockRecord* html) {
  if (webView) api::wkeLoadHTMLW(webView, WideData(html));
}

void BrowserView::LoadHTML(const char* html) {
  if (webView) api::wkeLoadHTMLW(webView, TextToWide(html).wide());
}

void BrowserView::LoadHtmlWithBaseUrl(const char* html, const char* baseUrl) {
  // Both conversions have to stay inside this call. A c_str() address saved in a local variable
  // beforehand would point to freed storage by the time the engine read it.
  if (webView) api::wkeLoadHtmlWithBaseUrl(webView, TextToUtf8(html).c_str(), TextToUtf8(baseUrl).c_str());
}

void BrowserView::LoadHtmlWithBaseUrlUtf8(const char* html, const char* baseUrl) {
  if (webView) api::wkeLoadHtmlWithBaseUrl(webView, html, baseUrl);
}

void BrowserView::LoadFileW(const TextBlockRecord* path) {
  if (webView) api::wkeLoadFileW(webView, WideData(path));
}

void BrowserView::LoadFile(const char* path) {
  if (webView) api::wkeLoadFileW(webView, TextToWide(path).wide());
}

void BrowserView::PostURLW(const TextBlockRecord* url, const TextBlockRecord* body) {
  // The body travels as address plus length, so zero bytes inside it are kept: the five bytes a,
  // 0, b, 0, c are announced as 5. An absent body has no record to read a length from, hence the
  // test before body->length, and goes out as null with length 0.
  if (webView)
    api::wkePostURLW(webView, WideData(url), reinterpret_cast<const char*>(BlockData(body)), body ? body->length : 0);
}

void BrowserView::PostURL(const char* url, const TextBlockRecord* body) {
  // Only the URL is converted. The body must already be in the encoding the receiver expects,
  // since a program text put into the block would leave in code page 936.
  if (webView)
    api::wkePostURLW(webView, TextToWide(url).wide(), reinterpret_cast<const char*>(BlockData(body)),
                     body ? body->length : 0);
}

// Returns the engine's UTF-8 bytes in a ProgramText without recoding them, while GetURL recodes
// the same string. One Chinese character such as U+4E2D takes three bytes here (E4 B8 AD) and two
// from GetURL (D6 D0), so lengths and comparisons must not mix the two forms.
ProgramText BrowserView::GetURLUtf8() { return webView ? PtrToText(api::wkeGetURL(webView)) : EmptyText(); }

ProgramText BrowserView::GetURL() { return webView ? Utf8ResultToText(api::wkeGetURL(webView)) : EmptyText(); }

// Without a view this and the four state queries below all answer false, so a false IsLoading does
// not by itself mean that a page has finished.
bool BrowserView::IsLoading() { return webView && api::wkeIsLoading(webView); }

bool BrowserView::IsLoadingSucceeded() { return webView && api::wkeIsLoadingSucceeded(webView); }

bool BrowserView::IsLoadingFailed() { return webView && api::wkeIsLoadingFailed(webView); }

bool BrowserView::IsLoadingCompleted() { return webView && api::wkeIsLoadingCompleted(webView); }

bool BrowserView::IsDocumentReady() { return webView && api::wkeIsDocumentReady(webView); }

void BrowserView::StopLoading() {
  if (webView) api::wkeStopLoading(webView);
}

void BrowserView::Reload() {
  if (webView) api::wkeReload(webView);
}

ProgramText BrowserView::GetTitle() {
  // No view and no title are folded into one null, so the conversion below sees real addresses
  // only. Characters that code page 936 cannot express do not survive it; GetTitleW keeps the
  // UTF-16 form.
  const wchar_t* title = webView ? api::wkeGetTitleW(webView) : nullptr;
  return title ? engine::WidePtrToText(title, engine::kProgramCodePage) : EmptyText();
}

// The engine's address is not tested here, so a missing title depends on WidePtrToBlock turning
// null into the empty block.
TextBlock BrowserView::GetTitleW() { return webView ? engine::WidePtrToBlock(api::wkeGetTitleW(webView)) : EmptyWideBlock(); }

// A width of 0 can also mean that there is no view. After Create the view starts with the host
// window's client size, whereas GetContentWidth and GetContentHeight ask about the page's content.
int BrowserView::GetWidth() { return webView ? api::wkeGetWidth(webView) : 0; }

int BrowserView::GetHeight() { return webView ? api::wkeGetHeight(webView) : 0; }

int BrowserView::GetContentWidth() { return webView ? api::wkeGetContentWidth(webView) : 0; }

int BrowserView::GetContentHeight() { return webView ? api::wkeGetContentHeight(webView) : 0; }

bool BrowserView::CanGoBack() { return webView && api::wkeCanGoBack(webView); }

// CanGoBack is not consulted first; the result is whatever the engine reports for the attempt, or
// false without a view.
bool BrowserView::GoBack() { return webView && api::wkeGoBack(webView); }

bool BrowserView::CanGoForward() { return webView && api::wkeCanGoForward(webView); }

bool BrowserView::GoForward() { return webView && api::wkeGoForward(webView); }

// This and the seven editor commands after it report nothing back, so a caller cannot tell a
// command that had no effect from one that was skipped for want of a view.
void BrowserView::EditorSelectAll() {
  if (webView) api::wkeEditorSelectAll(webView);
}

void BrowserView::EditorUnSelect() {
  if (webView) api::wkeEditorUnSelect(webView);
}

void BrowserView::EditorCopy() {
  if (webView) api::wkeEditorCopy(webView);
}

void BrowserView::EditorCut() {
  if (webView) api::wkeEditorCut(webView);
}

void BrowserView::EditorPaste() {
  if (webView) api::wkeEditorPaste(webView);
}

void BrowserView::EditorDelete() {
  if (webView) api::wkeEditorDelete(webView);
}

void BrowserView::EditorUndo() {
  if (webView) api::wkeEditorUndo(webView);
}

void BrowserView::EditorRedo() {
  if (webView) api::wkeEditorRedo(webView);
}

ProgramText BrowserView::GetCookie() { return webView ? Utf8ResultToText(api::wkeGetCookie(webView)) : EmptyText(); }

TextBlock BrowserView::GetCookieW() {
  return webView ? engine::WidePtrToBlock(api::wkeGetCookieW(webView)) : EmptyWideBlock();
}

void BrowserView::SetCookie(const char* url, const char* cookie) {
  if (webView) api::wkeSetCookie(webView, url, cookie);
}

void BrowserView::SetCookieEnabled(bool enable) {
  if (webView) api::wkeSetCookieEnabled(webView, enable);
}

bool BrowserView::IsCookieEnabled() { return webView && api::wkeIsCookieEnabled(webView); }

void BrowserView::SetCookieJarPathW(const TextBlockRecord* path) {
  // This engine function takes UTF-16 although its name has no W. That is why the program-text
  // variant below goes through TextToWide, as do the full-path, local-storage and plugin-directory
  // pairs.
  if (webView) api::wkeSetCookieJarPath(webView, WideData(path));
}

void BrowserView::SetCookieJarPath(const char* path) {
  if (webView) api::wkeSetCookieJarPath(webView, TextToWide(path).wide());
}

void BrowserView::SetCookieJarFullPathW(const TextBlockRecord* path) {
  if (webView) api::wkeSetCookieJarFullPath(webView, WideData(path));
}

void BrowserView::SetCookieJarFullPath(const char* path) {
  if (webView) api::wkeSetCookieJarFullPath(webView, TextToWide(path).wide());
}

void BrowserView::SetLocalStorageFullPathW(const TextBlockRecord* path) {
  if (webView) api::wkeSetLocalStorageFullPath(webView, WideData(path));
}

void BrowserView::SetLocalStorageFullPath(const char* path) {
  if (webView) api::wkeSetLocalStorageFullPath(webView, TextToWide(path).wide());
}

void BrowserView::SetMediaVolume(float volume) {
  // The volume is passed on as given, with no limit applied here.
  if (webView) api::wkeSetMediaVolume(webView, volume);
}

// Without a view the result is 0.0, which looks the same as a volume set to zero.
float BrowserView::GetMediaVolume() { return webView ? api::wkeGetMediaVolume(webView) : 0.0f; }

void BrowserView::SetViewFocus() {
  if (webView) api::wkeSetFocus(webView);
}

void BrowserView::KillViewFocus() {
  if (webView) api::wkeKillFocus(webView);
}

jsValue BrowserView::RunJSW(const TextBlockRecord* script) { return webView ? api::wkeRunJSW(webView, WideData(script)) : 0; }

jsValue BrowserView::RunJS(const char* script) {
  // Program text takes the UTF-16 route through wkeRunJSW, the same one as RunJSW. Text that is
  // already UTF-8 belongs in RunJSUtf8, because converting it here would read its bytes as code
  // page 936 and garble anything beyond ASCII.
  return webView ? api::wkeRunJSW(webView, TextToWide(script).wide()) : 0;
}

jsValue BrowserView::RunJSUtf8(const char* script) { return webView ? api::wkeRunJS(webView, script) : 0; }

jsValue BrowserView::RunJsByFrameUtf8(wkeWebFrameHandle frame, const char* script, bool inClosure) {
  return webView ? api::wkeRunJsByFrame(webView, frame, script, inClosure) : 0;
}

jsValue BrowserView::RunJsByFrame(wkeWebFrameHandle frame, const char* script, bool inClosure) {
  // The by-frame engine function takes a narrow UTF-8 script, so program text is converted to
  // UTF-8 here and not to UTF-16 as in RunJS.
  return webView ? api::wkeRunJsByFrame(webView, frame, TextToUtf8(script).c_str(), inClosure) : 0;
}

void BrowserView::WebFrameGetMainWorldScriptContext(wkeWebFrameHandle frame, void* contextOut) {
  // Without a view contextOut is left untouched, and no result tells the caller so. The caller
  // should initialize the target before the call.
  if (webView) api::wkeWebFrameGetMainWorldScriptContext(webView, frame, contextOut);
}

jsExecState BrowserView::GlobalExec() { return webView ? api::wkeGlobalExec(webView) : nullptr; }

void BrowserView::SetZoomFactor(float factor) {
  if (webView) api::wkeSetZoomFactor(webView, factor);
}

// A factor of 0.0 means that there is no view. It is not a usable scale, so test for it before
// multiplying by the result or feeding it back to SetZoomFactor.
float BrowserView::GetZoomFactor() { return webView ? api::wkeGetZoomFactor(webView) : 0.0f; }

void BrowserView::SetEditable(bool editable) {
  if (webView) api::wkeSetEditable(webView, editable);
}

int BrowserView::GetCursorInfoType() { return webView ? api::wkeGetCursorInfoType(webView) : 0; }

void BrowserView::SetUserKeyValue(const char* key, void* value) {
  // Callers share one key store with the view itself. Writing to kMaxRectKey would make Destroy
  // call HeapFree on the caller's value, and writing to kOldProcedureKey would make it install
  // that value as the window procedure. Values under a caller's own keys are not freed by Destroy,
  // so they remain the caller's to release.
  if (webView) api::wkeSetUserKeyValue(webView, key, value);
}

// Null means either no view or nothing stored under the key. Destroy and RegisterPaintUpdated read
// their own keys on the same understanding and skip the release when they get null.
void* BrowserView::GetUserKeyValue(const char* key) { return webView ? api::wkeGetUserKeyValue(webView, key) : nullptr; }

// One engine string per name, in list order. The engine has no function to
// free its strings, so the strings made here stay with the engine.
void BrowserView::SetDragFiles(int clientX, int clientY, int screenX, int screenY, std::span<const char* const> names) {
  // This has to precede the loop: strings created for a missing view would stay with the engine
  // without ever being used.
  if (!webView) return;
  std::vector<wkeString> files;
  files.reserve(names.size());
  for (const char* name : names) {
    // The converted text is held in a named block because its address is used twice below. Calling
    // wide() directly on the temporary would leave that address dangling after this statement.
    TextBlock block = TextToWide(name);
    const wchar_t* wide = block.wide();
    // The length counts UTF-16 units without the closing zero: C:\a.txt gives 8.
    files.push_back(api::wkeCreateStringW(wide, static_cast<size_t>(api::lstrlenW(wide))));
  }
  // Both points describe the same spot and nothing here derives one from the other, so the caller
  // must keep them consistent. With the client area's origin at screen (100, 200), client (10, 20)
  // belongs with screen (110, 220).
  POINT client{clientX, clientY};
  POINT screen{screenX, screenY};
  // An empty list still reaches the engine, with a count of 0. The points and the array of handles
  // exist only until this function returns, while the strings behind the handles live on.
  api::wkeSetDragFiles(webView, &client, &screen, files.data(), static_cast<int>(files.size()));
}

// The result is the frame argument for the by-frame operations such as RunJsByFrame and
// InsertCSSByFrame. It is null without a view, and those operations then skip the engine as well.
wkeWebFrameHandle BrowserView::WebFrameGetMainFrame() { return webView ? api::wkeWebFrameGetMainFrame(webView) : nullptr; }

void BrowserView::SetCspCheckEnable(bool enable) {
  if (webView) api::wkeSetCspCheckEnable(webView, enable);
}

void BrowserView::SetViewNetInterface(const char* netInterface) {
  if (webView) api::wkeSetViewNetInterface(webView, netInterface);
}

// False does not prove a subframe, since it is also the answer without a view.
bool BrowserView::IsMainFrame(wkeWebFrameHandle frame) { return webView && api::wkeIsMainFrame(webView, frame); }

bool BrowserView::IsWebRemoteFrame(wkeWebFrameHandle frame) { return webView && api::wkeIsWebRemoteFrame(webView, frame); }

void BrowserView::GC(int value) {
  if (webView) api::wkeGC(webView, value);
}

void BrowserView::SetDeviceParameter(const char* device, const char* textValue, int intValue, float floatValue) {
  // All three values are passed on each call, and the defaults fill the ones left out. Because
  // they are positional, an integer needs a text before it: a call with "" and 1920 hands over "",
  // 1920 and 0.0.
  if (webView) api::wkeSetDeviceParameter(webView, device, textValue, intValue, floatValue);
}

void BrowserView::AddPluginDirectory(const char* path) {
  if (webView) api::wkeAddPluginDirectory(webView, TextToWide(path).wide());
}

void BrowserView::AddPluginDirectoryW(const TextBlockRecord* path) {
  if (webView) api::wkeAddPluginDirectory(webView, WideData(path));
}

jsExecState BrowserView::GetGlobalExecByFrame(wkeWebFrameHandle frame) {
  // The counterpart of GlobalExec for a single frame; like it, the result must be tested for null
  // before use.
  return webView ? api::wkeGetGlobalExecByFrame(webView, frame) : nullptr;
}

void BrowserView::InsertCSSByFrame(wkeWebFrameHandle frame, const char* css) {
  // The style text must be program text. CSS that is already UTF-8 would be converted a second
  // time, which damages non-ASCII content such as font names.
  if (webView) api::wkeInsertCSSByFrame(webView, frame, TextToUtf8(css).c_str());
}

void BrowserView::SetResourceGc(int value) {
  if (webView) api::wkeSetResourceGc(webView, value);
}

ProgramText BrowserView::GetFrameUrl(wkeWebFrameHandle frame) {
  return webView ? PtrToText(api::wkeGetFrameUrl(webView, frame)) : EmptyText();
}

bool BrowserView::IsProcessingUserGesture() { return webView && api::wkeIsProcessingUserGesture(webView); }

}  // namespace view
