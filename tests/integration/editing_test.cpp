// Selecting, copying, pasting and undoing, driven as the window bridge
// drives the view (mouse messages, key downs with Ctrl and Shift held, typed
// characters) and read back through the system clipboard and the page.
#include <set>
#include <vector>

#include "tests/integration/editing_fixture.h"

namespace integration {
namespace {

// Puts selections, clipboard commands and undo through one engine view and reads the outcome from
// three sides: the clipboard, the values and offsets scripts see, and the painted pixels. Many
// tests walk a table of cases, and each case loads its page afresh, so no focus, selection or undo
// step passes to the next. The clipboard does outlive a load, so the tables that compare it
// directly put a known text there first. Within a case the order is load, focus, fill the
// clipboard, press, then read.
const wchar_t kPage[] =
    L"<body style='margin:0'><p id=p style='margin:0'>Plain words \u4e2d\u6587\u5b57\u7b26 here.</p>"
    L"<p style='margin:0'>Second paragraph</p>"
    L"<input id=a style='margin:0' size=40 value='hello wide world'><br>"
    L"<textarea id=t style='margin:0' cols=30 rows=3></textarea><br>"
    L"<input id=m style='margin:0' maxlength=4><br>"
    L"<input id=r style='margin:0' readonly value='read only'><br>"
    L"<input id=w type=password style='margin:0' value='secret'></body>";

// The body and its blocks have no margins, so the first paragraph starts at the view's top left
// corner. The fixed coordinates in the mouse tests below count on that.
class Editing : public EditingTest {
 protected:
  // Loads the page and gives the control the focus, its caret at its end.
  void FocusOn(const wchar_t* id) {
    // Loading again throws away what an earlier case did to the page. A failed ASSERT returns from
    // this helper alone; the test that called it goes on.
    ASSERT_TRUE(LoadHtml(kPage));
    api::wkeRunJSW(view, (L"document.getElementById('" + std::wstring(id) + L"').focus()").c_str());
    // A caret with a height shows that the focus arrived before any key is sent.
    ASSERT_GT(api::wkeGetCaretRect(view).h, 0);
    // A script's focus() leaves the caret at offset 0, so End takes it behind the last character:
    // offset 16 in "hello wide world".
    Key(VK_END);
  }
  // The rectangle is in the same view coordinates as the mouse helpers take, so a caret's x can
  // serve as the target of a click.
  wkeRect Caret() { return api::wkeGetCaretRect(view); }
};

// A stroke is written {key, Ctrl, Shift}, with the last two false when left out. The keys start
// from a caret at the end of the value, and kSentinel as the copied text means that nothing was
// selected.
struct KeySelectionCase {
  const char* name;
  std::vector<KeyStroke> keys;
  const wchar_t* copied;
};

// The words of the value start at 0, 6 and 11. Home and Ctrl+Right put the caret at 6, and
// Ctrl+Shift+Right then extends to 11, which gives "wide " with its space. Three Shift+Right reach
// 3 and one Shift+Left goes back to 2, leaving "he": the anchor stays and only the moving end
// changes.
TEST_F(Editing, ShiftAndCtrlWithTheCaretKeysSelectInAnInput) {
  const KeySelectionCase cases[] = {
      {"Shift+Home from the end", {{VK_HOME, false, true}}, L"hello wide world"},
      {"Shift+Left twice", {{VK_LEFT, false, true}, {VK_LEFT, false, true}}, L"ld"},
      {"Ctrl+Shift+Left takes the last word", {{VK_LEFT, true, true}}, L"world"},
      {"Ctrl+Shift+Left twice", {{VK_LEFT, true, true}, {VK_LEFT, true, true}}, L"wide world"},
      {"Ctrl+Right, then Ctrl+Shift+Right", {{VK_HOME}, {VK_RIGHT, true}, {VK_RIGHT, true, true}}, L"wide "},
      {"Shift+Right three times, Shift+Left once",
       {{VK_HOME}, {VK_RIGHT, false, true}, {VK_RIGHT, false, true}, {VK_RIGHT, false, true}, {VK_LEFT, false, true}},
       L"he"},
      {"Shift+End from the middle", {{VK_HOME}, {VK_RIGHT, true}, {VK_END, false, true}}, L"wide world"},
      {"Ctrl+A", {{'A', true}}, L"hello wide world"},
      {"Left without Shift drops the selection", {{VK_LEFT, false, true}, {VK_LEFT}}, kSentinel},
  };
  for (const KeySelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    FocusOn(L"a");
    // The view must answer that it handled each stroke. The Alt test at the end checks the
    // opposite answer.
    for (const KeyStroke& key : c.keys) EXPECT_TRUE(Press(key));
    EXPECT_EQ(Copied(), c.copied);
    EXPECT_EQ(ValueOf(L"a"), L"hello wide world") << "selecting changes nothing";
  }
}

// The keyboard finds the pixel positions of the words, so the clicks do not depend on the font's
// widths.
TEST_F(Editing, TheMouseSelectsInAnInput) {
  FocusOn(L"a");
  // All of the input's text is on one line, so the middle of the caret's height serves for every
  // click here.
  int y = Caret().y + Caret().h / 2;
  Press({VK_HOME});
  Press({VK_RIGHT, true});
  int wide = Caret().x;  // where "wide" starts
  // From 6 the caret goes on to 11, past the space. That is why dragging between the two positions
  // gives "wide " and not "wide".
  Press({VK_RIGHT, true});
  int world = Caret().x;

  // Three pixels to the right puts the click inside the word instead of on the border between the
  // space and the "w".
  Clicks(wide + 3, y, 2);
  EXPECT_EQ(Copied(), L"wide") << "a double click takes a word";
  // Presses close in time and place count as one series. Without the pause the next group could
  // carry on the count of the one before.
  WaitOutDoubleClick();
  Clicks(wide + 3, y, 3);
  EXPECT_EQ(Copied(), L"hello wide world") << "a triple click takes it all";
  WaitOutDoubleClick();
  Drag(wide, y, world, y);
  EXPECT_EQ(Copied(), L"wide ") << "a drag";
  WaitOutDoubleClick();
  Clicks(world, y, 1);
  // The plain click leaves the anchor at 11 and this one extends backwards to 6, so the selected
  // text must match that of the forward drag.
  Clicks(wide, y, 1, MK_SHIFT);
  EXPECT_EQ(Copied(), L"wide ") << "Shift+click extends from the caret";
  WaitOutDoubleClick();
  Clicks(wide, y, 1);
  EXPECT_EQ(Copied(), kSentinel) << "a click clears the selection";
}

TEST_F(Editing, TheMouseSelectsPageText) {
  ASSERT_TRUE(LoadHtml(kPage));
  // A double click takes a word: letters, a run of ideographs, a mark.
  std::set<std::wstring> words;
  // Sweeps the first line in steps of 5 pixels and gathers whatever each double click takes. The
  // set drops repeats, so the checks below need only ask whether a word turned up somewhere, not
  // where it is drawn.
  for (int x = 2; x < 300; x += 5) {
    Clicks(x, 8, 2);
    words.insert(Copied());
  }
  for (const wchar_t* word : {L"Plain", L"words", L"\u4e2d\u6587\u5b57\u7b26", L"here", L"."})
    EXPECT_TRUE(words.count(word)) << "no double click took a word of the first paragraph";
  EXPECT_FALSE(words.count(L"Plain words")) << "a word ends at a space";

  WaitOutDoubleClick();
  Clicks(10, 8, 3);
  EXPECT_EQ(Copied(), L"Plain words \u4e2d\u6587\u5b57\u7b26 here.") << "a triple click takes the paragraph";

  WaitOutDoubleClick();
  // The drag ends one line down, in the second paragraph, and how many letters it reaches there
  // depends on the font.
  Drag(0, 8, 50, 28);
  std::wstring dragged = Copied();
  // Only the part that is sure is compared: 22 units of the first paragraph, 2 for the line break
  // and the "S" make 25.
  EXPECT_EQ(dragged.substr(0, 25), L"Plain words \u4e2d\u6587\u5b57\u7b26 here.\r\nS")
      << "blocks copy as lines";
  WaitOutDoubleClick();
  Clicks(0, 8, 1);
  // The click at the start of the text is the anchor, so the same two points as in the drag must
  // give the same text, however far into the second paragraph that is.
  Clicks(50, 28, 1, MK_SHIFT);
  EXPECT_EQ(Copied(), dragged) << "Shift+click extends from the click before";

  EXPECT_TRUE(Ctrl('A'));
  // The inputs below the paragraphs hold values too, but these do not belong to the page's text.
  EXPECT_EQ(Copied(), L"Plain words \u4e2d\u6587\u5b57\u7b26 here.\r\nSecond paragraph")
      << "Ctrl+A outside controls takes the page's text";
  // A script gets two line breaks between the paragraphs where the clipboard gets one. They are
  // turned into | so that the expected text stays on one line.
  EXPECT_EQ(Eval(L"window.getSelection().toString().replace(/\\n/g, '|')"),
            L"Plain words \u4e2d\u6587\u5b57\u7b26 here.||Second paragraph")
      << "paragraphs apart, as Chromium gives them";
  EXPECT_EQ(Eval(L"document.getSelection().toString() == window.getSelection().toString()"), L"true");

  WaitOutDoubleClick();
  Clicks(10, 28, 1);
  EXPECT_EQ(Copied(), kSentinel) << "a click clears it";
  EXPECT_EQ(Eval(L"window.getSelection().toString()"), L"");
}

TEST_F(Editing, SelectedTextIsPaintedInTheHighlightColours) {
  ASSERT_TRUE(LoadHtml(kPage));
  COLORREF system = GetSysColor(COLOR_HIGHLIGHT);
  // A COLORREF has red in its lowest byte, while a snapshot pixel has blue there and red in bits
  // 16 to 23, so the channels are put in the other order before comparing.
  uint32_t highlight = (GetRValue(system) << 16) | (GetGValue(system) << 8) | GetBValue(system);
  auto highlighted = [&] {
    std::vector<uint32_t> pixels = Snapshot();
    // The mask leaves out the top byte, so only the colour counts.
    return std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return (p & 0xFFFFFFu) == highlight; });
  };
  // Nothing on the page has this colour by itself, so whatever is counted later comes from a
  // selection.
  EXPECT_EQ(highlighted(), 0);
  Clicks(3, 8, 2);  // "Plain"
  long word = highlighted();
  EXPECT_GT(word, 100);
  Ctrl('A');
  // The bounds are loose on purpose of the comparison: the whole text covers far more than three
  // times the area of "Plain", whatever the font.
  EXPECT_GT(highlighted(), word * 3);
  SaveBmp("editing-selection.bmp");
  WaitOutDoubleClick();
  Clicks(3, 8, 1);
  EXPECT_EQ(highlighted(), 0);
  // This loads the page again, so the count starts from nothing selected and the pixels found
  // belong to the input.
  FocusOn(L"a");
  Ctrl('A');
  EXPECT_GT(highlighted(), 100) << "a control's selected text too";
}

