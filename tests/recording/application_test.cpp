// The application's side of the engine, call by call: the main view's start-up
// and teardown, the page handlers as the engine calls them, and the menu
// commands.
#include <windows.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "app/main_view.h"
#include "app/main_window.h"
#include "app/menu_commands.h"
#include "app/page_handlers.h"
#include "engine/engine_init.h"
#include "engine/script_bridge.h"
#include "recording_support.h"
#include "tests/support/when_open.h"

namespace {

// The tests pass and compare this value as a view handle but never read memory through it.
constexpr uint32_t kView = 0x6A0000;
constexpr uint32_t kExecState = 0x6B0000;
// Both 32-bit halves are nonzero, so an answer cut to its low word would not compare equal.
constexpr uint64_t kUndefined = 0x0000000A00000077ull;  // what the engine answers jsUndefined with

// The names of the calls recorded from `from` on.
std::vector<std::string> Names(int from = 0) {
  std::vector<std::string> names;
  // When `from` equals the current count the result is empty, so a test takes the count before an
  // action to see just the calls that follow.
  for (int i = from; i < recordingCallCount(); ++i) names.push_back(recordingCall(i)->name);
  return names;
}

std::wstring Wide(const char* text) {
  engine::TextBlock block = engine::TextToWide(text);
  return block.wide();
}

// The application with its one view on a hidden window of this process.
class Application : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    recordingScriptResult("wkeIsInitialize", 1);
    recordingScriptResult("wkeCreateWebView", kView);
    recordingScriptResult("wkeGlobalExec", kExecState);
    recordingScriptResult("jsUndefined", kUndefined);
    host = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    // Handles and pointers are cast to 32-bit words here and below, so the file relies on a build
    // with 32-bit pointers.
    recordingScriptResult("wkeGetHostHWND", reinterpret_cast<uint32_t>(host));
    // The app functions reach the view through this global. It points into the fixture, so
    // TearDown has to clear it before the fixture goes away.
    app::mainView = &mainView;
  }
  void TearDown() override {
    // The view goes first, while its host window still exists. Some tests have already emptied the
    // view by now, so Destroy must accept a view object that holds nothing.
    mainView.Destroy();
    app::mainView = nullptr;
    ::DestroyWindow(host);
  }

  HWND host = nullptr;
  view::BrowserView mainView;
};

TEST_F(Application, StartUpConfiguresTheViewInstallsThePageFunctionsAndLoadsHomeUrl) {
  app::StartMainView(host);
  std::vector<std::string> named;
  // User-key calls are left out of the comparison, so their number and place are free. Every other
  // call must match in name and order, and an extra one fails the test.
  for (const std::string& name : Names())
    if (name != "wkeGetUserKeyValue" && name != "wkeSetUserKeyValue") named.push_back(name);
  EXPECT_EQ(named, (std::vector<std::string>{
                       "wkeIsInitialize", "wkeCreateWebView", "wkeSetHandle", "wkeOnPaintUpdated",
                       "wkeSetTransparent", "wkeResize",
                       // the three view settings
                       "wkeSetNavigationToNewWindowEnable", "wkeSetNpapiPluginsEnabled", "wkeSetDeviceParameter",
                       // the page-callable functions
                       "wkeJsBindFunction", "wkeGlobalExec", "jsFunction", "jsSetGlobal",
                       // the ten page-event handlers, in their order
                       "wkeOnTitleChanged", "wkeOnAlertBox", "wkeOnConfirmBox", "wkeOnPromptBox", "wkeOnConsole",
                       "wkeOnNavigation", "wkeOnDocumentReady2", "wkeOnLoadingFinish", "wkeOnCreateView",
                       "wkeOnDidCreateScriptContext",
                       // and last, the site
                       "wkeLoadURLW"}));

  // Recorded arguments are indexed from 0 with the view first, so `words[1]` is the setting's
  // value. Text arguments share the same positions: the device call has its texts at 1 and 2 and
  // its numbers at 3 and 4.
  EXPECT_EQ(CallsTo("wkeSetNavigationToNewWindowEnable")[0]->words[1], 0u);
  EXPECT_EQ(CallsTo("wkeSetNpapiPluginsEnabled")[0]->words[1], 1u);
  const RecordingCall* device = CallsTo("wkeSetDeviceParameter")[0];
  EXPECT_STREQ(device->texts[1], "navigator.platform");
  EXPECT_STREQ(device->texts[2], "Linux");
  EXPECT_EQ(device->words[3], 0u);
  EXPECT_EQ(device->words[4], 0u) << "0.0 as a single";
  const RecordingCall* bind = CallsTo("wkeJsBindFunction")[0];
  EXPECT_STREQ(bind->texts[0], "OnBtnClick");
  EXPECT_EQ(bind->words[3], 0u) << "argument count";
  EXPECT_EQ(CallsTo("jsFunction")[0]->words[0], kExecState);
  EXPECT_EQ(CallsTo("jsSetGlobal")[0]->words[0], kExecState);
  EXPECT_STREQ(CallsTo("jsSetGlobal")[0]->texts[1], "test1");
  // The first and the last of the ten handlers are sampled. Word 0 is the view, word 1 the
  // callback and word 2 the user data.
  for (const RecordingCall* call : {CallsTo("wkeOnTitleChanged")[0], CallsTo("wkeOnDidCreateScriptContext")[0]})
    EXPECT_EQ(call->words[2], 0u) << call->name << ": user data 0";
  EXPECT_STREQ(CallsTo("wkeLoadURLW")[0]->wideTexts[1], Wide(app::kHomeUrl).c_str());

  int started = recordingCallCount();
  app::TearDownMainView();
  std::vector<std::string> names = Names(started);
  // Stops the test before `back()` would be called on an empty vector.
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "wkeDestroyWebView");
  // `back()` picks the latest registration. Without a withdrawal during teardown it would be the
  // one from start-up, whose callback is not 0. As the destroy call is last, the withdrawal
  // happens while the view is still alive.
  EXPECT_EQ(CallsTo("wkeOnTitleChanged").back()->words[1], 0u) << "withdrawn";
  EXPECT_EQ(mainView.GetWebView(), nullptr);
}

