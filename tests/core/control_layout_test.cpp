// Form controls as the page styles them: the box model of CSS around their
// content (size and cols in average characters), the page's border and
// background instead of their own look, their text colour and placeholders.
#include <gtest/gtest.h>

#include "dom.h"
#include "html_parser.h"
#include "layout.h"
#include "style.h"

namespace standin {
namespace {

struct ControlPage {
  std::unique_ptr<Node> doc;
  StyleMap styles;
  FixedWidthMeasurer m;
  LayoutResult layout;

  explicit ControlPage(std::string_view body) {
    doc = ParseHtml("<!doctype html><body style='margin:0'>" + std::string(body));
    styles = ComputeStyles(*doc);
    layout = Layout(*doc, styles, 600, m);
  }
  const LayoutFragment& Control(const char* id) const {
    return layout.fragments[size_t(layout.controls.at(FindElementById(*doc, id)))];
  }
  // The box drawn for a styled control (its background and borders), or null.
  const LayoutBlock* Frame(const char* id) const {
    for (const LayoutBlock& block : layout.blocks)
      if (block.node == FindElementById(*doc, id)) return &block;
    return nullptr;
  }
};

// 13px controls with the fixed-width measurer: an average character is 6 px,
// a line 16 px; unstyled, a control has a 1px frame and 2px inside it
// (a button 4 + 7 + 3 + 7).
TEST(ControlLayout, SizesFollowTheBoxModelAroundTheContent) {
  struct Case {
    const char* markup;
    int width, height;
    bool styled;
    int inset[4];  // top right bottom left
  } cases[] = {
      {"<input id=x size=10 style='padding:4px 8px; border:1px solid #1d4f91'>", 10 * 6 + 18, 16 + 10, true,
       {5, 9, 5, 9}},
      {"<button id=x style='border:0; padding:4px 14px; background-color:#f5b800'>Go</button>", 12 + 28, 16 + 8,
       true, {4, 14, 4, 14}},
      {"<input id=x style='width:100px'>", 106, 22, false, {3, 3, 3, 3}},  // content box
      {"<input id=x style='width:100px; box-sizing:border-box; padding:0 10px'>", 100, 18, false, {1, 11, 1, 11}},
      {"<button id=x style='width:100px'>x</button>", 100, 25, false, {5, 8, 4, 8}},  // buttons: border box
      {"<input id=x style='background:#eee'>", 20 * 6 + 6, 22, true, {3, 3, 3, 3}},
      // A textarea has room for a scroll bar beside its cols.
      {"<textarea id=x cols=10 rows=2 style='padding:5px; border:2px solid red'></textarea>", 60 + 16 + 14, 32 + 14,
       true, {7, 7, 7, 7}},
      {"<textarea id=x></textarea>", 120 + 16 + 6, 32 + 6, false, {3, 3, 3, 3}},
      // A select's own padding is 1px above and below, 2px at the sides.
      {"<select id=x style='border:2px solid red'><option>abc</select>", 18 + 16 + 4 + 4, 16 + 6, true,
       {3, 4, 3, 4}},
      // A select is as wide as its widest option, those in optgroups too
      // (four spaces in, as its list shows them).
      {"<select id=x><optgroup label=g><option>abcdefghij</optgroup><option>abcdefghijklmno</select>", 90 + 16 + 6,
       20, false, {2, 3, 2, 3}},
      {"<select id=x><optgroup label=g><option>abcdefghij</optgroup><option>a</select>", 60 + 24 + 16 + 6, 20, false,
       {2, 3, 2, 3}},
      // min- and max- sizes hold for controls as for other boxes.
      {"<textarea id=x style='width:100%; max-width:200px'></textarea>", 206, 38, false, {3, 3, 3, 3}},
      {"<input id=x style='width:100%; max-width:50%; box-sizing:border-box'>", 300, 22, false, {3, 3, 3, 3}},
      {"<input id=x style='min-width:300px'>", 306, 22, false, {3, 3, 3, 3}},
      {"<select id=x style='min-width:120px'><option>abc</select>", 120, 20, false, {2, 3, 2, 3}},
      {"<textarea id=x rows=5 style='max-height:40px'></textarea>", 142, 46, false, {3, 3, 3, 3}},
      {"<input id=x style='min-height:30px'>", 126, 36, false, {3, 3, 3, 3}},
      {"<input id=x style='height:30px; border:0; padding:0'>", 120, 30, true, {0, 0, 0, 0}},
      {"<input type=checkbox id=x style='border:3px solid red; padding:5px'>", 13, 13, false, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    ControlPage p(c.markup);
    const LayoutFragment& f = p.Control("x");
    EXPECT_EQ(f.rect.width, c.width);
    EXPECT_EQ(f.rect.height, c.height);
    EXPECT_EQ(f.controlStyled, c.styled);
    for (int side = 0; side < 4; ++side) EXPECT_EQ(f.controlInset[side], c.inset[side]) << side;
    if (!c.styled) EXPECT_EQ(p.Frame("x"), nullptr);  // drawn whole by the painter
  }
}

TEST(ControlLayout, StyledControlsTakeThePagesBackgroundAndBorders) {
  ControlPage p(
      "<input id=a style='border:1px solid #1d4f91; border-radius:4px'>"
      "<button id=b style='border:0; border-radius:4px; background-color:#f5b800'>Go</button>"
      "<input id=c style='background:#eee'><input id=d>");
  const LayoutBlock* a = p.Frame("a");
  const LayoutBlock* b = p.Frame("b");
  const LayoutBlock* c = p.Frame("c");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->rect, p.Control("a").rect);
  ASSERT_GE(a->borders, 0);
  const BlockBorders& aBorders = p.layout.borders[size_t(a->borders)];
  EXPECT_EQ(aBorders.width[0], 1);
  EXPECT_EQ(aBorders.color[2], (Color{0x1d, 0x4f, 0x91, 255}));
  EXPECT_EQ(aBorders.radius, 4);
  EXPECT_EQ(a->background, kControlFill);  // no background given: the field's own
  EXPECT_EQ(b->background, (Color{0xf5, 0xb8, 0, 255}));
  ASSERT_GE(b->borders, 0);  // the radius alone
  EXPECT_EQ(p.layout.borders[size_t(b->borders)].width[0], 0);
  // A background only: inside the control's own grey frame.
  EXPECT_EQ(c->background, (Color{0xee, 0xee, 0xee, 255}));
  ASSERT_GE(c->borders, 0);
  EXPECT_EQ(p.layout.borders[size_t(c->borders)].color[0], (Color{118, 118, 118, 255}));
  EXPECT_EQ(p.Frame("d"), nullptr);
}

TEST(ControlLayout, TextColourAndPlaceholders) {
  ControlPage p(
      "<input id=a style='color:#c00000' value=red>"
      "<input id=b placeholder='type&#10;here'>"
      "<input id=c placeholder=unseen value=v>"
      "<textarea id=d placeholder=notes></textarea>"
      "<button id=e style='color:#0000c0'>Go</button>"
      "<div style='color:#00c000'><input id=f value=black></div>");
  auto draw = [&](const PaintState& state) {
    std::vector<std::pair<std::string, Color>> texts;
    DisplayList list = BuildDisplayList(p.layout, state, p.m);
    for (const DisplayItem& item : list.items)
      if (item.kind == DisplayItem::Kind::Text) texts.emplace_back(std::string(item.text), item.color);
    return texts;
  };
  const Color grey{117, 117, 117, 255};
  const std::vector<std::pair<std::string, Color>> expected = {
      {"red", Color{0xc0, 0, 0, 255}}, {"typehere", grey}, {"v", Color{0, 0, 0, 255}},
      {"notes", grey}, {"Go", Color{0, 0, 0xc0, 255}},       {"black", Color{0, 0, 0, 255}}};
  EXPECT_EQ(draw(PaintState{}), expected);
  // Focused and still empty, a field keeps showing its placeholder.
  PaintState focused;
  focused.focused = FindElementById(*p.doc, "b");
  EXPECT_EQ(draw(focused), expected);
}

// Where the text of a padded field goes: the caret and the text start at
// its content box.
TEST(ControlLayout, TextSitsInThePaddedContentBox) {
  ControlPage p("<input id=a value=abc style='padding:4px 10px; border:2px solid red'>");
  const LayoutFragment& f = p.Control("a");
  DisplayList list = BuildDisplayList(p.layout, PaintState{}, p.m);
  bool drawn = false;
  for (const DisplayItem& item : list.items)
    if (item.kind == DisplayItem::Kind::Text && item.text == "abc") {
      drawn = true;
      EXPECT_EQ(item.rect.x, f.rect.x + 12);
      EXPECT_EQ(item.baseline, f.rect.y + 6 + 9);
      EXPECT_EQ(item.clip, f.ControlContent());
    }
  EXPECT_TRUE(drawn);
  EXPECT_EQ(f.baseline, f.rect.y + 6 + 9);  // on the line's baseline
}

// Textareas are in the monospace face unless the page names another; the
// other controls in the sans-serif one.
TEST(ControlLayout, TextareasAreMonospace) {
  ControlPage p(
      "<textarea id=a></textarea><textarea id=b style='font-family:serif'></textarea>"
      "<input id=c><select id=d><option>x</select>");
  EXPECT_EQ(FontFamilyList(p.Control("a").font.family), "monospace");
  EXPECT_EQ(FontFamilyList(p.Control("b").font.family), "serif");
  EXPECT_EQ(FontFamilyList(p.Control("c").font.family), "sans-serif");
  EXPECT_EQ(FontFamilyList(p.Control("d").font.family), "sans-serif");
}

// A select draws its drop-down arrow in the room kept for it at the right of
// its content box, in its text colour, styled or not; the label is clipped
// short of it.
TEST(ControlLayout, SelectsDrawTheirArrow) {
  ControlPage p(
      "<select id=a><option>abc</select>"
      "<select id=b style='width:40px; color:#c00000; border:1px solid red'><option>abcdefghij</select>");
  DisplayList list = BuildDisplayList(p.layout, PaintState{}, p.m);
  for (const char* id : {"a", "b"}) {
    SCOPED_TRACE(id);
    const LayoutFragment& f = p.Control(id);
    const Rect content = f.ControlContent();
    const DisplayItem* arrow = nullptr;
    const DisplayItem* label = nullptr;
    for (const DisplayItem& item : list.items) {
      if (item.kind == DisplayItem::Kind::DropArrow && f.rect.Contains(item.rect.x, item.rect.y)) arrow = &item;
      if (item.kind == DisplayItem::Kind::Text && f.rect.Contains(item.rect.x, item.rect.y)) label = &item;
    }
    ASSERT_TRUE(arrow && label);
    EXPECT_EQ(arrow->rect, (Rect{content.Right() - kSelectArrowRoom, content.y, kSelectArrowRoom, content.height}));
    EXPECT_EQ(arrow->color, f.color);
    EXPECT_EQ(label->clip.Right(), content.Right() - kSelectArrowRoom);
  }
  EXPECT_EQ(p.Control("b").color, (Color{0xc0, 0, 0, 255}));
}

}  // namespace
}  // namespace standin
