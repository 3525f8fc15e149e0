// Layout of small fixtures with the fixed-width measurer (16px: 8px per
// Latin character, 16px per CJK character, line height 20, ascent 12).
#include <gtest/gtest.h>

#include "html_parser.h"
#include "layout.h"
#include "style.h"

namespace standin {
namespace {

// Fixture that parses, styles and lays out an HTML string once, in its constructor, and keeps the
// results for the tests to compare with exact rectangles. The steps must run in this order because
// each reads the result of the one before. The fragments and blocks point back to nodes, so `doc`
// has to live as long as `layout` is read.
struct Page {
  std::unique_ptr<Node> doc;
  StyleMap styles;
  FixedWidthMeasurer m;
  LayoutResult layout;

  // Height 0 means there is no viewport: Layout is used and only the width counts. A positive
  // height goes through LayoutPage, which the scroll bar tests need.
  explicit Page(std::string_view html, int width = 200, int height = 0) {
    doc = ParseHtml(html);
    styles = ComputeStyles(*doc);
    layout = height > 0 ? LayoutPage(*doc, styles, width, height, m) : Layout(*doc, styles, width, m);
  }
  // Returns pointers into `layout.fragments`, in the order layout produced them. They stay valid
  // only while the page lives and its layout is unchanged.
  std::vector<const LayoutFragment*> Texts() const {
    std::vector<const LayoutFragment*> out;
    for (const auto& f : layout.fragments)
      if (f.kind == LayoutFragment::Kind::Text) out.push_back(&f);
    return out;
  }
  const Node* ById(std::string_view id) const { return FindElementById(*doc, id); }
};

// "hello world" is 11 characters, 88px. Adding " foo" would take 120px, more than the 100
// available, so "foo" wraps. The run of spaces and the newline each collapse to one space, and the
// space at the break is not kept.
TEST(Layout, LinesWrapAtSpaces) {
  Page p("<body style='margin:0'><p style='margin:0'>hello   world\nfoo</p></body>", 100);
  auto t = p.Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->text, "hello world");
  EXPECT_EQ(t[0]->rect, (Rect{0, 0, 88, 20}));
  EXPECT_EQ(t[0]->baseline, 12);
  EXPECT_EQ(t[1]->text, "foo");
  EXPECT_EQ(t[1]->rect, (Rect{0, 20, 24, 20}));
  EXPECT_EQ(p.layout.contentHeight, 40);
  // The content width is the width laid out to, not the 88px of the longest line.
  EXPECT_EQ(p.layout.contentWidth, 100);
}

// A run is a slice of the text node it came from while the tree's text
// stands as shown (words and CJK characters joined by single spaces), and
// the display list's text items refer to the same bytes. Text layout made
// (collapsed white space, transformed, generated, markers) is the result's
// own and reads as shown.
TEST(Layout, RunsAreSlicesOfTheTreesText) {
  Page p("<body style='margin:0'><p id=a style='margin:0'>cell 1.2 \u5355\u5143 and more words here</p>"
         "<p id=b style='margin:0'>two  spaces\nand a\tbreak</p>"
         "<p id=c style='margin:0;text-transform:uppercase'>loud</p>"
         "<ol style='margin:0'><li id=d>item</li></ol></body>",
         800);
  const std::string& source = p.ById("a")->children[0]->text;
  auto t = p.Texts();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0]->text, source);
  EXPECT_EQ(t[0]->text.data(), source.data());
  EXPECT_EQ(t[1]->text, "two spaces and a break");
  EXPECT_EQ(t[2]->text, "LOUD");
  EXPECT_EQ(t[3]->text, "item");
  EXPECT_EQ(t[3]->text.data(), p.ById("d")->children[0]->text.data());
  bool marker = false;
  for (const auto& f : p.layout.fragments)
    if (f.kind == LayoutFragment::Kind::Marker) marker = f.text == "1. ";
  EXPECT_TRUE(marker);

  // Wrapped over lines, each line's run is a piece of the same text.
  Page narrow("<body style='margin:0'><p style='margin:0'>alpha beta gamma delta epsilon</p></body>", 100);
  const std::string& words = narrow.doc->children[0]->children[1]->children[0]->children[0]->text;
  for (const LayoutFragment* f : narrow.Texts()) {
    EXPECT_GE(f->text.data(), words.data());
    EXPECT_LE(f->text.data() + f->text.size(), words.data() + words.size());
  }
  EXPECT_GT(narrow.Texts().size(), 2u);

  DisplayList list = BuildDisplayList(p.layout, PaintState{}, p.m);
  bool referred = false;
  for (const DisplayItem& item : list.items)
    if (item.kind == DisplayItem::Kind::Text && item.text.data() == source.data()) referred = item.text == source;
  EXPECT_TRUE(referred);
}

