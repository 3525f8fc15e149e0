// BrowserView's attachment to a real host window, seen from the engine's side:
// what Create and Destroy tell the engine and in which order, what they do to
// the window, and how the window's messages travel while a view is attached.
#include "view/browser_view.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/callback_stubs.h"
#include "engine/engine_init.h"
#include "recording_support.h"
#include "system_spy.h"

namespace {

constexpr uint32_t kView = 0x5A0000;
constexpr uint32_t kOtherView = 0x5B0000;
constexpr UINT kProbe = WM_APP + 1;  // the host procedure answers it with kProbeAnswer
constexpr LRESULT kProbeAnswer = 42;
constexpr LRESULT kTextLengthAnswer = 77;  // what the host procedure answers WM_GETTEXTLENGTH

// The recording keeps each argument as a 32-bit word, so pointers are compared in that form. The
// cast compiles only where a pointer fits in 32 bits.
uint32_t Word(const void* pointer) { return reinterpret_cast<uint32_t>(pointer); }

// What the host window's own procedure saw.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  size_t destroyCallsThen;  // wkeDestroyWebView calls recorded when the message arrived
};
// Shared by the tests that use this window class. SetUp and MakeHost both clear it, so a test
// starts without the messages that window creation sends.
std::vector<Seen> seen;

// Logs each message before answering it. The two fixed answers differ from default processing,
// which gives 0 for kProbe and the caption length 4 for WM_GETTEXTLENGTH, so a result alone shows
// whether this procedure was reached.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The count of destroyed views is taken on arrival, which lets a test tell whether the view was
  // still alive when this procedure got the message.
  seen.push_back({message, wParam, lParam, CallsTo("wkeDestroyWebView").size()});
  if (message == kProbe) return kProbeAnswer;
  if (message == WM_GETTEXTLENGTH) return kTextLengthAnswer;
  return DefWindowProcW(window, message, wParam, lParam);
}

bool SawMessage(UINT message) {
  for (const Seen& s : seen)
    if (s.message == message) return true;
  return false;
}

// Counts calls to one system row while it is in scope, passing each on.
class CallCounter {
 public:
  // Static because the replacements are plain function pointers with no object to count in. A new
  // counter starts both at zero.
  static inline int setWindowLongCalls = 0;
  static inline int removePropCalls = 0;

  CallCounter()
      : setWindowLong_(engine::Row::SetWindowLongW, reinterpret_cast<void*>(CountSetWindowLong)),
        removeProp_(engine::Row::RemovePropA, reinterpret_cast<void*>(CountRemoveProp)) {
    setWindowLongCalls = removePropCalls = 0;
  }

 private:
  static LONG WINAPI CountSetWindowLong(HWND window, int index, LONG value) {
    ++setWindowLongCalls;
    // Calls the system function by name instead of through the row it stands in for, so the window
    // really changes and the call does not come back here.
    return SetWindowLongW(window, index, value);
  }
  static HANDLE WINAPI CountRemoveProp(HWND window, LPCSTR name) {
    ++removePropCalls;
    return RemovePropA(window, name);
  }

  RowReplacement setWindowLong_;
  RowReplacement removeProp_;
};

