// The engine library's C interface, described once.
//
// Every side of the program that meets the engine library is built from the
// lists below:
//   - the program's EngineApi rows (engine_api.h), bound by name on first call;
//   - the stand-in engine's exports (standin/), which must match these
//     declarations or fail to compile, and its export list
//     (cmake/engine_exports.cmake), so a function it lacks fails its link;
//   - the recording engine used by the unit tests (tests/recording_engine/);
//   - the view's page-event setters and handler registry, and the stand-in's
//     registered callbacks and their registration functions (PAGE_EVENTS).
//
// Facts every side honours on 32-bit x86:
//   - engine functions and engine callbacks are cdecl (the caller pops);
//   - a script value (jsValue) is 64 bits: returned in EDX:EAX, passed as two
//     words, low word first;
//   - a float is a 32-bit single, returned on the x87 stack;
//   - a bool argument is a word holding 0 or 1; of a bool result only the low
//     byte counts (the C++ bool return type reads exactly AL);
//   - the caret rectangle comes back through a hidden result pointer that the
//     caller pops, as the platform's C compiler does it for cdecl.
//
// Rows are appended at the end of a list, never reordered.
#pragma once

#include <windows.h>
#include <imm.h>

#include <cstddef>
#include <cstdint>

extern "C" {

// Opaque handles. The stand-in engine completes the first three.
typedef struct wkeWebViewObject* wkeWebView;
// The struct is named but left incomplete, which makes this a pointer type of its own: the
// compiler rejects a wkeString where a view or a jsExecState is expected. Its text is read through
// wkeGetStringW, as wide characters, and replaced through wkeSetStringW with an explicit length.
typedef struct wkeStringObject* wkeString;
// A script state, one word wide. The program receives one as the first argument of a script
// callback, or asks for one with wkeGlobalExec or wkeGetGlobalExecByFrame. jsFunction, jsGetData
// and jsSetGlobal take it first.
typedef struct jsExecStateObject* jsExecState;
// A plain void*, so unlike the handles above it gets no type checking: any object pointer converts
// to it silently, a view or the user parameter included. Take care with the argument order in
// calls such as wkeRunJsByFrame, where the view comes first and the frame second.
typedef void* wkeWebFrameHandle;
// Also an unchecked void*. It reaches the program through the request callbacks below, and no
// function in the engine list takes one, so through this interface a handler can only look at the
// handle or pass it along.
typedef void* wkeNetJob;
// Takes two argument words, so count it twice when working out the word count of a stub. The value
// 0x0000000100000002 travels as the word 2 followed by the word 1. Being a plain integer type, it
// also accepts any number without a cast, so the compiler does not notice an int passed as a
// script value.
typedef int64_t jsValue;
// Another name for char, not a type of its own. It tells the reader which encoding is meant, but
// the compiler accepts text of code page 936 in its place without a warning; such text has to go
// through a conversion such as TextToUtf8 first.
typedef char utf8;

// Four ints make 16 bytes, too many for the EDX:EAX pair, which is why wkeGetCaretRect returns it
// through memory. The caller reserves that room from this declaration, so a changed size or order
// would make both sides disagree about what was written.
struct wkeRect {
  int x;
  int y;
  int w;
  int h;
};

// The proxy record that wkeSetViewProxy reads (208 bytes).
struct wkeProxy {
  // At offset 0. Its alignment of 4 becomes that of the whole record, and this is what rounds the
  // size up at the end. It is 0 in the record InitEngine passes, since that memory comes
  // zero-filled from the heap.
  int32_t type;
  // Offsets 4 to 103. The text lies inside the record and not behind a pointer, so it has to be
  // copied in. There is room for 99 characters and a terminator; a longer copy would run on into
  // port.
  char hostname[100];
  // Offset 104 is even, so no padding separates this field from hostname. Sixteen bits hold 0 to
  // 65535: an int of 70000 stored here would turn into 4464.
  uint16_t port;
  // Starts at offset 106, directly after port, because a char array needs no alignment. It holds
  // 49 characters and a terminator, half the room of hostname, so one shared length limit for all
  // three texts would be wrong.
  char username[50];
  // Offsets 156 to 205. Two padding bytes follow that belong to no member: assigning the members
  // one by one leaves them unset, while zeroing the whole record first covers them too.
  char password[50];
};
// The members add up to 4 + 100 + 2 + 50 + 50 = 206 bytes, and the alignment of type rounds that
// up to 208. The engine library is a separate binary that reads the record by offset, so a changed
// array length has to stop the build here instead of shifting the fields behind it. One-byte
// packing would give 206 and fail as well.
static_assert(sizeof(wkeProxy) == 208);

// The settings record of wkeInitializeEx: a proxy record, then the mask.
struct wkeSettings {
  // Held by value at offset 0, not as a pointer. Zero-filling the settings record therefore clears
  // the proxy too, and there is no second allocation to free.
  wkeProxy proxy;
  // At offset 208, after the proxy's two padding bytes. It is the one member InitEngine writes,
  // with the value 4; everything before it stays zero.
  uint32_t mask;
};
// 208 + 4 with no padding at the end, since both parts are aligned to 4. InitEngine allocates
// exactly sizeof(wkeSettings), so this is also the size of the heap block the engine is given.
static_assert(sizeof(wkeSettings) == 212);

// The class record of a script function. The program's own record extends it.
struct jsData;
// Four argument words, not three: es, the low and high half of object, then propertyName. The
// 64-bit result comes back in EDX:EAX, so whatever stands between engine and handler has to
// preserve both registers, as a callback stub does.
typedef jsValue (*jsGetPropertyCallback)(jsExecState es, jsValue object, const char* propertyName);
// Six words from four parameters, because object and value take two each. Counting parameters
// instead would be fatal: a stub made for 4 words pushes 16 bytes, the stdcall handler pops 24,
// and the stack pointer ends 8 bytes above the saved ebp. The stub would then load es into ebp and
// return to the low half of object.
typedef bool (*jsSetPropertyCallback)(jsExecState es, jsValue object, const char* propertyName, jsValue value);
// A single word, so its stub has 18 bytes of code. It gets the record alone and no jsExecState, so
// a handler has no script state at hand for calls that need one. Members added behind jsData are
// reached by casting the pointer back to the longer record.
typedef void (*jsFinalizeCallback)(jsData* data);
// Five words: es, object in two halves, args and argCount. The arguments themselves are not on the
// stack: args points to an array of 8-byte values, so args[2] lies at byte 16. argCount counts
// values, not words, and valid indexes run from 0 to argCount - 1.
typedef jsValue (*jsCallAsFunctionCallback)(jsExecState es, jsValue object, jsValue* args, int argCount);
// Has to stay the leading part of a longer record. jsFunction takes a jsData* and jsGetData
// returns one, so the engine side knows these fields alone, by their offsets. New program members
// go after the last one; anything inserted before or between them would move the function
// pointers.
struct jsData {
  // Offsets 0 to 99, stored in the record itself: 99 characters and a terminator fit. A longer
  // copy would overwrite propertyGet, the first function pointer, at offset 100.
  char typeName[100];
  // Offset 100 is a multiple of 4, so with 32-bit pointers no padding follows typeName. This field
  // and the next three hold cdecl addresses; a stdcall handler is stored here as the address of
  // its stub, not as its own.
  jsGetPropertyCallback propertyGet;
  // Offset 104. Its stub needs 6 words where the one for propertyGet needs 4, so the two cannot
  // share a stub even when they lead to related handlers.
  jsSetPropertyCallback propertySet;
  // Offset 108. The stub stored here must outlive the record's use by the engine: freeing it
  // earlier would leave this address pointing to released memory.
  jsFinalizeCallback finalize;
  // Offset 112, the last field. A longer record continues at offset 116, or at 120 if its first
  // added member needs an alignment of 8.
  jsCallAsFunctionCallback callAsFunction;
};
// 100 bytes of name and four 4-byte pointers. Unlike the two checks above, this one depends on the
// pointer size: in a 64-bit build the pointers would start at 104 and the record would take 136
// bytes, so such a build stops here.
static_assert(sizeof(jsData) == 116);

// The form wkeJsBindFunction takes, together with a param of its own. Two words come in, and
// neither the script's arguments nor their number is among them, unlike in
// jsCallAsFunctionCallback. The result is a full 64-bit value, so a handler with nothing to return
// still has to set both halves, for example with jsUndefined.
typedef jsValue (*jsNativeFunction)(jsExecState es, void* param);

// Callbacks: word 1 the view, word 2 the user parameter, then the event's.
typedef void (*wkeTitleChangedCallback)(wkeWebView view, void* param, wkeString title);
// Three words, and the same C++ type as the callbacks for title changes, alert boxes and
// mouse-over URLs. A handler registered for the wrong one of these events therefore compiles and
// runs; only the text it receives is different.
typedef void (*wkeURLChangedCallback)(wkeWebView view, void* param, wkeString url);
// The frame is put in before the url, so url moves from word 3 to word 4. A handler written for
// wkeURLChangedCallback would take the frame handle for a string, and as stdcall it would pop 12
// bytes instead of 16.
typedef void (*wkeURLChangedCallback2)(wkeWebView view, void* param, wkeWebFrameHandle frame, wkeString url);
// Three words and no result. Whatever a handler leaves in EAX has no meaning here, in contrast to
// the confirm callback, whose parameters are the same.
typedef void (*wkeAlertBoxCallback)(wkeWebView view, void* param, wkeString msg);
// The parameters match the alert callback, so the same word count, 3, serves for the stub. The
// answer is read from AL alone: a handler that returns a 32-bit value of 256 has answered false,
// because its low byte is 0.
typedef bool (*wkeConfirmBoxCallback)(wkeWebView view, void* param, wkeString msg);
// Five words, the last three all of type wkeString, so a swapped order is not caught by the
// compiler. result is passed as a handle and not as a pointer to one: a handler can change the
// text behind it with wkeSetStringW, but cannot put another string in its place.
typedef bool (*wkePromptBoxCallback)(wkeWebView view, void* param, wkeString msg, wkeString defaultResult,
                                     wkeString result);
// Four words. navigationType is an int, not an enum type, so a switch over the WKE_NAVIGATION_TYPE
// values gets no compiler help with a missing case and needs a default for other numbers.
typedef bool (*wkeNavigationCallback)(wkeWebView view, void* param, int navigationType, wkeString url);
// Five words, and the result is a view handle that fills all of EAX, not just its low byte. The
// first three parameters have the same order as in the navigation callback, but a handler cannot
// serve both events: the word counts and the result types differ. windowFeatures is untyped and
// const, so this interface gives no layout for reading it.
typedef wkeWebView (*wkeCreateViewCallback)(wkeWebView view, void* param, int navigationType, wkeString url,
                                            const void* windowFeatures);
// Two words, the fewest of the view callbacks, which makes a stub of 24 bytes. With no event data
// at all, a handler has to ask the view for anything else it wants to know.
typedef void (*wkeDocumentReadyCallback)(wkeWebView view, void* param);
// Adds the frame as word 3. The handle can be given to wkeIsMainFrame to tell the page's main
// document from that of a frame inside it, which the two-word form above cannot do.
typedef void (*wkeDocumentReady2Callback)(wkeWebView view, void* param, wkeWebFrameHandle frame);
// Five words. result holds one of the WKE_LOADING values, where success is 0: a plain test for
// non-zero is true for a failure and for a cancelled load alike. Compare with WKE_LOADING_FAILED
// when the two must be kept apart.
typedef void (*wkeLoadingFinishCallback)(wkeWebView view, void* param, wkeString url, int result,
                                         wkeString failedReason);
// Here url is a char pointer and not a wkeString, so wkeGetStringW cannot read it. Three words, as
// in the confirm callback, but the third has another meaning: treating it as a string handle would
// make the engine read characters as an object.
typedef bool (*wkeDownloadCallback)(wkeWebView view, void* param, const char* url);
// Seven words, so the stub has 54 bytes and its pushes start at [ebp + 32]. level is word 3 and
// sourceLine word 6, between two string handles; a handler that leaves out the line number would
// take it for the stack trace handle.
typedef void (*wkeConsoleCallback)(wkeWebView view, void* param, int level, wkeString message,
                                   wkeString sourceName, unsigned sourceLine, wkeString stackTrace);
// Four words with a bool result. The type is identical to wkeNetResponseCallback, so the compiler
// accepts either handler for either event, and only the registering call, wkeOnLoadUrlBegin or
// wkeNetOnResponse, decides which one is meant.
typedef bool (*wkeLoadUrlBeginCallback)(wkeWebView view, void* param, const utf8* url, wkeNetJob job);
// Six words: the four of the begin callback, then buf and len. buf is untyped and comes with its
// own length, so nothing here promises a terminating zero; code that treats it as a C string could
// read past the end. There is no result to return.
typedef void (*wkeLoadUrlEndCallback)(wkeWebView view, void* param, const utf8* url, wkeNetJob job, void* buf,
                                      int len);
// Six words. context is an untyped pointer and not a jsExecState, so it does not fit jsSetGlobal
// and similar calls without a cast that nothing here justifies. For a script state of the frame
// there is wkeGetGlobalExecByFrame.
typedef void (*wkeDidCreateScriptContextCallback)(wkeWebView view, void* param, wkeWebFrameHandle frame,
                                                  void* context, int extensionGroup, int worldId);
// One word shorter than the creation callback, as extensionGroup is missing: worldId is word 5
// here and word 6 there. One stdcall handler cannot serve both, since it would have to pop 20
// bytes for this event and 24 for the other.
typedef void (*wkeWillReleaseScriptContextCallback)(wkeWebView view, void* param, wkeWebFrameHandle frame,
                                                    void* context, int worldId);
// Same four words and the same bool result as the begin callback, but registered through
// wkeNetOnResponse, whose name does not start with wkeOn like that of most other registrations.
// url is UTF-8 and needs a conversion before it is compared with text of code page 936.
typedef bool (*wkeNetResponseCallback)(wkeWebView view, void* param, const utf8* url, wkeNetJob job);
// Three words, with the URL as a wkeString of wide characters. The request callbacks above hand
// over UTF-8 instead, so code that compares the two has to bring them to one encoding first.
typedef void (*wkeMouseOverUrlChangedCallback)(wkeWebView view, void* param, wkeString url);
// Four words. info is a bare void*: this interface declares no record for it, so its contents
// cannot be read by any layout given here. The handler returns nothing.
typedef void (*wkeWillMediaLoadCallback)(wkeWebView view, void* param, const utf8* url, void* info);
// Not registered by a call of its own: the callback and its param are handed over with each
// wkeShowDevtools call. The type equals the document-ready one, so the two can be swapped without
// a compiler message.
typedef void (*wkeOnShowDevtoolsCallback)(wkeWebView view, void* param);
// Passed to wkeNetGetFavicon, whose int result goes to the caller while the data comes through
// this callback. buffer is untyped and, unlike buf in the load-end callback, has no length beside
// it. The type is the same as wkeWillMediaLoadCallback.
typedef void (*wkeOnNetGetFaviconCallback)(wkeWebView view, void* param, const utf8* url, void* buffer);
// Seven words, as many as the console callback, since the HDC is one word on this platform. The
// coordinates are passed one by one as ints, not as a RECT or wkeRect, so each counts as a word of
// its own for the stub.
typedef void (*wkePaintUpdatedCallback)(wkeWebView view, void* param, HDC hdc, int x, int y, int cx, int cy);

// Loading-finish results.
enum { WKE_LOADING_SUCCEEDED = 0, WKE_LOADING_FAILED = 1, WKE_LOADING_CANCELED = 2 };

// Console message levels handed to the console callback.
enum {
  // The levels start at 1, so 0 matches none of them: a level variable that is only
  // zero-initialized can be told from a real message.
  WKE_CONSOLE_LOG = 1,
  WKE_CONSOLE_WARNING = 2,
  // The numbers are no scale of severity. The debug and info levels lie above this one, so a
  // filter written as level >= WKE_CONSOLE_ERROR would let levels 4 and 5 through as well; test
  // for equality instead.
  WKE_CONSOLE_ERROR = 3,
  WKE_CONSOLE_DEBUG = 4,
  // The highest value named here. A table indexed directly by level needs six entries, of which
  // entry 0 stays unused.
  WKE_CONSOLE_INFO = 5,
};

// Navigation types handed to the navigation and create-view callbacks.
enum {
  // The value is 0, unlike the first console level. A navigation type that was never filled in
  // therefore looks like a link click, and a test for non-zero skips real clicks.
  WKE_NAVIGATION_TYPE_LINKCLICK = 0,
  WKE_NAVIGATION_TYPE_FORMSUBMITTE = 1,
  // One value for both directions of the history, so a handler cannot tell from the type alone
  // whether the user went back or forward.
  WKE_NAVIGATION_TYPE_BACKFORWARD = 2,
  WKE_NAVIGATION_TYPE_RELOAD = 3,
  // Kept apart from a first submission, which is 1, and from a plain reload, which is 3. Code that
  // treats all form traffic alike has to test for both 1 and 4, as the two are not neighbours and
  // no range covers just them.
  WKE_NAVIGATION_TYPE_FORMRESUBMITT = 4,
  // A named value of its own, not a marker for the number of types. Six types are named, 0 to 5,
  // so an array indexed by type needs WKE_NAVIGATION_TYPE_OTHER + 1 entries.
  WKE_NAVIGATION_TYPE_OTHER = 5,
};

}  // extern "C"

