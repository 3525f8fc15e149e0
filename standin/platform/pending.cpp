// Engine functions the stand-in does not do anything for yet: each answers
// with its neutral value (nothing, false, 0, null). Functions move out of this
// file as the stand-in learns them.
#include "platform/exports.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

// Satisfies the exported wke and js functions with bodies that touch no argument and keep no
// state, so a program calling them links and runs on. No function here calls another, and no order
// of calls matters: a setter leaves nothing behind for its getter to find. Callbacks, output
// pointers and buffers passed in are neither stored nor written. A function implemented elsewhere
// must lose its body here in the same change, because two definitions of one exported function
// clash when the program is linked.
void wkeJsBindFunction(const char* name, jsNativeFunction fn, void* param, unsigned argCount) {}
// The data pointer is neither stored nor released, so its ownership stays with the caller. The 0
// returned is the same value jsUndefined gives.
jsValue jsFunction(jsExecState es, jsData* data) { return 0; }
jsData* jsGetData(jsExecState es, jsValue object) { return nullptr; }
void jsSetGlobal(jsExecState es, const utf8* prop, jsValue value) {}
// Answers null whatever the string holds, even one just passed to wkeSetStringW, so the result has
// to be tested before it is read as text.
const wchar_t* wkeGetStringW(wkeString string) { return nullptr; }
void wkeSetStringW(wkeString string, const wchar_t* str, size_t len) {}
void wkeRepaintIfNeeded(wkeWebView view) {}
HDC wkeGetViewDC(wkeWebView view) { return nullptr; }
// The size is not recorded: after a resize to 800 by 600, wkeGetWidth and wkeGetHeight still
// answer 0.
void wkeResize(wkeWebView view, int w, int h) {}
// This and the other wkeFire functions answer false for every input, which tells a caller that
// forwards window input that the event was not handled here.
bool wkeFireKeyDownEvent(wkeWebView view, unsigned virtualKeyCode, unsigned flags, bool systemKey) { return false; }
bool wkeFireKeyUpEvent(wkeWebView view, unsigned virtualKeyCode, unsigned flags, bool systemKey) { return false; }
bool wkeFireKeyPressEvent(wkeWebView view, unsigned charCode, unsigned flags, bool systemKey) { return false; }
bool wkeFireMouseEvent(wkeWebView view, unsigned message, int x, int y, unsigned flags) { return false; }
bool wkeFireContextMenuEvent(wkeWebView view, int x, int y, unsigned flags) { return false; }
bool wkeFireMouseWheelEvent(wkeWebView view, int x, int y, int delta, unsigned flags) { return false; }
void wkeSetFocus(wkeWebView view) {}
void wkeKillFocus(wkeWebView view) {}
// The braces value-initialize the rectangle, so the caller gets a defined result and not leftover
// stack contents.
wkeRect wkeGetCaretRect(wkeWebView view) { return wkeRect{}; }
// The result pointer is not written, so a caller must set its LRESULT beforehand or read it only
// when the answer is true.
bool wkeFireWindowsMessage(wkeWebView view, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) { return false; }
// From here through wkeOnWillMediaLoad, neither the callback nor its param is kept. Registering
// has no effect, registering twice is no different, and param need not outlive the call on this
// function's account.
void wkeOnTitleChanged(wkeWebView view, wkeTitleChangedCallback callback, void* param) {}
void wkeOnURLChanged(wkeWebView view, wkeURLChangedCallback callback, void* param) {}
void wkeOnURLChanged2(wkeWebView view, wkeURLChangedCallback2 callback, void* param) {}
void wkeOnAlertBox(wkeWebView view, wkeAlertBoxCallback callback, void* param) {}
void wkeOnConfirmBox(wkeWebView view, wkeConfirmBoxCallback callback, void* param) {}
void wkeOnPromptBox(wkeWebView view, wkePromptBoxCallback callback, void* param) {}
void wkeOnNavigation(wkeWebView view, wkeNavigationCallback callback, void* param) {}
void wkeOnCreateView(wkeWebView view, wkeCreateViewCallback callback, void* param) {}
void wkeOnDocumentReady(wkeWebView view, wkeDocumentReadyCallback callback, void* param) {}
void wkeOnDocumentReady2(wkeWebView view, wkeDocumentReady2Callback callback, void* param) {}
void wkeOnLoadingFinish(wkeWebView view, wkeLoadingFinishCallback callback, void* param) {}
void wkeOnDownload(wkeWebView view, wkeDownloadCallback callback, void* param) {}
void wkeOnConsole(wkeWebView view, wkeConsoleCallback callback, void* param) {}
void wkeOnLoadUrlBegin(wkeWebView view, wkeLoadUrlBeginCallback callback, void* param) {}
void wkeOnLoadUrlEnd(wkeWebView view, wkeLoadUrlEndCallback callback, void* param) {}
void wkeOnPaintUpdated(wkeWebView view, wkePaintUpdatedCallback callback, void* param) {}
void wkeOnDidCreateScriptContext(wkeWebView view, wkeDidCreateScriptContextCallback callback, void* param) {}
void wkeOnWillReleaseScriptContext(wkeWebView view, wkeWillReleaseScriptContextCallback callback, void* param) {}
void wkeNetOnResponse(wkeWebView view, wkeNetResponseCallback callback, void* param) {}
void wkeOnMouseOverUrlChanged(wkeWebView view, wkeMouseOverUrlChangedCallback callback, void* param) {}
void wkeOnWillMediaLoad(wkeWebView view, wkeWillMediaLoadCallback callback, void* param) {}
void wkeSetTransparent(wkeWebView view, bool transparent) {}
// Null, not an empty string, so a caller has to test the pointer before measuring or copying the
// text.
const utf8* wkeGetSource(wkeWebView view) { return nullptr; }
void wkeSetDebugConfig(wkeWebView view, const char* debugString, const char* param) {}
void wkeSetNavigationToNewWindowEnable(wkeWebView view, bool enable) {}
void wkeSetMouseEnabled(wkeWebView view, bool enable) {}
void wkeSetTouchEnabled(wkeWebView view, bool enable) {}
void wkeSetNpapiPluginsEnabled(wkeWebView view, bool enable) {}
void wkeSetHeadlessEnabled(wkeWebView view, bool enable) {}
void wkeSetDragEnable(wkeWebView view, bool enable) {}
void wkeSetDragDropEnable(wkeWebView view, bool enable) {}
void wkeSetMemoryCacheEnable(wkeWebView view, bool enable) {}
// The record is not read or copied, so it does not go through ProxyFromRecord and the default
// proxy stays as it was.
void wkeSetViewProxy(wkeWebView view, wkeProxy* proxy) {}
const char* wkeGetName(wkeWebView view) { return nullptr; }
void wkeSetName(wkeWebView view, const char* name) {}
void wkeSleep(wkeWebView view) {}
void wkeWake(wkeWebView view) {}
// Answers false regardless of earlier calls, including directly after wkeWake.
bool wkeIsAwake(wkeWebView view) { return false; }
void wkeSetUserAgentW(wkeWebView view, const wchar_t* userAgent) {}
const char* wkeGetUserAgent(wkeWebView view) { return nullptr; }
// None of the load functions from here to wkePostURLW starts a request or copies its strings, and
// the loading queries below therefore answer the same before and after them.
void wkeLoadW(wkeWebView view, const wchar_t* url) {}
void wkeLoadURLW(wkeWebView view, const wchar_t* url) {}
void wkeLoadHTMLW(wkeWebView view, const wchar_t* html) {}
void wkeLoadHtmlWithBaseUrl(wkeWebView view, const utf8* html, const utf8* baseUrl) {}
void wkeLoadFileW(wkeWebView view, const wchar_t* filename) {}
void wkePostURLW(wkeWebView view, const wchar_t* url, const char* postData, int postLen) {}
const utf8* wkeGetURL(wkeWebView view) { return nullptr; }
// The five state queries from here to wkeIsDocumentReady are false together. A view is thus not
// loading, yet neither succeeded, failed nor completed, so one answer must not be derived by
// negating another, and a loop waiting for a true one does not end.
bool wkeIsLoading(wkeWebView view) { return false; }
bool wkeIsLoadingSucceeded(wkeWebView view) { return false; }
bool wkeIsLoadingFailed(wkeWebView view) { return false; }
bool wkeIsLoadingCompleted(wkeWebView view) { return false; }
bool wkeIsDocumentReady(wkeWebView view) { return false; }
void wkeStopLoading(wkeWebView view) {}
void wkeReload(wkeWebView view) {}
const wchar_t* wkeGetTitleW(wkeWebView view) { return nullptr; }
// The four sizes are 0, so code that divides by a width or height, or allocates a bitmap from
// them, needs its own check for zero.
int wkeGetWidth(wkeWebView view) { return 0; }
int wkeGetHeight(wkeWebView view) { return 0; }
int wkeGetContentWidth(wkeWebView view) { return 0; }
int wkeGetContentHeight(wkeWebView view) { return 0; }
bool wkeCanGoBack(wkeWebView view) { return false; }
bool wkeGoBack(wkeWebView view) { return false; }
bool wkeCanGoForward(wkeWebView view) { return false; }
// False here matches wkeCanGoForward, as wkeGoBack matches wkeCanGoBack: no history step is
// offered and none is taken.
bool wkeGoForward(wkeWebView view) { return false; }
void wkeEditorSelectAll(wkeWebView view) {}
void wkeEditorUnSelect(wkeWebView view) {}
void wkeEditorCopy(wkeWebView view) {}
void wkeEditorCut(wkeWebView view) {}
void wkeEditorPaste(wkeWebView view) {}
void wkeEditorDelete(wkeWebView view) {}
void wkeEditorUndo(wkeWebView view) {}
void wkeEditorRedo(wkeWebView view) {}
const utf8* wkeGetCookie(wkeWebView view) { return nullptr; }
const wchar_t* wkeGetCookieW(wkeWebView view) { return nullptr; }
void wkeSetCookie(wkeWebView view, const utf8* url, const utf8* cookie) {}
void wkeSetCookieEnabled(wkeWebView view, bool enable) {}
// Stays false even after wkeSetCookieEnabled was called with true, since the flag is not stored.
bool wkeIsCookieEnabled(wkeWebView view) { return false; }
void wkeSetCookieJarPath(wkeWebView view, const wchar_t* path) {}
void wkeSetCookieJarFullPath(wkeWebView view, const wchar_t* path) {}
void wkeSetLocalStorageFullPath(wkeWebView view, const wchar_t* path) {}
void wkeSetMediaVolume(wkeWebView view, float volume) {}
float wkeGetMediaVolume(wkeWebView view) { return 0.0f; }
// The script is not run, and the 0 returned equals jsUndefined, so a caller cannot tell the two
// apart by value.
jsValue wkeRunJSW(wkeWebView view, const wchar_t* script) { return 0; }
jsValue wkeRunJS(wkeWebView view, const utf8* script) { return 0; }
jsValue wkeRunJsByFrame(wkeWebView view, wkeWebFrameHandle frame, const utf8* script, bool isInClosure) { return 0; }
// Nothing is written through contextOut; a caller that reads it afterwards sees whatever it put
// there before the call.
void wkeWebFrameGetMainWorldScriptContext(wkeWebView view, wkeWebFrameHandle frame, void* contextOut) {}
jsExecState wkeGlobalExec(wkeWebView view) { return nullptr; }
void wkeSetZoomFactor(wkeWebView view, float factor) {}
// The answer is 0, not the neutral scale of 1, whatever wkeSetZoomFactor was given. Scaling by it
// collapses every length to 0.
float wkeGetZoomFactor(wkeWebView view) { return 0.0f; }
void wkeSetEditable(wkeWebView view, bool editable) {}
int wkeGetCursorInfoType(wkeWebView view) { return 0; }
// No string is allocated and len is not looked at, so there is nothing for the caller to release.
wkeString wkeCreateStringW(const wchar_t* str, size_t len) { return nullptr; }
void wkeSetDragFiles(wkeWebView view, const POINT* clientPos, const POINT* screenPos, wkeString* files, int filesCount) {}
wkeWebFrameHandle wkeWebFrameGetMainFrame(wkeWebView view) { return nullptr; }
void wkeSetCspCheckEnable(wkeWebView view, bool enable) {}
void wkeSetViewNetInterface(wkeWebView view, const char* netInterface) {}
// False for every handle, including the null one wkeWebFrameGetMainFrame returns.
bool wkeIsMainFrame(wkeWebView view, wkeWebFrameHandle frame) { return false; }
bool wkeIsWebRemoteFrame(wkeWebView view, wkeWebFrameHandle frame) { return false; }
// The pixel buffer is left exactly as the caller filled it, and pitch is not used.
void wkePaint(wkeWebView view, void* bits, int pitch) {}
void wkeGC(wkeWebView view, long intervalSec) {}
void wkeSetDeviceParameter(wkeWebView view, const char* device, const char* paramStr, int paramInt, float paramFloat) {}
void wkeAddPluginDirectory(wkeWebView view, const wchar_t* path) {}
jsExecState wkeGetGlobalExecByFrame(wkeWebView view, wkeWebFrameHandle frame) { return nullptr; }
void wkeInsertCSSByFrame(wkeWebView view, wkeWebFrameHandle frame, const utf8* cssText) {}
void wkeSetResourceGc(wkeWebView view, long intervalSec) {}
const utf8* wkeGetFrameUrl(wkeWebView view, wkeWebFrameHandle frame) { return nullptr; }
bool wkeIsProcessingUserGesture(wkeWebView view) { return false; }
void wkeShowDevtools(wkeWebView view, const wchar_t* path, wkeOnShowDevtoolsCallback callback, void* param) {}
// The callback is not invoked, neither during the call nor later, so nothing may wait for it.
int wkeNetGetFavicon(wkeWebView view, wkeOnNetGetFaviconCallback callback, void* param) { return 0; }
jsValue jsUndefined() { return 0; }