// MainWindow's destroying event tears the view down before it finalizes the
// engine, and no engine function is called after wkeFinalize, not even when
// the window's own destruction reaches the view afterwards.
TEST_F(Application, ClosingDestroysTheViewBeforeTheEngineIsFinalized) {
  app::StartMainView(host);
  int from = recordingCallCount();
  app::OnMainWindowDestroying();
  ::DestroyWindow(host);
  host = nullptr;
  std::vector<std::string> names = Names(from);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
            (std::vector<std::string>{"wkeDestroyWebView", "wkeIsInitialize", "wkeFinalize"}));
  EXPECT_EQ(mainView.GetWebView(), nullptr);
}

TEST_F(Application, WithoutAnEngineViewTheStartUpStopsAndTheWindowStaysEmpty) {
  // Replaces the `kView` answer given in SetUp. With 0 for a view, no handler, setting or load may
  // follow the failed creation.
  recordingScriptResult("wkeCreateWebView", 0);
  app::StartMainView(host);
  EXPECT_EQ(Names(), (std::vector<std::string>{"wkeIsInitialize", "wkeCreateWebView"}));
}

class PageHandlers : public Application {
 protected:
  // Start-up runs before each of these tests, so its calls are already in the record, and the
  // handlers under test are the ones it registered.
  void SetUp() override {
    Application::SetUp();
    app::StartMainView(host);
  }
  // Calls the handler registered through `registration` as the engine does.
  static uint32_t Raise(const char* registration, std::vector<uint32_t> words) {
    // Starts at -1, so the check below also fails if the invocation never writes it. `words` holds
    // just the arguments after the view and the user data: a title change is raised with its
    // string alone.
    int imbalance = -1;
    uint64_t answer =
        recordingInvokeCallback(registration, words.data(), static_cast<int>(words.size()), &imbalance);
    EXPECT_EQ(imbalance, 0) << registration;
    // Drops the upper half of the 64-bit answer. Tests of handlers that answer a bool also mask
    // with 0xFF, since only the low byte of such a result is defined.
    return static_cast<uint32_t>(answer);
  }
  static uint32_t String(const wchar_t* text) {
    // The length is counted in UTF-16 units. Each use adds a `wkeCreateStringW` call to the
    // record, which tests that inspect later calls must allow for.
    return reinterpret_cast<uint32_t>(api::wkeCreateStringW(text, lstrlenW(text)));
  }
};

TEST_F(PageHandlers, TheCaptionIsTheTitleAndTheSuffix) {
  // The empty title shows that the suffix is added unconditionally, with its leading space kept.
  struct Case {
    const wchar_t* title;
    const wchar_t* caption;
  } cases[] = {
      {L"abc", L"abc by  Velmora  Quastrelin"},
      {L"问答库", L"问答库 by  Velmora  Quastrelin"},
      {L"", L" by  Velmora  Quastrelin"},
  };
  for (const Case& c : cases) {
    Raise("wkeOnTitleChanged", {String(c.title)});
    EXPECT_EQ(TextOf(host), c.caption);
  }
}

