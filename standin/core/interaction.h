// The portable interaction model of the stand-in engine: hit testing, hover
// and cursor, focus and Tab order, editing of text controls with a caret,
// activation of links and buttons, form submission intents, scrolling.
// Portable, no Win32: the platform side translates window messages into
// these calls and acts on the returned Events (navigate, submit, set the
// cursor, repaint, fire script events).
//
// Coordinates given to and returned by the mouse functions and CaretRect are
// viewport coordinates (client pixels); document y = viewport y + ScrollY().
// Carets count code points of the control's UTF-8 value, not bytes.
//
// Selection: the focused text control has one (anchor to caret); outside
// controls the page's text has one (page_text.h points). A click clears
// them, a drag, Shift+click, a double click (a word), a triple click (a
// paragraph), Shift with the caret keys and SelectAll make them. The editor
// commands (copy's text, cut, paste, delete, undo, redo) act on the focused
// control, or on the page's text when the body is editable (SetEditable).
//
// Node lifetime: the model keeps pointers to the focused, hovered and
// pressed elements. Call SetLayout after every relayout, and NodeRemoved
// before a subtree is detached or freed (scripts), so no stale pointer is
// used. The model edits control values (Node::value) and the `checked`
// attribute of check boxes and radios; the nodes come from the caller's
// mutable tree (the layout only holds them as const).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "display_list.h"
#include "dom.h"
#include "layout.h"
#include "line_widths.h"
#include "page_text.h"
#include "text_metrics.h"
#include "undo.h"

namespace standin {

enum class Key { Tab, Enter, Backspace, Delete, Left, Right, Up, Down, Home, End, PageUp, PageDown, Space, Escape };
enum class Cursor { Arrow, Hand, IBeam };

inline constexpr int kWheelStepPx = 40;  // per line: one wheel notch (120) scrolls 3 lines

// A request to navigate (a link's activation). href is the attribute's raw
// value: the caller resolves it against the document's URL.
struct NavigationRequest {
  const Node* link = nullptr;
  std::string href;
  std::string target;  // the link's target attribute ("" if none)
};

// A request to submit a form: action is the raw attribute (formaction of
// the submitter if it has one; "" = the document's own URL), method "GET" or
// "POST", fields the successful controls in document order.
struct FormSubmission {
  const Node* form = nullptr;
  const Node* submitter = nullptr;  // the submit button, or null (implicit submission without one)
  std::string action;
  std::string method = "GET";
  std::string enctype;  // the raw enctype attribute ("" = urlencoded)
  std::string target;
  std::vector<std::pair<std::string, std::string>> fields;
};

// What one input did. Every field is optional; the platform acts on those set.
struct Events {
  bool repaint = false;
  Rect dirty;                   // viewport coordinates; meaningful when repaint
  bool cursorChanged = false;
  Cursor cursor = Cursor::Arrow;
  bool scrolled = false;        // ScrollY() changed
  int scrolledBy = 0;           // by this much: what showed at y shows at y - scrolledBy
  bool handled = false;         // the key was used (Tab, editing, scrolling)
  std::optional<NavigationRequest> navigate;
  std::optional<FormSubmission> submit;
  const Node* clicked = nullptr;  // the element a click (or keyboard activation) hit: onclick
  const Node* blurred = nullptr;  // focus left this element: onblur
  const Node* focused = nullptr;  // focus went to this element: onfocus
  const Node* input = nullptr;    // this control's value changed: oninput
  const Node* selected = nullptr; // the user selected text in this control: onselect
  bool hoverLinkChanged = false;  // the link under the mouse changed: mouse-over-url callback
  std::string hoverHref;          // its raw href ("" when over no link)
};

struct HitResult {
  Node* element = nullptr;  // the innermost element at the point (null: canvas)
  Node* link = nullptr;     // the nearest <a href> around it
  Node* control = nullptr;  // the form control at the point
  bool scrollBar = false;   // the point is on the vertical scroll bar
};

class Interaction {
 public:
  explicit Interaction(TextMeasurer& measurer) : m_(measurer) {}

  // The current layout (owned by the caller; null = nothing shown). Keeps the
  // focus if the focused element is still laid out and focusable, drops it
  // otherwise; clamps the scroll offset.
  void SetLayout(const LayoutResult* layout);
  const LayoutResult* layout() const { return layout_; }
  // Forget every pointer into this subtree (call before removing it).
  void NodeRemoved(const Node* subtreeRoot);
  // Forget every pointer into the tree (call before a new document replaces it).
  void DocumentReplaced();

