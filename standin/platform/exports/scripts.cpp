// The script exports: bound functions, script functions from records,
// globals, running code in a view's document, and its execution state.
#include "platform/exports/exports.h"
#include "platform/text.h"
#include "platform/view.h"

using namespace standin;

namespace {

// A null or destroyed view gives 0, the same value as jsUndefined, so a caller cannot tell a
// refused run from a script that returned undefined. The ViewFrame is made before the run and
// stays in scope until Run has returned.
jsValue RunInView(wkeWebView view, std::wstring_view code, CodeKind kind) {
  if (!view || view->destroyed) return 0;
  ViewFrame frame(view);
  return view->scripts.Run(code, kind);
}

// The scripts of the frame a word names (null: the main frame's); null for
// a word the view does not have.
Scripting* FrameScripts(wkeWebView view, wkeWebFrameHandle frame) {
  // Null and the main page's own address both lead to the view's scripts; FindFrame is asked only
  // about other words.
  if (!frame || frame == &view->page) return &view->scripts;
  Frame* sub = view->FindFrame(frame);
  return sub ? &sub->scripts() : nullptr;
}

}  // namespace

void wkeJsBindFunction(const char* name, jsNativeFunction fn, void* param, unsigned) { BindFunction(name, fn, param); }

jsValue jsUndefined() { return 0; }

jsValue jsFunction(jsExecState es, jsData* data) { return MakeScriptFunction(es, data); }

jsData* jsGetData(jsExecState es, jsValue object) { return ScriptFunctionData(es, object); }

void jsSetGlobal(jsExecState es, const utf8* prop, jsValue value) { SetScriptGlobal(es, prop, value); }

// The null check comes first because a wstring_view cannot be built from a null pointer.
jsValue wkeRunJSW(wkeWebView view, const wchar_t* script) {
  if (!script) return 0;
  return RunInView(view, script, CodeKind::FunctionBody);
}

jsValue wkeRunJS(wkeWebView view, const utf8* script) {
  if (!script) return 0;
  // The temporary from Wide lives until the whole expression ends, so the view into it stays valid
  // during the run.
  return RunInView(view, Wide(script), CodeKind::FunctionBody);
}

jsValue wkeRunJsByFrame(wkeWebView view, wkeWebFrameHandle frame, const utf8* script, bool isInClosure) {
  if (!view || !script || view->destroyed) return 0;
  Scripting* scripts = FrameScripts(view, frame);
  // A frame word the view does not have runs nothing and gives 0; it does not fall back to the
  // main frame.
  if (!scripts) return 0;
  ViewFrame hold(view);
  // In a closure the text runs as a function body, as in wkeRunJS; otherwise it runs as eval code.
  return scripts->Run(Wide(script), isInClosure ? CodeKind::FunctionBody : CodeKind::Eval);
}

jsExecState wkeGlobalExec(wkeWebView view) {
  if (!view || view->destroyed) return nullptr;
  ViewFrame frame(view);
  return view->scripts.GlobalExec();
}

jsExecState wkeGetGlobalExecByFrame(wkeWebView view, wkeWebFrameHandle frame) {
  if (!view || view->destroyed) return nullptr;
  Scripting* scripts = FrameScripts(view, frame);
  if (!scripts) return nullptr;
  ViewFrame hold(view);
  return scripts->GlobalExec();
}

void wkeWebFrameGetMainWorldScriptContext(wkeWebView view, wkeWebFrameHandle frame, void* contextOut) {
  // Only a null contextOut leaves memory untouched. For a bad view or an unknown frame a null
  // state is written, so the caller's variable is set either way.
  if (!contextOut) return;
  *static_cast<jsExecState*>(contextOut) = wkeGetGlobalExecByFrame(view, frame);
}
