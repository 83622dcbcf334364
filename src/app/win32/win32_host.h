#pragma once
// The Host seam on Kervio's windows: toolbar buttons and menu items, the standings and chat
// windows, message boxes and window titles.
#include "platform/host.h"

class Win32Host final : public Host {
 public:
  void enableCommand(int commandId, bool enabled) override;
  void invalidateStandings() override;
  void invalidateChat() override;
  void showMessage(const char* text) override;
  void setWindowTitles(const char* name) override;
};