TEST_F(PageHandlers, ScriptDialogsBecomeNativeDialogs) {
  {
    std::wstring shown;
    // The watcher must exist before the handler is raised: the native dialog holds up `Raise`
    // until it closes, and this callback is what closes it. The text is copied while the dialog's
    // controls still exist.
    WhenOpen box(L"信息：", [&](HWND dialog) {
      shown = TextOf(::GetDlgItem(dialog, 0xFFFF));
      EXPECT_EQ(::GetDlgItem(dialog, IDCANCEL), nullptr);
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    Raise("wkeOnAlertBox", {String(L"警告：页面")});
    EXPECT_EQ(shown, L"警告：页面");
  }
  for (int press : {IDYES, IDNO}) {
    WhenOpen box(L"信息：", [&](HWND dialog) { ::PostMessageW(dialog, WM_COMMAND, press, 0); });
    EXPECT_EQ(Raise("wkeOnConfirmBox", {String(L"继续吗？")}) & 0xFF, press == IDYES ? 1u : 0u);
  }

  // OK with an empty edit is a real answer, 1 with an empty string, and differs from Cancel, which
  // answers 0 and leaves the result string as it was.
  struct Prompt {
    const wchar_t* typed;  // null: Cancel
    uint32_t answer;
    const wchar_t* stored;
  } prompts[] = {
      {L"张三", 1, L"张三"},
      {L"", 1, L""},
      {nullptr, 0, L"untouched"},
  };
  for (const Prompt& p : prompts) {
    std::wstring initial;
    WhenOpen box(L"请输入：", [&](HWND dialog) {
      HWND edit = ::FindWindowExW(dialog, nullptr, L"Edit", nullptr);
      // Read before the edit is overwritten, so it shows the default text that the handler put
      // there.
      initial = TextOf(edit);
      if (!p.typed) {
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
      }
      ::SetWindowTextW(edit, p.typed);
      ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    // Filled beforehand so that the Cancel case can tell "not written" from "written as empty".
    uint32_t result = String(L"untouched");
    EXPECT_EQ(Raise("wkeOnPromptBox", {String(L"你的名字"), String(L"默认"), result}) & 0xFF, p.answer);
    EXPECT_EQ(initial, L"默认");
    EXPECT_STREQ(recordingStringText(reinterpret_cast<wkeString>(result)), p.stored);
  }
}

TEST_F(PageHandlers, NavigationIsAllowedAndNewWindowsReuseTheView) {
  EXPECT_EQ(Raise("wkeOnNavigation", {0, String(L"http://127.0.0.1/")}) & 0xFF, 1u);
  EXPECT_EQ(Raise("wkeOnCreateView", {1, String(L"http://127.0.0.1/new"), 0}), kView);
  // The others take their words and do nothing.
  int before = recordingCallCount();
  Raise("wkeOnConsole", {1, String(L"m"), String(L"s"), 7, String(L"")});
  Raise("wkeOnDocumentReady2", {0x1234});
  Raise("wkeOnLoadingFinish", {String(L"u"), 0, String(L"")});
  for (const std::string& name : Names(before)) EXPECT_EQ(name, "wkeCreateStringW");
}

// A new script context of the main frame gets test1 as a global of its own;
// one of another frame gets nothing.
TEST_F(PageHandlers, EveryNewMainFrameContextGetsTest1) {
  constexpr uint32_t kFrame = 0x6C0000, kFrameExecState = 0x6D0000;
  recordingScriptResult("wkeGetGlobalExecByFrame", kFrameExecState);
  for (bool mainFrame : {true, false}) {
    SCOPED_TRACE(mainFrame);
    recordingScriptResult("wkeIsMainFrame", mainFrame ? 1 : 0x100);  // only the low byte counts
    int before = recordingCallCount();
    Raise("wkeOnDidCreateScriptContext", {kFrame, 0x4321, 0, 0});
    std::vector<std::string> names = Names(before);
    if (!mainFrame) {
      EXPECT_EQ(names, std::vector<std::string>{"wkeIsMainFrame"});
      continue;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"wkeIsMainFrame", "wkeGetGlobalExecByFrame", "jsFunction",
                                               "jsSetGlobal"}));
    const RecordingCall* isMain = recordingCall(before);
    EXPECT_EQ(isMain->words[0], kView);
    EXPECT_EQ(isMain->words[1], kFrame);
    EXPECT_EQ(recordingCall(before + 1)->words[1], kFrame);
    EXPECT_EQ(recordingCall(before + 2)->words[0], kFrameExecState);
    const RecordingCall* global = recordingCall(before + 3);
    EXPECT_EQ(global->words[0], kFrameExecState);
    EXPECT_STREQ(global->texts[1], "test1");
    // The function calls Test1Handler, as the start-up one does.
    auto* record = reinterpret_cast<engine::ScriptFunctionRecord*>(recordingCall(before + 2)->words[1]);
    EXPECT_EQ(record->handler, &app::Test1Handler);
  }
}

TEST_F(PageHandlers, PageFunctionsAnswerUndefined) {
  // OnBtnClick, as the engine calls a bound function: (execution state, its user parameter).
  const RecordingCall* bind = CallsTo("wkeJsBindFunction")[0];
  // Word 1 of the binding is the function and word 2 its user parameter, which is handed back
  // unchanged, as the engine would do.
  uint32_t words[2] = {kExecState, bind->words[2]};
  int imbalance = -1;
  EXPECT_EQ(recordingInvoke(reinterpret_cast<void*>(bind->words[1]), words, 2, &imbalance), kUndefined);
  EXPECT_EQ(imbalance, 0);
  auto runs = CallsTo("wkeRunJSW");
  // Start-up runs no script, so the single call found here was made by OnBtnClick.
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0]->words[0], kView);
  EXPECT_STREQ(runs[0]->wideTexts[1], L"return document.getElementsByTagName('html')[0].outerHTML;");

  // test1, as the engine calls a script function: through its record's call-as-function slot.
  auto* record = reinterpret_cast<engine::ScriptFunctionRecord*>(CallsTo("jsFunction")[0]->words[1]);
  uint64_t args[2] = {1, 2};
  // The arguments travel as the address of an array of 64-bit values followed by their count, 2;
  // the two zeros between are not used to pass anything here.
  uint32_t callWords[5] = {kExecState, 0, 0, reinterpret_cast<uint32_t>(args), 2};
  EXPECT_EQ(recordingInvoke(reinterpret_cast<void*>(record->engineRecord.callAsFunction), callWords, 5, &imbalance),
            kUndefined);
  EXPECT_EQ(imbalance, 0);
}

