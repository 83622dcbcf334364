#pragma once
// Host: what the core asks of the windows around it. The Win32 shell implements it with the main,
// standings and chat windows; tests use RecordingHost and read back what was asked.
#include <cstdint>

// Command IDs shared by the menu, the toolbar and the core.
namespace cmd {
constexpr int Info = 104;
constexpr int Exit = 105;
constexpr int LoadReplay = 32771;
constexpr int ConnectToServer = 32773;
constexpr int PathToZem = 32774;
constexpr int HistoryFirst = 32775;
constexpr int HistoryLast = 32784;
constexpr int AlwaysOnTop = 32785;
constexpr int ChatWindow = 32789;
constexpr int OnlineDelay = 32790;
constexpr int Standings = 32791;
constexpr int Play = 32794;
constexpr int Pause = 32795;
constexpr int Forward = 32798;
constexpr int NextSession = 32801;
constexpr int Serverlist = 32806;
constexpr int ListServer = 32807;
constexpr int Website = 32808;
}  // namespace cmd

// The map area (the main window's client area below the toolbar) in pixels.
struct MapAreaSize {
  int width = 0;
  int height = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  // Enables or greys a command on the toolbar and in the menu.
  virtual void enableCommand(int commandId, bool enabled) = 0;
  // Asks the standings window, if open, to repaint (whole client area, with erase).
  virtual void invalidateStandings() = 0;
  // Asks the chat window, if open, to repaint.
  virtual void invalidateChat() = 0;
  // A message box with the caption "Kervio" and the exclamation icon.
  virtual void showMessage(const char* text) = 0;
  // Retitles the main, chat and standings windows; nullptr resets them.
  virtual void setWindowTitles(const char* name) = 0;
  // Shows the wait cursor while a live session connects (true) and puts the previous one back (false).
  virtual void setWaitCursor(bool waiting) = 0;
  // Asks for the whole map area to be repainted, erased first when `erase` is set.
  virtual void invalidateMapArea(bool erase) = 0;
  virtual MapAreaSize mapAreaSize() = 0;
  // The server at `ip` (network byte order) and `port` has named itself: its history entry takes the name.
  virtual void renameHistoryServer(uint32_t ip, uint16_t port, const char* name) = 0;
};

// A host that does nothing: for objects made where no window exists (tools, benchmarks).
class NullHost final : public Host {
 public:
  void enableCommand(int, bool) override {}
  void invalidateStandings() override {}
  void invalidateChat() override {}
  void showMessage(const char*) override {}
  void setWindowTitles(const char*) override {}
  void setWaitCursor(bool) override {}
  void invalidateMapArea(bool) override {}
  MapAreaSize mapAreaSize() override { return {}; }
  void renameHistoryServer(uint32_t, uint16_t, const char*) override {}
};
