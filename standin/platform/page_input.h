// Input of one view: mouse, wheel, keys and typed text go to the page's
// interaction model; what it answers (repaints, the cursor, the link under
// the mouse, page events, link navigations and form submissions) goes to the
// view through InputHost.
#pragma once

#include <string>
#include <string_view>

#include "core/interaction.h"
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
  virtual bool FireDomEvent(const Node* target, std::string_view type, unsigned keyCode) = 0;
  // A link's navigation; newWindow when the link asks for a new window.
  virtual void FollowLink(LoadRequest request, bool newWindow) = 0;
  // A form's submission, in this view.
  virtual void Submit(LoadRequest request) = 0;
  virtual bool Gone() const = 0;

 protected:
  ~InputHost() = default;
};

class PageInput {
 public:
  PageInput(InputHost& host, Page& page);
  PageInput(const PageInput&) = delete;
  PageInput& operator=(const PageInput&) = delete;

  // Each returns whether the page used the input.
  bool Mouse(unsigned message, int x, int y);  // WM_MOUSEMOVE, WM_LBUTTON*, WM_MOUSELEAVE
  bool Wheel(int delta);                       // true only when the page scrolled
  bool KeyDown(unsigned virtualKey);           // shortcuts (Ctrl, Alt) are the program's
  bool Character(unsigned charCode);           // a UTF-16 unit; surrogate pairs come in two

  // The view's focus: the caret shows only while it has it.
  void SetFocus(bool focused);
  bool focused() const { return focused_; }
  Rect CaretRect();

  // The cursor the page asks for: the system cursor for WM_SETCURSOR, and
  // the engine's code for it (0 pointer, 2 hand, 3 I-beam).
  void ShowCursor() const;
  int CursorType() const;

 private:
  bool Apply(const Events& events);
  Interaction& Ready();
  const Node* KeyTarget();
  void FollowLink(const NavigationRequest& link);
  void SubmitForm(const FormSubmission& form);

  InputHost& host_;
  Page& page_;
  bool focused_ = false;
  Cursor cursor_ = Cursor::Arrow;
  wchar_t highSurrogate_ = 0;  // the first half of a character typed in two key presses
};

}  // namespace standin
