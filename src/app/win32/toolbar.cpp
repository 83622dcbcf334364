#include <windows.h>

#include "app/win32/toolbar.h"

#include <commctrl.h>

#include "app/win32/timeline_bar.h"
#include "platform/host.h"
#include "resource.h"

namespace {

constexpr int kImages = 10;
constexpr int kSeparatorWidth = 6;

TBBUTTON button(int image, int commandId) {
  TBBUTTON b{};
  b.iBitmap = image;
  b.idCommand = commandId;
  b.fsState = TBSTATE_ENABLED;
  b.fsStyle = TBSTYLE_BUTTON;
  return b;
}

TBBUTTON separator() {
  TBBUTTON b{};
  b.iBitmap = kSeparatorWidth;  // a separator's image index is its width
  b.fsStyle = TBSTYLE_SEP;
  return b;
}

}  // namespace

void Toolbar::enableButton(int commandId) { SendMessageA(handle, TB_ENABLEBUTTON, WPARAM(commandId), MAKELPARAM(TRUE, 0)); }

void Toolbar::disableButton(int commandId) {
  SendMessageA(handle, TB_ENABLEBUTTON, WPARAM(commandId), MAKELPARAM(FALSE, 0));
}

void Toolbar::resize(WPARAM sizeType, LPARAM size) {
  SendMessageA(handle, WM_SIZE, sizeType, size);
  layoutTimelineBar(handle);
}

std::unique_ptr<Toolbar> createToolbar(HWND parent, HINSTANCE instance) {
  // Image 3 of the strip is not on the toolbar. Pause stands before Play here, unlike in the menu.
  TBBUTTON buttons[] = {
      button(0, cmd::LoadReplay), button(1, cmd::ConnectToServer), button(2, cmd::Serverlist),
      separator(),                button(4, cmd::ChatWindow),      button(5, cmd::Standings),
      separator(),                button(6, cmd::Pause),           button(7, cmd::Play),
      button(8, cmd::Forward),    button(9, cmd::NextSession),
  };
  HWND handle = CreateToolbarEx(parent, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN, IDC_TOOLBAR, kImages, instance, IDB_TOOLBAR,
                                buttons, int(sizeof buttons / sizeof buttons[0]), 0, 0, 0, 0, sizeof(TBBUTTON));
  if (!handle) return nullptr;
  auto toolbar = std::make_unique<Toolbar>();
  toolbar->handle = handle;
  RECT r{};
  GetWindowRect(handle, &r);
  toolbar->height = (r.bottom - r.top) - 1;
  createTimelineBar(handle);
  return toolbar;
}