// Two unattached views and one host window per test. The views are members, so they outlive
// TearDown: a view still attached there sees its window destroyed first and lets go of the engine
// view on WM_DESTROY.
class Attachment : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    seen.clear();
    // With 1 scripted, Create finds the engine already initialized and adds no wkeInitialize to
    // the recorded calls. The view handle must be nonzero, since Create treats 0 as failure.
    recordingScriptResult("wkeIsInitialize", 1);
    recordingScriptResult("wkeCreateWebView", kView);
  }

  void TearDown() override {
    // Several tests destroy the window themselves and leave the old handle in host, hence the
    // IsWindow check besides the null check.
    if (host && IsWindow(host)) DestroyWindow(host);
  }

  // Replaces host without destroying the window it held, so a test that calls this in a loop has
  // to destroy the earlier window first. The window starts hidden.
  HWND MakeHost(int width = 300, int height = 200, DWORD exStyle = 0) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"RecordingHost";
    // From the second call on this fails because the class already exists. The result is ignored,
    // as the earlier registration has the same procedure and serves the new window too.
    RegisterClassW(&windowClass);
    // A WS_POPUP window without a border has a client area equal to its full size, so a width and
    // height of 300 and 200 are also what wkeResize should report.
    host = CreateWindowExW(exStyle, L"RecordingHost", L"host", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                           windowClass.hInstance, nullptr);
    EXPECT_NE(host, nullptr);
    seen.clear();
    return host;
  }

  // Read with the W function, which returns the plain address for a procedure set through
  // SetWindowLongW. That makes it comparable with Own and HostProcedure.
  LONG Procedure() const { return GetWindowLongW(host, GWL_WNDPROC); }
  static LONG Own() { return reinterpret_cast<LONG>(&view::ViewWindowProc); }
  static LONG HostProcedure() { return reinterpret_cast<LONG>(&HostProc); }

  // The names of the calls recorded from `from` on.
  static std::vector<std::string> NamesFrom(int from = 0) {
    std::vector<std::string> names;
    for (int i = from; i < recordingCallCount(); ++i) names.push_back(recordingCall(i)->name);
    return names;
  }

  HWND host = nullptr;
  view::BrowserView first;
  view::BrowserView second;
};

// The list is exact, so an added, missing or reordered engine call fails the test. The indexes
// used further down are positions in this list.
TEST_F(Attachment, CreateTellsTheEngineInOrderAndSubclassesTheWindow) {
  MakeHost(300, 200);
  ASSERT_TRUE(first.Create(host, false));

  EXPECT_EQ(NamesFrom(), (std::vector<std::string>{"wkeIsInitialize", "wkeCreateWebView", "wkeSetUserKeyValue",
                                                   "wkeSetHandle", "wkeGetUserKeyValue", "wkeOnPaintUpdated",
                                                   "wkeSetUserKeyValue", "wkeSetTransparent", "wkeSetUserKeyValue",
                                                   "wkeResize"}));
  // Asserted, not just expected, because the checks below dereference calls 2 to 9.
  ASSERT_EQ(recordingCallCount(), 10);
  auto call = [](int index) { return recordingCall(index); };
  // The keys are handed over as the static texts' own addresses.
  EXPECT_EQ(call(2)->words[1], Word(view::kHostWindowKey));
  EXPECT_STREQ(call(2)->texts[1], "qmhWnd");
  EXPECT_EQ(call(2)->words[2], Word(host));
  EXPECT_EQ((std::vector<uint32_t>{call(3)->words[0], call(3)->words[1]}), (std::vector<uint32_t>{kView, Word(host)}));
  // Create reads the key before registering, to find an older stub it has to free. Nothing is
  // stored under it here, so no withdrawal appears between this read and the registration.
  EXPECT_STREQ(call(4)->texts[1], "qmOnPaintUpdate");
  // The paint stub is registered with the host window as its user data, then stored.
  uint32_t stub = call(5)->words[1];
  EXPECT_NE(stub, 0u);
  EXPECT_EQ(call(5)->words[2], Word(host));
  EXPECT_STREQ(call(6)->texts[1], "qmOnPaintUpdate");
  EXPECT_EQ(call(6)->words[2], stub);
  EXPECT_EQ((std::vector<uint32_t>{call(7)->words[0], call(7)->words[1]}), (std::vector<uint32_t>{kView, 0}));
  EXPECT_STREQ(call(8)->texts[1], "qmOldPorc");
  // The procedure that was in place before is kept under this key. Messages are forwarded to it,
  // and Destroy puts it back.
  EXPECT_EQ(call(8)->words[2], static_cast<uint32_t>(HostProcedure()));
  EXPECT_EQ((std::vector<uint32_t>{call(9)->words[0], call(9)->words[1], call(9)->words[2]}),
            (std::vector<uint32_t>{kView, 300, 200}));

  EXPECT_EQ(first.GetWebView(), reinterpret_cast<wkeWebView>(kView));
  EXPECT_EQ(Procedure(), Own());
  // The window property holds the object's address, which is how the static window procedure finds
  // the view a message belongs to.
  EXPECT_EQ(GetPropA(host, "wkeEThis"), &first);
}

