// The message bridge on a real host window, seen from the engine's side and
// from the window's own procedure: which engine call each message becomes and
// with which words, what the bridge answers itself, what goes on to the
// previous procedure, and which system calls it makes on the way.
#include <windows.h>

#include <string>
#include <vector>

#include "recording_support.h"
#include "system_spy.h"
#include "tests/support/test_window.h"
#include "view/browser_view.h"

namespace {

// Scripted as the result of wkeCreateWebView, so it is the view word expected in the engine calls
// that follow.
constexpr uint32_t kView = 0x5C0000;
// Differs from 0, 1 and HTTOP, the answers the bridge gives itself in these tests, so the result
// alone tells who answered.
constexpr LRESULT kHostAnswer = 0x1234;  // what the host procedure answers while a test listens
// The offset from the screen's origin is not zero, so a forgotten conversion from screen to client
// coordinates shows up. The expected points and copies take the client area to start there and to
// fill the whole 300 by 200.
constexpr int kLeft = 100, kTop = 50, kWidth = 300, kHeight = 200;  // the host window, on the screen

uint32_t Word(const void* pointer) { return reinterpret_cast<uint32_t>(pointer); }
// Negative coordinates wrap to their two's complement word: -5 becomes 0xFFFFFFFB.
uint32_t Word(int value) { return static_cast<uint32_t>(value); }

// What the host window's own procedure saw while a test listened.
struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  // The number of engine calls recorded when the message arrived, which places it among them: a
  // call at an index below this number had already been made.
  int engineCallsBefore;
};
std::vector<Seen> seen;
// Off outside a send, so messages from creating and destroying the window get default processing
// and stay out of seen.
bool listening = false;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!listening) return DefWindowProcW(window, message, wParam, lParam);
  seen.push_back({message, wParam, lParam, recordingCallCount()});
  return kHostAnswer;
}

// A call the engine was told: its name and all its words, the view first.
struct Told {
  std::string name;
  std::vector<uint32_t> words;
  // Compares the name and the words, so whole lists of calls can be checked with one EXPECT_EQ.
  bool operator==(const Told&) const = default;
};

// GoogleTest finds this by argument lookup and uses it to show a call readably when a comparison
// fails.
void PrintTo(const Told& told, std::ostream* out) {
  *out << told.name << "(";
  for (uint32_t word : told.words) *out << std::hex << "0x" << word << " ";
  *out << ")";
}

// Puts a view object on a real host window whose own procedure is HostProc. A test sends one
// message at a time through Send, then reads the engine calls, the system calls and what reached
// HostProc.
class Bridge : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    // Both results must be scripted before Create asks for them: an engine that is ready, and the
    // handle of the new view.
    recordingScriptResult("wkeIsInitialize", 1);
    recordingScriptResult("wkeCreateWebView", kView);
    host = MakeTestWindow(L"BridgeHost", HostProc, kLeft, kTop, kWidth, kHeight);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(object.Create(host, false));
  }

  void TearDown() override {
    listening = false;
    // The view goes while its window still exists. After the WM_DESTROY test this is a second
    // destruction, so Destroy has to accept an object that has no view left.
    object.Destroy();
    DestroyWindow(host);
  }

  // Sends one message to the host window, which runs the bridge, and listens.
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) {
    // EngineTold and IndexOf start from this index, which leaves out calls made by the set-up or
    // by an earlier Send.
    mark = recordingCallCount();
    seen.clear();
    systemCalls.clear();
    listening = true;
    // The window belongs to this thread, so SendMessageW runs its procedure directly and the
    // records are complete when it returns.
    LRESULT result = SendMessageW(host, message, wParam, lParam);
    listening = false;
    return result;
  }

  // The engine calls of the last Send, user-key reads aside.
  std::vector<Told> EngineTold() const {
    std::vector<Told> told;
    for (int i = mark; i < recordingCallCount(); ++i) {
      const RecordingCall* call = recordingCall(i);
      // The bridge's key lookups tell the engine nothing new, so the expected lists need not name
      // them.
      if (std::string(call->name) == "wkeGetUserKeyValue") continue;
      told.push_back({call->name, std::vector<uint32_t>(call->words, call->words + call->wordCount)});
    }
    return told;
  }

  // The index, among all recorded calls, of the last Send's first call to `function`.
  int IndexOf(const char* function) const {
    for (int i = mark; i < recordingCallCount(); ++i)
      if (std::string(recordingCall(i)->name) == function) return i;
    // A missing call gives -1. An at-most comparison against it then fails, as it should, but a
    // greater-than comparison passes, so there the call's presence needs a check of its own.
    return -1;
  }

  // Also fails when the host procedure saw a second message, because exactly one is allowed.
  bool PassedOnUnchanged(UINT message, WPARAM wParam, LPARAM lParam) const {
    return seen.size() == 1 && seen[0].message == message && seen[0].wParam == wParam && seen[0].lParam == lParam;
  }

  HWND host = nullptr;
  view::BrowserView object;
  int mark = 0;
};

