// kervio_startup.exe: starts kervio.exe N times and prints, for each run, the time from
// CreateProcess until the main window's map area shows on the screen in the window colour (its
// first paint, seen from outside), and the program's peak working set. Used by bench/startup.sh.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/kervio_process.h"
#include "driver/poll.h"
#include "driver/windows.h"

namespace {

// True when the centre and four inner points of the map area show the window colour.
bool mapAreaPainted(HWND window) {
  HWND toolbar = GetDlgItem(window, 134);
  RECT client{}, toolbarRect{};
  if (!GetClientRect(window, &client) || client.right < 20 || client.bottom < 20) return false;
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  int top = origin.y;
  if (toolbar && GetWindowRect(toolbar, &toolbarRect)) top = toolbarRect.bottom;
  int bottom = origin.y + client.bottom;
  if (bottom - top < 20) return false;
  COLORREF expected = GetSysColor(COLOR_WINDOW);
  HDC screen = GetDC(nullptr);
  const POINT points[] = {{origin.x + client.right / 2, (top + bottom) / 2},
                          {origin.x + 8, top + 8},
                          {origin.x + client.right - 8, top + 8},
                          {origin.x + 8, bottom - 8},
                          {origin.x + client.right - 8, bottom - 8}};
  bool painted = true;
  for (const POINT& p : points) painted = painted && GetPixel(screen, p.x, p.y) == expected;
  ReleaseDC(nullptr, screen);
  return painted;
}

}  // namespace

int main(int argc, char** argv) {
  std::string kervio;
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--kervio=", 9) == 0) kervio = argv[i] + 9;
    if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[i] + 7));
  }
  if (kervio.empty()) {
    std::fprintf(stderr, "usage: kervio_startup --kervio=PATH\\kervio.exe [--runs=N]\n");
    return 2;
  }
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::vector<double> times;
  std::vector<double> peaks;
  for (int run = 1; run <= runs; ++run) {
    KervioProcess process;
    LARGE_INTEGER started, painted;
    QueryPerformanceCounter(&started);
    if (!process.start(kervio)) {
      std::fprintf(stderr, "run %d: CreateProcess failed\n", run);
      return 1;
    }
    HWND window = nullptr;
    bool shown = waitFor(
        [&] {
          if (!window) window = findTopLevel(process.processId(), "RPYVIEW");
          return window && mapAreaPainted(window);
        },
        30000, 1);
    QueryPerformanceCounter(&painted);
    if (!shown) {
      std::fprintf(stderr, "run %d: the main window was not painted within 30 s\n", run);
      return 1;
    }
    double ms = 1000.0 * static_cast<double>(painted.QuadPart - started.QuadPart) /
                static_cast<double>(frequency.QuadPart);
    // Let the program idle on its 10 ms timer for a second before reading the peak.
    Sleep(1000);
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    double peakMb = -1;
    if (GetProcessMemoryInfo(process.handle(), &counters, sizeof counters))
      peakMb = static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
    std::printf("run %d: first paint %.0f ms, peak working set %.1f MiB\n", run, ms, peakMb);
    std::fflush(stdout);
    times.push_back(ms);
    peaks.push_back(peakMb);
    PostMessageA(window, WM_CLOSE, 0, 0);
    process.waitForExit(10000);
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  std::printf("startup to first paint: median %.0f ms, min %.0f ms, max %.0f ms over %d runs\n",
              sorted[sorted.size() / 2], sorted.front(), sorted.back(), runs);
  std::printf("peak working set: max %.1f MiB\n", *std::max_element(peaks.begin(), peaks.end()));
  return 0;
}