// The message enters through ViewWindowProc, which passes it to the saved procedure. An answer of
// 42 can only come from HostProc, because default processing returns 0 for an application message.
TEST_F(Attachment, MessagesReachThePreviousProcedureUnchanged) {
  MakeHost();
  ASSERT_TRUE(first.Create(host, false));
  EXPECT_EQ(SendMessageW(host, kProbe, 5, 6), kProbeAnswer);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().message, kProbe);
  EXPECT_EQ(seen.back().wParam, 5u);
  EXPECT_EQ(seen.back().lParam, 6);
}

TEST_F(Attachment, PaintStubInvalidatesTheReportedRectangleOfTheHostWindow) {
  MakeHost(300, 200);
  ASSERT_TRUE(first.Create(host, false));
  ShowWindow(host, SW_SHOWNOACTIVATE);  // a hidden window has nothing to invalidate
  // Showing the window marks it all for painting. Clearing that leaves the stub's rectangle as the
  // only thing GetUpdateRect can report.
  ValidateRect(host, nullptr);
  // Position and size have to become edges: left 10 plus width 100 gives right 110, and top 20
  // plus height 50 gives bottom 70. The view and the user data precede these five words, which
  // makes seven.
  const uint32_t update[] = {0x7D0, 10, 20, 100, 50};  // hdc, x, y, width, height
  // Starts at -1 so that a value left unwritten cannot pass for a balanced stack.
  int imbalance = -1;
  recordingInvokeCallback("wkeOnPaintUpdated", update, 5, &imbalance);
  EXPECT_EQ(imbalance, 0) << "the stub and the handler pop exactly the engine's seven words";
  RECT dirty{};
  ASSERT_TRUE(GetUpdateRect(host, &dirty, FALSE));
  EXPECT_EQ((std::vector<LONG>{dirty.left, dirty.top, dirty.right, dirty.bottom}),
            (std::vector<LONG>{10, 20, 110, 70}));
}

// The expected lists show the order inside Create: the engine is initialized before the object and
// the window are checked, and a view is requested only when both are acceptable.
TEST_F(Attachment, CreateFailsWithoutTouchingWindowOrObjectButStillInitializesTheEngine) {
  struct Case {
    const char* name;
    void (*prepare)(view::BrowserView& object);
    bool realWindow;
    std::vector<std::string> calls;  // wkeIsInitialize reports false, so wkeInitialize follows
  } cases[] = {
      {"object already owns a view", [](view::BrowserView& object) { object.SetView(reinterpret_cast<wkeWebView>(kOtherView)); },
       true, {"wkeIsInitialize", "wkeInitialize"}},
      {"not a window", [](view::BrowserView&) {}, false, {"wkeIsInitialize", "wkeInitialize"}},
      {"engine makes no view", [](view::BrowserView&) { recordingScriptResult("wkeCreateWebView", 0); }, true,
       {"wkeIsInitialize", "wkeInitialize", "wkeCreateWebView"}},
  };
  MakeHost();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recordingReset();
    recordingScriptResult("wkeIsInitialize", 0);
    recordingScriptResult("wkeCreateWebView", kView);
    view::BrowserView object;
    // Runs after the default results are scripted, so the last case can replace the view handle
    // with 0.
    c.prepare(object);
    wkeWebView before = object.GetWebView();
    EXPECT_FALSE(object.Create(c.realWindow ? host : reinterpret_cast<HWND>(0x1234), false));
    EXPECT_EQ(NamesFrom(), c.calls);
    // The handle is the bound kOtherView in the first case and null in the other two. A failed
    // Create must leave either one as it was.
    EXPECT_EQ(object.GetWebView(), before);
    EXPECT_EQ(Procedure(), HostProcedure());
    EXPECT_EQ(GetPropA(host, "wkeEThis"), nullptr);
    // Initializing the engine installs the tab hook even when Create then fails, so each case
    // takes it out before the next one initializes again.
    engine::RemoveTabHook();
  }
}

