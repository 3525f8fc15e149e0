// The event-handler registry seen from the engine's side: each setter's
// registration function, user key and stub word count, stubs replaced and
// freed, and every registration withdrawn before its stub is freed.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "recording_support.h"
#include "view/browser_view.h"

namespace {

// A made-up view handle. The tests only cast it and compare it as a word, so no real engine view
// stands behind it.
constexpr uint32_t kView = 0x5C0000;
// Differs from kView, so a stub that mixes up the view and the user data word gives a visibly
// wrong list.
constexpr uint32_t kUserData = 0x77;

// What the last probe handler received, and which one it was.
std::vector<uint32_t> got;
// A probe stores its own word count here and OtherTitle stores 33, a count no probe in these tests
// reaches, so one number tells which handler ran.
int gotFrom = 0;

// Brings a handler parameter of any type down to one 32-bit word, so that lists from different
// handlers can be compared. The pointer cast relies on pointers being 32 bits wide.
template <typename T>
uint32_t WordOf(T value) {
  // The choice must be made at compile time: static_cast cannot turn a pointer into an integer, so
  // the unused branch may not be instantiated.
  if constexpr (std::is_pointer_v<T>)
    return reinterpret_cast<uint32_t>(value);
  else
    return static_cast<uint32_t>(value);
}

// A handler of exactly the type H: it keeps the words it gets and, when H
// answers something, answers its own word count.
template <typename H>
struct Probe;
// Matches only __stdcall function pointers. A handler type with another calling convention finds
// just the undefined primary template and does not compile.
template <typename Result, typename... Words>
struct Probe<Result(__stdcall*)(Words...)> {
  // Under __stdcall the callee removes its own words from the stack, so a stub that pushes the
  // wrong number of them leaves the stack off by the difference. That is why the tests look at the
  // imbalance as well as at the words.
  static Result __stdcall Handle(Words... words) {
    // Assigning a whole new list leaves no words from an earlier call behind, and the braces keep
    // the parameters in their order.
    got = {WordOf(words)...};
    gotFrom = sizeof...(Words);
    // A pointer result needs reinterpret_cast and a number static_cast; a void handler matches
    // neither branch and simply ends.
    if constexpr (std::is_pointer_v<Result>)
      return reinterpret_cast<Result>(sizeof...(Words));
    else if constexpr (!std::is_void_v<Result>)
      return static_cast<Result>(sizeof...(Words));
  }
};

// A setter called with the probe of its own handler type.
template <typename Setter>
struct SetterOf;
// Takes the handler type out of the setter's own member pointer type, so a probe cannot drift from
// the signature it tests. Default arguments are not part of that type, so setters that default
// their user data match too.
template <typename Handler>
struct SetterOf<void (view::BrowserView::*)(Handler, void*)> {
  using HandlerType = Handler;
};
// With the setter as a template argument, each instantiation is a plain function of one common
// signature. That lets kRows hold them side by side although the handler types differ.
template <auto setter>
void SetProbe(view::BrowserView& target, void* userData) {
  using Handler = typename SetterOf<decltype(setter)>::HandlerType;
  (target.*setter)(&Probe<Handler>::Handle, userData);
}

using TitleHandler = engine::HandlerOf<wkeTitleChangedCallback>;
constexpr TitleHandler kTitleProbe = &Probe<TitleHandler>::Handle;
// Another title handler, to tell a replacement from the first.
void __stdcall OtherTitle(wkeWebView, void*, wkeString) { gotFrom = 33; }

// The devtools and favicon requests take their handler together with the request instead of
// through a setter, so SetProbe cannot supply it and the probes are named here.
constexpr auto kDevtoolsProbe = &Probe<engine::HandlerOf<wkeOnShowDevtoolsCallback>>::Handle;
constexpr auto kFaviconProbe = &Probe<engine::HandlerOf<wkeOnNetGetFaviconCallback>>::Handle;

// Stub memory given back, in order (a new stub may then reuse the address).
std::vector<uint32_t> freed;
// Runs parallel to freed: entry i belongs to freed[i]. A test that clears only one of the two
// lists must not read them together afterwards.
std::vector<int> freedAfter;  // for each, the engine calls recorded when it was freed

// Stands in for VirtualFree in the engine's function table, so it must keep that signature. It
// notes the address and the moment, then really gives the memory back.
BOOL WINAPI RecordingVirtualFree(void* address, SIZE_T size, DWORD type) {
  freed.push_back(reinterpret_cast<uint32_t>(address));
  // The count is also the index the next engine call will get, so the call at index i came before
  // this free exactly when the stored number is greater than i.
  freedAfter.push_back(recordingCallCount());
  return ::VirtualFree(address, size, type);
}

// Tells whether the address was freed since the list was last cleared, not whether a newer stub
// lives there now.
bool IsFreed(uint32_t stub) { return std::find(freed.begin(), freed.end(), stub) != freed.end(); }

// The events as the view's setters give them to the engine, and whether the
// engine's callback answers (the others return nothing).
struct Row {
  void (*set)(view::BrowserView& target, void* userData);  // the setter, with a probe of its type
  const char* registration;
  const char* key;
  // Counts the view and the user data too: the title handler's 3 words are the view, the user data
  // and the title.
  int words;
  bool answers;
};

// The order matters: the release test expects the withdrawals in the order of this table, with the
// paint registration right after wkeOnLoadUrlEnd. Keys do not follow mechanically from
// registration names, as wkeNetOnResponse with qmOnResponse shows, so both are spelled out.
const Row kRows[] = {
    {SetProbe<&view::BrowserView::SetOnTitleChange>, "wkeOnTitleChanged", "qmOnTitleChange", 3, false},
    {SetProbe<&view::BrowserView::SetOnUrlChange>, "wkeOnURLChanged", "qmOnUrlChange", 3, false},
    {SetProbe<&view::BrowserView::SetOnUrlChange2>, "wkeOnURLChanged2", "qmOnUrlChange2", 4, false},
    {SetProbe<&view::BrowserView::SetOnAlertBox>, "wkeOnAlertBox", "qmOnAlertBox", 3, false},
    {SetProbe<&view::BrowserView::SetOnConfirmBox>, "wkeOnConfirmBox", "qmOnConfirmBox", 3, true},
    {SetProbe<&view::BrowserView::SetOnPromptBox>, "wkeOnPromptBox", "qmOnPromptBox", 5, true},
    {SetProbe<&view::BrowserView::SetOnNavigation>, "wkeOnNavigation", "qmOnNavigation", 4, true},
    {SetProbe<&view::BrowserView::SetOnCreateView>, "wkeOnCreateView", "qmOnCreateView", 5, true},
    {SetProbe<&view::BrowserView::SetOnDocumentReady>, "wkeOnDocumentReady", "qmOnDocumentReady", 2, false},
    {SetProbe<&view::BrowserView::SetOnDocumentReady2>, "wkeOnDocumentReady2", "qmOnDocumentReady2", 3, false},
    {SetProbe<&view::BrowserView::SetOnLoadingFinish>, "wkeOnLoadingFinish", "qmOnLoadingFinish", 5, false},
    {SetProbe<&view::BrowserView::SetOnDownload>, "wkeOnDownload", "qmOnDownload", 3, true},
    {SetProbe<&view::BrowserView::SetOnConsole>, "wkeOnConsole", "qmOnConsole", 7, false},
    {SetProbe<&view::BrowserView::SetOnLoadUrlBegin>, "wkeOnLoadUrlBegin", "qmOnLoadUrlBegin", 4, true},
    {SetProbe<&view::BrowserView::SetOnLoadUrlEnd>, "wkeOnLoadUrlEnd", "qmOnLoadUrlEnd", 6, false},
    {SetProbe<&view::BrowserView::SetOnDidCreateScriptContext>, "wkeOnDidCreateScriptContext",
     "qmOnDidCreateScriptContext", 6, false},
    {SetProbe<&view::BrowserView::SetOnWillReleaseScriptContext>, "wkeOnWillReleaseScriptContext",
     "qmOnWillReleaseScriptContext", 5, false},
    {SetProbe<&view::BrowserView::SetOnResponse>, "wkeNetOnResponse", "qmOnResponse", 4, true},
    {SetProbe<&view::BrowserView::SetOnMouseOverUrlChanged>, "wkeOnMouseOverUrlChanged", "qmOnMouseOverUrlChanged",
     3, false},
    {SetProbe<&view::BrowserView::SetOnWillMediaLoad>, "wkeOnWillMediaLoad", "qmOnWillMediaLoad", 4, false},
};

// Reads a stub address back through the engine's own table, and 0 once the key is cleared. The
// read is itself a recorded engine call, so take call counts after using it, not before.
uint32_t Key(const char* key) {
  return reinterpret_cast<uint32_t>(api::wkeGetUserKeyValue(reinterpret_cast<wkeWebView>(kView), key));
}

class HandlerRegistry : public RecordingTest {
 protected:
  void SetUp() override {
    RecordingTest::SetUp();
    view.SetView(reinterpret_cast<wkeWebView>(kView));
    // These lists are globals shared by the tests of this file, so leftovers from the previous
    // test have to go.
    got.clear();
    gotFrom = 0;
    freed.clear();
    freedAfter.clear();
  }
  view::BrowserView view;
  // Built with the fixture, so it is in place before a test body sets its first handler.
  RowReplacement virtualFree{engine::Row::VirtualFree, reinterpret_cast<void*>(RecordingVirtualFree)};
};

// Sets a probe through each setter, checks the words of the resulting registration, then plays the
// engine by calling the registered stub and compares what the probe received.
TEST_F(HandlerRegistry, EachSetterRegistersAStubOfItsWordCountUnderItsKey) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.registration);
    // Leaves this row's registration as the only one to find. It also drops the user keys, so a
    // row never meets a stub of an earlier one.
    recordingReset();
    row.set(view, reinterpret_cast<void*>(kUserData));
    auto calls = CallsTo(row.registration);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]->words[0], kView);
    EXPECT_EQ(calls[0]->words[2], kUserData);
    uint32_t stub = calls[0]->words[1];
    EXPECT_NE(stub, 0u);
    EXPECT_EQ(Key(row.key), stub);
    // The stub is stored under the key before it is registered.
    int stored = -1, registered = -1;
    // Comparing the stored value as well as the name keeps a write that clears a key, or stores
    // something else, from counting as the store.
    for (int i = 0; i < recordingCallCount(); ++i) {
      const RecordingCall* call = recordingCall(i);
      if (std::strcmp(call->name, "wkeSetUserKeyValue") == 0 && call->words[2] == stub) stored = i;
      if (std::strcmp(call->name, row.registration) == 0) registered = i;
    }
    // Needed beside the order check, because a stub that was never stored would leave -1, which is
    // less than any index.
    EXPECT_GE(stored, 0);
    EXPECT_LT(stored, registered);

    // The engine calls back with its words; the handler gets every one of them.
    std::vector<uint32_t> eventWords;
    // The view and the user data come from the registration, so only the words after them are made
    // up here. A row of 4 words gets 0x102 and 0x103; a row of 2 gets none. Distinct values reveal
    // swapped words.
    for (int i = 2; i < row.words; ++i) eventWords.push_back(0x100 + i);
    int imbalance = -1;
    uint64_t answer = recordingInvokeCallback(row.registration, eventWords.data(),
                                              static_cast<int>(eventWords.size()), &imbalance);
    if (row.answers) {
      EXPECT_EQ(answer & 0xFFFFFFFF, static_cast<uint32_t>(row.words));
    }
    EXPECT_EQ(gotFrom, row.words) << "the word count of the handler's own type";
    EXPECT_EQ(imbalance, 0);
    std::vector<uint32_t> expected = {kView, kUserData};
    expected.insert(expected.end(), eventWords.begin(), eventWords.end());
    EXPECT_EQ(got, expected);
  }
}

