// Building and reading the tree from page scripts: nodes of every kind,
// the edits and their checks, selectors, attributes, classes and data,
// markup in and out, scripts that scripts insert, document.write, and
// nodes taken out of the page that scripts still hold.
#include "tests/integration/script_fixture.h"

namespace integration {
namespace {

// The markup has no white space between the tags of the body, so no stray text nodes upset the
// counts: main has four children (two paragraphs, a comment, a span), three of them elements, and
// the body has eleven elements below it. Changing the page means working out the expected titles
// again. Each test that uses it loads it afresh, so edits do not pass from one test to the next.
constexpr wchar_t kPage[] =
    L"<!doctype html><html><head><title>dom</title></head><body>"
    L"<div id=main class='box wide' data-user-id=7 title=tip><p id=first>one <b>two</b></p>"
    L"<p id=second class=note>three</p><!--remark--><span>four</span></div>"
    L"<ul id=list><li class=item>a</li><li class='item odd'>b</li><li class=item>c</li></ul>"
    L"<a id=link href='/rel/path?q=1#top'>link</a><input id=field name=who value=start>"
    L"</body></html>";

TEST_F(Scripts, TheTreeReadsAsInABrowser) {
  ASSERT_TRUE(LoadHtml(kPage));
  // Numbers and strings are joined by plus, so a title packs several answers: 1DIV4 is node type
  // 1, name DIV, four children. An empty string stands between two booleans or numbers that would
  // otherwise be added up. compareDocumentPosition returns a bit mask: 4 for a node that follows,
  // 2 for one that precedes, 20 for a descendant (16 contained plus 4 following), 10 for an
  // ancestor (8 containing plus 2 preceding).
  ExpectTitles({
      {"var m = document.getElementById('main'); document.title = m.nodeType + m.nodeName + m.childNodes.length",
       "1DIV4"},
      {"var c = document.getElementById('main').childNodes[2]; document.title = c.nodeType + c.nodeName + c.nodeValue",
       "8#commentremark"},
      {"var t = document.getElementById('first').firstChild; document.title = t.nodeType + t.nodeName + '[' + t.data + ']'",
       "3#text[one ]"},
      {"document.title = document.nodeType + document.nodeName + document.documentElement.nodeName + document.doctype.nodeName",
       "9#documentHTMLhtml"},
      {"var p = document.getElementById('second'); document.title = p.previousSibling.id + p.nextSibling.nodeName + "
       "p.nextElementSibling.tagName + p.previousElementSibling.id",
       "first#commentSPANfirst"},
      {"var m = document.getElementById('main'); document.title = m.firstChild.id + m.lastChild.tagName + "
       "m.firstElementChild.id + m.lastElementChild.tagName + m.childElementCount + m.children.length",
       "firstSPANfirstSPAN33"},
      {"var b = document.getElementsByTagName('b')[0]; document.title = b.parentNode.id + b.parentElement.parentNode.id + "
       "(document.documentElement.parentElement === null) + (document.documentElement.parentNode === document)",
       "firstmaintruetrue"},
      {"document.title = (document.body.ownerDocument === document) + '' + (document.ownerDocument === null) + "
       "document.body.isConnected",
       "truetruetrue"},
      {"var m = document.getElementById('main'); document.title = m.contains(document.getElementsByTagName('b')[0]) + '' + "
       "m.contains(document.getElementById('list')) + m.contains(m) + document.contains(m)",
       "truefalsetruetrue"},
      {"var l = document.getElementById('list'), m = document.getElementById('main');"
       "document.title = m.compareDocumentPosition(l) + ',' + l.compareDocumentPosition(m) + ',' + "
       "m.compareDocumentPosition(m.firstChild) + ',' + m.firstChild.compareDocumentPosition(m)",
       "4,2,20,10"},
      {"document.title = document.getElementById('main').textContent", "one twothreefour"},
      {"document.title = document.body.getElementsByTagName('*').length + ',' + document.getElementsByTagName('LI').length",
       "11,3"},
      {"document.title = document.getElementsByClassName('item').length + ',' + "
       "document.getElementsByClassName('odd item')[0].textContent + ',' + "
       "document.getElementById('list').getElementsByClassName('note').length",
       "3,b,0"},
      {"document.title = document.getElementsByName('who')[0].id + document.getElementsByName('nobody').length", "field0"},
      {"document.title = document.links.length + document.links[0].id + document.forms.length + document.images.length",
       "1link00"},
      {"document.title = document.head.firstChild.tagName + document.body.tagName + document.readyState", "TITLEBODYcomplete"},
      {"document.title = String(document.body) + String(document.getElementById('main').firstChild.firstChild)",
       "[object HTMLBodyElement][object Text]"},
  });
  // A script can leave the right title and still log something on the way; reading the tree must
  // not.
  EXPECT_TRUE(console.empty());
}

TEST_F(Scripts, SelectorsMatchAsTheStyleSheetsDo) {
  ASSERT_TRUE(LoadHtml(kPage));
  // A list of selectors gives the union of its parts. The first such list finds two paragraphs and
  // one odd item, so 3. In the one with three parts the item b matches all of them and must still
  // come once, hence abc. A part with a pseudo-element adds nothing but does not spoil the others:
  // the last count is 1, for the b element alone.
  ExpectTitles({
      {"document.title = document.querySelector('#list .item').textContent + document.querySelectorAll('li').length",
       "a3"},
      {"document.title = document.querySelectorAll('div > p, ul > li.odd').length", "3"},
      {"document.title = document.querySelector('p.note').id + document.querySelector('#main b').tagName", "secondB"},
      {"document.title = String(document.querySelector('ol')) + document.querySelectorAll('ol').length", "null0"},
      {"document.title = document.getElementById('main').querySelectorAll('p').length + ',' + "
       "document.getElementById('list').querySelector('li').textContent",
       "2,a"},
      {"var b = document.querySelector('b'); document.title = b.matches('#first b') + '' + b.matches('li b') + "
       "b.closest('div').id + b.closest('p').id + String(b.closest('ul'))",
       "truefalsemainfirstnull"},
      // Results come in document order, once each, whichever selector found them.
      {"var all = document.querySelectorAll('li.odd, li, .item'); var s = '';"
       "for (var i = 0; i < all.length; i++) s += all[i].textContent; document.title = s",
       "abc"},
      // A selector the engine cannot read is a SyntaxError, as a bad one is in a browser.
      {"try { document.querySelectorAll('p::nonsense(('); document.title = 'no error' }"
       "catch (e) { document.title = e.message.indexOf('SyntaxError') == 0 ? 'syntax error' : e.message }",
       "syntax error"},
      // A pseudo-element is no element: such a selector finds nothing.
      {"document.title = document.querySelectorAll('p::first-line, li::before').length + ',' + "
       "document.querySelector('b').matches('b::after') + ',' + document.querySelectorAll('p::before, b').length",
       "0,false,1"},
  });
}

TEST_F(Scripts, BuildingTheTreeShowsInThePageAndChecksItsArguments) {
  ASSERT_TRUE(LoadHtml(kPage));
  // The steps share one page, so their order matters. The list goes from a,b,c to z,a,b,c, back to
  // a,b,c when z is removed, to a,x,c when b is replaced, and to x,c,a when its first item is
  // appended again. The fragment adds three spans to main's four children, which is why the later
  // deep clone has 7 and the shallow one 0. Removing main's first paragraph leaves second in
  // front, and normalize drops the empty text and merges the rest into ab.
  ExpectTitles({
      {"var d = document.createElement('DIV'); d.id = 'made'; d.appendChild(document.createTextNode('new'));"
       "document.body.appendChild(d); document.title = document.getElementById('made').textContent + d.tagName + "
       "d.parentNode.tagName",
       "newDIVBODY"},
      {"var l = document.getElementById('list'), li = document.createElement('li'); li.textContent = 'z';"
       "l.insertBefore(li, l.firstChild); document.title = l.firstChild.textContent + l.children.length",
       "z4"},
      {"var l = document.getElementById('list'); var gone = l.removeChild(l.firstChild);"
       "document.title = gone.textContent + l.children.length + String(gone.parentNode)",
       "z3null"},
      {"var l = document.getElementById('list'), x = document.createElement('li'); x.textContent = 'x';"
       "var old = l.replaceChild(x, l.children[1]); document.title = old.textContent + l.children[1].textContent",
       "bx"},
      // Moving a node takes it from where it was.
      {"var l = document.getElementById('list'); l.appendChild(l.firstChild);"
       "document.title = l.firstChild.textContent + l.lastChild.textContent + l.children.length",
       "xa3"},
      // A fragment's children go in, in order; the fragment is left empty.
      {"var f = document.createDocumentFragment(); for (var i = 1; i <= 3; i++) {"
       "var s = document.createElement('span'); s.textContent = i; f.appendChild(s); }"
       "var m = document.getElementById('main'); m.appendChild(f);"
       "document.title = f.childNodes.length + ',' + f.nodeType + ',' + m.lastChild.textContent + m.childNodes.length",
       "0,11,37"},
      {"var c = document.getElementById('main').cloneNode(true); var s = c.cloneNode(false);"
       "document.title = c.childNodes.length + ',' + c.id + ',' + s.childNodes.length + ',' + String(c.parentNode) + "
       "',' + (c.querySelector('b') !== document.querySelector('b'))",
       "7,main,0,null,true"},
      {"var c = document.createComment('note'); document.body.appendChild(c);"
       "document.title = document.body.lastChild.nodeValue + document.body.lastChild.nodeType",
       "note8"},
      {"var m = document.getElementById('main'); m.firstChild.remove(); document.title = m.firstChild.id", "second"},
      {"var p = document.createElement('p'); p.appendChild(document.createTextNode('a'));"
       "p.appendChild(document.createTextNode('')); p.appendChild(document.createTextNode('b')); p.normalize();"
       "document.title = p.childNodes.length + p.firstChild.data",
       "1ab"},
  });
  // The DOM's checks, each a DOM error of its kind.
  ExpectTitles({
      {"try { document.body.appendChild(document.body.parentNode); document.title = 'moved' }"
       "catch (e) { document.title = e.message.split(':')[0] }",
       "HierarchyRequestError"},
      {"try { document.body.insertBefore(document.createElement('i'), document.querySelector('li')) }"
       "catch (e) { document.title = e.message.split(':')[0] }",
       "NotFoundError"},
      {"try { document.body.removeChild(document.querySelector('li')) }"
       "catch (e) { document.title = e.message.split(':')[0] }",
       "NotFoundError"},
      {"try { document.createTextNode('t').appendChild(document.createElement('i')) }"
       "catch (e) { document.title = e.message.split(':')[0] }",
       "HierarchyRequestError"},
      {"try { document.createElement('a b') } catch (e) { document.title = e.message.split(':')[0] }",
       "InvalidCharacterError"},
  });
  // The div of the first step must still be there, whole, after all the edits and after the calls
  // that threw. Of those, the two that name a list item fail because it lies deeper in the body
  // and is not its direct child, and the first because an element cannot go inside its own
  // descendant.
  EXPECT_EQ(TitleAfter("document.title = document.body.innerHTML.indexOf('<div id=\"made\">new</div>') >= 0"), "true");
}

TEST_F(Scripts, AttributesClassesAndDataReadAndWriteTheMarkup) {
  ASSERT_TRUE(LoadHtml(kPage));
  // Later steps build on earlier ones. Lang is stored in lower case and replaces the removed title
  // in the count, so four attributes remain, the new one last. The class list starts as box wide;
  // adding new and box skips the duplicate and removing wide leaves box new, two entries. Toggling
  // returns whether the class is there afterwards: true, then false, then true when forced.
  // Dataset names map both ways, fooBar to data-foo-bar, and deleting the property removes the
  // attribute.
  ExpectTitles({
      {"var m = document.getElementById('main'); document.title = m.getAttribute('class') + '|' + m.className + '|' + "
       "m.getAttribute('TITLE') + m.title + String(m.getAttribute('none')) + m.hasAttribute('data-user-id')",
       "box wide|box wide|tiptipnulltrue"},
      {"var m = document.getElementById('main'); m.setAttribute('Lang', 'zh'); m.removeAttribute('title');"
       "document.title = m.lang + m.getAttribute('lang') + m.hasAttribute('title') + m.attributes.length",
       "zhzhfalse4"},
      {"var a = document.getElementById('main').attributes; var s = '';"
       "for (var i = 0; i < a.length; i++) s += a[i].name + '=' + a[i].value + ';'; document.title = s",
       "id=main;class=box wide;data-user-id=7;lang=zh;"},
      {"document.title = document.getElementById('main').attributes.getNamedItem('id').value", "main"},
      {"var c = document.getElementById('main').classList; c.add('new', 'box'); c.remove('wide');"
       "document.title = c.length + c.value + c.contains('new') + c.contains('wide') + c[0]",
       "2box newtruefalsebox"},
      {"var c = document.getElementById('main').classList; document.title = c.toggle('on') + '' + c.toggle('on') + "
       "c.toggle('kept', true) + c.replace('kept', 'swapped') + document.getElementById('main').className",
       "truefalsetruetruebox new swapped"},
      {"try { document.body.classList.add('two words') } catch (e) { document.title = e.message.split(':')[0] }",
       "InvalidCharacterError"},
      {"var d = document.getElementById('main').dataset; d.fooBar = 'x';"
       "document.title = d.userId + d.fooBar + document.getElementById('main').getAttribute('data-foo-bar') + "
       "('userId' in d) + ('missing' in d)",
       "7xxtruefalse"},
      {"var m = document.getElementById('main'); delete m.dataset.fooBar;"
       "document.title = m.hasAttribute('data-foo-bar') + ''",
       "false"},
      // Properties that reflect attributes: a URL comes back resolved.
      // (against about:blank, a path stays as it is written).
      {"var a = document.getElementById('link'); document.title = a.href", "/rel/path?q=1#top"},
      {"var i = document.getElementById('field'); document.title = i.name + i.type + i.value + i.defaultValue", "whotextstartstart"},
      // Expandos belong to the wrapper, which stays the node's.
      {"document.getElementById('main').mark = 42; document.title = document.querySelector('div').mark + ''", "42"},
  });
}

TEST_F(Scripts, MarkupGoesInAndOutAsInABrowser) {
  ASSERT_TRUE(LoadHtml(kPage));
  // The first step covers the four positions: two inside the paragraph, seen in innerHTML, and two
  // beside it, seen as siblings. Text inserted as text stays text: the last nine characters of the
  // markup are its escaped form. Markup is parsed as a page would be, so an open list item is
  // closed, a table gets its tbody and the unquoted id comes back quoted. After outerHTML is set,
  // the id leads to the new ol and no longer to the old list.
  ExpectTitles({
      {"var p = document.getElementById('first'); p.insertAdjacentHTML('beforeend', '<i>end</i>');"
       "p.insertAdjacentHTML('afterbegin', '<i>start</i>'); p.insertAdjacentHTML('beforebegin', '<hr id=before>');"
       "p.insertAdjacentHTML('afterend', '<hr id=after>');"
       "document.title = p.innerHTML + '|' + p.previousSibling.id + p.nextSibling.id",
       "<i>start</i>one <b>two</b><i>end</i>|beforeafter"},
      {"var p = document.getElementById('first'); p.insertAdjacentText('beforeend', '<x>');"
       "document.title = p.lastChild.nodeValue + p.innerHTML.slice(-9)",
       "<x>&lt;x&gt;"},
      {"var s = document.createElement('span'); document.getElementById('first').insertAdjacentElement('afterbegin', s);"
       "document.title = document.getElementById('first').firstChild.tagName",
       "SPAN"},
      {"var l = document.getElementById('list'); l.innerHTML = '<li>1</li><li>2'; document.title = l.outerHTML",
       "<ul id=\"list\"><li>1</li><li>2</li></ul>"},
      {"document.getElementById('list').outerHTML = '<ol id=list><li>n</li></ol>';"
       "document.title = document.getElementById('list').tagName + document.querySelectorAll('ol li').length",
       "OL1"},
      {"var d = document.createElement('div'); d.innerHTML = '<table><tr><td>cell'; document.title = d.innerHTML",
       "<table><tbody><tr><td>cell</td></tr></tbody></table>"},
      {"var d = document.createElement('div'); d.innerText = 'a<b>'; document.title = d.innerHTML + d.innerText",
       "a&lt;b&gt;a<b>"},
  });
}

// innerText reads the text as it is laid out; textContent the tree's.
TEST_F(Scripts, InnerTextIsTheTextAsLaidOut) {
  // The page's own script keeps the element in the global d, which the steps below use. The page
  // mixes inline text, a forced break, blocks, a paragraph, a hidden span, a table and runs of
  // spaces, since each affects innerText in its own way.
  ASSERT_TRUE(LoadHtml(L"<body><div id=d>one <b>two</b><br>three<div>four</div><p>five</p>six"
                       L"<span style='display:none'>hidden</span><table><tr><td>c1</td><td>c2</td></tr><tr><td>c3</td>"
                       L"</tr></table>  seven   eight</div><div id=h style='display:none'>a<div>b</div></div>"
                       L"<pre id=p>x\ny</pre><script>var d = document.getElementById('d');</script></body>"));
  // In the first title blocks begin on a new line, the paragraph has an empty line on both sides,
  // cells are parted by a tab and rows by a line break, the hidden span is missing and runs of
  // spaces shrink to one. textContent does none of this. The slice of 24 characters is the opening
  // quote plus 23 of text. Setting text turns a carriage return with line feed into one break, not
  // two, and x, break, y makes three child nodes.
  ExpectTitles({
      {"document.title = JSON.stringify(d.innerText)",
       "\"one two\\nthree\\nfour\\n\\nfive\\n\\nsix\\nc1\\tc2\\nc3\\nseven eight\""},
      {"document.title = JSON.stringify(d.textContent).slice(0, 24)", "\"one twothreefourfivesix"},
      // What is not shown reads as its textContent.
      {"document.title = document.getElementById('h').innerText + document.getElementById('h').firstChild.nextSibling.innerText",
       "abb"},
      {"document.title = JSON.stringify(document.getElementById('p').innerText)", "\"x\\ny\""},
      // Each forced break is a line break, empty lines too.
      {"var e = document.createElement('div'); document.body.appendChild(e);"
       "e.innerHTML = '<div>a<br><br>b</div><div><div>c<br></div><div>d</div></div><div><div id=x>e</div><br>f</div>';"
       "document.title = JSON.stringify(e.innerText) + JSON.stringify(document.getElementById('x').innerText)",
       "\"a\\n\\nb\\nc\\n\\nd\\ne\\n\\nf\"\"e\""},
      // Set, line breaks become <br>.
      {"var e = document.createElement('div'); e.innerText = 'a\\nb\\r\\nc<d>\\n'; document.title = e.innerHTML",
       "a<br>b<br>c&lt;d&gt;<br>"},
      {"d.innerText = 'x\\ny'; document.title = JSON.stringify(d.innerText) + d.childNodes.length", "\"x\\ny\"3"},
  });
}

// What scripts add to the interfaces' prototypes reaches the nodes; the
// names of DOM objects are listed by for...in and Object.keys.
TEST_F(Scripts, PrototypesExtendNodesAndTheirNamesAreListed) {
  ASSERT_TRUE(LoadHtml(L"<body><div id=d>x</div><script>var d = document.getElementById('d');</script></body>"));
  // What one step adds to a prototype is there for the next, so order matters: foo is still 5 on
  // the prototype when the body gets its own 7. Assigning upper runs the setter, which changes the
  // id to q, and reading it gives Q. Replacing matches for good has to come after the step that
  // calls the original. The variable e is made without var so that the last step can list it, and
  // the storage is cleared first so that a is its only key.
  ExpectTitles({
      {"HTMLElement.prototype.foo = 5; document.title = String(document.body.foo)", "5"},
      {"Element.prototype.hi = function(a) { return 'hi ' + this.id + a; }; document.title = d.hi('!')", "hi d!"},
      {"Node.prototype.kind = 'node'; document.title = document.createTextNode('t').kind + document.kind + d.kind",
       "nodenodenode"},
      // An accessor is called on the node; a plain value set on a node is the node's own.
      {"Object.defineProperty(Element.prototype, 'upper', {get: function() { return this.id.toUpperCase(); },"
       "  set: function(v) { this.id = v; }, configurable: true}); d.upper = 'q'; document.title = d.upper + d.id",
       "Qq"},
      {"var b = document.body; b.foo = 7; document.title = b.foo + ',' + HTMLElement.prototype.foo + ',' +"
       "  document.createElement('p').foo",
       "7,5,5"},
      {"document.title = String('hi' in d) + ('nothere' in d)", "truefalse"},
      // The prototypes carry the nodes' methods, for calls on a node.
      {"document.title = [typeof Element.prototype.matches, Element.prototype.matches.call(d, 'div'),"
       "  typeof Node.prototype.appendChild, typeof EventTarget.prototype.addEventListener, typeof d.submit,"
       "  Node.prototype.contains.call(document.body, d)].join()",
       "function,true,function,function,undefined,true"},
      {"try { Element.prototype.matches.call({}, 'x') } catch (e) { document.title = e.message.indexOf('Illegal invocation') >= 0 }",
       "true"},
      // A method the page replaces on a prototype is the nodes' from then on; set on a node, the node's own.
      {"var log = [], orig = EventTarget.prototype.addEventListener;"
       "EventTarget.prototype.addEventListener = function(t, f, o) { log.push('patched:' + t); return orig.call(this, t, f, o); };"
       "d.addEventListener('click', function() { log.push('clicked'); }); d.click();"
       "Element.prototype.matches = function() { return 'mine'; }; log.push(d.matches('div'));"
       "d.matches = 5; log.push(d.matches, document.body.matches('x'), typeof document.getElementById);"
       "document.title = log.join()",
       "patched:click,clicked,mine,5,mine,function"},
      // Own names: expandos, a list's indexes, storage keys, data attributes.
      {"e = document.createElement('div'); e.mine = 1; e.other = 'x'; e.dataset.fooBar = '1';"
       "localStorage.clear(); localStorage.setItem('a', '1');"
       "document.title = [Object.keys(e), Object.keys(document.getElementsByTagName('div')), Object.keys(localStorage),"
       "  Object.keys(e.dataset), Object.getOwnPropertyNames(e), Object.keys({a: 1, b: 2})].join('|')",
       "mine,other|0|a|fooBar|mine,other|a,b"},
      // for...in: own names first, then the members and the handler properties.
      {"var k = []; for (var n in e) k.push(n);"
       "document.title = [k.length > 100, k[0], k.indexOf('id') > 0, k.indexOf('onclick') > 0, k.indexOf('appendChild') > 0]",
       "true,mine,true,true,true"},
  });
}

TEST_F(Scripts, ScriptsThatScriptsInsertRunOnceAndThoseOfInnerHtmlNever) {
  ASSERT_TRUE(LoadHtml(L"<body><script>var log = [];</script></body>"));
  // A script is marked as run, so appending the same element again does nothing. Adding to
  // innerHTML parses the whole body anew, and neither the new script nor the old ones written out
  // with it may run: the first one would empty the log. A type that is no script type never runs.
  // A script in a detached div waits until the div enters the page, and runs then.
  ExpectTitles({
      {"var s = document.createElement('script'); s.text = 'log.push(\"inserted\")'; document.body.appendChild(s);"
       "document.body.appendChild(s); document.title = log.join()",
       "inserted"},
      {"document.body.innerHTML += '<script>log.push(\"inner\")<\\/script>'; document.title = log.join()", "inserted"},
      {"var t = document.createElement('script'); t.type = 'text/template'; t.text = 'log.push(\"template\")';"
       "document.body.appendChild(t); window.d = document.createElement('div');"
       "var u = document.createElement('script'); u.text = 'log.push(\"detached\")'; d.appendChild(u);"
       "document.title = log.join()",
       "inserted"},
      {"document.body.appendChild(d); document.title = log.join()", "inserted,detached"},
  });
  // An external one runs once it has come, then its element hears load;
  // one that cannot be loaded, error.
  api::wkeRunJS(view, ("var x = document.createElement('script'); x.src = '" + ServerUrl("/page/script-part") +
                       "'; x.onload = function() { log.push('loaded:' + document.title);"
                       "  var y = document.createElement('script'); y.src = '" + ServerUrl("/status/404") + "';"
                       "  y.onerror = function() { log.push('error'); document.title = log.join(); };"
                       "  document.head.appendChild(y); };"
                       "document.title = 'waiting'; document.head.appendChild(x);")
                          .c_str());
  // Checked before anything waits, so a load finished inside the call would show here as a
  // different title.
  EXPECT_EQ(Title(), "waiting") << "an inserted external script runs later";
  // The second script is created in the first one's load handler, which fixes the order of the
  // entries. The handler logs the title it finds, and waiting,external there shows that the
  // external script had run before its element heard load.
  EXPECT_TRUE(WaitForTitle("inserted,detached,loaded:waiting,external,error")) << Title();
}

TEST_F(Scripts, DocumentWriteWritesWhereTheParserIsAndItsScriptsRun) {
  // The closing script tag inside the string is written with a backslash so that the parser does
  // not end the outer script there. The written script runs during the first write, when the
  // paragraph w already stands in the tree; the element before w is the script doing the writing,
  // hence the title SCRIPT.
  ASSERT_TRUE(LoadHtml(L"<body><p id=a>a</p><script>document.write('<p id=w>written</p><script>document.title = "
                       L"document.getElementById(\"w\").previousSibling.tagName<\\/script>'); document.write('<i>2</i>');"
                       L"</script><p id=b>b</p></body>"));
  EXPECT_EQ(Title(), "SCRIPT") << "a written script runs, after what was written before it";
  // Written content lands right after the running script and before the rest of the page, so w,
  // its script and the i element come ahead of b. Elements without an id are listed by tag name.
  EXPECT_EQ(TitleAfter("var ids = []; var n = document.body.firstChild;"
                       "while (n) { ids.push(n.id || n.tagName); n = n.nextSibling; } document.title = ids.join()"),
            "a,SCRIPT,w,SCRIPT,I,b");
  // Once the document is complete, what is written is the body's content.
  EXPECT_EQ(TitleAfter("document.write('<b>late</b>'); document.title = document.body.innerHTML"), "<b>late</b>");
}

// Nodes a script took out of the page stay usable while it holds them;
// those nobody can reach any more are freed (a loop that makes and drops
// many is bounded), and what is held survives that.
TEST_F(Scripts, NodesTakenOutOfThePageLiveWhileScriptsHoldThem) {
  ASSERT_TRUE(LoadHtml(kPage));
  // The loops make thousands of nodes that nothing holds, to give the engine cause to free some
  // while the list is out of the page. The list hangs on a global, so its three items, its text
  // and the mark set on it must survive: 3ma. Back in the page it is found by id with the same
  // mark and its items are the only ones: m3.
  ExpectTitles({
      {"window.kept = document.getElementById('list'); kept.parentNode.removeChild(kept); kept.mark = 'm';"
       "for (var i = 0; i < 2000; i++) { var d = document.createElement('div'); d.innerHTML = '<b>x</b>'; }"
       "document.title = kept.children.length + kept.mark + kept.firstChild.textContent",
       "3ma"},
      {"for (var i = 0; i < 2000; i++) document.body.appendChild(document.createElement('p')).remove();"
       "document.body.appendChild(kept); document.title = document.getElementById('list').mark + "
       "document.querySelectorAll('li').length",
       "m3"},
  });
}

}  // namespace
}  // namespace integration
