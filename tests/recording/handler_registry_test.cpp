// The event-handler registry seen from the engine's side: each setter's
// registration function, user key and stub word count, stubs replaced and
// freed, and every registration withdrawn before its stub is freed.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "recording_support.h"
#include "view/browser_view.h"

namespace {

constexpr uint32_t kView = 0x5C0000;
// Differs from the view and from the event words, which start at 0x102, so arguments in the wrong
// order show up.
constexpr uint32_t kUserData = 0x77;

// What the last probe handler received, and which one it was.
std::vector<uint32_t> got;
// Needed besides the words, because two handlers of the same length receive the same ones.
int gotFrom = 0;

// Handlers of 2 to 7 words; each answers with its own number.
uint32_t __stdcall Probe2(uint32_t a, uint32_t b) {
  got = {a, b};
  // The assignment's value is returned, so the number noted and the number answered cannot differ.
  return gotFrom = 2;
}
// A __stdcall function removes its own arguments from the stack, so a stub that pushes the wrong
// number of words leaves the stack off balance. Hence one probe for each length.
uint32_t __stdcall Probe3(uint32_t a, uint32_t b, uint32_t c) {
  got = {a, b, c};
  return gotFrom = 3;
}
uint32_t __stdcall Probe4(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  got = {a, b, c, d};
  return gotFrom = 4;
}
uint32_t __stdcall Probe5(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
  got = {a, b, c, d, e};
  return gotFrom = 5;
}
uint32_t __stdcall Probe6(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f) {
  got = {a, b, c, d, e, f};
  return gotFrom = 6;
}
uint32_t __stdcall Probe7(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g) {
  got = {a, b, c, d, e, f, g};
  return gotFrom = 7;
}
// Another 3-word handler, to tell a replacement from the first.
uint32_t __stdcall Other3(uint32_t a, uint32_t b, uint32_t c) {
  got = {a, b, c};
  return gotFrom = 33;
}

// The index is the word count itself, so it must lie between 0 and 7; 0 and 1 have no probe and
// give null.
const void* ProbeFor(int words) {
  const void* probes[] = {nullptr,
                          nullptr,
                          view::HandlerAddress(Probe2),
                          view::HandlerAddress(Probe3),
                          view::HandlerAddress(Probe4),
                          view::HandlerAddress(Probe5),
                          view::HandlerAddress(Probe6),
                          view::HandlerAddress(Probe7)};
  return probes[words];
}

// Stub memory given back, in order (a new stub may then reuse the address).
std::vector<uint32_t> freed;

BOOL WINAPI RecordingVirtualFree(void* address, SIZE_T size, DWORD type) {
  // Noted before the real call, while the address still belongs to the stub.
  freed.push_back(reinterpret_cast<uint32_t>(address));
  return ::VirtualFree(address, size, type);
}

// Tells only that the address was given back at some time since the list was last cleared; a newer
// stub may live there now.
bool IsFreed(uint32_t stub) { return std::find(freed.begin(), freed.end(), stub) != freed.end(); }

using Setter = void (view::BrowserView::*)(const void*, void*);

// The registration name serves twice: to find the recorded call and to tell
// recordingInvokeCallback which callback to run.
struct Row {
  Setter setter;
  const char* registration;
  const char* key;
  // Counts the view and the user data too, so 3 means a single word of the event's own.
  int words;
};

// The order matters: the release test expects the withdrawals in exactly this sequence, so a new
// row belongs at the registry's own position. Its key also raises the count of reads checked at
// the end of that test.
const Row kRows[] = {
    {&view::BrowserView::SetOnTitleChange, "wkeOnTitleChanged", "qmOnTitleChange", 3},
    {&view::BrowserView::SetOnUrlChange, "wkeOnURLChanged", "qmOnUrlChange", 3},
    {&view::BrowserView::SetOnUrlChange2, "wkeOnURLChanged2", "qmOnUrlChange2", 4},
    {&view::BrowserView::SetOnAlertBox, "wkeOnAlertBox", "qmOnAlertBox", 3},
    {&view::BrowserView::SetOnConfirmBox, "wkeOnConfirmBox", "qmOnConfirmBox", 3},
    {&view::BrowserView::SetOnPromptBox, "wkeOnPromptBox", "qmOnPromptBox", 5},
    {&view::BrowserView::SetOnNavigation, "wkeOnNavigation", "qmOnNavigation", 4},
    {&view::BrowserView::SetOnCreateView, "wkeOnCreateView", "qmOnCreateView", 5},
    {&view::BrowserView::SetOnDocumentReady, "wkeOnDocumentReady", "qmOnDocumentReady", 2},
    {&view::BrowserView::SetOnDocumentReady2, "wkeOnDocumentReady2", "qmOnDocumentReady2", 3},
    {&view::BrowserView::SetOnLoadingFinish, "wkeOnLoadingFinish", "qmOnLoadingFinish", 5},
    {&view::BrowserView::SetOnDownload, "wkeOnDownload", "qmOnDownload", 3},
    {&view::BrowserView::SetOnConsole, "wkeOnConsole", "qmOnConsole", 7},
    {&view::BrowserView::SetOnLoadUrlBegin, "wkeOnLoadUrlBegin", "qmOnLoadUrlBegin", 4},
    {&view::BrowserView::SetOnLoadUrlEnd, "wkeOnLoadUrlEnd", "qmOnLoadUrlEnd", 6},
    {&view::BrowserView::SetOnDidCreateScriptContext, "wkeOnDidCreateScriptContext", "qmOnDidCreateScriptContext", 6},
    {&view::BrowserView::SetOnWillReleaseScriptContext, "wkeOnWillReleaseScriptContext",
     "qmOnWillReleaseScriptContext", 5},
    {&view::BrowserView::SetOnResponse, "wkeNetOnResponse", "qmOnResponse", 4},
    {&view::BrowserView::SetOnMouseOverUrlChanged, "wkeOnMouseOverUrlChanged", "qmOnMouseOverUrlChanged", 3},
    {&view::BrowserView::SetOnWillMediaLoad, "wkeOnWillMediaLoad", "qmOnWillMediaLoad", 4},
};

// Asks the engine side directly, so a test sees what is really stored and not what the view
// believes. A cleared key reads as 0.
uint32_t Key(const char* key) {
  return reinterpret_cast<uint32_t>(api::wkeGetUserKeyValue(reinterpret_cast<wkeWebView>(kView), key));
}

class HandlerRegistry : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    // The view is handed in ready-made, so these tests need neither a host window nor Create.
    view.SetView(reinterpret_cast<wkeWebView>(kView));
    // These three are globals of the file and would otherwise carry over from the test before.
    got.clear();
    gotFrom = 0;
    freed.clear();
  }
  view::BrowserView view;
  // In place for the whole test. Members are destroyed in reverse order, so this replacement ends
  // before the view's own destructor runs.
  RowReplacement virtualFree{engine::Row::VirtualFree, reinterpret_cast<void*>(RecordingVirtualFree)};
};