// The middle case is the telling one: an opaque view on an already layered window leaves the style
// set, while the engine is still told 0 for transparency.
TEST_F(Attachment, TransparentViewMakesTheWindowLayeredAndAnOpaqueOneNeverClearsIt) {
  const struct {
    bool transparent;
    DWORD exStyle;
    bool layeredAfter;
  } cases[] = {
      {true, 0, true},
      {false, WS_EX_LAYERED, true},
      {false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("transparent ") + (c.transparent ? "true" : "false") + ", layered before " +
                 (c.exStyle ? "yes" : "no"));
    MakeHost(300, 200, c.exStyle);
    view::BrowserView object;
    ASSERT_TRUE(object.Create(host, c.transparent));
    auto transparency = CallsTo("wkeSetTransparent");
    ASSERT_EQ(transparency.size(), 1u);
    EXPECT_EQ(transparency[0]->words[1], c.transparent ? 1u : 0u);
    EXPECT_EQ((GetWindowLongW(host, GWL_EXSTYLE) & WS_EX_LAYERED) != 0, c.layeredAfter);
    object.Destroy();
    DestroyWindow(host);
    // Empties the recording so the next case again counts exactly one wkeSetTransparent, then
    // repeats the scripting that SetUp did for the first case.
    recordingReset();
    recordingScriptResult("wkeIsInitialize", 1);
    recordingScriptResult("wkeCreateWebView", kView);
  }
}

// The index of the first recorded engine call to `function` from `from` on,
// with its second word `word` when one is given; -1 when there is none.
int IndexOf(const char* function, int from = 0, const uint32_t* word = nullptr) {
  for (int i = from; i < recordingCallCount(); ++i) {
    const RecordingCall* call = recordingCall(i);
    if (std::string(call->name) == function && (!word || call->words[1] == *word)) return i;
  }
  return -1;
}

// The window's extended style changes only after the engine view is told it
// is transparent.
TEST_F(Attachment, CreateMakesTheViewTransparentBeforeItChangesTheWindowStyle) {
  MakeHost();
  systemCalls.clear();
  Spy<engine::Row::SetWindowLongW, decltype(api::SetWindowLongW)> spy;
  view::BrowserView object;
  ASSERT_TRUE(object.Create(host, true));
  int transparent = IndexOf("wkeSetTransparent");
  ASSERT_GE(transparent, 0);
  int styleChanges = 0;
  for (const SystemCall& call : SystemCallsTo("SetWindowLongW")) {
    if (call.words[1] != static_cast<uint32_t>(GWL_EXSTYLE)) continue;
    ++styleChanges;
    EXPECT_GT(call.engineCallsBefore, transparent) << "the style changed before wkeSetTransparent";
  }
  EXPECT_EQ(styleChanges, 1);
  object.Destroy();
}

void __stdcall IgnoreAlert(wkeWebView, void*, wkeString) {}

