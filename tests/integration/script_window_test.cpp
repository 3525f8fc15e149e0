// The rest of window: navigator and screen from the view's settings,
// base64, uncaught errors through window.onerror and the console (with the
// script's source and line), where elements are (offsets, client sizes,
// rectangles, scrolling) and their computed style, and forms' controls.
#include <fstream>

#include "tests/integration/script_fixture.h"

namespace integration {
namespace {

// Loads small pages into the fixture's view, runs scripts in them and checks what those scripts
// see of the engine: its settings, base64, errors, geometry, scrolling, painting and forms.
// Results come back mainly through document.title: ExpectTitles takes pairs of a script and the
// title it must leave, and TitleAfter gives the title after one script. The snippets of a test
// share one page, so variables and scroll positions carry over and their order matters. Scroll
// positions are checked right after a script sets them, while scroll events arrive later and are
// waited for with PumpUntil.
TEST_F(Scripts, NavigatorAndScreenTellTheViewsSettings) {
  api::wkeSetUserAgentW(view, L"Mozilla/5.0 TestAgent");
  api::wkeSetDeviceParameter(view, "navigator.platform", "Linux", 0, 0.0f);
  api::wkeSetDeviceParameter(view, "navigator.language", "en-GB", 0, 0.0f);
  // The width is given as text, with the integer and float arguments left at 0, and the page must
  // still show 1024.
  api::wkeSetDeviceParameter(view, "screen.width", "1024", 0, 0.0f);
  ASSERT_TRUE(LoadHtml(L"<p>navigator</p>"));
  // appVersion is the user agent without its leading "Mozilla/". No screen height was set, so the
  // heights are only checked for being above 0.
  ExpectTitles({
      {"document.title = [navigator.userAgent, navigator.appVersion, navigator.platform, navigator.language].join('|')",
       "Mozilla/5.0 TestAgent|5.0 TestAgent|Linux|en-GB"},
      {"document.title = [navigator.cookieEnabled, navigator.onLine, navigator.appName, typeof navigator.javaEnabled].join('|')",
       "true|true|Netscape|function"},
      {"document.title = screen.width + '|' + (screen.height > 0) + '|' + screen.colorDepth + '|' + (screen.availHeight > 0)",
       "1024|true|24|true"},
      {"document.title = innerWidth + 'x' + innerHeight", "480x320"},
      // What the engine sets up for a page's scripts leaves nothing of its own among their globals.
      {"document.title = typeof qlookupPrelude + typeof XMLHttpRequest + typeof Node.ELEMENT_NODE", "undefinedfunctionnumber"},
  });
  // The page is not loaded again: the setting has to take effect in a document that already
  // exists.
  api::wkeSetCookieEnabled(view, false);
  EXPECT_EQ(TitleAfter("document.title = navigator.cookieEnabled"), "false");
  api::wkeSetCookieEnabled(view, true);
}

TEST_F(Scripts, Base64BothWaysAndItsErrors) {
  ASSERT_TRUE(LoadHtml(L"<p>base64</p>"));
  // The doubled backslashes leave the escapes for the script to read. Bytes FF 01 split into the
  // six-bit values 63, 48 and 4, which gives "/wE=". Decoding skips white space and accepts
  // missing padding, but refuses a single character, which holds only six bits, and any character
  // outside the alphabet. Encoding refuses U+4E2D because it does not fit in a byte. The error
  // checks compare only the text before the first colon, so the rest of the message may change.
  ExpectTitles({
      {"document.title = btoa('') + '|' + btoa('a') + '|' + btoa('ab') + '|' + btoa('abc') + '|' + btoa('\\u00ff\\u0001')",
       "|YQ==|YWI=|YWJj|/wE="},
      {"document.title = atob('YWJj') + atob(' YW Jj\\n') + atob('YQ') + atob('YQ==') + atob('').length", "abcabcaa0"},
      {"document.title = atob('/wE=').charCodeAt(0) + ',' + atob('/wE=').charCodeAt(1)", "255,1"},
      {"try { btoa('\\u4e2d') } catch (e) { document.title = e.message.split(':')[0] }", "InvalidCharacterError"},
      {"try { atob('a') } catch (e) { document.title = e.message.split(':')[0] }", "InvalidCharacterError"},
      {"try { atob('ab!d') } catch (e) { document.title = e.message.split(':')[0] }", "InvalidCharacterError"},
      {"document.title = encodeURIComponent('a b&\\u4e2d') + decodeURIComponent('%E4%B8%AD').length + escape('a b')",
       "a%20b%26%E4%B8%AD1a%20b"},
  });
}

TEST_F(Scripts, UncaughtErrorsReachWindowOnErrorAndTheConsole) {
  char directory[MAX_PATH];
  GetTempPathA(MAX_PATH, directory);
  std::string script = std::string(directory) + "qlookup failing.js";
  std::string page = std::string(directory) + "qlookup failing.html";
  std::ofstream(script, std::ios::binary) << "var fine = 1;\nconsole.warn('from the file');\nmissing();\n";
  std::ofstream(page, std::ios::binary)
      << "<script>window.errors = []; window.onerror = function(message, source, line) {"
         "errors.push(source.split('/').pop() + ':' + line); return source.indexOf('.js') > 0; };</script>"
         "<script src='qlookup%20failing.js'></script><script>\n\nthrow new Error('inline');</script>";
  api::wkeLoadFileW(view, Wide(page).c_str());
  ASSERT_TRUE(WaitForLoad());
  // The space in the file name shows that the source arrives as an escaped address, not as a path.
  EXPECT_EQ(TitleAfter("document.title = errors.join()"), "qlookup%20failing.js:3,qlookup%20failing.html:3");
  // Two messages: the warning and the inline error. The script file's error must not make a third.
  // The assertion also guards the indexing below.
  ASSERT_EQ(console.size(), 2u);
  EXPECT_EQ(console[0].message, "from the file");
  EXPECT_NE(console[0].source.find("failing.js"), std::string::npos) << "a message names the script it came from";
  EXPECT_NE(console[1].message.find("inline"), std::string::npos) << "onerror returned false: the console has it too";
  EXPECT_EQ(console[1].line, 3u);
  DeleteFileA(script.c_str());
  DeleteFileA(page.c_str());
}

TEST_F(Scripts, GeometryAndComputedStyleComeFromTheLayout) {
  // The box has 200px of width and 5px of padding on either side, so it is 210 wide. The body's
  // margin puts it at 10,10 and its right edge at 220. The last block's padding makes the page
  // taller than the 320px view, which the scrolling below needs.
  ASSERT_TRUE(LoadHtml(L"<body style='margin:10px'><div id=box style='width:200px;padding:5px;color:#ff0000'>box</div>"
                       L"<span id=inline style='border-radius:50%'>inline</span><div id=hidden style='display:none'>hidden</div>"
                       L"<div style='padding-top:1000px'>tall</div></body>"));
  // The element with display none has zero sizes, no rectangles and a null offsetParent, yet its
  // computed display can still be read. The inline element's width stays "auto" instead of
  // becoming a measured length.
  ExpectTitles({
      {"var b = document.getElementById('box'); document.title = [b.offsetWidth, b.offsetLeft, b.offsetTop, "
       "b.clientWidth, b.offsetParent.tagName].join()",
       "210,10,10,210,BODY"},
      {"var r = document.getElementById('box').getBoundingClientRect(); document.title = [r.left, r.top, r.width, r.right].join()",
       "10,10,210,220"},
      {"var h = document.getElementById('hidden'); document.title = h.offsetWidth + ',' + h.getClientRects().length + ',' + "
       "String(h.offsetParent)",
       "0,0,null"},
      {"var s = getComputedStyle(document.getElementById('box')); document.title = [s.display, s.color, s.width, "
       "s.paddingLeft, s.getPropertyValue('margin-top'), s.position, s.opacity].join('|')",
       "block|rgb(255, 0, 0)|200px|5px|0px|static|1"},
      {"var s = getComputedStyle(document.getElementById('inline')); document.title = s.display + s.width + "
       "s.borderTopLeftRadius", "inlineauto50%"},
      {"document.title = getComputedStyle(document.getElementById('hidden')).display", "none"},
      {"document.title = (document.documentElement.scrollHeight > 1000) + ',' + document.documentElement.clientHeight",
       "true,320"},
  });
  api::wkeRunJS(view, "window.scrolled = 0; window.onscroll = function() { scrolled++; }; scrollTo(0, 300);");
  // The new position shows at once, before any scroll event: the box's top at 10, less 300, is
  // -290.
  EXPECT_EQ(TitleAfter("document.title = pageYOffset + ',' + document.documentElement.scrollTop + ',' + "
                       "document.getElementById('box').getBoundingClientRect().top"),
            "300,300,-290");
  // The wait has to come before the next scroll, so that the count of 1 belongs to scrollTo alone.
  EXPECT_TRUE(PumpUntil([&] { return TitleAfter("document.title = scrolled") == "1"; })) << "scroll comes once, later";
  api::wkeRunJS(view, "scrollBy(0, -100);");
  EXPECT_EQ(TitleAfter("document.title = pageYOffset"), "200");
  // Aligns the box's top with the view's. The box starts 10px down the page, so the offset goes
  // from 200 back to 10.
  api::wkeRunJS(view, "document.getElementById('box').scrollIntoView();");
  EXPECT_EQ(TitleAfter("document.title = pageYOffset"), "10");
}

// Offsets are measured from the nearest positioned ancestor (or cell or
// table); a box whose content overflows scrolls it by script, within its
// content, and hears of it once, later.
TEST_F(Scripts, OffsetParentsAndBoxesThatScroll) {
  // No image or outside sheet is used, so the numbers below follow from these styles. The scripts
  // at the end define $, b and events as globals for the snippets.
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><div id=outer style='position:relative;margin:10px;border:2px solid;"
                       L"padding:3px'><table id=t><tr><td id=cell><span id=s>s</span></td></tr></table>"
                       L"<p id=p style='margin:0'>p</p></div><div id=box style='overflow:hidden;width:100px;height:50px;"
                       L"padding:5px;border:3px solid'><div id=tall style='height:200px;width:300px'>tall</div></div>"
                       L"<div id=auto style='overflow:auto;height:40px'><div style='height:120px'></div></div>"
                       L"<div id=plain>plain</div><script>var $ = function(id) { return document.getElementById(id); };"
                       L"var b = $('box'), events = [];"
                       L"b.onscroll = function(e) { events.push('scroll:' + e.bubbles); };</script></body>"));
  // The table's offsets of 3 are the outer box's padding; its border is not counted. The scrolling
  // box has a client area of 110 by 60 (padding included) and content of 310 by 210, so scrollTop
  // stops at 210 - 60 = 150 and a negative scrollLeft becomes 0. With scrollLeft at 15, the
  // content's left edge is at 3 + 5 - 15 = -7. The plain block has nothing to scroll and stays at
  // 0.
  ExpectTitles({
      {"document.title = [$('s').offsetParent.id, $('p').offsetParent.id, $('t').offsetTop, $('t').offsetLeft,"
       "  $('p').offsetTop === $('t').offsetHeight + 3, $('outer').offsetParent.tagName, $('cell').offsetParent.id].join()",
       "cell,outer,3,3,true,BODY,t"},
      {"document.title = [b.scrollHeight, b.scrollWidth, b.clientHeight, b.clientWidth, b.scrollTop].join()",
       "210,310,60,110,0"},
      {"var before = $('tall').getBoundingClientRect().top; b.scrollTop = 30; b.scrollTop = 40; b.scrollLeft = 15;"
       "document.title = [b.scrollTop, b.scrollLeft, before - $('tall').getBoundingClientRect().top,"
       "  $('tall').getBoundingClientRect().left, events.length].join()",
       "40,15,40,-7,0"},
      {"b.scrollTop = 10000; b.scrollLeft = -5; document.title = [b.scrollTop, b.scrollLeft].join()", "150,0"},
      {"var a = $('auto'); a.scrollTop = 10000; document.title = [a.scrollTop === a.scrollHeight - a.clientHeight,"
       "  a.scrollHeight].join()",
       "true,120"},
      {"$('plain').scrollTop = 10; document.title = $('plain').scrollTop", "0"},
  });
  // Two snippets moved this box, so an event for each change would give a longer list than the
  // single "scroll:false".
  EXPECT_TRUE(PumpUntil([&] { return TitleAfter("document.title = events.join()") == "scroll:false"; }))
      << "once for all the changes, later";
  // The scrolled content is where it shows, and only inside its box: the
  // other box's content scrolled up over this one is not hit there.
  EXPECT_EQ(TitleAfter("var r = b.getBoundingClientRect(); var hit = document.elementFromPoint(r.left + 10, r.top + 10);"
                       "document.title = hit.id"),
            "tall");
}

