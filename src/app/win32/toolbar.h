#pragma once
// The toolbar along the top of the main window: eleven buttons for the most used commands, and
// right of them the replay timeline (timeline_bar.h).
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <memory>

struct Toolbar {
  HWND handle = nullptr;
  int32_t height = 0;  // the toolbar window's height less 1, taken after creation and each rescale
  HIMAGELIST scaledImages = nullptr;  // the button images away from 96 DPI; null at 96 DPI

  Toolbar() = default;
  ~Toolbar();
  Toolbar(const Toolbar&) = delete;
  Toolbar& operator=(const Toolbar&) = delete;

  void enableButton(int commandId);
  void disableButton(int commandId);
  // Forwards the parent's WM_SIZE unchanged; the control then lays itself out along the top edge.
  void resize(WPARAM sizeType, LPARAM size);
  // The program's DPI changed (dpi.h): the button images are drawn at a size to match, the
  // buttons and the timeline follow, and `height` is taken again.
  void rescale(HINSTANCE instance);
};

// Answers the toolbar's request for a button's tooltip with the command's menu text without the
// "&"; false for any other notification.
bool toolbarTooltip(HWND mainWindow, NMHDR* header);

// Creates the toolbar control on `parent`; null when the control cannot be made.
std::unique_ptr<Toolbar> createToolbar(HWND parent, HINSTANCE instance);
