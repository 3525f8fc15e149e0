// The stand-in engine's process-wide state: whether it is initialized, the
// queue of work posted to the UI thread and the timers (both run from the
// engine's message-only window), and the registry of live views.
#pragma once

#include <functional>

#include "engine/engine_interface.h"

namespace standin {

bool EngineInitialized();

// Makes the message-only window that runs posted work; nothing when the
// engine is initialized already.
void InitializeEngine();

// Destroys that window; work still queued is dropped.
void FinalizeEngine();

// Runs task on the UI thread from the message loop, after the work posted
// before it. Work posted while queued work runs waits for the next message.
void PostTask(std::function<void()> task);

// The engine's message-only window (owner of what the engine puts on the
// clipboard); null before wkeInitialize.
HWND EngineWindow();

// Runs tick every `ms` milliseconds from the message loop until stopped;
// 0 when no timer could be made.
UINT_PTR StartRepeatingTimer(UINT ms, std::function<void()> tick);
void StopRepeatingTimer(UINT_PTR timer);

// Runs task once, from the message loop, after delayMs; 0 when no timer
// could be made. Ids are never reused.
UINT_PTR StartTimer(UINT delayMs, std::function<void()> task);
// The timer's task will not run. Unknown or finished ids are ignored.
void StopTimer(UINT_PTR id);

// Views by id. Ids are never reused, so work posted for a view finds a
// destroyed one gone.
unsigned RegisterView(wkeWebView view);
void UnregisterView(unsigned id);
// The live view with that id, or null.
wkeWebView FindView(unsigned id);

}  // namespace standin
