// The engine interface checked against the engine's documented functions, not
// against its own declarations: the table below is written from the engine's
// function list (each function's argument words and result kind as the
// engine documents them), and every row of EngineApi is called once with known
// arguments, the recording engine reading the raw words off its stack.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "recording_support.h"

namespace {

// Argument words: w one word passed unchanged (view, handle, pointer, int),
// b a bool word (0 or 1), f a 32-bit float, j a script value (two words, low
// first). Results as the caller reads them.
enum class Result { None, Word, Bool, Float, Value, Rect, Unread };

struct Documented {
  const char* name;
  const char* arguments;
  Result result;
};

constexpr Documented kDocumented[] = {
    {"wkeIsInitialize", "", Result::Bool},
    {"wkeInitializeEx", "w", Result::None},
    {"wkeInitialize", "", Result::None},
    {"wkeJsBindFunction", "wwww", Result::None},  // name, function, user parameter, argument count
    {"jsUndefined", "", Result::Value},
    {"jsFunction", "ww", Result::Value},  // execution state, record
    {"jsGetData", "wj", Result::Word},    // execution state, function object
    {"jsSetGlobal", "wwj", Result::None},  // execution state, name, value
    {"wkeGetStringW", "w", Result::Word},
    {"wkeSetStringW", "www", Result::None},  // string, text, length
    {"wkeFinalize", "", Result::None},
    {"wkeGetUserKeyValue", "ww", Result::Word},
    {"wkeRepaintIfNeeded", "w", Result::None},
    {"wkeGetViewDC", "w", Result::Word},
    {"wkeResize", "www", Result::None},
    {"wkeFireKeyDownEvent", "wwwb", Result::Bool},  // view, key, flags, system key
    {"wkeFireKeyUpEvent", "wwwb", Result::Bool},
    {"wkeFireKeyPressEvent", "wwwb", Result::Bool},
    {"wkeFireMouseEvent", "wwwww", Result::Bool},  // view, message, x, y, flags
    {"wkeFireContextMenuEvent", "wwww", Result::Bool},
    {"wkeFireMouseWheelEvent", "wwwww", Result::Bool},  // view, x, y, delta, flags
    {"wkeSetFocus", "w", Result::None},
    {"wkeKillFocus", "w", Result::None},
    {"wkeGetCaretRect", "w", Result::Rect},
    {"wkeFireWindowsMessage", "wwwwww", Result::Bool},  // view, window, message, wParam, lParam, result
    {"wkeOnTitleChanged", "www", Result::None},         // view, callback, user data
    {"wkeSetUserKeyValue", "www", Result::None},
    {"wkeOnURLChanged", "www", Result::None},
    {"wkeOnURLChanged2", "www", Result::None},
    {"wkeOnAlertBox", "www", Result::None},
    {"wkeOnConfirmBox", "www", Result::None},
    {"wkeOnPromptBox", "www", Result::None},
    {"wkeOnNavigation", "www", Result::None},
    {"wkeOnCreateView", "www", Result::None},
    {"wkeOnDocumentReady", "www", Result::None},
    {"wkeOnDocumentReady2", "www", Result::None},
    {"wkeOnLoadingFinish", "www", Result::None},
    {"wkeOnDownload", "www", Result::None},
    {"wkeOnConsole", "www", Result::None},
    {"wkeOnLoadUrlBegin", "www", Result::None},
    {"wkeOnLoadUrlEnd", "www", Result::None},
    {"wkeOnPaintUpdated", "www", Result::None},
    {"wkeOnDidCreateScriptContext", "www", Result::None},
    {"wkeOnWillReleaseScriptContext", "www", Result::None},
    {"wkeNetOnResponse", "www", Result::None},
    {"wkeOnMouseOverUrlChanged", "www", Result::None},
    {"wkeOnWillMediaLoad", "www", Result::None},
    {"wkeCreateWebView", "", Result::Word},
    {"wkeSetHandle", "ww", Result::None},
    {"wkeSetTransparent", "wb", Result::None},
    {"wkeDestroyWebView", "w", Result::None},
    {"wkeGetHostHWND", "w", Result::Word},
    {"wkeGetSource", "w", Result::Word},
    {"wkeSetDebugConfig", "www", Result::None},
    {"wkeSetNavigationToNewWindowEnable", "wb", Result::None},
    {"wkeSetMouseEnabled", "wb", Result::None},
    {"wkeSetTouchEnabled", "wb", Result::None},
    {"wkeSetNpapiPluginsEnabled", "wb", Result::None},
    {"wkeSetHeadlessEnabled", "wb", Result::None},
    {"wkeSetDragEnable", "wb", Result::None},
    {"wkeSetDragDropEnable", "wb", Result::None},
    {"wkeSetMemoryCacheEnable", "wb", Result::None},
    {"wkeSetViewProxy", "ww", Result::None},
    {"wkeGetName", "w", Result::Word},
    {"wkeSetName", "ww", Result::None},
    {"wkeSleep", "w", Result::None},
    {"wkeWake", "w", Result::None},
    {"wkeIsAwake", "w", Result::Bool},
    {"wkeSetUserAgentW", "ww", Result::None},
    {"wkeGetUserAgent", "w", Result::Word},
    {"wkeLoadW", "ww", Result::None},
    {"wkeLoadURLW", "ww", Result::None},
    {"wkeLoadHTMLW", "ww", Result::None},
    {"wkeLoadHtmlWithBaseUrl", "www", Result::None},
    {"wkeLoadFileW", "ww", Result::None},
    {"wkePostURLW", "wwww", Result::None},  // view, URL, body, body length
    {"wkeGetURL", "w", Result::Word},
    {"wkeIsLoading", "w", Result::Bool},
    {"wkeIsLoadingSucceeded", "w", Result::Bool},
    {"wkeIsLoadingFailed", "w", Result::Bool},
    {"wkeIsLoadingCompleted", "w", Result::Bool},
    {"wkeIsDocumentReady", "w", Result::Bool},
    {"wkeStopLoading", "w", Result::None},
    {"wkeReload", "w", Result::None},
    {"wkeGetTitleW", "w", Result::Word},
    {"wkeGetWidth", "w", Result::Word},
    {"wkeGetHeight", "w", Result::Word},
    {"wkeGetContentWidth", "w", Result::Word},
    {"wkeGetContentHeight", "w", Result::Word},
    {"wkeCanGoBack", "w", Result::Bool},
    {"wkeGoBack", "w", Result::Bool},
    {"wkeCanGoForward", "w", Result::Bool},
    {"wkeGoForward", "w", Result::Bool},
    {"wkeEditorSelectAll", "w", Result::None},
    {"wkeEditorUnSelect", "w", Result::None},
    {"wkeEditorCopy", "w", Result::None},
    {"wkeEditorCut", "w", Result::None},
    {"wkeEditorPaste", "w", Result::None},
    {"wkeEditorDelete", "w", Result::None},
    {"wkeEditorUndo", "w", Result::None},
    {"wkeEditorRedo", "w", Result::None},
    {"wkeGetCookie", "w", Result::Word},
    {"wkeGetCookieW", "w", Result::Word},
    {"wkeSetCookie", "www", Result::None},
    {"wkeSetCookieEnabled", "wb", Result::None},
    {"wkeIsCookieEnabled", "w", Result::Bool},
    {"wkeSetCookieJarPath", "ww", Result::None},
    {"wkeSetCookieJarFullPath", "ww", Result::None},
    {"wkeSetLocalStorageFullPath", "ww", Result::None},
    {"wkeSetMediaVolume", "wf", Result::None},
    {"wkeGetMediaVolume", "w", Result::Float},
    {"wkeRunJSW", "ww", Result::Value},
    {"wkeRunJS", "ww", Result::Value},
    {"wkeRunJsByFrame", "wwwb", Result::Value},  // view, frame, script, in a closure
    {"wkeWebFrameGetMainWorldScriptContext", "www", Result::None},
    {"wkeGlobalExec", "w", Result::Word},
    {"wkeSetZoomFactor", "wf", Result::None},
    {"wkeGetZoomFactor", "w", Result::Float},
    {"wkeSetEditable", "wb", Result::None},
    {"wkeGetCursorInfoType", "w", Result::Word},
    {"wkeCreateStringW", "ww", Result::Word},  // text, units
    {"wkeSetDragFiles", "wwwww", Result::None},  // view, client point, screen point, strings, count
    {"wkeWebFrameGetMainFrame", "w", Result::Word},
    {"wkeSetCspCheckEnable", "wb", Result::None},
    {"wkeSetViewNetInterface", "ww", Result::None},
    {"wkeIsMainFrame", "ww", Result::Bool},
    {"wkeIsWebRemoteFrame", "ww", Result::Bool},
    {"wkePaint", "www", Result::None},  // view, pixels, pitch
    {"wkeGC", "ww", Result::None},
    {"wkeSetDeviceParameter", "wwwwf", Result::None},  // view, device, text, int, float
    {"wkeAddPluginDirectory", "ww", Result::None},
    {"wkeGetGlobalExecByFrame", "ww", Result::Word},
    {"wkeInsertCSSByFrame", "www", Result::None},
    {"wkeSetResourceGc", "ww", Result::None},
    {"wkeGetFrameUrl", "ww", Result::Word},
    {"wkeIsProcessingUserGesture", "w", Result::Bool},
    {"wkeShowDevtools", "wwww", Result::None},  // view, path, callback, user data
    {"wkeNetGetFavicon", "www", Result::Unread},
};

// The one-word arguments all point into this zeroed block, so an engine that
// reads a text or record there finds an empty one; each word differs.
uint32_t WordBase() {
  static void* block = ::VirtualAlloc(nullptr, 0x10000, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  return reinterpret_cast<uint32_t>(block);
}
uint32_t WordAt(int k) { return WordBase() + 0x100 * k; }
float FloatAt(int k) { return 1.5f + static_cast<float>(k); }
uint64_t ValueAt(int k) { return 0x0123456789ABCDEFull + k; }

// The value the call passes for its k-th declared argument of type T.
template <typename T>
T ArgumentAt(int k) {
  if constexpr (std::is_same_v<T, bool>)
    return true;
  else if constexpr (std::is_floating_point_v<T>)
    return FloatAt(k);
  else if constexpr (sizeof(T) == 8)
    return static_cast<T>(ValueAt(k));
  else if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<T>(WordAt(k));
  else
    return static_cast<T>(WordAt(k));
}

// The words the documented arguments make on the stack, first to last.
std::vector<uint32_t> ExpectedWords(const char* arguments) {
  std::vector<uint32_t> words;
  for (int k = 0; arguments[k]; ++k) {
    switch (arguments[k]) {
      case 'w':
        words.push_back(WordAt(k));
        break;
      case 'b':
        words.push_back(1);
        break;
      case 'f': {
        float value = FloatAt(k);
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        words.push_back(bits);
        break;
      }
      case 'j':
        words.push_back(static_cast<uint32_t>(ValueAt(k)));
        words.push_back(static_cast<uint32_t>(ValueAt(k) >> 32));
        break;
    }
  }
  return words;
}

// The kind of result the declaration reads.
template <typename T>
constexpr Result ResultOf() {
  if constexpr (std::is_void_v<T>)
    return Result::None;
  else if constexpr (std::is_same_v<T, bool>)
    return Result::Bool;
  else if constexpr (std::is_same_v<T, float>)
    return Result::Float;
  else if constexpr (std::is_same_v<T, wkeRect>)
    return Result::Rect;
  else if constexpr (sizeof(T) == 8)
    return Result::Value;
  else
    return Result::Word;
}

// Scripts the answer for the documented result kind, makes the call through
// EngineApi, and checks what the caller read.
template <auto function, typename R, typename... A, size_t... k>
void CallAndRead(const Documented& documented, R (*)(A...), std::index_sequence<k...>) {
  constexpr Result declared = ResultOf<R>();
  if (documented.result != Result::Unread) {
    EXPECT_EQ(declared, documented.result) << "the declared result kind";
  }
  const float floatAnswer = 2.5f;
  const wkeRect rectAnswer{1, 2, 3, 4};
  switch (documented.result) {
    case Result::Float:
      recordingScriptBytes(documented.name, &floatAnswer, sizeof floatAnswer);
      break;
    case Result::Rect:
      recordingScriptBytes(documented.name, &rectAnswer, sizeof rectAnswer);
      break;
    case Result::Bool:
      recordingScriptResult(documented.name, 0x100);  // only the low byte counts: false
      break;
    default:
      recordingScriptResult(documented.name, 0x1122334413572468ull);
  }
  if constexpr (std::is_void_v<R>) {
    function(ArgumentAt<A>(k)...);
  } else {
    R result = function(ArgumentAt<A>(k)...);
    if constexpr (declared == Result::Bool)
      EXPECT_FALSE(result) << "a bool result of 0x100";
    else if constexpr (declared == Result::Float)
      EXPECT_EQ(result, floatAnswer);
    else if constexpr (declared == Result::Rect)
      EXPECT_TRUE(result.x == 1 && result.y == 2 && result.w == 3 && result.h == 4);
    else if constexpr (declared == Result::Value)
      EXPECT_EQ(static_cast<uint64_t>(result), 0x1122334413572468ull);
    else if constexpr (std::is_pointer_v<R>)
      EXPECT_EQ(reinterpret_cast<uint32_t>(result), 0x13572468u);
    else
      EXPECT_EQ(static_cast<uint32_t>(result), 0x13572468u);
  }
}

struct Row {
  const char* name;
  void (*call)(const Documented& documented);
};

template <auto function, typename R, typename... A>
constexpr void (*CallerOf(R (*)(A...)))(const Documented&) {
  return [](const Documented& documented) {
    CallAndRead<function>(documented, function, std::index_sequence_for<A...>{});
  };
}

const Row kRows[] = {
#define X(result, name, params, args) {#name, CallerOf<&api::name>(&api::name)},
    ENGINE_FUNCTIONS(X)
#undef X
};

TEST_F(RecordingTest, EveryEngineFunctionTakesTheWordsAndGivesTheResultItIsDocumentedWith) {
  ASSERT_EQ(std::size(kRows), std::size(kDocumented));
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const Documented& documented = kDocumented[i];
    SCOPED_TRACE(documented.name);
    ASSERT_STREQ(kRows[i].name, documented.name) << "the rows in the documented order";
    recordingReset();
    kRows[i].call(documented);
    ASSERT_EQ(recordingCallCount(), 1);
    const RecordingCall* call = recordingCall(0);
    std::vector<uint32_t> expected = ExpectedWords(documented.arguments);
    const uint32_t* stack = call->stack;
    if (documented.result == Result::Rect) {
      EXPECT_NE(stack[0], 0u) << "the result's hidden pointer comes first";
      ++stack;
    }
    EXPECT_EQ(std::vector<uint32_t>(stack, stack + expected.size()), expected) << "the raw argument words";
    EXPECT_EQ(call->wordCount, static_cast<int>(expected.size())) << "no word more than documented";
  }
}

}  // namespace
