// The interaction model: hit testing, focus order, editing, forms, scrolling.
#include <gtest/gtest.h>

#include "html_parser.h"
#include "interaction.h"
#include "layout.h"
#include "style.h"

namespace standin {
namespace {

// Drives the interaction model with synthetic mouse, key and focus calls on small pages and checks
// what it reports back. A page is parsed from an HTML string, styled and laid out with a
// fixed-width measurer, so expected positions can be worked out by hand. Input then goes to the
// Interaction, which works on the address of the page's own layout. Results are read from the
// returned Events, from control values in the tree, and from the focus, caret and scroll offset
// kept between calls. Steps within a test therefore build on one another and can't be reordered
// freely.
struct Page {
  std::unique_ptr<Node> doc;
  StyleMap styles;
  FixedWidthMeasurer m;
  LayoutResult layout;
  // Must stay below m: members are initialised in declaration order, and the Interaction is
  // constructed from the measurer.
  Interaction in{m};

  explicit Page(std::string_view html, int width = 400, int height = 300) {
    doc = ParseHtml(html);
    Relayout(width, height);
  }
  // Rebuilds styles and layout from the tree as it now stands and hands the layout over again. The
  // Interaction itself is kept, so focus and scroll offset carry across; a test that changes the
  // tree's structure has to call this before it relies on positions.
  void Relayout(int width = 400, int height = 300) {
    styles = ComputeStyles(*doc);
    layout = LayoutPage(*doc, styles, width, height, m);
    in.SetLayout(&layout);
  }
  Node* ById(std::string_view id) const { return FindElementById(*doc, id); }
  // Layout coordinates are those of the document. They serve as mouse positions only while the
  // page is not scrolled, since hit testing adds the scroll offset.
  Rect Box(std::string_view id) const { return layout.BoundsOf(ById(id)); }
};

TEST(Interaction, HitTestingALinkAndClickingIt) {
  Page p("<body style='margin:0'><p style='margin:0'>text <a id=l href='/next?q=1' target=_blank>the link</a></p>"
         "<div id=d style='height:10px'>block</div></body>");
  Rect link = p.Box("l");
  EXPECT_EQ(link, (Rect{40, 0, 64, 20}));
  HitResult h = p.in.HitTest(45, 5);
  EXPECT_EQ(h.link, p.ById("l"));
  EXPECT_EQ(h.element, p.ById("l"));
  h = p.in.HitTest(5, 5);
  EXPECT_EQ(h.link, nullptr);
  EXPECT_TRUE(h.element && h.element->IsElement("p"));
  h = p.in.HitTest(300, 25);  // right of the text, inside the div's box
  EXPECT_EQ(h.element, p.ById("d"));

  Events mv = p.in.MouseMove(50, 10);
  EXPECT_TRUE(mv.cursorChanged);
  EXPECT_EQ(mv.cursor, Cursor::Hand);
  EXPECT_TRUE(mv.hoverLinkChanged);
  EXPECT_EQ(mv.hoverHref, "/next?q=1");
  // Leaving a link counts as a hover change too, reported with an empty href so that a shown
  // address can be cleared.
  mv = p.in.MouseMove(5, 10);
  EXPECT_EQ(mv.cursor, Cursor::IBeam) << "over the paragraph's text";
  EXPECT_TRUE(mv.hoverLinkChanged);
  EXPECT_EQ(mv.hoverHref, "");
  EXPECT_EQ(p.in.MouseMove(300, 25).cursor, Cursor::Arrow) << "beside the text";

  p.in.MouseDown(50, 10);
  EXPECT_EQ(p.in.Focused(), p.ById("l"));
  // Released one pixel away from the press: what counts is that both points hit the same link, not
  // that they are equal.
  Events up = p.in.MouseUp(51, 11);
  ASSERT_TRUE(up.navigate.has_value());
  EXPECT_EQ(up.navigate->href, "/next?q=1");
  EXPECT_EQ(up.navigate->target, "_blank");
  EXPECT_EQ(up.clicked, p.ById("l"));

  // Pressed on the link, released elsewhere: no navigation.
  p.in.MouseDown(50, 10);
  up = p.in.MouseUp(5, 10);
  EXPECT_FALSE(up.navigate.has_value());
}

TEST(Interaction, TabOrderWrapsBothWays) {
  Page p("<a id=a href=#>a</a> <a>no href</a> <input id=t value=tv> <input type=hidden name=h> "
         "<input id=dis disabled> <textarea id=ta>ab</textarea> <button id=b>b</button> "
         "<input id=neg tabindex=-1> <div style='display:none'><input id=gone></div>");
  // Left out are the anchor without href, the hidden and the disabled input, the one with tabindex
  // -1 and the one under display:none. The other four come in document order.
  const auto& f = p.in.Focusables();
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0], p.ById("a"));
  EXPECT_EQ(f[1], p.ById("t"));
  EXPECT_EQ(f[2], p.ById("ta"));
  EXPECT_EQ(f[3], p.ById("b"));
  // With nothing focused, Tab enters the order at its first element.
  Events e = p.in.KeyDown(Key::Tab);
  EXPECT_TRUE(e.handled);
  EXPECT_EQ(e.focused, p.ById("a"));
  e = p.in.KeyDown(Key::Tab);
  EXPECT_EQ(e.focused, p.ById("t"));
  EXPECT_EQ(e.selected, p.ById("t")) << "a text control reached with Tab has its text selected";
  // A selection is a pair of start and end offsets: {0, 2} spans the whole of "tv".
  EXPECT_EQ(p.in.ControlSelection(p.ById("t")), (std::pair<size_t, size_t>{0, 2}));
  e = p.in.KeyDown(Key::Tab);
  EXPECT_EQ(e.focused, p.ById("ta"));
  EXPECT_EQ(e.selected, nullptr) << "a textarea keeps the selection it had";
  EXPECT_EQ(p.in.ControlSelection(p.ById("ta")), (std::pair<size_t, size_t>{0, 0}));
  e = p.in.KeyDown(Key::Tab);
  EXPECT_EQ(e.focused, p.ById("b"));
  EXPECT_EQ(e.blurred, p.ById("ta"));
  EXPECT_EQ(p.in.KeyDown(Key::Tab).focused, p.ById("a"));  // wraps
  EXPECT_EQ(p.in.KeyDown(Key::Tab, true).focused, p.ById("b"));  // Shift+Tab wraps back
  EXPECT_EQ(p.in.KeyDown(Key::Tab, true).focused, p.ById("ta"));
  // Without a focus there is no place to step back from, so Shift+Tab enters at the last element.
  p.in.Blur();
  EXPECT_EQ(p.in.KeyDown(Key::Tab, true).focused, p.ById("b"));
}