  HitResult HitTest(int x, int y) const;

  Events MouseMove(int x, int y);  // hover, cursor, scroll thumb drag, selection drag
  // Focus, caret placement, selection, press, scroll bar. clicks counts the
  // clicks of a double or triple click; shift extends the selection.
  Events MouseDown(int x, int y, int clicks = 1, bool shift = false);
  Events MouseUp(int x, int y);    // click: activation of links, buttons, check boxes
  Events MouseLeave();
  Events Wheel(int wheelDelta);    // WM_MOUSEWHEEL units: +120 = one notch up
  Events ScrollBy(int dy);
  Events ScrollTo(int y);          // clamped to 0..MaxScrollY

  // A key press. With a text control focused: editing keys and Enter
  // (implicit submission in an input, a new line in a textarea); Space is
  // used but inserts nothing, since typed characters, the space among them,
  // come only through InsertText. On a focused link Enter navigates; on a
  // button Enter/Space activate. Tab and Shift+Tab move the focus through
  // Focusables() and wrap. Otherwise the arrows, PageUp/PageDown, Home/End
  // and Space scroll. Shift extends a selection with the caret keys; Ctrl
  // moves them by words (Left, Right) or to the text's ends (Home, End).
  Events KeyDown(Key key, bool shift = false, bool ctrl = false);
  // Typed text (a character or an IME result) into the focused text control
  // (or the editable body) over the selection; control characters are
  // dropped (a textarea keeps '\n'), and so are line breaks in a one-line
  // input; maxlength is honoured. A paste is an undo step of its own.
  Events InsertText(std::string_view utf8, bool paste = false);

  // The editor commands.
  Events SelectAll();
  Events Unselect();
  Events DeleteSelection();  // a cut's second half, and the Delete command
  Events Undo();
  Events Redo();
  // The selected text (page text as laid out); "" in a password field.
  // Scripts read it with each paragraph set off by an empty line.
  std::string SelectedText(bool paragraphs = false) const;
  bool HasSelection() const;
  // Typing would go somewhere: a focused, writable text control, or the editable body.
  bool CanEdit() const;
  bool CanCut() const { return CanEdit() && HasSelection() && !InPassword(); }
  bool CanCopy() const { return HasSelection() && !InPassword(); }
  bool CanSelectAll() const;
  // Where the commands' page events go: the focused element, else the
  // element where the page's selection starts (null: the body's).
  const Node* CommandTarget() const;

  // The selection of a text control, focused or not: [start, end) code points.
  std::pair<size_t, size_t> ControlSelection(const Node* control) const;
  // setSelectionRange and select(): clamped to the value; start > end gives end, end.
  void SetControlSelection(const Node* control, size_t start, size_t end);

  // The body takes typing, deletion and a caret of its own (contentEditable).
  void SetEditable(bool editable);
  bool editable() const { return editable_; }
  // Tells that the tree changed (text typed into the editable body): the
  // caller restyles and lays out again, then calls SetLayout.
  bool TakeDocumentChanged() { return std::exchange(documentChanged_, false); }

  // The colours selected text is shown in (the system's highlight colours).
  void SetSelectionColors(Color background, Color text) {
    highlight_ = background;
    highlightText_ = text;
  }

  // Programmatic focus (element.focus()), the element scrolled into view
  // unless told not to; null = blur.
  Events Focus(const Node* element, bool scroll = true);
  // Tab's move (Shift+Tab's when backwards) from the focused element, or
  // from the document's start (end) without one. Past the last (first)
  // focusable the focus goes round when wrap, else it leaves the document
  // (Focused() is null then): a frame's document hands Tab on to the one around.
  Events MoveFocus(bool backwards, bool wrap);
  Events Blur() { return Focus(nullptr); }

  const Node* Focused() const { return focused_; }
  const Node* Hovered() const { return hovered_; }
  const Node* Pressed() const { return pressed_; }
  // Focusable elements in document order: links with href, enabled
  // controls and frames that are rendered (see LayoutResult::focusables).
  const std::vector<const Node*>& Focusables() const;

  size_t Caret() const { return caret_; }  // code point index in the focused control
  void SetCaret(size_t codePoint);         // clamped to the value's length; no selection
  Rect CaretRect() const;                  // viewport coordinates; empty without a caret
  Rect CaretDocRect() const;               // the same in document coordinates
  int ScrollY() const { return scrollY_; }

