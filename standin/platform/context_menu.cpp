// The engine's context menu: see context_menu.h.
#include "platform/context_menu.h"

#include "platform/owner.h"

namespace standin {

std::vector<MenuItem> ContextMenuItems(const MenuPlace& place) {
  if (place.editable)
    return {{MenuCommand::Cut, place.canCut},
            {MenuCommand::Copy, place.canCopy},
            {MenuCommand::Paste, place.canPaste},
            {MenuCommand::SelectAll, place.canSelectAll}};
  if (place.canCopy) return {{MenuCommand::Copy, true}, {MenuCommand::SelectAll, place.canSelectAll}};
  return {{MenuCommand::Back, place.canGoBack},
          {MenuCommand::Forward, place.canGoForward},
          {MenuCommand::Reload, true},
          {MenuCommand::SelectAll, place.canSelectAll}};
}

const wchar_t* MenuLabel(MenuCommand command) {
  switch (command) {
    case MenuCommand::Cut: return L"剪切";
    case MenuCommand::Copy: return L"复制";
    case MenuCommand::Paste: return L"粘贴";
    case MenuCommand::SelectAll: return L"全选";
    case MenuCommand::Back: return L"后退";
    case MenuCommand::Forward: return L"前进";
    case MenuCommand::Reload: return L"刷新";
  }
  return L"";
}

std::optional<MenuCommand> TrackContextMenu(HWND owner, POINT screen, const std::vector<MenuItem>& items) {
  OwnedMenu menu(CreatePopupMenu());
  if (!menu) return std::nullopt;
  for (const MenuItem& item : items) {
    if (item.command == MenuCommand::SelectAll) AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.get(), MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED), UINT_PTR(item.command),
                MenuLabel(item.command));
  }
  UINT chosen = UINT(TrackPopupMenuEx(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                                      screen.x, screen.y, owner, nullptr));
  if (chosen == 0) return std::nullopt;
  return static_cast<MenuCommand>(chosen);
}

}  // namespace standin
