// The view operations against the recording engine: which engine function each
// one calls with which argument words, how results come back, and that an
// object without an engine view calls nothing at all.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "recording_support.h"
#include "view/browser_view.h"

namespace {

using engine::BlockData;
using engine::TextBlock;
using engine::TextBlockRecord;
using view::BrowserView;

// Expected as argument word 0 of the view operations. It is compared as a number and not followed
// as a pointer.
constexpr uint32_t kView = 0x5A0000;
const auto kFrame = reinterpret_cast<wkeWebFrameHandle>(0xF4A3E);

// Argument words are 32 bits wide, so pointers fit in one only in a 32-bit build.
uint32_t Word(const void* pointer) { return reinterpret_cast<uint32_t>(pointer); }

uint32_t FloatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Texts handed over unchanged: the engine must get these very addresses.
const char kSetting[] = "showDevTools";
// Named arrays and not literals at each use, because two equal literals need not share one address
// and the expected words are addresses.
const char kName[] = "view name";
const char kUrl8[] = "http://127.0.0.1/\xE4\xB8\xAD";
const char kCookie[] = "a=b";
const char kKey[] = "user key";
const char kInterface[] = "eth0";
const char kDevice[] = "navigator.platform";
const char kLinux[] = "Linux";
const char kScript8[] = "return 1;";
// The next two constants are this same text in the other encodings and have to change with it: 5
// bytes here, 7 as UTF-8 and 3 units as UTF-16.
const char* const kGbk = "a中文";                   // program text, code page 936
const char* const kGbkAsUtf8 = "a\xE4\xB8\xAD\xE6\x96\x87";
const wchar_t* const kGbkAsWide = L"a\x4E2D\x6587";

// Blocks a caller has prepared: a UTF-16 string and five bytes of any kind.
struct Blocks {
  TextBlock wide = engine::WidePtrToBlock(L"w\x4E2D");
  TextBlock body = [] {
    // Eight header bytes, marker and length, then the five of data.
    auto* record = static_cast<TextBlockRecord*>(HeapAlloc(GetProcessHeap(), 0, 8 + 5));
    record->marker = 1;
    record->length = 5;
    // The zero byte in the middle means a length measured as a string would be 1, so a recorded
    // length of 5 can only come from the header.
    std::memcpy(BlockData(record), "x\0y\xFFz", 5);
    return TextBlock(record);
  }();
};
// Built on first use and kept until the program ends, so the addresses stay the same between the
// expected words and the calls.
Blocks& Prepared() {
  static Blocks blocks;
  return blocks;
}
const TextBlockRecord* WideIn() { return Prepared().wide.get(); }
const TextBlockRecord* BodyIn() { return Prepared().body.get(); }

// One expected argument word after the view: an exact word, or a text whose
// content is checked (the engine sees a converted temporary).
struct Arg {
  // Decides which of the fields below counts; the others keep their empty values and are not
  // compared.
  enum Kind { kWord, kText, kWide } kind;
  uint32_t word = 0;
  std::string text;
  std::wstring wide;
};
// Zero has to be written 0u when passed here: a plain 0 converts equally well to a number and to a
// null pointer, so the call would be ambiguous.
Arg W(uint32_t word) { return {Arg::kWord, word, {}, {}}; }
Arg W(const void* pointer) { return W(Word(pointer)); }
// For a converted text the address is that of a temporary and cannot be predicted, so the content
// is compared.
Arg T(std::string text) { return {Arg::kText, 0, std::move(text), {}}; }
Arg U(std::wstring wide) { return {Arg::kWide, 0, {}, std::move(wide)}; }

void ExpectArgs(const RecordingCall& call, const std::vector<Arg>& args) {
  // Checked first, because the loop indexes the recorded words by the expected count. ASSERT
  // leaves only this helper; the calling test goes on with its next line.
  ASSERT_EQ(call.wordCount, 1 + static_cast<int>(args.size()));
  EXPECT_EQ(call.words[0], kView);
  // Argument i is recorded at i + 1, since word 0 is the view.
  for (size_t i = 0; i < args.size(); ++i) {
    SCOPED_TRACE("argument word " + std::to_string(i + 1));
    const Arg& arg = args[i];
    switch (arg.kind) {
      case Arg::kWord:
        EXPECT_EQ(call.words[i + 1], arg.word);
        break;
      case Arg::kText:
        // A null text has to stop here, as comparing it with a std::string would read through the
        // null pointer.
        ASSERT_NE(call.texts[i + 1], nullptr);
        EXPECT_EQ(call.texts[i + 1], arg.text);
        break;
      case Arg::kWide:
        ASSERT_NE(call.wideTexts[i + 1], nullptr);
        EXPECT_EQ(call.wideTexts[i + 1], arg.wide);
        break;
    }
  }
}

// Counts the process-heap allocations and frees made through EngineApi, so a
// test sees every conversion temporary freed again.
int heapAllocs = 0;
int heapFrees = 0;
LPVOID WINAPI CountingHeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  // Counts attempts, so a failed allocation would leave the two counters unequal.
  ++heapAllocs;
  return HeapAlloc(heap, flags, bytes);
}
BOOL WINAPI CountingHeapFree(HANDLE heap, DWORD flags, LPVOID block) {
  ++heapFrees;
  return HeapFree(heap, flags, block);
}

