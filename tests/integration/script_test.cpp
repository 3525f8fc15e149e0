// Page scripts in the stand-in: scripts in document order, the DOM subset and
// what its changes show, page events from real input, the dialogs, console
// and navigator, window.open, the functions and globals the program gives to
// scripts (also through the program's own script bridge), wkeRunJS values,
// script errors and bad arguments. Pages report what they saw through
// document.title.
#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/script_bridge.h"
#include "tests/integration/script_fixture.h"

namespace integration {
namespace {

TEST_F(Scripts, InlineScriptsRunInDocumentOrderAndSetTheTitle) {
  // The second script reads what the first one stored from the title element, so the result shows
  // both the order and that scripts share their globals. The text/plain block is data and must not
  // run.
  ASSERT_TRUE(LoadHtml(L"<title>first</title><script>var seen = document.title;</script>"
                       L"<p>text</p><script>document.title = seen + ',second';</script>"
                       L"<script type='text/plain'>document.title = 'not a script';</script>"));
  EXPECT_EQ(Title(), "first,second");
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.back(), "first,second");
  EXPECT_TRUE(console.empty());
}

// However often one script changes the title, the view reports it once,
// when the script returns, and before the script opens a dialog.
TEST_F(Scripts, TitleChangesOfOneScriptAreReportedOnceWhenItReturnsOrOpensADialog) {
  ASSERT_TRUE(LoadHtml(L"<p>titles</p>"));
  // Drops what was reported while loading, so that the exact comparison below covers the one
  // script.
  titles.clear();
  api::wkeRunJS(view, "for (var i = 1; i <= 100; i++) document.title = 'title ' + i;");
  EXPECT_EQ(titles, (std::vector<std::string>{"title 100"}));

  titles.clear();
  // Refers to the fixture's list of reported titles and copies it when the alert opens, which
  // shows what the program knew at that moment.
  struct AtAlert {
    std::vector<std::string>& titles;
    std::vector<std::string> seen;
  } atAlert{titles, {}};
  api::wkeOnAlertBox(
      view,
      [](wkeWebView, void* param, wkeString) {
        auto* at = static_cast<AtAlert*>(param);
        // A copy, because the list goes on growing once the script continues.
        at->seen = at->titles;
      },
      &atAlert);
  // 'a' is overwritten before anything is reported. 'b' has to be out when the alert opens, and
  // 'c' follows when the script returns, so the list ends as b, c.
  api::wkeRunJS(view, "document.title = 'a'; document.title = 'b'; alert('x'); document.title = 'c';");
  EXPECT_EQ(atAlert.seen, (std::vector<std::string>{"b"}));
  EXPECT_EQ(titles, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(Title(), "c");
}

TEST_F(Scripts, ExternalScriptsRunInDocumentOrderBeforeTheLoadFinishes) {
  ASSERT_TRUE(LoadUrl(ServerUrl("/page/scripts")));
  EXPECT_EQ(finishes.back().result, WKE_LOADING_SUCCEEDED);
  EXPECT_EQ(Title(), "inline,external,after") << "the scripts after an external one wait for it";
  // The page also names a script that the server answers with 404. It leaves one error in the
  // console and does not hold up the scripts after it.
  ASSERT_EQ(console.size(), 1u);
  EXPECT_EQ(console[0].level, WKE_CONSOLE_ERROR);
  EXPECT_EQ(console[0].message, "The script could not be loaded: " + ServerUrl("/status/404"));

  char directory[MAX_PATH];
  GetTempPathA(MAX_PATH, directory);
  // The file name contains a space and the page refers to it as %20, so the address must be
  // decoded before the file is opened.
  std::string script = std::string(directory) + "qlookup script.js";
  std::string page = std::string(directory) + "qlookup script page.html";
  // Both streams are temporaries that close at the end of their statements, so the files are
  // complete before the page is loaded.
  std::ofstream(script, std::ios::binary) << "document.title += ',local';";
  std::ofstream(page, std::ios::binary) << "<script>document.title = 'file'</script><script src='qlookup%20script.js'>"
                                           "</script><script>document.title += ',after'</script>";
  api::wkeLoadFileW(view, Wide(page).c_str());
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Title(), "file,local,after");
  DeleteFileA(script.c_str());
  DeleteFileA(page.c_str());
}

TEST_F(Scripts, DomReadsAndChangesShowInWhatThePageReports) {
  // Attributes without quotes and list items without end tags are used on purpose: the cases below
  // see what the parser made of them, such as quoted attributes in outerHTML and three separate
  // items.
  ASSERT_TRUE(LoadHtml(L"<body><p id=p class=c>one <b>two</b></p><div id=d>x</div><input id=i value=start>"
                       L"<ul><li>a<li>b<li>c</ul><script>var declared = 'v';</script></body>"));
  struct Case {
    const char* script;
    const char* title;
  };
  // The cases share one page and run in order, so a change stays for those after it. Cases that
  // use 'd' must come before the one that swaps it for a span, and the outerHTML of 'p' must be
  // read before a style attribute is added. The last case calls getElementById without its
  // document.
  const Case cases[] = {
      {"document.title = document.getElementById('p').innerHTML", "one <b>two</b>"},
      {"document.title = document.getElementById('p').outerHTML", "<p id=\"p\" class=\"c\">one <b>two</b></p>"},
      {"document.title = document.getElementById('p').textContent", "one two"},
      {"document.title = document.getElementById('p').tagName + document.getElementById('p').className", "Pc"},
      {"document.title = document.getElementsByTagName('li').length + document.getElementsByTagName('li')[2].innerHTML",
       "3c"},
      {"document.title = String(document.getElementById('none'))", "null"},
      {"var d = document.getElementById('d'); d.innerHTML = '<i>new</i> text';"
       "document.title = d.getElementsByTagName('i').length + d.textContent",
       "1new text"},
      {"var d = document.getElementById('d'); d.textContent = '<b>plain</b>';"
       "document.title = d.getElementsByTagName('b').length + d.innerHTML",
       "0&lt;b&gt;plain&lt;/b&gt;"},
      {"document.getElementById('d').outerHTML = '<span id=s>swapped</span>';"
       "document.title = (document.getElementById('d') === null) + document.getElementById('s').textContent",
       "trueswapped"},
      {"document.title = document.getElementById('i').value", "start"},
      {"document.getElementById('i').value = 'changed'; document.title = document.getElementById('i').value",
       "changed"},
      {"var p = document.getElementById('p'); p.style.color = 'red'; p.style.display = 'block';"
       "document.title = p.getAttribute('style') + '|' + p.style.color",
       "color: red; display: block;|red"},
      {"document.title = (document.getElementById('p') === document.getElementById('p')) + ''", "true"},
      {"document.title = document.body.tagName + document.documentElement.tagName", "BODYHTML"},
      // window and the scripts' globals are one.
      {"window.madeOnWindow = 'w'; document.title = madeOnWindow + window.declared", "wv"},
      {"document.title = typeof window.neverDefined + typeof document.neverDefined", "undefinedundefined"},
      {"var f = document.getElementById; document.title = f('p').id", "p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(TitleAfter(c.script), c.title);
  }
  // The console would hold an error from a case that threw, so an empty one confirms that all of
  // them ran through.
  EXPECT_TRUE(console.empty());
}

// element.style reads and writes the style attribute with the CSS parser that
// styles the page: a ';' inside url(...) ends no declaration, comments and
// !important are not part of a value.
TEST_F(Scripts, ElementStyleReadsDeclarationsAsTheStylesDo) {
  // The first style has a ';' inside url(...), the second an !important and a comment; splitting
  // the text at each ';' or ':' would get both wrong.
  ASSERT_TRUE(LoadHtml(L"<body><p id=url style='background:url(a;b);color:red'>u</p>"
                       L"<p id=marked style='color: red !important; /* note */ margin : 2px'>m</p></body>"));
  struct Case {
    const char* script;
    const char* title;
  };
  // These too build on one another. Setting cssText replaces the whole attribute, leaving opacity,
  // width and float. The last case adds margin-left, which makes four, and removes opacity, which
  // returns its value: "3px", "important", "0.5" and the remaining length 3 read as
  // "3pximportant0.53".
  const Case cases[] = {
      {"var s = document.getElementById('url').style; document.title = s.background + '|' + s.color",
       "url(a;b)|red"},
      {"var p = document.getElementById('url'); p.style.color = 'blue'; document.title = p.getAttribute('style')",
       "background: url(a;b); color: blue;"},
      {"var s = document.getElementById('marked').style; document.title = s.color + '|' + s.margin", "red|2px"},
      {"var p = document.getElementById('marked'); p.style.margin = ''; document.title = p.getAttribute('style')",
       "color: red !important;"},
      // Numbers read back as a browser writes them; the known properties are members, others are not.
      {"var p = document.getElementById('url'); p.style.cssText = 'opacity:.5; width: 1.50em; float: left';"
       "document.title = [p.style.opacity, p.style.width, p.style.cssFloat, p.style.cssText].join('|')",
       "0.5|1.5em|left|opacity: 0.5; width: 1.5em; float: left;"},
      {"var s = document.getElementById('url').style; document.title = ('opacity' in s) + '' + ('fooBar' in s) + "
       "typeof s.borderTopWidth + typeof s.getPropertyValue",
       "truefalsestringfunction"},
      {"var p = document.getElementById('url'); p.style.setProperty('margin-left', '3px', 'important');"
       "document.title = p.style.marginLeft + p.style.getPropertyPriority('margin-left') + p.style.removeProperty('opacity') + "
       "p.style.length",
       "3pximportant0.53"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(TitleAfter(c.script), c.title);
  }
}

TEST_F(Scripts, StyleAndContentChangesShowInThePaintedView) {
  // Without a body margin the box starts at the corner and fills the width, so its colour covers
  // far more than the 1000 pixels asked for below.
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><div id=box style='background-color:#ff0000;height:40px'>&nbsp;</div>"
                       L"</body>"));
  // Opaque colours, with alpha in the highest byte, then red, green and blue.
  constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
  EXPECT_GT(CountPixels(kRed), 1000u);
  // The test asks for no layout or paint between a script and the count after it, so the change
  // itself must be enough to bring the picture up to date. Zero pixels of the old colour means
  // that nothing stale is left.
  api::wkeRunJS(view, "document.getElementById('box').style.backgroundColor = '#0000ff';");
  EXPECT_EQ(CountPixels(kRed), 0u);
  EXPECT_GT(CountPixels(kBlue), 1000u);
  api::wkeRunJS(view, "document.getElementById('box').style.display = 'none';");
  EXPECT_EQ(CountPixels(kBlue), 0u);
  api::wkeRunJS(view, "document.body.innerHTML = '<p style=\"background:#ff0000;height:30px\">back</p>';");
  EXPECT_GT(CountPixels(kRed), 1000u);
}

TEST_F(Scripts, ClickReachesAttributePropertyAndListenerHandlersAndBubbles) {
  // The script clears the title last, so the clicks append to an empty one. Its variable b is a
  // global, which the later script uses again.
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><div id=outer><button id=b style='margin:0'"
                       L" onclick=\"document.title += 'attribute,'\">press</button></div>"
                       L"<script>var b = document.getElementById('b');"
                       L"b.addEventListener('click', function(e) { document.title += e.type + '-listener,'; });"
                       L"document.getElementById('outer').onclick = function(e) {"
                       L"  document.title += 'outer:' + e.target.id + ','; };"
                       L"document.addEventListener('click', function() { document.title += 'document'; });"
                       L"document.title = '';</script></body>"));
  // The button sits in the corner without a margin, so this point hits it. Its own handlers run
  // first, attribute before listener, then the event rises to the div, where e.target is still the
  // button, and on to the document.
  Click(8, 8);
  EXPECT_EQ(Title(), "attribute,click-listener,outer:b,document");

  // The property takes the place that the attribute's handler had in the order, so it still runs
  // before the listener although it was set later.
  api::wkeRunJS(view, "document.title = ''; b.onclick = function() { document.title += 'property,'; };");
  Click(8, 8);
  EXPECT_EQ(Title(), "property,click-listener,outer:b,document") << "the property replaces the attribute";
}