// The replaced handler must stop answering and its stub must be freed exactly once, even when the
// same function is set again.
TEST_F(HandlerRegistry, ASecondHandlerReplacesTheFirstAndItsStubIsFreed) {
  struct Case {
    TitleHandler first;
    TitleHandler second;
    int answeredBy;
  } cases[] = {
      {kTitleProbe, OtherTitle, 33},
      {kTitleProbe, kTitleProbe, 3},  // the same handler: still a new stub
  };
  for (const Case& c : cases) {
    recordingReset();
    view.SetOnTitleChange(c.first);
    uint32_t first = Key("qmOnTitleChange");
    // Cleared between the two setters, so the list holds just what the second one frees.
    freed.clear();
    view.SetOnTitleChange(c.second);
    uint32_t second = Key("qmOnTitleChange");
    EXPECT_NE(second, 0u);
    EXPECT_EQ(freed, std::vector<uint32_t>{first}) << "the first stub is freed, the second kept";
    EXPECT_EQ(CallsTo("wkeOnTitleChanged").back()->words[1], second);
    uint32_t title = 0;
    int imbalance = -1;
    recordingInvokeCallback("wkeOnTitleChanged", &title, 1, &imbalance);
    EXPECT_EQ(imbalance, 0);
    // The cases expect 33 and then 3, so a value left over from the case before cannot pass for an
    // answer.
    EXPECT_EQ(gotFrom, c.answeredBy);
  }
  view.ReleaseHandlers();
}