// A frame's element has its place in the order (its document's elements
// go there); a frame's own order ends rather than going round.
TEST(Interaction, FramesInTheTabOrderAndAnOrderThatEnds) {
  Page p("<input id=t><iframe id=f></iframe><iframe tabindex=-1></iframe>"
         "<iframe style='display:none'></iframe><a id=a href=#>a</a>");
  EXPECT_EQ(p.in.Focusables(), (std::vector<const Node*>{p.ById("t"), p.ById("f"), p.ById("a")}));
  // The first argument asks for the backward direction, the second for wrapping at the ends.
  EXPECT_EQ(p.in.MoveFocus(false, false).focused, p.ById("t"));
  EXPECT_EQ(p.in.MoveFocus(false, false).focused, p.ById("f"));
  EXPECT_EQ(p.in.MoveFocus(true, false).focused, p.ById("t"));
  Events e = p.in.MoveFocus(true, false);
  EXPECT_EQ(e.blurred, p.ById("t"));
  EXPECT_EQ(p.in.Focused(), nullptr) << "past the first, the focus leaves the document";
  EXPECT_EQ(p.in.MoveFocus(true, false).focused, p.ById("a")) << "and comes back at its end";
  // Forward from the last element without wrapping: the focus is dropped here as well, so the next
  // backward move starts from nothing and enters at the end.
  p.in.MoveFocus(false, false);
  EXPECT_EQ(p.in.Focused(), nullptr);
  EXPECT_EQ(p.in.MoveFocus(true, true).focused, p.ById("a"));
  EXPECT_EQ(p.in.MoveFocus(false, true).focused, p.ById("t")) << "an order that goes round";
}

