#pragma once
// Host: what the core asks of the windows around it. The Win32 shell implements it with the main,
// standings and chat windows; tests use RecordingHost and read back what was asked.
#include <cstdint>

#include "platform/command_ids.h"
#include "platform/event.h"

// Command IDs shared by the menu, the toolbar and the core; the numbers are in command_ids.h, which
// the resource script reads too.
namespace cmd {
constexpr int Info = CMD_INFO;
constexpr int Exit = CMD_EXIT;
constexpr int LoadReplay = CMD_LOAD_REPLAY;
constexpr int ConnectToServer = CMD_CONNECT_TO_SERVER;
constexpr int PathToZem = CMD_PATH_TO_ZEM;
constexpr int HistoryFirst = CMD_HISTORY_FIRST;
constexpr int HistoryLast = CMD_HISTORY_LAST;
constexpr int AlwaysOnTop = CMD_ALWAYS_ON_TOP;
constexpr int ChatWindow = CMD_CHAT_WINDOW;
constexpr int OnlineDelay = CMD_ONLINE_DELAY;
constexpr int Standings = CMD_STANDINGS;
constexpr int Play = CMD_PLAY;
constexpr int Pause = CMD_PAUSE;
constexpr int Forward = CMD_FORWARD;
constexpr int NextSession = CMD_NEXT_SESSION;
constexpr int Serverlist = CMD_SERVERLIST;
constexpr int ListServer = CMD_LIST_SERVER;
constexpr int Website = CMD_WEBSITE;
constexpr int ExportResults = CMD_EXPORT_RESULTS;
constexpr int ResultsWindow = CMD_RESULTS_WINDOW;
constexpr int SectorsWindow = CMD_SECTORS_WINDOW;
constexpr int Keys = CMD_KEYS;
constexpr int CameraFollows = CMD_CAMERA_FOLLOWS;
constexpr int RecordRace = CMD_RECORD_RACE;
constexpr int RecordEveryRace = CMD_RECORD_EVERY_RACE;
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
  // Waits at most `timeoutMs` for `event` (a live session connecting): true when it was set. The
  // windows keep answering the messages sent to them meanwhile, so none is taken for hung.
  virtual bool waitForEvent(Event& event, uint32_t timeoutMs) { return event.wait(timeoutMs); }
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