// What a TextStore hands out stays valid as it grows and when it moves; a
// run joined as the last text grows in place.
TEST(Layout, TextStoreKeepsItsViews) {
  TextStore store;
  std::string_view first = store.Add("alpha");
  std::string_view run = store.Append(first, " beta");
  EXPECT_EQ(run, "alpha beta");
  EXPECT_EQ(run.data(), first.data());
  std::string_view other = store.Add("gamma");
  std::string_view joined = store.Append(run, " delta");  // not the last text: a copy
  EXPECT_EQ(joined, "alpha beta delta");
  EXPECT_NE(joined.data(), run.data());
  const std::string big(100000, 'x');
  std::string_view large = store.Add(big);
  std::string_view grown = large;
  for (int i = 0; i < 1000; ++i) grown = store.Append(grown, "yz");
  EXPECT_EQ(grown.size(), big.size() + 2000);
  EXPECT_EQ(grown.substr(big.size(), 4), "yzyz");
  TextStore moved = std::move(store);
  EXPECT_EQ(first, "alpha");
  EXPECT_EQ(run, "alpha beta");
  EXPECT_EQ(other, "gamma");
  EXPECT_EQ(large, big);
  EXPECT_EQ(moved.Append(joined, "!"), "alpha beta delta!");
}

TEST(Layout, DefaultMarginsOfBodyAndParagraphs) {
  // Standards mode: body's 8px and the first paragraph's 16px collapse into 16.
  Page standards("<!DOCTYPE html><p>a</p><p>b</p>", 200);
  auto t = standards.Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->rect, (Rect{8, 16, 8, 20}));
  EXPECT_EQ(t[1]->rect, (Rect{8, 52, 8, 20}));  // sibling margins collapse: 36 + 16
  EXPECT_EQ(standards.layout.contentHeight, 88);
  // Quirks mode (no doctype): the UA margins at the top and bottom of body go.
  Page quirks("<p>a</p><p>b</p>", 200);
  t = quirks.Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->rect, (Rect{8, 8, 8, 20}));
  EXPECT_EQ(t[1]->rect, (Rect{8, 44, 8, 20}));
  EXPECT_EQ(quirks.layout.contentHeight, 72);
}

// An h1 is twice the 16px base, so the measurer's sizes double too: 2 characters of 16px make 32,
// and the line is 40 high.
TEST(Layout, HeadingsAreBigAndBold) {
  Page p("<body style='margin:0'><h1 style='margin:0'>Hi</h1>x</body>", 200);
  auto t = p.Texts();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->font.sizePx, 32);
  EXPECT_TRUE(t[0]->font.bold);
  EXPECT_EQ(t[0]->rect, (Rect{0, 0, 32, 40}));
  EXPECT_EQ(t[1]->rect.y, 40);
}

// Five CJK characters of 16px in 40px: two fit (32), a third would need 48, so the lines hold 2, 2
// and 1.
TEST(Layout, CjkBreaksBetweenCharactersAndLongWordsBreakAnywhere) {
  Page cjk("<body style='margin:0'>\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD</body>", 40);
  auto t = cjk.Texts();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]->text, "\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(t[0]->rect.width, 32);
  EXPECT_EQ(t[2]->rect.y, 40);

  // The 16-letter word starts on a new line instead of filling up the one with "ab". Only then is
  // it cut, at 5 letters of 8px per 40px line.
  Page longWord("<body style='margin:0'>ab abcdefghijklmnop</body>", 40);
  t = longWord.Texts();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[0]->text, "ab");
  EXPECT_EQ(t[1]->text, "abcde");
  EXPECT_EQ(t[2]->text, "fghij");
  EXPECT_EQ(t[3]->text, "klmno");
  EXPECT_EQ(t[4]->text, "p");
  EXPECT_EQ(t[4]->rect.y, 80);
}

