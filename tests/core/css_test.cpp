// CSS subset: colours, declarations, selectors and matching, the cascade.
#include <gtest/gtest.h>

#include "css.h"
#include "html_parser.h"
#include "style.h"

#include <functional>

namespace standin {
namespace {

// The color field is compared only when ok is true; the failing rows leave it empty.
struct ColorCase {
  const char* text;
  bool ok;
  Color color;
};

TEST(Css, Colors) {
  // Names ignore case and outer blanks. Short hex doubles its digits, so #F0a has blue 0xAA = 170.
  // Channels are clamped: 300 becomes 255, -5 becomes 0 and 100% is 255. Alpha 0.5 is 127.5,
  // rounded to 128. A missing closing parenthesis or a wrong number of digits or channels is
  // refused.
  const ColorCase cases[] = {
      {"red", true, {255, 0, 0, 255}},
      {"  ReD ", true, {255, 0, 0, 255}},
      {"navy", true, {0, 0, 128, 255}},
      {"grey", true, {128, 128, 128, 255}},
      {"orange", true, {255, 165, 0, 255}},
      {"transparent", true, {0, 0, 0, 0}},
      {"#f00", true, {255, 0, 0, 255}},
      {"#F0a", true, {255, 0, 170, 255}},
      {"#00ff0080", true, {0, 255, 0, 128}},
      {"#123456", true, {0x12, 0x34, 0x56, 255}},
      {"rgb(1, 2, 3)", true, {1, 2, 3, 255}},
      {"rgb(300,-5,100%)", true, {255, 0, 255, 255}},
      {"rgba(10,20,30,0.5)", true, {10, 20, 30, 128}},
      {"rgba(10 20 30 / 0)", true, {10, 20, 30, 0}},
      {"#12345", false, {}},
      {"#ggg", false, {}},
      {"rgb(1,2)", false, {}},
      {"rgb(1,2,3", false, {}},
      {"rgb(a,b,c)", false, {}},
      {"notacolor", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    // The odd starting value shows whether a failed parse wrote anything: the caller's colour must
    // come back untouched.
    Color out{9, 9, 9, 9};
    EXPECT_EQ(ParseColor(c.text, &out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.color) << c.text;
    } else {
      EXPECT_EQ(out, (Color{9, 9, 9, 9})) << c.text;
    }
  }
}

TEST(Css, Declarations) {
  // Five declarations survive. Dropped are the empty one, "bad" without a colon, ":x" without a
  // name, "x y" with a blank in its name, "!imp", which is not !important, and "background:"
  // without a value. None of them takes its neighbours along.
  auto d = ParseDeclarations(
      "color: red; ; margin:0 4px ;bad; :x; font-size: 12px !important; x y: 1; "
      "/* c */ padding: 1px /* in */ 2px; width: 5px ! important; top: 1px !imp; background:");
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].property, "color");
  EXPECT_EQ(d[0].value, "red");
  EXPECT_EQ(d[1].property, "margin");
  EXPECT_EQ(d[1].value, "0 4px");
  EXPECT_EQ(d[2].property, "font-size");
  // The importance mark is moved into the flag and cut from the value, so value parsers never meet
  // it. The mark may also have a blank after its "!", as width shows.
  EXPECT_TRUE(d[2].important);
  EXPECT_EQ(d[2].value, "12px");
  EXPECT_EQ(d[3].property, "padding");
  // Each comment is replaced by one space, so the blanks on both sides of it and its own make
  // three. Without that space, values separated by a comment alone would run together.
  EXPECT_EQ(d[3].value, "1px   2px");
  EXPECT_EQ(d[4].property, "width");
  EXPECT_TRUE(d[4].important);
}

// The specificity is packed into one number: 10000 for an id, 100 for a class, attribute or
// pseudo-class, and 1 for a type or pseudo-element. For example, div.a#b is 1 + 100 + 10000 =
// 10101.
struct SelectorCase {
  const char* selector;
  bool valid;
  int specificity;
};

TEST(Css, SelectorParsing) {
  // :not() and :is() count as their strongest argument, so p:not(#a, .b) is 1 + 10000, while
  // :where() adds nothing. Refused are dangling combinators, unknown pseudo names, empty argument
  // lists, namespace prefixes, anything after a pseudo-element, and [x=1], whose unquoted value is
  // not an identifier.
  const SelectorCase cases[] = {
      {"div", true, 1},          {"*", true, 0},          {".a", true, 100},
      {"#b", true, 10000},       {"div.a#b", true, 10101}, {"div.a.c", true, 201},
      {"ul li", true, 2},        {"ul > li", true, 2},    {"ul>li.x", true, 102},
      {"a:hover", true, 101},    {"a[href]", true, 101},  {"a + b", true, 2},
      {"a~b", true, 2},          {"li:nth-child(2n+1)", true, 101},
      {"p:not(.x)", true, 101},  {"p:not(#a, .b)", true, 10001},
      {":is(h1, .t) p", true, 101}, {":where(#a) p", true, 1},
      {"a::before", true, 2},    {"a:after", true, 2},    {"[data-x='1' i]", true, 100},
      {".a\\:b", true, 100},     {"input[type=text]:focus", true, 201},
      {"", false, 0},            {"> a", false, 0},       {"a >", false, 0},
      {"a..b", false, 0},        {"#", false, 0},         {"div#a.b span", true, 10102},
      {"a:unknown", false, 0},   {"p::no-such-part", false, 0}, {"a::before span", false, 0},
      {"p::first-line", true, 2}, {"p:first-letter", true, 2}, {"input::placeholder", true, 2},
      {"::selection", true, 1},  {"li::marker", true, 2},   {"p::selection::marker", false, 0},
      {":lang()", false, 0},     {"a:lang(zh)", true, 101},
      {"li:nth-child(x)", false, 0}, {"[x=1]", false, 0},    {"svg|a", false, 0},
      {"a + ", false, 0},        {":not()", false, 0},
  };
  for (const auto& c : cases) {
    std::vector<Selector> list;
    EXPECT_EQ(ParseSelectorList(c.selector, &list), c.valid) << c.selector;
    if (c.valid) {
      // One selector without top-level commas must give one entry; the commas inside :not(#a, .b)
      // do not split the list.
      ASSERT_EQ(list.size(), 1u) << c.selector;
      EXPECT_EQ(list[0].specificity, c.specificity) << c.selector;
    }
  }
  std::vector<Selector> list;
  ASSERT_TRUE(ParseSelectorList("h1, .x ,#y", &list));
  EXPECT_EQ(list.size(), 3u);
  // A single unknown selector fails the whole list, although h1 alone is valid.
  EXPECT_FALSE(ParseSelectorList("h1, a:bogus", &list));
}

TEST(Css, Matching) {
  // The two blanks in the class attribute check that class names are split on runs of white space,
  // not at single characters.
  auto doc = ParseHtml(
      "<div id=outer class='box  wide'><ul><li class=item id=first>1</li><li>2<span>s</span></li></ul>"
      "<p class=item>p</p></div>");
  const Node* outer = nullptr;
  const Node* first = nullptr;
  const Node* span = nullptr;
  const Node* p = nullptr;
  // The callback returns true to keep the walk going, so the last node that fits is the one kept.
  // This works because the tree has one div, one span, one p and one li with an id.
  ForEachNode(*doc, [&](Node& n) {
    if (n.IsElement("div")) outer = &n;
    if (n.IsElement("li") && n.Attribute("id")) first = &n;
    if (n.IsElement("span")) span = &n;
    if (n.IsElement("p")) p = &n;
    return true;
  });
  ASSERT_TRUE(outer && first && span && p);
  struct Case {
    const char* selector;
    const Node* element;
    bool match;
  };
  // The false rows are near misses. "ul > span" fails because an li stands between the two, and
  // "ul .item" fails for p, which is a sibling of the ul and not inside it. The rows with html and
  // body rely on the parser adding those elements, since the markup does not write them.
  const Case cases[] = {
      {"div", outer, true},          {".box", outer, true},          {".wide.box", outer, true},
      {"div.box#outer", outer, true}, {"div.nope", outer, false},     {"#first", first, true},
      {"li#first.item", first, true}, {"ul li", first, true},         {"div li", first, true},
      {"div > li", first, false},    {"ul > li", first, true},       {"div ul > li", first, true},
      {"li span", span, true},       {"ul span", span, true},        {"ul > span", span, false},
      {"#outer span", span, true},   {"p span", span, false},        {".item", p, true},
      {"div > .item", p, true},      {"ul .item", p, false},         {"*", p, true},
      {"body *", span, true},        {"#a#b", first, false},         {"html div ul li span", span, true},
  };
  for (const auto& c : cases) {
    std::vector<Selector> list;
    ASSERT_TRUE(ParseSelectorList(c.selector, &list)) << c.selector;
    // The element is the one the last compound must fit; the compounds to its left are looked for
    // among its ancestors.
    EXPECT_EQ(Matches(list[0], *c.element), c.match) << c.selector;
  }
}

TEST(Css, StyleSheetRecovery) {
  // Five rules come out of this: h1, p inside @media, p, div and span. The HTML comment marks are
  // skipped, a:bogus goes together with its block, and the stray brace after it does not spoil the
  // next rule. "garbage" and the nested block cost their own declaration only, and the end of the
  // text closes the span rule.
  auto sheet = ParseStyleSheet(
      "<!-- h1 { color: red } --> @media screen { p { color: blue } } @import url(x.css);"
      "a:bogus { color: green } } p { color: #123; garbage; margin: 1px } "
      "div { color: red; { nested } ; padding: 2px } span { color: unterminated");
  ASSERT_EQ(sheet.rules.size(), 5u);
  EXPECT_EQ(sheet.rules[0].selectors[0].compounds[0].tag, "h1");
  EXPECT_EQ(sheet.rules[1].selectors[0].compounds[0].tag, "p");
  // Rules inside @media sit in the same flat list as the others, in source order, and carry their
  // condition with them.
  EXPECT_EQ(sheet.rules[1].media.size(), 1u);  // inside @media screen
  EXPECT_EQ(sheet.rules[2].selectors[0].compounds[0].tag, "p");
  EXPECT_EQ(sheet.rules[2].declarations.size(), 2u);
  EXPECT_EQ(sheet.rules[3].selectors[0].compounds[0].tag, "div");
  EXPECT_EQ(sheet.rules[4].selectors[0].compounds[0].tag, "span");
  EXPECT_TRUE(sheet.imports.empty());  // @import after a rule does not count
  // A pseudo-element not drawn here styles nothing, and leaves its list's other selectors be.
  auto doc = ParseHtml("<!DOCTYPE html><input id=i><p id=p>x</p>");
  // Both lists pair a pseudo-element that is not drawn with an ordinary selector. The red p and
  // the blue input below show that the ordinary halves still apply.
  StyleSheet lists = ParseStyleSheet("input::placeholder, #p { color: red } p::first-line, input { color: blue }");
  StyleInputs inputs;
  // The sheets are passed by address, so they have to stay alive while the styles are computed.
  inputs.authorSheets = {&lists};
  StyleMap styles = ComputeStyles(*doc, inputs);
  EXPECT_EQ(styles.Of(FindElementById(*doc, "p")).color, (Color{255, 0, 0, 255}));
  EXPECT_EQ(styles.Of(FindElementById(*doc, "i")).color, (Color{0, 0, 255, 255}));
}

TEST(Style, CascadeOrderAndImportance) {
  auto doc = ParseHtml(
      "<style>p { color: red } .c { color: green } #i { color: blue } p { color: yellow }"
      " .imp { color: lime !important } div p { font-size: 20px } </style>"
      "<div><p id=a>a</p><p id=b class=c>b</p><p id=i class=c>c</p>"
      "<p id=s class=c style='color: black'>d</p><p id=m class='imp' style='color: black'>e</p></div>");
  // Called without inputs, ComputeStyles takes its author rules from the style elements of the
  // document itself.
  StyleMap s = ComputeStyles(*doc);
  EXPECT_EQ(s.Of(FindElementById(*doc, "a")).color, (Color{255, 255, 0, 255}));  // later rule wins
  // Specificity is compared before order: .c counts 100 and beats the yellow p rule, which counts
  // 1, although that rule comes later.
  EXPECT_EQ(s.Of(FindElementById(*doc, "b")).color, (Color{0, 128, 0, 255}));    // class over type
  EXPECT_EQ(s.Of(FindElementById(*doc, "i")).color, (Color{0, 0, 255, 255}));    // id over class
  EXPECT_EQ(s.Of(FindElementById(*doc, "s")).color, (Color{0, 0, 0, 255}));      // style attribute
  EXPECT_EQ(s.Of(FindElementById(*doc, "m")).color, (Color{0, 255, 0, 255}));    // !important beats it
  // The cascade is settled for each property apart, so this element takes its colour from one rule
  // and its font size from another.
  EXPECT_EQ(s.Of(FindElementById(*doc, "a")).fontSizePx, 20);
}

// Elements whose computed styles come out equal share one record, however
// far apart they are and whatever attributes tell them apart; a style that
// differs in one field has a record of its own.
TEST(Style, EqualStylesShareOneRecord) {
  // The rows differ in id, link address and text but have two looks, plain and .odd. The two
  // paragraphs at the end differ from each other in one margin only.
  std::string html = "<style>.odd { color: red }</style><ul>";
  for (int i = 0; i < 200; ++i)
    html += "<li id=r" + std::to_string(i) + (i % 2 ? " class=odd" : "") + "><a href=/q" + std::to_string(i) +
            ">q</a> <b>" + std::to_string(i) + "</b></li>";
  html += "</ul><p id=wide style='margin-left: 3px'>x</p><p id=narrow style='margin-left: 2px'>y</p>";
  auto doc = ParseHtml(html);
  StyleMap s = ComputeStyles(*doc);
  // These compare addresses, not values: equal styles have to be the same object. r0 and r198 are
  // both even and r1 and r199 both odd, each pair nearly the whole list apart.
  EXPECT_EQ(&s.Of(FindElementById(*doc, "r0")), &s.Of(FindElementById(*doc, "r198")));
  EXPECT_EQ(&s.Of(FindElementById(*doc, "r1")), &s.Of(FindElementById(*doc, "r199")));
  EXPECT_NE(&s.Of(FindElementById(*doc, "r0")), &s.Of(FindElementById(*doc, "r1")));
  EXPECT_EQ(s.Of(FindElementById(*doc, "r1")).color, (Color{255, 0, 0, 255}));
  EXPECT_EQ(s.Of(FindElementById(*doc, "r0")).color, (Color{0, 0, 0, 255}));
  // Two styles one pixel apart in a single field must not be merged. If sharing overlooked a
  // field, one of these margins would show the other's value.
  EXPECT_EQ(s.Of(FindElementById(*doc, "wide")).margin[3], Length::Px(3));
  EXPECT_EQ(s.Of(FindElementById(*doc, "narrow")).margin[3], Length::Px(2));
  // 200 rows of li, a and b make 600 elements, and the list, the paragraphs and the document's own
  // elements come on top. All of them share fewer than 30 records.
  EXPECT_GT(s.size(), 600u);
  EXPECT_LT(s.distinct(), 30u);
}

TEST(Style, PropertiesAndInheritance) {
  // The font sizes build on one another: body sets 10pt, the span takes 150% of that, and the b
  // inside it 2em of the span's. A change to the body size therefore moves most of the numbers
  // below.
  auto doc = ParseHtml(
      "<body style='font-size: 10pt; color: #00f'>"
      "<div id=d style='margin: 1px 2px 3px; padding: 4px; background: url(x) #ff0000 no-repeat;"
      " text-align: center; font-weight: 700'>"
      "<span id=s style='font-size: 150%'>x<b id=b style='font-size: 2em; font-weight: normal'>y</b></span>"
      "<i id=k style='font-size: large; margin-left: 1em; padding-left: 2em'>z</i></div>"
      "<h1 id=h>T</h1><p id=p>P</p><a id=a href=x>L</a><a id=n>N</a><ul><li id=li>i</li></ul>"
      "<div id=hid hidden>h</div><script id=sc></script>"
      "<div id=bad style='margin: 1px 2px 3px 4px 5px; color: nonsense; font-size: -; display: weird'></div>"
      "<div id=auto style='width: 100px; margin: 0 auto'></div></body>");
  StyleMap s = ComputeStyles(*doc);
  const auto& d = s.Of(FindElementById(*doc, "d"));
  EXPECT_EQ(d.display, Display::Block);
  // A point is 4/3 px, so 10pt is 13.33, which ends up as 13.
  EXPECT_EQ(d.fontSizePx, 13);  // 10pt
  EXPECT_EQ(d.color, (Color{0, 0, 255, 255}));
  // The four sides are indexed top, right, bottom, left. With three values the middle one serves
  // both right and left, which is why margin[3] is 2.
  EXPECT_EQ(d.margin[0], Length::Px(1));
  EXPECT_EQ(d.margin[1], Length::Px(2));
  EXPECT_EQ(d.margin[2], Length::Px(3));
  EXPECT_EQ(d.margin[3], Length::Px(2));
  EXPECT_EQ(d.padding[3], Length::Px(4));
  // The colour is picked out of the shorthand although an image stands before it and a repeat
  // keyword after it.
  EXPECT_EQ(d.background, (Color{255, 0, 0, 255}));
  EXPECT_EQ(d.textAlign, TextAlign::Center);
  EXPECT_TRUE(d.bold);
  const auto& sp = s.Of(FindElementById(*doc, "s"));
  EXPECT_EQ(sp.fontSizePx, 20);  // 150% of 13 = 19.5, rounded
  EXPECT_EQ(sp.background.a, 0);  // background is not inherited
  EXPECT_EQ(sp.textAlign, TextAlign::Center);
  EXPECT_TRUE(sp.bold);
  const auto& b = s.Of(FindElementById(*doc, "b"));
  // 2em of the span's 20px. The size is relative to the parent's rounded size, not to the body's.
  EXPECT_EQ(b.fontSizePx, 40);
  // b is bold by the UA sheet and would inherit bold from the div as well; the style attribute
  // overrides both.
  EXPECT_FALSE(b.bold);
  const auto& k = s.Of(FindElementById(*doc, "k"));
  // The keyword large is a fixed 18px, whatever size the parent has.
  EXPECT_EQ(k.fontSizePx, 18);
  EXPECT_EQ(k.margin[3], Length::Px(18));  // em of the element's own font size
  EXPECT_EQ(k.padding[3], Length::Px(36));
  EXPECT_TRUE(k.italic);
  const auto& h = s.Of(FindElementById(*doc, "h"));
  // The h1 is 2em of the inherited 13px.
  EXPECT_EQ(h.fontSizePx, 26);
  EXPECT_TRUE(h.bold);
  // 0.67 * 26 is 17.42, which resolves to 17. The argument is the length percentages refer to, and
  // it plays no part for this margin.
  EXPECT_EQ(h.margin[0].Resolve(0), 17);  // 0.67em of 26
  EXPECT_EQ(s.Of(FindElementById(*doc, "p")).margin[0], Length::Px(13));
  EXPECT_TRUE(s.Of(FindElementById(*doc, "a")).underline);
  // The link colour of the UA sheet is set on the element itself, so it wins over the blue
  // inherited from body.
  EXPECT_EQ(s.Of(FindElementById(*doc, "a")).color, (Color{0, 0, 0xee, 255}));
  EXPECT_FALSE(s.Of(FindElementById(*doc, "n")).underline);  // no href: not a link
  EXPECT_EQ(s.Of(FindElementById(*doc, "li")).display, Display::ListItem);
  EXPECT_EQ(s.Of(FindElementById(*doc, "li")).listStyle, ListStyle::Disc);
  EXPECT_EQ(s.Of(FindElementById(*doc, "hid")).display, Display::None);
  EXPECT_EQ(s.Of(FindElementById(*doc, "sc")).display, Display::None);
  const auto& bad = s.Of(FindElementById(*doc, "bad"));
  // Five values are too many, so the margin declaration is dropped whole and the first four are
  // not used. The other bad values in that attribute likewise leave the inherited colour and the
  // div's own display.
  EXPECT_EQ(bad.margin[0], Length::Px(0));
  EXPECT_EQ(bad.display, Display::Block);
  EXPECT_EQ(bad.color, (Color{0, 0, 255, 255}));
  const auto& au = s.Of(FindElementById(*doc, "auto"));
  EXPECT_EQ(au.width, Length::Px(100));
  // With "0 auto" the second value goes to right and left. They stay auto here instead of becoming
  // a length computed from the width.
  EXPECT_TRUE(au.margin[3].IsAuto() && au.margin[1].IsAuto());
  // The UA sheet: body margin and the head elements hidden.
  const Node* body = nullptr;
  ForEachNode(*doc, [&](Node& n) {
    if (n.IsElement("body")) body = &n;
    return true;
  });
  EXPECT_EQ(s.Of(body).margin[0], Length::Px(8));
}

TEST(Style, Overflow) {
  auto doc = ParseHtml("<style>body { overflow: hidden }</style><p>x");
  StyleMap s = ComputeStyles(*doc);
  // The markup never writes a body, so it has no id to look up. The parser supplies the element,
  // and the walk finds it by its name.
  const Node* body = nullptr;
  ForEachNode(*doc, [&](Node& n) {
    if (n.IsElement("body")) body = &n;
    return true;
  });
  EXPECT_EQ(s.Of(body).overflow, Overflow::Hidden);
}

}  // namespace
}  // namespace standin