TEST_F(Editing, ASelectionOutlivesScrollsAndRepaints) {
  std::wstring page = L"<body style='margin:0'><p style='margin:0'>First words</p>";
  // Sixty lines are more than the view can show, so the wheel has something to scroll.
  for (int i = 0; i < 60; ++i) page += L"<p style='margin:0'>line</p>";
  ASSERT_TRUE(LoadHtml(page + L"<textarea id=t rows=2>one two</textarea></body>"));
  Clicks(3, 8, 2);
  ASSERT_EQ(Copied(), L"First");
  // One notch down moves other text under the point that was clicked. The selection must stay with
  // its word and not with the coordinates.
  api::wkeFireMouseWheelEvent(view, 10, 10, -120, 0);
  EXPECT_EQ(Copied(), L"First") << "scrolled";
  api::wkeRunJSW(view, L"document.body.style.color = 'green'");
  // Paints before the copy, so the changed style has been applied by the time the selection is
  // read.
  api::wkeRepaintIfNeeded(view);
  EXPECT_EQ(Copied(), L"First") << "restyled and painted again";
  // In "one two" the offsets 4 to 7 are "two". The wheel then turns the other way while the
  // control keeps its focus.
  api::wkeRunJSW(view, L"t = document.getElementById('t'); t.focus(); t.setSelectionRange(4, 7)");
  api::wkeFireMouseWheelEvent(view, 10, 10, 120, 0);
  EXPECT_EQ(Copied(), L"two") << "a control's, scrolled away from";
}