TEST_F(HandlerRegistry, EachSetterRegistersAStubOfItsWordCountUnderItsKey) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.registration);
    // Leaves just this row's calls, so the single registration expected below cannot be an earlier
    // row's.
    recordingReset();
    (view.*row.setter)(ProbeFor(row.words), reinterpret_cast<void*>(kUserData));
    auto calls = CallsTo(row.registration);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->words[0], kView);
    EXPECT_EQ(calls[0]->words[2], kUserData);
    // The callback is word 1, between the view and the user data.
    uint32_t stub = calls[0]->words[1];
    EXPECT_NE(stub, 0u);
    EXPECT_EQ(Key(row.key), stub);

    // The engine calls back with its words; the handler gets every one of them.
    std::vector<uint32_t> eventWords;
    // The view and the user data are not among these. A 7-word handler gets five, 0x102 to 0x106;
    // a 2-word handler gets none.
    for (int i = 2; i < row.words; ++i) eventWords.push_back(0x100 + i);
    // Starts at -1, so the check for 0 fails if the value is never written.
    int imbalance = -1;
    uint64_t answer = recordingInvokeCallback(row.registration, eventWords.data(),
                                              static_cast<int>(eventWords.size()), &imbalance);
    // The answer is 64 bits wide, while the handlers return 32, so only the low half is compared.
    EXPECT_EQ(answer & 0xFFFFFFFF, static_cast<uint32_t>(row.words));
    EXPECT_EQ(imbalance, 0);
    // The user data directly follows the view, ahead of the event's words, whatever the handler's
    // length.
    std::vector<uint32_t> expected = {kView, kUserData};
    expected.insert(expected.end(), eventWords.begin(), eventWords.end());
    EXPECT_EQ(got, expected);
  }
}

