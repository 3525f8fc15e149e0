#include "app/page_handlers.h"

#include <string>

#include "app/dialogs.h"
#include "app/main_view.h"
#include "engine/engine_api.h"
#include "engine/script_bridge.h"
#include "engine/text.h"
#include "engine/text_for_windows.h"

namespace app {

namespace {

// The page dialogs open at the moment. They can nest: an open dialog's loop
// runs the page's timers, whose scripts may ask for another.
int openPageDialogs = 0;

// The window to close once the last open page dialog has returned: set by a
// close that came while one was open, until the window closes.
HWND closeAfterDialogs = nullptr;

// One page dialog, from the handler's start to its return to the engine.
class PageDialog {
 public:
  PageDialog() {
    // The page asks for a dialog after MainWindow was told to close: its
    // script goes on inside the engine (perhaps without end), so neither the
    // view nor the engine can be torn down under it. The program ends here,
    // with the exit code of a normal run.
    if (closeAfterDialogs) ::TerminateProcess(::GetCurrentProcess(), 0);
    ++openPageDialogs;
  }
  PageDialog(const PageDialog&) = delete;
  PageDialog& operator=(const PageDialog&) = delete;
  ~PageDialog() {
    if (--openPageDialogs == 0 && closeAfterDialogs) ::PostMessageW(closeAfterDialogs, WM_CLOSE, 0, 0);
  }
};

}  // namespace

bool DeferCloseForPageDialogs(HWND window) {
  if (openPageDialogs == 0) {
    closeAfterDialogs = nullptr;
    return false;
  }
  closeAfterDialogs = window;
  EndOpenDialogs();
  return true;
}

void InstallPageHandlers() {
  engine::BindNativeFunction("OnBtnClick", OnBtnClickHandler, 0);
  jsExecState es = mainView->GlobalExec();
  engine::SetScriptGlobal(es, "test1", engine::MakeScriptFunction(es, Test1Handler));

  mainView->SetOnTitleChange(view::HandlerAddress(TitleChangedHandler));
  mainView->SetOnAlertBox(view::HandlerAddress(AlertBoxHandler));
  mainView->SetOnConfirmBox(view::HandlerAddress(ConfirmBoxHandler));
  mainView->SetOnPromptBox(view::HandlerAddress(PromptBoxHandler));
  mainView->SetOnConsole(view::HandlerAddress(ConsoleHandler));
  mainView->SetOnNavigation(view::HandlerAddress(NavigationHandler));
  mainView->SetOnDocumentReady2(view::HandlerAddress(DocumentReady2Handler));
  mainView->SetOnLoadingFinish(view::HandlerAddress(LoadingFinishHandler));
  mainView->SetOnCreateView(view::HandlerAddress(CreateViewHandler));
  mainView->SetOnDidCreateScriptContext(view::HandlerAddress(DidCreateScriptContextHandler));
}

void __stdcall TitleChangedHandler(wkeWebView, void*, wkeString title) {
  std::string caption = engine::EngineStringToText(title).c_str();
  caption += kCaptionSuffix;
  ::SetWindowTextW(mainView->GetHostWindow(), engine::ProgramTextToWindowsText(caption).c_str());
}

void __stdcall AlertBoxHandler(wkeWebView, void*, wkeString message) {
  PageDialog dialog;
  ShowMessageBox(engine::EngineStringToText(message).c_str(), MessageBoxButtons::Ok);
}

int __stdcall ConfirmBoxHandler(wkeWebView, void*, wkeString message) {
  PageDialog dialog;
  return ShowMessageBox(engine::EngineStringToText(message).c_str(), MessageBoxButtons::YesNo) == IDYES;
}

int __stdcall PromptBoxHandler(wkeWebView, void*, wkeString message, wkeString defaultValue, wkeString result) {
  PageDialog dialog;
  engine::ProgramText prompt = engine::EngineStringToText(message);
  engine::ProgramText initial = engine::EngineStringToText(defaultValue);
  engine::ProgramText entered;
  if (!ShowInputBox(mainView->GetHostWindow(), prompt.c_str(), initial.c_str(), entered)) return 0;
  engine::TextToEngineString(result, entered.c_str());
  return 1;
}

void __stdcall ConsoleHandler(wkeWebView, void*, int, wkeString, wkeString, unsigned, wkeString) {}

int __stdcall NavigationHandler(wkeWebView, void*, int, wkeString) { return 1; }

void __stdcall DocumentReady2Handler(wkeWebView, void*, wkeWebFrameHandle) {}

void __stdcall LoadingFinishHandler(wkeWebView, void*, wkeString, int, wkeString) {}

wkeWebView __stdcall CreateViewHandler(wkeWebView, void*, int, wkeString, const void*) {
  return mainView->GetWebView();
}

void __stdcall DidCreateScriptContextHandler(wkeWebView, void*, wkeWebFrameHandle, void*, int, int) {}

jsValue __stdcall OnBtnClickHandler(jsExecState) {
  mainView->RunJS("return document.getElementsByTagName('html')[0].outerHTML;");
  return api::jsUndefined();
}

jsValue __stdcall Test1Handler(jsExecState, int) { return api::jsUndefined(); }

}  // namespace app
