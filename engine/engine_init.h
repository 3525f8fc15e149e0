// The engine's life in the process: initialization with the Tab hook, and
// finalization.
#pragma once

#include <windows.h>

namespace engine {

// Initializes the engine once (wkeInitialize, or wkeInitializeEx with the
// settings record when useSettings) and installs the Tab hook. Does nothing
// when the engine already reports itself initialized.
void InitEngine(bool useSettings);

// Finalizes an initialized engine and removes the Tab hook.
void ShutdownEngine();

// The UI thread's get-message hook; true when one is installed.
bool InstallTabHook();
void RemoveTabHook();

// Dispatches Tab and Shift+Tab key-downs (no Ctrl, no Alt) as they are removed
// from the queue, since the message loop's key rules swallow them afterwards.
LRESULT CALLBACK TabKeyHook(int code, WPARAM wParam, LPARAM lParam);

// The installed hook's handle, 0 when none.
HHOOK TabHookHandle();

// Whether the key is down in the key state that goes with the message being
// handled: what the Tab hook, the message loop's key rules and the bridge read
// for the modifier keys and mouse buttons of the moment.
inline bool KeyHeld(int virtualKey) { return ::GetKeyState(virtualKey) < 0; }

}  // namespace engine