// Destroy puts the window's procedure back and removes the property before
// any registration is withdrawn.
TEST_F(Attachment, DestroyRestoresTheWindowBeforeItReleasesTheHandlers) {
  MakeHost();
  view::BrowserView object;
  ASSERT_TRUE(object.Create(host, false));
  object.SetOnAlertBox(IgnoreAlert);
  systemCalls.clear();
  Spy<engine::Row::SetWindowLongW, decltype(api::SetWindowLongW)> setWindowLong;
  Spy<engine::Row::RemovePropA, decltype(api::RemovePropA)> removeProp;
  int from = recordingCallCount();
  object.Destroy();
  const uint32_t none = 0;
  int firstWithdrawal = IndexOf("wkeOnAlertBox", from, &none);
  ASSERT_GE(firstWithdrawal, 0);
  EXPECT_LT(firstWithdrawal, IndexOf("wkeOnPaintUpdated", from, &none)) << "the release order";
  auto restored = SystemCallsTo("SetWindowLongW");
  auto removed = SystemCallsTo("RemovePropA");
  ASSERT_EQ(restored.size(), 1u);
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(restored[0].words[1], static_cast<uint32_t>(GWL_WNDPROC));
  EXPECT_LE(restored[0].engineCallsBefore, firstWithdrawal);
  EXPECT_LE(removed[0].engineCallsBefore, firstWithdrawal);
  EXPECT_EQ(Procedure(), HostProcedure());
}

// The empty window is included on purpose: a client area of 0 by 0 must still produce one
// wkeResize, with both sizes zero, and must not make Create fail.
TEST_F(Attachment, ViewTakesTheClientSizeOfTheMoment) {
  const struct {
    int width, height;
  } sizes[] = {{0, 0}, {1, 1}, {640, 480}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    MakeHost(size.width, size.height);
    view::BrowserView object;
    ASSERT_TRUE(object.Create(host, false));
    auto resizes = CallsTo("wkeResize");
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{resizes[0]->words[1], resizes[0]->words[2]}),
              (std::vector<uint32_t>{uint32_t(size.width), uint32_t(size.height)}));
    object.Destroy();
    DestroyWindow(host);
    recordingReset();
    recordingScriptResult("wkeIsInitialize", 1);
    recordingScriptResult("wkeCreateWebView", kView);
  }
}

// Frees what HeapFree is given, and remembers it.
std::vector<void*> freedBlocks;
BOOL WINAPI RememberHeapFree(HANDLE heap, DWORD flags, LPVOID block) {
  freedBlocks.push_back(block);
  return HeapFree(heap, flags, block);
}

TEST_F(Attachment, DestroyRestoresTheWindowReleasesThePaintStubAndDestroysTheView) {
  MakeHost();
  ASSERT_TRUE(first.Create(host, false));
  // The stub's address is read from the registration made by Create, because after Destroy the key
  // no longer holds it.
  void* stub = reinterpret_cast<void*>(CallsTo("wkeOnPaintUpdated").at(0)->words[1]);
  // A heap block stored under this key belongs to the view from then on, and Destroy has to
  // release it. The test therefore does not free it itself.
  void* maxRect = HeapAlloc(GetProcessHeap(), 0, 16);
  first.SetUserKeyValue("qmMaxRect", maxRect);
  int from = recordingCallCount();
  freedBlocks.clear();
  {
    RowReplacement heapFree(engine::Row::HeapFree, reinterpret_cast<void*>(RememberHeapFree));
    first.Destroy();
  }
  // Exactly one block goes through HeapFree. The paint stub is not among them, since it comes from
  // VirtualAlloc and is released through VirtualFree.
  EXPECT_EQ(freedBlocks, std::vector<void*>{maxRect});

  // Key reads aside, the engine hears: the paint registration withdrawn, its key
  // cleared, the window detached, the view destroyed.
  std::vector<std::string> told;
  for (int i = from; i < recordingCallCount(); ++i) {
    const RecordingCall* call = recordingCall(i);
    EXPECT_EQ(call->words[0], kView);
    if (std::string(call->name) != "wkeGetUserKeyValue") told.push_back(call->name);
  }
  EXPECT_EQ(told, (std::vector<std::string>{"wkeOnPaintUpdated", "wkeSetUserKeyValue", "wkeSetHandle",
                                            "wkeDestroyWebView"}));
  // Create made calls of the same names earlier, so the last one of each is the one that Destroy
  // made.
  const RecordingCall* withdrawn = CallsTo("wkeOnPaintUpdated").back();
  EXPECT_EQ((std::vector<uint32_t>{withdrawn->words[1], withdrawn->words[2]}), (std::vector<uint32_t>{0, 0}));
  const RecordingCall* cleared = CallsTo("wkeSetUserKeyValue").back();
  EXPECT_STREQ(cleared->texts[1], "qmOnPaintUpdate");
  EXPECT_EQ(cleared->words[2], 0u);
  EXPECT_EQ(CallsTo("wkeSetHandle").back()->words[1], 0u);
  MEMORY_BASIC_INFORMATION memory{};
  // MEM_FREE means the address range was released altogether. Memory that was only decommitted
  // would still be reported as reserved.
  ASSERT_NE(VirtualQuery(stub, &memory, sizeof memory), 0u);
  EXPECT_EQ(memory.State, static_cast<DWORD>(MEM_FREE)) << "the paint stub is freed";

  EXPECT_EQ(first.GetWebView(), nullptr);
  EXPECT_EQ(Procedure(), HostProcedure());
  EXPECT_EQ(GetPropA(host, "wkeEThis"), nullptr);
  seen.clear();
  EXPECT_EQ(SendMessageW(host, kProbe, 0, 0), kProbeAnswer);
  EXPECT_TRUE(SawMessage(kProbe));

  int afterFirst = recordingCallCount();
  first.Destroy();
  EXPECT_EQ(recordingCallCount(), afterFirst) << "a second Destroy does nothing";
}