TEST_F(Scripts, ClickHandlerThatCancelsKeepsALinkFromNavigating) {
  // Returning false from an attribute handler cancels the click's default action, which for a link
  // is to navigate.
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><a id=a href='http://127.0.0.1:1/target' onclick='return false'>"
                       L"link</a></body>"));
  std::vector<std::string> navigations;
  api::wkeOnNavigation(
      view,
      [](wkeWebView, void* param, int, wkeString url) {
        static_cast<std::vector<std::string>*>(param)->push_back(Narrow(api::wkeGetStringW(url)));
        return false;  // seen; nothing is fetched
      },
      &navigations);
  Click(5, 5);
  // A navigation that was merely put off would be asked about during this pumping, so the empty
  // list means that none was started.
  PumpPending();
  EXPECT_TRUE(navigations.empty());
  // The same click without the handler must navigate. This shows that the point does hit the link
  // and that the empty list above was not due to a missed click.
  api::wkeRunJS(view, "document.getElementById('a').onclick = null;");
  Click(5, 5);
  PumpPending();
  EXPECT_EQ(navigations, (std::vector<std::string>{"http://127.0.0.1:1/target"}));
}

TEST_F(Scripts, TypingFocusAndKeysReachTheirHandlers) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><input id=i style='margin:0'"
                       L" onfocus=\"document.title = 'focus'\""
                       L" oninput='document.title = this.value'"
                       L" onkeydown=\"if (event.keyCode == 13) document.title = 'enter:' + this.value\"></body>"));
  // The view gets the focus first; the click then moves it to the input inside the page, which
  // raises the focus event.
  api::wkeSetFocus(view);
  Click(5, 5);
  EXPECT_EQ(Title(), "focus");
  Type(L"ab");
  EXPECT_EQ(Title(), "ab");
  Key(VK_BACK);
  EXPECT_EQ(Title(), "a");
  // Return has key code 13, so the keydown handler reports the value, which is "a" after the
  // backspace.
  Key(VK_RETURN);
  EXPECT_EQ(Title(), "enter:a");
}