void* WINAPI NoMemory(void*, SIZE_T, DWORD, DWORD) { return nullptr; }

// Sets both kinds of handler while memory is available, then makes allocation fail and sets them
// again. An event loses its old registration, while a one-shot request is not made at all.
TEST_F(HandlerRegistry, WithoutMemoryForAStubTheEventIsWithdrawnAndItsKeyCleared) {
  SetProbe<&view::BrowserView::SetOnConfirmBox>(view, nullptr);
  uint32_t first = Key("qmOnConfirmBox");
  view.ShowDevtools(kDevtoolsProbe, "x");
  RowReplacement noMemory(engine::Row::VirtualAlloc, reinterpret_cast<void*>(NoMemory));
  recordingReset();
  // The reset dropped the keys. Without this write the setter would find no old stub, and there
  // would be nothing to withdraw or free.
  api::wkeSetUserKeyValue(reinterpret_cast<wkeWebView>(kView), "qmOnConfirmBox", reinterpret_cast<void*>(first));
  SetProbe<&view::BrowserView::SetOnConfirmBox>(view, nullptr);
  auto calls = CallsTo("wkeOnConfirmBox");
  ASSERT_EQ(calls.size(), 1u);
  // A null callback withdraws the event. Had the old registration stayed, the engine would go on
  // calling a stub that has been freed.
  EXPECT_EQ(calls[0]->words[1], 0u);
  EXPECT_EQ(calls[0]->words[2], 0u);
  EXPECT_EQ(Key("qmOnConfirmBox"), 0u);
  EXPECT_TRUE(IsFreed(first));
  view.ShowDevtools(kDevtoolsProbe, "x");
  EXPECT_TRUE(CallsTo("wkeShowDevtools").empty()) << "no stub, no request";
}