// HostProc logs WM_DESTROY with zero views destroyed, yet one is destroyed by the time
// DestroyWindow returns, so the view goes after the forwarding. WM_NCDESTROY comes later still,
// and seeing it shows that the window's own procedure keeps getting messages once the view has
// gone.
TEST_F(Attachment, WindowDestroyedWhileAttachedTakesTheViewWithItAfterItsOwnProcedure) {
  MakeHost();
  ASSERT_TRUE(first.Create(host, false));
  DestroyWindow(host);
  auto destroyed = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.message == WM_DESTROY; });
  ASSERT_NE(destroyed, seen.end());
  EXPECT_EQ(destroyed->destroyCallsThen, 0u) << "the window's own procedure handles WM_DESTROY first";
  EXPECT_EQ(CallsTo("wkeDestroyWebView").size(), 1u);
  EXPECT_EQ(first.GetWebView(), nullptr);
  EXPECT_TRUE(SawMessage(WM_NCDESTROY));
}

// Swallows WM_DESTROY, so the window goes without telling the view.
WNDPROC swallowedFrom = nullptr;
LRESULT CALLBACK SwallowDestroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) return 0;
  return CallWindowProcW(swallowedFrom, window, message, wParam, lParam);
}

TEST_F(Attachment, DestroyAfterTheWindowIsGoneStillDestroysTheViewAndTouchesNoWindow) {
  MakeHost();
  ASSERT_TRUE(first.Create(host, false));
  // Installed on top of ViewWindowProc, whose address is returned here and receives every message
  // except WM_DESTROY.
  swallowedFrom = reinterpret_cast<WNDPROC>(SetWindowLongW(host, GWL_WNDPROC, reinterpret_cast<LONG>(SwallowDestroy)));
  DestroyWindow(host);
  ASSERT_FALSE(IsWindow(host));
  // The precondition for the rest: the window has gone, but the object still holds its engine view
  // and the stale window handle stored with it.
  ASSERT_NE(first.GetWebView(), nullptr);

  CallCounter counter;
  first.Destroy();
  EXPECT_EQ(CallCounter::setWindowLongCalls, 0);
  EXPECT_EQ(CallCounter::removePropCalls, 0);
  EXPECT_EQ(CallsTo("wkeDestroyWebView").size(), 1u);
  EXPECT_EQ(first.GetWebView(), nullptr);
}

