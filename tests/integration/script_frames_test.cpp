// Frames: each <iframe> shows a document of its own, with its own script
// context and frame word, laid out in its box, reached by scripts of the
// same origin only, and torn down with its element or its parent's document.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/integration/editing_fixture.h"
#include "tests/integration/script_fixture.h"

namespace integration {
namespace {

// The contexts the program hears of, with their frame words.
struct FrameContexts {
  // One context callback. `what` is "create" or "release", and the order of the entries is the
  // order in which the engine called back.
  struct Event {
    std::string what;
    wkeWebFrameHandle frame;
    void* context;
  };
  // Entries are only appended, so a frame keeps its "create" entry after its context is released.
  // Tests that load several pages assign `contexts = {}` between them to start over.
  std::vector<Event> events;
  // One entry per document-ready callback, so a frame that shows two documents is listed twice.
  // Counting frames rather than documents means removing duplicates first.
  std::vector<wkeWebFrameHandle> ready;
  std::vector<std::pair<wkeWebFrameHandle, std::string>> urls;

  // Counts events of one kind for one frame. A frame's handle stays the same while it navigates
  // and each document may add events, so tests compare counts before and after a step instead of
  // expecting a fixed number.
  size_t Count(const std::string& what, wkeWebFrameHandle frame) const {
    return size_t(std::count_if(events.begin(), events.end(),
                                [&](const Event& e) { return e.what == what && e.frame == frame; }));
  }
  // The first frame word other than the main frame's that got a context.
  wkeWebFrameHandle Subframe(wkeWebFrameHandle main) const {
    // Goes by creation order and ignores releases, so the result may be a frame that is already
    // gone. It is null until some subframe has a context, which is why tests poll it after loading
    // markup.
    for (const Event& e : events)
      if (e.what == "create" && e.frame != main) return e.frame;
    return nullptr;
  }
};

// `param` is the address of the fixture's `contexts`, as registered in SetUp; the same holds for
// the three callbacks after this one.
void OnCreated(wkeWebView, void* param, wkeWebFrameHandle frame, void* context, int, int) {
  static_cast<FrameContexts*>(param)->events.push_back({"create", frame, context});
}
void OnReleased(wkeWebView, void* param, wkeWebFrameHandle frame, void* context, int) {
  static_cast<FrameContexts*>(param)->events.push_back({"release", frame, context});
}
void OnReady2(wkeWebView, void* param, wkeWebFrameHandle frame) {
  static_cast<FrameContexts*>(param)->ready.push_back(frame);
}
void OnUrl2(wkeWebView, void* param, wkeWebFrameHandle frame, wkeString url) {
  // The URL is turned into a std::string here, so the record does not depend on the engine's
  // string after the callback returns.
  static_cast<FrameContexts*>(param)->urls.emplace_back(frame, Narrow(api::wkeGetStringW(url)));
}

// Records the frame callbacks of the view in `contexts` and adds two ways to look into a single
// frame: its URL, and the value of an expression run there. Expressions report through the main
// frame's title, the same channel the base fixture reads.
class Frames : public Scripts {
 protected:
  void SetUp() override {
    // Has to come first: the registrations below need the `view` that the base set-up provides.
    Scripts::SetUp();
    // The callbacks hold the address of `contexts`, not a copy. Tests may therefore assign a fresh
    // value to it in the middle of a run and go on recording, but the object itself must stay in
    // place.
    api::wkeOnDidCreateScriptContext(view, &OnCreated, &contexts);
    api::wkeOnWillReleaseScriptContext(view, &OnReleased, &contexts);
    api::wkeOnDocumentReady2(view, &OnReady2, &contexts);
    api::wkeOnURLChanged2(view, &OnUrl2, &contexts);
  }

  std::string FrameUrl(wkeWebFrameHandle frame) {
    const utf8* url = api::wkeGetFrameUrl(view, frame);
    // A null URL means the engine knows no such frame, and a std::string can't be built from null.
    // "(none)" lets tests compare it like any other result.
    return url ? url : "(none)";
  }
  // What an expression gives in a frame of the main frame's origin, through the main frame's title.
  std::string InFrame(wkeWebFrameHandle frame, const std::string& expression) {
    // The text goes inside String(...), so it must be one expression, not statements; String also
    // makes undefined readable. Writing to top.document throws in a frame of another origin, and
    // the title returned would then be the one left from before.
    api::wkeRunJsByFrame(view, frame, ("top.document.title = String(" + expression + ");").c_str(), false);
    return Title();
  }

