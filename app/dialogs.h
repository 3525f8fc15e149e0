// The two dialogs that answer a page's script dialogs: a task-modal message
// box and a one-line input box. Texts are program text (code page 936).
#pragma once

#include <windows.h>

#include "engine/text.h"

namespace app {

enum class MessageBoxButtons { Ok, YesNo };

// A system message box with no owner, task-modal, caption "信息：", no icon,
// showing as much of the text as fits the screen (FitTextToMessageBox).
// Returns the button that ended it (IDOK, IDYES or IDNO).
int ShowMessageBox(const char* text, MessageBoxButtons buttons);

// The modal input dialog "请输入：", centred, with the prompt (as much as its
// label holds) above a one-line edit that starts with all of `initialText`,
// however long, selected; an empty prompt gives the compact layout without
// the prompt's frame and label. OK stores the edit's text in `entered` and
// returns true; Cancel, Esc and the close box return false and leave
// `entered` as it was.
bool ShowInputBox(HWND owner, const char* prompt, const char* initialText, engine::ProgramText& entered);

// Ends every dialog open on this thread as the first of its Cancel, No and OK
// buttons would: the input box as Cancel, a Yes/No box as No, an OK box as OK.
// Each returns once its modal loop next looks.
void EndOpenDialogs();

}  // namespace app
