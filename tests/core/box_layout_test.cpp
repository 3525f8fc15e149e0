// The box model, margin collapsing, floats, positioning, inline-blocks,
// line heights and alignment, lists, images, tables and quirks mode, as
// tables of small fixtures laid out with the fixed-width measurer (16px:
// 8px per Latin character, line height 20, ascent 12) in standards mode
// with body's margin 0 unless a case says otherwise.
#include <gtest/gtest.h>

#include <functional>

#include "html_parser.h"
#include "layout.h"
#include "style.h"

namespace standin {
namespace {

constexpr const char* kStandards = "<!DOCTYPE html><body style='margin:0'>";

struct Laid {
  std::unique_ptr<Node> doc;
  StyleMap styles;
  FixedWidthMeasurer measurer;
  LayoutResult layout;

  Laid(const std::string& html, int width = 400, int height = 0, ImageSource* images = nullptr) {
    doc = ParseHtml(html);
    styles = ComputeStyles(*doc);
    layout = height > 0 ? LayoutPage(*doc, styles, width, height, measurer, images)
                        : Layout(*doc, styles, width, measurer, images);
  }
  const Node* ById(const char* id) const { return FindElementById(*doc, id); }
  // The border box of an element's block (or of its image or control).
  Rect Box(const char* id) const {
    const Node* node = ById(id);
    for (const auto& block : layout.blocks)
      if (block.node == node) return block.rect;
    for (const auto& fragment : layout.fragments)
      if (fragment.node == node &&
          (fragment.kind == LayoutFragment::Kind::Image || fragment.kind == LayoutFragment::Kind::Control))
        return fragment.rect;
    return Rect{-1, -1, -1, -1};
  }
  // The text fragment that starts with text.
  const LayoutFragment* Text(std::string_view text) const {
    for (const auto& fragment : layout.fragments)
      if (fragment.kind == LayoutFragment::Kind::Text && fragment.text.rfind(text, 0) == 0) return &fragment;
    return nullptr;
  }
  Rect TextRect(std::string_view text) const {
    const LayoutFragment* fragment = Text(text);
    return fragment ? fragment->rect : Rect{-1, -1, -1, -1};
  }
};

struct BoxCase {
  const char* html;  // after kStandards
  const char* id;
  Rect box;
};

void CheckBoxes(const BoxCase* cases, size_t count, int width = 400) {
  for (size_t i = 0; i < count; ++i) {
    Laid page(std::string(kStandards) + cases[i].html, width);
    EXPECT_EQ(page.Box(cases[i].id), cases[i].box) << cases[i].html;
  }
}

TEST(BoxLayout, WidthsHeightsBordersAndPadding) {
  const BoxCase cases[] = {
      {"<div id=a style='width:100px;padding:5px;border:2px solid;margin:3px'>x</div>", "a", {3, 3, 114, 34}},
      {"<div id=a style='width:100px;padding:5px;border:2px solid;box-sizing:border-box'>x</div>", "a", {0, 0, 100, 34}},
      {"<div id=a style='height:50px'>x</div>", "a", {0, 0, 400, 50}},
      {"<div id=a style='height:50px;padding:5px;box-sizing:border-box'>x</div>", "a", {0, 0, 400, 50}},
      {"<div id=a style='min-height:50px'>x</div>", "a", {0, 0, 400, 50}},
      {"<div id=a style='max-height:10px'>x</div>", "a", {0, 0, 400, 10}},
      {"<div id=a style='max-width:100px'>x</div>", "a", {0, 0, 100, 20}},
      {"<div id=a style='width:10px;min-width:60px'>x</div>", "a", {0, 0, 60, 20}},
      {"<div id=a style='width:100px;margin:0 auto'>x</div>", "a", {150, 0, 100, 20}},
      {"<div id=a style='width:100px;margin-left:auto'>x</div>", "a", {300, 0, 100, 20}},
      {"<div id=a style='max-width:100px;margin:0 auto'>x</div>", "a", {150, 0, 100, 20}},
      {"<div id=a style='width:50%;padding-left:10%'>x</div>", "a", {0, 0, 240, 20}},
      {"<div id=a style='font-size:20px;width:5em;height:2em'></div>", "a", {0, 0, 100, 40}},
      {"<div style='height:200px'><div id=a style='height:50%'></div></div>", "a", {0, 0, 400, 100}},
      {"<div><div id=a style='height:50%'>x</div></div>", "a", {0, 0, 400, 20}},
      {"<div id=a style='width:calc(100% - 40px);margin-left:20px'>x</div>", "a", {20, 0, 360, 20}},
      {"<div id=a style='border-width:1px 2px 3px 4px;border-style:solid'>x</div>", "a", {0, 0, 400, 24}},
      {"<hr id=a>", "a", {0, 8, 400, 2}},
      {"<div id=a style='display:none'>x</div>", "a", {-1, -1, -1, -1}},
  };
  CheckBoxes(cases, std::size(cases));
}

TEST(BoxLayout, MarginsCollapse) {
  const BoxCase cases[] = {
      // Siblings: the larger margin.
      {"<div style='margin-bottom:20px'>x</div><div id=b style='margin-top:30px'>y</div>", "b", {0, 50, 400, 20}},
      // A parent and its first child share their top margins ...
      {"<div id=a style='margin-top:10px'><div style='margin-top:20px'>x</div></div>", "a", {0, 20, 400, 20}},
      // ... unless a border, padding or a formatting context comes between.
      {"<div id=a style='margin-top:10px;border-top:1px solid'><div id=b style='margin-top:20px'>x</div></div>", "b",
       {0, 31, 400, 20}},
      {"<div style='margin-top:10px;padding-top:1px'><div id=b style='margin-top:20px'>x</div></div>", "b",
       {0, 31, 400, 20}},
      {"<div style='margin-top:10px;overflow:hidden'><div id=b style='margin-top:20px'>x</div></div>", "b",
       {0, 30, 400, 20}},
      // The last child's bottom margin goes through its parent.
      {"<div id=a><div style='margin-bottom:20px'>x</div></div><div id=b>y</div>", "a", {0, 0, 400, 20}},
      {"<div><div style='margin-bottom:20px'>x</div></div><div id=b>y</div>", "b", {0, 40, 400, 20}},
      {"<div style='height:30px'><div style='margin-bottom:20px'>x</div></div><div id=b>y</div>", "b", {0, 30, 400, 20}},
      // An empty block's margins collapse through it.
      {"<div style='margin-bottom:10px'>x</div><div style='margin:15px 0'></div><div id=b style='margin-top:5px'>y</div>",
       "b", {0, 35, 400, 20}},
      // A negative margin with a positive one: their sum.
      {"<div style='margin-bottom:20px'>x</div><div id=b style='margin-top:-5px'>y</div>", "b", {0, 35, 400, 20}},
      // Inline content between them keeps them apart.
      {"<div style='margin-bottom:10px'>x</div>text<div id=b style='margin-top:10px'>y</div>", "b", {0, 60, 400, 20}},
  };
  CheckBoxes(cases, std::size(cases));
}

TEST(BoxLayout, Floats) {
  const BoxCase cases[] = {
      {"<div id=f style='float:left;width:100px;height:50px'></div>text", "f", {0, 0, 100, 50}},
      {"<div id=f style='float:right;width:100px;height:50px'></div>text", "f", {300, 0, 100, 50}},
      {"<div id=f style='float:left'>abc</div>", "f", {0, 0, 24, 20}},  // shrinks to its content
      {"<div style='float:left;width:100px;height:50px'></div><div id=g style='float:left;width:100px;height:10px'></div>",
       "g", {100, 0, 100, 10}},
      {"<div style='float:left;width:250px;height:50px'></div><div id=g style='float:left;width:250px;height:10px'></div>",
       "g", {0, 50, 250, 10}},  // too wide beside the first: below it
      {"<div style='float:left;width:100px;height:50px'></div><div id=c style='clear:left'>x</div>", "c",
       {0, 50, 400, 20}},
      {"<div style='float:right;width:100px;height:50px'></div><div id=c style='clear:left'>x</div>", "c",
       {0, 0, 400, 20}},  // clears only left floats
      {"<div style='float:left;width:100px;height:50px'></div><div id=b style='overflow:hidden'>x</div>", "b",
       {100, 0, 300, 20}},  // a new formatting context beside the float
      {"<div id=p style='overflow:hidden'><div style='float:left;width:10px;height:50px'></div></div>", "p",
       {0, 0, 400, 50}},  // holds its floats
      {"<div id=p><div style='float:left;width:10px;height:50px'></div></div>", "p", {0, 0, 400, 0}},
      {"<style>.cf::after { content: ''; display: table; clear: both }</style>"
       "<div id=p class=cf><div style='float:left;width:10px;height:50px'></div></div>",
       "p", {0, 0, 400, 50}},
      {"<img id=i width=30 height=30 align=left>text", "i", {0, 0, 30, 30}},
  };
  CheckBoxes(cases, std::size(cases));

  // Lines beside a float are shorter; below it they have the whole width.
  Laid page(std::string(kStandards) +
                "<div style='float:left;width:100px;height:30px'></div>aaaa bbbb cccc dddd eeee ffff gggg hhhh",
            200);
  EXPECT_EQ(page.TextRect("aaaa").x, 100);
  EXPECT_EQ(page.TextRect("aaaa").width, 72);  // "aaaa bbbb" in 100 px
  EXPECT_EQ(page.TextRect("cccc").x, 100);
  EXPECT_EQ(page.TextRect("cccc").y, 20);
  EXPECT_EQ(page.TextRect("eeee").x, 0);  // y 40: below the float
  EXPECT_EQ(page.TextRect("eeee").y, 40);
}

TEST(BoxLayout, Positioning) {
  const BoxCase cases[] = {
      {"<div id=a style='position:relative;left:10px;top:5px'>x</div><div>y</div>", "a", {10, 5, 400, 20}},
      {"<div style='position:relative;left:10px;top:5px'>x</div><div id=b>y</div>", "b", {0, 20, 400, 20}},
      {"<div style='position:relative;margin-top:30px;padding:10px'>"
       "<div id=a style='position:absolute;top:0;right:0;width:50px;height:20px'></div>text</div>",
       "a", {350, 30, 50, 20}},
      {"<div style='position:relative;margin-top:30px;padding:10px'>"
       "<div id=a style='position:absolute;bottom:0;left:0;width:50px;height:20px'></div>text</div>",
       "a", {0, 50, 50, 20}},
      {"<div style='position:relative;height:100px;border:5px solid'>"
       "<div id=a style='position:absolute;left:10px;right:10px;top:10%;bottom:20%'></div></div>",
       "a", {15, 15, 370, 70}},
      {"<p style='margin:0'>first</p><div id=a style='position:absolute'>abc</div><p style='margin:0'>after</p>", "a",
       {0, 20, 24, 20}},  // where it would have been, as wide as its content
      {"<div id=a style='position:absolute;right:0;bottom:0;width:40px;height:10px'></div>", "a", {360, -10, 40, 10}},
      {"<div style='margin-left:50px'><span>ab<span id=s style='position:relative;top:3px'>cd</span></span></div>",
       "s", {-1, -1, -1, -1}},
  };
  CheckBoxes(cases, std::size(cases));

  // Out of flow: the content after it ignores it.
  Laid page(std::string(kStandards) + "<div style='position:absolute;height:100px'>x</div><div id=b>y</div>");
  EXPECT_EQ(page.Box("b"), (Rect{0, 0, 400, 20}));
  // A relatively positioned inline moves its text only.
  Laid inlineShift(std::string(kStandards) + "ab<span style='position:relative;left:4px;top:3px'>cd</span>ef");
  EXPECT_EQ(inlineShift.TextRect("cd"), (Rect{20, 3, 16, 20}));
  EXPECT_EQ(inlineShift.TextRect("ef"), (Rect{32, 0, 16, 20}));
}

// Painting follows z-index: stacking order, then document order.
TEST(BoxLayout, PaintOrderFollowsZIndex) {
  Laid page(std::string(kStandards) +
            "<div style='position:absolute;z-index:2'>top</div><div style='position:absolute;z-index:1'>middle</div>"
            "<div style='position:absolute;z-index:-1'>below</div><div style='float:left'>float</div>flow");
  std::vector<std::string> order;
  DisplayList list = BuildDisplayList(page.layout, PaintState{}, page.measurer);
  for (const auto& item : list.items)
    if (item.kind == DisplayItem::Kind::Text) order.emplace_back(item.text);
  EXPECT_EQ(order, (std::vector<std::string>{"below", "float", "flow", "middle", "top"}));
}

// A fixed box keeps its place in the viewport when the page scrolls, and
// is hit there.
TEST(BoxLayout, FixedBoxesStayInTheViewport) {
  std::string html = std::string(kStandards) + "<div style='position:fixed;top:0;left:0;width:100px'>header</div>";
  for (int i = 0; i < 30; ++i) html += "<div>row</div>";
  Laid page(html, 300, 100);
  for (int scroll : {0, 50, 200}) {
    DisplayList list = BuildViewportDisplayList(page.layout, PaintState{}, page.measurer, scroll);
    bool found = false;
    for (const auto& item : list.items)
      if (item.kind == DisplayItem::Kind::Text && item.text == "header") {
        found = true;
        EXPECT_EQ(item.rect.y, 0) << scroll;
      }
    EXPECT_TRUE(found) << scroll;
  }
  EXPECT_EQ(page.layout.contentHeight, 600);  // the fixed box adds nothing
}

TEST(BoxLayout, InlineBlocks) {
  const BoxCase cases[] = {
      {"<span id=a style='display:inline-block;width:50px;height:30px'></span>"
       "<span style='display:inline-block;width:50px;height:10px'></span>",
       "a", {0, 0, 50, 30}},
      {"<span style='display:inline-block;width:50px;height:30px'></span>"
       "<span id=b style='display:inline-block;width:50px;height:10px'></span>",
       "b", {50, 20, 50, 10}},  // bottoms on the baseline
      {"<span id=a style='display:inline-block;padding:2px'>abc</span>", "a", {0, 0, 28, 24}},
      {"x<span id=a style='display:inline-block;margin:0 5px;width:20px'>ab cd</span>", "a", {13, 0, 20, 40}},
      // A height is the content's, borders and padding around it, as a width is.
      {"<span id=a style='display:inline-block;width:50px;height:30px;border:2px solid;padding:1px'></span>", "a",
       {0, 0, 56, 36}},
      {"<span id=a style='display:inline-block;box-sizing:border-box;width:50px;height:30px;border:2px solid'></span>",
       "a", {0, 0, 50, 30}},
      // A frame's box: 300 x 150 inside a 2px border unless its attributes say otherwise.
      {"<iframe id=a>fallback text</iframe>", "a", {0, 0, 304, 154}},
      {"<iframe id=a width=20 height=10></iframe>", "a", {0, 0, 24, 14}},
  };
  CheckBoxes(cases, std::size(cases));
  // An inline-block with text sits on its last line's baseline.
  Laid page(std::string(kStandards) + "x<span style='display:inline-block;width:20px'>ab cd</span>y");
  EXPECT_EQ(page.TextRect("x").y, 20);
  EXPECT_EQ(page.TextRect("cd").y, 20);
}

TEST(BoxLayout, LineHeightAndVerticalAlign) {
  const BoxCase cases[] = {
      {"<div id=a style='line-height:30px'>x</div>", "a", {0, 0, 400, 30}},
      {"<div id=a style='line-height:2'>x</div>", "a", {0, 0, 400, 32}},
      {"<div id=a style='line-height:10px'>x</div>", "a", {0, 0, 400, 10}},
      {"<div>x<img id=i width=10 height=10 style='vertical-align:middle'></div>", "i", {8, 3, 10, 10}},
      {"<div>x<img id=i width=10 height=30 style='vertical-align:top'></div>", "i", {8, 0, 10, 30}},
      {"<div id=a>x<img width=10 height=40></div>", "a", {0, 0, 400, 48}},
  };
  CheckBoxes(cases, std::size(cases));
  Laid page(std::string(kStandards) + "<div style='line-height:30px'>x</div>");
  EXPECT_EQ(page.Text("x")->baseline, 17);  // half of the extra 10px above
  Laid sub(std::string(kStandards) + "x<sub>2</sub><sup>3</sup>");
  EXPECT_EQ(sub.Text("2")->baseline - sub.Text("x")->baseline, 4);   // 16 / 5 + 1 down
  EXPECT_EQ(sub.Text("x")->baseline - sub.Text("3")->baseline, 6);   // 16 / 3 + 1 up
  // Text in boxes aligned top, bottom and middle, in a 40px line whose baseline is at 22.
  Laid aligned(std::string(kStandards) +
               "<div style='line-height:40px'>x<span style='line-height:20px'><span style='vertical-align:top'>t"
               "</span><span style='vertical-align:bottom'>b</span><span style='vertical-align:middle'>m</span>"
               "</span></div>");
  EXPECT_EQ(aligned.Text("x")->baseline, 22);
  EXPECT_EQ(aligned.Text("t")->baseline, 12);  // its box's top at the line's
  EXPECT_EQ(aligned.Text("b")->baseline, 32);  // its box's bottom at the line's
  EXPECT_EQ(aligned.Text("m")->baseline, 20);  // its box's middle half an x-height above the baseline
}

TEST(BoxLayout, TextProperties) {
  Laid indent(std::string(kStandards) + "<p style='margin:0;text-indent:24px'>aaaa bbbb cccc</p>", 100);
  EXPECT_EQ(indent.TextRect("aaaa").x, 24);
  EXPECT_EQ(indent.TextRect("cccc").x, 0);
  Laid spacing(std::string(kStandards) + "<span style='letter-spacing:2px'>abc</span>");
  EXPECT_EQ(spacing.TextRect("abc").width, 30);
  EXPECT_EQ(spacing.Text("abc")->font.letterSpacing, 2);
  Laid upper(std::string(kStandards) + "<span style='text-transform:uppercase'>abc</span> "
             "<span style='text-transform:capitalize'>two words</span>");
  EXPECT_NE(upper.Text("ABC"), nullptr);
  EXPECT_NE(upper.Text("Two Words"), nullptr);
  Laid hidden(std::string(kStandards) + "<span style='visibility:hidden'>ab</span>cd");
  EXPECT_EQ(hidden.Text("ab"), nullptr);
  EXPECT_EQ(hidden.TextRect("cd").x, 16);  // the hidden text keeps its room
  Laid decorated(std::string(kStandards) + "<s>gone</s><span style='text-decoration:overline'>over</span>");
  EXPECT_TRUE(decorated.Text("gone")->lineThrough);
  EXPECT_TRUE(decorated.Text("over")->overline);
  Laid preWrap(std::string(kStandards) + "<div style='white-space:pre-wrap'>a  b\nccc dddd</div>", 56);
  EXPECT_EQ(preWrap.TextRect("a  b").width, 32);
  EXPECT_EQ(preWrap.TextRect("ccc").y, 20);
  EXPECT_EQ(preWrap.TextRect("dddd").y, 40);
  Laid preLine(std::string(kStandards) + "<div style='white-space:pre-line'>a   b\nc</div>");
  EXPECT_EQ(preLine.TextRect("a b").width, 24);
  EXPECT_EQ(preLine.TextRect("c").y, 20);
}

TEST(BoxLayout, ListMarkerKinds) {
  struct Case {
    const char* html;
    std::vector<std::string> markers;
  };
  const Case cases[] = {
      {"<ol type=a><li>x<li>y</ol>", {"a. ", "b. "}},
      {"<ol style='list-style-type:upper-roman' start=4><li>x<li>y</ol>", {"IV. ", "V. "}},
      {"<ol style='list-style-type:decimal-leading-zero'><li>x</ol>", {"01. "}},
      {"<ol><li>x<li value=7>y<li>z</ol>", {"1. ", "7. ", "8. "}},
      {"<ul style='list-style:none'><li>x</ul>", {}},
      // An item that clips hides a marker outside it; one inside stays.
      {"<ol><li style='overflow:hidden'>x<li>y</ol>", {"2. "}},
      {"<ol style='list-style-position:inside'><li style='overflow:hidden'>x</ol>", {"1. "}},
  };
  for (const Case& c : cases) {
    Laid page(std::string(kStandards) + c.html);
    std::vector<std::string> markers;
    for (const auto& fragment : page.layout.fragments)
      if (fragment.kind == LayoutFragment::Kind::Marker) markers.emplace_back(fragment.text);
    EXPECT_EQ(markers, c.markers) << c.html;
  }
  // Inside markers are the first piece of the line.
  Laid inside(std::string(kStandards) + "<ol style='list-style-position:inside;padding:0;margin:0'><li>item</ol>");
  EXPECT_EQ(inside.TextRect("item").x, 24);  // after "1. "
}

// Images as the loader knows them.
class FakeImages : public ImageSource {
 public:
  ImageInfo Find(const Node& image) override {
    const std::string* src = image.Attribute("src");
    if (!src) return ImageInfo{};
    if (*src == "wide.png") return ImageInfo{ImageInfo::State::Ready, 200, 100, 7};
    if (*src == "slow.png") return ImageInfo{ImageInfo::State::Loading};
    return ImageInfo{ImageInfo::State::Failed};
  }
};

TEST(BoxLayout, ImagesTakeTheirSize) {
  FakeImages images;
  struct Case {
    const char* html;
    Rect box;
    uintptr_t handle;
  };
  const Case cases[] = {
      {"<img id=i src=wide.png>", {0, 0, 200, 100}, 7},
      {"<img id=i src=wide.png width=50>", {0, 0, 50, 25}, 7},
      {"<img id=i src=wide.png style='height:50px'>", {0, 0, 100, 50}, 7},
      {"<img id=i src=wide.png width=30 height=30>", {0, 0, 30, 30}, 7},
      {"<div style='width:150px'><img id=i src=wide.png style='max-width:100%'></div>", {0, 0, 150, 75}, 7},
      {"<img id=i src=wide.png style='padding:2px;border:1px solid'>", {3, 3, 200, 100}, 7},
      {"<img id=i src=slow.png>", {0, 12, 0, 0}, 0},  // nothing while it loads, on the baseline
      {"<img id=i src=gone.png alt=abc>", {0, 0, 44, 24}, 0},
      {"<img id=i src=gone.png alt=abc width=20 height=10>", {0, 2, 20, 10}, 0},
      {"<img id=i src=wide.png style='display:block;margin:0 auto'>", {100, 0, 200, 100}, 7},
  };
  for (const Case& c : cases) {
    Laid page(std::string(kStandards) + c.html, 400, 0, &images);
    const LayoutFragment* image = nullptr;
    for (const auto& fragment : page.layout.fragments)
      if (fragment.kind == LayoutFragment::Kind::Image) image = &fragment;
    ASSERT_NE(image, nullptr) << c.html;
    EXPECT_EQ(image->rect, c.box) << c.html;
    EXPECT_EQ(image->image, c.handle) << c.html;
  }
}

// An image that failed: its frame, the sign of a missing picture where it
// fits whole, and its alt text clipped to the box after the sign.
TEST(BoxLayout, FailedImagesShowASignAndTheirAltText) {
  FakeImages images;
  struct Case {
    const char* html;
    std::vector<Rect> frames;
  };
  const Case cases[] = {
      {"<img src=gone.png alt=abc width=60 height=20>", {{0, 0, 60, 20}, {3, 2, 12, 15}}},
      {"<img src=gone.png alt=abc>", {{0, 0, 44, 24}, {3, 2, 12, 15}}},
      {"<img src=gone.png alt=abc width=14 height=30>", {{0, 0, 14, 30}}},  // too narrow for sign and text
      {"<img src=gone.png alt=abc width=60 height=12>", {{0, 0, 60, 12}}},  // too low
  };
  for (const Case& c : cases) {
    Laid page(std::string(kStandards) + "<body style='margin:0'>" + c.html, 400, 0, &images);
    DisplayList list = BuildDisplayList(page.layout, PaintState{}, page.measurer);
    std::vector<Rect> frames;  // from the box's corner
    const DisplayItem* alt = nullptr;
    for (const auto& item : list.items) {
      if (item.kind == DisplayItem::Kind::Image && !item.image) frames.push_back(item.rect);
      if (item.kind == DisplayItem::Kind::Text && item.text == "abc") alt = &item;
    }
    ASSERT_FALSE(frames.empty()) << c.html;
    const Rect box = frames[0];
    for (Rect& frame : frames) frame = Rect{frame.x - box.x, frame.y - box.y, frame.width, frame.height};
    EXPECT_EQ(frames, c.frames) << c.html;
    if (box.width < 18) {
      EXPECT_EQ(alt, nullptr) << c.html;
      continue;
    }
    ASSERT_NE(alt, nullptr) << c.html;
    EXPECT_EQ(alt->rect.x, 18) << c.html;
    EXPECT_TRUE(alt->hasClip) << c.html;
    EXPECT_EQ(alt->clip, (Rect{1, box.y + 1, box.width - 2, box.height - 2})) << c.html;
  }
}

TEST(BoxLayout, TablesAlignAndSpaceTheirCells) {
  const BoxCase cases[] = {
      {"<table cellspacing=0 cellpadding=0><tr><td id=a>x</td><td style='height:60px'>y</td></tr></table>", "a",
       {0, 0, 8, 60}},
      {"<table style='border-spacing:5px'><tr><td id=a>x</td><td>y</td></tr></table>", "a", {5, 5, 10, 22}},
      {"<table border=1 cellspacing=0><tr><td id=a>x</td></tr></table>", "a", {1, 1, 12, 24}},
      {"<table style='width:200px;margin:0 auto' cellspacing=0 cellpadding=0><tr><td id=a>x</td></tr></table>", "a",
       {100, 0, 200, 20}},
      {"<table cellspacing=0 cellpadding=0 style='width:100px'><tr><td id=a>aaaa aaaa</td><td>b</td></tr></table>",
       "a", {0, 0, 90, 20}},  // the room left over shared by the columns' widest
      // Collapsed borders: neighbouring cells share one line, and the outer
      // cells the table's.
      {"<style>td { border: 2px solid; padding: 0 }</style><table style='border-collapse:collapse'><tr><td>x</td>"
       "<td id=a>y</td></tr><tr><td>z</td></tr></table>", "a", {10, 0, 12, 24}},
      {"<style>td { border: 2px solid; padding: 0 }</style><table id=a style='border-collapse:collapse'><tr><td>x</td>"
       "<td>y</td></tr><tr><td>z</td></tr></table>", "a", {0, 0, 22, 46}},
      {"<style>td { border: 1px solid; padding: 0 }</style><table id=a style='border-collapse:collapse; border: 1px solid'>"
       "<tr><td>x</td><td>y</td></tr></table>", "a", {0, 0, 19, 22}},
      {"<style>td { border: 1px solid; padding: 0 }</style><table style='border-collapse:collapse; border: 1px solid'>"
       "<tr><td>x</td><td id=a>y</td></tr></table>", "a", {9, 0, 10, 22}},
  };
  CheckBoxes(cases, std::size(cases));
  // Content sits in the middle of a taller cell by default, at the top when asked.
  Laid page(std::string(kStandards) +
            "<table cellspacing=0 cellpadding=0><tr><td>mid</td><td valign=top>top</td>"
            "<td style='vertical-align:bottom'>bot</td><td style='height:60px'></td></tr></table>");
  EXPECT_EQ(page.TextRect("mid").y, 20);
  EXPECT_EQ(page.TextRect("top").y, 0);
  EXPECT_EQ(page.TextRect("bot").y, 40);
  // A table taller than its rows: they share the room, their content in the middle.
  Laid tall(std::string(kStandards) +
            "<table cellspacing=0 cellpadding=0 style='height:100px'><tr><td id=a>x</td></tr>"
            "<tr><td id=b style='height:40px'>y</td></tr></table>");
  EXPECT_EQ(tall.Box("a"), (Rect{0, 0, 8, 33}));
  EXPECT_EQ(tall.Box("b"), (Rect{0, 33, 8, 67}));
  EXPECT_EQ(tall.TextRect("x").y, 6);
  EXPECT_EQ(tall.TextRect("y").y, 56);
}

// Quirks mode: a line of images alone has no room for descenders, UA
// margins at the top of a cell are dropped.
TEST(BoxLayout, QuirksModeLayout) {
  const char* html =
      "<body style='margin:0'><table cellspacing=0 cellpadding=0><tr><td id=a><img width=20 height=20></td></tr>"
      "<tr><td id=b><p>x</p></td></tr></table>";
  Laid quirks(html);
  EXPECT_EQ(quirks.Box("a").height, 20);
  EXPECT_EQ(quirks.Box("b").height, 20);
  Laid standards(std::string("<!DOCTYPE html>") + html);
  EXPECT_EQ(standards.Box("a").height, 28);  // the strut's descent below the image
  EXPECT_EQ(standards.Box("b").height, 52);
  // Limited quirks (an XHTML transitional doctype): the image's line only.
  Laid limited(std::string("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                           "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">") + html);
  EXPECT_EQ(limited.Box("a").height, 20);
  EXPECT_EQ(limited.Box("b").height, 52);
  // A percentage height inside boxes of auto height: of the viewport, less
  // body's margins, in quirks mode only.
  const char* percent = "<body><div><div id=d style='height:50%'>x</div></div><table id=t height='100%'><tr><td>x";
  Laid quirksPage(percent, 400, 300);
  EXPECT_EQ(quirksPage.Box("d").height, 142);
  EXPECT_EQ(quirksPage.Box("t").height, 284);
  Laid standardsPage(std::string("<!DOCTYPE html>") + percent, 400, 300);
  EXPECT_EQ(standardsPage.Box("d").height, 20);
}

// A box that clips and asks for an ellipsis ends each line that does not
// fit in "…" (8px here), drawn in place of what it covers; the text itself
// stays whole.
TEST(BoxLayout, TextOverflowEllipsis) {
  struct Case {
    const char* text;
    const char* drawn;
  };
  const Case cases[] = {
      {"abcdefghijklmnop", "abcdefghijk\u2026"},  // 100px: 11 characters and the ellipsis
      {"aaaa bbbb cccc dddd", "aaaa bbbb c\u2026"},  // crossing between words
      {"aaaa bbbbbb", "aaaa bbbbbb"},             // fits: no ellipsis
      {"\u7269\u7406\u7269\u7406\u7269\u7406\u7269", "\u7269\u7406\u7269\u7406\u7269\u2026"},  // 16px each
  };
  for (const Case& c : cases) {
    Laid page(std::string(kStandards) +
              "<div style='width:100px;white-space:nowrap;overflow:hidden;text-overflow:ellipsis'>" + c.text +
              "</div>");
    DisplayList list = BuildDisplayList(page.layout, PaintState{}, page.measurer);
    std::string drawn;
    for (const auto& item : list.items)
      if (item.kind == DisplayItem::Kind::Text && item.rect.x < 100) drawn += item.text;
    EXPECT_EQ(drawn, c.drawn) << c.text;
    std::string kept, whole = c.text;
    for (const auto& fragment : page.layout.fragments) kept += fragment.text;
    std::erase(kept, ' ');
    std::erase(whole, ' ');
    EXPECT_EQ(kept, whole);
  }
}

TEST(BoxLayout, DisplayListOfBordersBulletsAndClips) {
  Laid page(std::string(kStandards) +
            "<div style='border:2px dashed red;border-left:3px dotted blue;height:10px'></div><hr>"
            "<ul><li>x</ul><div style='overflow:hidden;height:20px'>aaaa<br>bbbb</div>");
  DisplayList list = BuildDisplayList(page.layout, PaintState{}, page.measurer);
  std::vector<std::tuple<int, BorderStyle, int>> edges;
  bool sawBullet = false, sawClipped = false, sawHidden = false;
  std::vector<Color> ruleColors;
  for (const auto& item : list.items) {
    if (item.kind == DisplayItem::Kind::Border && item.rect.y < 14)
      edges.push_back({item.side, item.borderStyle, item.lineWidth});
    if (item.kind == DisplayItem::Kind::Border && item.rect.y >= 14 && item.rect.y < 40 && item.side % 2 == 0)
      ruleColors.push_back(item.color);
    if (item.kind == DisplayItem::Kind::Bullet) sawBullet = item.bullet == ListStyle::Disc;
    if (item.kind == DisplayItem::Kind::Text && item.text == "aaaa") sawClipped = item.hasClip;
    if (item.kind == DisplayItem::Kind::Text && item.text == "bbbb") sawHidden = true;  // below the clip
  }
  EXPECT_EQ(edges, (std::vector<std::tuple<int, BorderStyle, int>>{{0, BorderStyle::Dashed, 2},
                                                                   {1, BorderStyle::Dashed, 2},
                                                                   {2, BorderStyle::Dashed, 2},
                                                                   {3, BorderStyle::Dotted, 3}}));
  EXPECT_EQ(ruleColors, (std::vector<Color>{{154, 154, 154, 255}, {238, 238, 238, 255}}));
  EXPECT_TRUE(sawBullet);
  EXPECT_TRUE(sawClipped);
  EXPECT_FALSE(sawHidden);
}

// Generated content and opacity.
TEST(BoxLayout, GeneratedContentAndOpacity) {
  Laid page(std::string(kStandards) +
            "<style>q::before { content: '\"' } q::after { content: '\"' } .n::before { content: attr(data-n) '. ' }"
            "</style><q>hi</q><p class=n data-n=3 style='margin:0'>x</p><div style='opacity:0.5;color:#000'>faint</div>");
  EXPECT_EQ(page.TextRect("\"hi\"").width, 32);
  EXPECT_NE(page.Text("3. x"), nullptr);
  EXPECT_EQ(page.Text("faint")->color.a, 128);
}

}  // namespace
}  // namespace standin

