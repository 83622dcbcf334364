#include <windows.h>

#include "app/win32/toolbar.h"

#include <commctrl.h>

#include "app/win32/dpi.h"
#include "app/win32/timeline_bar.h"
#include "platform/host.h"
#include "resource.h"

namespace {

constexpr int kImages = 10;
constexpr int kSeparatorWidth = 6;
constexpr int kImageWidth = 16, kImageHeight = 15;  // one picture of the strip at 96 DPI
constexpr int kButtonMargin = 7;                    // a button's size beyond its picture

// The strip scaled to `width` x `height` per picture, pixel for pixel (no blur), in an image list
// whose mask leaves out the strip's background colour, as the toolbar leaves it out at 96 DPI.
HIMAGELIST scaledStrip(HINSTANCE instance, int width, int height) {
  HBITMAP strip = static_cast<HBITMAP>(LoadImageA(instance, MAKEINTRESOURCEA(IDB_TOOLBAR), IMAGE_BITMAP, 0, 0, 0));
  if (!strip) return nullptr;
  HIMAGELIST list = nullptr;
  HDC screen = GetDC(nullptr);
  HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
  HBITMAP scaled = CreateCompatibleBitmap(screen, width * kImages, height);
  if (from && to && scaled) {
    HGDIOBJ oldFrom = SelectObject(from, strip), oldTo = SelectObject(to, scaled);
    const COLORREF background = GetPixel(from, 0, 0);
    SetStretchBltMode(to, COLORONCOLOR);
    StretchBlt(to, 0, 0, width * kImages, height, from, 0, 0, kImageWidth * kImages, kImageHeight, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    list = ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, kImages, 0);
    if (list && ImageList_AddMasked(list, scaled, background) < 0) {
      ImageList_Destroy(list);
      list = nullptr;
    }
  }
  if (scaled) DeleteObject(scaled);
  if (to) DeleteDC(to);
  if (from) DeleteDC(from);
  if (screen) ReleaseDC(nullptr, screen);
  DeleteObject(strip);
  return list;
}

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

Toolbar::~Toolbar() {
  if (scaledImages) ImageList_Destroy(scaledImages);
}

void Toolbar::rescale(HINSTANCE instance) {
  // The toolbar made at 96 DPI keeps the strip it was made with until the DPI first changes; from
  // then on it shows the strip drawn at the size of the DPI, 96 included.
  if (currentDpi() == kDefaultDpi && !scaledImages) return;
  const int imageWidth = scaledPixels(kImageWidth), imageHeight = scaledPixels(kImageHeight);
  HIMAGELIST images = scaledStrip(instance, imageWidth, imageHeight);
  if (!images) return;
  SendMessageA(handle, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  if (scaledImages) ImageList_Destroy(scaledImages);
  scaledImages = images;
  SendMessageA(handle, TB_SETBITMAPSIZE, 0, MAKELPARAM(imageWidth, imageHeight));
  SendMessageA(handle, TB_SETBUTTONSIZE, 0, MAKELPARAM(imageWidth + kButtonMargin, imageHeight + kButtonMargin));
  SendMessageA(handle, TB_AUTOSIZE, 0, 0);
  RECT r{};
  GetWindowRect(handle, &r);
  height = (r.bottom - r.top) - 1;
  layoutTimelineBar(handle);
  InvalidateRect(handle, nullptr, TRUE);
}

bool toolbarTooltip(HWND mainWindow, NMHDR* header) {
  if (!header || (header->code != TTN_GETDISPINFOA && header->code != TTN_GETDISPINFOW)) return false;
  const auto id = static_cast<UINT>(header->idFrom);
  // The command's menu text without its "&" (and without an accelerator's text after a tab).
  char label[80] = {};
  HMENU menu = GetMenu(mainWindow);
  if (!menu || GetMenuStringA(menu, id, label, sizeof label, MF_BYCOMMAND) <= 0) return false;
  char text[80] = {};
  size_t n = 0;
  for (const char* p = label; *p && *p != '\t' && n + 1 < sizeof text; ++p) {
    if (*p == '&' && p[1] != '&') continue;
    if (*p == '&') ++p;
    text[n++] = *p;
  }
  if (header->code == TTN_GETDISPINFOA) {
    auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
    lstrcpynA(info->szText, text, int(sizeof info->szText));
    info->lpszText = info->szText;
    info->hinst = nullptr;
  } else {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    MultiByteToWideChar(CP_ACP, 0, text, -1, info->szText, int(sizeof info->szText / sizeof info->szText[0]));
    info->lpszText = info->szText;
    info->hinst = nullptr;
  }
  return true;
}

std::unique_ptr<Toolbar> createToolbar(HWND parent, HINSTANCE instance) {
  // Image 3 of the strip is not on the toolbar. Pause stands before Play here, unlike in the menu.
  TBBUTTON buttons[] = {
      button(0, cmd::LoadReplay), button(1, cmd::ConnectToServer), button(2, cmd::Serverlist),
      separator(),                button(4, cmd::ChatWindow),      button(5, cmd::Standings),
      separator(),                button(6, cmd::Pause),           button(7, cmd::Play),
      button(8, cmd::Forward),    button(9, cmd::NextSession),
  };
  HWND handle = CreateToolbarEx(parent, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN | TBSTYLE_TOOLTIPS, IDC_TOOLBAR,
                                kImages, instance, IDB_TOOLBAR,
                                buttons, int(sizeof buttons / sizeof buttons[0]), 0, 0, 0, 0, sizeof(TBBUTTON));
  if (!handle) return nullptr;
  auto toolbar = std::make_unique<Toolbar>();
  toolbar->handle = handle;
  RECT r{};
  GetWindowRect(handle, &r);
  toolbar->height = (r.bottom - r.top) - 1;
  createTimelineBar(handle);
  if (currentDpi() != kDefaultDpi) toolbar->rescale(instance);
  return toolbar;
}