// A measurer whose characters differ in width (3 to 9 px by code point) and
// which counts the bytes it measured.
class VaryingWidthMeasurer : public FixedWidthMeasurer {
 public:
  int Width(std::string_view utf8, const FontSpec&) override {
    int width = 0;
    for (size_t i = 0; i < utf8.size();) width += int(Utf8Next(utf8, i) % 7) + 3;
    measured += utf8.size();
    return width;
  }
  size_t measured = 0;
};

// The lines a word too long for its line is broken into, laid out alone at width.
std::vector<std::string> WordLines(const std::string& word, int width, TextMeasurer& measurer) {
  auto doc = ParseHtml("<body style='margin:0'>" + word + "</body>");
  StyleMap styles = ComputeStyles(*doc);
  LayoutResult layout = Layout(*doc, styles, width, measurer);
  std::vector<std::string> lines;
  for (const auto& f : layout.fragments) lines.emplace_back(f.text);
  return lines;
}

// How long words were broken before breaking became linear: the longest
// prefix of the rest that fits, at least one code point, while the rest is
// wider than the line and longer than one code point.
std::vector<std::string> ReferenceLines(const std::string& word, int width, TextMeasurer& measurer) {
  FontSpec font;
  std::vector<std::string> lines;
  std::string rest = word;
  while (measurer.Width(rest, font) > width && Utf8Length(rest) > 1) {
    size_t best = 1;
    for (size_t k = 1; k < Utf8Length(rest); ++k)
      if (measurer.Width(rest.substr(0, Utf8Offset(rest, k)), font) <= width) best = k;
    lines.push_back(rest.substr(0, Utf8Offset(rest, best)));
    rest.erase(0, Utf8Offset(rest, best));
  }
  lines.push_back(rest);
  return lines;
}

TEST(Layout, LongWordsBreakAsBeforeAtEveryWidth) {
  const std::string words[] = {
      "abcdefghijklmnopqrstuvwxyz0123456789",
      "\xC3\xA9t\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80mixed\xE2\x82\xAC" "bytes\xC3\xA9\xF0\x9F\x98\x80" "end",
      std::string(97, 'w'),
      "xy",
  };
  for (const std::string& word : words)
    for (int width : {0, 1, 5, 9, 10, 17, 40, 64, 100}) {
      VaryingWidthMeasurer measurer;
      EXPECT_EQ(WordLines(word, width, measurer), ReferenceLines(word, width, measurer))
          << word << " at " << width << "px";
    }
}

// Breaking one long word measures a few times its length, not its length
// once per line (a 1 MB word would otherwise hang the page for minutes).
TEST(Layout, BreakingALongWordMeasuresLinearly) {
  const std::string word(20000, 'a');
  VaryingWidthMeasurer measurer;
  std::vector<std::string> lines = WordLines(word, 200, measurer);
  ASSERT_GT(lines.size(), 100u);
  size_t total = 0;
  for (const std::string& line : lines) total += line.size();
  EXPECT_EQ(total, word.size());
  EXPECT_LT(measurer.measured, 20 * word.size());
}

// "aaaa bb" alone is exactly 56px and would fit. The break still has to come before "bb", because
// "cc" belongs to the same word although it sits in another element.
TEST(Layout, NoBreakInsideAWordSplitAcrossElements) {
  Page p("<body style='margin:0'>aaaa bb<b>cc</b></body>", 56);  // "aaaa bbcc" = 72 > 56
  auto t = p.Texts();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]->text, "aaaa");
  EXPECT_EQ(t[1]->text, "bb");
  EXPECT_EQ(t[1]->rect, (Rect{0, 20, 16, 20}));
  EXPECT_EQ(t[2]->text, "cc");
  // "cc" follows "bb" directly: 2 characters of 8px.
  EXPECT_EQ(t[2]->rect.x, 16);
  EXPECT_TRUE(t[2]->font.bold);
}

// Centred lines start at half the free space, (100 - 16) / 2 = 42 and (100 - 32) / 2 = 34. The
// right-aligned line starts at 100 - 16 = 84. The br ends a line, and the next one is centred on
// its own.
TEST(Layout, TextAlignAndBr) {
  Page p("<body style='margin:0'><div style='text-align:center'>ab<br>abcd</div>"
         "<div style='text-align:right'>ab</div></body>", 100);
  auto t = p.Texts();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0]->rect, (Rect{42, 0, 16, 20}));
  EXPECT_EQ(t[1]->rect, (Rect{34, 20, 32, 20}));
  EXPECT_EQ(t[2]->rect, (Rect{84, 40, 16, 20}));
}