// No key held, no button down: the key state that WM_CONTEXTMENU's flags are read from.
void ReleaseAllKeys() {
  BYTE keys[256] = {};
  // Sets the key table of this thread, not the physical keyboard, so the state stays until a test
  // changes it again.
  SetKeyboardState(keys);
}

// Focus and capture are answered without touching the window system's; the
// focus is where `focus` says.
struct QuietFocusAndCapture {
  HWND focus = nullptr;
  // Reads focus at each call, so a test can move it between sends. The lambda holds this object's
  // address, so the object must not be copied or moved.
  Spy<engine::Row::GetFocus, decltype(api::GetFocus)> getFocus{[this] { return focus; }};
  Spy<engine::Row::SetFocus, decltype(api::SetFocus)> setFocus{[](HWND) { return HWND(nullptr); }};
  Spy<engine::Row::SetCapture, decltype(api::SetCapture)> setCapture{[](HWND) { return HWND(nullptr); }};
  Spy<engine::Row::ReleaseCapture, decltype(api::ReleaseCapture)> releaseCapture{[] { return TRUE; }};
};

// Sends each message twice, once with the engine handling it and once with the engine declining.
// The engine call must be the same both times; the answer decides whether the message goes on to
// HostProc.
TEST_F(Bridge, InputReachesTheEngineWithItsPointAndFlagsAndWhatItLeavesGoesOn) {
  // Of the high word of a key's lParam, only 0x4000 (repeated) and 0x0100 (extended) are kept:
  // 0xE14D0001 gives 0x4100. Wheel and context menu points arrive in screen coordinates, so x at
  // kLeft + 50 becomes 50. A context menu point with either coordinate at -1 stays as it is, while
  // (-100, 50) becomes (-200, 0).
  const struct {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    Told told;  // the view's word aside
  } cases[] = {
      {"key down", WM_KEYDOWN, 'A', 0x001E0001, {"wkeFireKeyDownEvent", {'A', 0, 0}}},
      {"auto-repeated key", WM_KEYDOWN, 'A', 0x401E0001, {"wkeFireKeyDownEvent", {'A', 0x4000, 0}}},
      {"extended key", WM_KEYDOWN, VK_RIGHT, 0x014D0001, {"wkeFireKeyDownEvent", {VK_RIGHT, 0x0100, 0}}},
      {"auto-repeated extended key", WM_KEYDOWN, VK_RIGHT, 0x414D0001,
       {"wkeFireKeyDownEvent", {VK_RIGHT, 0x4100, 0}}},
      {"key up: transition, previous state, alt and scan bits not passed", WM_KEYUP, VK_RIGHT, LPARAM(0xE14D0001),
       {"wkeFireKeyUpEvent", {VK_RIGHT, 0x4100, 0}}},
      {"character, a UTF-16 unit", WM_CHAR, 0x4E2D, 0x00000001, {"wkeFireKeyPressEvent", {0x4E2D, 0, 0}}},
      {"repeated character", WM_CHAR, 'a', 0x401E0001, {"wkeFireKeyPressEvent", {'a', 0x4000, 0}}},
      {"mouse move left of and above the client area", WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-5, -7),
       {"wkeFireMouseEvent", {WM_MOUSEMOVE, Word(-5), Word(-7), MK_LBUTTON}}},
      {"extra buttons stripped", WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL | MK_XBUTTON1 | MK_XBUTTON2,
       MAKELPARAM(10, 20), {"wkeFireMouseEvent", {WM_LBUTTONDBLCLK, 10, 20, MK_LBUTTON | MK_CONTROL}}},
      {"all five mouse flags, the extremes of a point", WM_RBUTTONDBLCLK, 0x1F, MAKELPARAM(32767, -32768),
       {"wkeFireMouseEvent", {WM_RBUTTONDBLCLK, 32767, Word(-32768), 0x1F}}},
      {"middle double click", WM_MBUTTONDBLCLK, MK_MBUTTON | MK_SHIFT, MAKELPARAM(1, 2),
       {"wkeFireMouseEvent", {WM_MBUTTONDBLCLK, 1, 2, MK_MBUTTON | MK_SHIFT}}},
      {"left button down", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4),
       {"wkeFireMouseEvent", {WM_LBUTTONDOWN, 3, 4, MK_LBUTTON}}},
      {"right button up", WM_RBUTTONUP, 0, MAKELPARAM(5, 6), {"wkeFireMouseEvent", {WM_RBUTTONUP, 5, 6, 0}}},
      {"wheel down, in client coordinates", WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT | MK_XBUTTON1, -120),
       MAKELPARAM(kLeft + 50, kTop + 30), {"wkeFireMouseWheelEvent", {50, 30, Word(-120), MK_SHIFT}}},
      {"wheel up, left of and above the window", WM_MOUSEWHEEL, MAKEWPARAM(0, 240), MAKELPARAM(kLeft - 150, kTop - 60),
       {"wkeFireMouseWheelEvent", {Word(-150), Word(-60), 240, 0}}},
      {"context menu from the keyboard, unconverted", WM_CONTEXTMENU, 0, -1,
       {"wkeFireContextMenuEvent", {Word(-1), Word(-1), 0}}},
      {"context menu with only x at -1, unconverted", WM_CONTEXTMENU, 0, MAKELPARAM(-1, kTop + 50),
       {"wkeFireContextMenuEvent", {Word(-1), Word(kTop + 50), 0}}},
      {"context menu with only y at -1, unconverted", WM_CONTEXTMENU, 0, MAKELPARAM(kLeft + 60, -1),
       {"wkeFireContextMenuEvent", {Word(kLeft + 60), Word(-1), 0}}},
      {"context menu on a monitor left of the primary one", WM_CONTEXTMENU, 0, MAKELPARAM(-100, 50),
       {"wkeFireContextMenuEvent", {Word(-100 - kLeft), Word(50 - kTop), 0}}},
  };
  // The context menu cases expect flags of 0, which a key left down in the table would spoil.
  ReleaseAllKeys();
  // Keeps the button cases from moving the real focus or capturing the real mouse.
  QuietFocusAndCapture quiet;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Told expected = c.told;
    // The table leaves out the view, the first word of each of these calls, and it is put back
    // here.
    expected.words.insert(expected.words.begin(), kView);

    recordingScriptResult(c.told.name.c_str(), 1);
    EXPECT_EQ(Send(c.message, c.wParam, c.lParam), 0) << "handled";
    EXPECT_EQ(EngineTold(), std::vector<Told>{expected});
    EXPECT_TRUE(seen.empty()) << "a message the engine handles goes no further";

    // Only the low byte of a bool result counts: 0x100 is false.
    recordingScriptResult(c.told.name.c_str(), 0x100);
    EXPECT_EQ(Send(c.message, c.wParam, c.lParam), kHostAnswer) << "not handled";
    EXPECT_EQ(EngineTold(), std::vector<Told>{expected});
    EXPECT_TRUE(PassedOnUnchanged(c.message, c.wParam, c.lParam));
    // Several cases share a function, and a script left behind would outlive the case it was meant
    // for.
    recordingUnscript(c.told.name.c_str());
  }
}