TEST_F(HandlerRegistry, ASecondHandlerReplacesTheFirstAndItsStubIsFreed) {
  // Both handlers take 3 words, as the title event requires; answeredBy is the number that the
  // second one returns.
  struct Case {
    const void* first;
    const void* second;
    int answeredBy;
  } cases[] = {
      {view::HandlerAddress(Probe3), view::HandlerAddress(Other3), 33},
      {view::HandlerAddress(Probe3), view::HandlerAddress(Probe3), 3},  // the same handler: still a new stub
  };
  for (const Case& c : cases) {
    // The reset also forgets the keys, so the first setter of each round finds no earlier stub to
    // free.
    recordingReset();
    view.SetOnTitleChange(c.first);
    uint32_t first = Key("qmOnTitleChange");
    // Emptied after the first setter, so the list shows only what the replacement frees.
    freed.clear();
    view.SetOnTitleChange(c.second);
    uint32_t second = Key("qmOnTitleChange");
    // Not compared with the first address: that memory may have been reused, so equal addresses
    // would prove nothing.
    EXPECT_NE(second, 0u);
    EXPECT_EQ(freed, std::vector<uint32_t>{first}) << "the first stub is freed, the second kept";
    EXPECT_EQ(CallsTo("wkeOnTitleChanged").back()->words[1], second);
    uint32_t title = 0;
    int imbalance = -1;
    recordingInvokeCallback("wkeOnTitleChanged", &title, 1, &imbalance);
    EXPECT_EQ(imbalance, 0);
    EXPECT_EQ(gotFrom, c.answeredBy);
  }
  // The second stub of the last round is still registered here.
  view.ReleaseHandlers();
}

// Stands in for VirtualAlloc and answers as it does on failure.
void* WINAPI NoMemory(void*, SIZE_T, DWORD, DWORD) { return nullptr; }

TEST_F(HandlerRegistry, WithoutMemoryForAStubTheEventIsWithdrawnAndItsKeyCleared) {
  view.SetOnConfirmBox(ProbeFor(3));
  uint32_t first = Key("qmOnConfirmBox");
  // Asked for while memory is still available, to set beside the same request made without any
  // below.
  view.ShowDevtools(ProbeFor(2), "x");
  RowReplacement noMemory(engine::Row::VirtualAlloc, reinterpret_cast<void*>(NoMemory));
  recordingReset();
  // The reset has dropped the key. Without putting it back, the setter would find no old stub, and
  // the check that it is freed could not hold.
  api::wkeSetUserKeyValue(reinterpret_cast<wkeWebView>(kView), "qmOnConfirmBox", reinterpret_cast<void*>(first));
  view.SetOnConfirmBox(ProbeFor(3));
  auto calls = CallsTo("wkeOnConfirmBox");
  ASSERT_EQ(calls.size(), 1u);
  // A withdrawal is the same registration call with a null callback and null user data. It matters
  // here because the engine would otherwise go on calling the stub that is freed.
  EXPECT_EQ(calls[0]->words[1], 0u);
  EXPECT_EQ(calls[0]->words[2], 0u);
  EXPECT_EQ(Key("qmOnConfirmBox"), 0u);
  EXPECT_TRUE(IsFreed(first));
  view.ShowDevtools(ProbeFor(2), "x");
  EXPECT_TRUE(CallsTo("wkeShowDevtools").empty()) << "no stub, no request";
}