// A view bound with SetView has no host window stored under its keys, so Destroy has nothing to
// detach. It still destroys the engine view, although the object did not create it.
TEST_F(Attachment, BoundViewIsDestroyedWithoutTouchingAnyWindow) {
  first.SetView(reinterpret_cast<wkeWebView>(kOtherView));
  EXPECT_EQ(recordingCallCount(), 0) << "SetView only stores the handle";
  CallCounter counter;
  first.Destroy();
  EXPECT_EQ(CallCounter::setWindowLongCalls, 0);
  EXPECT_EQ(CallCounter::removePropCalls, 0);
  ASSERT_EQ(CallsTo("wkeDestroyWebView").size(), 1u);
  EXPECT_EQ(CallsTo("wkeDestroyWebView")[0]->words[0], kOtherView);
  EXPECT_EQ(first.GetWebView(), nullptr);
}

TEST_F(Attachment, WindowWithoutTheOwnerPropertyGetsTheAnsiDefaultProcedure) {
  MakeHost();
  ASSERT_EQ(GetPropA(host, "wkeEThis"), nullptr);
  const UINT messages[] = {WM_GETTEXTLENGTH, kProbe};
  for (UINT message : messages) {
    SCOPED_TRACE(message);
    // Both sides are called directly, so neither passes through HostProc. For kProbe both give 0,
    // and for WM_GETTEXTLENGTH both give the caption length.
    EXPECT_EQ(view::ViewWindowProc(host, message, 0, 0), DefWindowProcA(host, message, 0, 0));
  }
  EXPECT_EQ(view::ViewWindowProc(host, WM_GETTEXTLENGTH, 0, 0), 4) << "the caption \"host\", not the host procedure";
  EXPECT_TRUE(seen.empty()) << "the window's own procedure is not consulted";
}

TEST_F(Attachment, MessageForAViewWithoutAPreviousProcedureGetsDefaultProcessing) {
  MakeHost();
  first.SetView(reinterpret_cast<wkeWebView>(kOtherView));  // bound: no keys at all
  EXPECT_EQ(first.HandleMessage(host, WM_GETTEXTLENGTH, 0, 0), DefWindowProcA(host, WM_GETTEXTLENGTH, 0, 0));
  EXPECT_EQ(first.HandleMessage(host, kProbe, 0, 0), 0);
  EXPECT_TRUE(seen.empty()) << "no procedure is called through an empty address";
  // Unbinds the made-up handle, so the object holds no view when the fixture is taken down.
  first.SetView(nullptr);
}

// Stands in for VirtualAlloc and reports failure, which leaves the paint stub without memory.
LPVOID WINAPI NoExecutableMemory(LPVOID, SIZE_T, DWORD, DWORD) { return nullptr; }

std::vector<void*> freedStubs;
BOOL WINAPI RememberVirtualFree(LPVOID address, SIZE_T size, DWORD type) {
  freedStubs.push_back(address);
  return VirtualFree(address, size, type);
}

