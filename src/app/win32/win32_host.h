#pragma once
// The Host seam on Kervio's windows: toolbar buttons and menu items, the standings and chat
// windows, message boxes and window titles.
#include <windows.h>

#include "platform/host.h"

class Win32Host final : public Host {
 public:
  void enableCommand(int commandId, bool enabled) override;
  void invalidateStandings() override;
  void invalidateChat() override;
  void showMessage(const char* text) override;
  void setWindowTitles(const char* name) override;
  void setWaitCursor(bool waiting) override;
  void invalidateMapArea(bool erase) override;
  MapAreaSize mapAreaSize() override;
  void renameHistoryServer(uint32_t ip, uint16_t port, const char* name) override;
  bool waitForEvent(Event& event, uint32_t timeoutMs) override;

 private:
  HCURSOR previousCursor_ = nullptr;
  bool waitCursorShown_ = false;
};
