// CSS subset: colours, declarations, selectors and matching, the cascade.
#include <gtest/gtest.h>

#include "css.h"
#include "html_parser.h"
#include "style.h"

namespace standin {
namespace {

struct ColorCase {
  const char* text;
  bool ok;
  Color color;
};

TEST(Css, Colors) {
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
  auto d = ParseDeclarations(
      "color: red; ; margin:0 4px ;bad; :x; font-size: 12px !important; x y: 1; "
      "/* c */ padding: 1px /* in */ 2px; width: 5px ! important; top: 1px !imp; background:");
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].property, "color");
  EXPECT_EQ(d[0].value, "red");
  EXPECT_EQ(d[1].property, "margin");
  EXPECT_EQ(d[1].value, "0 4px");
  EXPECT_EQ(d[2].property, "font-size");
  EXPECT_TRUE(d[2].important);
  EXPECT_EQ(d[2].value, "12px");
  EXPECT_EQ(d[3].property, "padding");
  EXPECT_EQ(d[3].value, "1px   2px");
  EXPECT_EQ(d[4].property, "width");
  EXPECT_TRUE(d[4].important);
}

struct SelectorCase {
  const char* selector;
  bool valid;
  int specificity;
};

TEST(Css, SelectorParsing) {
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
      {"a:unknown", false, 0},   {"p::first-line", false, 0}, {"a::before span", false, 0},
      {"li:nth-child(x)", false, 0}, {"[x=1]", false, 0},    {"svg|a", false, 0},
      {"a + ", false, 0},        {":not()", false, 0},
  };
  for (const auto& c : cases) {
    std::vector<Selector> list;
    EXPECT_EQ(ParseSelectorList(c.selector, &list), c.valid) << c.selector;
    if (c.valid) {
      ASSERT_EQ(list.size(), 1u) << c.selector;
      EXPECT_EQ(list[0].specificity, c.specificity) << c.selector;
    }
  }
  std::vector<Selector> list;
  ASSERT_TRUE(ParseSelectorList("h1, .x ,#y", &list));
  EXPECT_EQ(list.size(), 3u);
  EXPECT_FALSE(ParseSelectorList("h1, a:bogus", &list));
}

TEST(Css, Matching) {
  auto doc = ParseHtml(
      "<div id=outer class='box  wide'><ul><li class=item id=first>1</li><li>2<span>s</span></li></ul>"
      "<p class=item>p</p></div>");
  const Node* outer = nullptr;
  const Node* first = nullptr;
  const Node* span = nullptr;
  const Node* p = nullptr;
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
    EXPECT_EQ(Matches(list[0], *c.element), c.match) << c.selector;
  }
}

TEST(Css, StyleSheetRecovery) {
  auto sheet = ParseStyleSheet(
      "<!-- h1 { color: red } --> @media screen { p { color: blue } } @import url(x.css);"
      "a:bogus { color: green } } p { color: #123; garbage; margin: 1px } "
      "div { color: red; { nested } ; padding: 2px } span { color: unterminated");
  ASSERT_EQ(sheet.rules.size(), 5u);
  EXPECT_EQ(sheet.rules[0].selectors[0].compounds[0].tag, "h1");
  EXPECT_EQ(sheet.rules[1].selectors[0].compounds[0].tag, "p");
  EXPECT_EQ(sheet.rules[1].media.size(), 1u);  // inside @media screen
  EXPECT_EQ(sheet.rules[2].selectors[0].compounds[0].tag, "p");
  EXPECT_EQ(sheet.rules[2].declarations.size(), 2u);
  EXPECT_EQ(sheet.rules[3].selectors[0].compounds[0].tag, "div");
  EXPECT_EQ(sheet.rules[4].selectors[0].compounds[0].tag, "span");
  EXPECT_TRUE(sheet.imports.empty());  // @import after a rule does not count
}

