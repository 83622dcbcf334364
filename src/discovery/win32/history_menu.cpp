#include "discovery/win32/history_menu.h"

#include "app/win32/app_state.h"
#include "discovery/history_items.h"

namespace {

// The items in drop-down 0 of the main window's menu.
class MenuHistoryItems final : public HistoryItems {
 public:
  // Without a window or menu the items are left alone; the history and the names are still kept.
  explicit MenuHistoryItems(HWND mainWindow) : menu_(mainWindow ? GetSubMenu(GetMenu(mainWindow), 0) : nullptr) {}

  void insert(int command, const char* label) override {
    if (!menu_) return;
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
    item.fState = MFS_ENABLED;
    item.wID = UINT(command);
    item.dwTypeData = const_cast<char*>(label);
    InsertMenuItemA(menu_, UINT(kExitCommand), FALSE, &item);
  }

  void relabel(int command, const char* label) override {
    if (menu_) ModifyMenuA(menu_, UINT(command), MF_BYCOMMAND | MF_STRING, UINT_PTR(command), label);
  }

  void remove(int command) override {
    if (menu_) DeleteMenu(menu_, UINT(command), MF_BYCOMMAND);
  }

  // The items whose command is a history item's, whatever their place.
  int itemCount() const override {
    if (!menu_) return 0;
    int held = 0;
    const int count = GetMenuItemCount(menu_);
    for (int i = 0; i < count; ++i) {
      const UINT id = GetMenuItemID(menu_, i);
      if (id >= UINT(kFirstHistoryCommand) && id < UINT(kFirstHistoryCommand + kMaxHistory)) ++held;
    }
    return held;
  }

 private:
  HMENU menu_;
};

}  // namespace

void buildHistoryMenu(HWND mainWindow) {
  MenuHistoryItems items(mainWindow);
  insertHistoryItems(appState.registry, appState.serverHistory, items);
}

void promoteServer(HWND mainWindow, uint32_t ip, uint16_t port) {
  MenuHistoryItems items(mainWindow);
  promoteHistoryItem(appState.registry, appState.serverHistory, items, ip, port);
}

void renameHistoryServer(HWND mainWindow, uint32_t ip, uint16_t port, const char* name) {
  MenuHistoryItems items(mainWindow);
  renameHistoryItem(appState.registry, appState.serverHistory, items, ip, port, name);
}