// Each case pastes, selects everything and then copies or cuts. A copied text of kSentinel means
// that the last key wrote nothing to the clipboard. After a cut nothing is left; after a copy the
// value stays as the paste made it.
struct ClipboardCase {
  const char* name;
  const wchar_t* control;
  const wchar_t* put;
  KeyStroke paste;
  KeyStroke copy;
  const wchar_t* value;   // after the paste (line breaks shown as |)
  const wchar_t* copied;  // what the copy or cut put on the clipboard
  const wchar_t* left;    // the value after the copy or cut
};

TEST_F(Editing, ClipboardRoundTripsThroughControls) {
  const KeyStroke ctrlV{'V', true}, shiftInsert{VK_INSERT, false, true};
  const KeyStroke ctrlC{'C', true}, ctrlInsert{VK_INSERT, true}, ctrlX{'X', true}, shiftDelete{VK_DELETE, false, true};
  // Line breaks go before the length is counted: "ab\r\ncd" is six units, yet all four letters fit
  // into a maxlength of 4, while "abcdefg" is cut to "abcd". The password box takes the paste at
  // its end, "secret" becoming "secretx", and refuses only the copy.
  const ClipboardCase cases[] = {
      {"CJK with Ctrl+V and Ctrl+C", L"t", L"\u4e2d\u6587\u95ee\u7b54", ctrlV, ctrlC, L"\u4e2d\u6587\u95ee\u7b54",
       L"\u4e2d\u6587\u95ee\u7b54", L"\u4e2d\u6587\u95ee\u7b54"},
      {"an emoji with Shift+Insert and Ctrl+Insert", L"t", L"\u7b11\U0001F600a", shiftInsert, ctrlInsert,
       L"\u7b11\U0001F600a", L"\u7b11\U0001F600a", L"\u7b11\U0001F600a"},
      {"line breaks dropped in an input", L"m", L"ab\r\ncd", ctrlV, ctrlC, L"abcd", L"abcd", L"abcd"},
      {"line breaks kept in a textarea", L"t", L"\u4e00\r\n\u4e8c", ctrlV, ctrlC, L"\u4e00|\u4e8c",
       L"\u4e00\r\n\u4e8c", L"\u4e00|\u4e8c"},
      {"maxlength honoured", L"m", L"abcdefg", ctrlV, ctrlC, L"abcd", L"abcd", L"abcd"},
      {"cut with Ctrl+X", L"t", L"\u526a\u5207", ctrlV, ctrlX, L"\u526a\u5207", L"\u526a\u5207", L""},
      {"cut with Shift+Delete", L"t", L"\U0001F600", shiftInsert, shiftDelete, L"\U0001F600", L"\U0001F600", L""},
      {"nothing pasted into a readonly input", L"r", L"x", ctrlV, ctrlC, L"read only", L"read only", L"read only"},
      {"a password is not copied", L"w", L"x", ctrlV, ctrlC, L"secretx", kSentinel, L"secretx"},
  };
  for (const ClipboardCase& c : cases) {
    SCOPED_TRACE(c.name);
    FocusOn(c.control);
    ASSERT_TRUE(PutOnClipboard(c.put));
    EXPECT_TRUE(Press(c.paste));
    EXPECT_EQ(ValueOf(c.control), c.value);
    EXPECT_TRUE(Ctrl('A'));
    // In several cases the pasted and the copied text are the same. Were the pasted text left on
    // the clipboard, a copy that did nothing would pass.
    PutOnClipboard(kSentinel);
    EXPECT_TRUE(Press(c.copy));
    EXPECT_EQ(ClipboardText(), c.copied);
    EXPECT_EQ(ValueOf(c.control), c.left);
  }
}

