#include "app/menu_commands.h"

#include "app/main_view.h"
#include "engine/text_for_windows.h"

namespace app {

std::string StartPageHtml() {
  return std::string("<html><head><script type=\"text/javascript\"></script></head><body style=\"font-size:16px;\">\r\n"
                     "\r\n"
                     "<a href=\"") +
         kHomeUrl + "\">问答库查题</a>\r\n</body></html>";
}

void OnGoHome() { mainView->LoadHTML(StartPageHtml().c_str()); }
void OnBack() { mainView->GoBack(); }
void OnForward() { mainView->GoForward(); }
void OnStop() { mainView->StopLoading(); }
void OnRefresh() { mainView->Reload(); }

namespace {

constexpr MenuCommand kMenuCommands[] = {
    {kGoHomeCommand, "转到首页", OnGoHome},
    {kBackCommand, "后退", OnBack},
    {kForwardCommand, "前进", OnForward},
    {kStopCommand, "停止", OnStop},
    {kRefreshCommand, "刷新", OnRefresh},
};

}  // namespace

std::span<const MenuCommand> MenuCommands() { return kMenuCommands; }

// The popup belongs to the bar once appended, so destroying the bar destroys both.
HMENU CreateMainMenu() {
  HMENU popup = ::CreatePopupMenu();
  for (const MenuCommand& command : kMenuCommands)
    ::AppendMenuW(popup, MF_STRING, command.id, engine::ProgramTextToWindowsText(command.text).c_str());
  HMENU bar = ::CreateMenu();
  ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), engine::ProgramTextToWindowsText("菜单").c_str());
  return bar;
}

bool RunMenuCommand(UINT id) {
  for (const MenuCommand& command : kMenuCommands) {
    if (command.id != id) continue;
    command.handler();
    return true;
  }
  return false;
}

}  // namespace app