  // Shared by the four callbacks and the test bodies; it fills up while loads and message pumping
  // run.
  FrameContexts contexts;
};

TEST_F(Frames, AnIframeHasItsOwnDocumentContextAndFrameWord) {
  // LoadUrl returns after the frame's load as well, so the frame's title, context and URL can be
  // checked below without pumping.
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/frames-outer")));
  // The frame has loaded before the page has: its element's load event came first.
  EXPECT_EQ(Title(), "1|Inner|42|true|true|1|true|true|inner|/page/frames-inner|string");
  EXPECT_EQ(TitleAfter("document.title = atLoad;"), "Inner:complete");
  wkeWebFrameHandle main = api::wkeWebFrameGetMainFrame(view);
  // The page has a single iframe, so the first context that isn't the main frame's is the one
  // wanted.
  wkeWebFrameHandle sub = contexts.Subframe(main);
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(api::wkeIsMainFrame(view, main));
  EXPECT_FALSE(api::wkeIsMainFrame(view, sub));
  EXPECT_EQ(FrameUrl(sub), ServerUrl("/page/frames-inner"));
  EXPECT_EQ(FrameUrl(main), ServerUrl("/page/frames-outer"));
  EXPECT_NE(std::find(contexts.ready.begin(), contexts.ready.end(), sub), contexts.ready.end())
      << "document-ready-2 names the frame";
  using Urls = std::vector<std::pair<wkeWebFrameHandle, std::string>>;
  // The whole list is compared, order included: the main frame's URL is announced before its
  // child's, and neither is announced twice.
  EXPECT_EQ(contexts.urls, (Urls{{main, ServerUrl("/page/frames-outer")}, {sub, ServerUrl("/page/frames-inner")}}))
      << "url-changed-2 names the frame";
  EXPECT_EQ(urls, std::vector<std::string>{ServerUrl("/page/frames-outer")}) << "url-changed is the main frame's";
  EXPECT_EQ(finishes.size(), 1u) << "loading-finish is the main frame's";

  // The program reaches the frame's own context through its word.
  jsExecState es = api::wkeGetGlobalExecByFrame(view, sub);
  ASSERT_NE(es, nullptr);
  EXPECT_NE(es, api::wkeGlobalExec(view));
  // The newest event must be the creation of the frame's context, and the pointer handed to that
  // callback is the same one the lookup by frame returns.
  EXPECT_EQ(contexts.events.back().context, static_cast<void*>(es));
  EXPECT_EQ(InFrame(sub, "document.title + ':' + answer"), "Inner:42");
  // The script's last expression is its result, with no `return`: `answer` is 42 in the frame, so
  // 43 comes back. Described then hands the number to the main page to read its type and value.
  EXPECT_EQ(Described(api::wkeRunJsByFrame(view, sub, "answer + 1", false)), "number:43");
  // wkeRunJS takes a function body, hence the `return`. Its value is made in the main frame's
  // context, and setting it on the frame's leaves the global undefined; the same call with a value
  // made in the frame works.
  api::jsSetGlobal(es, "fromProgram", api::wkeRunJS(view, "return 'set';"));
  EXPECT_EQ(InFrame(sub, "typeof fromProgram"), "undefined") << "a value of the main frame's context";
  api::jsSetGlobal(es, "fromProgram", api::wkeRunJsByFrame(view, sub, "'own'", false));
  EXPECT_EQ(InFrame(sub, "fromProgram"), "own");
  EXPECT_EQ(TitleAfter("document.title = typeof fromProgram;"), "undefined") << "the main frame's globals are its own";
  api::wkeInsertCSSByFrame(view, sub, "#p { color: #ff0000 }");
  EXPECT_EQ(InFrame(sub, "getComputedStyle(document.getElementById('p')).color"), "rgb(255, 0, 0)");
  EXPECT_EQ(TitleAfter("document.title = getComputedStyle(document.body).color;"), "rgb(0, 0, 0)");
  // Run inside the child, this reaches the parent's document both ways: it changes the body's id,
  // which is read back below from the main frame, and compares `parent` with `top`, which are one
  // window at the first level of nesting.
  EXPECT_EQ(Described(api::wkeRunJsByFrame(view, sub, "parent.document.body.id = 'b'; parent === top", false)),
            "boolean:true");
  EXPECT_EQ(TitleAfter("document.title = document.body.id;"), "b");

  // A window held follows its frame to the documents it shows next.
  EXPECT_EQ(TitleAfter("held = f.contentWindow; document.title = held.answer;"), "42");
  // A link that targets the frame by name loads in the frame only.
  ASSERT_TRUE(TitleAfter("document.getElementById('retarget').click();").size());
  ASSERT_TRUE(PumpUntil([&] { return FrameUrl(sub) == ServerUrl("/page/frames-inner?again"); })) << FrameUrl(sub);
  EXPECT_EQ(Url(), ServerUrl("/page/frames-outer"));
  // Only the leading number differs from the title after the first load: it went from 1 to 2
  // because the frame loaded a second time.
  ASSERT_TRUE(WaitForTitle("2|Inner|42|true|true|1|true|true|inner|/page/frames-inner|string")) << Title();
  // The frame navigates itself.
  api::wkeRunJsByFrame(view, sub, "location.href = '/page/blank';", false);
  ASSERT_TRUE(PumpUntil([&] { return FrameUrl(sub) == ServerUrl("/page/blank"); })) << FrameUrl(sub);
  EXPECT_EQ(Url(), ServerUrl("/page/frames-outer"));
  // `held` was taken two documents ago. It must still equal the element's contentWindow and show
  // the new path, while `answer`, a global of the earlier document, is gone.
  EXPECT_EQ(TitleAfter("document.title = held.location.pathname + ':' + (held === f.contentWindow) + ':' + typeof held.answer;"),
            "/page/blank:true:undefined");

  // A new document of the main frame takes the frame with it.
  size_t released = contexts.Count("release", sub);
  ASSERT_TRUE(LoadHtml(L"<p>after</p>"));
  EXPECT_EQ(contexts.Count("release", sub), released + 1);
  // `sub` now names a frame that no longer exists. Each lookup must answer with its empty result:
  // no URL, a zero value and a null exec state.
  EXPECT_EQ(FrameUrl(sub), "(none)");
  EXPECT_EQ(api::wkeRunJsByFrame(view, sub, "1", false), 0);
  EXPECT_EQ(api::wkeGetGlobalExecByFrame(view, sub), nullptr);
}

TEST_F(Frames, SrcdocAndBlankFramesShareTheOriginAndPostMessages) {
  // The srcdoc frame posts twice. The object is for any origin and gives "2two"; the string names
  // an origin the page doesn't have and must be dropped, or the title would gain a second entry
  // after a comma. The srcdoc iframe is the second in the markup, so the sender is frames[1].
  ASSERT_TRUE(LoadHtml(
      L"<iframe id=b></iframe>"
      L"<iframe id=s srcdoc=\"<p id=q>doc</p><script>parent.postMessage({n: 2, t: 'two'}, '*');"
      L"parent.postMessage('skipped', 'http://example.com');</script>\"></iframe>"
      L"<script>var got = [];"
      L"addEventListener('message', function (e) {"
      L"  got.push(e.data.n + e.data.t + ':' + e.origin + ':' + (e.source === frames[1]) + ':' + e.type);"
      L"  document.title = got.join(','); });</script>"));
  ASSERT_TRUE(WaitForTitle("2two:null:true:message")) << Title();
  // The cases run in order and share the page. The last one expects the title of the case before
  // it: postMessage delivers later, so nothing has changed when the script returns, and the wait
  // after the table sees the message arrive.
  ExpectTitles({
      {"var d = document.getElementById('b').contentDocument; d.body.innerHTML = '<b id=x>made</b>';"
       "document.title = d.getElementById('x').innerHTML + (frames[0].document === d);",
       "madetrue"},
      {"document.title = document.getElementById('s').contentDocument.getElementById('q').innerHTML;", "doc"},
      {"document.title = frames.length + ':' + typeof frames[2] + ':' + (window.parent === window) + ':' +"
       "(window.frameElement === null) + ':' + frames[1].location.href;",
       "2:undefined:true:true:about:srcdoc"},
      // A frame that wants its messages posts them to itself from the parent.
      {"frames[0].addEventListener('message', function (e) { document.title = 'child got ' + e.data; });"
       "frames[0].postMessage('hello', '*');",
       "2:undefined:true:true:about:srcdoc"},
  });
  ASSERT_TRUE(WaitForTitle("child got hello")) << Title();
  // Changing srcdoc loads the frame again.
  TitleAfter("document.getElementById('s').srcdoc = '<title>again</title>';");
  // The reload replaces the frame's document, so contentDocument is fetched anew on every turn. A
  // null document gives an empty title and the wait goes on.
  ASSERT_TRUE(PumpUntil([&] {
    TitleAfter("var d = document.getElementById('s').contentDocument; document.title = d ? d.title : '';");
    return Title() == "again";
  })) << Title();
}

TEST_F(Frames, AFramesetShowsItsFrames) {
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/frames-set")));
  EXPECT_EQ(Title(), "2:42:/page/blank:true");
  // The main document counts too, so three means the frameset's own document and two frames.
  EXPECT_EQ(contexts.ready.size(), 3u);
}

TEST_F(Frames, AnotherOriginIsReachedOnlyThroughMessages) {
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/frames-cross")));
  // Same port but the host is written as "localhost". An origin is compared by its text, so a
  // different host name is enough to make the frame foreign.
  std::string other = "http://localhost:" + std::to_string(QLOOKUP_TEST_PORT);
  TitleAfter(("document.getElementById('x').src = '" + other + "/page/frames-poster';").c_str());
  // `seen` stays empty until a message comes, which leaves an empty title and keeps the pump
  // running.
  ASSERT_TRUE(PumpUntil([&] {
    TitleAfter("document.title = seen.join(',');");
    return !Title().empty();
  })) << "no message came";
  EXPECT_EQ(Title(), "SecurityError@" + other + ":true");
  // Errors are cut at the first colon, so only the name is compared. Identity checks on windows
  // still work across origins, contentDocument is null, and in the second case 'read' would show
  // only if both the read and the write went through.
  ExpectTitles({
      {"var x = document.getElementById('x'), r;"
       "try { r = x.contentWindow.document.title; } catch (e) { r = e.message.split(':')[0]; }"
       "document.title = r + ':' + x.contentDocument + ':' + (x.contentWindow === frames[0]) + ':' + (frames[0].parent === window);",
       "SecurityError:null:true:true"},
      {"var r; try { r = frames[0].answer; frames[0].answer = 1; r = 'read'; } catch (e) { r = e.message.split(':')[0]; } document.title = r;",
       "SecurityError"},
  });
  // Its location can be set all the same, here to a page of this origin, which can be read then.
  TitleAfter(("frames[0].location = '" + ServerUrl("/page/first") + "';").c_str());
  // While the frame still shows the foreign document, contentDocument is null and the title is
  // empty. It becomes readable once the page of this origin is in place.
  ASSERT_TRUE(PumpUntil([&] {
    TitleAfter("var d = document.getElementById('x').contentDocument; document.title = d ? d.title : '';");
    return Title() == "First page";
  })) << Title();
}

// Whether the program saw a user's gesture from inside the frame's handlers.
std::vector<bool> frameGestures;
// The callback below is bound with a null param, so the view it must ask reaches it through this
// global.
wkeWebView gestureView = nullptr;
// Called by the frame's click handler while the click is being handled, the only time the question
// makes sense; each call adds one answer.
jsValue RecordFrameGesture(jsExecState, void*) {
  frameGestures.push_back(api::wkeIsProcessingUserGesture(gestureView));
  return api::jsUndefined();
}

TEST_F(Frames, TheFrameIsLaidOutPaintedAndTakesInputInItsBox) {
  // The vector is global, and this test compares its whole content at the end.
  frameGestures.clear();
  gestureView = view;
  api::wkeJsBindFunction("recordFrameGesture", &RecordFrameGesture, nullptr, 0);
  ASSERT_TRUE(LoadHtml(
      L"<body style='margin:0'><iframe id=f style='margin:10px' width=200 height=100 srcdoc=\""
      L"<body style='margin:0;background:#00ff00'><input id=t style='margin:0'>"
      L"<script>var clicks = [], outs = 0;document.onclick = function (e) { clicks.push(e.clientX + ',' + e.clientY); recordFrameGesture(); };"
      L"document.getElementById('t').onmouseout = function () { outs++; };</script>"
      L"\"></iframe><span id=after>after</span><input id=m onblur=\"document.title = 'main blurred'\">"));
  // A srcdoc frame may get its context after LoadHtml returns, so the test waits for the context
  // first and for the first green pixels next.
  ASSERT_TRUE(PumpUntil([&] { return contexts.Subframe(api::wkeWebFrameGetMainFrame(view)) != nullptr; }));
  wkeWebFrameHandle sub = contexts.Subframe(api::wkeWebFrameGetMainFrame(view));
  ASSERT_TRUE(PumpUntil([&] { return CountPixels(0xFF00FF00) > 0; })) << "the frame's document is painted";
  PumpPending();
  // With a 10px margin and the default 2px border, the frame starts at 10 and is 200 + 2 * 2 = 204
  // wide, while its own window is still 200. The text after it must lie beyond 10 + 204 = 214.
  ExpectTitles({
      {"var f = document.getElementById('f'), r = f.getBoundingClientRect();"
       "document.title = [r.left, r.top, r.width, r.height, f.offsetWidth, f.contentWindow.innerWidth,"
       "f.contentWindow.innerHeight, document.getElementById('after').offsetLeft > 214].join(',');",
       "10,10,204,104,204,200,100,true"},
  });
  // The green body fills the frame's box, less what the input covers, and no more.
  size_t green = CountPixels(0xFF00FF00);
  // The box holds 200 * 100 = 20000 pixels. The input hides an amount that depends on its font, so
  // only more than half is asked for; a count above 20000 would mean paint outside the box.
  EXPECT_GT(green, size_t(200 * 100 / 2));
  EXPECT_LE(green, size_t(200 * 100));
  std::vector<uint32_t> pixels = Snapshot();
  // Pixels are stored row by row, so the index is y * kWidth + x. Point (10, 10) is the corner of
  // the border; (200, 110) is the frame's own (188, 98), near its bottom right.
  EXPECT_NE(pixels[size_t(10) * kWidth + 10], 0xFF00FF00u) << "the border is not the frame's";
  EXPECT_EQ(pixels[size_t(110) * kWidth + 200], 0xFF00FF00u) << "inside the box, below the input";

  // A click inside the box reaches the frame's document at its own point; typed text goes to its input.
  TitleAfter("document.getElementById('m').focus();");
  // 12 is the 10px margin plus the 2px border, so this click is at (5, 5) in the frame, on its
  // input.
  Click(12 + 5, 12 + 5);
  EXPECT_EQ(Title(), "main blurred") << "the page's focused control lets go";
  EXPECT_EQ(TitleAfter("document.title = document.activeElement.tagName;"), "IFRAME") << "the frame holds the focus";
  Type(L"abc");
  wkeRect caret = api::wkeGetCaretRect(view);
  EXPECT_GT(caret.x, 12 + 3) << "after the typed text, in the view's coordinates";
  EXPECT_GE(caret.y, 12);
  EXPECT_LT(caret.y + caret.h, 12 + 40);
  // The second click is at (180, 5), right of the input. Both clicks bubble to the document and
  // are logged in the frame's coordinates, and the typed text stays.
  Click(12 + 180, 12 + 5);
  EXPECT_EQ(InFrame(sub, "document.getElementById('t').value + '|' + clicks.join(';')"), "abc|5,5;180,5");
  // The cursor is the frame's while the mouse is over it; leaving it, its document hears so.
  api::wkeFireMouseEvent(view, WM_MOUSEMOVE, 12 + 5, 12 + 5, 0);
  EXPECT_EQ(api::wkeGetCursorInfoType(view), 3) << "the I-beam of the frame's text box";
  api::wkeFireMouseEvent(view, WM_MOUSEMOVE, 400, 250, 0);
  EXPECT_EQ(api::wkeGetCursorInfoType(view), 0);
  // The mouse left the input twice: when it went from the first click to the second, and again
  // when it moved from the input out to the page.
  EXPECT_EQ(InFrame(sub, "outs"), "2");
  EXPECT_EQ(frameGestures, (std::vector<bool>{true, true})) << "the frame's click handlers run for the user";
  gestureView = nullptr;
}

// The focus goes into a frame and out of it as in browsers: the frame
// element is its document's active element meanwhile, and Tab goes through
// the frame's elements in their place in the order around.
TEST_F(Frames, TheFocusGoesIntoAFrameAndOutAgain) {
  // state() joins six fields: the page's active element and hasFocus, the same two for the frame,
  // then the events logged in the page and in the frame. It empties both logs as it reads them, so
  // each step reports only its own events and must be read exactly once.
  ASSERT_TRUE(LoadHtml(
      L"<body style='margin:0'><a id=before href=#b>before</a><iframe id=f srcdoc=\""
      L"<body style='margin:0'><input id=i1 value=one><input id=i2><script>var log = [];"
      L"for (var i = 1; i < 3; i++) { var e = document.getElementById('i' + i);"
      L"e.onfocus = e.onblur = function (ev) { log.push(ev.type + ' ' + ev.target.id); }; }</script>"
      L"\"></iframe><a id=after href=#a>after</a><script>var log = [], f = document.getElementById('f');"
      L"var all = document.querySelectorAll('a, iframe');"
      L"for (var i = 0; i < all.length; i++) all[i].onfocus = all[i].onblur = function (ev) { log.push(ev.type + ' ' + ev.target.id); };"
      L"function state() { var d = f.contentDocument, w = f.contentWindow;"
      L"  var r = [document.activeElement.id || document.activeElement.tagName, document.hasFocus(),"
      L"    d.activeElement.id || d.activeElement.tagName, d.hasFocus(), log.join(','), w.log.join(',')].join('|');"
      L"  log = []; w.log = []; return r; }</script>"));
  ASSERT_TRUE(PumpUntil([&] { return contexts.Subframe(api::wkeWebFrameGetMainFrame(view)) != nullptr; }));
  PumpPending();
  auto tab = [&](bool shift) {
    // `held` lives until the lambda returns, so the shift key counts as down for the whole Key
    // call.
    HeldKeys held = shift ? HeldKeys{VK_SHIFT} : HeldKeys{};
    EXPECT_TRUE(Key(VK_TAB));
  };
  // What headless chromium gives for the same steps (no focus or blur at the frame element).
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* state;
  };
  // Every step starts from the focus the one before it left, so they can't be reordered or dropped
  // singly. For example, Tab from `before` gives "f|true|i1|true|blur before|focus i1": the page
  // names the frame element as active, the frame names its input.
  const Step steps[] = {
      {"focus()", [&] { api::wkeRunJS(view, "document.getElementById('before').focus();"); }, "before|true|BODY|false|focus before|"},
      {"Tab", [&] { tab(false); }, "f|true|i1|true|blur before|focus i1"},
      {"Tab", [&] { tab(false); }, "f|true|i2|true||blur i1,focus i2"},
      {"Tab", [&] { tab(false); }, "after|true|BODY|false|focus after|blur i2"},
      {"Shift+Tab", [&] { tab(true); }, "f|true|i2|true|blur after|focus i2"},
      {"Shift+Tab", [&] { tab(true); }, "f|true|i1|true||blur i2,focus i1"},
      {"Shift+Tab", [&] { tab(true); }, "before|true|BODY|false|focus before|blur i1"},
      {"a click in the frame's body", [&] { Click(60 + 100, 100); }, "f|true|BODY|true|blur before|"},
      {"a click on the first input", [&] { Click(60 + 10, 10); }, "f|true|i1|true||focus i1"},
      {"a click in the page", [&] { Click(400, 300); }, "BODY|true|BODY|false||blur i1"},
      // A script's focus() takes the keys along; on the frame element itself its events fire.
      {"i2.focus() from the page", [&] { api::wkeRunJS(view, "f.contentDocument.getElementById('i2').focus();"); },
       "f|true|i2|true||focus i2"},
      {"after.focus()", [&] { api::wkeRunJS(view, "document.getElementById('after').focus();"); },
       "after|true|BODY|false|focus after|blur i2"},
      {"f.focus()", [&] { api::wkeRunJS(view, "f.focus();"); }, "f|true|BODY|true|blur after,focus f|"},
      {"before.focus()", [&] { api::wkeRunJS(view, "document.getElementById('before').focus();"); },
       "before|true|BODY|false|blur f,focus before|"},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(TitleAfter("document.title = state();"), step.state) << step.what;
  }
  // Keys go where the focus is: typed text over the text Tab selected in the frame's input.
  tab(false);
  Type(L"x");
  EXPECT_EQ(TitleAfter("document.title = f.contentDocument.getElementById('i1').value;"), "x");
}

TEST_F(Frames, TheWheelScrollsTheFrameUnderTheMouse) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0;height:2000px'><iframe width=200 height=100 srcdoc=\""
                       L"<body style='height:1000px'>tall</body>\"></iframe>"));
  ASSERT_TRUE(PumpUntil([&] { return contexts.Subframe(api::wkeWebFrameGetMainFrame(view)) != nullptr; }));
  wkeWebFrameHandle sub = contexts.Subframe(api::wkeWebFrameGetMainFrame(view));
  PumpPending();
  // (50, 50) lies within the 200 by 100 frame, while (300, 200) further down is outside it. A
  // negative delta scrolls down.
  EXPECT_TRUE(api::wkeFireMouseWheelEvent(view, 50, 50, -120, 0));
  EXPECT_GT(std::stoi(InFrame(sub, "pageYOffset")), 0);
  EXPECT_EQ(TitleAfter("document.title = pageYOffset;"), "0") << "the page around stays";
  EXPECT_TRUE(api::wkeFireMouseWheelEvent(view, 300, 200, -120, 0));
  EXPECT_NE(TitleAfter("document.title = pageYOffset;"), "0") << "outside the frame, the page scrolls";
}