// A step of an undo case: text typed, or a key.
struct EditStep {
  // Null when the step is a key; the loop below tells the two kinds apart by this.
  const wchar_t* typed;
  KeyStroke key;
};

// The steps start in an empty textarea, with "PASTE" on the clipboard.
struct UndoCase {
  const char* name;
  std::vector<EditStep> steps;
  const wchar_t* value;
};

// Typing "ab", Left and "X" gives "aXb". The first undo goes back to "ab", the second to nothing,
// and one redo returns to "ab". Typing "n" over the selected "abc" both removes and inserts, but
// one undo must reverse the two together. After an undo, typing "d" empties the redo list, so
// Ctrl+Y leaves "d" alone.
TEST_F(Editing, UndoAndRedoGroupTypingAsEditorsDo) {
  const KeyStroke undo{'Z', true}, redo{'Y', true}, redoShift{'Z', true, true}, paste{'V', true};
  auto key = [](KeyStroke stroke) { return EditStep{nullptr, stroke}; };
  auto type = [](const wchar_t* text) { return EditStep{text, {}}; };
  const UndoCase cases[] = {
      {"typing is one step", {type(L"hello"), key(undo)}, L""},
      {"and comes back with Ctrl+Y", {type(L"hello"), key(undo), key(redo)}, L"hello"},
      {"a caret move ends the step", {type(L"ab"), key({VK_LEFT}), type(L"X"), key(undo)}, L"ab"},
      {"two steps undone", {type(L"ab"), key({VK_LEFT}), type(L"X"), key(undo), key(undo)}, L""},
      {"Ctrl+Shift+Z redoes", {type(L"ab"), key({VK_LEFT}), type(L"X"), key(undo), key(undo), key(redoShift)}, L"ab"},
      {"Backspaces in a row are one step", {type(L"abcd"), key({VK_BACK}), key({VK_BACK}), key(undo)}, L"abcd"},
      {"typing after a Backspace is a step of its own", {type(L"abcd"), key({VK_BACK}), type(L"X"), key(undo)}, L"abc"},
      {"a paste is a step of its own", {type(L"a"), key(paste), key(undo)}, L"a"},
      {"typing over a selection comes back whole", {type(L"abc"), key({'A', true}), type(L"n"), key(undo)}, L"abc"},
      {"a new edit drops what was undone", {type(L"abc"), key(undo), type(L"d"), key(redo)}, L"d"},
      {"CJK and an emoji", {type(L"\u4e2d\U0001F600"), key({VK_BACK}), key(undo)}, L"\u4e2d\U0001F600"},
  };
  for (const UndoCase& c : cases) {
    SCOPED_TRACE(c.name);
    FocusOn(L"t");
    // The paste case makes "aPASTE" of this, and one undo must take off the pasted part and keep
    // the "a" typed before it.
    PutOnClipboard(L"PASTE");
    for (const EditStep& step : c.steps) {
      // Typed text goes in as one event for each character, so "hello" is five events that a
      // single undo must take back.
      if (step.typed) Type(step.typed);
      else Press(step.key);
    }
    EXPECT_EQ(ValueOf(L"t"), c.value);
  }
}

// The script's value replaces the typed one, and the steps recorded against the old text no longer
// fit it. Ctrl+Z must find nothing to undo, neither emptying the box nor bringing "typed" back.
TEST_F(Editing, UndoForgetsAValueAScriptSet) {
  FocusOn(L"t");
  Type(L"typed");
  api::wkeRunJSW(view, L"document.getElementById('t').value = 'set'");
  Ctrl('Z');
  EXPECT_EQ(ValueOf(L"t"), L"set");
}

// Lets the table list calls by name. Each value needs its own case in the switch of the test
// below, or the step would silently do nothing.
enum class Op { SelectAll, UnSelect, Copy, Cut, Paste, Delete, Undo, Redo };

// Every case starts with the caret behind "hello wide world" and "clip" on the clipboard, so
// "clip" at the end shows that no operation wrote there.
struct OperationCase {
  const char* name;
  std::vector<Op> ops;
  const wchar_t* value;
  const wchar_t* clipboard;
};

