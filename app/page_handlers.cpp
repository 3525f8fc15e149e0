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

// Makes test1 a global of the execution state.
void InstallTest1(jsExecState es) {
  engine::SetScriptGlobal(es, "test1", engine::MakeScriptFunction(es, Test1Handler));
}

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
  InstallTest1(mainView->GlobalExec());

  mainView->SetOnTitleChange(TitleChangedHandler);
  mainView->SetOnAlertBox(AlertBoxHandler);
  mainView->SetOnConfirmBox(ConfirmBoxHandler);
  mainView->SetOnPromptBox(PromptBoxHandler);
  mainView->SetOnConsole(ConsoleHandler);
  mainView->SetOnNavigation(NavigationHandler);
  mainView->SetOnDocumentReady2(DocumentReady2Handler);
  mainView->SetOnLoadingFinish(LoadingFinishHandler);
  mainView->SetOnCreateView(CreateViewHandler);
  mainView->SetOnDidCreateScriptContext(DidCreateScriptContextHandler);
}

void __stdcall TitleChangedHandler(wkeWebView, void*, wkeString title) {
  // Copied into a std::string so that the suffix can be appended; an empty title leaves the suffix
  // alone as caption.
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

// 1 lets the navigation go ahead, whatever its type or address.
int __stdcall NavigationHandler(wkeWebView, void*, int, wkeString) { return 1; }

void __stdcall DocumentReady2Handler(wkeWebView, void*, wkeWebFrameHandle) {}

void __stdcall LoadingFinishHandler(wkeWebView, void*, wkeString, int, wkeString) {}

// Answers with the existing engine view, so a request for a new window creates no second one.
wkeWebView __stdcall CreateViewHandler(wkeWebView, void*, int, wkeString, const void*) {
  return mainView->GetWebView();
}

// Every document gets a global state of its own, so the installation at
// start-up reaches no page: test1 goes into each new one of the main frame.
void __stdcall DidCreateScriptContextHandler(wkeWebView, void*, wkeWebFrameHandle frame, void*, int, int) {
  if (mainView->IsMainFrame(frame)) InstallTest1(mainView->GetGlobalExecByFrame(frame));
}

jsValue __stdcall OnBtnClickHandler(jsExecState) {
  mainView->RunJS("return document.getElementsByTagName('html')[0].outerHTML;");
  return api::jsUndefined();
}

jsValue __stdcall Test1Handler(jsExecState, int) { return api::jsUndefined(); }

}  // namespace app