// A frame half scrolled out of the view keeps its document where it was:
// what shows is painted, a click lands at the frame's own point.
TEST_F(Frames, AFramePartlyOutOfViewKeepsItsOrigin) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0;height:2000px'><div style='height:100px'></div>"
                       L"<iframe width=200 height=100 srcdoc=\"<body style='margin:0;background:#00ff00'><div style='height:100px'></div>"
                       L"<script>var at = '';document.onmousedown = function (e) { at = e.clientX + ',' + e.clientY; };"
                       L"</script></body>\"></iframe>"));
  ASSERT_TRUE(PumpUntil([&] { return contexts.Subframe(api::wkeWebFrameGetMainFrame(view)) != nullptr; }));
  wkeWebFrameHandle sub = contexts.Subframe(api::wkeWebFrameGetMainFrame(view));
  // Waits for the full 20000 pixels, not just some, so that the count after scrolling is compared
  // with a box known to be wholly painted.
  ASSERT_TRUE(PumpUntil([&] { return CountPixels(0xFF00FF00) == size_t(200 * 100); }));
  TitleAfter("scrollTo(0, 150);");
  PumpPending();
  // The content box was at 102..202 of the page: 52 of its rows show.
  EXPECT_EQ(CountPixels(0xFF00FF00), size_t(200 * 52));
  // View point (52, 20) is page point (52, 170). Less the border on the left and the box's top at
  // 102, that is (50, 68) in the frame, although the frame's upper rows are out of view.
  Click(2 + 50, 20);
  EXPECT_EQ(InFrame(sub, "at"), "50,68");
}