// The message carries no button state, so the flags have to come from the thread's key table at
// the moment it is handled.
TEST_F(Bridge, ContextMenuCarriesTheMouseKeysOfTheMomentNotTheWindowHandle) {
  const struct {
    const char* name;
    std::vector<int> keysDown;
    uint32_t flags;
  } cases[] = {
      {"nothing held", {}, 0},
      {"right button", {VK_RBUTTON}, MK_RBUTTON},
      {"control and right button", {VK_CONTROL, VK_RBUTTON}, MK_CONTROL | MK_RBUTTON},
      {"all five", {VK_CONTROL, VK_SHIFT, VK_LBUTTON, VK_MBUTTON, VK_RBUTTON}, 0x1F},
      {"extra buttons and other keys are not mouse flags", {VK_XBUTTON1, VK_XBUTTON2, VK_MENU, 'A'}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BYTE keys[256] = {};
    // The high bit of a table entry means that the key is down.
    for (int key : c.keysDown) keys[key] = 0x80;
    SetKeyboardState(keys);
    // Here wParam is the window's handle, as in a real WM_CONTEXTMENU. Taken for mouse flags, its
    // bits would give wrong results.
    Send(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(host), -1);
    auto told = EngineTold();
    ASSERT_EQ(told.size(), 1u);
    // The words are the view, x, y and the flags.
    EXPECT_EQ(told[0].words.at(3), c.flags);
  }
  // The table belongs to the thread and would otherwise carry the held keys into the next test.
  ReleaseAllKeys();
}

// Covers three outcomes: messages the bridge answers itself, WM_SIZE, which it reports to the
// engine and still passes on, and messages that go on with no engine call at all.
TEST_F(Bridge, MessagesTheBridgeAnswersOrOnlyLooksAt) {
  const struct {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<Told> told;  // the view's word included
    bool passedOn;           // after the engine calls, and unchanged
    // The 1 for WM_ERASEBKGND tells Windows that the background is dealt with, although nothing
    // was drawn. A message passed on must bring back the host's own answer.
    LRESULT result;
  } cases[] = {
      {"erase background: never cleared", WM_ERASEBKGND, 0x0D0C, 0, {}, false, 1},
      {"focus gained", WM_SETFOCUS, 0, 0, {{"wkeSetFocus", {kView}}}, false, 0},
      {"focus lost", WM_KILLFOCUS, 0, 0, {{"wkeKillFocus", {kView}}}, false, 0},
      {"size", WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600),
       {{"wkeResize", {kView, 800, 600}}, {"wkeRepaintIfNeeded", {kView}}}, true, kHostAnswer},
      {"size zero", WM_SIZE, SIZE_MINIMIZED, 0, {{"wkeResize", {kView, 0, 0}}, {"wkeRepaintIfNeeded", {kView}}},
       true, kHostAnswer},
      {"hit test without the resizable frame", WM_NCHITTEST, 0, MAKELPARAM(kLeft + 1, kTop + 1), {}, true,
       kHostAnswer},
      {"system key down", WM_SYSKEYDOWN, VK_MENU, 0x20380001, {}, true, kHostAnswer},
      {"system key up", WM_SYSKEYUP, VK_F4, LPARAM(0xE03E0001), {}, true, kHostAnswer},
      {"system character", WM_SYSCHAR, 'x', 0x20000001, {}, true, kHostAnswer},
      {"extra mouse button", WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON1, XBUTTON1), MAKELPARAM(5, 5), {}, true,
       kHostAnswer},
      {"horizontal wheel", WM_MOUSEHWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(kLeft, kTop), {}, true, kHostAnswer},
      {"composition", WM_IME_COMPOSITION, 0x4E2D, GCS_RESULTSTR, {}, true, kHostAnswer},
      {"end of composition", WM_IME_ENDCOMPOSITION, 0, 0, {}, true, kHostAnswer},
      {"the application's own message", WM_APP + 3, 7, 8, {}, true, kHostAnswer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Send(c.message, c.wParam, c.lParam), c.result);
    EXPECT_EQ(EngineTold(), c.told);
    if (c.passedOn) {
      ASSERT_TRUE(PassedOnUnchanged(c.message, c.wParam, c.lParam));
      // If the count at arrival equals the final count, no engine call was made after the message
      // had been passed on.
      EXPECT_EQ(seen[0].engineCallsBefore, recordingCallCount()) << "passed on after the engine was told";
    } else {
      EXPECT_TRUE(seen.empty());
    }
  }
}