TEST_F(HandlerRegistry, OneShotRequestsShareTheirKeyAndPassTheirPath) {
  engine::TextBlock path = engine::TextToWide("C:\\工具\\front_end\\inspector.html");
  view.ShowDevtoolsWide(kDevtoolsProbe, path.get(), reinterpret_cast<void*>(kUserData));
  // Read at once, because the next devtools request stores its own stub under the same key.
  uint32_t wide = Key("qmOnShowDevtools");
  auto calls = CallsTo("wkeShowDevtools");
  ASSERT_EQ(calls.size(), 1u);
  // The wide path is handed on as it is, so the address is compared here and not just the text.
  EXPECT_EQ(calls[0]->words[1], reinterpret_cast<uint32_t>(path.data()));
  EXPECT_EQ(calls[0]->words[2], wide);
  EXPECT_EQ(calls[0]->words[3], kUserData);

  view.ShowDevtoolsWide(kDevtoolsProbe, nullptr);
  EXPECT_EQ(CallsTo("wkeShowDevtools").back()->words[1], 0u) << "an absent block passes null";
  EXPECT_TRUE(IsFreed(wide));

  uint32_t before = Key("qmOnShowDevtools");
  view.ShowDevtools(kDevtoolsProbe, "");
  const RecordingCall* narrow = CallsTo("wkeShowDevtools").back();
  ASSERT_NE(narrow->wideTexts[1], nullptr) << "an empty path passes an empty string, not null";
  EXPECT_STREQ(narrow->wideTexts[1], L"");
  EXPECT_TRUE(IsFreed(before)) << "ShowDevtools frees the stub ShowDevtoolsWide made";
  int imbalance = -1;
  uint32_t devtoolsWords[2] = {kView, 0};
  // The request's callback is called directly by its address, so the view and the user data must
  // be supplied by hand. The user data is 0 because the request gave none.
  recordingInvoke(reinterpret_cast<void*>(narrow->words[2]), devtoolsWords, 2, &imbalance);
  EXPECT_EQ(got, (std::vector<uint32_t>{kView, 0}));
  EXPECT_EQ(imbalance, 0);

  view.ShowDevtools(kDevtoolsProbe, "C:\\工具\\devtools.html");
  EXPECT_STREQ(CallsTo("wkeShowDevtools").back()->wideTexts[1], L"C:\\工具\\devtools.html");

  view.NetGetFavicon(kFaviconProbe, reinterpret_cast<void*>(kUserData));
  auto favicon = CallsTo("wkeNetGetFavicon");
  ASSERT_EQ(favicon.size(), 1u);
  EXPECT_EQ(favicon[0]->words[1], Key("qmOnNetGetFavicon"));
  EXPECT_EQ(favicon[0]->words[2], kUserData);
  uint32_t faviconWords[4] = {kView, kUserData, 0x33, 0x44};
  recordingInvoke(reinterpret_cast<void*>(favicon[0]->words[1]), faviconWords, 4, &imbalance);
  EXPECT_EQ(got, (std::vector<uint32_t>{kView, kUserData, 0x33, 0x44}));
  EXPECT_EQ(imbalance, 0);
  view.ReleaseHandlers();
}