// scrollIntoView has to move both the element's own scrolling box and the page.
TEST_F(Scripts, ElementsScrollIntoTheViewOfTheirBoxesAndThePage) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><div style='height:30px'></div><div id=sb style='overflow:hidden;"
                       L"height:50px;border:2px solid'><div style='height:100px'></div><div id=item style='height:10px'>"
                       L"</div><div style='height:100px'></div></div><p id=over style='margin:0;height:10px'>over</p>"
                       L"<div style='height:2000px'></div>"
                       L"<script>var sb = document.getElementById('sb'), item = document.getElementById('item');"
                       L"</script></body>"));
  // The item starts 100px into the box's content, so the box scrolls by 100; the item is then 30 +
  // 2 = 32px down the page, and the page scrolls by 32. With false the bottoms are aligned: the
  // box needs 110 - 50 = 60, and the page stays at 0 because the item already ends at 82, inside
  // the view.
  ExpectTitles({
      {"item.scrollIntoView(); document.title = sb.scrollTop + ',' + pageYOffset", "100,32"},
      {"sb.scrollTop = 0; scrollTo(0, 0); item.scrollIntoView(false); document.title = sb.scrollTop + ',' + pageYOffset",
       "60,0"},
      {"sb.scrollTo(0, 25); var a = sb.scrollTop; sb.scrollBy(0, 10); var b = sb.scrollTop; sb.scrollTo({top: 5});"
       "document.title = [a, b, sb.scrollTop].join()",
       "25,35,5"},
      // A box is its own size, whatever overflows it.
      {"document.title = document.getElementById('over').offsetHeight", "10"},
  });
}