// The frame's loads are the view's: its cookies, its proxy and the loader's
// callbacks, which may take a frame's request over; the page loads all the same.
struct FrameLoader {
  std::vector<std::string> begun;
};
bool OnFrameBegin(wkeWebView, void* param, const char* url, wkeNetJob) {
  // Recorded before the decision, so requests that are taken over are listed too.
  static_cast<FrameLoader*>(param)->begun.push_back(url);
  std::string address(url);
  // True takes the request over from the loader. Only URLs ending in the five characters "?grab"
  // qualify; the length is checked first so that substr never starts before the string.
  return address.size() > 5 && address.substr(address.size() - 5) == "?grab";
}

TEST_F(Frames, AFrameLoadsThroughTheViewsLoader) {
  FrameLoader loader;
  api::wkeOnLoadUrlBegin(view, &OnFrameBegin, &loader);
  wkeProxy proxy{};
  proxy.type = 1;
  std::strcpy(proxy.hostname, "localhost");
  proxy.port = QLOOKUP_PROXY_PORT;
  api::wkeSetViewProxy(view, &proxy);
  // Loaded as the main page, this puts the cookie in the view; the frame's request further down
  // has to carry it.
  ASSERT_TRUE(LoadUrl(ServerUrl("/set-cookie?framecookie=7")));
  // The tick count sets this URL apart from those of earlier runs, so finding it in the proxy's
  // log points to this request.
  std::string marked = "/echo?frame-" + std::to_string(GetTickCount());
  // The body decodes to an iframe with src /echo?grab. The callback takes that request over and
  // supplies nothing for it, yet the page around must finish.
  ASSERT_TRUE(LoadUrl(ServerUrl("/respond?type=text/html&body=%3Ciframe%20src%3D%2Fecho%3Fgrab%3E%3C%2Fiframe%3E")));
  EXPECT_EQ(finishes.back().result, WKE_LOADING_SUCCEEDED) << "a frame taken over does not hold the page up";
  EXPECT_NE(std::find(loader.begun.begin(), loader.begun.end(), ServerUrl("/echo?grab")), loader.begun.end());
  TitleAfter(("var f = document.createElement('iframe'); f.src = '" + marked + "';"
              "f.onload = function () { document.title = f.contentDocument.body.innerHTML.indexOf('framecookie=7') >= 0; };"
              "document.body.appendChild(f);").c_str());
  ASSERT_TRUE(WaitForTitle("true")) << Title();
  EXPECT_NE(std::find(loader.begun.begin(), loader.begun.end(), ServerUrl(marked)), loader.begun.end());
  wkeProxy none{};
  // The proxy is taken off before its log is read, so the log page is fetched directly.
  api::wkeSetViewProxy(view, &none);
  ASSERT_TRUE(LoadUrl("http://127.0.0.1:" + std::to_string(QLOOKUP_PROXY_PORT) + "/proxy-log"));
  EXPECT_NE(std::string(api::wkeGetSource(view)).find(ServerUrl(marked)), std::string::npos);
}

