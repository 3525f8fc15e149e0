// The engine's context menu: the editing commands where the click is on
// text that can be edited or is selected, navigation elsewhere, each item
// enabled only where it can act.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

namespace standin {

enum class MenuCommand { Cut = 1, Copy, Paste, SelectAll, Back, Forward, Reload };

struct MenuItem {
  MenuCommand command;
  bool enabled;
};

// What the menu offers at the place clicked.
struct MenuPlace {
  bool editable = false;      // a writable text control, or the editable body
  bool canCut = false, canCopy = false, canPaste = false, canSelectAll = false;
  bool canGoBack = false, canGoForward = false;
};

std::vector<MenuItem> ContextMenuItems(const MenuPlace& place);

// The item's label, as the menu shows it.
const wchar_t* MenuLabel(MenuCommand command);

// Shows the menu at a screen point, owned by `owner`, and waits for the
// user: the command chosen, or none.
std::optional<MenuCommand> TrackContextMenu(HWND owner, POINT screen, const std::vector<MenuItem>& items);

}  // namespace standin
