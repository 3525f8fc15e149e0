// The event model as pages see it: capture, target and bubble phases along
// the path to the window, stopping and cancelling, events scripts make and
// dispatch, click() and what activation does, the events of real mouse and
// key input with their fields, the document's loading events in order, and
// wkeIsProcessingUserGesture inside handlers of user input.
#include "tests/integration/script_fixture.h"

namespace integration {
namespace {

// Navigations the navigation callback saw; each is refused (nothing loads).
struct Navigations {
  // Kept in the order the callback ran, so comparing the whole vector checks the sequence and the
  // number of navigations as well as the addresses.
  std::vector<std::string> urls;
  // Has the signature wkeOnNavigation takes, so it must be static and gets its object through
  // param. That param has to be the address of a Navigations that is alive whenever the view can
  // navigate, since the cast checks nothing.
  static bool Refuse(wkeWebView, void* param, int, wkeString url) {
    static_cast<Navigations*>(param)->urls.push_back(Narrow(api::wkeGetStringW(url)));
    return false;
  }
};

// Each listener logs its name and the event's phase, plus '!' if currentTarget is not the element
// it was added to. The names are the target's letter and C for capture or B for bubble. The button
// gets its bubble listener before its capture listener, so the log tells order of adding apart
// from capture first. Zero margins and a fixed size put the button under the point (10, 10).
constexpr wchar_t kNested[] =
    L"<body style='margin:0'><div id=outer><div id=inner><button id=b style='margin:0;width:80px;height:30px'>b"
    L"</button></div></div><script>"
    L"var log = [];"
    L"function listen(target, name, capture) { target.addEventListener('click', function(e) {"
    L"  log.push(name + ':' + e.eventPhase + (e.currentTarget === target ? '' : '!')); }, capture); }"
    L"var outer = document.getElementById('outer'), inner = document.getElementById('inner'),"
    L"    b = document.getElementById('b');"
    L"[[window, 'w'], [document, 'd'], [outer, 'o'], [inner, 'i']].forEach(function(t) {"
    L"  listen(t[0], t[1] + 'C', true); listen(t[0], t[1] + 'B', false); });"
    L"listen(b, 'bB', false); listen(b, 'bC', true);"
    L"</script></body>";

// Checks the same path twice over: first with a click from mouse input, then with click() called
// by script, where listeners added by one script stay for the next.
TEST_F(Scripts, AnEventGoesDownThePathAndBubblesBackUp) {
  ASSERT_TRUE(LoadHtml(kNested));
  Click(10, 10);
  // The digits are the DOM's eventPhase values: 1 while capturing, 2 at the target, 3 while
  // bubbling. So iC:1 is the inner div on the way down and iB:3 the same div on the way up.
  EXPECT_EQ(TitleAfter("document.title = log.join()"),
            "wC:1,dC:1,oC:1,iC:1,bB:2,bC:2,iB:3,oB:3,dB:3,wB:3")
      << "at the target, listeners run in the order they were added";
  // In the first entry inner's own iB is logged because it sits on the same element as the
  // stopping listener; oB, dB and wB are lost. In the second the stopping listener was added to
  // outer after oC, so oC still logs, and then neither inner nor the button is reached. The
  // listener left on inner by the first entry plays no part there.
  ExpectTitles({
      // Stopping in the bubble phase ends the path there; the target's other listeners still run.
      {"log = []; inner.addEventListener('click', function(e) { e.stopPropagation(); });"
       "b.click(); document.title = log.join()",
       "wC:1,dC:1,oC:1,iC:1,bB:2,bC:2,iB:3"},
      {"log = []; outer.addEventListener('click', function(e) { e.stopImmediatePropagation(); }, true);"
       "b.click(); document.title = log.join()",
       "wC:1,dC:1,oC:1"},
  });
}

// The page's listeners change the list while it is being run: first removes second before its turn
// and adds late. A listener is identified by type, function and capture flag together, so adding
// once again with the same flag does nothing, while adding it with capture true makes a second
// registration.
TEST_F(Scripts, ListenersAddedOrRemovedDuringADispatchAndTwice) {
  ASSERT_TRUE(LoadHtml(L"<body><p id=p>p</p><script>var log = []; var p = document.getElementById('p');"
                       L"function once() { log.push('once'); }"
                       L"function late() { log.push('late'); }"
                       L"function first() { log.push('first'); p.removeEventListener('click', second);"
                       L"  p.addEventListener('click', late); }"
                       L"function second() { log.push('second'); }"
                       L"p.addEventListener('click', first); p.addEventListener('click', second);"
                       L"p.addEventListener('click', once); p.addEventListener('click', once);"
                       L"p.addEventListener('click', once, true);</script></body>"));
  // The first click runs once two times, for its two registrations; late, added during that click,
  // has to wait for the next one. On the second click first adds late again, which is a duplicate,
  // so late appears a single time. Removing once takes two calls, one for each capture flag, and
  // leaves first and late.
  ExpectTitles({
      {"p.click(); document.title = log.join()", "first,once,once"},
      {"log = []; p.click(); document.title = log.join()", "first,once,once,late"},
      {"log = []; p.removeEventListener('click', once); p.removeEventListener('click', once, {capture: true});"
       "p.click(); document.title = log.join()",
       "first,late"},
  });
}

TEST_F(Scripts, ListenerObjectsHaveTheirHandleEventCalled) {
  ASSERT_TRUE(LoadHtml(L"<body><div id=d>x</div><script>var log = [], d = document.getElementById('d');"
                       L"var o = {handleEvent: function(e) { log.push(e.type + ':' + (this === o) + ':' + e.currentTarget.id); }};"
                       L"</script></body>"));
  // The entries share one page, so listeners pile up on d. The last entry uses dblclick to keep
  // the click listeners of the second entry, with its faulty object, out of its log.
  ExpectTitles({
      // Added once; handleEvent is read at each event; removed by the same object.
      {"d.addEventListener('click', o); d.addEventListener('click', o); d.click();"
       "o.handleEvent = function() { log.push('changed'); }; d.click();"
       "d.removeEventListener('click', o); d.click(); document.title = log.join()",
       "click:true:d,changed"},
      // An object without one is an error on the console; the listeners after it still run.
      {"log = []; d.addEventListener('click', {}); d.addEventListener('click', function() { log.push('after'); });"
       "d.click(); document.title = log.join()",
       "after"},
      // A function is called itself, whatever handleEvent it has.
      {"log = []; var f = function() { log.push('f:' + (this === d)); }; f.handleEvent = function() { log.push('h'); };"
       "d.addEventListener('dblclick', f); d.dispatchEvent(new Event('dblclick')); document.title = log.join()",
       "f:true"},
  });
  // Asserted and not just expected, because back() on an empty vector is undefined. The faulty
  // object's error is still the last message, as the dblclick entry after it raises none.
  ASSERT_FALSE(console.empty());
  EXPECT_EQ(console.back().message, "TypeError: The listener's handleEvent is not a function.");
}

// Handlers come from three places here: an attribute in the markup, a property set by script, and
// an attribute set later by setAttribute. All three show up through the same on-property.
TEST_F(Scripts, HandlerAttributesAndPropertiesOfEveryKind) {
  ASSERT_TRUE(LoadHtml(L"<body><p id=p onmouseover=\"log.push('attribute:' + event.type)\">p</p>"
                       L"<script>var log = []; var p = document.getElementById('p');</script></body>"));
  // mouseover is left out of this list on purpose of the checks below: the loop assigns each
  // on-property, which would replace the handler that the markup's onmouseover attribute made.
  const char* const kTypes[] = {"click", "dblclick", "mousedown", "mouseup", "mousemove", "mouseout", "keydown",
                                "keyup", "keypress", "input", "change", "focus", "blur", "submit", "reset", "scroll"};
  // For click the script gives click:true from the log, then the word function from typeof, so the
  // title is click:truefunction. The trace names the type in a failure, since the expectation's
  // line is the same for them all.
  for (const char* type : kTypes) {
    SCOPED_TRACE(type);
    std::string script = std::string("log = []; p.on") + type + " = function(e) { log.push(e.type + ':' + (this === p)); };"
                         "p.dispatchEvent(new Event('" + type + "')); document.title = log.join() + typeof p.on" + type;
    EXPECT_EQ(TitleAfter(script.c_str()), std::string(type) + ":truefunction");
  }
  // The order matters: the markup's handler is run first, then null removes it, leaving a log of
  // length 0 and a property that reads null, and then setAttribute installs a new handler in the
  // empty place.
  ExpectTitles({
      {"log = []; p.dispatchEvent(new Event('mouseover')); document.title = log.join() + typeof p.onmouseover",
       "attribute:mouseoverfunction"},
      {"log = []; p.onmouseover = null; p.dispatchEvent(new Event('mouseover')); document.title = log.length + String(p.onmouseover)",
       "0null"},
      {"log = []; p.setAttribute('onmouseover', 'log.push(1)'); p.dispatchEvent(new Event('mouseover'));"
       "document.title = log.join()",
       "1"},
      // window.event is the event being dispatched.
      {"p.onclick = function() { document.title = window.event.type + (window.event.target === p); }; p.click()",
       "clicktrue"},
  });
}

TEST_F(Scripts, EventsScriptsMakeAndDispatch) {
  // This listener sits on the document, so it logs an event made on p only if that event bubbles.
  // A plain Event has no detail, which is why the log reads document:pundefined for it and
  // document:p42 for the CustomEvent.
  ASSERT_TRUE(LoadHtml(L"<body><div id=d><p id=p>p</p></div><script>var log = [];"
                       L"document.addEventListener('made', function(e) { log.push('document:' + e.target.id + e.detail); });"
                       L"var p = document.getElementById('p');</script></body>"));
  // dispatchEvent returns false only when a cancelable event was cancelled. The second entry's
  // cancelling listener stays on p, yet the third entry still gets true: new Event without options
  // is neither cancelable nor bubbling, so preventDefault has no effect and the document logs
  // nothing. The '' in the second entry makes the sum a string; two bare booleans would add up to
  // a number. An event from createEvent must be given its type by initEvent before it can be
  // dispatched.
  ExpectTitles({
      {"var e = document.createEvent('Event'); e.initEvent('made', true, true);"
       "var kept = p.dispatchEvent(e); document.title = log.join() + kept + e.isTrusted + e.bubbles + e.cancelable",
       "document:pundefinedtruefalsetruetrue"},
      {"log = []; p.addEventListener('made', function(e) { e.preventDefault(); });"
       "var e = document.createEvent('HTMLEvents'); e.initEvent('made', true, true);"
       "document.title = p.dispatchEvent(e) + '' + e.defaultPrevented + log.join()",
       "falsetruedocument:pundefined"},
      {"log = []; var e = new Event('made'); document.title = p.dispatchEvent(e) + log.join() + '|'", "true|"},
      {"log = []; var e = new CustomEvent('made', {bubbles: true, detail: 42}); p.dispatchEvent(e);"
       "document.title = log.join()",
       "document:p42"},
      {"var e = new MouseEvent('click', {clientX: 5, clientY: 6, button: 0, ctrlKey: true, bubbles: true});"
       "p.onclick = function(ev) { document.title = ev.clientX + ',' + ev.clientY + ',' + ev.ctrlKey + ',' + ev.type; };"
       "p.dispatchEvent(e)",
       "5,6,true,click"},
      {"try { p.dispatchEvent(document.createEvent('Event')); document.title = 'dispatched' }"
       "catch (x) { document.title = x.message.split(':')[0] }",
       "InvalidStateError"},
      {"try { document.createEvent('NoSuchEvents') } catch (x) { document.title = x.message.split(':')[0] }",
       "NotSupportedError"},
  });
}

// Covers what follows a click by script: a check box changes, a link navigates, a button submits
// its form, and each of these can be called off by a handler.
TEST_F(Scripts, ClickDoesWhatAClickDoesUnlessCancelled) {
  ASSERT_TRUE(LoadHtml(L"<body><input type=checkbox id=c><a id=a href='http://127.0.0.1:1/link'>a</a>"
                       L"<form id=f action='http://127.0.0.1:1/sent'><input name=q value=v><button id=s>go</button>"
                       L"</form><script>var log = []; var c = document.getElementById('c');"
                       L"c.onchange = function() { log.push('change:' + c.checked); };"
                       L"document.getElementById('f').onsubmit = function() { log.push('submit'); };</script></body>"));
  Navigations navigations;
  api::wkeOnNavigation(view, &Navigations::Refuse, &navigations);
  // A check box changes before its click handlers run and is put back if they cancel. In the
  // second entry it starts checked, so the handler logs click:false, and afterwards checked is
  // true again with no change event. The third entry does not clear the log, so it still holds
  // click:false.
  ExpectTitles({
      {"c.click(); document.title = c.checked + log.join()", "truechange:true"},
      {"log = []; c.onclick = function(e) { log.push('click:' + c.checked); e.preventDefault(); }; c.click();"
       "document.title = c.checked + log.join()",
       "trueclick:false"},
      {"document.getElementById('a').click(); document.title = log.join()", "click:false"},
  });
  PumpPending();
  // A button in a form submits it unless its type says otherwise. The log still carries
  // click:false from the entries above, and submit is added to it. The button has no name, so only
  // the field q goes into the query, as ?q=v.
  EXPECT_EQ(TitleAfter("document.getElementById('s').click(); document.title = log.join()"), "click:false,submit");
  PumpPending();
  EXPECT_EQ(navigations.urls, (std::vector<std::string>{"http://127.0.0.1:1/link", "http://127.0.0.1:1/sent?q=v"}));

  // Emptied so that the next check sees only what the cancelled clicks bring about.
  navigations.urls.clear();
  // Two ways to cancel are used: the link's handler property returns false, the form's calls
  // preventDefault. The submit button's click itself is not cancelled, so it is the submit event
  // that stops the form.
  api::wkeRunJS(view, "document.getElementById('a').onclick = function() { return false; };"
                      "document.getElementById('f').onsubmit = function(e) { e.preventDefault(); };"
                      "document.getElementById('a').click(); document.getElementById('s').click();");
  PumpPending();
  EXPECT_TRUE(navigations.urls.empty()) << "a cancelled click does not navigate, a cancelled submit does not submit";

  // form.submit() submits without a submit event.
  api::wkeRunJS(view, "log = []; document.getElementById('f').onsubmit = function() { log.push('event'); };"
                      "document.getElementById('f').submit();");
  // Pumped before looking at urls, so that a navigation still waiting in the queue is counted.
  PumpPending();
  EXPECT_EQ(navigations.urls, (std::vector<std::string>{"http://127.0.0.1:1/sent?q=v"}));
  EXPECT_EQ(TitleAfter("document.title = 'events:' + log.length"), "events:0");
}

// The same cancelling as with click(), but for mouse and key input sent to the view.
TEST_F(Scripts, CancelledInputDoesNothingOfItsOwn) {
  // The link is a block 20 pixels high at the top of the page, so (5, 5) is on the link and (5,
  // 30) is in the text field below it. The keypress handler cancels x alone, and the form's
  // onsubmit refuses to submit.
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><a id=a href='http://127.0.0.1:1/link'"
                       L" style='display:block;height:20px'>link</a>"
                       L"<form action='http://127.0.0.1:1/sent' onsubmit='return false'>"
                       L"<input id=i name=q style='margin:0'><input type=checkbox id=c></form>"
                       L"<script>document.getElementById('a').addEventListener('click', function(e) { e.preventDefault(); });"
                       L"document.getElementById('i').onkeypress = function(e) { if (e.key == 'x') e.preventDefault(); };"
                       L"document.getElementById('c').onclick = function() { return false; };</script></body>"));
  Navigations navigations;
  api::wkeOnNavigation(view, &Navigations::Refuse, &navigations);
  // Order matters: the second click gives the text field the focus, which the typed characters and
  // the Return key need. Return in a text field is what would submit the form, so an empty urls
  // covers both the link and the form.
  Click(5, 5);
  Click(5, 30);
  Type(L"axb");
  Key(VK_RETURN);
  PumpPending();
  EXPECT_TRUE(navigations.urls.empty());
  EXPECT_EQ(TitleAfter("document.title = document.getElementById('i').value"), "ab") << "a cancelled keypress types nothing";
  // The check box stands after the text field, whose width is not fixed here, so the page is asked
  // for its place; 3 pixels in from the corner is inside the box.
  api::wkeRunJS(view, "var r = document.getElementById('c').getBoundingClientRect();"
                      "document.title = (r.left + 3) + ',' + (r.top + 3);");
  std::string at = Title();
  // stoi stops at the first character that is not part of a whole number, so for "176.5,24" x is
  // 176 and y is 24. Fractions are cut off, which still leaves a point inside the box.
  int x = std::stoi(at), y = std::stoi(at.substr(at.find(',') + 1));
  Click(x, y);
  EXPECT_EQ(TitleAfter("document.title = document.getElementById('c').checked"), "false")
      << "a cancelled click leaves a check box as it was";
}