// The same editing as above, asked for by direct calls instead of keys. A copy with nothing
// selected must leave the clipboard as it was, not empty it. A delete without a selection must not
// act as the Delete or Backspace key would.
TEST_F(Editing, EditorOperationsActOnTheFocusedControl) {
  const OperationCase cases[] = {
      {"select all and copy", {Op::SelectAll, Op::Copy}, L"hello wide world", L"hello wide world"},
      {"select all and cut", {Op::SelectAll, Op::Cut}, L"", L"hello wide world"},
      {"paste at the caret", {Op::Paste}, L"hello wide worldclip", L"clip"},
      {"paste over everything", {Op::SelectAll, Op::Paste}, L"clip", L"clip"},
      {"delete the selection", {Op::SelectAll, Op::Delete}, L"", L"clip"},
      {"unselect, then nothing to copy", {Op::SelectAll, Op::UnSelect, Op::Copy}, L"hello wide world", L"clip"},
      {"undo a delete", {Op::SelectAll, Op::Delete, Op::Undo}, L"hello wide world", L"clip"},
      {"redo it", {Op::SelectAll, Op::Delete, Op::Undo, Op::Redo}, L"", L"clip"},
      {"delete without a selection does nothing", {Op::Delete}, L"hello wide world", L"clip"},
  };
  for (const OperationCase& c : cases) {
    SCOPED_TRACE(c.name);
    FocusOn(L"a");
    PutOnClipboard(L"clip");
    for (Op op : c.ops) {
      switch (op) {
        case Op::SelectAll: api::wkeEditorSelectAll(view); break;
        case Op::UnSelect: api::wkeEditorUnSelect(view); break;
        case Op::Copy: api::wkeEditorCopy(view); break;
        case Op::Cut: api::wkeEditorCut(view); break;
        case Op::Paste: api::wkeEditorPaste(view); break;
        case Op::Delete: api::wkeEditorDelete(view); break;
        case Op::Undo: api::wkeEditorUndo(view); break;
        case Op::Redo: api::wkeEditorRedo(view); break;
      }
    }
    EXPECT_EQ(ValueOf(L"a"), c.value);
    EXPECT_EQ(ClipboardText(), c.clipboard);
  }
  // A fresh load leaves no control with the focus, so the same two calls must now take the text of
  // the page.
  ASSERT_TRUE(LoadHtml(kPage));
  api::wkeEditorSelectAll(view);
  api::wkeEditorCopy(view);
  EXPECT_EQ(ClipboardText(), L"Plain words \u4e2d\u6587\u5b57\u7b26 here.\r\nSecond paragraph") << "and on the page";
}

TEST_F(Editing, AnEditableBodyTakesTypingAndDeletion) {
  ASSERT_TRUE(LoadHtml(L"<body style='margin:0'><p style='margin:0'>abc</p></body>"));
  // No element is focused here: making the view editable is enough to give the page a caret.
  api::wkeSetEditable(view, true);
  wkeRect start = api::wkeGetCaretRect(view);
  EXPECT_GT(start.h, 0) << "the caret at the start of the text";
  // A space at the end of a line may be kept as a no-break space so that it shows. Both kinds are
  // read as a plain space, so the checks do not depend on which one is stored.
  auto text = [&] { return Eval(L"document.body.textContent.replace(/\\u00a0/g, ' ')"); };
  Type(L"X");
  EXPECT_EQ(text(), L"Xabc");
  EXPECT_GT(api::wkeGetCaretRect(view).x, start.x);
  Key(VK_END);
  Type(L" \u4e2d");
  EXPECT_EQ(text(), L"Xabc \u4e2d") << "a space at the end shows as typed";
  Key(VK_BACK);
  EXPECT_EQ(text(), L"Xabc ");
  Key(VK_HOME);
  Key(VK_DELETE);
  EXPECT_EQ(text(), L"abc ");
  // Home and Delete have left the caret at the start, so the paste lands in front of "abc ".
  PutOnClipboard(L"P");
  Ctrl('V');
  EXPECT_EQ(text(), L"Pabc ");
  Ctrl('Z');  // undo belongs to text controls
  EXPECT_EQ(text(), L"Pabc ");
  api::wkeSetEditable(view, false);
  Type(L"Y");
  EXPECT_EQ(text(), L"Pabc ") << "no longer editable";
}

// The log names the events in the order the page heard them. The clipboard starts as "clip" and
// the value as "abc", so a cancelled command must leave both as they were.
struct PageEventCase {
  const char* name;
  const wchar_t* prevent;  // the event the page cancels ("" for none)
  KeyStroke key;
  const wchar_t* value;
  const wchar_t* clipboard;
  const wchar_t* log;
};

// Ctrl+A raises the select event, so each log begins with it. The page's handler writes the log
// before it cancels, so a cancelled event is still listed. Cancelling select changes nothing: the
// copy after it still finds "abc" selected.
TEST_F(Editing, PagesSeeCopyCutPasteAndSelectAndMayCancelThem) {
  const wchar_t page[] =
      L"<body style='margin:0'><input id=a style='margin:0' value='abc' onselect='on(event)'>"
      L"<script>var log = [], prevent = ''; function on(e) { log.push(e.type); if (e.type == prevent) e.preventDefault(); }"
      L"document.addEventListener('copy', on); document.addEventListener('cut', on);"
      L"document.addEventListener('paste', on);</script></body>";
  const PageEventCase cases[] = {
      {"copy", L"", {'C', true}, L"abc", L"abc", L"select,copy"},
      {"copy cancelled", L"copy", {'C', true}, L"abc", L"clip", L"select,copy"},
      {"cut", L"", {'X', true}, L"", L"abc", L"select,cut"},
      {"cut cancelled", L"cut", {'X', true}, L"abc", L"clip", L"select,cut"},
      {"paste", L"", {'V', true}, L"clip", L"clip", L"select,paste"},
      {"paste cancelled", L"paste", {'V', true}, L"abc", L"clip", L"select,paste"},
      {"select cannot be cancelled", L"select", {'C', true}, L"abc", L"abc", L"select,copy"},
  };
  for (const PageEventCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(LoadHtml(page));
    // The event to cancel is named before Ctrl+A is pressed, since select is raised by that key
    // and not by the one under test.
    api::wkeRunJSW(view, (L"prevent = '" + std::wstring(c.prevent) + L"'; document.getElementById('a').focus()").c_str());
    PutOnClipboard(L"clip");
    Ctrl('A');
    Press(c.key);
    EXPECT_EQ(ValueOf(L"a"), c.value);
    EXPECT_EQ(ClipboardText(), c.clipboard);
    EXPECT_EQ(Eval(L"log.join()"), c.log);
  }
}