TEST_F(Scripts, KeyDownHandlerThatCancelsKeepsTheKeyFromTheControl) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><input id=i style='margin:0'></body>"
                       L"<script>document.getElementById('i').onkeydown = function(e) {"
                       L"  if (e.keyCode == 8) e.preventDefault(); };</script>"));
  Click(5, 5);
  Type(L"xy");
  // The key is still expected to give true although the page cancelled it; the unchanged "xy"
  // shows that the control did not act on it.
  EXPECT_TRUE(Key(VK_BACK));
  EXPECT_EQ(TitleAfter("document.title = document.getElementById('i').value"), "xy");
}

TEST_F(Scripts, LoadEventReachesTheBodyAttributeAndWindowHandlers) {
  // The script sets 'loaded:' while the page is being read, and both handlers append to it later.
  // The attribute comes first because the body tag is read before the listener is added.
  ASSERT_TRUE(LoadHtml(L"<body onload=\"document.title += 'attribute'\"><script>"
                       L"window.addEventListener('load', function() { document.title += ',listener'; });"
                       L"document.title = 'loaded:';</script></body>"));
  EXPECT_EQ(Title(), "loaded:attribute,listener");
  // A new document starts without the handlers of the last one, so the title is exactly what this
  // property sets.
  ASSERT_TRUE(LoadHtml(L"<script>window.onload = function() { document.title = 'property'; };</script>"));
  EXPECT_EQ(Title(), "property");
}

// The dialogs: the texts reach the callbacks, and the answers reach the page.
struct Dialogs {
  std::vector<std::string> asked;
  bool confirmAnswer = true;
  bool promptAccepted = true;
};

void OnAlert(wkeWebView, void* param, wkeString message) {
  static_cast<Dialogs*>(param)->asked.push_back("alert:" + Narrow(api::wkeGetStringW(message)));
}
bool OnConfirm(wkeWebView, void* param, wkeString message) {
  auto* dialogs = static_cast<Dialogs*>(param);
  dialogs->asked.push_back("confirm:" + Narrow(api::wkeGetStringW(message)));
  return dialogs->confirmAnswer;
}
bool OnPrompt(wkeWebView, void* param, wkeString message, wkeString defaultText, wkeString result) {
  auto* dialogs = static_cast<Dialogs*>(param);
  dialogs->asked.push_back("prompt:" + Narrow(api::wkeGetStringW(message)) + "/" +
                           Narrow(api::wkeGetStringW(defaultText)));
  // False is a cancelled prompt. The result stays unset and the page gets null, which differs from
  // an empty answer.
  if (!dialogs->promptAccepted) return false;
  // Seven characters, the last outside ASCII, so that the script can check both length and
  // character: charCodeAt(6) is 0x4E2D, or 20013.
  const wchar_t answer[] = L"typed \x4E2D";
  // The answer is written into the string passed in by the caller, and the true returned below
  // makes it count.
  api::wkeSetStringW(result, answer, wcslen(answer));
  return true;
}