// A click handler may take its element away: what the click would do after
// it finds the element gone, and the page goes on.
TEST_F(Scripts, AClickHandlerMayTakeItsElementAway) {
  // Setting c to null drops the script's own reference too, so after the handler nothing in the
  // page's script names the element any more.
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><input type=checkbox id=c style='margin:0'>"
                       L"<script>var c = document.getElementById('c');"
                       L"c.onclick = function() { c.parentNode.removeChild(c); c = null; };"
                       L"document.onchange = function() { document.title = 'changed'; };</script></body>"));
  Click(5, 5);
  // appendChild returns the new paragraph and remove() takes it out again, so each round leaves
  // the body as it was. The many short-lived elements give a stale reference to the removed check
  // box a chance to show itself.
  for (int i = 0; i < 200; ++i) api::wkeRunJS(view, "document.body.appendChild(document.createElement('p')).remove();");
  // No input is left, and nothing follows the colon because the title was never set: a change
  // event reaching the document would have made it 'changed'.
  EXPECT_EQ(TitleAfter("document.title = document.getElementsByTagName('input').length + ':' + document.title"), "0:");
}

// The listeners sit on the box and log the event's target, with the related element's id after '<'
// where there is one. The points used miss the span, so the target is the box itself.
TEST_F(Scripts, MouseInputRaisesTheMouseEventsWithTheirFields) {
  // Three lines of the box above one of the paragraph.
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><div id=box style='background:#eee'>"
                       L"<span id=s>text</span><br><br><br></div><p id=below style='margin:0'>below</p><script>"
                       L"var log = []; var box = document.getElementById('box');"
                       L"['mouseover', 'mouseout', 'mouseenter', 'mouseleave', 'mousedown', 'mouseup', 'click', 'dblclick']"
                       L".forEach(function(type) { box.addEventListener(type, function(e) {"
                       L"  log.push(e.type + '@' + e.target.id + (e.relatedTarget ? '<' + e.relatedTarget.id : '')); }); });"
                       L"box.addEventListener('mousemove', function(e) { window.moved = e.clientX + ',' + e.clientY + ','"
                       L"  + e.pageY + ',' + e.buttons + ',' + e.shiftKey; });"
                       L"box.addEventListener('mousedown', function(e) { window.down = e.button + ',' + e.which + ',' + e.detail; });"
                       L"</script></body>"));
  // The paragraph's top depends on the height of the lines above it, so it is read from the page,
  // and 5 pixels more is inside its text line.
  const int below = std::stoi(TitleAfter("document.title = document.getElementById('below').getBoundingClientRect().top + 5"));
  api::wkeRunJS(view, "log = [];");
  // Starting on the paragraph gives the move into the box a known element to come from; the
  // '<below' in the log relies on it. The second move inside the box raises no further mouseover
  // or mouseenter and only updates moved.
  api::wkeFireMouseEvent(view, WM_MOUSEMOVE, 30, below, 0);  // on the paragraph below
  api::wkeFireMouseEvent(view, WM_MOUSEMOVE, 30, 35, 0);  // into the box, below its line of text
  api::wkeFireMouseEvent(view, WM_MOUSEMOVE, 31, 36, 0);
  EXPECT_EQ(TitleAfter("document.title = log.join() + '|' + moved"), "mouseover@box<below,mouseenter@box<below|31,36,36,0,false")
      << (console.empty() ? "" : console.front().message);
  api::wkeRunJS(view, "log = [];");
  // Windows sends the second press of a double click as WM_LBUTTONDBLCLK in place of
  // WM_LBUTTONDOWN. It must still raise mousedown, and dblclick comes only after the second click.
  // The window variable down keeps the last press: button 0, which 1, and detail 2 for the second
  // press in a row.
  api::wkeFireMouseEvent(view, WM_LBUTTONDOWN, 31, 36, MK_LBUTTON);
  api::wkeFireMouseEvent(view, WM_LBUTTONUP, 31, 36, 0);
  api::wkeFireMouseEvent(view, WM_LBUTTONDBLCLK, 31, 36, MK_LBUTTON);
  api::wkeFireMouseEvent(view, WM_LBUTTONUP, 31, 36, 0);
  EXPECT_EQ(TitleAfter("document.title = log.join() + '|' + down"),
            "mousedown@box,mouseup@box,click@box,mousedown@box,mouseup@box,click@box,dblclick@box|0,1,2");
  api::wkeRunJS(view, "log = [];");
  api::wkeFireMouseEvent(view, WM_MOUSEMOVE, 30, below, 0);  // out, onto the paragraph
  EXPECT_EQ(TitleAfter("document.title = log.join()"), "mouseout@box<below,mouseleave@box<below");
}