struct ClipboardDataCase {
  const char* name;
  const wchar_t* handler;  // the body of a listener of the event the key raises
  KeyStroke key;
  // The log's entries are joined with commas, and an empty one leaves only its comma. "clip,clip,"
  // therefore ends with the empty answer for text/html, and ",own abc" begins with a read made
  // before anything was set.
  const wchar_t* log, *clipboard, *value;  // as headless Chromium gives them
};

// Handlers read a paste's text and give a copy's or cut's through the
// event's clipboardData.
TEST_F(Editing, HandlersUseTheEventsClipboardData) {
  // What a handler sets reaches the clipboard only if it also cancels the event. Uncancelled, the
  // selection "abc" is copied and 'own' is dropped. Cancelled with its data cleared again, nothing
  // is written and "clip" stays.
  const ClipboardDataCase cases[] = {
      {"a paste read as text", L"log.push(d.getData('text'), d.getData('Text'), d.getData('text/html'))", {'V', true},
       L"clip,clip,", L"clip", L"clip"},
      {"a paste's data cannot be changed", L"d.setData('text', 'no'); log.push(d.getData('text'))", {'V', true},
       L"clip", L"clip", L"clip"},
      {"a copy's own text, the event cancelled",
       L"log.push(d.getData('text')); d.setData('text/plain', 'own ' + getSelection()); log.push(d.getData('text'));"
       L"e.preventDefault()",
       {'C', true}, L",own abc", L"own abc", L"abc"},
      {"not cancelled: the selection is copied", L"d.setData('text/plain', 'own')", {'C', true}, L"", L"abc", L"abc"},
      {"a cut's own text, cancelled: nothing cut", L"d.setData('text', '剪'); e.preventDefault()", {'X', true}, L"",
       L"剪", L"abc"},
      {"cleared again: the clipboard as it was", L"d.setData('text', 'x'); d.clearData(); e.preventDefault()",
       {'C', true}, L"", L"clip", L"abc"},
  };
  for (const ClipboardDataCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The event to listen for follows from the key, and any key other than V or C counts as a cut.
    // A case with another key, such as Shift+Insert, would need this extended.
    std::wstring type = c.key.key == 'V' ? L"paste" : c.key.key == 'C' ? L"copy" : L"cut";
    ASSERT_TRUE(LoadHtml(L"<body><input id=a value='abc'><script>var log = [];"
                         L"document.addEventListener('" + type + L"', function (e) { var d = e.clipboardData; " +
                         c.handler + L"; });</script></body>"));
    // The whole value is selected, so an uncancelled paste replaces "abc" with "clip" instead of
    // adding to it.
    api::wkeRunJSW(view, L"document.getElementById('a').select(); document.getElementById('a').focus()");
    PutOnClipboard(L"clip");
    Press(c.key);
    EXPECT_EQ(Eval(L"log.join()"), c.log);
    EXPECT_EQ(ClipboardText(), c.clipboard);
    EXPECT_EQ(ValueOf(L"a"), c.value);
  }
  EXPECT_EQ(Eval(L"typeof document.createEvent('Event').clipboardData"), L"undefined") << "only on these events";
}

// A log entry is the event's type, an @ and the id of its target, or the node name where the
// target has no id.
struct UnusableCommandCase {
  const char* name;
  const wchar_t* setup;
  KeyStroke key;
  const wchar_t* log, *clipboard;  // as headless Chromium gives them
};

// Copy, cut and paste are told to the page where they can do nothing, and
// a handler may give a copy's text of its own.
TEST_F(Editing, PagesHearOfCommandsThatCannotAct) {
  // With no control focused the events go to the body, hence "copy@BODY". A read-only box still
  // hears of a cut or paste that it will not carry out.
  const UnusableCommandCase cases[] = {
      {"copy with nothing selected", L"a.focus()", {'C', true}, L"copy@a", L"clip"},
      {"cut with nothing selected", L"a.focus()", {'X', true}, L"cut@a", L"clip"},
      {"cut in a read-only box", L"r.focus(); r.select()", {'X', true}, L"cut@r", L"clip"},
      {"paste into a read-only box", L"r.focus(); r.select()", {'V', true}, L"paste@r", L"clip"},
      {"copy on the page with nothing selected", L"", {'C', true}, L"copy@BODY", L"clip"},
      {"paste on the page", L"", {'V', true}, L"paste@BODY", L"clip"},
      {"a handler's own text", L"give = 'given'", {'C', true}, L"copy@BODY", L"given"},
  };
  for (const UnusableCommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(LoadHtml(
        L"<body><input id=a value='abc'><input id=r readonly value='ro'><script>var log = [], give = '';"
        L"a = document.getElementById('a'); r = document.getElementById('r');"
        L"['copy', 'cut', 'paste'].forEach(function (type) { document.addEventListener(type, function (e) {"
        L"  log.push(type + '@' + (e.target.id || e.target.nodeName));"
        L"  if (give) { e.clipboardData.setData('text', give); e.preventDefault(); } }); });</script></body>"));
    // The setup uses the globals a, r and give, which the page's script has made by the time the
    // load is finished.
    api::wkeRunJSW(view, c.setup);
    PutOnClipboard(L"clip");
    Press(c.key);
    EXPECT_EQ(Eval(L"log.join()"), c.log);
    EXPECT_EQ(ClipboardText(), c.clipboard);
    EXPECT_EQ(Eval(L"a.value + ',' + r.value"), L"abc,ro") << "nothing cut or pasted";
  }
}