TEST_F(Scripts, DialogsReachTheirCallbacksAndTheAnswersComeBack) {
  Dialogs dialogs;
  api::wkeOnAlertBox(view, &OnAlert, &dialogs);
  api::wkeOnConfirmBox(view, &OnConfirm, &dialogs);
  api::wkeOnPromptBox(view, &OnPrompt, &dialogs);
  ASSERT_TRUE(LoadHtml(L"<p>dialogs</p>"));

  // The text of the prompt is turned into its length and a character code, so a wrong conversion
  // shows up as plain digits in the title.
  const char kAsk[] =
      "alert('hello ' + 1); var yes = confirm('sure?'); var text = prompt('name?', 'default');"
      "document.title = yes + '|' + (text === null ? 'null' : text.length + ':' + text.charCodeAt(6));";
  EXPECT_EQ(TitleAfter(kAsk), "true|7:20013");
  EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"alert:hello 1", "confirm:sure?", "prompt:name?/default"}));

  dialogs.confirmAnswer = false;
  dialogs.promptAccepted = false;
  EXPECT_EQ(TitleAfter(kAsk), "false|null");
  // The callback must get an empty string here, not the word "undefined".
  EXPECT_EQ(TitleAfter("alert(); document.title = 'after'"), "after");
  EXPECT_EQ(dialogs.asked.back(), "alert:") << "alert without a message shows an empty one";
}

TEST_F(Scripts, ConsoleReachesTheConsoleCallbackWithItsLevel) {
  // Several arguments are joined with spaces, and values that are not strings are written as a
  // script would write them. info() without arguments still makes a message, an empty one.
  ASSERT_TRUE(LoadHtml(L"<script>console.log('text', 1, 2.5, true, null); console.warn('careful');"
                       L"console.error('broken'); console.info(); </script>"));
  // Stops the test if the count is wrong, since the lines below read the elements by index.
  ASSERT_EQ(console.size(), 4u);
  EXPECT_EQ(console[0].level, WKE_CONSOLE_LOG);
  EXPECT_EQ(console[0].message, "text 1 2.5 true null");
  EXPECT_EQ(console[0].source, "about:blank");
  EXPECT_EQ(console[1].level, WKE_CONSOLE_WARNING);
  EXPECT_EQ(console[1].message, "careful");
  EXPECT_EQ(console[2].level, WKE_CONSOLE_ERROR);
  EXPECT_EQ(console[3].level, WKE_CONSOLE_INFO);
  EXPECT_EQ(console[3].message, "");
}

TEST_F(Scripts, NavigatorReadsTheDeviceParameterAndTheUserAgent) {
  // Both settings are made before the page is loaded, because its script reads them while the page
  // is being built.
  api::wkeSetDeviceParameter(view, "navigator.platform", "Linux", 0, 0.0f);
  api::wkeSetUserAgentW(view, L"TestAgent/1.0");
  ASSERT_TRUE(LoadHtml(L"<script>document.title = navigator.platform + '|' + window.navigator.userAgent;</script>"));
  EXPECT_EQ(Title(), "Linux|TestAgent/1.0");
}

// Answers with the opener itself, so the opened address loads into the fixture's view and its own
// helpers can wait for the load and read the address.
wkeWebView AnswerWithSameView(wkeWebView view, void* param, int, wkeString url, const void*) {
  static_cast<std::vector<std::string>*>(param)->push_back(Narrow(api::wkeGetStringW(url)));
  return view;
}

TEST_F(Scripts, WindowOpenAsksTheCreateViewCallbackAndLoadsIntoItsView) {
  std::vector<std::string> requested;
  api::wkeOnCreateView(view, &AnswerWithSameView, &requested);
  ASSERT_TRUE(LoadHtml(L"<p>opener</p>"));
  api::wkeRunJS(view, "window.open('about:blank#opened');");
  ASSERT_EQ(requested, (std::vector<std::string>{"about:blank#opened"}));
  ASSERT_TRUE(WaitForLoad());
  EXPECT_EQ(Url(), "about:blank#opened");

  // With the callback removed there is no view to open into, and the page learns this from the
  // null that window.open returns.
  api::wkeOnCreateView(view, nullptr, nullptr);
  EXPECT_EQ(TitleAfter("document.title = String(window.open('about:blank#none'))"), "null");
}

// A bound native function: which one was called, with which parameter.
std::vector<std::pair<jsExecState, void*>> nativeCalls;

// Lets a native function run a script in the view under test. Set by the test that needs it and
// cleared again at its end.
wkeWebView nativeView = nullptr;

// Notes the execution state and the parameter, the two things by which a test can tell the calls
// apart.
jsValue RecordNativeCall(jsExecState es, void* param) {
  nativeCalls.emplace_back(es, param);
  return api::jsUndefined();
}

TEST_F(Scripts, BoundFunctionsReachTheirFunctionWithTheirParameter) {
  // The list is a global and outlives a test, so calls from an earlier one are dropped.
  nativeCalls.clear();
  // Just their addresses matter: they mark which binding a call came through, since both names
  // lead to the same function.
  int first = 0, second = 0;
  api::wkeJsBindFunction("boundFirst", &RecordNativeCall, &first, 0);
  ASSERT_TRUE(LoadHtml(L"<script>document.title = typeof boundFirst(1, 2);</script>"));
  EXPECT_EQ(Title(), "undefined");
  api::wkeJsBindFunction("boundSecond", &RecordNativeCall, &second, 1);  // into the page already shown
  api::wkeRunJS(view, "boundSecond(); window.boundFirst();");
  // One call came from the page's script and two from the later one, in the order boundFirst,
  // boundSecond, boundFirst.
  ASSERT_EQ(nativeCalls.size(), 3u);
  jsExecState es = api::wkeGlobalExec(view);
  EXPECT_EQ(nativeCalls[0], std::make_pair(es, static_cast<void*>(&first)));
  EXPECT_EQ(nativeCalls[1], std::make_pair(es, static_cast<void*>(&second)));
  EXPECT_EQ(nativeCalls[2], std::make_pair(es, static_cast<void*>(&first)));
}

