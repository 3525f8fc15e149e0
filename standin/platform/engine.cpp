// Initialization, the task window and its queue, the registry of live views.
#include "platform/engine.h"

#include <deque>
#include <map>

#include "platform/module.h"
#include "platform/owner.h"

namespace standin {
namespace {

constexpr UINT kRunTasks = WM_APP + 1;
constexpr wchar_t kTaskWindowClass[] = L"StandinEngineTasks";

struct EngineState {
  bool initialized = false;
  OwnedWindow taskWindow;
  std::deque<std::function<void()>> tasks;
  bool tasksPosted = false;
  // Timers by the id given to SetTimer: a one-shot one goes when it fires.
  struct Timer {
    std::function<void()> task;
    bool repeating;
  };
  std::map<UINT_PTR, Timer> timers;
  UINT_PTR nextTimer = 1;
  std::map<unsigned, wkeWebView> views;
  unsigned nextViewId = 1;
};

EngineState& State() {
  static EngineState state;
  return state;
}

// Runs the tasks queued so far.
void RunTasks() {
  EngineState& state = State();
  state.tasksPosted = false;
  std::deque<std::function<void()>> batch;
  batch.swap(state.tasks);
  for (std::function<void()>& task : batch) task();
}

LRESULT CALLBACK TaskWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunTasks) {
    RunTasks();
    return 0;
  }
  if (message == WM_TIMER) {
    auto found = State().timers.find(wParam);
    if (found == State().timers.end()) return 0;
    std::function<void()> task = found->second.task;  // the task may stop its own timer
    if (!found->second.repeating) {
      KillTimer(window, wParam);
      State().timers.erase(found);
    }
    task();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

bool EngineInitialized() { return State().initialized; }

void InitializeEngine() {
  EngineState& state = State();
  if (state.initialized) return;
  state.initialized = true;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = TaskWindowProc;
  windowClass.hInstance = ThisModule();
  windowClass.lpszClassName = kTaskWindowClass;
  RegisterClassW(&windowClass);
  state.taskWindow.reset(CreateWindowExW(0, kTaskWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         windowClass.hInstance, nullptr));
}

void FinalizeEngine() {
  EngineState& state = State();
  state.taskWindow.reset();
  UnregisterClassW(kTaskWindowClass, ThisModule());
  state.timers.clear();
  state.tasks.clear();
  state.tasksPosted = false;
  state.initialized = false;
}

void PostTask(std::function<void()> task) {
  EngineState& state = State();
  state.tasks.push_back(std::move(task));
  if (!state.tasksPosted && state.taskWindow)
    state.tasksPosted = PostMessageW(state.taskWindow.get(), kRunTasks, 0, 0);
}

HWND EngineWindow() { return State().taskWindow.get(); }

namespace {

UINT_PTR AddTimer(UINT ms, std::function<void()> task, bool repeating) {
  EngineState& state = State();
  if (!state.taskWindow) return 0;
  UINT_PTR id = state.nextTimer++;
  if (!SetTimer(state.taskWindow.get(), id, ms, nullptr)) return 0;
  state.timers[id] = {std::move(task), repeating};
  return id;
}

void RemoveTimer(UINT_PTR id) {
  EngineState& state = State();
  if (state.timers.erase(id) && state.taskWindow) KillTimer(state.taskWindow.get(), id);
}

}  // namespace

UINT_PTR StartTimer(UINT delayMs, std::function<void()> task) { return AddTimer(delayMs, std::move(task), false); }

void StopTimer(UINT_PTR id) { RemoveTimer(id); }

UINT_PTR StartRepeatingTimer(UINT ms, std::function<void()> tick) { return AddTimer(ms, std::move(tick), true); }

void StopRepeatingTimer(UINT_PTR timer) { RemoveTimer(timer); }

unsigned RegisterView(wkeWebView view) {
  unsigned id = State().nextViewId++;
  State().views[id] = view;
  return id;
}

void UnregisterView(unsigned id) { State().views.erase(id); }

wkeWebView FindView(unsigned id) {
  auto found = State().views.find(id);
  return found == State().views.end() ? nullptr : found->second;
}

}  // namespace standin