// A block's rect includes padding but not margins: 200 - 2 × 10 = 180 wide and 20 + 2 × 4 = 28
// high. Its text starts 4px further in, at 14, 9.
TEST(Layout, PaddingBackgroundAndWidth) {
  Page p("<body style='margin:0'><div id=d style='margin:5px 10px; padding:4px; background:#ff0000'>x</div>"
         "<div id=c style='width:50px; margin:0 auto'>y</div></body>", 200);
  const LayoutBlock* d = nullptr;
  const LayoutBlock* c = nullptr;
  for (const auto& b : p.layout.blocks) {
    if (b.node == p.ById("d")) d = &b;
    if (b.node == p.ById("c")) c = &b;
  }
  ASSERT_TRUE(d && c);
  EXPECT_EQ(d->rect, (Rect{10, 5, 180, 28}));
  EXPECT_EQ(d->background, (Color{255, 0, 0, 255}));
  auto t = p.Texts();
  EXPECT_EQ(t[0]->rect, (Rect{14, 9, 8, 20}));
  // Auto margins split the free width: (200 - 50) / 2 = 75.
  EXPECT_EQ(c->rect, (Rect{75, 38, 50, 20}));  // 5 + 28 + 5, centred
}

TEST(Layout, ListMarkers) {
  Page p("<body style='margin:0'><ul style='margin:0'><li>x</li><li>y</li></ul>"
         "<ol start=3 style='margin:0'><li>a<li>b</ol></body>", 200);
  std::vector<const LayoutFragment*> markers;
  for (const auto& f : p.layout.fragments)
    if (f.kind == LayoutFragment::Kind::Marker) markers.push_back(&f);
  ASSERT_EQ(markers.size(), 4u);
  // A disc is a shape: (ascent 12 * 2 / 3 + 1) / 2 = 4 px, 11 px before the content.
  EXPECT_EQ(markers[0]->bullet, ListStyle::Disc);
  EXPECT_EQ(markers[0]->rect, (Rect{25, 6, 4, 4}));
  EXPECT_EQ(markers[1]->rect.y, 26);
  EXPECT_EQ(markers[2]->text, "3. ");
  EXPECT_EQ(markers[3]->text, "4. ");
  EXPECT_EQ(markers[3]->rect, (Rect{16, 60, 24, 20}));  // right against the content
  auto t = p.Texts();
  EXPECT_EQ(t[0]->rect.x, 40);
}