// The element under the mouse belongs to the page shown: after a click on a
// link loads another page, the mouse comes into the new page from nowhere.
TEST_F(Scripts, ThePageAfterAClickedLinkSeesTheMouseComeFromNowhere) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><a href='" + Wide(ServerUrl("/page/blank")) +
                       L"' style='font-size:40px'>link</a></body>"));
  // Puts the mouse over the link first, so that the old page has an element under the mouse when
  // the new one replaces it.
  api::wkeFireMouseEvent(view, WM_MOUSEMOVE, 10, 10, 0);
  Click(10, 10);
  ASSERT_TRUE(WaitForLoad());
  ASSERT_EQ(Title(), "blank");
  // Set before the next script uses the title for coordinates. That is harmless, as no mouse input
  // comes until the title has been read.
  api::wkeRunJS(view, "document.onmouseover = function(e) { document.title = 'over:' + (e.relatedTarget === null); };");
  api::wkeRunJS(view, "var r = document.getElementById('blank').getBoundingClientRect();"
                      "document.title = (r.left + 2) + ',' + (r.top + 2);");
  std::string at = Title();
  int x = std::stoi(at), y = std::stoi(at.substr(at.find(',') + 1));
  // The first move enters the element and raises mouseover with a null relatedTarget. The second
  // stays within it and must raise none; one coming from an element would turn the title into
  // over:false.
  api::wkeFireMouseEvent(view, WM_MOUSEMOVE, x, y, 0);
  api::wkeFireMouseEvent(view, WM_MOUSEMOVE, x + 1, y + 1, 0);
  EXPECT_EQ(Title(), "over:true");
}