// How long the values handed to the program live, as a collector would
// keep them: one the program asked for until it is back in the message loop
// (a later call does not end it); one made during a call from a script into
// the program until that call returns.
jsValue madeInCall = 0;

// Called by the page, it runs another script in the same view before it returns, so its value is
// made during a call.
jsValue RunJsInsideCall(jsExecState es, void*) {
  madeInCall = api::wkeRunJS(nativeView, "return 'inner';");
  api::jsSetGlobal(es, "seenInCall", madeInCall);  // usable during the call
  return madeInCall;  // and as its result
}

TEST_F(Scripts, ValuesHandedToTheProgramLiveAsLongAsItCanHoldThem) {
  ASSERT_TRUE(LoadHtml(L"<p>values</p>"));
  // No messages are pumped between these two calls and the checks after them, so both values must
  // still be alive.
  jsValue first = api::wkeRunJS(view, "return 'kept';");
  jsValue second = api::wkeRunJS(view, "return { a: 1 };");
  EXPECT_EQ(Described(first), "string:kept") << "a later call leaves the first value";
  // The part after the prefix is not compared, since it depends on how an object is written as
  // text.
  EXPECT_EQ(Described(second).substr(0, 7), "object:");
  // Returning to the message loop ends both values. Described then reports undefined for them
  // instead of failing.
  PumpPending();
  EXPECT_EQ(Described(first), "undefined:undefined") << "let go once back in the message loop";
  EXPECT_EQ(Described(second), "undefined:undefined");

  // Set before the page calls the function, which finds its view through this variable.
  nativeView = view;
  api::wkeJsBindFunction("runInside", &RunJsInsideCall, nullptr, 0);
  ASSERT_TRUE(LoadHtml(L"<p>calls</p>"));
  // The inner value is used in two ways, as a global set during the call and as the call's result,
  // and must reach the page both times.
  EXPECT_EQ(TitleAfter("document.title = runInside() + '|' + seenInCall"), "inner|inner");
  // The page has its own hold on the string by now, but the program's handle to it ended with the
  // call.
  EXPECT_EQ(Described(madeInCall), "undefined:undefined") << "let go when the call returned";
  nativeView = nullptr;
}

// A script function made from a record: its calls and its one finalize.
struct FunctionRecord {
  // Must stay the first member. The callbacks get a pointer to this jsData and cast it back to the
  // whole record, which works because both have the same address.
  jsData data{};
  std::vector<int> argCounts;
  // Kept past the end of the call on purpose, so that a test can see that the values are no longer
  // alive.
  std::vector<jsValue> firstArgs;
  // A count and not a flag, so that a second finalize would be noticed.
  int finalized = 0;
};

jsValue RecordCall(jsExecState es, jsValue object, jsValue* args, int argCount) {
  auto* record = reinterpret_cast<FunctionRecord*>(api::jsGetData(es, object));
  // No record belongs to the object, so there is nothing to note the call in.
  if (!record) return api::jsUndefined();
  record->argCounts.push_back(argCount);
  // A call without arguments adds undefined, which keeps this list in step with argCounts. args
  // must not be read when the count is 0.
  record->firstArgs.push_back(argCount > 0 ? args[0] : api::jsUndefined());
  if (argCount > 0) api::jsSetGlobal(es, "firstArg", args[0]);  // handed back during the call
  return argCount > 1 ? args[1] : api::jsUndefined();  // the second argument comes back
}

// The record is owned by the test and stays where it is. This counts the call and frees nothing.
void RecordFinalize(jsData* data) { ++reinterpret_cast<FunctionRecord*>(data)->finalized; }

TEST_F(Scripts, RecordFunctionsCallBackWithTheirArgumentsAndFinalizeOnceWhenTheContextGoes) {
  ASSERT_TRUE(LoadHtml(L"<p>functions</p>"));
  FunctionRecord record;
  std::strcpy(record.data.typeName, "Function");
  record.data.finalize = &RecordFinalize;
  record.data.callAsFunction = &RecordCall;
  jsExecState es = api::wkeGlobalExec(view);
  // The function keeps the address of the record, not a copy, as the check below shows. The record
  // must therefore stay in place until it is finalized.
  jsValue function = api::jsFunction(es, &record.data);
  EXPECT_EQ(api::jsGetData(es, function), &record.data);
  api::jsSetGlobal(es, "native", function);

  // The first call returns its second argument, 'back'. The second has none and gives undefined,
  // and it leaves firstArg at 'a', because the global is set just when there is an argument.
  EXPECT_EQ(TitleAfter("document.title = native('a', 'back', 3) + '|' + typeof native() + '|' + firstArg"),
            "back|undefined|a")
      << "the arguments are values the program can hand back";
  EXPECT_EQ(record.argCounts, (std::vector<int>{3, 0}));
  EXPECT_EQ(Described(record.firstArgs[0]), "undefined:undefined") << "the call's values are let go when it returns";
  // So far the function is still a global of the page, so it must not have been finalized by the
  // calls.
  EXPECT_EQ(record.finalized, 0);

  ASSERT_TRUE(LoadHtml(L"<p>next page</p>"));  // the context goes with its document
  EXPECT_EQ(record.finalized, 1);
  EXPECT_EQ(api::jsGetData(es, function), nullptr) << "a value of a closed context finds nothing";
  // es belongs to the document that was replaced. Setting a global through it must not reach the
  // new page, where both names stay undefined.
  api::jsSetGlobal(es, "stale", function);  // an old execution state does nothing
  EXPECT_EQ(TitleAfter("document.title = typeof stale + typeof native"), "undefinedundefined");
  // The function was finalized with its own document, so destroying the view afterwards must leave
  // the count at 1.
  api::wkeDestroyWebView(view);
  view = nullptr;
  EXPECT_EQ(record.finalized, 1);
}