// Counts the system conversion calls, so a test sees a result made without any.
int conversions = 0;
int WINAPI CountingToWide(UINT codePage, DWORD flags, LPCCH source, int count, LPWSTR out, int outCount) {
  // Counts system calls, not texts, and one text may take more than one. The tests therefore
  // compare the counter only with zero.
  ++conversions;
  return MultiByteToWideChar(codePage, flags, source, count, out, outCount);
}
int WINAPI CountingToMultiByte(UINT codePage, DWORD flags, LPCWCH source, int count, LPSTR out, int outCount,
                               LPCCH defaultChar, LPBOOL usedDefault) {
  ++conversions;
  return WideCharToMultiByte(codePage, flags, source, count, out, outCount, defaultChar, usedDefault);
}

class ViewOperations : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    // Makes the shared blocks before a test replaces the heap rows. Their memory is kept, so
    // building them inside a counted stretch would show as allocations without frees.
    Prepared();
    withView.SetView(reinterpret_cast<wkeWebView>(kView));
  }

  // Runs `call` on an object without an engine view: nothing reaches the engine.
  template <typename Call>
  auto WithoutView(Call call) {
    // Compares with the count so far and not with zero, because the calls made earlier in the same
    // test are still recorded.
    int before = recordingCallCount();
    BrowserView empty;
    // The result is stored and returned, so `call` must give a value. Callers with nothing to
    // return give 0.
    auto result = call(empty);
    EXPECT_EQ(recordingCallCount(), before) << "no engine call without an engine view";
    return result;
  }

  BrowserView withView;
};

struct ForwardCase {
  const char* operation;
  // A plain function pointer, so the lambdas cannot capture; what they need has to be a constant
  // or function at namespace scope.
  void (*call)(BrowserView& v);
  const char* function;
  std::vector<Arg> args;  // the words after the view
};