TEST_F(Frames, NestingStopsAndARemovedFrameGoesWithItsTimers) {
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/frames-self")));  // its load waits for every frame's
  // Sorting and removing duplicates turns the ready list into the set of frames. Here both the set
  // and the raw list must be 7: a larger raw list would mean a frame became ready more than once.
  std::vector<wkeWebFrameHandle> distinct = contexts.ready;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  EXPECT_EQ(distinct.size(), 7u) << "the main frame and six nested frames, no more";
  EXPECT_EQ(contexts.ready.size(), 7u) << "each document once";

  // Nor does one that frames itself five times over.
  contexts = {};
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/frames-wide")));
  distinct = contexts.ready;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  EXPECT_EQ(distinct.size(), 101u) << "the main frame and a hundred frames";

  contexts = {};
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/frames-outer")));
  // Shows that the frame's timer is running before the frame is removed; without that, an
  // unchanged count afterwards would prove nothing.
  ASSERT_TRUE(PumpUntil([&] {
    TitleAfter("document.title = window.ticks > 2 ? 'ticking' : '';");
    return Title() == "ticking";
  }));
  wkeWebFrameHandle sub = contexts.Subframe(api::wkeWebFrameGetMainFrame(view));
  size_t released = contexts.Count("release", sub);
  api::wkeRunJS(view, "var f = document.getElementById('f'); f.parentNode.removeChild(f);");
  // Checked right after the script with no pumping, so the release has to happen during
  // removeChild itself.
  EXPECT_EQ(contexts.Count("release", sub), released + 1) << "the context goes with the element";
  std::string stopped = TitleAfter("document.title = ticks;");
  // The condition is never true, so this just dispatches messages for 200 ms, time in which a
  // surviving timer would raise `ticks`.
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(TitleAfter("document.title = ticks;"), stopped) << "its timers went too";
  EXPECT_EQ(FrameUrl(sub), "(none)");
  EXPECT_EQ(TitleAfter("document.title = window.length;"), "0");
}

