// Flex layout: items' border boxes in a 400px-wide body (margin 0, standards
// mode), as headless chromium lays the same fixtures out. The fixtures are
// made of boxes of fixed sizes, so no font is measured.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>

#include "html_parser.h"
#include "layout.h"
#include "style.h"

namespace standin {
namespace {

// The boxes are matched by element id, so a fixture can hold helper elements that go unchecked.
// The initializer_list does not own its pairs: their array lives as long as the local cases array,
// so a FlexCase must not be copied out to outlive it.
struct FlexCase {
  const char* html;  // after the doctype and body
  // Each Rect reads x, y, width, height, measured from the body's top left corner.
  std::initializer_list<std::pair<const char*, Rect>> boxes;  // by id
};

// Takes the first block laid out for the node, so a duplicate box would go unnoticed here; the
// test that guards against copies counts the blocks itself.
Rect BoxOf(const LayoutResult& layout, const Node* node) {
  for (const auto& block : layout.blocks)
    if (block.node == node) return block.rect;
  // A node without a block gives a rectangle no fixture expects, so a missing box fails the
  // comparison instead of passing as an empty one at the origin.
  return Rect{-1, -1, -1, -1};
}

// N is deduced from the array, so a case added to a table runs without a count to update.
template <size_t N>
void Check(const FlexCase (&cases)[N]) {
  for (const FlexCase& c : cases) {
    // The doctype keeps the page in standards mode and the zero margin puts the container at 0,0.
    // The document must outlive the layout, whose blocks are looked up by pointers to its nodes.
    auto doc = ParseHtml(std::string("<!DOCTYPE html><body style='margin:0'>") + c.html);
    StyleMap styles = ComputeStyles(*doc);
    FixedWidthMeasurer measurer;
    LayoutResult layout = Layout(*doc, styles, 400, measurer);
    // EXPECT_EQ lets the remaining boxes and cases run after a mismatch, and the message tells
    // which id of which fixture failed.
    for (const auto& [id, box] : c.boxes) EXPECT_EQ(BoxOf(layout, FindElementById(*doc, id)), box) << id << " in " << c.html;
  }
}

TEST(FlexLayout, RowItemsGrowAndShrinkWithinTheirLimits) {
  // Growth shares what the bases leave: with bases 100 and 0, the 300 left splits 1:3 into 75 and
  // 225, giving 175 and 225. Shrinking is weighted by base size: 100 too much over 200*1 and 200*3
  // takes 25 and 75. An automatic minimum width holds items at their 80px content though they
  // overflow the 100px container; min-width:0 lets them reach 50. An item stopped at its maximum
  // hands the rest to its sibling, 100 and 300 instead of 200 each. The maximum is for the content
  // box, so padding of 20 makes that item 120.
  const FlexCase cases[] = {
      {"<div style='display:flex'><div id=a style='width:50px;height:20px;'></div><div id=b style='flex:1;height:10px'></div><div id=c style='width:30px;height:30px;'></div></div>",
       {{"a", {0, 0, 50, 20}}, {"b", {50, 0, 320, 10}}, {"c", {370, 0, 30, 30}}}},
      {"<div style='display:flex'><div id=a style='flex:1 1 100px;height:10px'></div><div id=b style='flex:3 1 0;height:10px'></div></div>",
       {{"a", {0, 0, 175, 10}}, {"b", {175, 0, 225, 10}}}},
      {"<div style='display:flex;width:300px'><div id=a style='width:200px;height:10px'></div><div id=b style='width:200px;flex-shrink:3;height:10px'></div></div>",
       {{"a", {0, 0, 175, 10}}, {"b", {175, 0, 125, 10}}}},
      {"<div style='display:flex;width:200px'><div id=a style='flex:0 1 300px;min-width:150px;height:10px'></div><div id=b style='flex:0 1 100px;height:10px'></div></div>",
       {{"a", {0, 0, 150, 10}}, {"b", {150, 0, 50, 10}}}},
      {"<div style='display:flex;width:100px'><div id=a style=''><i style='display:block;width:80px;height:10px'></i></div><div id=b style=''><i style='display:block;width:80px;height:10px'></i></div></div>",
       {{"a", {0, 0, 80, 10}}, {"b", {80, 0, 80, 10}}}},
      {"<div style='display:flex;width:100px'><div id=a style='min-width:0'><i style='display:block;width:80px;height:10px'></i></div><div id=b style='min-width:0'><i style='display:block;width:80px;height:10px'></i></div></div>",
       {{"a", {0, 0, 50, 10}}, {"b", {50, 0, 50, 10}}}},
      {"<div style='display:flex'><div id=a style='flex:1;max-width:100px;height:10px'></div><div id=b style='flex:1;height:10px'></div></div>",
       {{"a", {0, 0, 100, 10}}, {"b", {100, 0, 300, 10}}}},
      {"<div style='display:flex'><div id=a style='flex:1;max-width:100px;padding:0 10px;height:10px'></div><div id=b style='flex:1;height:10px'></div></div>",
       {{"a", {0, 0, 120, 10}}, {"b", {120, 0, 280, 10}}}},
  };
  Check(cases);
}

TEST(FlexLayout, JustifyContentSharesTheFreeSpace) {
  // Two 50px items leave 300 free: flex-end puts it all before them, center puts half, 150. With
  // three items space-between splits 250 into two gaps of 125, so b starts at 175. space-around
  // gives each item 150, half on either side, hence 75 and 275; space-evenly makes three equal
  // gaps of 100, hence 100 and 250. In the last case the two empty generated items have no width
  // but still count, so 300 is split into three gaps and a starts at 100, not 0.
  const FlexCase cases[] = {
      {"<div style='display:flex;justify-content:flex-end'><div id=a style='width:50px;height:10px;'></div><div id=b style='width:50px;height:10px;'></div></div>",
       {{"a", {300, 0, 50, 10}}, {"b", {350, 0, 50, 10}}}},
      {"<div style='display:flex;justify-content:center'><div id=a style='width:50px;height:10px;'></div><div id=b style='width:50px;height:10px;'></div></div>",
       {{"a", {150, 0, 50, 10}}, {"b", {200, 0, 50, 10}}}},
      {"<div style='display:flex;justify-content:space-between'><div id=a style='width:50px;height:10px;'></div><div id=b style='width:50px;height:10px;'></div><div id=c style='width:50px;height:10px;'></div></div>",
       {{"a", {0, 0, 50, 10}}, {"b", {175, 0, 50, 10}}, {"c", {350, 0, 50, 10}}}},
      {"<div style='display:flex;justify-content:space-around'><div id=a style='width:50px;height:10px;'></div><div id=b style='width:50px;height:10px;'></div></div>",
       {{"a", {75, 0, 50, 10}}, {"b", {275, 0, 50, 10}}}},
      {"<div style='display:flex;justify-content:space-evenly'><div id=a style='width:50px;height:10px;'></div><div id=b style='width:50px;height:10px;'></div></div>",
       {{"a", {100, 0, 50, 10}}, {"b", {250, 0, 50, 10}}}},
      // ::before and ::after are items too.
      {"<style>#c::before,#c::after{content:'';display:table}</style><div id=c style='display:flex;justify-content:space-between'><div id=a style='width:50px;height:10px'></div><div id=b style='width:50px;height:10px'></div></div>",
       {{"a", {100, 0, 50, 10}}, {"b", {250, 0, 50, 10}}}},
  };
  Check(cases);
}

TEST(FlexLayout, AlignItemsAndAlignSelf) {
  // In the 60px container the item without a height stretches to 60, while the 20px ones sit at 0,
  // 40 and 20 for start, end and center. Without a set height the line is as tall as its tallest
  // item: 40, so a 10px item is centered at (40-10)/2 = 15. Stretching sets the border box, so b
  // is 40 tall with its padding included, and max-height still caps c at 30.
  const FlexCase cases[] = {
      {"<div style='display:flex;height:60px'><div id=a style=''><i style='display:block;width:50px;height:10px'></i></div><div id=b style='align-self:flex-start'><i style='display:block;width:50px;height:20px'></i></div><div id=c style='align-self:flex-end'><i style='display:block;width:50px;height:20px'></i></div><div id=d style='align-self:center'><i style='display:block;width:50px;height:20px'></i></div></div>",
       {{"a", {0, 0, 50, 60}}, {"b", {50, 0, 50, 20}}, {"c", {100, 40, 50, 20}}, {"d", {150, 20, 50, 20}}}},
      {"<div style='display:flex;align-items:center'><div id=a style='width:50px;height:40px;'></div><div id=b style='width:50px;height:10px;'></div><div id=c style=''><i style='display:block;width:50px;height:20px'></i></div></div>",
       {{"a", {0, 0, 50, 40}}, {"b", {50, 15, 50, 10}}, {"c", {100, 10, 50, 20}}}},
      {"<div style='display:flex'><div id=a style='width:50px;height:40px;'></div><div id=b style='padding:5px'><i style='display:block;width:50px;height:10px'></i></div><div id=c style='max-height:30px'><i style='display:block;width:50px;height:10px'></i></div></div>",
       {{"a", {0, 0, 50, 40}}, {"b", {50, 0, 60, 40}}, {"c", {110, 0, 50, 30}}}},
  };
  Check(cases);
}

TEST(FlexLayout, WrappedLinesWithGaps) {
  // Gaps count when lines are broken: 100+20+100 = 220 fits in 300, but a third item would need
  // 340 and wraps. The second line starts at 40, the first line's tallest item (30) plus the row
  // gap (10). Growth is worked out line by line: in the second fixture a and b share 250-210 = 40
  // and become 120 each, while c, alone on its line, takes the full 250.
  const FlexCase cases[] = {
      {"<div style='display:flex;flex-wrap:wrap;gap:10px 20px;width:300px'><div id=a style='width:100px;height:20px;'></div><div id=b style='width:100px;height:30px;'></div><div id=c style='width:100px;height:20px;'></div><div id=d style='width:100px;height:20px;'></div></div>",
       {{"a", {0, 0, 100, 20}}, {"b", {120, 0, 100, 30}}, {"c", {0, 40, 100, 20}}, {"d", {120, 40, 100, 20}}}},
      {"<div style='display:flex;flex-wrap:wrap;column-gap:10px;width:250px'><div id=a style='flex:1 0 100px;height:20px'></div><div id=b style='flex:1 0 100px;height:20px'></div><div id=c style='flex:1 0 100px;height:20px'></div></div>",
       {{"a", {0, 0, 120, 20}}, {"b", {130, 0, 120, 20}}, {"c", {0, 20, 250, 20}}}},
  };
  Check(cases);
}

TEST(FlexLayout, Columns) {
  // Here the main axis is vertical, so stretching widens b to 400, while a centered item shrinks
  // to its content and lands at (400-50)/2 = 175. In the 200px column b grows to 200-20-30-10 =
  // 140, the margin of c being taken off first, and c starts at 20+140+10 = 170. In the last
  // fixture a stops at 30 plus 10 of padding, 40 in all, which leaves 60 for b.
  const FlexCase cases[] = {
      {"<div style='display:flex;flex-direction:column'><div id=a style='width:50px;height:20px;'></div><div id=b style=''><i style='display:block;width:50px;height:10px'></i></div><div id=c style='align-self:center'><i style='display:block;width:50px;height:10px'></i></div></div>",
       {{"a", {0, 0, 50, 20}}, {"b", {0, 20, 400, 10}}, {"c", {175, 30, 50, 10}}}},
      {"<div style='display:flex;flex-direction:column;height:200px'><div id=a style='width:50px;height:20px;'></div><div id=b style='flex:1'></div><div id=c style='width:50px;height:30px;margin-top:10px'></div></div>",
       {{"a", {0, 0, 50, 20}}, {"b", {0, 20, 400, 140}}, {"c", {0, 170, 50, 30}}}},
      {"<div style='display:flex;flex-direction:column;align-items:flex-end;gap:5px'><div id=a style='width:50px;height:20px;'></div><div id=b style='width:80px;height:20px;'></div></div>",
       {{"a", {350, 0, 50, 20}}, {"b", {320, 25, 80, 20}}}},
      {"<div style='display:flex;flex-direction:column;height:100px'><div id=a style='flex:1;max-height:30px;padding:5px'></div><div id=b style='flex:1'></div></div>",
       {{"a", {0, 0, 400, 40}}, {"b", {0, 40, 400, 60}}}},
  };
  Check(cases);
}

TEST(FlexLayout, ReverseOrderAndAutoMargins) {
  // Reversing a row packs from the right edge, but margin-left stays on the left side of b, so b
  // ends where a begins: 350-60 = 290. Items are sorted by order, -1, 0, 2, giving c, b, a. An
  // auto margin absorbs the free space before any alignment: 400-150 = 250 goes to the left of b,
  // which starts at 300. Auto margins on four sides center the item both ways, at (400-50)/2 = 175
  // and (100-20)/2 = 40. A reversed column of automatic height puts the last item at the top.
  const FlexCase cases[] = {
      {"<div style='display:flex;flex-direction:row-reverse'><div id=a style='width:50px;height:10px;'></div><div id=b style='width:60px;height:10px;margin-left:5px'></div></div>",
       {{"a", {350, 0, 50, 10}}, {"b", {290, 0, 60, 10}}}},
      {"<div style='display:flex'><div id=a style='width:50px;height:10px;order:2'></div><div id=b style='width:50px;height:10px;'></div><div id=c style='width:50px;height:10px;order:-1'></div></div>",
       {{"a", {100, 0, 50, 10}}, {"b", {50, 0, 50, 10}}, {"c", {0, 0, 50, 10}}}},
      {"<div style='display:flex'><div id=a style='width:50px;height:10px;'></div><div id=b style='width:50px;height:10px;margin-left:auto'></div><div id=c style='width:50px;height:10px;'></div></div>",
       {{"a", {0, 0, 50, 10}}, {"b", {300, 0, 50, 10}}, {"c", {350, 0, 50, 10}}}},
      {"<div style='display:flex;height:100px'><div id=a style='width:50px;height:20px;margin:auto'></div></div>",
       {{"a", {175, 40, 50, 20}}}},
      {"<div style='display:flex;flex-direction:column-reverse'><div id=a style='height:20px'></div><div id=b style='height:30px;width:40px'></div></div>",
       {{"a", {0, 30, 400, 20}}, {"b", {0, 0, 40, 30}}}},
  };
  Check(cases);
}

TEST(FlexLayout, NestedAndInlineFlexContainers) {
  // In the header, 380 is left inside the padding; the nav needs 40+8+40 = 88, so s gets
  // 380-60-88-40 = 192 and the nav starts at 90+192+20 = 302. Centered in the 30px line, the nav
  // lies at 10+(30-16)/2 = 17. A nested container stretched to 60 passes that height on to its own
  // items, and a percentage height resolves against it as well: 50% gives 30. A width of 25% is
  // taken from the container's 400, before margins, and with border-box sizing the padding and
  // borders are part of the 270 that a receives.
  const FlexCase cases[] = {
      {"<div id=h style='display:flex;align-items:center;padding:10px'><div id=logo style='width:60px;height:30px;'></div><div id=s style='flex:1;margin:0 20px;height:20px'></div><nav id=n style='display:flex;gap:8px'><div id=l1 style='width:40px;height:16px;'></div><div id=l2 style='width:40px;height:16px;'></div></nav></div>",
       {{"h", {0, 0, 400, 50}}, {"logo", {10, 10, 60, 30}}, {"s", {90, 15, 192, 20}}, {"n", {302, 17, 88, 16}}, {"l1", {302, 17, 40, 16}}, {"l2", {350, 17, 40, 16}}}},
      {"<div style='display:flex'><div id=a style='width:50px;height:60px;'></div><div id=b style='display:flex'><div id=c style=''><i style='display:block;width:30px;height:10px'></i></div></div></div>",
       {{"a", {0, 0, 50, 60}}, {"b", {50, 0, 30, 60}}, {"c", {50, 0, 30, 60}}}},
      {"<span id=x style='display:inline-flex;gap:4px'><div id=a style='width:20px;height:10px;'></div><div id=b style='width:30px;height:10px;'></div></span>",
       // its bottom on the line's baseline: 12px down here (chromium's font: 14)
       {{"x", {0, 2, 54, 10}}, {"a", {0, 2, 20, 10}}, {"b", {24, 2, 30, 10}}}},
      {"<div style='display:flex'><div id=a style='width:25%;height:10px;margin:10px'></div><div id=b style='flex:1;height:10px;margin:5px'></div></div>",
       {{"a", {10, 10, 100, 10}}, {"b", {125, 5, 270, 10}}}},
      {"<div id=c style='display:flex;padding:10px;border:5px solid'><div id=a style='flex:1;padding:0 10px;border:2px solid;box-sizing:border-box;height:20px'></div><div id=b style='width:100px;height:10px;'></div></div>",
       {{"c", {0, 0, 400, 50}}, {"a", {15, 15, 270, 20}}, {"b", {285, 15, 100, 10}}}},
      {"<div style='display:flex'><div id=a style='width:50px;height:60px'></div><div id=b style='flex:1'><div id=c style='height:50%'></div></div></div>",
       {{"b", {50, 0, 350, 60}}, {"c", {50, 0, 350, 30}}}},
  };
  Check(cases);
}
// The flex properties as read by the cascade: the shorthands' parts, what
// an invalid value leaves, and the container's children made blocks.
TEST(FlexLayout, PropertiesAreRead) {
  // Each case has its own check of the computed style, since different declarations touch
  // different fields.
  struct Case {
    const char* style;
    std::function<bool(const ComputedStyle&)> holds;
  };
  // A container is marked by the flex flag, while display keeps just the outer kind, Block or
  // InlineBlock. A valid later display clears the flag, but an invalid declaration is dropped
  // whole, so the value before it stays: after "flex: 1 zzz" the grow factor is still 2, and after
  // "order: 1.5" the order is still -2.
  const Case cases[] = {
      {"display: flex", [](const ComputedStyle& s) { return s.flex && s.display == Display::Block; }},
      {"display: inline-flex", [](const ComputedStyle& s) { return s.flex && s.display == Display::InlineBlock; }},
      {"display: flex; display: block", [](const ComputedStyle& s) { return !s.flex; }},
      {"display: flex; display: zzz", [](const ComputedStyle& s) { return s.flex; }},
      {"flex: 1", [](const ComputedStyle& s) {
         // A basis left out of the shorthand becomes 0%, not 0px; the "flex: 1 1 0" case below
         // expects Px(0) for a written zero.
         return s.flexGrow == 1 && s.flexShrink == 1 && s.flexBasis == Length::Percent(0);
       }},
      {"flex: none", [](const ComputedStyle& s) { return s.flexGrow == 0 && s.flexShrink == 0 && s.flexBasis.IsAuto(); }},
      {"flex: auto", [](const ComputedStyle& s) { return s.flexGrow == 1 && s.flexShrink == 1 && s.flexBasis.IsAuto(); }},
      {"flex: 2 3 10px", [](const ComputedStyle& s) {
         // Of two plain numbers the first is grow and the second shrink; the next case shows that
         // the basis may also come first.
         return s.flexGrow == 2 && s.flexShrink == 3 && s.flexBasis == Length::Px(10);
       }},
      {"flex: 10px 2", [](const ComputedStyle& s) { return s.flexGrow == 2 && s.flexBasis == Length::Px(10); }},
      {"flex: 1 1 0", [](const ComputedStyle& s) { return s.flexBasis == Length::Px(0); }},
      {"flex: 2; flex: 1 zzz", [](const ComputedStyle& s) { return s.flexGrow == 2; }},
      {"flex: 2; flex: -1", [](const ComputedStyle& s) { return s.flexGrow == 2; }},
      {"flex-basis: 2em; flex-grow: 0.5", [](const ComputedStyle& s) {
         // 2em is 32px at the default font size of 16px. 0.5 has an exact float value, so
         // comparing with == holds.
         return s.flexBasis == Length::Px(32) && s.flexGrow == 0.5f;
       }},
      {"flex-flow: wrap column-reverse", [](const ComputedStyle& s) {
         // The wrap and direction parts are accepted in either order.
         return s.flexWrap && s.flexDirection == FlexDirection::ColumnReverse;
       }},
      {"justify-content: space-between; align-items: center; align-self: flex-end", [](const ComputedStyle& s) {
         return s.justifyContent == FlexAlign::SpaceBetween && s.alignItems == FlexAlign::Center &&
                s.alignSelf == FlexAlign::End;
       }},
      {"gap: 4px 1em", [](const ComputedStyle& s) { return s.rowGap == Length::Px(4) && s.columnGap == Length::Px(16); }},
      {"gap: 4px; column-gap: 2px", [](const ComputedStyle& s) { return s.rowGap == Length::Px(4) && s.columnGap == Length::Px(2); }},
      {"order: -2; order: 1.5", [](const ComputedStyle& s) { return s.order == -2; }},
  };
  for (const Case& c : cases) {
    // The declarations go inside single quotes, so a case's style must not contain one.
    auto doc = ParseHtml(std::string("<!DOCTYPE html><div id=x style='") + c.style + "'>x</div>");
    StyleMap styles = ComputeStyles(*doc);
    EXPECT_TRUE(c.holds(styles.Of(FindElementById(*doc, "x")))) << c.style;
  }
  // Children of a container become blocks: the inline span computes to Block, and the inline-flex
  // element keeps its flex flag but loses both its inline outer display and its float.
  auto doc = ParseHtml("<!DOCTYPE html><div style='display:flex'><span id=a>x</span><b id=b style='float:left;"
                       "display:inline-flex'>y</b></div>");
  StyleMap styles = ComputeStyles(*doc);
  EXPECT_EQ(styles.Of(FindElementById(*doc, "a")).display, Display::Block);
  const ComputedStyle& b = styles.Of(FindElementById(*doc, "b"));
  EXPECT_TRUE(b.display == Display::Block && b.flex && !b.IsFloating());
}

// Text directly in a container is an item of its own, as are images.
TEST(FlexLayout, TextRunsAndImagesAreItems) {
  auto doc = ParseHtml("<!DOCTYPE html><body style='margin:0'><div style='display:flex;justify-content:space-between'>"
                       "ab <i id=i style='width:19px'></i> cd ef<img id=img width=10 height=40></div>");
  StyleMap styles = ComputeStyles(*doc);
  FixedWidthMeasurer measurer;
  LayoutResult layout = Layout(*doc, styles, 400, measurer);
  // Captures layout by reference, so after layout is assigned again below, the same lambda
  // searches the new fragments. It matches by prefix, rfind at position 0, and returns the first
  // hit.
  auto text = [&](std::string_view start) {
    for (const auto& f : layout.fragments)
      if (f.kind == LayoutFragment::Kind::Text && f.text.rfind(start, 0) == 0) return f.rect;
    return Rect{-1, -1, -1, -1};
  };
  // 16 + 19 + 40 + 10 wide: 315 left over, shared by the three gaps.
  EXPECT_EQ(text("ab").x, 0);
  // The gaps are 315/3 = 105, so the item starts at 16+105 = 121.
  EXPECT_EQ(BoxOf(layout, FindElementById(*doc, "i")), (Rect{121, 0, 19, 40}));  // stretched to the line
  // 121+19+105 = 245; the image then follows at 245+40+105 = 390.
  EXPECT_EQ(text("cd").x, 245);
  const Node* img = FindElementById(*doc, "img");
  // Stays false when the image has no fragment at all, so a lost image fails too.
  bool found = false;
  for (const auto& f : layout.fragments)
    if (f.node == img && f.kind == LayoutFragment::Kind::Image) found = f.rect == Rect{390, 0, 10, 40};
  EXPECT_TRUE(found);

  // A text field grows as any item does.
  doc = ParseHtml("<!DOCTYPE html><body style='margin:0'><div style='display:flex;width:300px;gap:10px'>"
                  "<input id=a style='flex:1;min-width:0'><div id=b style='width:50px;height:20px'></div></div>");
  // Assigning doc frees the previous tree, so styles and layout must be made anew, and node
  // pointers taken from the old document, such as img, must not be used from here on.
  styles = ComputeStyles(*doc);
  layout = Layout(*doc, styles, 400, measurer);
  const Node* field = FindElementById(*doc, "a");
  Rect fieldBox{-1, -1, -1, -1};
  // The field is looked up among the control fragments rather than the blocks. Its width is
  // 300-50-10 = 240, which puts b at 250 after the gap.
  for (const auto& f : layout.fragments)
    if (f.node == field && f.kind == LayoutFragment::Kind::Control) fieldBox = f.rect;
  EXPECT_EQ(fieldBox.x, 0);
  EXPECT_EQ(fieldBox.width, 240);
  EXPECT_EQ(BoxOf(layout, FindElementById(*doc, "b")).x, 250);

  // An image of auto height is stretched to its line.
  doc = ParseHtml("<!DOCTYPE html><body style='margin:0'><div style='display:flex'>"
                  "<div style='width:50px;height:60px'></div><img id=i style='width:30px'></div>");
  styles = ComputeStyles(*doc);
  layout = Layout(*doc, styles, 400, measurer);
  const Node* image = FindElementById(*doc, "i");
  Rect imageBox{-1, -1, -1, -1};
  for (const auto& f : layout.fragments)
    if (f.node == image) imageBox = f.rect;
  // The 60px sibling sets the line's height, and the image takes it while its width stays at the
  // given 30.
  EXPECT_EQ(imageBox, (Rect{50, 0, 30, 60}));

  // A ::before with text is an item as wide as its text.
  doc = ParseHtml("<!DOCTYPE html><body style='margin:0'><style>#c::before{content:'ab cd'}</style>"
                  "<div id=c style='display:flex'><div id=b style='width:50px;height:10px'></div></div>");
  styles = ComputeStyles(*doc);
  layout = Layout(*doc, styles, 400, measurer);
  EXPECT_EQ(text("ab").x, 0);
  // The measurer gives 8px a character, so the five characters of the generated text push b to 40.
  EXPECT_EQ(BoxOf(layout, FindElementById(*doc, "b")).x, 40);
}

// An item laid out again at its line's height (a flex container stretched)
// keeps one copy of what it holds.
TEST(FlexLayout, AStretchedItemIsLaidOutOnce) {
  // The absolutely positioned child is the sensitive part: a second pass that kept the first one's
  // output would list its block twice. It is out of flow and takes no room, so i starts at 10,
  // right after the sibling.
  auto doc = ParseHtml("<!DOCTYPE html><body style='margin:0'><div style='display:flex'>"
                       "<div style='height:50px;width:10px'></div><div id=s style='display:flex'>"
                       "<b id=x style='position:absolute;width:5px;height:5px'></b><i id=i style='width:5px'></i>"
                       "</div></div>");
  StyleMap styles = ComputeStyles(*doc);
  FixedWidthMeasurer measurer;
  LayoutResult layout = Layout(*doc, styles, 400, measurer);
  const Node* absolute = FindElementById(*doc, "x");
  int copies = 0;
  // Adds 1 for each matching block; BoxOf would stop at the first and hide a duplicate.
  for (const auto& block : layout.blocks) copies += block.node == absolute;
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(BoxOf(layout, FindElementById(*doc, "i")), (Rect{10, 0, 5, 50}));  // stretched with its container
}

}  // namespace
}  // namespace standin