// The engine's side of WM_SETCURSOR: the message alone, with the result preset.
LRESULT resultSeen = -1;
bool answerSetCursor = false;
bool FireWindowsMessage(wkeWebView, HWND, UINT, WPARAM, LPARAM, LRESULT* result) {
  // Keeps what the bridge put there before overwriting it. The 99 would reach the sender if the
  // bridge returned the engine's value.
  resultSeen = *result;
  *result = 99;
  return answerSetCursor;
}

// Each round sends the message twice: first to the recorder, which shows the words, then to
// FireWindowsMessage, which can look through the result pointer and choose the answer.
TEST_F(Bridge, SetCursorAsksTheEngineWithTheMessageAloneAndIgnoresItsResultValue) {
  for (bool handled : {true, false}) {
    SCOPED_TRACE(handled ? "engine sets the cursor" : "engine leaves it");
    Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(host), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    auto told = EngineTold();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].name, "wkeFireWindowsMessage");
    // The last two words are wParam and lParam. They must be 0 although the message itself carried
    // the window and the hit-test code.
    EXPECT_EQ((std::vector<uint32_t>(told[0].words.begin(), told[0].words.begin() + 5)),
              (std::vector<uint32_t>{kView, Word(host), WM_SETCURSOR, 0, 0}));
    EXPECT_NE(told[0].words.at(5), 0u) << "a result to write to";

    // Lives for one round only, so the next round's first send reaches the recorder again.
    RowReplacement engineSide(engine::Row::wkeFireWindowsMessage, reinterpret_cast<void*>(FireWindowsMessage));
    answerSetCursor = handled;
    // Not 0, so the 0 expected below can only have been written by the bridge during this send.
    resultSeen = -1;
    LRESULT result = Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(host), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(resultSeen, 0);
    if (handled) {
      EXPECT_EQ(result, 0) << "not the engine's 99";
      EXPECT_TRUE(seen.empty());
    } else {
      EXPECT_EQ(result, kHostAnswer);
      EXPECT_TRUE(PassedOnUnchanged(WM_SETCURSOR, reinterpret_cast<WPARAM>(host), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    }
  }
}