namespace standin {
namespace {

// Every selector kind against one small tree; (selector, element id, matches).
TEST(Css, MatchingOfEverySelectorKind) {
  // Order and adjacency in this tree carry meaning: a span stands between the two p elements, the
  // list has exactly four items, and lang is set on the root and again on the last b. Adding or
  // moving a node can change the sibling, nth-child and language rows below.
  auto doc = ParseHtml(
      "<!DOCTYPE html><div id=root lang=en-US>"
      "<a id=link href='http://x.org/a.png' title='big cat'>l</a><a id=anchor name=n>n</a>"
      "<ul id=list><li id=l1>1</li><li id=l2 class='odd item'>2</li><li id=l3>3</li><li id=l4>4</li></ul>"
      "<p id=p1>p</p><span id=s1></span><p id=p2 data-k=VALUE>q</p>"
      "<input id=box type=checkbox checked><input id=off disabled><div id=empty></div>"
      "<input id=text placeholder=hint required><input id=filled placeholder=hint value=v readonly>"
      "<textarea id=area placeholder=hint></textarea><b id=fr lang=fr-CA>f</b></div>");
  // id names the element under test in the tree above, which need not be the one a reader expects:
  // "root" is a div, so :root and html:root are false for it.
  struct Case {
    const char* selector;
    const char* id;
    bool match;
  };
  // ~= wants a whole word, so "ca" does not match "big cat", while |= accepts en for en-US. -n+2
  // gives 2, 1, 0 and so on, hence the first two items. Links never count as visited. "p + p"
  // fails because of the span between the two, and "p ~ p" does not mind it. A pseudo-element does
  // not affect the answer: a::before matches whatever a matches. :lang() follows the lang of the
  // nearest ancestor that has one.
  const Case cases[] = {
      {"[href]", "link", true},           {"[href]", "anchor", false},
      {"a[title='big cat']", "link", true}, {"[title~=cat]", "link", true},
      {"[title~=ca]", "link", false},     {"[lang|=en]", "root", true},
      {"[href^=http]", "link", true},     {"[href$='.png']", "link", true},
      {"[href*='x.org']", "link", true},  {"[data-k=value]", "p2", false},
      {"[data-k=value i]", "p2", true},   {"a:link", "link", true},
      {"a:link", "anchor", false},        {"a:visited", "link", false},
      {"li:first-child", "l1", true},     {"li:first-child", "l2", false},
      {"li:last-child", "l4", true},      {"li:nth-child(2)", "l2", true},
      {"li:nth-child(odd)", "l3", true},  {"li:nth-child(odd)", "l4", false},
      {"li:nth-child(2n)", "l4", true},   {"li:nth-child(-n+2)", "l2", true},
      {"li:nth-child(-n+2)", "l3", false}, {"li:nth-last-child(1)", "l4", true},
      {"p:first-of-type", "p1", true},    {"p:last-of-type", "p2", true},
      {"p:only-of-type", "p1", false},    {":not(.odd)", "l1", true},
      {"li:not(.odd)", "l2", false},      {"li:not(:first-child):not(:last-child)", "l3", true},
      {"p + span", "s1", true},           {"p + p", "p2", false},
      {"p ~ p", "p2", true},              {"span ~ span", "s1", false},
      {"#l1 + li", "l2", true},           {"#l1 ~ #l4", "l4", true},
      {":is(ul, ol) > .item", "l2", true}, {":where(#list) li", "l3", true},
      {"input:checked", "box", true},     {"input:disabled", "off", true},
      {"input:enabled", "box", true},     {"div:empty", "empty", true},
      {"div:empty", "root", false},       {":root", "root", false},
      {"html:root", "root", false},       {"a::before", "link", true},
      {"input:required", "text", true},   {"input:required", "box", false},
      {"input:optional", "box", true},    {"p:optional", "p1", false},
      {":read-write", "text", true},      {":read-write", "filled", false},
      {":read-write", "box", false},      {"textarea:read-write", "area", true},
      {":read-only", "p1", true},         {":read-only", "off", true},
      {":placeholder-shown", "text", true}, {":placeholder-shown", "filled", false},
      {":placeholder-shown", "area", true}, {"p:lang(en)", "p1", true},
      {"p:lang(fr)", "p1", false},        {"b:lang(fr, de)", "fr", true},
      {":lang(en-US)", "root", true},     {":lang(\"en\")", "link", true},
      {"div:defined", "root", true},      {"p:target", "p1", false},
  };
  for (const Case& c : cases) {
    std::vector<Selector> list;
    ASSERT_TRUE(ParseSelectorList(c.selector, &list)) << c.selector;
    // The element found is used at once, so a new row has to name an id that the tree above
    // contains.
    EXPECT_EQ(Matches(list[0], *FindElementById(*doc, c.id)), c.match) << c.selector << " on #" << c.id;
  }
}

// :hover and :active hold for the element and its ancestors, :focus for the
// element only, :focus-within for its ancestors too; quirks mode matches
// class and id names without case.
TEST(Css, InteractionStateAndQuirksMatching) {
  auto doc = ParseHtml("<div id=outer class=Box><a id=inner href=x>x</a></div>");
  const Node* outer = FindElementById(*doc, "outer");
  const Node* inner = FindElementById(*doc, "inner");
  // The state names one element for each kind of interaction. The matcher works out from it which
  // ancestors count as hovered or active too.
  MatchState state;
  state.hovered = inner;
  state.focused = inner;
  state.active = inner;
  struct Case {
    const char* selector;
    const Node* element;
    bool plain, withState;
  };
  // The first result is for a call without state, where nothing is hovered, focused or active; the
  // second uses the state above. "div:active a" holds because the outer div is an ancestor of the
  // active link, whereas div:focus stays false, as focus belongs to the link alone.
  const Case cases[] = {
      {"a:hover", inner, false, true},   {"div:hover", outer, false, true},
      {"div:focus", outer, false, false}, {"a:focus", inner, false, true},
      {"div:focus-within", outer, false, true}, {"div:active a", inner, false, true},
  };
  for (const Case& c : cases) {
    std::vector<Selector> list;
    ASSERT_TRUE(ParseSelectorList(c.selector, &list)) << c.selector;
    EXPECT_EQ(Matches(list[0], *c.element), c.plain) << c.selector;
    EXPECT_EQ(Matches(list[0], *c.element, state), c.withState) << c.selector;
  }
  std::vector<Selector> list;
  ASSERT_TRUE(ParseSelectorList(".box#OUTER", &list));
  // The selector differs from the markup in the case of both the class and the id. The document
  // has no doctype, yet this fails: the matcher goes by the flag in the state it is given, not by
  // the document.
  EXPECT_FALSE(Matches(list[0], *outer));
  MatchState quirks;
  quirks.quirks = true;
  EXPECT_TRUE(Matches(list[0], *outer, quirks));
  // The flag tells whether a sheet uses a selector whose result can change as the user interacts.
  // The second sheet shows that it is also found inside :not(); :link depends on the markup, so it
  // does not count.
  EXPECT_TRUE(ParseStyleSheet("a:hover { color: red }").dependsOnInteraction);
  EXPECT_TRUE(ParseStyleSheet("li:not(:focus) { color: red }").dependsOnInteraction);
  EXPECT_FALSE(ParseStyleSheet("a:link { color: red }").dependsOnInteraction);
}

TEST(Css, MediaQueries) {
  // width and height are the size of the view in px that the query is tested against.
  struct Case {
    const char* query;
    int width, height;
    bool matches;
  };
  // An empty query holds, and a comma means "or". An em is 16px here whatever the page's fonts
  // are, so 40em is 640: true at 640 and false at 639. One dppx equals 96dpi, so 192dpi asks for a
  // ratio of 2, while the view has 1. <= and >= include the limit itself and < does not. Unknown
  // media types such as tv are false.
  const Case cases[] = {
      {"", 800, 600, true},
      {"screen", 800, 600, true},
      {"all", 800, 600, true},
      {"print", 800, 600, false},
      {"only screen", 800, 600, true},
      {"not print", 800, 600, true},
      {"not screen", 800, 600, false},
      {"screen, print", 800, 600, true},
      {"(min-width: 768px)", 800, 600, true},
      {"(min-width: 768px)", 700, 600, false},
      {"only screen and (max-device-width: 480px)", 800, 600, false},
      {"(min-device-width: 768px)", 800, 600, true},
      {"(-webkit-min-device-pixel-ratio: 2), (min-resolution: 192dpi)", 800, 600, false},
      {"(min-resolution: 1dppx)", 800, 600, true},
      {"(-webkit-device-pixel-ratio: 1)", 800, 600, true},
      {"(prefers-reduced-motion: no-preference)", 800, 600, true},
      {"(prefers-reduced-motion: reduce)", 800, 600, false},
      {"(forced-colors: active)", 800, 600, false},
      {"screen and (max-width: 600px)", 600, 600, true},
      {"screen and (max-width: 600px)", 601, 600, false},
      {"(min-width: 40em)", 640, 480, true},
      {"(min-width: 40em)", 639, 480, false},
      {"(width >= 600px)", 600, 480, true},
      {"(width < 600px)", 600, 480, false},
      {"(400px <= width <= 700px)", 500, 480, true},
      {"(400px <= width <= 700px)", 800, 480, false},
      {"(orientation: portrait)", 400, 800, true},
      {"(orientation: portrait)", 800, 400, false},
      {"(prefers-color-scheme: dark)", 800, 600, false},
      {"(min-resolution: 2dppx)", 800, 600, false},
      {"screen and (min-width: 100px) and (max-width: 900px)", 800, 600, true},
      {"tv", 800, 600, false},
      {"print, (max-width: 100px)", 800, 600, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MediaMatches(ParseMediaQueryList(c.query), MediaContext{c.width, c.height}), c.matches)
        << c.query << " at " << c.width << "x" << c.height;
}

TEST(Css, ImportsComeFirstAndOnlyBeforeRules) {
  // The @charset rule does not end the part in which imports are allowed; the p rule does, so
  // late.css is ignored. The import that asks for a layer is left out too, which leaves two.
  auto sheet = ParseStyleSheet(
      "@charset \"utf-8\"; @import url(\"base.css\"); @import 'print.css' print; @import url(x.css) layer;"
      "p { color: red } @import url(late.css);");
  ASSERT_EQ(sheet.imports.size(), 2u);
  EXPECT_EQ(sheet.imports[0].url, "base.css");
  // An empty query list holds for any view, so base.css applies without condition.
  EXPECT_TRUE(sheet.imports[0].media.queries.empty());
  EXPECT_EQ(sheet.imports[1].url, "print.css");
  // The import is kept although it is for print; its condition is stored with it and left to the
  // caller to test. A default MediaContext is not a print view.
  EXPECT_FALSE(MediaMatches(sheet.imports[1].media, MediaContext{}));
  EXPECT_EQ(sheet.rules.size(), 1u);
}

// @supports applies its rules when the engine takes what it names; @layer
// blocks' rules count as the sheet's own; the rules around either stand.
TEST(Css, SupportsAndLayerBlocks) {
  // The prelude is everything before the block. applies tells whether the rule inside the block
  // reaches the sheet.
  struct Case {
    const char* prelude;
    bool applies;
  };
  // A condition holds if the property parser takes the declaration, so (width: red) fails where
  // (color: red) passes. "not" turns a failure into true, as for the unknown property. Custom
  // properties and values with var() pass. selector() asks the selector parser. Text that is no
  // condition at all counts as false.
  const Case cases[] = {
      {"@supports (display: flex)", true},
      {"@supports (display: inline-flex) and (flex-wrap: wrap) and (gap: 1px 2px)", true},
      {"@supports (display: grid)", false},  // laid out as a block: the fallback stays
      {"@supports (position: sticky)", false},
      {"@supports not (display: grid)", true},
      {"@supports (display:inline-block)", true},
      {"@supports (display: no-such-display)", false},
      {"@supports (no-such-property: 1px)", false},
      {"@supports not (no-such-property: 1px)", true},
      {"@supports (color: red) and (width: 1px)", true},
      {"@supports (color: red) and (width: red)", false},
      {"@supports (width: red) or (color: red)", true},
      {"@supports (color: red) and (width: 1px) or (top: 0)", false},  // and with or needs parentheses
      {"@supports ((width: red) or (color: red)) and (top: 0)", true},
      {"@supports (--brand: #123)", true},
      {"@supports (color: var(--x))", true},
      {"@supports selector(a > b)", true},
      {"@supports selector(:no-such-class)", false},
      {"@supports font-tech(color-COLRv1)", false},
      {"@supports junk", false},
      {"@layer base", true},
      {"@layer", true},
  };
  for (const Case& c : cases) {
    // The block stands between two plain rules, so the test also notices a parser that swallows
    // too much or resumes too early.
    auto sheet = ParseStyleSheet(std::string("a { color: blue } ") + c.prelude + " { p { color: red } } b { color: blue }");
    ASSERT_EQ(sheet.rules.size(), c.applies ? 3u : 2u) << c.prelude;
    // The b rule has to be the last one in both cases: at index 2 after the block's rule, or at
    // index 1 when the block was skipped.
    EXPECT_EQ(sheet.rules[c.applies ? 2 : 1].selectors[0].compounds[0].tag, "b") << c.prelude;
  }
  // A layer statement may come before @import.
  EXPECT_EQ(ParseStyleSheet("@layer base, theme; @import url(a.css); p { color: red }").imports.size(), 1u);
}

TEST(Css, ColorsOfEveryForm) {
  struct Case {
    const char* text;
    Color color;
  };
  // An hsl lightness of 50% gives the pure hue. At 25% the strongest channel is half of 255,
  // 127.5, which rounds to 128. Commas and blanks are both accepted as separators, and alpha may
  // be a number or a percentage: 0.5 and 50% both give 128.
  const Case cases[] = {
      {"rebeccapurple", {0x66, 0x33, 0x99, 255}}, {"LightGoldenRodYellow", {0xFA, 0xFA, 0xD2, 255}},
      {"hsl(0, 100%, 50%)", {255, 0, 0, 255}},    {"hsl(120deg 100% 25%)", {0, 128, 0, 255}},
      {"hsla(240, 100%, 50%, 0.5)", {0, 0, 255, 128}}, {"rgb(10 20 30 / 50%)", {10, 20, 30, 128}},
  };
  for (const Case& c : cases) {
    Color out;
    ASSERT_TRUE(ParseColor(c.text, &out)) << c.text;
    EXPECT_EQ(out, c.color) << c.text;
  }
}

// A property's value through the cascade: (declarations, what it gives).
TEST(Style, PropertyFamilies) {
  // style becomes the style attribute of one paragraph, and holds looks at the result. On a
  // failure only the style text is printed, so a row should check one idea.
  struct Case {
    const char* style;
    std::function<bool(const ComputedStyle&)> holds;
  };
  // Lengths in em refer to the default 16px. A family of plain monospace lowers the default size
  // to 13px; a font-size of its own, or the list "monospace, monospace", keeps 16. The font
  // shorthand resets what it does not mention, so a bold set before it is lost and a bold set
  // after it stays.
  const Case cases[] = {
      {"border: 2px dashed red", [](const ComputedStyle& s) {
         // The checks sample a different side for each part, since the shorthand has to fill all
         // four.
         return s.borderWidth[0] == 2 && s.borderWidth[3] == 2 && s.borderStyle[1] == BorderStyle::Dashed &&
                s.borderColor[2] == Color{255, 0, 0, 255};
       }},
      {"border: 1px solid; color: blue", [](const ComputedStyle& s) { return s.borderColor[0] == Color{0, 0, 255, 255}; }},
      {"border-width: 3px; border-bottom: none", [](const ComputedStyle& s) {
         return s.borderWidth[0] == 0 && s.borderWidth[2] == 0;  // no style: no width
       }},
      {"border-style: solid; border-width: 1px 2px 3px 4px; border-left-color: #0f0", [](const ComputedStyle& s) {
         // Four values go clockwise from the top, so right is 2 and left is 4. The longhand that
         // follows changes the colour of the left side alone.
         return s.borderWidth[1] == 2 && s.borderWidth[3] == 4 && s.borderColor[3] == Color{0, 255, 0, 255};
       }},
      {"border-top: thick double", [](const ComputedStyle& s) {
         // The parts of the shorthand may come in any order; thick is 5px.
         return s.borderWidth[0] == 5 && s.borderStyle[0] == BorderStyle::Double;
       }},
      {"height: 50px; min-height: 10%; max-width: none; min-width: 2em", [](const ComputedStyle& s) {
         // The percentage is kept as one, since it needs a container size that the cascade does
         // not know. The em is turned into px at once: 2 * 16 = 32.
         return s.height == Length::Px(50) && s.minHeight == Length::Percent(10) && s.maxWidth.IsNone() &&
                s.minWidth == Length::Px(32);
       }},
      {"width: calc(100% - 20px)", [](const ComputedStyle& s) {
         // A mix of percent and px cannot be reduced here, so the length keeps both parts and
         // counts as a percentage. Resolved against 200 it gives 200 - 20 = 180. The next row has
         // no percentage and becomes plain px: 2 * 10 + 16 = 36.
         return s.width.IsPercent() && s.width.Resolve(200) == 180;
       }},
      {"width: calc(2 * 10px + 1em)", [](const ComputedStyle& s) { return s.width == Length::Px(36); }},
      {"box-sizing: border-box", [](const ComputedStyle& s) { return s.boxSizing == BoxSizing::BorderBox; }},
      {"font: italic bold 12px/30px Georgia, serif", [](const ComputedStyle& s) {
         // In the shorthand the line height follows the size after a slash, and the family list
         // takes the rest, commas included.
         return s.italic && s.bold && s.fontSizePx == 12 && s.lineHeight.kind == LineHeight::Kind::Px &&
                s.lineHeight.value == 30 && FontFamilyList(s.fontFamily) == "Georgia, serif";
       }},
      {"font: 20px sans-serif; font-weight: bold", [](const ComputedStyle& s) { return s.fontSizePx == 20 && s.bold; }},
      {"font-weight: bold; font: 20px sans-serif", [](const ComputedStyle& s) { return !s.bold; }},
      {"font-family: monospace", [](const ComputedStyle& s) { return s.fontSizePx == 13; }},
      {"font-family: monospace; font-size: 16px", [](const ComputedStyle& s) { return s.fontSizePx == 16; }},
      {"font-family: monospace, monospace", [](const ComputedStyle& s) { return s.fontSizePx == 16; }},
      {"line-height: 1.5", [](const ComputedStyle& s) {
         // A plain number stays a factor instead of becoming px, so that a descendant can apply it
         // to its own font size.
         return s.lineHeight.kind == LineHeight::Kind::Number && s.lineHeight.value == 1.5f;
       }},
      {"line-height: 150%; font-size: 20px", [](const ComputedStyle& s) {
         // The line height is written first but refers to the final font size: 150% of 20 is 30,
         // not 24. The font size therefore has to be settled before lengths that depend on it,
         // whatever the order in the source.
         return s.lineHeight.kind == LineHeight::Kind::Px && s.lineHeight.value == 30;
       }},
      {"line-height: 2em", [](const ComputedStyle& s) { return s.lineHeight.value == 32; }},
      {"text-decoration: underline overline", [](const ComputedStyle& s) { return s.underline && s.overline; }},
      {"text-decoration: line-through", [](const ComputedStyle& s) { return s.lineThrough && !s.underline; }},
      {"vertical-align: middle", [](const ComputedStyle& s) { return s.verticalAlign == VerticalAlign::Middle; }},
      {"vertical-align: -3px", [](const ComputedStyle& s) {
         // A length, negative ones included, is held in a field of its own, and the keyword field
         // just says that it is in use.
         return s.verticalAlign == VerticalAlign::Length && s.verticalAlignLength == Length::Px(-3);
       }},
      {"visibility: hidden", [](const ComputedStyle& s) { return !s.visible; }},
      {"float: right; display: inline", [](const ComputedStyle& s) {
         return s.floating == Float::Right && s.display == Display::Block;  // floats are blocks
       }},
      {"clear: both", [](const ComputedStyle& s) { return s.clear == Clear::Both; }},
      {"position: absolute; float: left; top: 5px; left: 10%", [](const ComputedStyle& s) {
         // Absolute positioning cancels the float. The sides follow the same top, right, bottom,
         // left order, and those not named stay auto, which differs from 0.
         return s.position == Position::Absolute && s.floating == Float::None && s.offset[0] == Length::Px(5) &&
                s.offset[3] == Length::Percent(10) && s.offset[1].IsAuto();
       }},
      {"position: fixed; inset: 0", [](const ComputedStyle& s) { return s.offset[2] == Length::Px(0); }},
      {"position: relative; z-index: 3", [](const ComputedStyle& s) { return s.zIndex == 3 && !s.zIndexAuto; }},
      {"z-index: 1.5", [](const ComputedStyle& s) { return s.zIndexAuto; }},
      {"display: inline-block", [](const ComputedStyle& s) { return s.display == Display::InlineBlock; }},
      {"list-style: square inside", [](const ComputedStyle& s) {
         return s.listStyle == ListStyle::Square && s.listStyleInside;
       }},
      {"list-style-type: upper-roman", [](const ComputedStyle& s) { return s.listStyle == ListStyle::UpperRoman; }},
      {"text-indent: 2em", [](const ComputedStyle& s) { return s.textIndent == Length::Px(32); }},
      {"letter-spacing: 0.125em", [](const ComputedStyle& s) { return s.letterSpacing == 2; }},
      {"opacity: 0.5", [](const ComputedStyle& s) { return s.opacity == 0.5f; }},
      {"margin: 1rem auto", [](const ComputedStyle& s) {
         // A rem refers to the root's font size, 16px here. With two values the first is for top
         // and bottom, the second for right and left.
         return s.margin[0] == Length::Px(16) && s.margin[1].IsAuto() && s.margin[3].IsAuto();
       }},
      {"padding: -1px; margin: 10vw", [](const ComputedStyle& s) {
         return s.padding[0] == Length::Px(0) && s.margin[0] == Length::Px(80);  // no negative padding; 10% of 800
       }},
      {"color: red; color: inherit", [](const ComputedStyle& s) { return s.color == Color{0, 0, 128, 255}; }},
      {"margin-left: 5px; margin-left: initial", [](const ComputedStyle& s) { return s.margin[3] == Length::Px(0); }},
      {"text-transform: uppercase", [](const ComputedStyle& s) { return s.textTransform == TextTransform::Uppercase; }},
      {"white-space: pre-wrap", [](const ComputedStyle& s) { return s.whiteSpace == WhiteSpace::PreWrap; }},
  };
  for (const Case& c : cases) {
    // The navy parent gives "color: inherit" something to find that is neither the default black
    // nor the red before it. The doctype keeps quirks mode, with its unitless lengths, out of
    // these rows.
    auto doc = ParseHtml(std::string("<!DOCTYPE html><div style='color: navy'><p id=x style='") + c.style +
                         "'>x</p></div>");
    StyleInputs inputs;
    // The view size matters to the vw row: 10vw of 800 is 80.
    inputs.media = MediaContext{800, 600};
    StyleMap styles = ComputeStyles(*doc, inputs);
    EXPECT_TRUE(c.holds(styles.Of(FindElementById(*doc, "x")))) << c.style;
  }
}

// A value the engine cannot read drops that declaration alone: the one
// before it stands (the fallback pages write for older browsers). A value
// it reads but does not draw replaces it.
TEST(Style, AnInvalidValueLeavesTheOneBefore) {
  // kNone is the transparent background an element has when no colour is set.
  constexpr Color kRed{255, 0, 0, 255}, kNone{0, 0, 0, 0};
  struct Case {
    const char* style;
    std::function<bool(const ComputedStyle&)> holds;
  };
  // A colour may stand in the last background layer only, so "#0f0, url(a.png)" is invalid and red
  // stays. One junk word spoils the whole declaration, as in "1px zzz". Where two values are valid
  // but one is stored, the first is kept: 6 for the radius and 1 for the spacing. A percentage
  // radius is stored as a negative number, so 50% is -50.
  const Case cases[] = {
      {"background: red; background: notacolor", [&](const ComputedStyle& s) { return s.background == kRed; }},
      {"background: red; background: url(a.png) zzz", [&](const ComputedStyle& s) { return s.background == kRed; }},
      {"background: red; background: #0f0, url(a.png)", [&](const ComputedStyle& s) { return s.background == kRed; }},
      {"background: red; background: url(a.png) 0 0\\9", [&](const ComputedStyle& s) { return s.background == kRed; }},
      {"background: red; background: url(a.png) no-repeat 0 0 / cover fixed", [&](const ComputedStyle& s) {
         // This shorthand is valid and names no colour, so it resets the colour to transparent;
         // red does not shine through.
         return s.background == kNone;
       }},
      {"background: url(a.png) center, #0f0 padding-box", [](const ComputedStyle& s) {
         // With several layers the colour comes from the last one, here next to a box keyword.
         return s.background == Color{0, 255, 0, 255};
       }},
      {"background: red; background: -webkit-linear-gradient(top, #000 0%, #fff 100%)", [](const ComputedStyle& s) {
         // A gradient is reduced to one flat colour, the average of its stops: black and white
         // give 127 in each channel.
         return s.background == Color{127, 127, 127, 255};
       }},
      {"background: red; background: linear-gradient(to right, rgba(0,0,0,0), #00f) #0f0", [](const ComputedStyle& s) {
         // The first stop is fully transparent. The result is then the colour declared behind the
         // gradient, not a mix of the stops.
         return s.background == Color{0, 255, 0, 255};
       }},
      {"border: 2px solid red; border: red red", [&](const ComputedStyle& s) {
         // Two colours make the second border invalid as a whole, so width and colour of the first
         // one both remain.
         return s.borderWidth[0] == 2 && s.borderColor[0] == kRed;
       }},
      {"border: 2px solid red; border: 1px 3px solid", [](const ComputedStyle& s) { return s.borderWidth[1] == 2; }},
      {"border-radius: 4px; border-radius: 1px zzz", [](const ComputedStyle& s) { return s.borderRadius == 4; }},
      {"border-radius: 4px; border-radius: 50%", [](const ComputedStyle& s) { return s.borderRadius == -50; }},
      {"border-radius: 4px; border-radius: 6px 2px / 3px", [](const ComputedStyle& s) { return s.borderRadius == 6; }},
      {"text-indent: 5px; text-indent: 1px zzz", [](const ComputedStyle& s) { return s.textIndent == Length::Px(5); }},
      {"text-indent: 5px; text-indent: 2px hanging", [](const ComputedStyle& s) { return s.textIndent == Length::Px(2); }},
      {"border-spacing: 3px; border-spacing: 1px zzz", [](const ComputedStyle& s) { return s.borderSpacing == 3; }},
      {"border-spacing: 3px; border-spacing: 1px 4px", [](const ComputedStyle& s) { return s.borderSpacing == 1; }},
      {"width: 50px; width: -webkit-box", [](const ComputedStyle& s) { return s.width == Length::Px(50); }},
      {"display: block; display: -webkit-box", [](const ComputedStyle& s) { return s.display == Display::Block; }},
      {"font-family: serif; font-family: foo(1)", [](const ComputedStyle& s) { return FontFamilyList(s.fontFamily) == "serif"; }},
      {"font-family: serif; font-family: 12px Arial", [](const ComputedStyle& s) { return FontFamilyList(s.fontFamily) == "serif"; }},
      {"font-family: serif; font-family: \"Open Sans\", Segoe UI, -apple-system", [](const ComputedStyle& s) {
         // The list is given back as it was written, with the quotes kept and the unquoted
         // two-word name intact.
         return FontFamilyList(s.fontFamily) == "\"Open Sans\", Segoe UI, -apple-system";
       }},
  };
  for (const Case& c : cases) {
    auto doc = ParseHtml(std::string("<!DOCTYPE html><p id=x style='") + c.style + "'>x</p>");
    StyleMap styles = ComputeStyles(*doc);
    EXPECT_TRUE(c.holds(styles.Of(FindElementById(*doc, "x")))) << c.style;
  }
}

// Custom properties, inherited, and var() with fallbacks; a reference that
// cannot be resolved, or resolves to a value the property does not take,
// leaves the property unset.
TEST(Style, CustomPropertiesAndVar) {
  auto doc = ParseHtml(
      "<!DOCTYPE html><div id=root><div id=box><p id=inner>x</p><p id=fallback>x</p><p id=unset>x</p>"
      "<p id=circle>x</p><p id=wrong>x</p><p id=font>x</p></div></div>");
  // #root defines values that #box partly redefines, and the paragraphs inherit the outcome.
  // Custom properties are looked up as they stand on the element that uses them, so the order of
  // the rules here does not matter.
  StyleSheet sheet = ParseStyleSheet(
      "#root { --main: #0f0; --pad: 4px 8px; --w: 10px; --Case: 1px; color: navy }"
      "#box { --w: 20px; width: var(--w); padding: var(--pad); color: var(--main);"
      "       border: var(--w) solid VAR(--missing, red) }"
      "#inner { width: var(--w); margin-top: var(--case, 3px) }"
      "#fallback { margin-left: var(--none, var(--also-none, 7px)) }"
      "#unset { color: red; color: var(--none) }"
      "#circle { --a: var(--b); --b: var(--a); width: var(--a, 5px) }"
      "#wrong { width: 30px; width: var(--main) }"
      "#font { font: var(--size, 20px) serif }");
  StyleInputs inputs;
  inputs.authorSheets = {&sheet};
  StyleMap styles = ComputeStyles(*doc, inputs);
  // The helper returns a reference into styles, so its results are valid while that map is alive
  // and unchanged.
  auto of = [&](const char* id) -> const ComputedStyle& { return styles.Of(FindElementById(*doc, id)); };
  // The box's own --w of 20px hides the 10px inherited from the root.
  EXPECT_EQ(of("box").width, Length::Px(20));
  // The variable is replaced before the shorthand is split, so its two values spread over the
  // sides and the right one is 8.
  EXPECT_EQ(of("box").padding[1], Length::Px(8));
  EXPECT_EQ(of("box").color, (Color{0, 255, 0, 255}));
  EXPECT_EQ(of("box").borderWidth[0], 20);
  // --missing is defined nowhere, so the fallback red is used. The sheet writes VAR in capitals,
  // which shows that the function name ignores case, unlike property names that start with two
  // dashes.
  EXPECT_EQ(of("box").borderColor[0], (Color{255, 0, 0, 255}));
  EXPECT_EQ(of("inner").width, Length::Px(20));
  EXPECT_EQ(of("inner").margin[0], Length::Px(3));  // names keep their case
  // The fallback is itself a var() whose name is missing too, so the search goes on to the inner
  // 7px.
  EXPECT_EQ(of("fallback").margin[3], Length::Px(7));
  EXPECT_EQ(of("unset").color, (Color{0, 255, 0, 255}));  // unset: inherited from #box
  // --a and --b refer to each other. Both count as missing, which ends the loop and lets the
  // fallback 5px apply.
  EXPECT_EQ(of("circle").width, Length::Px(5));
  // --main resolves to a colour, which is no width. That shows only after replacement, when the
  // earlier 30px has already lost the cascade, so the width becomes auto instead of going back to
  // 30px.
  EXPECT_TRUE(of("wrong").width.IsAuto());
  // The size comes from a fallback inside a shorthand, so the font can be taken apart only once
  // the variable has been replaced.
  EXPECT_EQ(of("font").fontSizePx, 20);
}

// Sheets from outside the tree, in cascade order, with their @media rules
// against the view; a pseudo-element's own style.
TEST(Style, AuthorSheetsMediaAndGeneratedContent) {
  auto doc = ParseHtml("<!DOCTYPE html><p id=p title=T>x</p>");
  StyleSheet first = ParseStyleSheet("p { color: red } @media (max-width: 500px) { p { color: green } }");
  StyleSheet second = ParseStyleSheet("p::before { content: '[' attr(title) '] '; color: blue } p::after { content: none }");
  StyleInputs inputs;
  // The order of this list is the cascade order, with later sheets winning ties.
  inputs.authorSheets = {&first, &second};
  inputs.media = MediaContext{800, 600};
  StyleMap wide = ComputeStyles(*doc, inputs);
  const Node* p = FindElementById(*doc, "p");
  EXPECT_EQ(wide.Of(p).color, (Color{255, 0, 0, 255}));
  // There is a record for generated content only if the element has some, so the pointer has to be
  // tested before it is used.
  ASSERT_NE(wide.Before(p), nullptr);
  // Strings and attr() values are joined in order: "[" with T and "] " gives the text with its
  // final blank.
  EXPECT_EQ(wide.Before(p)->content, "[T] ");
  EXPECT_EQ(wide.Before(p)->color, (Color{0, 0, 255, 255}));
  // "content: none" gives no record at all, not one with empty text.
  EXPECT_EQ(wide.After(p), nullptr);
  // The sheets are not parsed again: media conditions are tested when styles are computed, so a
  // new view size needs just another call. At 400px the max-width rule holds and its green comes
  // later than red.
  inputs.media = MediaContext{400, 600};
  EXPECT_EQ(ComputeStyles(*doc, inputs).Of(p).color, (Color{0, 128, 0, 255}));

  // The sources come in document order, links and style elements mixed. Left out are the alternate
  // sheet, the icon and the style element of another type. rel is compared without case, as
  // "StyleSheet" shows.
  auto sources = StyleSourcesOf(*ParseHtml(
      "<link rel=stylesheet href=a.css><style>p{}</style><link rel='alternate stylesheet' href=b.css>"
      "<link rel=icon href=c.ico><link rel=StyleSheet href=d.css media=print><style type=text/less>x</style>"));
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_TRUE(sources[0].isLink);
  EXPECT_EQ(sources[0].href, "a.css");
  EXPECT_FALSE(sources[1].isLink);
  EXPECT_EQ(sources[2].href, "d.css");
  // The print link is listed all the same, with its condition attached, so whoever loads the
  // sources has to test media.
  EXPECT_FALSE(MediaMatches(sources[2].media, MediaContext{}));
}

TEST(Style, QuirksModeFromTheDoctype) {
  struct Case {
    const char* html;
    bool quirks;
  };
  // Quirks mode follows from a missing doctype, from a name other than html and from certain
  // public identifiers. HTML 4.01 Transitional depends on the system identifier: without one it
  // means quirks, with one it does not. HTML 4.0 Transitional means quirks even with one.
  const Case cases[] = {
      {"<p>x", true},
      {"<!DOCTYPE html><p>x", false},
      {"<!doctype HTML><p>x", false},
      {"<!DOCTYPE foo><p>x", true},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><p>x", true},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\" \"http://www.w3.org/TR/REC-html40/loose.dtd\">", true},
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">", false},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">", false},
      {"<!DOCTYPE html SYSTEM \"about:legacy-compat\"><p>x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsQuirksDocument(*ParseHtml(c.html)), c.quirks) << c.html;
  // Quirks mode: unitless lengths are px and tables start from medium text.
  auto doc = ParseHtml("<body style='font-size: 20px'><div id=d style='width: 120'></div>"
                       "<table><tr><td id=c>x</td></tr></table><img id=i align=LEFT>");
  StyleMap styles = ComputeStyles(*doc);
  // In quirks mode "width: 120" is read as 120px; in standards mode, checked further down, the
  // declaration is invalid and the width stays auto.
  EXPECT_EQ(styles.Of(FindElementById(*doc, "d")).width, Length::Px(120));
  // The table does not take over the body's 20px in quirks mode but starts again at 16. The same
  // markup with a doctype gives 20.
  EXPECT_EQ(styles.Of(FindElementById(*doc, "c")).fontSizePx, 16);
  // A left-aligned image gets 3px of space on its sides in quirks mode, and the attribute value
  // LEFT is compared without case.
  EXPECT_EQ(styles.Of(FindElementById(*doc, "i")).margin[1], Length::Px(3));
  auto standards = ParseHtml("<!DOCTYPE html><body style='font-size: 20px'><div id=d style='width: 120'></div>"
                             "<table><tr><td id=c>x</td></tr></table>");
  styles = ComputeStyles(*standards);
  EXPECT_TRUE(styles.Of(FindElementById(*standards, "d")).width.IsAuto());
  EXPECT_EQ(styles.Of(FindElementById(*standards, "c")).fontSizePx, 20);
}

TEST(Style, PresentationalAttributes) {
  // The old HTML attributes are turned into style values. Some act on other elements than their
  // own: border and cellpadding on the table also shape its cells.
  auto doc = ParseHtml(
      "<!DOCTYPE html><img id=i width=40 height=30 border=1 align=right hspace=5>"
      "<table id=t border=2 cellpadding=4 cellspacing=0 align=center><tr><td id=c valign=top nowrap>x</td></tr></table>"
      "<ol id=o type=a></ol><font id=f face='Courier New' size=5 color=red>x</font>");
  StyleMap s = ComputeStyles(*doc);
  const ComputedStyle& img = s.Of(FindElementById(*doc, "i"));
  EXPECT_EQ(img.width, Length::Px(40));
  EXPECT_EQ(img.height, Length::Px(30));
  EXPECT_EQ(img.borderWidth[0], 1);
  EXPECT_EQ(img.floating, Float::Right);
  // hspace gives the margin on the left and right; the left one is checked here.
  EXPECT_EQ(img.margin[3], Length::Px(5));
  const ComputedStyle& table = s.Of(FindElementById(*doc, "t"));
  EXPECT_EQ(table.borderWidth[0], 2);
  // A table border written as an attribute is drawn outset in the given width. The cells below get
  // a border of 1px, not the table's 2.
  EXPECT_EQ(table.borderStyle[0], BorderStyle::Outset);
  EXPECT_EQ(table.borderSpacing, 0);
  // Centring a table means auto margins on both sides, not centred text.
  EXPECT_TRUE(table.margin[3].IsAuto() && table.margin[1].IsAuto());
  const ComputedStyle& cell = s.Of(FindElementById(*doc, "c"));
  EXPECT_EQ(cell.borderWidth[0], 1);
  // cellpadding is written on the table but ends up as padding of the cell.
  EXPECT_EQ(cell.padding[0], Length::Px(4));
  EXPECT_EQ(cell.verticalAlign, VerticalAlign::Top);
  EXPECT_EQ(cell.whiteSpace, WhiteSpace::NoWrap);
  // The type value is told apart by case: a small "a" gives lower-case letters.
  EXPECT_EQ(s.Of(FindElementById(*doc, "o")).listStyle, ListStyle::LowerAlpha);
  const ComputedStyle& font = s.Of(FindElementById(*doc, "f"));
  EXPECT_EQ(FontFamilyList(font.fontFamily), "Courier New");
  // Font sizes 1 to 7 are steps on a scale, not px: step 5 is 24px.
  EXPECT_EQ(font.fontSizePx, 24);
  EXPECT_EQ(font.color, (Color{255, 0, 0, 255}));
}

}  // namespace
}  // namespace standin