TEST_F(HandlerRegistry, OneShotRequestsShareTheirKeyAndPassTheirPath) {
  engine::TextBlock path = engine::TextToWide("C:\\工具\\front_end\\inspector.html");
  view.ShowDevtoolsWide(ProbeFor(2), path.get(), reinterpret_cast<void*>(kUserData));
  uint32_t wide = Key("qmOnShowDevtools");
  auto calls = CallsTo("wkeShowDevtools");
  ASSERT_EQ(calls.size(), 1u);
  // The engine gets the address of the block's own characters, so the wide form passes the text on
  // without a copy. The words here are the view, the path, the stub and the user data.
  EXPECT_EQ(calls[0]->words[1], reinterpret_cast<uint32_t>(path.data()));
  EXPECT_EQ(calls[0]->words[2], wide);
  EXPECT_EQ(calls[0]->words[3], kUserData);

  view.ShowDevtoolsWide(ProbeFor(2), nullptr);
  EXPECT_EQ(CallsTo("wkeShowDevtools").back()->words[1], 0u) << "an absent block passes null";
  EXPECT_TRUE(IsFreed(wide));

  // Read before the next request, which overwrites the key with its own stub.
  uint32_t before = Key("qmOnShowDevtools");
  view.ShowDevtools(ProbeFor(2), "");
  const RecordingCall* narrow = CallsTo("wkeShowDevtools").back();
  // An ASSERT, because the text is read on the next line.
  ASSERT_NE(narrow->wideTexts[1], nullptr) << "an empty path passes an empty string, not null";
  EXPECT_STREQ(narrow->wideTexts[1], L"");
  EXPECT_TRUE(IsFreed(before)) << "ShowDevtools frees the stub ShowDevtoolsWide made";
  int imbalance = -1;
  uint32_t devtoolsWords[2] = {kView, 0};
  // The stub is run by its address here, so the test supplies all its words, the view and user
  // data included. The low byte is enough to recognise the probe.
  EXPECT_EQ(recordingInvoke(reinterpret_cast<void*>(narrow->words[2]), devtoolsWords, 2, &imbalance) & 0xFF, 2u);
  EXPECT_EQ(imbalance, 0);

  // The narrow form converts its text, so characters outside ASCII must come out as the same
  // UTF-16 text.
  view.ShowDevtools(ProbeFor(2), "C:\\工具\\devtools.html");
  EXPECT_STREQ(CallsTo("wkeShowDevtools").back()->wideTexts[1], L"C:\\工具\\devtools.html");

  view.NetGetFavicon(ProbeFor(4), reinterpret_cast<void*>(kUserData));
  auto favicon = CallsTo("wkeNetGetFavicon");
  ASSERT_EQ(favicon.size(), 1u);
  // This request carries no path, so the stub is word 1 and the user data word 2, one place
  // earlier than for the devtools.
  EXPECT_EQ(favicon[0]->words[1], Key("qmOnNetGetFavicon"));
  EXPECT_EQ(favicon[0]->words[2], kUserData);
  uint32_t faviconWords[4] = {kView, kUserData, 0x33, 0x44};
  EXPECT_EQ(recordingInvoke(reinterpret_cast<void*>(favicon[0]->words[1]), faviconWords, 4, &imbalance) & 0xFF, 4u);
  EXPECT_EQ(imbalance, 0);
  view.ReleaseHandlers();
}