TEST_F(Scripts, AScrolledBoxIsPaintedScrolled) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><div id=box style='overflow:hidden;width:100px;height:50px'>"
                       L"<div style='height:50px;background:#ff0000'></div><div style='height:50px;background:#0000ff'>"
                       L"</div></div></body>"));
  constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;
  // The whole red block fills the box, 100 x 50 pixels, and the blue one lies entirely below the
  // clip.
  EXPECT_EQ(CountPixels(kRed), 5000u);
  EXPECT_EQ(CountPixels(kBlue), 0u);
  api::wkeRunJS(view, "document.getElementById('box').scrollTop = 20;");
  // Scrolled by 20, the box shows 30 rows of red and 20 of blue. The other 30 rows of blue must
  // stay clipped.
  EXPECT_EQ(CountPixels(kRed), 3000u);
  EXPECT_EQ(CountPixels(kBlue), 2000u) << "the content below comes into the box, and no further";
}

// The wheel scrolls the innermost box under it that the user scrolls
// (overflow auto or scroll), until it is at its end; then the page.
TEST_F(Scripts, TheWheelScrollsTheBoxUnderItThenThePage) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><div id=box style='overflow:auto;height:100px'>"
                       L"<div style='height:300px'>in</div></div><div id=hidden style='overflow:hidden;height:100px'>"
                       L"<div style='height:300px'>h</div></div><div style='height:2000px'></div><script>"
                       L"var box = document.getElementById('box'), hidden = document.getElementById('hidden'), events = 0;"
                       L"box.onscroll = function() { events++; };</script></body>"));
  // Reads all three positions at once, so each step also shows that the other two did not move.
  const char* kWhere = "document.title = [box.scrollTop, hidden.scrollTop, pageYOffset].join()";
  EXPECT_TRUE(api::wkeFireMouseWheelEvent(view, 50, 50, -120, 0));
  EXPECT_EQ(TitleAfter(kWhere), "120,0,0");
  // Only 80px are left in the box, and the 40 over are dropped: the page stays at 0 on this turn.
  EXPECT_TRUE(api::wkeFireMouseWheelEvent(view, 50, 50, -120, 0));
  EXPECT_EQ(TitleAfter(kWhere), "200,0,0") << "as far as its content goes";
  EXPECT_TRUE(api::wkeFireMouseWheelEvent(view, 50, 50, -120, 0));
  EXPECT_EQ(TitleAfter(kWhere), "200,0,120") << "at its end, the page";
  // The page has moved by 120, so the same view point is now 170px down the page, over the second
  // box, which spans 100 to 200.
  EXPECT_TRUE(api::wkeFireMouseWheelEvent(view, 50, 50, -120, 0));
  EXPECT_EQ(TitleAfter(kWhere), "200,0,240") << "a box with overflow hidden is not the user's to scroll";
  // The box moved on two turns, but both came before this wait and share one event.
  EXPECT_TRUE(PumpUntil([&] { return TitleAfter("document.title = events") == "1"; })) << "the box hears it, later";
}