TEST_F(Application, MenuCommandsEachMakeTheirOneCall) {
  // The handle is set directly, without start-up, so no handlers or settings are involved.
  mainView.SetView(reinterpret_cast<wkeWebView>(kView));
  struct Case {
    const char* text;
    const char* call;
  } cases[] = {
      {"转到首页", "wkeLoadHTMLW"}, {"后退", "wkeGoBack"},     {"前进", "wkeGoForward"},
      {"停止", "wkeStopLoading"},   {"刷新", "wkeReload"},
  };
  auto commands = app::MenuCommands();
  // Both lists are walked with one index, so a difference in size must stop the test here. The
  // order of the commands is checked as well.
  ASSERT_EQ(commands.size(), std::size(cases));
  for (size_t i = 0; i < commands.size(); ++i) {
    // Clears the record on each round, so call 0 is the one this command made.
    recordingReset();
    EXPECT_STREQ(commands[i].text, cases[i].text);
    EXPECT_TRUE(app::RunMenuCommand(commands[i].id));
    EXPECT_EQ(Names(), std::vector<std::string>{cases[i].call});
    EXPECT_EQ(recordingCall(0)->words[0], kView);
  }
  recordingReset();
  // An unknown id is refused with false and must not reach the engine.
  EXPECT_FALSE(app::RunMenuCommand(0xBEEF));
  EXPECT_EQ(recordingCallCount(), 0);

  // Home shows the built-in start page (no base URL), not HomeUrl itself.
  app::OnGoHome();
  std::string page = std::string("<html><head><script type=\"text/javascript\"></script></head>") +
                     "<body style=\"font-size:16px;\">\r\n\r\n<a href=\"" + app::kHomeUrl +
                     "\">问答库查题</a>\r\n</body></html>";
  EXPECT_STREQ(CallsTo("wkeLoadHTMLW")[0]->wideTexts[1], Wide(page.c_str()).c_str());
  // Detaches the handle that was only lent to the view object, so the Destroy in TearDown finds
  // none.
  mainView.SetView(nullptr);
}