TEST(Layout, LinksImagesRulesAndControls) {
  Page p("<body style='margin:0'><a id=l href='/x'>go <b>now</b></a> "
         "<img id=i alt='pic' width=30 height=10><img id=j alt='ab'><hr id=h>"
         "<input id=t size=5 value='v'><input type=password id=pw value='abc'>"
         "<input type=submit id=s value='Go'><input type=hidden name=h value=1><br>"
         "<textarea id=ta rows=3 cols=4>hi</textarea><button id=b>Push me</button></body>",
         400);
  const Node* link = p.ById("l");
  auto t = p.Texts();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0]->text, "go ");
  EXPECT_EQ(t[0]->link, link);
  EXPECT_TRUE(t[0]->font.underline);
  EXPECT_EQ(t[0]->color, (Color{0, 0, 0xee, 255}));
  EXPECT_EQ(t[1]->text, "now");
  EXPECT_EQ(t[1]->link, link);
  EXPECT_TRUE(t[1]->font.bold);
  const LayoutFragment* img = nullptr;
  const LayoutFragment* img2 = nullptr;
  for (const auto& f : p.layout.fragments) {
    if (f.node == p.ById("i")) img = &f;
    if (f.node == p.ById("j")) img2 = &f;
  }
  ASSERT_TRUE(img && img2);
  EXPECT_EQ(img->kind, LayoutFragment::Kind::Image);
  EXPECT_EQ(img->rect.width, 30);
  EXPECT_EQ(img->rect.height, 10);
  EXPECT_EQ(img->rect.x, 8 * 7);  // after "go now "
  EXPECT_EQ(img->text, "pic");
  EXPECT_EQ(img2->rect.width, 16 + 16 + 4);
  // The rule: a 2px block on its own line with 8px margins.
  const LayoutBlock* hr = nullptr;
  for (const auto& b : p.layout.blocks)
    if (b.node->IsElement("hr")) hr = &b;
  ASSERT_TRUE(hr);
  EXPECT_EQ(hr->rect.height, 2);
  EXPECT_EQ(hr->rect.width, 400);
  // Controls: 13px font => char 6px, line 16, ascent 9; inset 3.
  auto ctl = [&](const char* id) -> const LayoutFragment& {
    return p.layout.fragments[size_t(p.layout.controls.at(p.ById(id)))];
  };
  EXPECT_EQ(ctl("t").control, ControlKind::TextField);
  EXPECT_EQ(ctl("t").rect.width, 5 * 6 + 6);
  EXPECT_EQ(ctl("t").rect.height, 16 + 6);
  // The line's button is 3 px taller than the fields, its label on their
  // baseline: the fields sit 2 px below the line's top.
  EXPECT_EQ(ctl("t").rect.y, hr->rect.Bottom() + 8 + 2);
  EXPECT_EQ(ctl("s").rect.height, 16 + 6 + 3);
  EXPECT_EQ(ctl("s").rect.y, hr->rect.Bottom() + 8);
  EXPECT_EQ(ctl("pw").control, ControlKind::Password);
  EXPECT_EQ(ctl("pw").rect.width, 20 * 6 + 6);
  EXPECT_EQ(ctl("s").control, ControlKind::Button);
  EXPECT_EQ(ctl("s").rect.width, 12 + 16);
  EXPECT_EQ(ctl("ta").control, ControlKind::TextArea);
  EXPECT_EQ(ctl("ta").rect.width, 4 * 6 + kScrollBarWidth + 6);  // with room for a scroll bar
  EXPECT_EQ(ctl("ta").rect.height, 3 * 16 + 6);
  EXPECT_EQ(ctl("b").rect.width, 7 * 6 + 16);
  EXPECT_EQ(ControlText(*p.ById("b")), "Push me");
  EXPECT_EQ(p.layout.controls.size(), 5u);  // the hidden input is not laid out
  // Focus order: the link, then the controls.
  ASSERT_EQ(p.layout.focusables.size(), 6u);
  EXPECT_EQ(p.layout.focusables[0], link);
  EXPECT_EQ(p.layout.focusables[1], p.ById("t"));
  EXPECT_EQ(p.layout.focusables[5], p.ById("b"));
}

// Columns are as wide as their widest cell, 16 for "aa" and 32 for "bbbb". So "d" starts at x 16
// like "bbbb" above it, although "c" is only 8px wide.
TEST(Layout, TablesPutCellsSideBySide) {
  Page p("<body style='margin:0'><table cellspacing=0 cellpadding=0><tr><td id=a>aa</td><td id=b>bbbb</td></tr>"
         "<tr><td>c</td><td>d</td></tr></table>after</body>",
         200);
  const LayoutBlock* a = nullptr;
  const LayoutBlock* b = nullptr;
  for (const auto& bl : p.layout.blocks) {
    if (bl.node == p.ById("a")) a = &bl;
    if (bl.node == p.ById("b")) b = &bl;
  }
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->rect, (Rect{0, 0, 16, 20}));
  EXPECT_EQ(b->rect, (Rect{16, 0, 32, 20}));
  auto t = p.Texts();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[1]->rect, (Rect{16, 0, 32, 20}));
  EXPECT_EQ(t[3]->rect, (Rect{16, 20, 8, 20}));
  EXPECT_EQ(t[4]->text, "after");
  // Two rows of 20px push the following text to 40.
  EXPECT_EQ(t[4]->rect.y, 40);

  // A table wider than the line is scaled down; width=100% spreads it.
  Page wide("<body style='margin:0'><table width=100% cellspacing=0 cellpadding=0><tr><td>a</td><td>a</td></tr></table>",
            200);
  // Counted so that the test also fails if no td block is found at all.
  int cells = 0;
  for (const auto& bl : wide.layout.blocks)
    if (bl.node && bl.node->IsElement("td")) {
      // The two equal columns share the full 200px.
      EXPECT_EQ(bl.rect.width, 100);
      ++cells;
    }
  EXPECT_EQ(cells, 2);
}

