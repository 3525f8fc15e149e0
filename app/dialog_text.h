// A page's text fitted to a dialog: however long the page made it, what the
// dialog shows stays within a given width and number of lines, so the
// message box fits the screen and the input box's label shows where the
// text goes on.
#pragma once

#include <windows.h>

#include <string>

namespace app {

// What a dialog shows of `text` when it draws it in `font`, wrapping words,
// within maxWidth pixels and maxLines lines (at least one).
//
// A text that already fits as the dialog wraps it comes back unchanged.
// Otherwise the dialog is given the lines this wraps it into, joined by CR LF:
// words at spaces, a word wider than a line at the last character that fits
// (a surrogate pair never split). When part of the text is left out, the last
// line shown ends in "…". Only the first kLongestFittedText units are looked
// at; a longer text always ends in "…".
std::wstring FitTextToDialog(const std::wstring& text, HFONT font, int maxWidth, int maxLines);

inline constexpr size_t kLongestFittedText = 8192;

// The message box's text: fitted in the system's message-box font to lines
// of 40 average characters (half the work area's width at most) and to a
// third of the work area's height.
std::wstring FitTextToMessageBox(const std::wstring& text);

// A text control's text (the input box's prompt label): fitted in the
// control's font to its client area.
std::wstring FitTextToControl(const std::wstring& text, HWND control);

}  // namespace app
