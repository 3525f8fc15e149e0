// Timers of page scripts: due order, intervals, the string form and extra
// arguments, animation frames, never inside a running script, and gone with
// their document.
#include "tests/integration/script_fixture.h"

namespace integration {
namespace {

TEST_F(Scripts, TimersRunInDueOrder) {
  ASSERT_TRUE(LoadHtml(L"<p>timers</p>"));
  api::wkeRunJS(view,
                "window.log = []; function note(name) { return function() { log.push(name);"
                "  if (log.length == 7) document.title = log.join(); }; }"
                "setTimeout(note('80ms'), 80); setTimeout(note('40ms-first'), 40); setTimeout(note('40ms-second'), 40);"
                "setTimeout(note('none')); setTimeout(note('0ms'), 0);"
                "setTimeout(function() { log.push('outer'); setTimeout(note('set-inside'), 0); }, 0);");
  EXPECT_TRUE(WaitForTitle("none,0ms,outer,set-inside,40ms-first,40ms-second,80ms")) << Title();
}

TEST_F(Scripts, IntervalsRepeatUntilClearedAndTimersTakeTheirArguments) {
  ASSERT_TRUE(LoadHtml(L"<p>timers</p>"));
  api::wkeRunJS(view,
                "window.runs = 0; var id = setInterval(function(a, b) { runs++;"
                "  if (runs == 3) { clearInterval(id); setTimeout(function() { document.title = 'runs:' + runs + a + b; }, 50); }"
                "}, 10, '+', 'x');");
  EXPECT_TRUE(WaitForTitle("runs:3+x"));
  ExpectTitles({
      {"var gone = setTimeout(function() { document.title = 'ran'; }, 0); clearTimeout(gone);"
       "document.title = (gone > 0) + '' + (setTimeout('1', 0) != setTimeout('1', 0))",
       "truetrue"},
  });
  api::wkeRunJS(view, "setTimeout(\"document.title = 'from text:' + typeof runs\", 0);");
  EXPECT_TRUE(WaitForTitle("from text:number"));
  api::wkeRunJS(view, "var f = requestAnimationFrame(function(t) { document.title = 'frame:' + (typeof t) + (t > 0); });"
                      "var never = requestAnimationFrame(function() { document.title = 'cancelled ran'; }); cancelAnimationFrame(never);");
  EXPECT_TRUE(WaitForTitle("frame:numbertrue"));
  PumpPending();
  EXPECT_EQ(Title(), "frame:numbertrue");
}

// Dispatches what is posted to the thread's windows (a thousand messages at
// most) and leaves the timer messages: what waits for a tick of the system's
// timer does not run.
void PumpPostedOnly() {
  MSG message;
  for (int i = 0; i < 1000 && (PeekMessageW(&message, nullptr, 0, WM_TIMER - 1, PM_REMOVE) ||
                               PeekMessageW(&message, nullptr, WM_TIMER + 1, 0xFFFF, PM_REMOVE));
       ++i) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// A timer due at once runs from the next message, not a timer tick later;
// nested more than five deep, it waits for the timer (at least 4 ms).
TEST_F(Scripts, ZeroDelayTimersRunAtTheNextMessageUntilNestedDeep) {
  ASSERT_TRUE(LoadHtml(L"<p>timers</p>"));
  // The chain ends at 8, so that none of its timers is left for the second round.
  api::wkeRunJS(view, "window.count = 0; window.step = function() { if (++count < 8) setTimeout(step, 0); };"
                      "setTimeout(step, 0); setTimeout(function() { document.title = 'later'; }, 50);");
  PumpPostedOnly();
  EXPECT_EQ(TitleAfter("document.title = count"), "5");
  EXPECT_TRUE(PumpUntil([&] { return TitleAfter("document.title = count") == "8"; })) << "the rest on the timer";
  ASSERT_TRUE(WaitForTitle("later"));
  api::wkeRunJS(view, "count = 0; setTimeout(function() { count = -1; }, 0); setTimeout(step, 0);"
                      "clearTimeout(setTimeout(function() { count = 100; }, 0));");
  PumpPostedOnly();
  EXPECT_EQ(TitleAfter("document.title = count"), "4") << "a round runs the timers due in it, in order; cleared ones not";
}

// An alert's dialog keeps a message loop running while its script waits:
// no timer runs inside that script.
void PumpDuringAlert(wkeWebView, void* param, wkeString) {
  PumpUntil([] { return false; }, 150);
  *static_cast<bool*>(param) = true;
}

TEST_F(Scripts, NoTimerRunsInsideARunningScript) {
  bool alerted = false;
  api::wkeOnAlertBox(view, &PumpDuringAlert, &alerted);
  ASSERT_TRUE(LoadHtml(L"<p>timers</p>"));
  EXPECT_EQ(TitleAfter("window.order = []; setTimeout(function() { order.push('timer'); document.title = order.join(); }, 0);"
                       "alert('wait'); order.push('after alert'); document.title = order.join();"),
            "after alert");
  EXPECT_TRUE(alerted);
  EXPECT_TRUE(WaitForTitle("after alert,timer"));
}

TEST_F(Scripts, TimersGoWithTheirDocument) {
  ASSERT_TRUE(LoadHtml(L"<script>setInterval(function() { document.title = 'old page'; }, 10);"
                       L"setTimeout(function() { document.title = 'old timeout'; }, 100);</script>"));
  ASSERT_TRUE(LoadHtml(L"<title>new page</title>"));
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(Title(), "new page");
  EXPECT_TRUE(console.empty());
}

}  // namespace
}  // namespace integration