TEST(Interaction, EditingMultibyteTextWithTheCaret) {
  // The value is "a" and one three-byte character: 4 bytes but 2 code points, so a caret counted
  // in bytes would fail the checks below.
  Page p("<body style='margin:0'><input id=t value='a\xE4\xB8\xAD'></body>");
  Node* t = p.ById("t");
  p.in.Focus(t);
  EXPECT_EQ(p.in.Caret(), 0u);  // a control never selected in: at the start
  p.in.KeyDown(Key::End);
  EXPECT_EQ(p.in.Caret(), 2u);  // in code points
  // Two code points in three bytes, inserted at the caret, which moves from 2 to 4.
  Events e = p.in.InsertText("\xC3\xA9z");
  EXPECT_EQ(e.input, t);
  EXPECT_EQ(ControlValue(*t), "a\xE4\xB8\xAD\xC3\xA9z");
  EXPECT_EQ(p.in.Caret(), 4u);
  p.in.KeyDown(Key::Left);
  p.in.KeyDown(Key::Left);
  EXPECT_EQ(p.in.Caret(), 2u);
  e = p.in.KeyDown(Key::Backspace);  // removes the CJK character
  EXPECT_EQ(e.input, t);
  EXPECT_EQ(ControlValue(*t), "a\xC3\xA9z");
  EXPECT_EQ(p.in.Caret(), 1u);
  // Delete takes the character after the caret, so the caret stays at 1, whereas Backspace above
  // moved it from 2 to 1.
  p.in.KeyDown(Key::Delete);  // removes e-acute
  EXPECT_EQ(ControlValue(*t), "az");
  p.in.KeyDown(Key::Home);
  EXPECT_EQ(p.in.Caret(), 0u);
  p.in.KeyDown(Key::Backspace);  // nothing before
  EXPECT_EQ(ControlValue(*t), "az");
  p.in.InsertText("\x01\n>");  // control characters are dropped
  EXPECT_EQ(ControlValue(*t), ">az");
  p.in.KeyDown(Key::End);
  EXPECT_EQ(p.in.Caret(), 3u);
  p.in.KeyDown(Key::Right);
  EXPECT_EQ(p.in.Caret(), 3u);
  // The caret: 13px font, 6px per character, after the 3 characters, inside the inset.
  Rect fieldBox = p.Box("t");
  Rect caret = p.in.CaretRect();
  EXPECT_EQ(caret.x, fieldBox.x + kControlInset + 18);
  EXPECT_EQ(caret.width, 1);
  EXPECT_EQ(caret.height, 16);
  EXPECT_EQ(caret.y, fieldBox.y + kControlInset);
  PaintState ps = p.in.MakePaintState();
  EXPECT_TRUE(ps.caretVisible);
  // There was no relayout since the typing, so finding ">az" below shows that the list takes the
  // control's current value and not the one it was laid out with.
  DisplayList dl = BuildViewportDisplayList(p.layout, ps, p.m, p.in.ScrollY());
  bool sawCaret = false, sawValue = false;
  for (const auto& it : dl.items) {
    if (it.kind == DisplayItem::Kind::Caret) sawCaret = it.rect == caret;
    if (it.kind == DisplayItem::Kind::Text && it.text == ">az") sawValue = true;
  }
  EXPECT_TRUE(sawCaret);
  EXPECT_TRUE(sawValue);
  // Clicking in the field places the caret at the nearest boundary.
  p.in.MouseDown(fieldBox.x + kControlInset + 7, fieldBox.y + 5);
  // The boundaries lie at 0, 6, 12 and 18 px; 7 is nearest to 6, which is offset 1.
  EXPECT_EQ(p.in.Caret(), 1u);
}

// The window sends a space twice: as the key down and as the typed character.
TEST(Interaction, SpaceKeyTypesOnceActivatesAButtonAndScrollsElsewhere) {
  // Fifty rows of 20 px make the page taller than its 300 px view; otherwise there would be
  // nothing to scroll.
  std::string html = "<body style='margin:0'><input id=t value=a><button id=b>B</button>";
  for (int i = 0; i < 50; ++i) html += "<div>row</div>";
  Page p(html);
  Node* t = p.ById("t");
  p.in.Focus(t);
  p.in.KeyDown(Key::End);
  Events e = p.in.KeyDown(Key::Space);
  // The key is claimed so that the page doesn't scroll, yet no input is reported: the text comes
  // with InsertText. Inserting in both places would type two spaces.
  EXPECT_TRUE(e.handled);
  EXPECT_FALSE(e.scrolled);
  EXPECT_EQ(e.input, nullptr);
  p.in.InsertText(" ");
  EXPECT_EQ(ControlValue(*t), "a ");
  EXPECT_EQ(p.in.Caret(), 2u);

  p.in.Focus(p.ById("b"));
  e = p.in.KeyDown(Key::Space);
  EXPECT_EQ(e.clicked, p.ById("b"));
  EXPECT_EQ(p.in.ScrollY(), 0);

  p.in.Blur();
  e = p.in.KeyDown(Key::Space);
  EXPECT_TRUE(e.scrolled);
  EXPECT_GT(p.in.ScrollY(), 0);
}