// Events without a keyCode log just their type; key events add keyCode, which and key.
TEST_F(Scripts, KeyInputRaisesTheKeyEventsWithTheirFields) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><input id=i style='margin:0'><input id=j><script>"
                       L"var log = []; var i = document.getElementById('i');"
                       L"['keydown', 'keypress', 'keyup', 'input', 'change', 'focus', 'blur', 'focusin', 'focusout']"
                       L".forEach(function(type) { i.addEventListener(type, function(e) {"
                       L"  log.push(e.type + (e.keyCode ? ':' + e.keyCode + '/' + e.which + '/' + e.key : '')); }); });"
                       L"</script></body>"));
  // The click focuses the field. Key sends the key going down and up, logged with the key code 65,
  // and Type sends the character, logged with its character code 97; that is why keyup stands
  // before keypress here.
  Click(5, 5);
  Key('A');
  Type(L"a");
  EXPECT_EQ(TitleAfter("document.title = log.join()"),
            "focus,focusin,keydown:65/65/a,keyup:65/65/a,keypress:97/97/a,input");
  api::wkeRunJS(view, "log = [];");
  // Moving the focus by script must also settle the edited value: change comes first, while the
  // field is still being left, then blur and focusout.
  api::wkeRunJS(view, "document.getElementById('j').focus();");
  EXPECT_EQ(TitleAfter("document.title = log.join() + '|' + document.activeElement.id"), "change,blur,focusout|j")
      << "a value changed while focused is a change when the focus leaves";
  api::wkeRunJS(view, "log = []; i.focus(); document.getElementById('j').focus();");
  EXPECT_EQ(TitleAfter("document.title = log.join()"), "focus,focusin,blur,focusout") << "no change without a new value";
}