// LayoutPage decides on the bar from the content height, and the bar then takes its width away
// from the content.
TEST(Layout, ScrollBarWhenTallerThanViewport) {
  std::string html = "<body>";
  for (int i = 0; i < 20; ++i) html += "<p>line</p>";
  Page tall(html, 300, 200);
  EXPECT_TRUE(tall.layout.scrollBar);
  EXPECT_EQ(tall.layout.layoutWidth, 300 - kScrollBarWidth);
  EXPECT_GT(tall.layout.contentHeight, 200);
  EXPECT_EQ(tall.layout.MaxScrollY(), tall.layout.contentHeight - 200);

  // The content is as tall as before, but overflow:hidden on the body suppresses the bar, so the
  // full width is available.
  Page hidden("<style>body{overflow:hidden}</style>" + html, 300, 200);
  EXPECT_FALSE(hidden.layout.scrollBar);
  EXPECT_EQ(hidden.layout.layoutWidth, 300);

  Page shortPage("<p>x</p>", 300, 200);
  EXPECT_FALSE(shortPage.layout.scrollBar);
  // overflow:scroll shows the bar even though the content fits.
  Page forced("<body style='overflow:scroll'><p>x</p>", 300, 200);
  EXPECT_TRUE(forced.layout.scrollBar);
}

// The scroll bar is decided in one pass: a page taller than its view costs
// its first screen at the full width and one whole pass at the narrower
// width; laid out again for a new size it keeps its bar in one pass.
TEST(Layout, TheScrollBarIsDecidedWithoutASecondWholePass) {
  std::string html = "<body>";
  for (int i = 0; i < 2000; ++i) html += "<p>a line of words on a long page</p>";
  auto doc = ParseHtml(html);
  StyleMap styles = ComputeStyles(*doc);
  FixedWidthMeasurer m;
  LayoutResult narrow = Layout(*doc, styles, 300 - kScrollBarWidth, m);
  const long onePass = m.calls;

  m.calls = 0;
  LayoutResult first = LayoutPage(*doc, styles, 300, 200, m);
  EXPECT_TRUE(first.scrollBar);
  EXPECT_EQ(first.passes, 2);
  EXPECT_EQ(first.contentHeight, narrow.contentHeight);
  EXPECT_LT(m.calls, onePass + onePass / 10) << "the full-width pass stops at the first screen";

  m.calls = 0;
  LayoutResult resized = LayoutPage(*doc, styles, 299, 200, m, first.scrollBar);
  EXPECT_TRUE(resized.scrollBar);
  EXPECT_EQ(resized.passes, 1);
  EXPECT_LE(m.calls, onePass + onePass / 10);

  // A page that fits after all is widened again, as if no bar was expected.
  auto shortDoc = ParseHtml("<p>short</p>");
  StyleMap shortStyles = ComputeStyles(*shortDoc);
  LayoutResult fits = LayoutPage(*shortDoc, shortStyles, 300, 200, m, true);
  EXPECT_FALSE(fits.scrollBar);
  EXPECT_EQ(fits.layoutWidth, 300);
  EXPECT_EQ(LayoutPage(*shortDoc, shortStyles, 300, 200, m).passes, 1);

  // A tall table's columns are sized by measuring its cells once: the
  // narrower pass reuses what the first one measured.
  std::string table = "<body><table border=1>";
  for (int i = 0; i < 500; ++i) table += "<tr><td>cell " + std::to_string(i) + " \u5355</td><td>x</td></tr>";
  auto tableDoc = ParseHtml(table + "</table>");
  StyleMap tableStyles = ComputeStyles(*tableDoc);
  m.calls = 0;
  LayoutResult tableNarrow = Layout(*tableDoc, tableStyles, 300 - kScrollBarWidth, m);
  const long tablePass = m.calls;
  m.calls = 0;
  LayoutResult tablePage = LayoutPage(*tableDoc, tableStyles, 300, 200, m);
  EXPECT_TRUE(tablePage.scrollBar);
  EXPECT_EQ(tablePage.contentHeight, tableNarrow.contentHeight);
  EXPECT_LT(m.calls, tablePass + tablePass / 10);
}