// Feeds the bridge chosen paint rectangles and checks both the copied area and the exact run of
// system calls. {250, 150, 400, 300} meets the 300 by 200 client area in {250, 150, 300, 200}, so
// the copy is 50 by 50.
TEST_F(Bridge, PaintCopiesWhereThePaintRectangleMeetsTheClientAreaInOneBlit) {
  // Made-up device contexts. They differ so that source and target cannot be swapped unnoticed,
  // and they are safe to use because BitBlt is answered by a spy.
  const uint32_t kPaintDC = 0x7E57, kViewDC = 0xD00D;
  const struct {
    const char* name;
    RECT asked;
    std::vector<int> copy;  // x, y, width, height; none when empty
  } cases[] = {
      {"inside", {10, 20, 110, 70}, {10, 20, 100, 50}},
      {"zero width: the whole client area", {40, 10, 40, 90}, {0, 0, kWidth, kHeight}},
      {"zero height: the whole client area", {0, 10, 300, 10}, {0, 0, kWidth, kHeight}},
      {"empty: the whole client area", {0, 0, 0, 0}, {0, 0, kWidth, kHeight}},
      {"partly outside", {250, 150, 400, 300}, {250, 150, 50, 50}},
      {"reaching left of and above the origin", {-20, -10, 30, 40}, {0, 0, 30, 40}},
      {"outside: nothing copied", {400, 300, 500, 400}, {}},
      {"inverted: nothing copied", {110, 70, 10, 20}, {}},
  };
  recordingScriptResult("wkeGetViewDC", kViewDC);
  const PAINTSTRUCT* begun = nullptr;
  RECT asked{};
  Spy<engine::Row::BeginPaint, decltype(api::BeginPaint)> beginPaint([&](HWND, LPPAINTSTRUCT paint) {
    *paint = PAINTSTRUCT{};
    paint->hdc = reinterpret_cast<HDC>(kPaintDC);
    paint->rcPaint = asked;
    begun = paint;
    return paint->hdc;
  });
  Spy<engine::Row::EndPaint, decltype(api::EndPaint)> endPaint([](HWND, const PAINTSTRUCT*) { return TRUE; });
  Spy<engine::Row::BitBlt, decltype(api::BitBlt)> bitBlt(
      [](HDC, int, int, int, int, HDC, int, int, DWORD) { return TRUE; });
  // These two are given no answer of their own: the expected copies rest on the host's real client
  // area and a real intersection.
  Spy<engine::Row::GetClientRect, decltype(api::GetClientRect)> getClientRect;
  Spy<engine::Row::IntersectRect, decltype(api::IntersectRect)> intersectRect;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    asked = c.asked;
    EXPECT_EQ(Send(WM_PAINT, 0, 0), 0);
    EXPECT_TRUE(seen.empty()) << "the window's own procedure never paints";

    std::vector<Told> told{{"wkeRepaintIfNeeded", {kView}}};
    // With nothing to copy, the view's device context is not even asked for.
    if (!c.copy.empty()) told.push_back({"wkeGetViewDC", {kView}});
    EXPECT_EQ(EngineTold(), told);
    std::vector<std::string> names;
    for (const SystemCall& call : systemCalls) names.push_back(call.name);
    // Zero width or height means the whole client area, without an intersection. The inverted
    // rectangle has neither: it does go to IntersectRect and comes out empty, so nothing is
    // copied.
    bool degenerate = c.asked.left == c.asked.right || c.asked.top == c.asked.bottom;
    std::vector<std::string> expected{"BeginPaint", "GetClientRect"};
    if (!degenerate) expected.push_back("IntersectRect");
    if (!c.copy.empty()) expected.push_back("BitBlt");
    expected.push_back("EndPaint");
    EXPECT_EQ(names, expected) << "nothing but the one copy";
    EXPECT_GT(systemCalls.front().engineCallsBefore, IndexOf("wkeRepaintIfNeeded")) << "the rendering is brought up to date first";
    // Only the address is compared. The structure belongs to the bridge's handling of the message,
    // which is over by now, so begun must not be read through.
    EXPECT_EQ(SystemCallsTo("EndPaint").at(0).words.at(1), Word(begun)) << "the paint that was begun is ended";

    auto blits = SystemCallsTo("BitBlt");
    if (c.copy.empty()) continue;
    ASSERT_EQ(blits.size(), 1u);
    // The same x and y appear for target and source, since the view's picture and the client area
    // share their origin.
    EXPECT_EQ(blits[0].words, (std::vector<uint32_t>{kPaintDC, Word(c.copy[0]), Word(c.copy[1]), Word(c.copy[2]),
                                                     Word(c.copy[3]), kViewDC, Word(c.copy[0]), Word(c.copy[1]),
                                                     SRCCOPY}));
  }
}

