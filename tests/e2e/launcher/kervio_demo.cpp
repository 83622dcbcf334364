// kervio_demo.exe: starts kervio.exe and opens a replay in it as a person would, through
// "&Load Replay..." and the open-file dialog (the command line opens no replays), or joins a live
// race server through the connect dialog, and opens the chat window when asked.
//
//   kervio_demo --kervio=Z:\...\kervio.exe [--replay=Z:\...\demo.rpy | --connect=ADDRESS:PORT]
//               [--chat] [--size=WxH] [--seconds=N [--screenshot=Z:\...\shot.png]]
//               [--watch=Z:\...\changes.txt] [--camera] [--zoom-in=N]
//
// With neither it shows the empty window. Without --seconds it returns when the program is
// closed. With it, the race runs for N seconds; then the launcher saves a picture of the main
// window, and of the chat window beside it when open (with --screenshot), and closes the program. Used by scripts/demo.sh and
// bench/replay_cpu.sh (which reads the CPU time of the program's Wine process meanwhile:
// GetProcessTimes of another process gives zeros under Wine). With --watch, the launcher copies the
// map area from the screen over and over during those seconds and writes a line for every copy
// that differs from the one before: when that copy started and ended, on the wall clock in
// microseconds (bench/live_latency.sh compares them with the race server's send times).
// With --camera the launcher follows the leader (a click on the first line of the standings
// window, which it then closes) and switches "Camera follows" on with C, which zooms the map in 4x;
// --zoom-in=N then presses + N times. Both go through the same input a person gives, before the
// race is said to play, so a measurement or a picture starts with the view in place.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/connect_dialog.h"
#include "driver/image.h"
#include "driver/input.h"
#include "driver/kervio_process.h"
#include "driver/png_writer.h"
#include "driver/poll.h"
#include "driver/probe.h"
#include "driver/replay_dialog.h"
#include "driver/windows.h"

namespace {

struct Options {
  std::string kervio, replay, screenshot, watch;
  std::string address, port;  // --connect=ADDRESS:PORT
  bool chat = false, camera = false;
  int zoomIn = 0;
  int width = 0, height = 0;
  int seconds = 0;
};

constexpr int kConnectCommand = 32773;
constexpr int kChatWindowCommand = 32789;
constexpr char kChatWindowClass[] = "Kervio Chat Window";
constexpr int kStandingsCommand = 32791;
constexpr int kCameraFollowsCommand = 33184;
constexpr char kStandingsClass[] = "Kervio Standings Window";

bool takeValue(const char* argument, const char* prefix, std::string& value) {
  const size_t length = std::strlen(prefix);
  if (std::strncmp(argument, prefix, length) != 0) return false;
  value = argument + length;
  return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    std::string value;
    if (takeValue(argv[i], "--kervio=", options.kervio) || takeValue(argv[i], "--replay=", options.replay) ||
        takeValue(argv[i], "--screenshot=", options.screenshot) || takeValue(argv[i], "--watch=", options.watch))
      continue;
    if (takeValue(argv[i], "--size=", value) &&
        std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height) == 2 && options.width > 0 &&
        options.height > 0)
      continue;
    if (takeValue(argv[i], "--seconds=", value) && (options.seconds = std::atoi(value.c_str())) > 0) continue;
    if (takeValue(argv[i], "--connect=", value) && value.find(':') != std::string::npos) {
      options.address = value.substr(0, value.rfind(':'));
      options.port = value.substr(value.rfind(':') + 1);
      continue;
    }
    if (takeValue(argv[i], "--zoom-in=", value) && (options.zoomIn = std::atoi(value.c_str())) > 0) continue;
    if (std::strcmp(argv[i], "--camera") == 0) {
      options.camera = true;
      continue;
    }
    if (std::strcmp(argv[i], "--chat") == 0) {
      options.chat = true;
      continue;
    }
    std::fprintf(stderr, "kervio_demo: bad argument %s\n", argv[i]);
    return false;
  }
  // Neither a replay nor a server: the empty window (for bench/replay_cpu.sh's comparison).
  return !options.kervio.empty() && (options.replay.empty() || options.address.empty());
}

// Opens the replay through the Load Replay dialog; the window title once it plays, or empty.
std::string openReplay(const KervioProcess& kervio, HWND window, const std::string& replay) {
  std::string failure;
  if (!loadReplayThroughDialog(kervio.processId(), window, replay, kWindowWaitMs, &failure)) {
    std::fprintf(stderr, "kervio_demo: %s\n", failure.c_str());
    return std::string();
  }
  const std::string title = titleForReplay(replay);
  if (!waitFor([&] { return windowText(window) == title; }, kWindowWaitMs)) {
    std::fprintf(stderr, "kervio_demo: the replay did not open (title \"%s\")\n", windowText(window).c_str());
    return std::string();
  }
  return title;
}

