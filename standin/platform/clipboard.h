// The system clipboard as the engine uses it: plain text only, as
// CF_UNICODETEXT, owned by the engine's message-only window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace standin {

// Puts the text (UTF-8) on the clipboard, replacing what was there; false
// when the clipboard could not be opened.
bool WriteClipboardText(std::string_view utf8);
// The clipboard's text as UTF-8 (line breaks as the clipboard has them);
// none when it holds no text or cannot be opened.
std::optional<std::string> ReadClipboardText();
bool ClipboardHasText();

}  // namespace standin