TEST_F(Scripts, FinalizeRunsWhenTheViewIsDestroyed) {
  FunctionRecord record;
  record.data.finalize = &RecordFinalize;
  // No page is loaded in this test: the function is made in the context that the view already has.
  jsValue function = api::jsFunction(api::wkeGlobalExec(view), &record.data);
  api::jsSetGlobal(api::wkeGlobalExec(view), "kept", function);
  api::wkeDestroyWebView(view);
  view = nullptr;
  EXPECT_EQ(record.finalized, 1);
}

TEST_F(Scripts, GlobalsWithChineseNamesAreReadByThePage) {
  ASSERT_TRUE(LoadHtml(L"<p>globals</p>"));
  jsExecState es = api::wkeGlobalExec(view);
  // The name is passed as UTF-8 bytes. The cast is there because u8 literals have the type char8_t
  // from C++20 on, while the function takes char.
  api::jsSetGlobal(es, reinterpret_cast<const char*>(u8"全局"), api::wkeRunJS(view, "return 'value';"));
  EXPECT_EQ(TitleAfter(reinterpret_cast<const char*>(u8"document.title = 全局 + '|' + window['全局'];")),
            "value|value");
}

TEST_F(Scripts, RunJsReturnsWhatThePageComputed) {
  ASSERT_TRUE(LoadHtml(L"<p id=p>run</p>"));
  // A result is compared as its type and its text joined by a colon, so the number 42 and the
  // string "42" would not pass for each other.
  struct Case {
    const char* body;
    const char* described;
  };
  // The bodies use return, so they are run as the body of a function. null has the type "object",
  // as typeof says in a page.
  const Case cases[] = {
      {"return 6 * 7;", "number:42"},
      {"return -1.25;", "number:-1.25"},
      {"return 'te' + 'xt';", "string:text"},
      {"return document.getElementById('p').textContent;", "string:run"},
      {"return 1 < 2;", "boolean:true"},
      {"return null;", "object:null"},
      {"return;", "undefined:undefined"},
      {"return [1, 2].length + 0.5;", "number:2.5"},
      {"return document.getElementById('p').tagName.toLowerCase();", "string:p"},
      // The ES5 language.
      {"return JSON.stringify({a: [1, 'b']});", "string:{\"a\":[1,\"b\"]}"},
      {"return [3, 4, 5].indexOf(5) + Object.keys({x: 1, y: 2}).length;", "number:4"},
      {"return ' trim '.trim();", "string:trim"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Both entry points, for narrow and for wide text, must give the same result for the same
    // body.
    EXPECT_EQ(Described(api::wkeRunJS(view, c.body)), c.described);
    EXPECT_EQ(Described(api::wkeRunJSW(view, Wide(c.body).c_str())), c.described);
  }
  EXPECT_EQ(api::wkeRunJS(view, "return;"), api::jsUndefined());
  EXPECT_EQ(Described(api::wkeRunJS(view, "return { a: 1 };")).substr(0, 7), "object:");
  wkeWebFrameHandle frame = api::wkeWebFrameGetMainFrame(view);
  // The last argument chooses how the text is run. With false it is global code whose value is
  // that of the last expression, 5 * 2 = 10, and its var q becomes a global. With true it is a
  // function body that may use return and still finds q, so 5 + 1 = 6.
  EXPECT_EQ(Described(api::wkeRunJsByFrame(view, frame, "var q = 5; q * 2", false)), "number:10");
  EXPECT_EQ(Described(api::wkeRunJsByFrame(view, frame, "return q + 1;", true)), "number:6");
  EXPECT_TRUE(console.empty());
}

TEST_F(Scripts, ScriptErrorsGoToTheConsoleAndThePageGoesOn) {
  // Two scripts fail in different ways, one while running and one when it is parsed. The title set
  // before the first error stays, and the third script still runs.
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><button onclick=\"document.title = 'still working'\">b</button>"
                       L"<script>document.title = 'before';\nnoSuchFunction();</script>"
                       L"<script>this is not javascript</script>"
                       L"<script>document.title += ',after';</script></body>"));
  EXPECT_EQ(Title(), "before,after");
  ASSERT_EQ(console.size(), 2u);
  for (const ConsoleMessage& m : console) {
    EXPECT_EQ(m.level, WKE_CONSOLE_ERROR);
    EXPECT_FALSE(m.message.empty());
    EXPECT_EQ(m.source, "about:blank");
  }
  // The unknown function is called after the line break inside its script, so on the second line.
  EXPECT_EQ(console[0].line, 2u);

  // A script that throws gives undefined to the program, and the error goes to the console.
  EXPECT_EQ(api::wkeRunJS(view, "var x = 1;\nthrow new Error('thrown');"), api::jsUndefined());
  ASSERT_EQ(console.size(), 3u);
  EXPECT_NE(console[2].message.find("thrown"), std::string::npos);
  EXPECT_EQ(console[2].line, 2u) << "lines count from the script's own first line";
  // The click hits the button, whose handler sets the title, and then rises to the body, where
  // this handler fails. The title shows that the error did not undo the earlier handler's work,
  // and the console gains a fourth message.
  api::wkeRunJS(view, "document.body.onclick = function() { missing.property = 1; };");
  Click(5, 5);
  EXPECT_EQ(Title(), "still working");
  EXPECT_EQ(console.size(), 4u) << "an error in an event handler is reported too";
}

// A dialog's nested message loop may load another page or destroy the view
// while the script that asked is still running.
struct Reentry {
  // The fixture's list of finished loads, through which the callback can tell that the replacing
  // page has arrived.
  const std::vector<LoadFinish>* finishes;
  // Chooses what happens while the alert is open: false loads another page, true destroys the
  // view.
  bool destroy;
};