// A bound native function the page calls from its handlers: whether the
// engine saw a handler of user input at that moment.
std::vector<bool> gestures;
// The view RecordGesture asks about. It has to be set before a page that calls recordGesture is
// loaded, and is cleared at the end of the test as the view belongs to that test.
wkeWebView gestureView = nullptr;

// Appends one answer for each call, so the vector's order is the order in which the page's
// handlers and scripts ran.
jsValue RecordGesture(jsExecState, void*) {
  gestures.push_back(api::wkeIsProcessingUserGesture(gestureView));
  return api::jsUndefined();
}

TEST_F(Scripts, UserGestureIsTrueOnlyInsideHandlersOfUserInput) {
  // The vector is global and outlives the test, so answers from an earlier run in the same process
  // would spoil the comparison.
  gestures.clear();
  gestureView = view;
  // Bound before the page is loaded, because the page's own script calls it while loading.
  api::wkeJsBindFunction("recordGesture", &RecordGesture, nullptr, 0);
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><button id=b style='margin:0;width:60px;height:30px'"
                       L" onclick='recordGesture()'>b</button><script>recordGesture();</script></body>"));
  Click(10, 10);
  // The same onclick handler runs as for the mouse click, but started by script, so it is no user
  // gesture. The timer sets the title last, which tells the test that all the calls have been
  // made.
  api::wkeRunJS(view, "document.getElementById('b').click(); setTimeout(function() { recordGesture(); document.title = 'timer'; }, 0);");
  ASSERT_TRUE(WaitForTitle("timer"));
  // In order: the script during loading, the mouse click, click() from script, and the timer. Only
  // the second is true.
  EXPECT_EQ(gestures, (std::vector<bool>{false, true, false, false}));
  EXPECT_FALSE(api::wkeIsProcessingUserGesture(view));
  gestureView = nullptr;
}