// Each message is tried with the engine handling it and declining it, and the system calls must be
// the same. Focus is set only if it is elsewhere; double clicks and moves touch neither focus nor
// capture.
TEST_F(Bridge, ButtonsTakeFocusAndCaptureBeforeTheEngineSeesThemWhateverItAnswers) {
  // A made-up window handle that is only compared with the host's.
  HWND elsewhere = reinterpret_cast<HWND>(0xE15E);
  const struct {
    const char* name;
    UINT message;
    bool focusHere;
    std::vector<std::string> calls;
  } cases[] = {
      {"left down, focus elsewhere", WM_LBUTTONDOWN, false, {"GetFocus", "SetFocus", "SetCapture"}},
      {"left down, focus here", WM_LBUTTONDOWN, true, {"GetFocus", "SetCapture"}},
      {"right down, focus elsewhere", WM_RBUTTONDOWN, false, {"GetFocus", "SetFocus", "SetCapture"}},
      {"middle down, focus here", WM_MBUTTONDOWN, true, {"GetFocus", "SetCapture"}},
      {"left up", WM_LBUTTONUP, false, {"ReleaseCapture"}},
      {"right up", WM_RBUTTONUP, true, {"ReleaseCapture"}},
      {"middle up", WM_MBUTTONUP, false, {"ReleaseCapture"}},
      {"move", WM_MOUSEMOVE, false, {}},
      {"left double click", WM_LBUTTONDBLCLK, false, {}},
      {"right double click", WM_RBUTTONDBLCLK, false, {}},
      {"middle double click", WM_MBUTTONDBLCLK, false, {}},
  };
  QuietFocusAndCapture quiet;
  for (const auto& c : cases) {
    for (uint64_t answer : {1, 0}) {
      SCOPED_TRACE(std::string(c.name) + (answer ? ", handled" : ", not handled"));
      quiet.focus = c.focusHere ? host : elsewhere;
      recordingScriptResult("wkeFireMouseEvent", answer);
      Send(c.message, 0, MAKELPARAM(7, 8));
      std::vector<std::string> names;
      for (const SystemCall& call : systemCalls) {
        names.push_back(call.name);
        // At most the index of the engine call means that the call had not been made yet. Without
        // any mouse event the index is -1 and this fails too.
        EXPECT_LE(call.engineCallsBefore, IndexOf("wkeFireMouseEvent")) << call.name << " after the engine call";
        // GetFocus and ReleaseCapture take no window, so they have no first word to check.
        if (call.name != "GetFocus" && call.name != "ReleaseCapture") {
          EXPECT_EQ(call.words.at(0), Word(host));
        }
      }
      EXPECT_EQ(names, c.calls);
      ASSERT_EQ(EngineTold().size(), 1u);
    }
  }
}