TEST(Interaction, PasswordShowsBulletsAndTextareaKeepsLines) {
  Page p("<body style='margin:0'><input type=password id=pw><textarea id=ta>ab</textarea></body>");
  p.in.Focus(p.ById("pw"));
  p.in.InsertText("s\xE4\xB8\xAD");
  EXPECT_EQ(ControlValue(*p.ById("pw")), "s\xE4\xB8\xAD");
  // The value has two code points in four bytes, and one bullet stands for one code point, hence
  // two. Only the painted text is masked; ControlValue still gives the real one.
  DisplayList dl = BuildViewportDisplayList(p.layout, p.in.MakePaintState(), p.m, 0);
  bool bullets = false;
  for (const auto& it : dl.items)
    if (it.kind == DisplayItem::Kind::Text && it.text == "\u2022\u2022") bullets = true;
  EXPECT_TRUE(bullets);

  Node* ta = p.ById("ta");
  p.in.Focus(ta);
  p.in.KeyDown(Key::End);
  EXPECT_EQ(p.in.Caret(), 2u);
  Events e = p.in.KeyDown(Key::Enter);  // a new line, no submission
  EXPECT_FALSE(e.submit.has_value());
  p.in.InsertText("cd");
  EXPECT_EQ(ControlValue(*ta), "ab\ncd");
  Rect c = p.in.CaretRect();
  Rect box = p.Box("ta");
  // The caret is after "cd": one 16 px line down and two 6 px characters in.
  EXPECT_EQ(c.y, box.y + kControlInset + 16);
  EXPECT_EQ(c.x, box.x + kControlInset + 12);
  // Up keeps the column: from column 2 of "cd" to column 2 of "ab", which is offset 2.
  p.in.KeyDown(Key::Up);
  EXPECT_EQ(p.in.Caret(), 2u);
  p.in.KeyDown(Key::Home);
  EXPECT_EQ(p.in.Caret(), 0u);
  p.in.KeyDown(Key::Down);
  // The line break takes an offset of its own, so "cd" starts at 3 and not at 2.
  EXPECT_EQ(p.in.Caret(), 3u);
}

TEST(Interaction, FormDataForGetAndPost) {
  Page p("<form id=f action='/search' method=get>"
         "<input id=q name=q value='init'><input type=password name=pw value='s3'>"
         "<input type=hidden name=h value='hid'><input name=dis value=x disabled>"
         "<input value=noname><textarea name=ta>multi\nline</textarea>"
         "<input type=checkbox name=c1 checked><input type=checkbox name=c2 value=v>"
         "<select name=sel><option value=1>one<option selected>two</select>"
         "<select name=several multiple><option selected>a<optgroup><option selected>b</optgroup>"
         "<option>c<option selected disabled>d</select>"
         "<input type=submit id=go name=go value=Go><input type=submit id=other name=other value=O>"
         "</form>"
         "<form id=f2 action='/post' method=POST><input id=x name=x value='y'>"
         "<button id=b name=btn value=bv>Send</button></form>");
  p.in.Focus(p.ById("q"));
  p.in.KeyDown(Key::End);
  p.in.InsertText("!");
  Events e = p.in.KeyDown(Key::Enter);  // implicit submission with the first submit button
  ASSERT_TRUE(e.submit.has_value());
  // Refers into e, which is assigned again further down, so it stands for this submission only
  // until then.
  const FormSubmission& s = *e.submit;
  EXPECT_EQ(s.form, p.ById("f"));
  EXPECT_EQ(s.submitter, p.ById("go"));
  EXPECT_EQ(s.action, "/search");
  EXPECT_EQ(s.method, "GET");
  // Fields follow document order. Missing are the disabled input, the nameless one, the unchecked
  // box, the disabled option and the submit button that was not used. A checked box without a
  // value sends "on", an option without one sends its text, and a multiple select sends one pair
  // per selected option.
  std::vector<std::pair<std::string, std::string>> want = {
      {"q", "init!"}, {"pw", "s3"}, {"h", "hid"}, {"ta", "multi\nline"}, {"c1", "on"}, {"sel", "two"},
      {"several", "a"}, {"several", "b"}, {"go", "Go"}};
  EXPECT_EQ(s.fields, want);

  // Clicking the other submit button sends its name/value instead.
  Rect other = p.Box("other");
  p.in.MouseDown(other.x + 2, other.y + 2);
  e = p.in.MouseUp(other.x + 2, other.y + 2);
  ASSERT_TRUE(e.submit.has_value());
  EXPECT_EQ(e.submit->fields.back(), (std::pair<std::string, std::string>{"other", "O"}));
  EXPECT_EQ(e.clicked, p.ById("other"));

  // POST through a <button>, activated from the keyboard.
  p.in.Focus(p.ById("b"));
  e = p.in.KeyDown(Key::Enter);
  ASSERT_TRUE(e.submit.has_value());
  EXPECT_EQ(e.submit->method, "POST");
  EXPECT_EQ(e.submit->action, "/post");
  want = {{"x", "y"}, {"btn", "bv"}};
  EXPECT_EQ(e.submit->fields, want);

  // Check boxes toggle on click and change the form data.
  Page c("<form><input type=checkbox id=cb name=c></form>");
  Rect cb = c.Box("cb");
  c.in.MouseDown(cb.x + 1, cb.y + 1);
  e = c.in.MouseUp(cb.x + 1, cb.y + 1);
  EXPECT_EQ(e.input, c.ById("cb"));
  // The checked state lives in the tree as an attribute, which is where collecting the form finds
  // it.
  EXPECT_NE(c.ById("cb")->Attribute("checked"), nullptr);
  // With a null submitter no button adds its pair; the one field is the box just checked.
  EXPECT_EQ(Interaction::CollectForm(*c.ById("cb")->parent, nullptr).fields.size(), 1u);
}