TEST_F(HandlerRegistry, ReleaseWithdrawsEveryRegistrationBeforeFreeingItsStub) {
  // The addresses are collected now because the keys, which are the only other record of them, are
  // about to be reset.
  std::vector<uint32_t> stubs;
  for (const Row& row : kRows) {
    (view.*row.setter)(ProbeFor(row.words), reinterpret_cast<void*>(kUserData));
    stubs.push_back(Key(row.key));
  }
  view.ShowDevtools(ProbeFor(2), "x");
  view.NetGetFavicon(ProbeFor(4));
  uint32_t devtools = Key("qmOnShowDevtools"), favicon = Key("qmOnNetGetFavicon");
  recordingReset();  // forgets the keys too, so put them back as the engine keeps them
  for (size_t i = 0; i < std::size(kRows); ++i)
    api::wkeSetUserKeyValue(reinterpret_cast<wkeWebView>(kView), kRows[i].key, reinterpret_cast<void*>(stubs[i]));
  api::wkeSetUserKeyValue(reinterpret_cast<wkeWebView>(kView), "qmOnShowDevtools", reinterpret_cast<void*>(devtools));
  api::wkeSetUserKeyValue(reinterpret_cast<wkeWebView>(kView), "qmOnNetGetFavicon", reinterpret_cast<void*>(favicon));
  // Taken after the keys are put back, so the loop below sees only what ReleaseHandlers does.
  int setup = recordingCallCount();

  view.ReleaseHandlers();

  // The withdrawals, in the registry's order, the paint registration among them.
  std::vector<std::string> withdrawn;
  for (int i = setup; i < recordingCallCount(); ++i) {
    const RecordingCall* call = recordingCall(i);
    // Every registration in the table starts with wkeOn except the response one, which needs its
    // own test. Key reads and writes are left out.
    if (std::strncmp(call->name, "wkeOn", 5) == 0 || std::strcmp(call->name, "wkeNetOnResponse") == 0) {
      withdrawn.push_back(call->name);
      EXPECT_EQ(call->words[1], 0u) << call->name;
      EXPECT_EQ(call->words[2], 0u) << call->name;
    }
  }
  std::vector<std::string> expected;
  for (const Row& row : kRows) expected.push_back(row.registration);
  EXPECT_EQ(withdrawn, expected) << "the paint key was never set, so it is skipped";
  for (const Row& row : kRows) EXPECT_EQ(Key(row.key), 0u) << row.key;
  EXPECT_EQ(Key("qmOnShowDevtools"), 0u);
  EXPECT_EQ(Key("qmOnNetGetFavicon"), 0u);
  for (uint32_t stub : stubs) EXPECT_TRUE(IsFreed(stub));
  EXPECT_TRUE(IsFreed(devtools));
  EXPECT_TRUE(IsFreed(favicon));
  EXPECT_TRUE(CallsTo("wkeShowDevtools").empty() && CallsTo("wkeNetGetFavicon").empty()) << "nothing to withdraw";

  // A second release, like a release with nothing set, reads every key and calls nothing else.
  int before = recordingCallCount();
  view.ReleaseHandlers();
  for (int i = before; i < recordingCallCount(); ++i)
    EXPECT_STREQ(recordingCall(i)->name, "wkeGetUserKeyValue");
  // One read for each key the registry knows: the table's 20, the paint key and the two one-shot
  // keys. A new handler changes this number.
  EXPECT_EQ(recordingCallCount() - before, 23);
}

TEST_F(HandlerRegistry, DestroyWithdrawsTheHandlersBeforeTheViewGoes) {
  view.SetOnAlertBox(ProbeFor(3));
  view.SetOnConsole(ProbeFor(7));
  view.Destroy();
  std::vector<std::string> order;
  for (int i = 0; i < recordingCallCount(); ++i) {
    std::string name = recordingCall(i)->name;
    // Only these four names are kept, so key reads and other calls cannot disturb the order
    // compared below.
    if (name == "wkeOnAlertBox" || name == "wkeOnConsole" || name == "wkeSetHandle" || name == "wkeDestroyWebView")
      order.push_back(name);
  }
  // The first pair comes from the setters and the second from the withdrawals. Both withdrawals
  // must precede wkeDestroyWebView, since they need a living view.
  EXPECT_EQ(order, (std::vector<std::string>{"wkeOnAlertBox", "wkeOnConsole", "wkeOnAlertBox", "wkeOnConsole",
                                             "wkeSetHandle", "wkeDestroyWebView"}));
  EXPECT_EQ(view.GetWebView(), nullptr);
}

TEST_F(HandlerRegistry, WithoutAViewNothingReachesTheEngine) {
  // Never given a view, unlike the fixture's own. The count at the end includes key reads, so not
  // even those may happen.
  view::BrowserView empty;
  for (const Row& row : kRows) (empty.*row.setter)(ProbeFor(row.words), nullptr);
  empty.ShowDevtools(ProbeFor(2), "x");
  empty.ShowDevtoolsWide(ProbeFor(2), nullptr);
  empty.NetGetFavicon(ProbeFor(4));
  empty.ReleaseHandlers();
  EXPECT_EQ(recordingCallCount(), 0);
}

}  // namespace