// Fills the registry, rebuilds its keys on an empty record, releases it, and then matches each
// stub's free against the calls on either side of it.
TEST_F(HandlerRegistry, ReleaseWithdrawsEveryRegistrationBeforeFreeingItsStub) {
  std::vector<uint32_t> stubs;
  for (const Row& row : kRows) {
    row.set(view, reinterpret_cast<void*>(kUserData));
    stubs.push_back(Key(row.key));
  }
  view.ShowDevtools(kDevtoolsProbe, "x");
  view.NetGetFavicon(kFaviconProbe);
  uint32_t devtools = Key("qmOnShowDevtools"), favicon = Key("qmOnNetGetFavicon");
  // The paint registration's key, as view creation leaves it.
  uint32_t paint = reinterpret_cast<uint32_t>(engine::MakeCallbackStub(0x1000, 7));
  recordingReset();  // forgets the keys too, so put them back as the engine keeps them
  for (size_t i = 0; i < std::size(kRows); ++i)
    api::wkeSetUserKeyValue(reinterpret_cast<wkeWebView>(kView), kRows[i].key, reinterpret_cast<void*>(stubs[i]));
  api::wkeSetUserKeyValue(reinterpret_cast<wkeWebView>(kView), "qmOnPaintUpdate", reinterpret_cast<void*>(paint));
  api::wkeSetUserKeyValue(reinterpret_cast<wkeWebView>(kView), "qmOnShowDevtools", reinterpret_cast<void*>(devtools));
  api::wkeSetUserKeyValue(reinterpret_cast<wkeWebView>(kView), "qmOnNetGetFavicon", reinterpret_cast<void*>(favicon));
  // The calls before this index are the test's own key writes; the release starts here.
  int setup = recordingCallCount();

  view.ReleaseHandlers();

  // The withdrawals, in the registry's order, the paint registration in its
  // place among them; each stub freed after its own withdrawal and before the
  // next one.
  std::vector<std::string> withdrawn;
  std::vector<int> withdrawnAt;
  for (int i = setup; i < recordingCallCount(); ++i) {
    const RecordingCall* call = recordingCall(i);
    // wkeNetOnResponse is the one registration in kRows without the wkeOn prefix. Key reads and
    // writes fall through.
    if (std::strncmp(call->name, "wkeOn", 5) == 0 || std::strcmp(call->name, "wkeNetOnResponse") == 0) {
      withdrawn.push_back(call->name);
      withdrawnAt.push_back(i);
      EXPECT_EQ(call->words[1], 0u) << call->name;
      EXPECT_EQ(call->words[2], 0u) << call->name;
    }
  }
  std::vector<std::string> expected;
  std::vector<uint32_t> expectedStubs;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    expected.push_back(kRows[i].registration);
    expectedStubs.push_back(stubs[i]);
    if (std::string(kRows[i].registration) == "wkeOnLoadUrlEnd") {
      expected.push_back("wkeOnPaintUpdated");
      expectedStubs.push_back(paint);
    }
  }
  EXPECT_EQ(withdrawn, expected);
  // The loop below indexes both lists together, so unequal lengths must end the test here.
  ASSERT_EQ(withdrawnAt.size(), expectedStubs.size());
  for (size_t i = 0; i < expectedStubs.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    auto at = std::find(freed.begin(), freed.end(), expectedStubs[i]);
    ASSERT_NE(at, freed.end());
    int freedWhen = freedAfter[at - freed.begin()];
    // With withdrawals at indices 50 and 53, the first stub's free must have a count of 51 to 53:
    // call 50 has been made and call 53 has not.
    EXPECT_GT(freedWhen, withdrawnAt[i]) << "freed before its withdrawal";
    if (i + 1 < withdrawnAt.size()) {
      EXPECT_LE(freedWhen, withdrawnAt[i + 1]) << "freed after the next withdrawal";
    }
  }
  // Cleared keys are what keeps a later release from freeing the same stub a second time.
  EXPECT_EQ(Key("qmOnPaintUpdate"), 0u);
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
  // One read per key: the 20 rows of kRows, then paint, devtools and favicon.
  EXPECT_EQ(recordingCallCount() - before, 23);
}