void LoadWhileAlertIsOpen(wkeWebView view, void* param, wkeString) {
  auto* reentry = static_cast<Reentry*>(param);
  if (reentry->destroy) {
    // From here on the handle is dead, so the callback leaves without using it again.
    api::wkeDestroyWebView(view);
    return;
  }
  api::wkeLoadHTMLW(view, L"<title>replaced</title><p>new page</p>");
  // The count is taken after the load was started, so this waits for a finish reported from the
  // message loop. When the callback returns, the new page is in place and the old script resumes.
  size_t before = reentry->finishes->size();
  PumpUntil([&] { return reentry->finishes->size() > before; });
}

TEST_F(Scripts, PageReplacedOrViewDestroyedDuringAScriptIsSurvived) {
  Reentry reentry{&finishes, false};
  api::wkeOnAlertBox(view, &LoadWhileAlertIsOpen, &reentry);
  ASSERT_TRUE(LoadHtml(L"<p id=p>old page</p>"));
  // The script holds an element of the old page across the alert. Its changes to the element, the
  // title and the body come after the new page is shown and must not affect it.
  api::wkeRunJS(view, "var p = document.getElementById('p'); alert('go');"
                      "p.innerHTML = 'too late'; document.title = 'old script'; p.style.color = 'red';"
                      "document.body.innerHTML = 'gone';");
  EXPECT_EQ(Title(), "replaced") << "the old document's script no longer reaches the page";
  EXPECT_EQ(TitleAfter("document.title = document.getElementsByTagName('p')[0].textContent"), "new page");

  // A handler that takes its own element out of the page while input goes on.
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><input id=i style='margin:0'"
                       L" oninput=\"document.body.innerHTML = '<p>' + this.value + '</p>'\"></body>"));
  // The first letter raises the input event, whose handler replaces the body by a paragraph with
  // "a" and so removes the input itself. The second letter, the backspace and the click then find
  // no control, and the text stays "a".
  Click(5, 5);
  Type(L"ab");
  Key(VK_BACK);
  Click(5, 5);
  EXPECT_EQ(TitleAfter("document.title = document.body.textContent"), "a");

  reentry.destroy = true;
  // The view is destroyed inside this call, so it returns into a script whose view is gone. Coming
  // back at all is what is tested here.
  api::wkeRunJS(view, "alert('destroy'); document.title = 'after';");
  view = nullptr;  // destroyed by the callback
  PumpPending();
}

// The contexts the program hears of: one per document, released before the next.
struct ContextEvents {
  // One list for both kinds of event, so that their order against each other is kept along with
  // the context they were about.
  std::vector<std::pair<std::string, void*>> events;
};

void OnContextCreated(wkeWebView, void* param, wkeWebFrameHandle, void* context, int, int) {
  static_cast<ContextEvents*>(param)->events.emplace_back("create", context);
}
void OnContextReleased(wkeWebView, void* param, wkeWebFrameHandle, void* context, int) {
  static_cast<ContextEvents*>(param)->events.emplace_back("release", context);
}

TEST_F(Scripts, EachDocumentHasAContextThatIsReleasedBeforeTheNext) {
  ContextEvents contexts;
  api::wkeOnDidCreateScriptContext(view, &OnContextCreated, &contexts);
  api::wkeOnWillReleaseScriptContext(view, &OnContextReleased, &contexts);
  ASSERT_TRUE(LoadHtml(L"<p>one</p>"));
  // The callbacks report the same pointer as wkeGlobalExec, so this can be compared with the
  // recorded contexts later.
  void* first = api::wkeGlobalExec(view);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(LoadHtml(L"<p>two</p>"));
  void* second = api::wkeGlobalExec(view);
  EXPECT_NE(second, first);
  void* byFrame = nullptr;
  // There are three ways to ask for the context of the main frame, and all must name the same one.
  api::wkeWebFrameGetMainWorldScriptContext(view, api::wkeWebFrameGetMainFrame(view), &byFrame);
  EXPECT_EQ(byFrame, second);
  EXPECT_EQ(api::wkeGetGlobalExecByFrame(view, api::wkeWebFrameGetMainFrame(view)), second);
  api::wkeDestroyWebView(view);
  view = nullptr;
  using Events = std::vector<std::pair<std::string, void*>>;
  // The whole list is compared, so the first context must be released before the second is
  // created, and the second when the view is destroyed.
  EXPECT_EQ(contexts.events, (Events{{"create", first}, {"release", first}, {"create", second}, {"release", second}}));
}