// X(result, name, (parameters), (arguments)): the engine library's functions.
#define ENGINE_FUNCTIONS(X)                                                                                   \
  X(bool, wkeIsInitialize, (), ())                                                                            \
  X(void, wkeInitializeEx, (const wkeSettings* settings), (settings))                                         \
  X(void, wkeInitialize, (), ())                                                                              \
  X(void, wkeJsBindFunction, (const char* name, jsNativeFunction fn, void* param, unsigned argCount),         \
    (name, fn, param, argCount))                                                                              \
  X(jsValue, jsUndefined, (), ())                                                                             \
  X(jsValue, jsFunction, (jsExecState es, jsData* data), (es, data))                                          \
  X(jsData*, jsGetData, (jsExecState es, jsValue object), (es, object))                                       \
  X(void, jsSetGlobal, (jsExecState es, const utf8* prop, jsValue value), (es, prop, value))                  \
  X(const wchar_t*, wkeGetStringW, (wkeString string), (string))                                              \
  X(void, wkeSetStringW, (wkeString string, const wchar_t* str, size_t len), (string, str, len))              \
  X(void, wkeFinalize, (), ())                                                                                \
  X(void*, wkeGetUserKeyValue, (wkeWebView view, const char* key), (view, key))                               \
  X(void, wkeRepaintIfNeeded, (wkeWebView view), (view))                                                      \
  X(HDC, wkeGetViewDC, (wkeWebView view), (view))                                                             \
  X(void, wkeResize, (wkeWebView view, int w, int h), (view, w, h))                                           \
  X(bool, wkeFireKeyDownEvent, (wkeWebView view, unsigned virtualKeyCode, unsigned flags, bool systemKey),    \
    (view, virtualKeyCode, flags, systemKey))                                                                 \
  X(bool, wkeFireKeyUpEvent, (wkeWebView view, unsigned virtualKeyCode, unsigned flags, bool systemKey),      \
    (view, virtualKeyCode, flags, systemKey))                                                                 \
  X(bool, wkeFireKeyPressEvent, (wkeWebView view, unsigned charCode, unsigned flags, bool systemKey),         \
    (view, charCode, flags, systemKey))                                                                       \
  X(bool, wkeFireMouseEvent, (wkeWebView view, unsigned message, int x, int y, unsigned flags),               \
    (view, message, x, y, flags))                                                                             \
  X(bool, wkeFireContextMenuEvent, (wkeWebView view, int x, int y, unsigned flags), (view, x, y, flags))      \
  X(bool, wkeFireMouseWheelEvent, (wkeWebView view, int x, int y, int delta, unsigned flags),                 \
    (view, x, y, delta, flags))                                                                               \
  X(void, wkeSetFocus, (wkeWebView view), (view))                                                             \
  X(void, wkeKillFocus, (wkeWebView view), (view))                                                            \
  X(wkeRect, wkeGetCaretRect, (wkeWebView view), (view))                                                      \
  X(bool, wkeFireWindowsMessage,                                                                              \
    (wkeWebView view, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result),                \
    (view, hWnd, message, wParam, lParam, result))                                                            \
  X(void, wkeOnTitleChanged, (wkeWebView view, wkeTitleChangedCallback callback, void* param),                \
    (view, callback, param))                                                                                  \
  X(void, wkeSetUserKeyValue, (wkeWebView view, const char* key, void* value), (view, key, value))            \
  X(void, wkeOnURLChanged, (wkeWebView view, wkeURLChangedCallback callback, void* param),                    \
    (view, callback, param))                                                                                  \
  X(void, wkeOnURLChanged2, (wkeWebView view, wkeURLChangedCallback2 callback, void* param),                  \
    (view, callback, param))                                                                                  \
  X(void, wkeOnAlertBox, (wkeWebView view, wkeAlertBoxCallback callback, void* param), (view, callback, param)) \
  X(void, wkeOnConfirmBox, (wkeWebView view, wkeConfirmBoxCallback callback, void* param),                    \
    (view, callback, param))                                                                                  \
  X(void, wkeOnPromptBox, (wkeWebView view, wkePromptBoxCallback callback, void* param),                      \
    (view, callback, param))                                                                                  \
  X(void, wkeOnNavigation, (wkeWebView view, wkeNavigationCallback callback, void* param),                    \
    (view, callback, param))                                                                                  \
  X(void, wkeOnCreateView, (wkeWebView view, wkeCreateViewCallback callback, void* param),                    \
    (view, callback, param))                                                                                  \
  X(void, wkeOnDocumentReady, (wkeWebView view, wkeDocumentReadyCallback callback, void* param),              \
    (view, callback, param))                                                                                  \
  X(void, wkeOnDocumentReady2, (wkeWebView view, wkeDocumentReady2Callback callback, void* param),            \
    (view, callback, param))                                                                                  \
  X(void, wkeOnLoadingFinish, (wkeWebView view, wkeLoadingFinishCallback callback, void* param),              \
    (view, callback, param))                                                                                  \
  X(void, wkeOnDownload, (wkeWebView view, wkeDownloadCallback callback, void* param), (view, callback, param)) \
  X(void, wkeOnConsole, (wkeWebView view, wkeConsoleCallback callback, void* param), (view, callback, param))   \
  X(void, wkeOnLoadUrlBegin, (wkeWebView view, wkeLoadUrlBeginCallback callback, void* param),                \
    (view, callback, param))                                                                                  \
  X(void, wkeOnLoadUrlEnd, (wkeWebView view, wkeLoadUrlEndCallback callback, void* param),                    \
    (view, callback, param))                                                                                  \
  X(void, wkeOnPaintUpdated, (wkeWebView view, wkePaintUpdatedCallback callback, void* param),                \
    (view, callback, param))                                                                                  \
  X(void, wkeOnDidCreateScriptContext, (wkeWebView view, wkeDidCreateScriptContextCallback callback, void* param), \
    (view, callback, param))                                                                                  \
  X(void, wkeOnWillReleaseScriptContext,                                                                      \
    (wkeWebView view, wkeWillReleaseScriptContextCallback callback, void* param), (view, callback, param))    \
  X(void, wkeNetOnResponse, (wkeWebView view, wkeNetResponseCallback callback, void* param),                  \
    (view, callback, param))                                                                                  \
  X(void, wkeOnMouseOverUrlChanged, (wkeWebView view, wkeMouseOverUrlChangedCallback callback, void* param),  \
    (view, callback, param))                                                                                  \
  X(void, wkeOnWillMediaLoad, (wkeWebView view, wkeWillMediaLoadCallback callback, void* param),              \
    (view, callback, param))                                                                                  \
  X(wkeWebView, wkeCreateWebView, (), ())                                                                     \
  X(void, wkeSetHandle, (wkeWebView view, HWND wnd), (view, wnd))                                             \
  X(void, wkeSetTransparent, (wkeWebView view, bool transparent), (view, transparent))                        \
  X(void, wkeDestroyWebView, (wkeWebView view), (view))                                                       \
  X(HWND, wkeGetHostHWND, (wkeWebView view), (view))                                                          \
  X(const utf8*, wkeGetSource, (wkeWebView view), (view))                                                     \
  X(void, wkeSetDebugConfig, (wkeWebView view, const char* debugString, const char* param),                   \
    (view, debugString, param))                                                                               \
  X(void, wkeSetNavigationToNewWindowEnable, (wkeWebView view, bool enable), (view, enable))                  \
  X(void, wkeSetMouseEnabled, (wkeWebView view, bool enable), (view, enable))                                 \
  X(void, wkeSetTouchEnabled, (wkeWebView view, bool enable), (view, enable))                                 \
  X(void, wkeSetNpapiPluginsEnabled, (wkeWebView view, bool enable), (view, enable))                          \
  X(void, wkeSetHeadlessEnabled, (wkeWebView view, bool enable), (view, enable))                              \
  X(void, wkeSetDragEnable, (wkeWebView view, bool enable), (view, enable))                                   \
  X(void, wkeSetDragDropEnable, (wkeWebView view, bool enable), (view, enable))                               \
  X(void, wkeSetMemoryCacheEnable, (wkeWebView view, bool enable), (view, enable))                            \
  X(void, wkeSetViewProxy, (wkeWebView view, wkeProxy* proxy), (view, proxy))                                 \
  X(const char*, wkeGetName, (wkeWebView view), (view))                                                       \
  X(void, wkeSetName, (wkeWebView view, const char* name), (view, name))                                      \
  X(void, wkeSleep, (wkeWebView view), (view))                                                                \
  X(void, wkeWake, (wkeWebView view), (view))                                                                 \
  X(bool, wkeIsAwake, (wkeWebView view), (view))                                                              \
  X(void, wkeSetUserAgentW, (wkeWebView view, const wchar_t* userAgent), (view, userAgent))                   \
  X(const char*, wkeGetUserAgent, (wkeWebView view), (view))                                                  \
  X(void, wkeLoadW, (wkeWebView view, const wchar_t* url), (view, url))                                       \
  X(void, wkeLoadURLW, (wkeWebView view, const wchar_t* url), (view, url))                                    \
  X(void, wkeLoadHTMLW, (wkeWebView view, const wchar_t* html), (view, html))                                 \
  X(void, wkeLoadHtmlWithBaseUrl, (wkeWebView view, const utf8* html, const utf8* baseUrl), (view, html, baseUrl)) \
  X(void, wkeLoadFileW, (wkeWebView view, const wchar_t* filename), (view, filename))                         \
  X(void, wkePostURLW, (wkeWebView view, const wchar_t* url, const char* postData, int postLen),              \
    (view, url, postData, postLen))                                                                           \
  X(const utf8*, wkeGetURL, (wkeWebView view), (view))                                                        \
  X(bool, wkeIsLoading, (wkeWebView view), (view))                                                            \
  X(bool, wkeIsLoadingSucceeded, (wkeWebView view), (view))                                                   \
  X(bool, wkeIsLoadingFailed, (wkeWebView view), (view))                                                      \
  X(bool, wkeIsLoadingCompleted, (wkeWebView view), (view))                                                   \
  X(bool, wkeIsDocumentReady, (wkeWebView view), (view))                                                      \
  X(void, wkeStopLoading, (wkeWebView view), (view))                                                          \
  X(void, wkeReload, (wkeWebView view), (view))                                                               \
  X(const wchar_t*, wkeGetTitleW, (wkeWebView view), (view))                                                  \
  X(int, wkeGetWidth, (wkeWebView view), (view))                                                              \
  X(int, wkeGetHeight, (wkeWebView view), (view))                                                             \
  X(int, wkeGetContentWidth, (wkeWebView view), (view))                                                       \
  X(int, wkeGetContentHeight, (wkeWebView view), (view))                                                      \
  X(bool, wkeCanGoBack, (wkeWebView view), (view))                                                            \
  X(bool, wkeGoBack, (wkeWebView view), (view))                                                               \
  X(bool, wkeCanGoForward, (wkeWebView view), (view))                                                         \
  X(bool, wkeGoForward, (wkeWebView view), (view))                                                            \
  X(void, wkeEditorSelectAll, (wkeWebView view), (view))                                                      \
  X(void, wkeEditorUnSelect, (wkeWebView view), (view))                                                       \
  X(void, wkeEditorCopy, (wkeWebView view), (view))                                                           \
  X(void, wkeEditorCut, (wkeWebView view), (view))                                                            \
  X(void, wkeEditorPaste, (wkeWebView view), (view))                                                          \
  X(void, wkeEditorDelete, (wkeWebView view), (view))                                                         \
  X(void, wkeEditorUndo, (wkeWebView view), (view))                                                           \
  X(void, wkeEditorRedo, (wkeWebView view), (view))                                                           \
  X(const utf8*, wkeGetCookie, (wkeWebView view), (view))                                                     \
  X(const wchar_t*, wkeGetCookieW, (wkeWebView view), (view))                                                 \
  X(void, wkeSetCookie, (wkeWebView view, const utf8* url, const utf8* cookie), (view, url, cookie))          \
  X(void, wkeSetCookieEnabled, (wkeWebView view, bool enable), (view, enable))                                \
  X(bool, wkeIsCookieEnabled, (wkeWebView view), (view))                                                      \
  X(void, wkeSetCookieJarPath, (wkeWebView view, const wchar_t* path), (view, path))                          \
  X(void, wkeSetCookieJarFullPath, (wkeWebView view, const wchar_t* path), (view, path))                      \
  X(void, wkeSetLocalStorageFullPath, (wkeWebView view, const wchar_t* path), (view, path))                   \
  X(void, wkeSetMediaVolume, (wkeWebView view, float volume), (view, volume))                                 \
  X(float, wkeGetMediaVolume, (wkeWebView view), (view))                                                      \
  X(jsValue, wkeRunJSW, (wkeWebView view, const wchar_t* script), (view, script))                             \
  X(jsValue, wkeRunJS, (wkeWebView view, const utf8* script), (view, script))                                 \
  X(jsValue, wkeRunJsByFrame, (wkeWebView view, wkeWebFrameHandle frame, const utf8* script, bool isInClosure), \
    (view, frame, script, isInClosure))                                                                       \
  X(void, wkeWebFrameGetMainWorldScriptContext, (wkeWebView view, wkeWebFrameHandle frame, void* contextOut), \
    (view, frame, contextOut))                                                                                \
  X(jsExecState, wkeGlobalExec, (wkeWebView view), (view))                                                    \
  X(void, wkeSetZoomFactor, (wkeWebView view, float factor), (view, factor))                                  \
  X(float, wkeGetZoomFactor, (wkeWebView view), (view))                                                       \
  X(void, wkeSetEditable, (wkeWebView view, bool editable), (view, editable))                                 \
  X(int, wkeGetCursorInfoType, (wkeWebView view), (view))                                                     \
  X(wkeString, wkeCreateStringW, (const wchar_t* str, size_t len), (str, len))                                \
  X(void, wkeSetDragFiles,                                                                                    \
    (wkeWebView view, const POINT* clientPos, const POINT* screenPos, wkeString* files, int filesCount),      \
    (view, clientPos, screenPos, files, filesCount))                                                          \
  X(wkeWebFrameHandle, wkeWebFrameGetMainFrame, (wkeWebView view), (view))                                    \
  X(void, wkeSetCspCheckEnable, (wkeWebView view, bool enable), (view, enable))                               \
  X(void, wkeSetViewNetInterface, (wkeWebView view, const char* netInterface), (view, netInterface))          \
  X(bool, wkeIsMainFrame, (wkeWebView view, wkeWebFrameHandle frame), (view, frame))                          \
  X(bool, wkeIsWebRemoteFrame, (wkeWebView view, wkeWebFrameHandle frame), (view, frame))                     \
  X(void, wkePaint, (wkeWebView view, void* bits, int pitch), (view, bits, pitch))                            \
  X(void, wkeGC, (wkeWebView view, long intervalSec), (view, intervalSec))                                    \
  X(void, wkeSetDeviceParameter,                                                                              \
    (wkeWebView view, const char* device, const char* paramStr, int paramInt, float paramFloat),              \
    (view, device, paramStr, paramInt, paramFloat))                                                           \
  X(void, wkeAddPluginDirectory, (wkeWebView view, const wchar_t* path), (view, path))                        \
  X(jsExecState, wkeGetGlobalExecByFrame, (wkeWebView view, wkeWebFrameHandle frame), (view, frame))          \
  X(void, wkeInsertCSSByFrame, (wkeWebView view, wkeWebFrameHandle frame, const utf8* cssText),               \
    (view, frame, cssText))                                                                                   \
  X(void, wkeSetResourceGc, (wkeWebView view, long intervalSec), (view, intervalSec))                         \
  X(const utf8*, wkeGetFrameUrl, (wkeWebView view, wkeWebFrameHandle frame), (view, frame))                   \
  X(bool, wkeIsProcessingUserGesture, (wkeWebView view), (view))                                              \
  X(void, wkeShowDevtools, (wkeWebView view, const wchar_t* path, wkeOnShowDevtoolsCallback callback, void* param), \
    (view, path, callback, param))                                                                            \
  X(int, wkeNetGetFavicon, (wkeWebView view, wkeOnNetGetFaviconCallback callback, void* param),               \
    (view, callback, param))