// Images report their load or error once they have come (before the
// window's load), never inside the script that gave them their src.
TEST_F(Scripts, ImagesRaiseLoadAndErrorOnceTheyHaveCome) {
  const std::wstring png = Wide(ServerUrl("/image/3x2-ff0000.png")), missing = Wide(ServerUrl("/image/none.png"));
  // Images a and c log to la and the missing b to lb, since the order in which b's answer comes
  // relative to the others is not fixed. The window's handler joins both logs into the title, so
  // anything logged later would be missing from it.
  ASSERT_TRUE(LoadHtml(L"<body><img id=a src='" + png + L"' onload=\"la.push('a:' + this.complete + ':' +"
                       L" this.naturalWidth + 'x' + this.naturalHeight + ':' + this.width + 'x' + this.height)\">"
                       L"<img id=b src='" + missing + L"'><img id=c src='" + png + L"' style='width:9px;height:6px'><script>"
                       L"var la = [], lb = [], log = [], png = '" + png + L"', missing = '" + missing + L"';"
                       L"var a = document.getElementById('a'), b = document.getElementById('b');"
                       L"lb.push('script:' + b.complete + ':' + b.naturalWidth);"
                       L"b.addEventListener('error', function(e) { lb.push('b:' + e.bubbles + ':' + b.complete + ':' + b.naturalWidth); });"
                       L"document.addEventListener('load', function(e) { la.push('capture:' + e.target.id); }, true);"
                       L"document.body.addEventListener('load', function() { la.push('bubbled'); });"
                       L"window.onload = function() { var c = document.getElementById('c');"
                       L"  document.title = la.join() + '|' + lb.join() + '|window:' + c.width + 'x' + c.height; };"
                       L"</script></body>"));
  // A load event does not bubble but can be captured: the document's capture listener logs before
  // a's own handler, and 'bubbled' never appears. While the script runs, b is not complete; after
  // its error it is complete with a natural width of 0. Image c shows its styled 9x6, not its
  // natural 3x2.
  ASSERT_TRUE(WaitForTitle("capture:a,a:true:3x2:3x2,capture:c|script:false:0,b:false:true:0|window:9x6")) << Title();
  // done is defined after the innerHTML that calls it, which works because the load event waits
  // until this script has ended. The div is never put into the document, yet its image loads. The
  // 50 ms before the title is set leave time for an event that should not come to show up in the
  // log.
  api::wkeRunJS(view,
                "function image(name, src) { var i = new Image();"
                "  i.onload = function() { log.push(name + ':load:' + i.naturalWidth + 'x' + i.width); };"
                "  i.onerror = function() { log.push(name + ':error'); }; if (src !== undefined) i.src = src; return i; }"
                // A cached image still reports after the script; complete at once.
                "var c = image('cached', png); log.push('set:' + c.complete);"
                // Only the last src reports; a src taken away reports nothing.
                "var twice = image('twice', missing); twice.src = png;"
                "image('gone', png).removeAttribute('src');"
                "image('empty', ''); var sized = image('sized'); sized.width = 200;"
                "log.push('new:' + sized.width + ':' + sized.complete + ':' + sized.naturalWidth);"
                "var copy = a.cloneNode(); copy.onload = function() { log.push('clone:load'); };"
                "var d = document.createElement('div');"
                "d.innerHTML = '<img src=\"' + png + '\" onload=\"log.push(\\'inner:load\\'); done()\">';"
                "window.done = function() { setTimeout(function() { document.title = log.join(); }, 50); };");
  // set and new come first because they are logged by the script itself. In 3x3 both numbers are
  // widths, the natural one and the current one. Nothing is logged for gone, and twice logs a load
  // but no error for its first src.
  EXPECT_TRUE(WaitForTitle("set:true,new:200:true:0,cached:load:3x3,twice:load:3x3,empty:error,clone:load,inner:load")) << Title();
}