TEST_F(Scripts, NullArgumentsGiveTheEmptyResult) {
  ASSERT_TRUE(LoadHtml(L"<p>null</p>"));
  jsExecState es = api::wkeGlobalExec(view);
  // The empty result of the functions that run scripts is 0, which is checked apart from the
  // jsUndefined() that jsFunction gives.
  EXPECT_EQ(api::wkeRunJS(nullptr, "return 1;"), 0);
  EXPECT_EQ(api::wkeRunJS(view, nullptr), 0);
  EXPECT_EQ(api::wkeRunJSW(nullptr, L"return 1;"), 0);
  EXPECT_EQ(api::wkeRunJSW(view, nullptr), 0);
  EXPECT_EQ(api::wkeRunJsByFrame(nullptr, nullptr, "1", false), 0);
  EXPECT_EQ(api::wkeRunJsByFrame(view, api::wkeWebFrameGetMainFrame(view), nullptr, true), 0);
  // An invented handle that is not null, so a test for null alone would let it through.
  EXPECT_EQ(api::wkeRunJsByFrame(view, reinterpret_cast<wkeWebFrameHandle>(8), "return 1;", true), 0)
      << "a frame the view does not have";
  EXPECT_EQ(api::wkeGlobalExec(nullptr), nullptr);
  EXPECT_EQ(api::wkeGetGlobalExecByFrame(nullptr, nullptr), nullptr);
  api::wkeWebFrameGetMainWorldScriptContext(view, nullptr, nullptr);
  EXPECT_EQ(api::jsFunction(es, nullptr), api::jsUndefined());
  // Handing a record to jsFunction passes on the duty to finalize it, even when no function can be
  // made. Otherwise the program could not tell whether it still has to release it.
  FunctionRecord orphan;
  orphan.data.finalize = &RecordFinalize;
  EXPECT_EQ(api::jsFunction(nullptr, &orphan.data), api::jsUndefined());
  EXPECT_EQ(orphan.finalized, 1) << "a record handed over without a context is given back at once";
  EXPECT_EQ(api::jsGetData(nullptr, 0), nullptr);
  EXPECT_EQ(api::jsGetData(es, api::jsUndefined()), nullptr);
  EXPECT_EQ(api::jsGetData(es, api::wkeRunJS(view, "return 'not a function';")), nullptr);
  // These calls have no result to compare; it is enough that they return. The number 12345 stands
  // for an execution state that no view has.
  api::jsSetGlobal(nullptr, "x", 0);
  api::jsSetGlobal(es, nullptr, 0);
  api::jsSetGlobal(reinterpret_cast<jsExecState>(12345), "x", 0);
  // A binding without a name or without a function is ignored, so the page does not find the
  // second name either.
  api::wkeJsBindFunction(nullptr, &RecordNativeCall, nullptr, 0);
  api::wkeJsBindFunction("noFunction", nullptr, nullptr, 0);
  EXPECT_EQ(TitleAfter("document.title = typeof noFunction"), "undefined");
}

// The program's own script bridge against the stand-in: OnBtnClick and test1
// as the application installs them.
int btnClicks = 0;
// The argument count of each call, in order. As a global it outlives a test and is cleared where
// it is used.
std::vector<int> test1Counts;

// The view for OnBtnClickRunsJs, which gets no parameter of its own through which it could find
// one.
wkeWebView bridgeView = nullptr;

// Runs a script in the page that is calling it, and stores the page's source as the global 'html'
// for that page to read.
jsValue __stdcall OnBtnClickRunsJs(jsExecState) {
  ++btnClicks;
  jsValue html = api::wkeRunJSW(bridgeView, L"return document.getElementsByTagName('html')[0].outerHTML;");
  api::jsSetGlobal(api::wkeGlobalExec(bridgeView), "html", html);
  return api::jsUndefined();
}

// Gets no more than the number of arguments, so that number is what the test compares.
jsValue __stdcall Test1Handler(jsExecState, int argCount) {
  test1Counts.push_back(argCount);
  return api::jsUndefined();
}

TEST_F(Scripts, TheProgramsScriptBridgeWorksAgainstTheEngine) {
  btnClicks = 0;
  test1Counts.clear();
  // Set before a page can call OnBtnClick, since that function uses it without a check.
  bridgeView = view;
  // This binding is by name and for pages in general, while test1 below is put into the one
  // context that es stands for. The two therefore behave differently once the next page is loaded.
  engine::BindNativeFunction("OnBtnClick", &OnBtnClickRunsJs, 0);
  jsExecState es = api::wkeGlobalExec(view);
  engine::SetScriptGlobal(es, "test1", engine::MakeScriptFunction(es, &Test1Handler));
  EXPECT_EQ(TitleAfter("document.title = typeof test1() + typeof test1(1, 2, 3)"), "undefinedundefined");
  EXPECT_EQ(test1Counts, (std::vector<int>{0, 3}));

  // test1 lives in the context it was made in; OnBtnClick in every page.
  ASSERT_TRUE(LoadHtml(L"<body><p>bridge</p><script>document.title = typeof OnBtnClick() + typeof test1;</script>"
                       L"</body>"));
  // The first "undefined" is the result of calling OnBtnClick, which exists in the new page; the
  // second says that test1 does not exist there.
  EXPECT_EQ(Title(), "undefinedundefined");
  EXPECT_EQ(btnClicks, 1);
  // The function was called while the page was still being read, but the paragraph stands before
  // the script and so was already part of the document.
  EXPECT_EQ(TitleAfter("document.title = html.indexOf('<p>bridge</p>') > 0"), "true")
      << "RunJS inside a bound function sees the page";

  // Asked for again, because the earlier state went with its document and would set nothing in
  // this page.
  es = api::wkeGlobalExec(view);
  engine::SetScriptGlobal(es, "中文名", engine::MakeScriptFunction(es, &Test1Handler));
  EXPECT_EQ(TitleAfter(reinterpret_cast<const char*>(u8"document.title = typeof 中文名(7);")), "undefined");
  // The counter holds the number of arguments, one, and not the argument 7.
  EXPECT_EQ(test1Counts.back(), 1);
  bridgeView = nullptr;
}


// innerHTML on the deepest element, again and again, never nests the tree
// past the parser's cap: the fragment counts the element's own depth.
TEST_F(Scripts, RepeatedInnerHtmlOnTheDeepestElementStaysWithinTheNestingCap) {
  ASSERT_TRUE(LoadHtml(L"<body><i></i></body>"));
  // Each round puts up to 400 nested divs into the innermost i, which then holds the next one.
  // Twenty rounds would make 8000 levels if only the fragment itself were counted. More than 400
  // shows that a later round still added some, and at most 512 that the depth already reached was
  // counted in.
  EXPECT_EQ(TitleAfter("var nested = ''; for (var i = 0; i < 400; i++) nested += '<div>';"
                       "nested += '<i></i>';"
                       "for (var round = 0; round < 20; round++) {"
                       "  var found = document.getElementsByTagName('i');"
                       "  found[found.length - 1].innerHTML = nested;"
                       "}"
                       "var depth = document.body.innerHTML.match(/<div>/g).length;"
                       "document.title = depth > 400 && depth <= 512 ? 'capped' : 'depth ' + depth;"),
            "capped");
}
}  // namespace
}  // namespace integration