TEST(Style, CascadeOrderAndImportance) {
  auto doc = ParseHtml(
      "<style>p { color: red } .c { color: green } #i { color: blue } p { color: yellow }"
      " .imp { color: lime !important } div p { font-size: 20px } </style>"
      "<div><p id=a>a</p><p id=b class=c>b</p><p id=i class=c>c</p>"
      "<p id=s class=c style='color: black'>d</p><p id=m class='imp' style='color: black'>e</p></div>");
  StyleMap s = ComputeStyles(*doc);
  EXPECT_EQ(s.Of(FindElementById(*doc, "a")).color, (Color{255, 255, 0, 255}));  // later rule wins
  EXPECT_EQ(s.Of(FindElementById(*doc, "b")).color, (Color{0, 128, 0, 255}));    // class over type
  EXPECT_EQ(s.Of(FindElementById(*doc, "i")).color, (Color{0, 0, 255, 255}));    // id over class
  EXPECT_EQ(s.Of(FindElementById(*doc, "s")).color, (Color{0, 0, 0, 255}));      // style attribute
  EXPECT_EQ(s.Of(FindElementById(*doc, "m")).color, (Color{0, 255, 0, 255}));    // !important beats it
  EXPECT_EQ(s.Of(FindElementById(*doc, "a")).fontSizePx, 20);
}

TEST(Style, PropertiesAndInheritance) {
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
  EXPECT_EQ(d.fontSizePx, 13);  // 10pt
  EXPECT_EQ(d.color, (Color{0, 0, 255, 255}));
  EXPECT_EQ(d.margin[0], Length::Px(1));
  EXPECT_EQ(d.margin[1], Length::Px(2));
  EXPECT_EQ(d.margin[2], Length::Px(3));
  EXPECT_EQ(d.margin[3], Length::Px(2));
  EXPECT_EQ(d.padding[3], Length::Px(4));
  EXPECT_EQ(d.background, (Color{255, 0, 0, 255}));
  EXPECT_EQ(d.textAlign, TextAlign::Center);
  EXPECT_TRUE(d.bold);
  const auto& sp = s.Of(FindElementById(*doc, "s"));
  EXPECT_EQ(sp.fontSizePx, 20);  // 150% of 13 = 19.5, rounded
  EXPECT_EQ(sp.background.a, 0);  // background is not inherited
  EXPECT_EQ(sp.textAlign, TextAlign::Center);
  EXPECT_TRUE(sp.bold);
  const auto& b = s.Of(FindElementById(*doc, "b"));
  EXPECT_EQ(b.fontSizePx, 40);
  EXPECT_FALSE(b.bold);
  const auto& k = s.Of(FindElementById(*doc, "k"));
  EXPECT_EQ(k.fontSizePx, 18);
  EXPECT_EQ(k.margin[3], Length::Px(18));  // em of the element's own font size
  EXPECT_EQ(k.padding[3], Length::Px(36));
  EXPECT_TRUE(k.italic);
  const auto& h = s.Of(FindElementById(*doc, "h"));
  EXPECT_EQ(h.fontSizePx, 26);
  EXPECT_TRUE(h.bold);
  EXPECT_EQ(h.margin[0].Resolve(0), 17);  // 0.67em of 26
  EXPECT_EQ(s.Of(FindElementById(*doc, "p")).margin[0], Length::Px(13));
  EXPECT_TRUE(s.Of(FindElementById(*doc, "a")).underline);
  EXPECT_EQ(s.Of(FindElementById(*doc, "a")).color, (Color{0, 0, 0xee, 255}));
  EXPECT_FALSE(s.Of(FindElementById(*doc, "n")).underline);  // no href: not a link
  EXPECT_EQ(s.Of(FindElementById(*doc, "li")).display, Display::ListItem);
  EXPECT_EQ(s.Of(FindElementById(*doc, "li")).listStyle, ListStyle::Disc);
  EXPECT_EQ(s.Of(FindElementById(*doc, "hid")).display, Display::None);
  EXPECT_EQ(s.Of(FindElementById(*doc, "sc")).display, Display::None);
  const auto& bad = s.Of(FindElementById(*doc, "bad"));
  EXPECT_EQ(bad.margin[0], Length::Px(0));
  EXPECT_EQ(bad.display, Display::Block);
  EXPECT_EQ(bad.color, (Color{0, 0, 255, 255}));
  const auto& au = s.Of(FindElementById(*doc, "auto"));
  EXPECT_EQ(au.width, Length::Px(100));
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
  const Node* body = nullptr;
  ForEachNode(*doc, [&](Node& n) {
    if (n.IsElement("body")) body = &n;
    return true;
  });
  EXPECT_EQ(s.Of(body).overflow, Overflow::Hidden);
}

}  // namespace
}  // namespace standin