// Counts only the events of the listed keys, which start from a box holding "ab" with the caret
// behind it.
struct InputEventCase {
  const char* name;
  std::vector<KeyStroke> keys;
  int inputs;
};

// Every edit is told by an input event, the value changed by then (a
// search box's suggestions follow a paste as they follow typing).
TEST_F(Editing, EveryEditIsToldByAnInputEvent) {
  // Ctrl+A and Home change no text and so raise no event: the cut and the Delete case press two
  // keys and still expect one.
  const InputEventCase cases[] = {
      {"paste", {{'V', true}}, 1},
      {"Shift+Insert", {{VK_INSERT, false, true}}, 1},
      {"cut", {{'A', true}, {'X', true}}, 1},
      {"undo", {{'Z', true}}, 1},
      {"undo and redo", {{'Z', true}, {'Y', true}}, 2},
      {"Backspace", {{VK_BACK}}, 1},
      {"Delete", {{VK_HOME}, {VK_DELETE}}, 1},
  };
  for (const InputEventCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(LoadHtml(L"<body><input id=a><script>var log = []; a = document.getElementById('a');"
                         L"a.oninput = function () { log.push(a.value); };</script></body>"));
    api::wkeRunJSW(view, L"a.focus()");
    Type(L"ab");
    // Typing "ab" has filled the log already, so it is emptied before the keys are pressed.
    api::wkeRunJSW(view, L"log = []");
    PutOnClipboard(L"P");
    for (const KeyStroke& key : c.keys) Press(key);
    EXPECT_EQ(Eval(L"log.length"), std::to_wstring(c.inputs));
    // The handler noted the value at the time of the event. Had the event come before the change,
    // the last entry would hold the older text.
    EXPECT_EQ(Eval(L"log[log.length - 1] == a.value"), L"true");
  }
}

// A page's own copy button (a textarea made, selected, copied with
// document.execCommand, taken away) and the other editing commands, with
// the values Chromium gives.
TEST_F(Editing, DocumentExecCommandRunsTheEditorCommands) {
  ASSERT_TRUE(LoadHtml(
      L"<body style='margin:0'><button style='margin:0;width:100px;height:30px' onclick='copyAnswer()'>copy</button>"
      L"<p id=answer>\u5510\u4ee3\u8bd7\u4eba\u674e\u767d\u3002</p><input id=a value='abc'><script>var log = [];"
      L"a = document.getElementById('a');"
      L"function copyAnswer() { var t = document.createElement('textarea');"
      L"  t.value = document.getElementById('answer').textContent; document.body.appendChild(t); t.select();"
      L"  log.push(document.execCommand('copy')); document.body.removeChild(t); }"
      L"document.addEventListener('copy', function () { log.push('copy event'); });</script></body>"));
  PutOnClipboard(L"clip");
  // The log holds only "false": the command is refused before the page's copy listener is called.
  EXPECT_EQ(Eval(L"(copyAnswer(), log.join())"), L"false") << "not without the user's input";
  EXPECT_EQ(ClipboardText(), L"clip");
  api::wkeRunJSW(view, L"log = []");
  // The point lies inside the button, 100 by 30 pixels at the top left corner, so the same
  // function now runs within a user's click.
  Click(20, 10);
  // The listener runs inside execCommand, so its entry comes before the one with the command's
  // result.
  EXPECT_EQ(Eval(L"log.join()"), L"copy event,true");
  EXPECT_EQ(ClipboardText(), L"\u5510\u4ee3\u8bd7\u4eba\u674e\u767d\u3002");
  // Reading the clipboard is refused to the script, and the value keeps its text although all of
  // it is selected.
  EXPECT_EQ(Eval(L"(a.select(), document.execCommand('paste') + ',' + a.value)"), L"false,abc");
  EXPECT_EQ(Eval(L"(a.setSelectionRange(0, 0), document.execCommand('selectAll') + ',' + a.selectionStart + ','"
                 L" + a.selectionEnd)"),
            L"true,0,3");
  // selectAll has left "abc" selected. End drops the selection, so the "x" is added and does not
  // replace it, which gives undo and redo a step between "abc" and "abcx".
  Key(VK_END);
  Type(L"x");
  EXPECT_EQ(Eval(L"document.execCommand('undo') + ',' + a.value"), L"true,abc");
  EXPECT_EQ(Eval(L"document.execCommand('redo') + ',' + a.value"), L"true,abcx");
  EXPECT_EQ(Eval(L"document.execCommand('bogus') + ',' + document.queryCommandSupported('copy') + ','"
                 L" + document.queryCommandSupported('bogus')"),
            L"false,true,false");
}