// Going by the cases, a new stub takes over in a single registration. Without memory an older stub
// is withdrawn by registering 0, and with no older stub the engine hears nothing about painting.
TEST_F(Attachment, CreateFreesAnOlderPaintStubAndRegistersNoneItCannotMake) {
  const struct {
    const char* name;
    bool olderStub;
    bool memory;
    bool registered;  // a new stub registered and stored
  } cases[] = {
      {"older stub replaced", true, true, true},
      {"no memory, no older stub", false, false, false},
      {"no memory, older stub withdrawn", true, false, false},
  };
  MakeHost();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recordingReset();
    recordingScriptResult("wkeIsInitialize", 1);
    recordingScriptResult("wkeCreateWebView", kView);
    // Made while VirtualAlloc still works, before the replacement below. Its target and user value
    // are never used, because the stub is only stored and freed.
    void* older = c.olderStub ? engine::MakeCallbackStub(0x1000, 7) : nullptr;
    // Stored under kView before Create runs. The scripted wkeCreateWebView hands out that same
    // handle, so Create finds the key already filled.
    api::wkeSetUserKeyValue(reinterpret_cast<wkeWebView>(kView), "qmOnPaintUpdate", older);
    {
      view::BrowserView object;
      freedStubs.clear();
      {
        // When memory is to be available, the row is replaced by its own current address, which
        // changes nothing and keeps one path for all cases.
        RowReplacement noMemory(engine::Row::VirtualAlloc,
                                c.memory ? engine::engineApi[int(engine::Row::VirtualAlloc)].address
                                         : reinterpret_cast<void*>(NoExecutableMemory));
        RowReplacement rememberFree(engine::Row::VirtualFree, reinterpret_cast<void*>(RememberVirtualFree));
        ASSERT_TRUE(object.Create(host, false)) << "a missing paint stub does not fail Create";
      }
      EXPECT_EQ(freedStubs, older ? std::vector<void*>{older} : std::vector<void*>{});
      auto registrations = CallsTo("wkeOnPaintUpdated");
      void* stored = api::wkeGetUserKeyValue(reinterpret_cast<wkeWebView>(kView), "qmOnPaintUpdate");
      if (c.registered) {
        ASSERT_EQ(registrations.size(), 1u);
        EXPECT_NE(registrations[0]->words[1], 0u);
        EXPECT_EQ(Word(stored), registrations[0]->words[1]);
      } else {
        for (const RecordingCall* call : registrations) EXPECT_EQ(call->words[1], 0u) << "only a withdrawal";
        EXPECT_EQ(registrations.size(), c.olderStub ? 1u : 0u);
        EXPECT_EQ(stored, nullptr) << "the key never names a freed stub";
      }
      object.Destroy();
    }
  }
}

TEST_F(Attachment, SecondObjectOnASubclassedWindowLeavesTheWindowToTheFirst) {
  MakeHost();
  ASSERT_TRUE(first.Create(host, false));
  // A different handle keeps the second view's keys apart from those of the first.
  recordingScriptResult("wkeCreateWebView", kOtherView);
  int from = recordingCallCount();
  ASSERT_TRUE(second.Create(host, false));
  for (int i = from; i < recordingCallCount(); ++i) {
    const RecordingCall* call = recordingCall(i);
    if (std::string(call->name) == "wkeSetUserKeyValue") {
      // The window's current procedure is already ViewWindowProc. Saving that as the previous one
      // would make the view forward messages to itself.
      EXPECT_STRNE(call->texts[1], "qmOldPorc");
    }
  }
  EXPECT_EQ(Procedure(), Own());
  EXPECT_EQ(GetPropA(host, "wkeEThis"), &first);

  {
    CallCounter counter;
    second.Destroy();
    EXPECT_EQ(CallCounter::setWindowLongCalls, 0) << "no procedure is put back, least of all an empty one";
    EXPECT_EQ(CallCounter::removePropCalls, 0);
  }
  EXPECT_EQ(second.GetWebView(), nullptr);
  EXPECT_EQ(Procedure(), Own());
  EXPECT_EQ(GetPropA(host, "wkeEThis"), &first);
  seen.clear();
  EXPECT_EQ(SendMessageW(host, kProbe, 0, 0), kProbeAnswer) << "messages still travel through the first object";

  // The first object still owns the subclassing, so only its Destroy puts the host procedure back
  // and removes the property.
  first.Destroy();
  EXPECT_EQ(Procedure(), HostProcedure());
  EXPECT_EQ(GetPropA(host, "wkeEThis"), nullptr);
}

// The copy is a separate object holding the same handle, so a call made through it reaches the
// engine with kView.
TEST_F(Attachment, CopySharesTheEngineView) {
  first.SetView(reinterpret_cast<wkeWebView>(kView));
  std::unique_ptr<view::BrowserView> copy = first.Copy();
  ASSERT_NE(copy.get(), &first);
  EXPECT_EQ(copy->GetWebView(), first.GetWebView());
  copy->Reload();
  ASSERT_EQ(CallsTo("wkeReload").size(), 1u);
  EXPECT_EQ(CallsTo("wkeReload")[0]->words[0], kView);
}

}  // namespace