// Joins the server through the connect dialog (no password); the window title once the server
// has named itself, or empty.
std::string joinServer(const KervioProcess& kervio, HWND window, const Options& options) {
  std::string failure;
  if (!connectThroughDialog(kervio.processId(), window, kConnectCommand, options.address, options.port, "",
                            kWindowWaitMs, &failure)) {
    std::fprintf(stderr, "kervio_demo: %s\n", failure.c_str());
    return std::string();
  }
  std::string title;
  if (!waitFor([&] { return (title = windowText(window)).rfind("Kervio - ", 0) == 0; }, kWindowWaitMs)) {
    std::fprintf(stderr, "kervio_demo: no live race from %s:%s (title \"%s\")\n", options.address.c_str(),
                 options.port.c_str(), title.c_str());
    return std::string();
  }
  return title;
}

// Opens the chat window and puts it beside the main window; null when it does not show.
HWND openChat(const KervioProcess& kervio, HWND window) {
  PostMessageA(window, WM_COMMAND, kChatWindowCommand, 0);
  HWND chat = waitForTopLevel(kervio.processId(), kChatWindowClass, nullptr, kWindowWaitMs);
  if (!chat) return nullptr;
  RECT main{};
  GetWindowRect(window, &main);
  SetWindowPos(chat, nullptr, main.right + 4, main.top, 380, main.bottom - main.top, SWP_NOZORDER | SWP_NOACTIVATE);
  return chat;
}

void key(HWND window, WPARAM virtualKey) { PostMessageA(window, WM_KEYDOWN, virtualKey, 1); }

// Follows the driver on the first line of the standings and switches "Camera follows" on, as a
// person would: a click on that line, then C. Until a driver holds the line (in training, once a
// car has left the pits) the click follows nobody and C does nothing, so both are tried again,
// for up to two minutes, until the menu item is checked. The standings window is closed again
// (following goes on). False when the camera did not come on.
bool cameraOnLeader(const KervioProcess& kervio, HWND window) {
  PostMessageA(window, WM_COMMAND, kStandingsCommand, 0);
  HWND standings = waitForTopLevel(kervio.processId(), kStandingsClass, nullptr, kWindowWaitMs);
  if (!standings) {
    std::fprintf(stderr, "kervio_demo: no standings window\n");
    return false;
  }
  bool on = false;
  {
    // The probe's hook is gone again before anything is measured.
    Probe probe;
    if (!probe.attach(window, kWindowWaitMs)) {
      std::fprintf(stderr, "kervio_demo: kvhook.dll does not answer\n");
      return false;
    }
    const int lineMiddle = 2 + fixedFontMetrics().tmHeight / 2;
    auto checked = [&] { return (probe.menuState(kCameraFollowsCommand) & MF_CHECKED) != 0; };
    const ULONGLONG start = GetTickCount64(), end = start + 120000;
    while (!on && GetTickCount64() < end) {
      PostMessageA(standings, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, lineMiddle));
      PostMessageA(standings, WM_LBUTTONUP, 0, MAKELPARAM(40, lineMiddle));
      key(window, 'C');
      on = waitFor(checked, 1000);
    }
    if (on) std::printf("camera: on after %.1f s\n", (GetTickCount64() - start) / 1000.0);
  }
  PostMessageA(standings, WM_CLOSE, 0, 0);
  return on;
}

// The wall clock in microseconds since 1970, as the race server's log has it.
long long wallMicroseconds() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  const ULONGLONG ticks = (ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<long long>((ticks - 116444736000000000ULL) / 10);
}

// The map area on the screen: the client area below the toolbar.
RECT mapAreaOnScreen(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  OffsetRect(&client, origin.x, origin.y);
  if (HWND toolbar = FindWindowExA(window, nullptr, "ToolbarWindow32", nullptr)) {
    RECT bar{};
    GetWindowRect(toolbar, &bar);
    client.top = bar.bottom;
  }
  return client;
}

