// MainWindow: the application's top-level window, its creation from its
// definition and the message loop with its key rules.
#pragma once

#include <windows.h>

namespace app {

constexpr int kMainWindowWidth = 895;   // outer size, frame and menu bar included
constexpr int kMainWindowHeight = 659;

// Where MainWindow's top-left corner goes on a screen of the given size:
// centred, each quotient truncated toward zero (negative on a small screen).
POINT CentredPosition(int screenWidth, int screenHeight);

// Creates MainWindow, hidden, with its menu bar, centred on the primary screen.
HWND CreateMainWindow(HINSTANCE instance);

// The key rules: true when the message is one they consume (Esc closes
// MainWindow; Tab and Shift+Tab move focus among child controls, of which
// MainWindow has none). Such a message is not dispatched.
bool ApplyKeyRules(HWND mainWindow, const MSG& msg);

// Runs the message loop until MainWindow has been destroyed.
void RunMessageLoop(HWND mainWindow);

}  // namespace app