  // The state the display list shows (pass to BuildViewportDisplayList).
  PaintState MakePaintState(bool caretBlinkOn = true) const;

  // The submission of a form for a submitter (null: none), as in HTML:
  // enabled, named text/password/hidden/search/email/url/tel/number inputs,
  // checked check boxes and radios (value default "on"), textareas, selects
  // (the selected option's value), and the submitter's name/value, in
  // document order.
  static FormSubmission CollectForm(const Node& form, const Node* submitter);

 private:
  bool IsTextControl(const Node* node) const;
  const LayoutFragment* FragmentOf(const Node* control) const;
  Rect ToViewport(Rect rect) const { return Rect{rect.x, rect.y - scrollY_, rect.width, rect.height}; }
  Rect Viewport() const;
  void FullRepaint(Events& ev) const;
  void ControlRepaint(Events& ev) const;
  void ChangeFocus(const Node* element, Events& ev, bool scroll = true);
  void ScrollIntoView(const Rect& docRect, Events& ev);
  void SetScroll(int y, Events& ev);
  void Activate(Node* element, Events& ev);
  // The parts of KeyDown.
  void MoveFocus(bool backwards, bool wrap, Events& ev);
  bool EditingKey(Key key, bool shift, bool ctrl, Events& ev);
  bool ActivationKey(Key key, Events& ev);
  void ScrollingKey(Key key, bool shift, Events& ev);
  void KeepCaretVisible();
  size_t CaretFromPoint(const Node* control, int docX, int docY) const;
  std::string DisplayedValue(const Node& control) const;
  // The positions along a text field's displayed value, kept from the last
  // time while its text before them is the same.
  LineWidths& FieldWidths(std::string_view text, const FontSpec& font) const;
  void EditValue(Events& ev);
  // Editing (editing.cpp).
  bool InPassword() const;
  bool Writable(const Node* control) const;
  bool Selecting() const { return anchor_ != caret_; }
  void MoveCaret(size_t to, bool extend, Events& ev);
  void ReplaceRange(size_t from, size_t to, std::string_view text, EditKind kind, Events& ev);
  void ReplaceSelection(std::string_view text, EditKind kind, Events& ev);
  void RestoreEdit(const EditState& state, Events& ev);
  EditState CurrentEdit() const;
  void EndUndoGroup();  // the selection moved: the next edit is a step of its own
  void ControlMouseDown(const Node* control, int x, int docY, int clicks, bool shift, bool wasFocused, Events& ev);
  // The page's text (page_selection.cpp).
  void PageMouseDown(int x, int docY, int clicks, bool shift, Events& ev);
  void ClearPageSelection(Events& ev);
  bool PageSelectionKey(Key key, bool shift, bool ctrl, Events& ev);
  bool EditablePageKey(Key key, bool shift, bool ctrl, Events& ev);
  std::optional<std::pair<FragmentPoint, FragmentPoint>> PageRange() const;
  void InsertIntoPage(std::string_view text, Events& ev);
  void DeleteInPage(bool forward, Events& ev);
  Rect PageCaretDocRect() const;

  TextMeasurer& m_;
  const LayoutResult* layout_ = nullptr;
  const Node* focused_ = nullptr;
  const Node* hovered_ = nullptr;
  const Node* pressed_ = nullptr;
  const Node* hoverLink_ = nullptr;
  size_t caret_ = 0;
  size_t anchor_ = 0;  // the other end of the focused control's selection
  std::unordered_map<const Node*, std::pair<size_t, size_t>> keptSelections_;  // of controls without focus
  std::unordered_map<const Node*, UndoHistory> undo_;
  std::optional<TextPoint> pageAnchor_, pageFocus_;  // the page's selection (equal: a caret only)
  enum class Drag { None, Control, Page } drag_ = Drag::None;
  bool editable_ = false;
  bool documentChanged_ = false;
  Color highlight_{0, 120, 215, 255}, highlightText_{255, 255, 255, 255};
  int scrollY_ = 0;
  int controlScrollX_ = 0, controlScrollY_ = 0;
  mutable LineWidths fieldWidths_;  // of the focused text field (measuring keeps them)
  bool draggingThumb_ = false;
  int dragOffset_ = 0;
  Cursor cursor_ = Cursor::Arrow;
};

}  // namespace standin