// Copies the map area from the screen for `ms` milliseconds, as fast as copies go, and writes a
// line "<start> <end>" (wall clock, µs) for every copy that differs from the last. False when the
// program ends meanwhile or nothing can be copied.
bool watchMap(const KervioProcess& kervio, HWND window, unsigned ms, const std::string& path) {
  FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return false;
  const RECT area = mapAreaOnScreen(window);
  const int width = area.right - area.left, height = area.bottom - area.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = width > 0 && height > 0 ? CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  bool ok = memory && bitmap && bits;
  HGDIOBJ previous = ok ? SelectObject(memory, bitmap) : nullptr;
  uint64_t lastHash = 0;
  long long copies = 0, changes = 0, copyTime = 0;
  const ULONGLONG end = GetTickCount64() + ms;
  while (ok && GetTickCount64() < end) {
    if (!kervio.running()) {
      ok = false;
      break;
    }
    const long long start = wallMicroseconds();
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    const long long done = wallMicroseconds();
    uint64_t hash = 1469598103934665603ULL;  // FNV-1a over the pixels
    const auto* p = static_cast<const uint8_t*>(bits);
    for (size_t i = 0, n = size_t(width) * height * 4; i < n; ++i) hash = (hash ^ p[i]) * 1099511628211ULL;
    if (copies > 0 && hash != lastHash) {
      std::fprintf(out, "%lld %lld\n", start, done);
      ++changes;
    }
    lastHash = hash;
    ++copies;
    copyTime += done - start;
  }
  if (previous) SelectObject(memory, previous);
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  std::fclose(out);
  if (copies > 0)
    std::printf("watch: %lld copies of %dx%d, %.2f ms each, %lld changes\n", copies, width, height,
                copyTime / 1000.0 / copies, changes);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: kervio_demo --kervio=PATH [--replay=PATH | --connect=ADDRESS:PORT] [--chat] "
                 "[--size=WxH] [--seconds=N [--screenshot=PATH] [--watch=PATH]] [--camera] [--zoom-in=N]\n");
    return 2;
  }
  KervioProcess kervio;  // ends the program on every early return
  if (!kervio.start(options.kervio)) {
    std::fprintf(stderr, "kervio_demo: cannot start %s\n", options.kervio.c_str());
    return 1;
  }
  HWND window = kervio.waitForMainWindow(kWindowWaitMs);
  if (!window) {
    std::fprintf(stderr, "kervio_demo: no main window\n");
    return 1;
  }
  if (options.width > 0)
    SetWindowPos(window, nullptr, 16, 16, options.width, options.height, SWP_NOZORDER | SWP_NOACTIVATE);

  const std::string title = !options.replay.empty()  ? openReplay(kervio, window, options.replay)
                            : !options.address.empty() ? joinServer(kervio, window, options)
                                                       : windowText(window);
  if (title.empty()) return 1;
  HWND chat = nullptr;
  if (options.chat && !(chat = openChat(kervio, window))) {
    std::fprintf(stderr, "kervio_demo: no chat window\n");
    return 1;
  }
  if (options.camera && !cameraOnLeader(kervio, window)) {
    std::fprintf(stderr, "kervio_demo: the camera did not follow the leader\n");
    return 1;
  }
  for (int i = 0; i < options.zoomIn; ++i) key(window, VK_ADD);
  std::printf("playing: %s\n", title.c_str());
  std::fflush(stdout);

  if (options.seconds == 0) {
    kervio.waitForExit(INFINITE);
    return 0;
  }

  // Waits the whole time unless the program ends early (holdsFor polls the condition).
  if (!options.watch.empty()) {
    if (!watchMap(kervio, window, unsigned(options.seconds) * 1000, options.watch)) {
      std::fprintf(stderr, "kervio_demo: cannot watch the map area\n");
      return 1;
    }
  } else if (!holdsFor([&] { return kervio.running(); }, unsigned(options.seconds) * 1000, 200)) {
    std::fprintf(stderr, "kervio_demo: the program ended during playback\n");
    return 1;
  }

  int rc = 0;
  if (!options.screenshot.empty()) {
    bringToFront(window, kShortWaitMs);
    RECT area{};
    GetWindowRect(window, &area);
    if (chat) {
      SetWindowPos(chat, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      RECT chatRect{};
      GetWindowRect(chat, &chatRect);
      UnionRect(&area, &area, &chatRect);
    }
    Image image;
    // A moment for the raised windows to be repainted on the screen.
    holdsFor([] { return true; }, 300);
    if (captureScreen(area, image) && writePng(options.screenshot, image)) {
      std::printf("screenshot: %s\n", options.screenshot.c_str());
    } else {
      std::fprintf(stderr, "kervio_demo: cannot save %s\n", options.screenshot.c_str());
      rc = 1;
    }
  }
  std::fflush(stdout);
  PostMessageA(window, WM_CLOSE, 0, 0);
  if (!kervio.waitForExit(kWindowWaitMs)) rc = 1;
  return rc;
}