std::vector<ForwardCase> ForwardCases() {
  // These give the expected addresses. The lambdas call WideIn and BodyIn again and reach the same
  // blocks.
  const TextBlockRecord* wide = WideIn();
  const TextBlockRecord* body = BodyIn();
  // W expects the very value or address the caller gave, so it also shows that nothing was
  // converted. T and U expect a converted text. A body block becomes two words, data and length: 5
  // for the prepared one, and 0 with a null pointer for an absent one. An omitted device text
  // arrives as an empty string, not as null.
  return {
      {"SetDebugConfig", [](BrowserView& v) { v.SetDebugConfig(kSetting, kGbk); }, "wkeSetDebugConfig",
       {W(kSetting), T(kGbkAsUtf8)}},
      {"SetDebugConfigUtf8", [](BrowserView& v) { v.SetDebugConfigUtf8(kSetting, kUrl8); }, "wkeSetDebugConfig",
       {W(kSetting), W(kUrl8)}},
      {"SetName", [](BrowserView& v) { v.SetName(kName); }, "wkeSetName", {W(kName)}},
      {"Sleep", [](BrowserView& v) { v.Sleep(); }, "wkeSleep", {}},
      {"Wake", [](BrowserView& v) { v.Wake(); }, "wkeWake", {}},
      {"LoadHtmlWithBaseUrl", [](BrowserView& v) { v.LoadHtmlWithBaseUrl(kGbk, "http://b/"); },
       "wkeLoadHtmlWithBaseUrl", {T(kGbkAsUtf8), T("http://b/")}},
      {"LoadHtmlWithBaseUrl absent texts", [](BrowserView& v) { v.LoadHtmlWithBaseUrl(nullptr, nullptr); },
       "wkeLoadHtmlWithBaseUrl", {T(""), T("")}},
      {"LoadHtmlWithBaseUrlUtf8", [](BrowserView& v) { v.LoadHtmlWithBaseUrlUtf8(kScript8, kUrl8); },
       "wkeLoadHtmlWithBaseUrl", {W(kScript8), W(kUrl8)}},
      {"PostURLW", [](BrowserView& v) { v.PostURLW(WideIn(), BodyIn()); }, "wkePostURLW",
       {W(BlockData(wide)), W(BlockData(body)), W(5)}},
      {"PostURLW absent body", [](BrowserView& v) { v.PostURLW(WideIn(), nullptr); }, "wkePostURLW",
       {W(BlockData(wide)), W(0u), W(0u)}},
      {"PostURLW absent url", [](BrowserView& v) { v.PostURLW(nullptr, BodyIn()); }, "wkePostURLW",
       {W(0u), W(BlockData(body)), W(5)}},
      {"PostURL", [](BrowserView& v) { v.PostURL(kGbk, BodyIn()); }, "wkePostURLW",
       {U(kGbkAsWide), W(BlockData(body)), W(5)}},
      {"PostURL absent body", [](BrowserView& v) { v.PostURL(kGbk, nullptr); }, "wkePostURLW",
       {U(kGbkAsWide), W(0u), W(0u)}},
      {"StopLoading", [](BrowserView& v) { v.StopLoading(); }, "wkeStopLoading", {}},
      {"Reload", [](BrowserView& v) { v.Reload(); }, "wkeReload", {}},
      {"EditorSelectAll", [](BrowserView& v) { v.EditorSelectAll(); }, "wkeEditorSelectAll", {}},
      {"EditorUnSelect", [](BrowserView& v) { v.EditorUnSelect(); }, "wkeEditorUnSelect", {}},
      {"EditorCopy", [](BrowserView& v) { v.EditorCopy(); }, "wkeEditorCopy", {}},
      {"EditorCut", [](BrowserView& v) { v.EditorCut(); }, "wkeEditorCut", {}},
      {"EditorPaste", [](BrowserView& v) { v.EditorPaste(); }, "wkeEditorPaste", {}},
      {"EditorDelete", [](BrowserView& v) { v.EditorDelete(); }, "wkeEditorDelete", {}},
      {"EditorUndo", [](BrowserView& v) { v.EditorUndo(); }, "wkeEditorUndo", {}},
      {"EditorRedo", [](BrowserView& v) { v.EditorRedo(); }, "wkeEditorRedo", {}},
      {"SetCookie", [](BrowserView& v) { v.SetCookie(kUrl8, kCookie); }, "wkeSetCookie", {W(kUrl8), W(kCookie)}},
      {"SetMediaVolume", [](BrowserView& v) { v.SetMediaVolume(0.25f); }, "wkeSetMediaVolume", {W(FloatBits(0.25f))}},
      {"SetViewFocus", [](BrowserView& v) { v.SetViewFocus(); }, "wkeSetFocus", {}},
      {"KillViewFocus", [](BrowserView& v) { v.KillViewFocus(); }, "wkeKillFocus", {}},
      {"RunJSW", [](BrowserView& v) { v.RunJSW(WideIn()); }, "wkeRunJSW", {W(BlockData(wide))}},
      {"RunJS", [](BrowserView& v) { v.RunJS(kGbk); }, "wkeRunJSW", {U(kGbkAsWide)}},
      {"RunJSUtf8", [](BrowserView& v) { v.RunJSUtf8(kScript8); }, "wkeRunJS", {W(kScript8)}},
      {"RunJsByFrameUtf8 in a closure", [](BrowserView& v) { v.RunJsByFrameUtf8(kFrame, kScript8, true); },
       "wkeRunJsByFrame", {W(kFrame), W(kScript8), W(1)}},
      {"RunJsByFrameUtf8 default", [](BrowserView& v) { v.RunJsByFrameUtf8(kFrame, kScript8); }, "wkeRunJsByFrame",
       {W(kFrame), W(kScript8), W(0u)}},
      {"RunJsByFrame default", [](BrowserView& v) { v.RunJsByFrame(kFrame, kGbk); }, "wkeRunJsByFrame",
       {W(kFrame), T(kGbkAsUtf8), W(0u)}},
      {"RunJsByFrame in a closure", [](BrowserView& v) { v.RunJsByFrame(kFrame, kGbk, true); }, "wkeRunJsByFrame",
       {W(kFrame), T(kGbkAsUtf8), W(1)}},
      {"WebFrameGetMainWorldScriptContext",
       [](BrowserView& v) { v.WebFrameGetMainWorldScriptContext(kFrame, reinterpret_cast<void*>(0xC0E7)); },
       "wkeWebFrameGetMainWorldScriptContext", {W(kFrame), W(0xC0E7)}},
      {"SetZoomFactor", [](BrowserView& v) { v.SetZoomFactor(1.5f); }, "wkeSetZoomFactor", {W(FloatBits(1.5f))}},
      {"SetUserKeyValue", [](BrowserView& v) { v.SetUserKeyValue(kKey, reinterpret_cast<void*>(0x77)); },
       "wkeSetUserKeyValue", {W(kKey), W(0x77)}},
      {"GetUserKeyValue", [](BrowserView& v) { v.GetUserKeyValue(kKey); }, "wkeGetUserKeyValue", {W(kKey)}},
      {"SetViewNetInterface", [](BrowserView& v) { v.SetViewNetInterface(kInterface); }, "wkeSetViewNetInterface",
       {W(kInterface)}},
      {"GC", [](BrowserView& v) { v.GC(30); }, "wkeGC", {W(30)}},
      {"SetDeviceParameter numbers omitted", [](BrowserView& v) { v.SetDeviceParameter(kDevice, kLinux); },
       "wkeSetDeviceParameter", {W(kDevice), W(kLinux), W(0u), W(FloatBits(0.0f))}},
      {"SetDeviceParameter all values", [](BrowserView& v) { v.SetDeviceParameter(kDevice, kLinux, -7, 2.5f); },
       "wkeSetDeviceParameter", {W(kDevice), W(kLinux), W(uint32_t(-7)), W(FloatBits(2.5f))}},
      {"SetDeviceParameter text omitted", [](BrowserView& v) { v.SetDeviceParameter(kDevice); },
       "wkeSetDeviceParameter", {W(kDevice), T(""), W(0u), W(0u)}},
      {"GetGlobalExecByFrame", [](BrowserView& v) { v.GetGlobalExecByFrame(kFrame); }, "wkeGetGlobalExecByFrame",
       {W(kFrame)}},
      {"InsertCSSByFrame", [](BrowserView& v) { v.InsertCSSByFrame(kFrame, kGbk); }, "wkeInsertCSSByFrame",
       {W(kFrame), T(kGbkAsUtf8)}},
      {"SetResourceGc", [](BrowserView& v) { v.SetResourceGc(-1); }, "wkeSetResourceGc", {W(0xFFFFFFFFu)}},
      {"GetFrameUrl", [](BrowserView& v) { v.GetFrameUrl(kFrame); }, "wkeGetFrameUrl", {W(kFrame)}},
      {"IsMainFrame", [](BrowserView& v) { v.IsMainFrame(kFrame); }, "wkeIsMainFrame", {W(kFrame)}},
      {"IsWebRemoteFrame", [](BrowserView& v) { v.IsWebRemoteFrame(kFrame); }, "wkeIsWebRemoteFrame", {W(kFrame)}},
      {"GetHostWindow", [](BrowserView& v) { v.GetHostWindow(); }, "wkeGetHostHWND", {}},
  };
}

