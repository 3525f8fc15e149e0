// Text for the window system: program text (code page 936) as the UTF-16 that
// the wide (W) functions take, so captions, menus and boxes read right under
// any system locale. Calls the system directly, not through EngineApi, so that
// the fatal binding error can use it too.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::wstring ProgramTextToWindowsText(std::string_view text);

}  // namespace engine
