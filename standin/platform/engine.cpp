// The stand-in engine's life: initialization, the message-only window that
// runs posted work on the UI thread, the registry of live views, engine
// strings and the shared cookie jar.
#include "platform/engine.h"

#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "core/charset.h"
#include "platform/http_fetch.h"
#include "platform/script.h"
#include "platform/view.h"

namespace standin {
namespace {

// Keeps the engine's process-wide state in one EngineState and defers work through a message-only
// window. PostViewTask queues a task under its view's id and posts kRunTasks; RunTasks then looks
// the id up and drops the task when the view is gone. The state has no lock, so this code belongs
// on the thread that initialized the engine and pumps its messages. Tasks run only while the
// window exists, between wkeInitialize and wkeFinalize.
constexpr UINT kRunTasks = WM_APP + 1;

struct PostedTask {
  // An id instead of a pointer: the view may be destroyed before the task runs, and a pointer
  // would then dangle.
  unsigned viewId;
  std::function<void(wkeWebView)> run;
};

struct EngineState {
  bool initialized = false;
  HWND taskWindow = nullptr;
  std::deque<PostedTask> tasks;
  // True while a kRunTasks message is on its way, so that many posts share one message.
  bool tasksPosted = false;
  std::map<unsigned, wkeWebView> views;
  unsigned nextViewId = 1;
  CookieJar cookies;
  std::string cookieFile;  // UTF-8 path; "" = memory only
  // Held by pointer so that a wkeString handed out stays valid when the vector grows.
  std::vector<std::unique_ptr<wkeStringObject>> createdStrings;
  ProxySetting defaultProxy;
};

EngineState& State() {
  static EngineState state;
  return state;
}

HMODULE ThisModule() {
  HMODULE module = nullptr;
  // Looks the module up by an address inside it, which finds this DLL and not the host program.
  // The reference count is left alone, so there is nothing to free.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

// Runs the tasks queued so far; tasks posted while they run wait for the next message.
void RunTasks() {
  EngineState& state = State();
  // Cleared before the tasks run: a task that posts another must be able to send a new message, or
  // its work would sit in the queue.
  state.tasksPosted = false;
  std::deque<PostedTask> batch;
  batch.swap(state.tasks);
  for (PostedTask& task : batch) {
    wkeWebView view = FindView(task.viewId);
    if (!view) continue;
    ViewFrame frame(view);
    task.run(view);
  }
}

LRESULT CALLBACK TaskWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunTasks) {
    RunTasks();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void Initialize() {
  EngineState& state = State();
  if (state.initialized) return;
  state.initialized = true;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = TaskWindowProc;
  windowClass.hInstance = ThisModule();
  windowClass.lpszClassName = L"StandinEngineTasks";
  RegisterClassW(&windowClass);
  state.taskWindow = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     windowClass.hInstance, nullptr);
}

}  // namespace

bool EngineInitialized() { return State().initialized; }

namespace {
// Copies a fixed-size field that may lack its terminator.
std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }
}  // namespace

ProxySetting ProxyFromRecord(const wkeProxy& record) {
  return ProxySetting{record.type, FieldText(record.hostname, sizeof(record.hostname)), record.port,
                      FieldText(record.username, sizeof(record.username)),
                      FieldText(record.password, sizeof(record.password))};
}

const ProxySetting& DefaultProxy() { return State().defaultProxy; }

void PostViewTask(wkeWebView view, std::function<void(wkeWebView)> task) {
  EngineState& state = State();
  state.tasks.push_back({view->id, std::move(task)});
  // If posting fails, or there is no window yet, the flag stays false and the next call tries
  // again; the task waits in the queue meanwhile.
  if (!state.tasksPosted && state.taskWindow) state.tasksPosted = PostMessageW(state.taskWindow, kRunTasks, 0, 0);
}

void RegisterView(wkeWebView view) {
  view->id = State().nextViewId++;
  State().views[view->id] = view;
}

void UnregisterView(wkeWebView view) { State().views.erase(view->id); }

wkeWebView FindView(unsigned id) {
  auto found = State().views.find(id);
  return found == State().views.end() ? nullptr : found->second;
}

CookieJar& Cookies() { return State().cookies; }

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

void SetCookieJarFile(const std::wstring& path) {
  EngineState& state = State();
  // The cast works because wchar_t is 16 bits wide on Windows, the same as char16_t.
  state.cookieFile = Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), path.size()));
  if (!state.cookieFile.empty()) state.cookies.Load(state.cookieFile, Now());
}

void SaveCookies() {
  EngineState& state = State();
  if (!state.cookieFile.empty()) state.cookies.Save(state.cookieFile, Now());
}

}  // namespace standin

using namespace standin;

bool wkeIsInitialize() { return State().initialized; }
void wkeInitialize() { Initialize(); }
void wkeInitializeEx(const wkeSettings* settings) {
  constexpr uint32_t kProxySetting = 1;  // the mask bit that says the proxy record is filled in
  if (settings && (settings->mask & kProxySetting)) State().defaultProxy = ProxyFromRecord(settings->proxy);
  Initialize();
}

// The order matters: cookies are written while the jar's file is known, then the net and script
// layers go, then the window and the tasks still queued, which never run. Strings from
// wkeCreateStringW die here too, so their handles must not be used afterwards. A second call does
// nothing.
void wkeFinalize() {
  EngineState& state = State();
  if (!state.initialized) return;
  SaveCookies();
  ReleaseNet();
  ReleaseScripting();
  if (state.taskWindow) DestroyWindow(state.taskWindow);
  state.taskWindow = nullptr;
  state.tasks.clear();
  state.tasksPosted = false;
  state.createdStrings.clear();
  state.initialized = false;
}

// The engine owns the string until wkeFinalize. The length counts UTF-16 units, not bytes; a null
// str gives an empty string whatever the length.
wkeString wkeCreateStringW(const wchar_t* str, size_t len) {
  auto string = std::make_unique<wkeStringObject>();
  if (str) string->text.assign(str, len);
  return State().createdStrings.emplace_back(std::move(string)).get();
}

const wchar_t* wkeGetStringW(wkeString string) { return string ? string->text.c_str() : nullptr; }

void wkeSetStringW(wkeString string, const wchar_t* str, size_t len) {
  if (!string) return;
  if (str)
    string->text.assign(str, len);
  else
    string->text.clear();
}