// MainWindow closed (WM_CLOSE, as "End task" sends it) while a page dialog is
// open: the dialog ends with its cancelling answer, the view outlives the
// handler's call, and the window closes once the handler has returned.
class ClosingDuringAPageDialog : public PageHandlers {
 protected:
  void SetUp() override {
    Application::SetUp();
    mainWindow = app::CreateMainWindow(::GetModuleHandleW(nullptr));
    ASSERT_NE(mainWindow, nullptr);
    recordingScriptResult("wkeGetHostHWND", reinterpret_cast<uint32_t>(mainWindow));
    app::StartMainView(mainWindow);
  }
  void TearDown() override {
    if (::IsWindow(mainWindow)) ::DestroyWindow(mainWindow);
    MSG quit;  // posted by MainWindow's destruction; it would end the next modal loop
    ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    Application::TearDown();
  }
  static void CloseMainWindowSoon() { ::SetTimer(nullptr, 0, 20, CloseTick); }
  static void CALLBACK CloseTick(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    ::PostMessageW(mainWindow, WM_CLOSE, 0, 0);
  }
  // Runs the message loop until MainWindow is gone, for at most two seconds.
  static bool RunUntilClosed() {
    for (DWORD start = ::GetTickCount(); ::IsWindow(mainWindow) && ::GetTickCount() - start < 2000;) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
      ::Sleep(5);
    }
    return !::IsWindow(mainWindow);
  }
  bool ViewDestroyed() const { return !CallsTo("wkeDestroyWebView").empty(); }

  static inline HWND mainWindow = nullptr;
};

TEST_F(ClosingDuringAPageDialog, EndsTheDialogAndClosesAfterTheHandlerHasReturned) {
  struct Case {
    const char* registration;
    const wchar_t* caption;
    int words;
    bool answers;  // a bool result: false for No and Cancel
  } cases[] = {
      {"wkeOnAlertBox", L"信息：", 1, false},
      {"wkeOnConfirmBox", L"信息：", 1, true},
      {"wkeOnPromptBox", L"请输入：", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.registration);
    TearDown();
    SetUp();
    bool opened = false;
    WhenOpen closing(c.caption, [&](HWND) {
      opened = true;
      ::PostMessageW(mainWindow, WM_CLOSE, 0, 0);
    });
    uint32_t result = String(L"untouched");
    std::vector<uint32_t> words = {String(L"页面的问题"), String(L"默认"), result};
    words.resize(c.words);
    uint32_t answer = Raise(c.registration, words);
    if (c.answers) {
      EXPECT_EQ(answer & 0xFF, 0u);
    }
    EXPECT_TRUE(opened);
    EXPECT_STREQ(recordingStringText(reinterpret_cast<wkeString>(result)), L"untouched");
    EXPECT_TRUE(::IsWindow(mainWindow));
    EXPECT_FALSE(ViewDestroyed()) << "torn down under the handler";
    EXPECT_TRUE(RunUntilClosed());
    EXPECT_TRUE(ViewDestroyed());
    EXPECT_EQ(mainView.GetWebView(), nullptr);
    EXPECT_EQ(CallsTo("wkeFinalize").size(), 1u);
  }
}

// A page timer's dialog opened inside another one's loop: the close ends both,
// and waits for the outer handler as well.
TEST_F(ClosingDuringAPageDialog, NestedDialogsAllEndBeforeTheWindowCloses) {
  uint32_t innerAnswer = 1;
  bool innerReturned = false, destroyedBeforeOuterReturned = true;
  WhenOpen outer(L"信息：", [&](HWND) {
    CloseMainWindowSoon();
    innerAnswer = Raise("wkeOnConfirmBox", {String(L"里面的确认")}) & 0xFF;
    innerReturned = true;
    destroyedBeforeOuterReturned = ViewDestroyed() || !::IsWindow(mainWindow);
  });
  Raise("wkeOnAlertBox", {String(L"外面的警告")});
  EXPECT_TRUE(innerReturned);
  EXPECT_EQ(innerAnswer, 0u) << "No";
  EXPECT_FALSE(destroyedBeforeOuterReturned);
  EXPECT_FALSE(ViewDestroyed());
  EXPECT_TRUE(RunUntilClosed());
  EXPECT_TRUE(ViewDestroyed());
}

TEST_F(ClosingDuringAPageDialog, WithNoDialogOpenTheWindowClosesAtOnce) {
  ::SendMessageW(mainWindow, WM_CLOSE, 0, 0);
  EXPECT_FALSE(::IsWindow(mainWindow));
  EXPECT_TRUE(ViewDestroyed());
}

}  // namespace