// The document's loading, in order: its scripts, DOMContentLoaded (readyState
// interactive), the document-ready callback, then load (readyState complete).
std::vector<std::string> readyTitles;

// Runs a script in the page that is loading, so it needs the order array which that page's own
// script has made by then.
void RecordReady(wkeWebView view, void*) {
  api::wkeRunJS(view, "order.push('ready:' + document.readyState);");
}

TEST_F(Scripts, TheDocumentLoadsInTheBrowsersOrder) {
  // Registered before loading, since the callback comes during the load.
  api::wkeOnDocumentReady(view, &RecordReady, nullptr);
  // An onload attribute on body is a handler of the window. It is set when the body tag is parsed,
  // before the script adds its own load listener, so onload is logged ahead of load.
  ASSERT_TRUE(LoadHtml(L"<body onload=\"order.push('onload:' + document.readyState)\"><script>"
                       L"var order = ['script:' + document.readyState];"
                       L"document.addEventListener('readystatechange', function() { order.push('state:' + document.readyState); });"
                       L"document.addEventListener('DOMContentLoaded', function(e) {"
                       L"  order.push('dcl:' + document.readyState + ':' + e.bubbles); });"
                       L"window.addEventListener('DOMContentLoaded', function() { order.push('window-dcl'); });"
                       L"window.addEventListener('load', function() { order.push('load:' + document.readyState); });"
                       L"</script></body>"));
  // Each readyState change is announced before the event that belongs to it: state:interactive
  // before dcl, state:complete before load. DOMContentLoaded is sent to the document and bubbles,
  // so the window hears it second, and the native callback follows both.
  EXPECT_EQ(TitleAfter("document.title = order.join()"),
            "script:loading,state:interactive,dcl:interactive:true,window-dcl,ready:interactive,state:complete,"
            "onload:complete,load:complete");
}

}  // namespace
}  // namespace integration