TEST_F(Scripts, FormsAndControlsAsScriptsUseThem) {
  // The controls are numbered from 0 in document order: the text field, the checkbox, the two
  // radios at 2 and 3, the select, the textarea and the button at 6. The first and third options
  // have no value attribute, so their text serves as their value.
  ASSERT_TRUE(LoadHtml(L"<form id=f name=search action='/find' method=post><input name=q value=start>"
                       L"<input type=checkbox name=c value=yes checked><input type=radio name=r value=1 checked>"
                       L"<input type=radio name=r value=2><select name=s><option>one<option value=2 selected>two"
                       L"<option>three</select><textarea name=t>text</textarea><button>go</button></form>"));
  // Later snippets build on earlier ones. Checking radio 3 clears radio 2, which shares its name.
  // Changing value leaves defaultValue alone, and reset brings back "start" and "text". Adding a
  // fourth option and removing the first leaves "two", "three" and "four", hence "3two4".
  ExpectTitles({
      {"var f = document.forms[0]; document.title = [f.elements.length, f.length, f.q.value, f.elements.s.value, "
       "f.method, document.forms.search === f].join('|')",
       "7|7|start|2|post|true"},
      {"var f = document.forms[0]; document.title = [f.c.checked, f.r.value, f.s.selectedIndex, f.s.options.length, "
       "f.s.options[2].text, f.t.value, f.elements[6].type].join('|')",
       "true|1|1|3|three|text|submit"},
      {"var f = document.forms[0]; f.q.value = 'typed'; f.s.selectedIndex = 2; f.elements[3].checked = true; f.c.checked = false;"
       "document.title = [f.q.value, f.q.defaultValue, f.s.value, f.elements[2].checked, f.c.checked].join('|')",
       "typed|start|three|false|false"},
      {"var f = document.forms[0]; f.s.value = '2'; f.q.disabled = true; f.t.readOnly = true;"
       "document.title = [f.s.selectedIndex, f.q.disabled, f.t.readOnly, f.q.hasAttribute('disabled')].join('|')",
       "1|true|true|true"},
      {"var f = document.forms[0], log = []; f.onreset = function() { log.push('reset'); }; f.reset();"
       "document.title = log.join() + f.q.value + f.t.value",
       "resetstarttext"},
      {"var s = document.forms[0].s; s.add(new Option('four', '4')); s.remove(0);"
       "document.title = s.options.length + s.options[0].text + s.options[2].value",
       "3two4"},
  });
}

}  // namespace
}  // namespace integration