// The page events, in the order of the view's setters, which is also the order
// in which their registrations are withdrawn when a view goes:
//   EVENT(setter, key, registration, callback)  a registration with a setter of its own
//   PAINT(key, registration, callback)          the paint registration, made with the view
//   REQUEST(key, function, callback)            a one-shot request, with nothing to withdraw
// The key is the program's user key that keeps the event's callback stub.
#define PAGE_EVENTS(EVENT, PAINT, REQUEST)                                                                      \
  EVENT(SetOnTitleChange, "qmOnTitleChange", wkeOnTitleChanged, wkeTitleChangedCallback)                       \
  EVENT(SetOnUrlChange, "qmOnUrlChange", wkeOnURLChanged, wkeURLChangedCallback)                               \
  EVENT(SetOnUrlChange2, "qmOnUrlChange2", wkeOnURLChanged2, wkeURLChangedCallback2)                           \
  EVENT(SetOnAlertBox, "qmOnAlertBox", wkeOnAlertBox, wkeAlertBoxCallback)                                     \
  EVENT(SetOnConfirmBox, "qmOnConfirmBox", wkeOnConfirmBox, wkeConfirmBoxCallback)                             \
  EVENT(SetOnPromptBox, "qmOnPromptBox", wkeOnPromptBox, wkePromptBoxCallback)                                 \
  EVENT(SetOnNavigation, "qmOnNavigation", wkeOnNavigation, wkeNavigationCallback)                             \
  EVENT(SetOnCreateView, "qmOnCreateView", wkeOnCreateView, wkeCreateViewCallback)                             \
  EVENT(SetOnDocumentReady, "qmOnDocumentReady", wkeOnDocumentReady, wkeDocumentReadyCallback)                 \
  EVENT(SetOnDocumentReady2, "qmOnDocumentReady2", wkeOnDocumentReady2, wkeDocumentReady2Callback)             \
  EVENT(SetOnLoadingFinish, "qmOnLoadingFinish", wkeOnLoadingFinish, wkeLoadingFinishCallback)                 \
  EVENT(SetOnDownload, "qmOnDownload", wkeOnDownload, wkeDownloadCallback)                                     \
  EVENT(SetOnConsole, "qmOnConsole", wkeOnConsole, wkeConsoleCallback)                                         \
  EVENT(SetOnLoadUrlBegin, "qmOnLoadUrlBegin", wkeOnLoadUrlBegin, wkeLoadUrlBeginCallback)                     \
  EVENT(SetOnLoadUrlEnd, "qmOnLoadUrlEnd", wkeOnLoadUrlEnd, wkeLoadUrlEndCallback)                             \
  PAINT("qmOnPaintUpdate", wkeOnPaintUpdated, wkePaintUpdatedCallback)                                         \
  EVENT(SetOnDidCreateScriptContext, "qmOnDidCreateScriptContext", wkeOnDidCreateScriptContext,                \
        wkeDidCreateScriptContextCallback)                                                                     \
  EVENT(SetOnWillReleaseScriptContext, "qmOnWillReleaseScriptContext", wkeOnWillReleaseScriptContext,          \
        wkeWillReleaseScriptContextCallback)                                                                   \
  EVENT(SetOnResponse, "qmOnResponse", wkeNetOnResponse, wkeNetResponseCallback)                               \
  EVENT(SetOnMouseOverUrlChanged, "qmOnMouseOverUrlChanged", wkeOnMouseOverUrlChanged,                         \
        wkeMouseOverUrlChangedCallback)                                                                        \
  EVENT(SetOnWillMediaLoad, "qmOnWillMediaLoad", wkeOnWillMediaLoad, wkeWillMediaLoadCallback)                 \
  REQUEST("qmOnShowDevtools", wkeShowDevtools, wkeOnShowDevtoolsCallback)                                      \
  REQUEST("qmOnNetGetFavicon", wkeNetGetFavicon, wkeOnNetGetFaviconCallback)

