// Input of one view: mouse, wheel, keys, typed text, the editor commands and
// the context menu go to the page's interaction model; what it answers
// (repaints, the cursor, the link under the mouse, page events, link
// navigations and form submissions, text for the clipboard) goes to the view
// through InputHost and to the system (the cursor, the clipboard, the menu).
#pragma once

#include <string>
#include <string_view>

#include "core/interaction.h"
#include "platform/dom_event.h"
#include "platform/page.h"
#include "platform/request.h"

namespace standin {

// What input asks of its view. After any call that reaches the program or
// the page's scripts, the view may be gone: Gone() says so.
class InputHost {
 public:
  // Paints the area (view coordinates), or all of it, again soon.
  virtual void Repaint(const Rect& area) = 0;
  virtual void RepaintAll() = 0;
  // The page scrolled by dy: what the view showed at y shows at y - dy now.
  virtual void Scrolled(int dy) = 0;
  // The mouse-over-url callback: the link under the mouse ("" for none).
  virtual void HoverLinkChanged(const std::string& url) = 0;
  // A page event for the scripts; false when a handler cancelled its default action.
  virtual bool FireDomEvent(const Node* target, const DomEvent& event) = 0;
  // The page scrolled (the wheel, keys, the scroll bar): the scripts hear of it.
  virtual void PageScrolled() = 0;
  // A box's content scrolled under the wheel: the scripts hear of it.
  virtual void BoxScrolled(const Node* box) = 0;
  // A link's navigation, with the link's target ("" for none, "_blank" for
  // a new window, a frame's name).
  virtual void FollowLink(LoadRequest request, std::string_view target) = 0;
  // A form's submission, in this view.
  virtual void Submit(LoadRequest request) = 0;
  // The main frame is loading.
  virtual bool Loading() const = 0;
  // Back (-1), forward (+1) and reload, for the context menu.
  virtual bool CanGoInHistory(int offset) = 0;
  virtual void GoInHistory(int offset) = 0;
  virtual void Reload() = 0;
  // The window that shows the view (null when none was given).
  virtual HWND HostWindow() const = 0;
  virtual bool Gone() const = 0;
  // Tab (Shift+Tab when backwards) in the page: the focus moves on through
  // the view's documents, into frames and out of them.
  virtual void Tab(bool backwards) = 0;

 protected:
  ~InputHost() = default;
};

enum class EditorCommand { SelectAll, Unselect, Copy, Cut, Paste, Delete, Undo, Redo };

class PageInput {
 public:
  PageInput(InputHost& host, Page& page);
  ~PageInput();
  PageInput(const PageInput&) = delete;
  PageInput& operator=(const PageInput&) = delete;

  // Each returns whether the page used the input.
  // WM_MOUSEMOVE, WM_LBUTTON*, WM_MOUSELEAVE; flags are the MK_ key flags.
  bool Mouse(unsigned message, int x, int y, unsigned flags);
  // The wheel at a view point: the innermost box under it that the user
  // scrolls and that can move that way, else the page; true only when
  // something scrolled.
  bool Wheel(int x, int y, int delta);
  bool KeyDown(unsigned virtualKey);           // the editing shortcuts with Ctrl; Alt's are the program's
  bool KeyUp(unsigned virtualKey);             // true when a handler cancelled it
  bool Character(unsigned charCode);           // a UTF-16 unit; surrogate pairs come in two
  // The context menu at a view point; (-1, -1) asks for it from the keyboard.
  bool ContextMenu(int x, int y);

  // Sends a form's fields by GET (as the query) or POST (as the body), in the
  // page's own charset as browsers do.
  void SubmitForm(const FormSubmission& form);

  // Tab's move of the focus within this document (see Interaction::MoveFocus),
  // and a focus set from outside (a frame element as the keys go into its
  // frame; scrolled into view when scroll).
  void MoveFocus(bool backwards, bool wrap);
  void Focus(const Node* element, bool scroll);

  // The editor commands, on the focused control or the page.
  void Run(EditorCommand command);
  void SetEditable(bool editable);

  // The view's focus: the caret shows, blinking, only while it has it.
  void SetFocus(bool focused);
  bool focused() const { return focused_; }
  // The caret is in the visible half of its blink.
  bool CaretShown() const { return focused_ && blinkOn_; }
  Rect CaretRect();

  // The cursor the page asks for (the busy-in-background arrow while the
  // main frame loads): set for WM_SETCURSOR and on the move that changes it;
  // and the engine's code for it (0 pointer, 2 hand, 3 I-beam).
  void ShowCursor() const;
  int CursorType() const;
  // The main frame started or stopped loading: the cursor over the view shows it now.
  void LoadingChanged();

 private:
  bool Apply(const Events& events, int x = 0, int y = 0);
  Interaction& Ready();
  const Node* KeyTarget();
  const Node* CommandTarget();
  void FollowLink(const NavigationRequest& link);
  // The page events of the mouse and of the keys, with what their objects tell.
  DomEvent MouseEvent(const char* type, int x, int y, const Node* related = nullptr) const;
  DomEvent KeyEvent(const char* type, unsigned keyCode, unsigned charCode) const;
  // Whether node is in the page's document (a handler may have taken it away).
  bool InPage(const Node* node) const;
  // mouseout, mouseleave, mouseover and mouseenter between two elements.
  void HoverChanged(const Node* left, const Node* entered, int x, int y);
  int CountClick(unsigned message, int x, int y);
  void RestartBlink();
  void StopBlink();
  bool PointerOverHost() const;

  InputHost& host_;
  Page& page_;
  bool focused_ = false;
  Cursor cursor_ = Cursor::Arrow;
  wchar_t highSurrogate_ = 0;  // the first half of a character typed in two key presses
  // Double and triple clicks: where and when the last click was, and its count.
  DWORD lastClickTime_ = 0;
  int lastClickX_ = 0, lastClickY_ = 0, clicks_ = 0;
  int buttons_ = 0;  // the mouse buttons held, as events tell them (1 left, 2 right, 4 middle)
  UINT_PTR blinkTimer_ = 0;
  bool blinkOn_ = true;
};

}  // namespace standin