TEST_F(ViewOperations, EachOperationCallsItsEngineFunctionOnceWithItsWordsAndFreesItsTemporaries) {
  for (const ForwardCase& c : ForwardCases()) {
    SCOPED_TRACE(c.operation);
    // Without this the calls of the earlier cases would still be counted.
    recordingReset();
    heapAllocs = heapFrees = 0;
    {
      // The inner block ends the replacement before the checks, so just the allocations and frees
      // of this one operation are counted.
      RowReplacement alloc(engine::Row::HeapAlloc, reinterpret_cast<void*>(CountingHeapAlloc));
      RowReplacement free(engine::Row::HeapFree, reinterpret_cast<void*>(CountingHeapFree));
      c.call(withView);
    }
    // Also shows that an operation does not use a second engine function on its way, for example
    // to convert a text.
    ASSERT_EQ(recordingCallCount(), 1);
    EXPECT_STREQ(recordingCall(0)->name, c.function);
    ExpectArgs(*recordingCall(0), c.args);
    // Operations that convert nothing pass with zero on both sides.
    EXPECT_EQ(heapFrees, heapAllocs) << "every temporary is freed";

    // The same operation again on an object without a view. The lambda returns 0 because
    // WithoutView needs a value.
    WithoutView([&](BrowserView& v) {
      c.call(v);
      return 0;
    });
  }
}

// Operations taking a bool: it reaches the engine as the word 1 or 0.
struct BoolSetter {
  // Takes the value as a parameter, so one table row serves for both true and false.
  void (*set)(BrowserView& v, bool value);
  const char* function;
};

// A row ties an operation to the exact engine name it has to call, so two swapped setters are
// caught by the name check.
const BoolSetter kBoolSetters[] = {
    {[](BrowserView& v, bool b) { v.SetNavigationToNewWindowEnable(b); }, "wkeSetNavigationToNewWindowEnable"},
    {[](BrowserView& v, bool b) { v.SetMouseEnabled(b); }, "wkeSetMouseEnabled"},
    {[](BrowserView& v, bool b) { v.SetTouchEnabled(b); }, "wkeSetTouchEnabled"},
    {[](BrowserView& v, bool b) { v.SetNpapiPluginsEnabled(b); }, "wkeSetNpapiPluginsEnabled"},
    {[](BrowserView& v, bool b) { v.SetHeadlessEnabled(b); }, "wkeSetHeadlessEnabled"},
    {[](BrowserView& v, bool b) { v.SetDragEnable(b); }, "wkeSetDragEnable"},
    {[](BrowserView& v, bool b) { v.SetDragDropEnable(b); }, "wkeSetDragDropEnable"},
    {[](BrowserView& v, bool b) { v.SetMemoryCacheEnable(b); }, "wkeSetMemoryCacheEnable"},
    {[](BrowserView& v, bool b) { v.SetCookieEnabled(b); }, "wkeSetCookieEnabled"},
    {[](BrowserView& v, bool b) { v.SetEditable(b); }, "wkeSetEditable"},
    {[](BrowserView& v, bool b) { v.SetCspCheckEnable(b); }, "wkeSetCspCheckEnable"},
};

TEST_F(ViewOperations, BoolArgumentsReachTheEngineAsOneOrZero) {
  for (const BoolSetter& setter : kBoolSetters) {
    for (bool value : {true, false}) {
      SCOPED_TRACE(std::string(setter.function) + (value ? " true" : " false"));
      recordingReset();
      setter.set(withView, value);
      ASSERT_EQ(recordingCallCount(), 1);
      EXPECT_STREQ(recordingCall(0)->name, setter.function);
      // The whole 32-bit word is compared, so a bool passed with stray upper bytes would fail even
      // if its low byte were right.
      ExpectArgs(*recordingCall(0), {W(value ? 1u : 0u)});
      WithoutView([&](BrowserView& v) {
        setter.set(v, value);
        return 0;
      });
    }
  }
}

// Pairs around one UTF-16 engine function: program text converted, or the
// caller's UTF-16 block handed over as it is.
struct WidePair {
  const char* function;
  // The text form has to make a temporary UTF-16 string; the block form below hands on the data
  // address it is given.
  void (*fromText)(BrowserView& v, const char* text);
  void (*fromBlock)(BrowserView& v, const TextBlockRecord* block);
};