// The canvas takes html's background, else body's, else white; the flag
// tells a page's own white from the default, which a transparent view shows
// through.
TEST(Layout, CanvasColourAndWhetherThePageChoseIt) {
  struct Case {
    const char* html;
    Color canvas;
    // The first and third cases have the same white canvas and differ only in this flag.
    bool fromPage;
  } cases[] = {
      {"<body><p>x</p>", {255, 255, 255, 255}, false},
      {"<body style='background:navy'><p>x</p>", {0, 0, 128, 255}, true},
      {"<html style='background:#fff'><body style='background:navy'>", {255, 255, 255, 255}, true},
  };
  for (const Case& c : cases) {
    Page p(c.html);
    EXPECT_EQ(p.layout.canvas, c.canvas) << c.html;
    EXPECT_EQ(p.layout.canvasFromPage, c.fromPage) << c.html;
  }
}

// The document list covers the whole page, while the viewport list is shifted by the scroll
// offset, cut to the visible part and given a scroll bar.
TEST(Layout, DisplayListsInDocumentAndViewportCoordinates) {
  std::string html = "<body style='margin:0; background: navy'><a href=x>link</a>";
  for (int i = 0; i < 30; ++i) html += "<div>row</div>";
  html += "<input value='abc'></body>";
  Page p(html, 200, 100);
  PaintState none;
  DisplayList doc = BuildDisplayList(p.layout, none, p.m);
  ASSERT_FALSE(doc.items.empty());
  // The canvas fill comes first so that everything else is painted over it.
  EXPECT_EQ(doc.items[0].kind, DisplayItem::Kind::FillRect);
  EXPECT_EQ(doc.items[0].color, (Color{0, 0, 128, 255}));  // body background on the canvas
  bool sawLink = false, sawUnderline = false, sawControl = false, sawValue = false;
  for (const auto& it : doc.items) {
    if (it.kind == DisplayItem::Kind::Text && it.text == "link") {
      sawLink = true;
      EXPECT_EQ(it.baseline, 12);
    }
    if (it.kind == DisplayItem::Kind::Underline) {
      sawUnderline = true;
      // One pixel below the baseline at 12, and 4 characters of 8px wide.
      EXPECT_EQ(it.rect, (Rect{0, 13, 32, 1}));
    }
    if (it.kind == DisplayItem::Kind::Control) sawControl = true;
    if (it.kind == DisplayItem::Kind::Text && it.text == "abc") {
      sawValue = true;
      // The value is clipped so that long text cannot paint outside its field.
      EXPECT_TRUE(it.hasClip);
    }
    EXPECT_NE(it.kind, DisplayItem::Kind::ScrollBar);
  }
  EXPECT_TRUE(sawLink && sawUnderline && sawControl && sawValue);

  DisplayList view = BuildViewportDisplayList(p.layout, none, p.m, 40);
  ASSERT_FALSE(view.items.empty());
  // The canvas fill is not scrolled: it covers the viewport at any offset.
  EXPECT_EQ(view.items[0].rect, (Rect{0, 0, 200, 100}));
  // Last in the list, so the bar is painted over the content. Its left edge is 200 - 16 = 184.
  EXPECT_EQ(view.items.back().kind, DisplayItem::Kind::ScrollBar);
  EXPECT_EQ(view.items.back().rect, (Rect{184, 0, 16, 100}));
  EXPECT_GT(view.items.back().thumb.y, 0);
  for (const auto& it : view.items) {
    EXPECT_NE(it.text, "link");  // scrolled out (y 0..20 < 40)
    if (it.kind == DisplayItem::Kind::Text) {
      // Text that is partly visible is kept, so its rect may begin above 0. Text that lies wholly
      // outside is left out.
      EXPECT_GT(it.rect.Bottom(), 0);
      EXPECT_LT(it.rect.y, 100);
    }
  }
  // The first row (document y 20) sits at viewport y -20 and is cut: row 3 at 40 -> 0.
  bool sawRowAtTop = false;
  // The link line takes document y 0 to 20 and the rows follow every 20px, so the row at document
  // y 40 lands at 0.
  for (const auto& it : view.items)
    if (it.kind == DisplayItem::Kind::Text && it.text == "row" && it.rect.y == 0) sawRowAtTop = true;
  EXPECT_TRUE(sawRowAtTop);
}