TEST_F(Frames, AnHttpFrameNeverOpensAFile) {
  char path[MAX_PATH];
  GetFullPathNameA(QLOOKUP_TEST_DATA "/support/pages/first.html", MAX_PATH, path, nullptr);
  std::string file = std::string("file:///") + path;
  // GetFullPathNameA gives backslashes, while a file URL uses forward slashes. The same string is
  // compared with FrameUrl later, so its form matters.
  std::replace(file.begin(), file.end(), '\\', '/');
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/blank")));
  TitleAfter(("var f = document.createElement('iframe'); f.src = '" + file + "';"
              "f.onload = function () { document.title = 'loaded'; }; document.body.appendChild(f);")
                 .c_str());
  // The load event fires even though the file must not be shown, so the real check is the frame's
  // content: a phrase of the file must be absent from its body.
  ASSERT_TRUE(WaitForTitle("loaded"));
  wkeWebFrameHandle sub = contexts.Subframe(api::wkeWebFrameGetMainFrame(view));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(Described(api::wkeRunJsByFrame(view, sub, "document.body.innerHTML.indexOf('first page of the') < 0", false)),
            "boolean:true");
  // Nor does a blank frame of the page, sent there by the page's script.
  TitleAfter(("var b = document.createElement('iframe'); document.body.appendChild(b);"
              "b.onload = function () { document.title = 'blank loaded'; };"
              "b.contentWindow.location.href = '" + file + "';")
                 .c_str());
  ASSERT_TRUE(WaitForTitle("blank loaded"));
  wkeWebFrameHandle blank = nullptr;
  // There are now two subframes and Subframe would give the first one, so the second is found by
  // its URL. The frame still reports the file's address although it doesn't show the file.
  for (const FrameContexts::Event& e : contexts.events)
    if (FrameUrl(e.frame) == file && e.frame != sub) blank = e.frame;
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(Described(api::wkeRunJsByFrame(view, blank, "document.body.innerHTML.indexOf('first page of the') < 0", false)),
            "boolean:true");
}

}  // namespace
}  // namespace integration