TEST_F(HandlerRegistry, DestroyWithdrawsTheHandlersBeforeTheViewGoes) {
  SetProbe<&view::BrowserView::SetOnAlertBox>(view, nullptr);
  SetProbe<&view::BrowserView::SetOnConsole>(view, nullptr);
  view.Destroy();
  std::vector<std::string> order;
  for (int i = 0; i < recordingCallCount(); ++i) {
    std::string name = recordingCall(i)->name;
    if (name == "wkeOnAlertBox" || name == "wkeOnConsole" || name == "wkeSetHandle" || name == "wkeDestroyWebView")
      order.push_back(name);
  }
  // The first pair is the two registrations, the second pair their withdrawals; the view is let go
  // only after those.
  EXPECT_EQ(order, (std::vector<std::string>{"wkeOnAlertBox", "wkeOnConsole", "wkeOnAlertBox", "wkeOnConsole",
                                             "wkeSetHandle", "wkeDestroyWebView"}));
  EXPECT_EQ(view.GetWebView(), nullptr);
}

// Even a key read would be counted here, so the object has to notice the absent view before it
// makes an engine call.
TEST_F(HandlerRegistry, WithoutAViewNothingReachesTheEngine) {
  view::BrowserView empty;
  for (const Row& row : kRows) row.set(empty, nullptr);
  empty.ShowDevtools(kDevtoolsProbe, "x");
  empty.ShowDevtoolsWide(kDevtoolsProbe, nullptr);
  empty.NetGetFavicon(kFaviconProbe);
  empty.ReleaseHandlers();
  EXPECT_EQ(recordingCallCount(), 0);
}

}  // namespace