// The engine name does not always tell the encoding: wkeSetCookieJarPath and wkeAddPluginDirectory
// have no W at the end, yet they take UTF-16 like the others in this table.
const WidePair kWidePairs[] = {
    {"wkeSetUserAgentW", [](BrowserView& v, const char* t) { v.SetUserAgent(t); },
     [](BrowserView& v, const TextBlockRecord* b) { v.SetUserAgentW(b); }},
    {"wkeLoadW", [](BrowserView& v, const char* t) { v.Load(t); },
     [](BrowserView& v, const TextBlockRecord* b) { v.LoadW(b); }},
    {"wkeLoadURLW", [](BrowserView& v, const char* t) { v.LoadURL(t); },
     [](BrowserView& v, const TextBlockRecord* b) { v.LoadURLW(b); }},
    {"wkeLoadHTMLW", [](BrowserView& v, const char* t) { v.LoadHTML(t); },
     [](BrowserView& v, const TextBlockRecord* b) { v.LoadHTMLW(b); }},
    {"wkeLoadFileW", [](BrowserView& v, const char* t) { v.LoadFile(t); },
     [](BrowserView& v, const TextBlockRecord* b) { v.LoadFileW(b); }},
    {"wkeSetCookieJarPath", [](BrowserView& v, const char* t) { v.SetCookieJarPath(t); },
     [](BrowserView& v, const TextBlockRecord* b) { v.SetCookieJarPathW(b); }},
    {"wkeSetCookieJarFullPath", [](BrowserView& v, const char* t) { v.SetCookieJarFullPath(t); },
     [](BrowserView& v, const TextBlockRecord* b) { v.SetCookieJarFullPathW(b); }},
    {"wkeSetLocalStorageFullPath", [](BrowserView& v, const char* t) { v.SetLocalStorageFullPath(t); },
     [](BrowserView& v, const TextBlockRecord* b) { v.SetLocalStorageFullPathW(b); }},
    {"wkeAddPluginDirectory", [](BrowserView& v, const char* t) { v.AddPluginDirectory(t); },
     [](BrowserView& v, const TextBlockRecord* b) { v.AddPluginDirectoryW(b); }},
};

TEST_F(ViewOperations, TextFormsConvertToUtf16AndBlockFormsPassTheirDataAsItIs) {
  // Absent and empty texts are both expected as an empty UTF-16 string, so a null pointer from the
  // caller does not reach the engine through the text forms.
  const struct {
    const char* text;
    std::wstring wide;
  } texts[] = {{kGbk, kGbkAsWide}, {"", L""}, {nullptr, L""}};
  for (const WidePair& pair : kWidePairs) {
    SCOPED_TRACE(pair.function);
    for (const auto& t : texts) {
      // A null text gets a word of its own in the trace, so a failure names the case.
      SCOPED_TRACE(t.text ? t.text : "(absent)");
      recordingReset();
      pair.fromText(withView, t.text);
      ASSERT_EQ(recordingCallCount(), 1);
      EXPECT_STREQ(recordingCall(0)->name, pair.function);
      // Even the empty text reaches the engine as a string of one NUL unit.
      ExpectArgs(*recordingCall(0), {U(t.wide)});
    }
    // The cast gives both list elements one type, which the loop needs in order to deduce it.
    for (const TextBlockRecord* block : {WideIn(), static_cast<const TextBlockRecord*>(nullptr)}) {
      recordingReset();
      pair.fromBlock(withView, block);
      ASSERT_EQ(recordingCallCount(), 1);
      EXPECT_STREQ(recordingCall(0)->name, pair.function);
      // For the null block the expected word is 0, as BlockData(nullptr) is null. Block forms
      // therefore pass absence on, while text forms turn it into an empty string.
      ExpectArgs(*recordingCall(0), {W(BlockData(block))});
    }
    // Both forms run within one check, so either of them reaching the engine would change the
    // count.
    WithoutView([&](BrowserView& v) {
      pair.fromText(v, kGbk);
      pair.fromBlock(v, WideIn());
      return 0;
    });
  }
}

// Results: only the low byte of an engine bool counts.
struct BoolResult {
  const char* function;
  // Lambdas that need a frame fill it in themselves, so that all rows can share this signature.
  bool (*get)(BrowserView& v);
};

const BoolResult kBoolResults[] = {
    {"wkeIsAwake", [](BrowserView& v) { return v.IsAwake(); }},
    {"wkeIsLoading", [](BrowserView& v) { return v.IsLoading(); }},
    {"wkeIsLoadingSucceeded", [](BrowserView& v) { return v.IsLoadingSucceeded(); }},
    {"wkeIsLoadingFailed", [](BrowserView& v) { return v.IsLoadingFailed(); }},
    {"wkeIsLoadingCompleted", [](BrowserView& v) { return v.IsLoadingCompleted(); }},
    {"wkeIsDocumentReady", [](BrowserView& v) { return v.IsDocumentReady(); }},
    {"wkeCanGoBack", [](BrowserView& v) { return v.CanGoBack(); }},
    {"wkeGoBack", [](BrowserView& v) { return v.GoBack(); }},
    {"wkeCanGoForward", [](BrowserView& v) { return v.CanGoForward(); }},
    {"wkeGoForward", [](BrowserView& v) { return v.GoForward(); }},
    {"wkeIsCookieEnabled", [](BrowserView& v) { return v.IsCookieEnabled(); }},
    {"wkeIsMainFrame", [](BrowserView& v) { return v.IsMainFrame(kFrame); }},
    {"wkeIsWebRemoteFrame", [](BrowserView& v) { return v.IsWebRemoteFrame(kFrame); }},
    {"wkeIsProcessingUserGesture", [](BrowserView& v) { return v.IsProcessingUserGesture(); }},
};