namespace standin {
namespace {

// An inline element's margin, border and padding take room on its line;
// its padding shows its background, reaching above and below its text too.
TEST(BoxLayout, InlineBoxesTakeTheirPaddingAndMargins) {
  Laid page(std::string(kStandards) +
            "ab<span id=s style='padding:3px 10px;margin:0 5px;background:#ffcc00'>cd</span>ef");
  EXPECT_EQ(page.TextRect("cd").x, 16 + 5 + 10);
  EXPECT_EQ(page.TextRect("ef").x, 31 + 16 + 10 + 5);
  EXPECT_EQ(page.Text("cd")->backgroundAbove, 3);
  EXPECT_EQ(page.Text("cd")->backgroundBelow, 3);
  std::vector<Rect> edges;
  for (const auto& block : page.layout.blocks)
    if (block.node == page.ById("s")) edges.push_back(block.rect);
  EXPECT_EQ(edges, (std::vector<Rect>{{21, -3, 10, 26}, {47, -3, 10, 26}}));
  // An inline-block's width counts an inline's edges once each.
  Laid fitted(std::string(kStandards) +
              "<div style='float:left'>x<span style='padding:0 4px'>yy</span></div>");
  EXPECT_EQ(fitted.layout.blocks.back().rect.width, 8 + 4 + 16 + 4);
}


// An inline element's background lies behind all its text on every line it
// takes, from its first character's left to its last one's right (and its
// padding and border beyond), whatever the text: Latin, Chinese, both, fonts
// changing inside it, the line starting with it or breaking inside it. Its
// border goes round it on each line, over the background, its left side
// where it starts and its right one where it ends.
TEST(BoxLayout, AnInlineBoxsBackgroundAndBorderGoRoundAllItsText) {
  struct Case {
    const char* html;  // the span's text is red, the rest black; its border blue
    int lines;         // lines the span's text takes
    int padX, padY;    // the span's padding and border
    int border = 0;    // of which border
  };
  const Case cases[] = {
      {"<p><span style='background:#cfc;color:red'>Latin words</span></p>", 1, 0, 0},
      {"<p><span style='background:#cfc;color:red'>行星</span></p>", 1, 0, 0},
      {"<p><span style='background:#cfc;color:red'>行星、。：行星</span></p>", 1, 0, 0},
      {"<p><span style='background:#cfc;color:red'>a行星</span>x</p>", 1, 0, 0},
      {"<p><span style='background:#cfc;color:red'>行星</span>x</p>", 1, 0, 0},
      {"<p><span style='background:#cfc;color:red'>ab<span style='font:12px monospace'>行星</span>cd</span></p>", 1, 0,
       0},
      {"<div style='width:40px'>abc <span style='background:#cfc;color:red'>行星</span></div>", 1, 0, 0},
      {"<div style='width:48px'><span style='background:#cfc;color:red'>行星行星行星</span></div>", 2, 0, 0},
      {"<div style='width:80px'>ab <span style='background:#cfc;color:red'>Latin words</span></div>", 2, 0, 0},
      {"<p>a <span style='background:#cfc;color:red;padding:2px 4px'>行星</span> b</p>", 1, 4, 2},
      {"<div style='width:60px'><span style='background:#cfc;color:red;padding:2px 4px'>行星行星</span></div>", 2, 4, 2},
      {"<p>a <span style='background:#cfc;color:red;padding:0 4px;border:1px solid blue'>行星</span> b</p>", 1, 5, 1, 1},
      {"<div style='width:70px;padding-top:4px'>ab <span style='background:#cfc;color:red;border:2px solid blue'>行星行星</span></div>",
       2, 2, 2, 2},
      {"<p><span style='background:#cfc;color:red;border:1px solid blue'>ab<span style='font:12px monospace'>行星</span></span></p>",
       1, 1, 1, 1},
  };
  const Color green{204, 255, 204, 255}, red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  for (const Case& c : cases) {
    Laid page(std::string(kStandards) + c.html, 200);
    DisplayList list = BuildDisplayList(page.layout, PaintState{}, page.measurer);
    // The span's text by lines (pieces on a baseline), and the fills of its background.
    std::vector<std::vector<const DisplayItem*>> lines;
    std::vector<const DisplayItem*> fills;
    for (const DisplayItem& item : list.items) {
      if (item.kind == DisplayItem::Kind::FillRect && item.color == green) fills.push_back(&item);
      if (item.kind != DisplayItem::Kind::Text || item.color != red) continue;
      if (lines.empty() || lines.back().back()->baseline != item.baseline) lines.emplace_back();
      lines.back().push_back(&item);
    }
    ASSERT_EQ(int(lines.size()), c.lines) << c.html;
    for (size_t i = 0; i < lines.size(); ++i) {
      // Every column of every piece has the background from above to below it, padding and all.
      for (const DisplayItem* text : lines[i]) {
        int bare = 0;
        for (int x = text->rect.x; x < text->rect.Right(); ++x)
          bare += std::none_of(fills.begin(), fills.end(), [&](const DisplayItem* fill) {
            return fill->rect.x <= x && x < fill->rect.Right() && fill->rect.y <= text->rect.y - c.padY &&
                   fill->rect.Bottom() >= text->rect.Bottom() + c.padY;
          });
        EXPECT_EQ(bare, 0) << c.html << " line " << i << " at " << text->rect.x;
      }
      // The line's fills reach from the first piece (and the start's padding) to the last (and the end's), no further.
      const int left = lines[i].front()->rect.x - (i == 0 ? c.padX : 0);
      const int right = lines[i].back()->rect.Right() + (i + 1 == lines.size() ? c.padX : 0);
      int reachLeft = INT32_MAX, reachRight = INT32_MIN;
      for (const DisplayItem* fill : fills)
        if (fill->rect.y <= lines[i].front()->baseline && lines[i].front()->baseline < fill->rect.Bottom()) {
          reachLeft = std::min(reachLeft, fill->rect.x);
          reachRight = std::max(reachRight, fill->rect.Right());
        }
      EXPECT_EQ(reachLeft, left) << c.html << " line " << i;
      EXPECT_EQ(reachRight, right) << c.html << " line " << i;
      if (c.border == 0) continue;
      // The border's sides on this line, and no background of the line painted over them.
      std::string sides;
      for (size_t k = 0; k < list.items.size(); ++k) {
        const DisplayItem& edge = list.items[k];
        if (edge.kind != DisplayItem::Kind::Border || edge.color != blue) continue;
        // A side crosses the line's baseline; the top and bottom ones run along the line, beyond its padding.
        const Rect& cell = lines[i].front()->rect;
        const bool crosses = edge.rect.y <= lines[i].front()->baseline && lines[i].front()->baseline < edge.rect.Bottom();
        const bool along = edge.rect.x == left && edge.rect.width == right - left &&
                           (edge.side == 0   ? edge.rect.Bottom() == cell.y - (c.padY - c.border)
                            : edge.side == 2 ? edge.rect.y == cell.Bottom() + (c.padY - c.border)
                                             : false);
        if (!crosses && !along) continue;
        sides += "trbl"[edge.side];
        for (size_t later = k + 1; later < list.items.size(); ++later)
          EXPECT_FALSE(list.items[later].kind == DisplayItem::Kind::FillRect && list.items[later].rect.Intersects(edge.rect) &&
                       list.items[later].rect.y <= lines[i].front()->baseline &&
                       lines[i].front()->baseline < list.items[later].rect.Bottom())
              << c.html << " side " << edge.side;
      }
      std::sort(sides.begin(), sides.end());
      const std::string want = lines.size() == 1 ? "blrt" : i == 0 ? "blt" : "brt";
      EXPECT_EQ(sides, want) << c.html << " line " << i;
    }
  }
  // Painting only the padding above the text, where it lies in another band
  // of the page than the text, still paints the background there.
  Laid banded(std::string(kStandards) + "<div style='height:" + std::to_string(LayoutResult::kBandHeight) +
                  "px'></div><span style='background:#cfc;padding:8px 0'>x</span>",
              200, 600);
  const Rect above{0, LayoutResult::kBandHeight - 8, 200, 8};
  DisplayList part = BuildViewportDisplayList(banded.layout, PaintState{}, banded.measurer, 0, &above);
  EXPECT_TRUE(std::any_of(part.items.begin(), part.items.end(), [&](const DisplayItem& item) {
    return item.kind == DisplayItem::Kind::FillRect && item.color == green && item.rect.Intersects(above);
  }));
}
TEST(BoxLayout, RoundedCorners) {
  Laid page(std::string(kStandards) +
            "<div style='background:#cde;border-radius:10px;height:40px'></div>"
            "<div style='border:2px solid #369;border-radius:8px;height:30px'></div>"
            "<div style='border:2px solid #369;border-left-color:red;border-radius:8px;height:30px'></div>"
            "<div style='background:#cde;border-radius:50%;width:40px;height:60px'></div>"
            "<div style='background:#cde;border-radius:10%;width:40px;height:60px'></div>");
  DisplayList list = BuildDisplayList(page.layout, PaintState{}, page.measurer);
  std::vector<int> fillRadii, ringRadii;
  int straightEdges = 0;
  for (const auto& item : list.items) {
    if (item.kind == DisplayItem::Kind::FillRect && item.radius) fillRadii.push_back(item.radius);
    if (item.kind == DisplayItem::Kind::Border && item.side == 4) ringRadii.push_back(item.radius);
    if (item.kind == DisplayItem::Kind::Border && item.side < 4) ++straightEdges;
  }
  EXPECT_EQ(fillRadii, (std::vector<int>{10, 20, 4}));  // percentages of the smaller side
  EXPECT_EQ(ringRadii, (std::vector<int>{8}));
  EXPECT_EQ(straightEdges, 4);  // sides that differ are drawn straight
}

}  // namespace
}  // namespace standin
