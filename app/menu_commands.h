// MainWindow's menu "菜单" and its five navigation commands, each one call on
// mainView; none checks whether its call can succeed.
#pragma once

#include <windows.h>

#include <span>
#include <string>

namespace app {

// The built-in start page that "转到首页" shows (program text): one link to
// HomeUrl.
std::string StartPageHtml();

void OnGoHome();
void OnBack();
void OnForward();
void OnStop();
void OnRefresh();

// The commands' identifiers, in the popup's order.
enum MenuCommandId : UINT {
  kGoHomeCommand = 101,
  kBackCommand,
  kForwardCommand,
  kStopCommand,
  kRefreshCommand,
};

struct MenuCommand {
  UINT id;
  const char* text;  // program text
  void (*handler)();
};

// The popup's items, in their order.
std::span<const MenuCommand> MenuCommands();

// The menu bar: the one item "菜单" opening the popup of MenuCommands.
HMENU CreateMainMenu();

// Runs the command with this identifier; false when there is none.
bool RunMenuCommand(UINT id);

}  // namespace app