// X(library, result, name, (parameters), (arguments)): the system functions that
// the engine interface, the view and the bridge call. All are stdcall (WINAPI).
// A function that several rows of EngineApi name (RtlMoveMemory five, each code
// page conversion two) appears here once.
#define SYSTEM_FUNCTIONS(X)                                                                                   \
  X("kernel32.dll", HANDLE, GetProcessHeap, (), ())                                                           \
  X("kernel32.dll", LPVOID, HeapAlloc, (HANDLE heap, DWORD flags, SIZE_T bytes), (heap, flags, bytes))        \
  X("kernel32.dll", BOOL, HeapFree, (HANDLE heap, DWORD flags, LPVOID block), (heap, flags, block))           \
  X("kernel32.dll", DWORD, GetCurrentThreadId, (), ())                                                        \
  X("kernel32.dll", void, RtlMoveMemory, (void* destination, const void* source, SIZE_T length),              \
    (destination, source, length))                                                                            \
  X("kernel32.dll", LPVOID, VirtualAlloc, (LPVOID address, SIZE_T size, DWORD type, DWORD protect),           \
    (address, size, type, protect))                                                                           \
  X("kernel32.dll", int, lstrlenA, (LPCSTR string), (string))                                                 \
  X("kernel32.dll", int, MultiByteToWideChar,                                                                 \
    (UINT codePage, DWORD flags, LPCCH source, int sourceCount, LPWSTR destination, int destinationCount),    \
    (codePage, flags, source, sourceCount, destination, destinationCount))                                    \
  X("kernel32.dll", int, WideCharToMultiByte,                                                                 \
    (UINT codePage, DWORD flags, LPCWCH source, int sourceCount, LPSTR destination, int destinationCount,     \
     LPCCH defaultChar, LPBOOL usedDefaultChar),                                                              \
    (codePage, flags, source, sourceCount, destination, destinationCount, defaultChar, usedDefaultChar))      \
  X("kernel32.dll", int, lstrlenW, (LPCWSTR string), (string))                                                \
  X("kernel32.dll", BOOL, VirtualFree, (LPVOID address, SIZE_T size, DWORD type), (address, size, type))      \
  X("user32.dll", HHOOK, SetWindowsHookExW, (int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId),    \
    (idHook, proc, module, threadId))                                                                         \
  X("user32.dll", BOOL, TranslateMessage, (const MSG* msg), (msg))                                            \
  X("user32.dll", LRESULT, DispatchMessageW, (const MSG* msg), (msg))                                         \
  X("user32.dll", LRESULT, CallNextHookEx, (HHOOK hook, int code, WPARAM wParam, LPARAM lParam),              \
    (hook, code, wParam, lParam))                                                                             \
  X("user32.dll", BOOL, UnhookWindowsHookEx, (HHOOK hook), (hook))                                            \
  X("user32.dll", HDC, BeginPaint, (HWND wnd, LPPAINTSTRUCT paint), (wnd, paint))                             \
  X("user32.dll", BOOL, GetClientRect, (HWND wnd, LPRECT rect), (wnd, rect))                                  \
  X("user32.dll", BOOL, IntersectRect, (LPRECT destination, const RECT* a, const RECT* b), (destination, a, b)) \
  X("user32.dll", BOOL, EndPaint, (HWND wnd, const PAINTSTRUCT* paint), (wnd, paint))                         \
  X("user32.dll", HWND, GetFocus, (), ())                                                                     \
  X("user32.dll", HWND, SetFocus, (HWND wnd), (wnd))                                                          \
  X("user32.dll", HWND, SetCapture, (HWND wnd), (wnd))                                                        \
  X("user32.dll", BOOL, ReleaseCapture, (), ())                                                               \
  X("user32.dll", BOOL, ScreenToClient, (HWND wnd, LPPOINT point), (wnd, point))                              \
  X("user32.dll", LRESULT, CallWindowProcW, (WNDPROC proc, HWND wnd, UINT message, WPARAM wParam, LPARAM lParam), \
    (proc, wnd, message, wParam, lParam))                                                                     \
  X("user32.dll", BOOL, IsZoomed, (HWND wnd), (wnd))                                                          \
  X("user32.dll", BOOL, PtInRect, (const RECT* rect, POINT point), (rect, point))                             \
  X("user32.dll", BOOL, IsWindow, (HWND wnd), (wnd))                                                          \
  X("user32.dll", LONG, GetWindowLongW, (HWND wnd, int index), (wnd, index))                                  \
  X("user32.dll", LONG, SetWindowLongW, (HWND wnd, int index, LONG value), (wnd, index, value))               \
  X("user32.dll", BOOL, SetPropA, (HWND wnd, LPCSTR name, HANDLE data), (wnd, name, data))                    \
  X("user32.dll", HANDLE, GetPropA, (HWND wnd, LPCSTR name), (wnd, name))                                     \
  X("user32.dll", LRESULT, DefWindowProcA, (HWND wnd, UINT message, WPARAM wParam, LPARAM lParam),            \
    (wnd, message, wParam, lParam))                                                                           \
  X("user32.dll", BOOL, GetWindowRect, (HWND wnd, LPRECT rect), (wnd, rect))                                  \
  X("user32.dll", BOOL, OffsetRect, (LPRECT rect, int dx, int dy), (rect, dx, dy))                            \
  X("user32.dll", HDC, GetDC, (HWND wnd), (wnd))                                                              \
  X("user32.dll", BOOL, UpdateLayeredWindow,                                                                  \
    (HWND wnd, HDC destination, POINT* destinationPoint, SIZE* size, HDC source, POINT* sourcePoint,          \
     COLORREF key, BLENDFUNCTION* blend, DWORD flags),                                                        \
    (wnd, destination, destinationPoint, size, source, sourcePoint, key, blend, flags))                       \
  X("user32.dll", int, ReleaseDC, (HWND wnd, HDC dc), (wnd, dc))                                              \
  X("user32.dll", BOOL, InvalidateRect, (HWND wnd, const RECT* rect, BOOL erase), (wnd, rect, erase))         \
  X("user32.dll", HANDLE, RemovePropA, (HWND wnd, LPCSTR name), (wnd, name))                                  \
  X("gdi32.dll", BOOL, BitBlt,                                                                                \
    (HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop),  \
    (destination, x, y, width, height, source, sourceX, sourceY, rop))                                        \
  X("gdi32.dll", HGDIOBJ, GetCurrentObject, (HDC dc, UINT type), (dc, type))                                  \
  X("gdi32.dll", int, GetObjectA, (HANDLE object, int size, LPVOID buffer), (object, size, buffer))           \
  X("gdi32.dll", HDC, CreateCompatibleDC, (HDC dc), (dc))                                                     \
  X("gdi32.dll", HBITMAP, CreateCompatibleBitmap, (HDC dc, int width, int height), (dc, width, height))       \
  X("gdi32.dll", HGDIOBJ, SelectObject, (HDC dc, HGDIOBJ object), (dc, object))                               \
  X("gdi32.dll", BOOL, DeleteObject, (HGDIOBJ object), (object))                                              \
  X("gdi32.dll", BOOL, DeleteDC, (HDC dc), (dc))                                                              \
  X("imm32.dll", HIMC, ImmGetContext, (HWND wnd), (wnd))                                                      \
  X("imm32.dll", BOOL, ImmSetCandidateWindow, (HIMC context, LPCANDIDATEFORM form), (context, form))          \
  X("imm32.dll", BOOL, ImmSetCompositionWindow, (HIMC context, LPCOMPOSITIONFORM form), (context, form))      \
  X("imm32.dll", BOOL, ImmReleaseContext, (HWND wnd, HIMC context), (wnd, context))                           \
  X("shlwapi.dll", BOOL, PathFileExistsW, (LPCWSTR path), (path))