// The caret at (30, 40), 2 wide and 18 high, ends at x 32 and y 58. Both input method windows are
// therefore put at (30, 58), with 30, 40 to 32, 58 as the area to keep clear.
TEST_F(Bridge, InputMethodWindowsGoBelowTheCaretAndKeepClearOfIt) {
  const wkeRect caret{30, 40, 2, 18};
  recordingScriptBytes("wkeGetCaretRect", &caret, sizeof caret);
  // A null context changes nothing in the sequence: the same four calls are made, each with the
  // null handed on.
  for (HIMC context : {reinterpret_cast<HIMC>(0x1C0), HIMC(nullptr)}) {
    SCOPED_TRACE(context ? "with a context" : "without a context: placed all the same");
    CANDIDATEFORM candidate{};
    COMPOSITIONFORM composition{};
    Spy<engine::Row::ImmGetContext, decltype(api::ImmGetContext)> getContext([&](HWND) { return context; });
    Spy<engine::Row::ImmSetCandidateWindow, decltype(api::ImmSetCandidateWindow)> setCandidate(
        [&](HIMC, LPCANDIDATEFORM form) {
          // Copied during the call, because the form belongs to the bridge and may be gone once
          // the message has been handled.
          candidate = *form;
          return TRUE;
        });
    Spy<engine::Row::ImmSetCompositionWindow, decltype(api::ImmSetCompositionWindow)> setComposition(
        [&](HIMC, LPCOMPOSITIONFORM form) {
          composition = *form;
          return TRUE;
        });
    Spy<engine::Row::ImmReleaseContext, decltype(api::ImmReleaseContext)> release([](HWND, HIMC) { return TRUE; });

    EXPECT_EQ(Send(WM_IME_STARTCOMPOSITION, 0, 0), kHostAnswer);
    EXPECT_EQ(EngineTold(), (std::vector<Told>{{"wkeGetCaretRect", {kView}}}));
    // The checks below index the four calls, so another number has to end the test here.
    ASSERT_EQ(systemCalls.size(), 4u);
    const uint32_t word = Word(context);
    EXPECT_EQ(systemCalls[0].name, "ImmGetContext");
    EXPECT_EQ(systemCalls[0].words, std::vector<uint32_t>{Word(host)});
    EXPECT_EQ(systemCalls[1].name, "ImmSetCandidateWindow");
    EXPECT_EQ(systemCalls[1].words.at(0), word);
    EXPECT_EQ(systemCalls[2].name, "ImmSetCompositionWindow");
    EXPECT_EQ(systemCalls[2].words.at(0), word);
    EXPECT_EQ(systemCalls[3].name, "ImmReleaseContext");
    EXPECT_EQ(systemCalls[3].words, (std::vector<uint32_t>{Word(host), word}));

    EXPECT_EQ(candidate.dwIndex, 0u);
    EXPECT_EQ(candidate.dwStyle, static_cast<DWORD>(CFS_EXCLUDE));
    EXPECT_EQ((std::vector<LONG>{candidate.ptCurrentPos.x, candidate.ptCurrentPos.y}), (std::vector<LONG>{30, 58}));
    EXPECT_EQ((std::vector<LONG>{candidate.rcArea.left, candidate.rcArea.top, candidate.rcArea.right,
                                 candidate.rcArea.bottom}),
              (std::vector<LONG>{30, 40, 32, 58}));
    EXPECT_EQ(composition.dwStyle, static_cast<DWORD>(CFS_EXCLUDE));
    EXPECT_EQ((std::vector<LONG>{composition.ptCurrentPos.x, composition.ptCurrentPos.y}),
              (std::vector<LONG>{30, 58}));
    EXPECT_EQ((std::vector<LONG>{composition.rcArea.left, composition.rcArea.top, composition.rcArea.right,
                                 composition.rcArea.bottom}),
              (std::vector<LONG>{30, 40, 32, 58}));
    ASSERT_TRUE(PassedOnUnchanged(WM_IME_STARTCOMPOSITION, 0, 0));
    EXPECT_EQ(seen[0].engineCallsBefore, recordingCallCount()) << "placed first, then passed on";
  }
}

