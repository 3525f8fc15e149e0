// Must not compile: a handler of another event's type given to a setter (the
// prompt box handler takes five words, the title change gives three). The
// test that builds this file passes only on the compiler's refusal.
#include "app/page_handlers.h"
#include "view/browser_view.h"

void RegisterTheWrongHandler(view::BrowserView& view) {
  view.SetOnPromptBox(app::PromptBoxHandler);  // the right one compiles
  view.SetOnTitleChange(app::PromptBoxHandler);
}