TEST(Layout, RelayoutAfterTreeChangeAndLinearCost) {
  auto doc = ParseHtml("<body><div id=d>one</div></body>");
  FixedWidthMeasurer m;
  StyleMap styles = ComputeStyles(*doc);
  LayoutResult before = Layout(*doc, styles, 300, m);
  Node* div = nullptr;
  // The callback returns true until the div has been found.
  ForEachNode(*doc, [&](Node& n) {
    if (n.IsElement("div")) div = &n;
    return div == nullptr;
  });
  ASSERT_TRUE(div);
  for (int i = 0; i < 2000; ++i) {
    // AppendChild returns the node it added, so `p` can be filled after the tree has taken
    // ownership of it.
    Node* p = div->AppendChild(MakeElement("p"));
    p->AppendChild(MakeText("some words in a paragraph"));
  }
  // The new paragraphs have no entry in the old style map, so styles are computed again before
  // layout.
  styles = ComputeStyles(*doc);
  // Reset so that only the second layout is counted.
  m.calls = 0;
  LayoutResult after = Layout(*doc, styles, 300, m);
  EXPECT_GT(after.contentHeight, before.contentHeight + 2000 * 20);
  // 2000 paragraphs of 5 words are 10,000 words, so the limit of 20,000 allows two measurements
  // per word. Measuring a growing line again for every word would go past it on longer lines.
  EXPECT_LT(m.calls, 2000 * 10);  // about one measurement per word
}

// Scripts nest elements without bound (appendChild in a loop): styles,
// layout, display lists, serialization and freeing take no stack
// proportional to the depth; layout stops at kMaxLayoutDepth.
TEST(Layout, DeepTreesDoNotOverflowTheStack) {
  auto doc = MakeDocument();
  Node* n = doc->AppendChild(MakeElement("html"))->AppendChild(MakeElement("body"));
  for (int i = 0; i < 300000; ++i) n = n->AppendChild(MakeElement(i % 2 ? "div" : "span"));
  n->AppendChild(MakeText("deep"));
  StyleMap styles = ComputeStyles(*doc);
  FixedWidthMeasurer m;
  LayoutResult r = LayoutPage(*doc, styles, 100, 50, m);
  EXPECT_GE(r.contentHeight, 0);
  EXPECT_FALSE(BuildViewportDisplayList(r, PaintState{}, m, 0).items.empty());
  std::string html = OuterHtml(*doc);
  EXPECT_NE(html.find("deep"), std::string::npos);
  EXPECT_NE(DumpTree(*doc).find("\"deep\""), std::string::npos);
  doc.reset();
}

TEST(Layout, ABoxWithItsOwnClipScrollsWhatIsInsideIt) {
  // A float too: a detached box is spliced into the layout with its scroll boxes.
  Page p("<body style='margin:0'><div id=f style='float:left;width:40px;height:20px;overflow:hidden'>"
         "<div style='height:60px'>f</div></div><div id=b style='overflow:auto;width:100px;height:40px;"
         "padding:5px;border:2px solid'><div style='height:100px;width:150px'>x</div></div></body>");
  ASSERT_EQ(p.layout.scrollBoxes.size(), 2u);
  const ScrollBox* box = nullptr;
  for (const ScrollBox& each : p.layout.scrollBoxes)
    if (each.node == p.ById("b")) box = &each;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->clientWidth, 110);
  EXPECT_EQ(box->clientHeight, 50);
  EXPECT_EQ(box->scrollWidth, 160);
  EXPECT_EQ(box->scrollHeight, 110);
  const ScrollBox floated = p.layout.scrollBoxes[0].node == p.ById("f") ? p.layout.scrollBoxes[0] : p.layout.scrollBoxes[1];
  EXPECT_EQ(floated.scrollHeight, 60);
  ASSERT_EQ(floated.fragmentsEnd - floated.fragmentsBegin, 1u);
  EXPECT_EQ(p.layout.fragments[floated.fragmentsBegin].text, "f");
  const Rect before = p.layout.fragments[box->fragmentsBegin].rect;
  const Rect own = p.layout.blocks[box->blocksBegin - 1].rect;
  ScrollContent(p.layout, *box, 10, 30);
  EXPECT_EQ(p.layout.fragments[box->fragmentsBegin].rect, (Rect{before.x - 10, before.y - 30, before.width, before.height}));
  EXPECT_EQ(p.layout.blocks[box->blocksBegin - 1].rect, own) << "the box itself stays";
}

}  // namespace
}  // namespace standin