// The flag is read anew for each message, so switching it takes effect at once and without
// recreating the view. The cases share one object and depend on their order: "off again" needs the
// case before it.
TEST_F(Bridge, HitTestingFollowsTheResizableFrameFlagOfTheMoment) {
  // Two pixels below the top edge and halfway along it, far from the corners, so a resizable frame
  // answers HTTOP and not a corner code.
  const LPARAM topBand = MAKELPARAM(kLeft + 150, kTop + 2);
  const struct {
    const char* name;
    void (*set)(view::BrowserView& object);
    bool answered;  // by the frame, HTTOP; else by the previous procedure
  } cases[] = {
      {"never set", [](view::BrowserView&) {}, false},
      {"on", [](view::BrowserView& target) { target.SetResizable(true); }, true},
      {"off again", [](view::BrowserView& target) { target.SetResizable(false); }, false},
      {"any non-zero value", [](view::BrowserView& target) { target.SetUserKeyValue("qmIsZoom", reinterpret_cast<void*>(7)); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(object);
    EXPECT_EQ(Send(WM_NCHITTEST, 0, topBand), c.answered ? HTTOP : kHostAnswer);
    EXPECT_EQ(seen.empty(), c.answered);
  }
}

// The host's procedure must see WM_DESTROY while the view still exists. Afterwards the view is
// gone and the window has its own procedure back.
TEST_F(Bridge, DestroyComesAfterThePreviousProcedureAndItsResultIsReturned) {
  EXPECT_EQ(Send(WM_DESTROY, 0, 0), kHostAnswer);
  ASSERT_TRUE(PassedOnUnchanged(WM_DESTROY, 0, 0));
  int destroyed = IndexOf("wkeDestroyWebView");
  ASSERT_GE(destroyed, 0);
  // When HostProc ran, the number of calls made had not passed the index of wkeDestroyWebView, so
  // the view was still there.
  EXPECT_LE(seen[0].engineCallsBefore, destroyed);
  EXPECT_EQ(object.GetWebView(), nullptr);
  // Read with the wide function, matching the host's wide procedure; the narrow one may return a
  // conversion handle in place of the address.
  EXPECT_EQ(GetWindowLongW(host, GWL_WNDPROC), reinterpret_cast<LONG>(&HostProc));

  int before = recordingCallCount();
  // The bridge's procedure is called by hand because the window no longer leads to it. With no
  // view to be found it must fall back to default processing.
  EXPECT_EQ(view::ViewWindowProc(host, WM_DESTROY, 0, 0), DefWindowProcA(host, WM_DESTROY, 0, 0));
  EXPECT_EQ(recordingCallCount(), before) << "a second WM_DESTROY finds no view";
}

// Calls HandleMessage directly on an object that never had a view. The list includes messages that
// the bridge would otherwise answer or report, to show that the missing view is noticed first.
TEST_F(Bridge, ObjectWithoutAnEngineViewGivesDefaultProcessingAndTellsNoEngine) {
  view::BrowserView empty;
  const UINT messages[] = {WM_KEYDOWN, WM_SETFOCUS, WM_LBUTTONDOWN, WM_NCHITTEST, WM_GETTEXTLENGTH, WM_DESTROY};
  for (UINT message : messages) {
    SCOPED_TRACE(message);
    int before = recordingCallCount();
    // Listening is on so that a message wrongly handed to the host's procedure would be caught in
    // seen.
    listening = true;
    seen.clear();
    EXPECT_EQ(empty.HandleMessage(host, message, 0, MAKELPARAM(kLeft + 1, kTop + 1)),
              DefWindowProcA(host, message, 0, MAKELPARAM(kLeft + 1, kTop + 1)));
    listening = false;
    EXPECT_EQ(recordingCallCount(), before);
    EXPECT_TRUE(seen.empty());
  }
}

}  // namespace
