/*
 * Sends real keyboard input. bringToFront polls until the window is the foreground window.
 * sendAltCharacter builds press and release events for Alt, an optional Shift and the character's
 * key, then passes them to one SendInput call so no other input lands between them. Call
 * bringToFront before sendAltCharacter, because the keys reach whichever window is in front.
 */
#include "driver/input.h"

#include <vector>

#include "driver/poll.h"

bool bringToFront(HWND window, unsigned timeoutMs) {
  return waitFor(
      [&] {
        if (GetForegroundWindow() == window) return true;
        // On each try the window is raised and shown, then asked to take the foreground; tries
        // repeat every 100 ms.
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        SetForegroundWindow(window);
        return GetForegroundWindow() == window;
      },
      timeoutMs, 100);
}

namespace {
INPUT keyInput(WORD virtualKey, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  // The scan code is derived from the virtual key through the current keyboard layout.
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}
}  // namespace

bool sendAltCharacter(char character) {
  // -1 means the layout has no key for the character; the low byte is the virtual key, and bit 0
  // of the high byte means Shift is needed.
  SHORT scan = VkKeyScanA(character);
  if (scan == -1) return false;
  WORD virtualKey = LOBYTE(scan);
  bool shift = (HIBYTE(scan) & 1) != 0;
  std::vector<INPUT> inputs;
  inputs.push_back(keyInput(VK_MENU, false));
  if (shift) inputs.push_back(keyInput(VK_SHIFT, false));
  inputs.push_back(keyInput(virtualKey, false));
  inputs.push_back(keyInput(virtualKey, true));
  // Keys are released in the reverse order of pressing.
  if (shift) inputs.push_back(keyInput(VK_SHIFT, true));
  inputs.push_back(keyInput(VK_MENU, true));
  UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  // SendInput returns how many events it inserted; fewer than all counts as failure.
  return sent == inputs.size();
}