TEST_F(Editing, ScriptsReadAndSetTheSelectionOfAControl) {
  ASSERT_TRUE(LoadHtml(L"<body><input id=a value='a\U0001F600bc'></body>"));
  // The emoji takes two units, so the value's five are "a" at 0, the pair at 1 and 2, "b" at 3 and
  // "c" at 4. The range from 1 to 3 holds the pair whole.
  api::wkeRunJSW(view, L"a = document.getElementById('a'); a.focus(); a.setSelectionRange(1, 3)");
  EXPECT_EQ(Copied(), L"\U0001F600") << "in UTF-16 units, as scripts count";
  EXPECT_EQ(Eval(L"a.selectionStart + ',' + a.selectionEnd"), L"1,3");
  // The anchor stays at 1 while the moving end goes from 3 to 0, so the selection turns round and
  // is read as 0,1.
  Press({VK_HOME, false, true});
  EXPECT_EQ(Eval(L"a.selectionStart + ',' + a.selectionEnd"), L"0,1");
  api::wkeRunJSW(view, L"a.select()");
  EXPECT_EQ(Copied(), L"a\U0001F600bc");
  EXPECT_EQ(Eval(L"window.getSelection().toString()"), L"a\U0001F600bc") << "a control's selection counts";
  EXPECT_EQ(Eval(L"window.getSelection().rangeCount"), L"0") << "but is not a range of the page";
  api::wkeRunJSW(view, L"a.setSelectionRange(9, 1)");
  EXPECT_EQ(Eval(L"a.selectionStart + ',' + a.selectionEnd"), L"1,1") << "a start past the end is the end";
  // The end is brought down to the length, 5, which leaves only the unit at 4.
  api::wkeRunJSW(view, L"a.setSelectionRange(4, 99)");
  EXPECT_EQ(Copied(), L"c") << "an end past the value is its end";
}

struct ScriptSelectionCase {
  const char* name;
  const wchar_t* script;      // run first; Tab and Ctrl+A pressed when it names them
  const wchar_t* expression;  // then read
  const wchar_t* seen;        // as headless Chromium gives it
};

// What scripts read of a control's selection, step by step (each case
// starts from a fresh page): the values Chromium gives for the same steps.
TEST_F(Editing, ScriptsSeeAControlsSelectionAsInChromium) {
  // The select handler logs whether the event can be cancelled. The second input gives the focus
  // somewhere to go and come back from.
  const wchar_t page[] =
      L"<body><input id=a value='abc'><input id=b><script>var log = [];"
      L"document.getElementById('a').onselect = function (e) { log.push('select ' + e.cancelable); };</script>"
      L"<script>a = document.getElementById('a'); b = document.getElementById('b');</script></body>";
  const wchar_t* edges = L"a.selectionStart + ',' + a.selectionEnd";
  // Setting 'hello' moves the caret behind its five letters whether or not the box is focused.
  // After select(), setting the range 0 to 3 on "abc" asks for what is already selected, so it
  // adds no second event.
  const ScriptSelectionCase cases[] = {
      {"never focused", L"", edges, L"0,0"},
      {"focused by a script: the caret at the start", L"a.focus()", edges, L"0,0"},
      {"a value set: the caret at its end", L"a.value = 'hello'", edges, L"5,5"},
      {"a value set while focused", L"a.focus(); a.value = 'hello'", edges, L"5,5"},
      {"a selection kept across the focus", L"a.setSelectionRange(1, 2); a.focus(); b.focus(); a.focus()", edges, L"1,2"},
      {"Tab selects all of it", L"Tab", L"a.selectionStart + ',' + a.selectionEnd + ' ' + log", L"0,3 select false"},
      {"select() tells it soon after, not at once", L"a.select(); document.title = log.length", L"log.length", L"1"},
      {"no select event when nothing changed", L"a.select(); a.setSelectionRange(0, 3)", L"log.length", L"1"},
      {"Ctrl+A tells it", L"a.focus(); Ctrl+A", L"log", L"select false"},
      {"toString() gives the control's selected text", L"a.focus(); a.setSelectionRange(1, 3)",
       L"window.getSelection().toString()", L"bc"},
  };
  for (const ScriptSelectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(LoadHtml(page));
    std::wstring script = c.script;
    if (script == L"Tab") {
      Key(VK_TAB);
    } else {
      // "Ctrl+A" at the end is a key to press and not script: of "a.focus(); Ctrl+A" only the part
      // before it is run.
      bool ctrlA = script.ends_with(L"Ctrl+A");
      api::wkeRunJSW(view, script.substr(0, ctrlA ? script.find(L"Ctrl+A") : script.size()).c_str());
      if (ctrlA) Ctrl('A');
    }
    // That case writes the log's length to the title straight after select(), so "0" shows that
    // the event had not been raised yet.
    if (script.find(L"title") != std::wstring::npos) {
      EXPECT_EQ(Title(), "0") << "not while the script runs";
    }
    // A timer due at once runs after what was queued before it.
    api::wkeRunJSW(view, L"setTimeout(function () { document.title = 'queued ones ran'; }, 0)");
    // The wait comes before the expression is read, because a select event still queued would be
    // missing from the log.
    ASSERT_TRUE(PumpUntil([&] { return Title() == "queued ones ran"; }));
    EXPECT_EQ(Eval(c.expression), c.seen);
  }
}

// Alt is held to the end of the test, so it covers both presses. Each must be answered as not
// handled, even Ctrl+C.
TEST_F(Editing, ShortcutsWithAltAreLeftToTheProgram) {
  FocusOn(L"a");
  HeldKeys alt{VK_MENU};
  EXPECT_FALSE(Key('A'));
  EXPECT_FALSE(Press({'C', true}));
}

}  // namespace
}  // namespace integration