TEST(Interaction, ScrollingIsClamped) {
  std::string html = "<body style='margin:0'>";
  for (int i = 0; i < 50; ++i) html += "<div>row</div>";
  html += "<input id=last></body>";
  Page p(html, 300, 200);
  ASSERT_TRUE(p.layout.scrollBar);
  // 200 is the height of the view, so this is the offset at which the page's end meets the view's
  // lower edge.
  int maxY = p.layout.contentHeight - 200;
  EXPECT_EQ(p.layout.MaxScrollY(), maxY);
  Events e = p.in.Wheel(120);  // up at the top: nothing
  EXPECT_FALSE(e.scrolled);
  EXPECT_EQ(p.in.ScrollY(), 0);
  // Negative is downward; this amount moves three wheel steps.
  e = p.in.Wheel(-120);
  EXPECT_TRUE(e.scrolled);
  EXPECT_EQ(e.scrolledBy, 3 * kWheelStepPx) << "what is shown moves up by the step";
  EXPECT_FALSE(e.repaint) << "the platform moves what it shows and paints the strip scrolled in";
  EXPECT_EQ(p.in.ScrollY(), 3 * kWheelStepPx);
  EXPECT_EQ(p.in.ScrollTo(0).scrolledBy, -3 * kWheelStepPx);
  p.in.ScrollBy(1000000);
  EXPECT_EQ(p.in.ScrollY(), maxY);
  p.in.ScrollTo(-5);
  EXPECT_EQ(p.in.ScrollY(), 0);
  // Nothing is focused, so End and Home move the page; in a focused text control they move the
  // caret.
  p.in.KeyDown(Key::End);
  EXPECT_EQ(p.in.ScrollY(), maxY);
  p.in.KeyDown(Key::Home);
  EXPECT_EQ(p.in.ScrollY(), 0);
  // Hit testing uses the scroll offset.
  p.in.ScrollTo(100);
  HitResult h = p.in.HitTest(5, 5);  // document y 105: row 5
  ASSERT_TRUE(h.element);
  EXPECT_TRUE(h.element->IsElement("div"));
  // The bar is 16 px wide and takes x 284 to 300 of the view, over whatever row is beside it.
  EXPECT_TRUE(p.in.HitTest(295, 5).scrollBar);
  // Focusing a control scrolls it into view.
  p.in.ScrollTo(0);
  e = p.in.Focus(p.ById("last"));
  EXPECT_TRUE(e.scrolled);
  // The input is the last thing on the page, so bringing it into view takes the full scroll range.
  EXPECT_EQ(p.in.ScrollY(), maxY);
  // A shorter relayout clamps the offset.
  Node* body = p.ById("last")->parent;
  while (body->children.size() > 2) body->RemoveChild(body->children.front().get());
  // Only the last row and the input are left, far less than 200 px, so the largest valid offset is
  // now 0.
  p.Relayout(300, 200);
  EXPECT_EQ(p.in.ScrollY(), 0);
  EXPECT_EQ(p.in.Focused(), p.ById("last"));  // still laid out: keeps the focus
  // The node is still in the tree and the layout at this point; the notice alone is enough to drop
  // the focus.
  p.in.NodeRemoved(p.ById("last"));
  EXPECT_EQ(p.in.Focused(), nullptr);
}

}  // namespace
}  // namespace standin
