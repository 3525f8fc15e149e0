// The application's answers to what pages do: the caption follows the title,
// script dialogs become native dialogs, new-window requests reuse the one
// view, and pages can call OnBtnClick and test1.
#pragma once

#include <windows.h>

#include "engine/engine_interface.h"

namespace app {

// Appended to every page title to make MainWindow's caption.
inline constexpr char kCaptionSuffix[] = " by  Velmora  Quastrelin";

// Binds OnBtnClick, installs test1 in the view's global execution state and
// registers the ten page-event handlers on mainView. test1 is installed again
// in every new script context of the main frame (DidCreateScriptContextHandler),
// so every page can call it.
void InstallPageHandlers();

// MainWindow's close while a page dialog is open. The engine is then inside a
// call to that dialog's handler, so the view cannot go yet: every open dialog
// ends as its Cancel, No or OK button would, and the window is sent WM_CLOSE
// again once the last of them has returned to the engine. A page that asks
// for another dialog before then ends the program at once, with exit code 0.
// True when the close was put off so; false when no page dialog is open.
bool DeferCloseForPageDialogs(HWND window);

// The page-event handlers, reached through CallbackStubs (word 1 the view,
// word 2 the user data, neither read). Bool results are 0 or 1.
void __stdcall TitleChangedHandler(wkeWebView view, void* param, wkeString title);
void __stdcall AlertBoxHandler(wkeWebView view, void* param, wkeString message);
int __stdcall ConfirmBoxHandler(wkeWebView view, void* param, wkeString message);
int __stdcall PromptBoxHandler(wkeWebView view, void* param, wkeString message, wkeString defaultValue,
                               wkeString result);
void __stdcall ConsoleHandler(wkeWebView view, void* param, int level, wkeString message, wkeString source,
                              unsigned line, wkeString stack);
int __stdcall NavigationHandler(wkeWebView view, void* param, int type, wkeString url);
void __stdcall DocumentReady2Handler(wkeWebView view, void* param, wkeWebFrameHandle frame);
void __stdcall LoadingFinishHandler(wkeWebView view, void* param, wkeString url, int result, wkeString reason);
wkeWebView __stdcall CreateViewHandler(wkeWebView view, void* param, int type, wkeString url, const void* features);
void __stdcall DidCreateScriptContextHandler(wkeWebView view, void* param, wkeWebFrameHandle frame, void* context,
                                             int group, int world);

// The page-callable functions.
jsValue __stdcall OnBtnClickHandler(jsExecState es);
jsValue __stdcall Test1Handler(jsExecState es, int argCount);

}  // namespace app
