// Editing in the interaction model: selections in text controls and in page
// text, editing over a selection, undo grouping, words, the editable body.
#include <gtest/gtest.h>

#include "html_parser.h"
#include "interaction.h"
#include "layout.h"
#include "style.h"

namespace standin {
namespace {

struct Page {
  std::unique_ptr<Node> doc;
  StyleMap styles;
  FixedWidthMeasurer m;
  LayoutResult layout;
  Interaction in{m};

  explicit Page(std::string_view html) {
    doc = ParseHtml(html);
    Relayout();
  }
  void Relayout() {
    styles = ComputeStyles(*doc);
    layout = LayoutPage(*doc, styles, 400, 300, m);
    in.SetLayout(&layout);
  }
  Node* ById(std::string_view id) const { return FindElementById(*doc, id); }
  std::string Value(std::string_view id) { return ControlValue(*ById(id)); }
};

TEST(Words, RunsOfOneKindOfCharacter) {
  struct Case {
    std::string_view text;
    size_t at;
    std::pair<size_t, size_t> word;
  } cases[] = {
      {"hello world", 2, {0, 5}},
      {"hello world", 5, {5, 6}},           // the space between
      {"hello world", 11, {6, 11}},         // past the end: the last word
      {"a, b", 1, {1, 2}},                  // a mark alone
      {"中文abc", 1, {0, 2}},  // ideographs, then letters
      {"かな漢", 0, {0, 2}},  // kana stop at an ideograph
      {"x_1 y", 0, {0, 3}},
      {"", 0, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(WordAt(c.text, c.at), c.word) << c.text << " at " << c.at;
  EXPECT_EQ(NextWordStart("ab  cd ef", 0), 4u);
  EXPECT_EQ(NextWordStart("ab  cd ef", 4), 7u);
  EXPECT_EQ(PreviousWordStart("ab  cd ef", 7), 4u);
  EXPECT_EQ(PreviousWordStart("ab  cd ef", 4), 0u);
  EXPECT_EQ(PreviousWordStart("ab", 0), 0u);
}

TEST(UndoHistory, GroupsTypingAndDropsAStaleHistory) {
  UndoHistory history;
  history.Record(EditKind::Typing, {"", 0, 0}, {"a", 1, 1});
  history.Record(EditKind::Typing, {"a", 1, 1}, {"ab", 2, 2});
  ASSERT_TRUE(history.CanUndo("ab"));
  EXPECT_EQ(history.Undo("ab")->value, "");
  EXPECT_EQ(history.Redo("")->value, "ab");
  history.EndGroup();
  history.Record(EditKind::Typing, {"ab", 2, 2}, {"abc", 3, 3});
  EXPECT_EQ(history.Undo("abc")->value, "ab") << "a step of its own after EndGroup";
  EXPECT_FALSE(history.Undo("changed by a script")) << "stale";
  EXPECT_FALSE(history.CanUndo("ab"));
  EXPECT_FALSE(history.CanRedo("abc"));
  for (int i = 0; i < 150; ++i)
    history.Record(EditKind::Other, {std::to_string(i), 0, 0}, {std::to_string(i + 1), 0, 0});
  int steps = 0;
  for (std::string value = "150"; auto state = history.Undo(value); value = state->value) ++steps;
  EXPECT_EQ(steps, int(UndoHistory::kMaxSteps));
}

TEST(Editing, TypingOverASelectionIsAStepOfItsOwn) {
  Page p("<textarea id=t></textarea>");
  p.in.Focus(p.ById("t"));
  p.in.InsertText("abc");
  p.in.SelectAll();
  p.in.InsertText("n");
  EXPECT_EQ(p.Value("t"), "n");
  p.in.Undo();
  EXPECT_EQ(p.Value("t"), "abc");
  p.in.Undo();
  EXPECT_EQ(p.Value("t"), "");
}

TEST(Editing, PageTextAsLaidOut) {
  Page p("<body style='margin:0'><p id=a style='margin:0'>one two</p><p style='margin:0'>three "
         "<b>four</b></p><table><tr><td>c1<td>c2</table></body>");
  p.in.SelectAll();
  EXPECT_EQ(p.in.SelectedText(), "one two\nthree four\nc1\tc2");
  EXPECT_EQ(p.in.SelectedText(true), "one two\n\nthree four\n\nc1\tc2") << "as scripts read it";
  p.in.MouseDown(3, 5, 2);  // a double click on "one"
  p.in.MouseUp(3, 5);
  EXPECT_EQ(p.in.SelectedText(), "one");
  p.in.MouseDown(3, 25, 3);  // a triple click: the second paragraph
  p.in.MouseUp(3, 25);
  EXPECT_EQ(p.in.SelectedText(), "three four");
  p.Relayout();  // a selection outlives a new layout of the same tree
  EXPECT_EQ(p.in.SelectedText(), "three four");
  p.in.MouseDown(3, 5);
  p.in.MouseMove(60, 25);
  p.in.MouseUp(60, 25);
  EXPECT_EQ(p.in.SelectedText(), "one two\nthree f");
  p.in.KeyDown(Key::Right, true);
  EXPECT_EQ(p.in.SelectedText(), "one two\nthree fo");
  p.in.KeyDown(Key::Left, true, true);
  EXPECT_EQ(p.in.SelectedText(), "one two\nthree ");
  p.in.KeyDown(Key::End, true);
  EXPECT_EQ(p.in.SelectedText(), "one two\nthree four");
  p.in.NodeRemoved(p.ById("a"));
  EXPECT_FALSE(p.in.HasSelection()) << "a selection in a removed element goes";
}

TEST(Editing, AWrappedLineJoinsWithASpace) {
  Page p("<body style='margin:0'><div style='width:40px'>aaaa bbbb 中文字</div></body>");
  p.in.SelectAll();
  EXPECT_EQ(p.in.SelectedText(), "aaaa bbbb 中文字");
}

TEST(Editing, ForcedBreaksCopyAsLineBreaks) {
  Page p("<body style='margin:0'><div>a<br>b<br><br>c</div><div><div>d<br></div><br>e</div><pre>f\n\ng</pre></body>");
  p.in.SelectAll();
  EXPECT_EQ(p.in.SelectedText(), "a\nb\n\nc\nd\n\n\ne\nf\n\ng");
}

TEST(Editing, TheEditableBodyEditsItsTextNodes) {
  Page p("<body style='margin:0'><p>a  b</p></body>");
  p.in.SetEditable(true);
  EXPECT_FALSE(p.in.CaretRect().Empty());
  p.in.KeyDown(Key::Right);
  p.in.KeyDown(Key::Right);
  p.in.InsertText("X");
  EXPECT_TRUE(p.in.TakeDocumentChanged());
  EXPECT_EQ(p.doc->TextContent(), "a  Xb") << "after the space shown, before the b";
  p.Relayout();
  p.in.KeyDown(Key::Backspace);
  EXPECT_EQ(p.doc->TextContent(), "a  b");
  p.Relayout();
  p.in.KeyDown(Key::Home);
  p.in.KeyDown(Key::Delete);
  EXPECT_EQ(p.doc->TextContent(), "  b");
}

// A field holding a long value shows only the part in its box, and the
// caret, the selection, the scroll and a click place themselves along the
// whole value: at its start, its middle and its end, and after an edit in it.
TEST(Editing, AFieldWithALongValueShowsThePartInItsBox) {
  std::string value;
  for (int i = 0; value.size() < 20000; ++i) value += std::to_string(i) + (i % 3 ? " " : "中");
  Page p("<body style='margin:0'><input id=t></body>");
  Node* t = p.ById("t");
  p.in.Focus(t);
  p.in.InsertText(value, true);
  ASSERT_EQ(p.Value("t"), value);
  const LayoutFragment* field = nullptr;
  for (const LayoutFragment& f : p.layout.fragments)
    if (f.node == t) field = &f;
  ASSERT_TRUE(field);
  const Rect content = field->ControlContent();
  auto xOf = [&](size_t at) { return XOfOffset(p.m, value, field->font, at); };
  auto check = [&](size_t at, const char* where) {
    SCOPED_TRACE(where);
    p.in.SetCaret(at);
    const PaintState state = p.in.MakePaintState();
    const int scroll = state.controlScrollX;
    EXPECT_GE(xOf(at) - scroll, 0) << "scrolled to the caret";
    EXPECT_LT(xOf(at) - scroll, content.width);
    EXPECT_EQ(p.in.CaretRect().x, std::min(content.x + xOf(at) - scroll, content.Right() - 1));
    for (int dx : {3, content.width / 2}) {  // a click puts the caret at the boundary there
      p.in.MouseDown(content.x + dx, content.y + 2);
      p.in.MouseUp(content.x + dx, content.y + 2);
      EXPECT_EQ(p.in.Caret(), OffsetAtX(p.m, value, field->font, dx + scroll)) << dx;
    }
    // Five characters selected (after the start, before elsewhere).
    p.in.SetCaret(at);
    for (int i = 0; i < 5; ++i) p.in.KeyDown(at == 0 ? Key::Right : Key::Left, true);
    const size_t from = at == 0 ? 0 : at - 5, to = at == 0 ? 5 : at;
    const PaintState selected = p.in.MakePaintState();
    const int shown = selected.controlScrollX;
    const DisplayList list = BuildViewportDisplayList(p.layout, selected, p.m, 0);
    std::vector<Rect> clips, fills;
    for (const DisplayItem& item : list.items) {
      if (item.kind == DisplayItem::Kind::Text) {
        EXPECT_LT(item.text.size(), 1000u) << "only what shows";
        const size_t found = value.find(item.text);
        ASSERT_NE(found, std::string::npos);
        EXPECT_EQ(item.rect.x, content.x - shown + xOf(Utf8Length(std::string_view(value).substr(0, found))));
        clips.push_back(item.clip);
      } else if (item.kind == DisplayItem::Kind::FillRect && item.color == selected.highlight) {
        fills.push_back(item.rect);
        EXPECT_EQ(item.rect.x, std::max(content.x, content.x - shown + xOf(from)));
        EXPECT_EQ(item.rect.Right(), std::min(content.Right(), content.x - shown + xOf(to)));
      }
    }
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(clips, (std::vector<Rect>{content, fills[0]})) << "the value, and its selected part over the highlight";
  };
  const std::string pasted = value;
  const size_t length = Utf8Length(value);
  check(0, "start");
  check(length / 2, "middle");
  check(length, "end");
  // Wider characters typed into the middle move all that follows.
  p.in.SetCaret(length / 2);
  p.in.InsertText("中中");
  value.insert(Utf8Offset(value, length / 2), "中中");
  ASSERT_EQ(p.Value("t"), value);
  check(length + 2, "end after an edit");
  check(length / 2 + 40, "middle after an edit");
  // All selected, then the paste undone and done again.
  p.in.SelectAll();
  const DisplayList all = BuildViewportDisplayList(p.layout, p.in.MakePaintState(), p.m, 0);
  std::vector<Rect> fills;
  for (const DisplayItem& item : all.items)
    if (item.kind == DisplayItem::Kind::FillRect && item.color == p.in.MakePaintState().highlight)
      fills.push_back(item.rect);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].x, content.x) << "the highlight fills the box up to the caret at the value's end";
  EXPECT_EQ(fills[0].Right(), content.Right() - 1);
  p.in.Undo();
  p.in.Undo();
  EXPECT_EQ(p.Value("t"), "");
  p.in.Redo();
  value = pasted;
  ASSERT_EQ(p.Value("t"), value);
  check(length, "end after undo and redo");
}

}  // namespace
}  // namespace standin

namespace standin {
namespace {

// The model keeps no pointer into a document once a new one replaces it
// (the sanitizers see any use of the freed tree).
TEST(Editing, ANewDocumentLeavesNothingOfTheOld) {
  Page p("<body><p>some text</p><input id=a><input id=b></body>");
  p.in.Focus(p.ById("a"));
  p.in.InsertText("typed");
  p.in.Focus(p.ById("b"));  // a's selection is kept, and its undo steps
  p.in.SelectAll();
  p.in.MouseDown(3, 12, 2);
  p.in.MouseUp(3, 12);
  p.in.DocumentReplaced();
  p.doc = ParseHtml("<body><div id=d><p>new</p></div></body>");
  p.Relayout();
  p.in.NodeRemoved(p.ById("d"));
  EXPECT_FALSE(p.in.HasSelection());
  EXPECT_EQ(p.in.Focused(), nullptr);
}

}  // namespace
}  // namespace standin