TEST_F(ViewOperations, BoolResultsReadOnlyTheLowByte) {
  const struct {
    // A bool comes back in the low byte of the x86 result register and the bytes above it may hold
    // anything. So 0x100 and 0xFF00FF00 have to read as false although they are nonzero, and 0x80
    // as true although it is not 1.
    uint64_t answer;
    bool result;
  } answers[] = {{0x100, false}, {0x01, true}, {0xFF00FF00, false}, {0x80, true}, {0, false}};
  for (const BoolResult& r : kBoolResults) {
    SCOPED_TRACE(r.function);
    for (const auto& a : answers) {
      SCOPED_TRACE(a.answer);
      // Clears the scripted answer as well as the calls, so each round has just the answer set on
      // the next line.
      recordingReset();
      recordingScriptResult(r.function, a.answer);
      EXPECT_EQ(r.get(withView), a.result);
      ASSERT_EQ(recordingCallCount(), 1);
      EXPECT_STREQ(recordingCall(0)->name, r.function);
      EXPECT_EQ(recordingCall(0)->words[0], kView);
      // The engine would now answer true, so the false below can only come from the missing view.
      recordingScriptResult(r.function, 1);
      EXPECT_FALSE(WithoutView(r.get));
    }
  }
}

TEST_F(ViewOperations, NumbersHandlesAndScriptValuesComeBackUnchanged) {
  const struct {
    const char* function;
    uint64_t answer;
    // Results of different types are brought to 64 bits for one comparison. Signed numbers go
    // through uint32_t first: -5 becomes 0xFFFFFFFB, while a direct cast would extend the sign and
    // give 0xFFFFFFFFFFFFFFFB. Floats are compared by their bits, pointers by their address.
    uint64_t (*get)(BrowserView& v);  // the result's bits
  } cases[] = {
      {"wkeGetWidth", uint32_t(-5), [](BrowserView& v) { return uint64_t(uint32_t(v.GetWidth())); }},
      {"wkeGetHeight", 1234, [](BrowserView& v) { return uint64_t(uint32_t(v.GetHeight())); }},
      {"wkeGetContentWidth", 2048, [](BrowserView& v) { return uint64_t(uint32_t(v.GetContentWidth())); }},
      {"wkeGetContentHeight", 4096, [](BrowserView& v) { return uint64_t(uint32_t(v.GetContentHeight())); }},
      {"wkeGetCursorInfoType", 2, [](BrowserView& v) { return uint64_t(uint32_t(v.GetCursorInfoType())); }},
      {"wkeGetMediaVolume", FloatBits(0.75f), [](BrowserView& v) { return uint64_t(FloatBits(v.GetMediaVolume())); }},
      {"wkeGetZoomFactor", FloatBits(1.25f), [](BrowserView& v) { return uint64_t(FloatBits(v.GetZoomFactor())); }},
      {"wkeGlobalExec", 0xE5E5, [](BrowserView& v) { return uint64_t(Word(v.GlobalExec())); }},
      {"wkeWebFrameGetMainFrame", 0xF0F0, [](BrowserView& v) { return uint64_t(Word(v.WebFrameGetMainFrame())); }},
      {"wkeGetGlobalExecByFrame", 0xE6E6,
       [](BrowserView& v) { return uint64_t(Word(v.GetGlobalExecByFrame(kFrame))); }},
      {"wkeGetHostHWND", 0x1A2B, [](BrowserView& v) { return uint64_t(Word(v.GetHostWindow())); }},
      {"wkeGetUserKeyValue", 0x3C4D, [](BrowserView& v) { return uint64_t(Word(v.GetUserKeyValue(kKey))); }},
      {"wkeRunJSW", 0x1122334455667788, [](BrowserView& v) { return uint64_t(v.RunJSW(WideIn())); }},
      {"wkeRunJSW", 0x1122334455667788, [](BrowserView& v) { return uint64_t(v.RunJS(kGbk)); }},
      {"wkeRunJS", 0x8877665544332211, [](BrowserView& v) { return uint64_t(v.RunJSUtf8(kScript8)); }},
      {"wkeRunJsByFrame", 0x0102030405060708, [](BrowserView& v) { return uint64_t(v.RunJsByFrame(kFrame, kGbk)); }},
      {"wkeRunJsByFrame", 0x0102030405060708,
       [](BrowserView& v) { return uint64_t(v.RunJsByFrameUtf8(kFrame, kScript8)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    recordingReset();
    // Script values use both halves of the 64-bit answer, so a result cut to 32 bits would not
    // match.
    recordingScriptResult(c.function, c.answer);
    EXPECT_EQ(c.get(withView), c.answer);
    ASSERT_EQ(recordingCallCount(), 1);
    EXPECT_STREQ(recordingCall(0)->name, c.function);
    // The answer is still scripted here, yet the result has to be zero: 0 for sizes and script
    // values, null for handles, 0.0 for volume and zoom.
    EXPECT_EQ(WithoutView(c.get), 0u);
  }
}

// Text results. The engine's string sits at a scripted address.
struct TextResult {
  const char* operation;
  const char* function;
  // Null stands for an engine that gives no string, which each operation has to turn into an empty
  // text.
  const void* engineString;
  std::string text;  // what the operation returns
  // Returns an object that holds its own text, so the result can be checked after the call.
  engine::ProgramText (*get)(BrowserView& v);
};

// The same character once in UTF-8 and once in GBK, so a conversion from either encoding would
// change some bytes and fail the comparison.
const char kEngineBytes[] = "src \xE4\xB8\xAD \xD6\xD0";  // bytes of no one encoding: copied as they are
// Valid UTF-8, used for operations that convert to program text and for GetURLUtf8, which has to
// leave it alone.
const char kEngineUtf8[] = "http://\xE4\xB8\xAD\xE6\x96\x87/";
const wchar_t kEngineTitle[] = L"abc \x4E2D\x6587";

std::vector<TextResult> TextResults() {
  // Named because each one serves two rows, one with a string and one with null. They capture
  // nothing and so convert to the function pointer in TextResult.
  auto source = [](BrowserView& v) { return v.GetSource(); };
  auto name = [](BrowserView& v) { return v.GetName(); };
  auto userAgent = [](BrowserView& v) { return v.GetUserAgent(); };
  auto urlUtf8 = [](BrowserView& v) { return v.GetURLUtf8(); };
  auto frameUrl = [](BrowserView& v) { return v.GetFrameUrl(kFrame); };
  auto url = [](BrowserView& v) { return v.GetURL(); };
  auto cookie = [](BrowserView& v) { return v.GetCookie(); };
  auto title = [](BrowserView& v) { return v.GetTitle(); };
  // There are three kinds of row. Source, name, user agent, frame URL and GetURLUtf8 expect the
  // engine's bytes as they are. GetURL and GetCookie expect UTF-8 turned into program text.
  // GetTitle expects the same from UTF-16.
  return {
      {"GetSource", "wkeGetSource", kEngineBytes, kEngineBytes, source},
      {"GetSource null", "wkeGetSource", nullptr, "", source},
      {"GetName", "wkeGetName", kEngineBytes, kEngineBytes, name},
      {"GetName null", "wkeGetName", nullptr, "", name},
      {"GetUserAgent", "wkeGetUserAgent", kEngineBytes, kEngineBytes, userAgent},
      {"GetUserAgent null", "wkeGetUserAgent", nullptr, "", userAgent},
      {"GetURLUtf8", "wkeGetURL", kEngineUtf8, kEngineUtf8, urlUtf8},
      {"GetURLUtf8 null", "wkeGetURL", nullptr, "", urlUtf8},
      {"GetFrameUrl", "wkeGetFrameUrl", kEngineBytes, kEngineBytes, frameUrl},
      {"GetFrameUrl null", "wkeGetFrameUrl", nullptr, "", frameUrl},
      {"GetURL", "wkeGetURL", kEngineUtf8, "http://中文/", url},
      {"GetURL null", "wkeGetURL", nullptr, "", url},
      {"GetCookie", "wkeGetCookie", kEngineUtf8, "http://中文/", cookie},
      {"GetCookie null", "wkeGetCookie", nullptr, "", cookie},
      {"GetTitle", "wkeGetTitleW", kEngineTitle, "abc 中文", title},
      {"GetTitle null", "wkeGetTitleW", nullptr, "", title},
  };
}

TEST_F(ViewOperations, TextResultsAreCopiesAndANullStringIsEmptyWithoutAnyConversion) {
  for (const TextResult& r : TextResults()) {
    SCOPED_TRACE(r.operation);
    recordingReset();
    // The engine's answer is an address, so the string is scripted as a word; a null pointer gives
    // 0.
    recordingScriptResult(r.function, Word(r.engineString));
    conversions = 0;
    // Declared outside the block, so the result is still there after the conversion rows are put
    // back.
    engine::ProgramText text;
    {
      RowReplacement toWide(engine::Row::MultiByteToWideChar, reinterpret_cast<void*>(CountingToWide));
      RowReplacement toMultiByte(engine::Row::WideCharToMultiByte, reinterpret_cast<void*>(CountingToMultiByte));
      text = r.get(withView);
    }
    ASSERT_TRUE(text);
    // Comparing the addresses matters because equal content would not tell a copy from the
    // engine's own pointer.
    EXPECT_NE(static_cast<const void*>(text.get()), r.engineString) << "a copy, not the engine's string";
    EXPECT_EQ(text.c_str(), r.text);
    // Checked for null alone: some of the other operations do convert, so no single count would
    // fit all rows.
    if (!r.engineString) {
      EXPECT_EQ(conversions, 0);
    }
    ASSERT_EQ(recordingCallCount(), 1);
    EXPECT_STREQ(recordingCall(0)->name, r.function);
    EXPECT_EQ(recordingCall(0)->words[0], kView);

    // A nonempty string is scripted, so an empty result below must come from the missing view and
    // not from the answer.
    recordingScriptResult(r.function, Word(kEngineUtf8));
    engine::ProgramText empty = WithoutView(r.get);
    ASSERT_TRUE(empty);
    EXPECT_STREQ(empty.c_str(), "");
  }
}

std::vector<unsigned char> BytesOf(const TextBlock& block) {
  // A null block gives no bytes, which differs from the two zero bytes expected for an empty text,
  // so the two cannot be confused.
  if (!block) return {};
  EXPECT_EQ(block.get()->marker, 1);
  return {block.data(), block.data() + block.length()};
}

TEST_F(ViewOperations, Utf16ResultsAreBlocksWithTheirNulUnitAndEmptyWideBlockForNull) {
  const struct {
    const char* function;
    // Returns the block itself, so length and terminator can be checked and not just the
    // characters.
    TextBlock (*get)(BrowserView& v);
  } getters[] = {
      {"wkeGetTitleW", [](BrowserView& v) { return v.GetTitleW(); }},
      {"wkeGetCookieW", [](BrowserView& v) { return v.GetCookieW(); }},
  };
  const struct {
    const wchar_t* engineString;
    // The terminator belongs to the data: "abc" takes 8 bytes and an empty string 2. Null is
    // expected to look just like the empty string.
    std::vector<unsigned char> bytes;
  } answers[] = {
      {L"abc", {0x61, 0, 0x62, 0, 0x63, 0, 0, 0}},
      {L"", {0, 0}},
      {nullptr, {0, 0}},
  };
  for (const auto& g : getters) {
    SCOPED_TRACE(g.function);
    for (const auto& a : answers) {
      recordingReset();
      recordingScriptResult(g.function, Word(a.engineString));
      EXPECT_EQ(BytesOf(g.get(withView)), a.bytes);
      ASSERT_EQ(recordingCallCount(), 1);
      EXPECT_STREQ(recordingCall(0)->name, g.function);
    }
    recordingScriptResult(g.function, Word(L"abc"));
    // Without a view the result is still a usable block of one NUL unit and not a null block.
    EXPECT_EQ(BytesOf(WithoutView(g.get)), (std::vector<unsigned char>{0, 0}));
  }
}

// What wkeSetDragFiles saw during its call.
struct DragSeen {
  int calls = 0;
  // Starts at -1, so a call with no files, count 0, can be told from no call.
  int count = -1;
  POINT client{}, screen{};
  // Grows with each call, so it has to be cleared between cases together with the rest.
  std::vector<std::wstring> names;
} dragSeen;

void CaptureDrag(wkeWebView view, const POINT* client, const POINT* screen, wkeString* files, int count) {
  ++dragSeen.calls;
  // The view is checked here because this function takes the place of the recording one, so the
  // call does not appear in the record.
  EXPECT_EQ(Word(view), kView);
  dragSeen.count = count;
  // The points arrive by address and may last only as long as the call, so their values are
  // copied. The strings are read at once for the same reason.
  dragSeen.client = *client;
  dragSeen.screen = *screen;
  for (int i = 0; i < count; ++i) dragSeen.names.push_back(recordingStringText(files[i]));
}

TEST_F(ViewOperations, SetDragFilesMakesOneEngineStringPerNameAndHandsBothPoints) {
  const struct {
    const char* name;
    std::vector<const char*> names;
    std::vector<std::wstring> engineStrings;
  } cases[] = {
      {"no names", {}, {}},
      {"one five-letter name", {"abcde"}, {L"abcde"}},
      {"names in order, one Chinese, one absent", {"C:\\中文.txt", nullptr, "b"}, {L"C:\\\x4E2D\x6587.txt", L"", L"b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recordingReset();
    // Also resets the call counter, which the checks below expect to be exactly 1.
    dragSeen = {};
    {
      // Only this row is replaced, so the string creations still go to the recording engine and
      // are counted further down.
      RowReplacement capture(engine::Row::wkeSetDragFiles, reinterpret_cast<void*>(CaptureDrag));
      withView.SetDragFiles(-10, 20, 1900, -5, c.names);
    }
    // With no names the engine is still called once, with a count of 0.
    ASSERT_EQ(dragSeen.calls, 1);
    EXPECT_EQ(dragSeen.count, static_cast<int>(c.names.size()));
    EXPECT_EQ(dragSeen.names, c.engineStrings);
    // All four numbers differ and two are negative, so swapped points, swapped coordinates or a
    // lost sign would show.
    EXPECT_EQ((std::vector<LONG>{dragSeen.client.x, dragSeen.client.y, dragSeen.screen.x, dragSeen.screen.y}),
              (std::vector<LONG>{-10, 20, 1900, -5}));
    auto created = CallsTo("wkeCreateStringW");
    ASSERT_EQ(created.size(), c.engineStrings.size());
    // The length has to be in UTF-16 units: the Chinese path is 9 units but 11 bytes of program
    // text, and the absent name gives 0.
    for (size_t i = 0; i < created.size(); ++i)
      EXPECT_EQ(created[i]->words[1], c.engineStrings[i].size()) << "units without the terminator";

    // Replaced again for the call without a view. WithoutView counts recorded calls only, and a
    // call to this replacement is not recorded.
    RowReplacement capture(engine::Row::wkeSetDragFiles, reinterpret_cast<void*>(CaptureDrag));
    WithoutView([&](BrowserView& v) {
      v.SetDragFiles(0, 0, 0, 0, c.names);
      return 0;
    });
    // The counter is not reset after the first call, so it must still be 1; a second call would
    // make it 2.
    EXPECT_EQ(dragSeen.calls, 1);
  }
}

TEST_F(ViewOperations, UserKeysRoundTripAndAKeyNeverSetReadsZero) {
  int value = 0;
  // Only the address is stored and compared; the variable's content plays no part.
  withView.SetUserKeyValue("round trip", &value);
  EXPECT_EQ(withView.GetUserKeyValue("round trip"), &value);
  EXPECT_EQ(withView.GetUserKeyValue("never set"), nullptr);
  // The key is set for the view at this point, so null shows that an object without a view does
  // not look it up.
  EXPECT_EQ(WithoutView([](BrowserView& v) { return v.GetUserKeyValue("round trip"); }), nullptr);
}

TEST_F(ViewOperations, GetWebViewGivesTheHandleWithoutCallingTheEngine) {
  EXPECT_EQ(withView.GetWebView(), reinterpret_cast<wkeWebView>(kView));
  // The handle is null for an object that was given no view, so callers can use it to tell whether
  // there is one.
  EXPECT_EQ(WithoutView([](BrowserView& v) { return v.GetWebView(); }), nullptr);
  // Covers both objects: neither reading a set handle nor reading an absent one reaches the
  // engine.
  EXPECT_EQ(recordingCallCount(), 0);
}

}  // namespace
