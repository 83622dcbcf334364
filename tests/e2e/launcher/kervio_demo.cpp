// kervio_demo.exe: starts kervio.exe and opens a replay in it as a person would, through
// "&Load Replay..." and the open-file dialog (the command line opens no replays).
//
//   kervio_demo --kervio=Z:\...\kervio.exe --replay=Z:\...\demo.rpy
//               [--size=WxH] [--seconds=N [--screenshot=Z:\...\shot.png]]
//
// Without --seconds it returns when the program is closed. With it, the replay plays for N
// seconds; then the launcher saves a picture of the main window (with --screenshot) and closes
// the program. Used by scripts/demo.sh and bench/replay_cpu.sh (which reads the CPU time of the
// program's Wine process meanwhile: GetProcessTimes of another process gives zeros under Wine).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/image.h"
#include "driver/input.h"
#include "driver/kervio_process.h"
#include "driver/png_writer.h"
#include "driver/poll.h"
#include "driver/replay_dialog.h"
#include "driver/windows.h"

namespace {

struct Options {
  std::string kervio, replay, screenshot;
  int width = 0, height = 0;
  int seconds = 0;
};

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
        takeValue(argv[i], "--screenshot=", options.screenshot))
      continue;
    if (takeValue(argv[i], "--size=", value) &&
        std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height) == 2 && options.width > 0 &&
        options.height > 0)
      continue;
    if (takeValue(argv[i], "--seconds=", value) && (options.seconds = std::atoi(value.c_str())) > 0) continue;
    std::fprintf(stderr, "kervio_demo: bad argument %s\n", argv[i]);
    return false;
  }
  return !options.kervio.empty() && !options.replay.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: kervio_demo --kervio=PATH --replay=PATH [--size=WxH] [--seconds=N "
                 "[--screenshot=PATH]]\n");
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

  std::string failure;
  if (!loadReplayThroughDialog(kervio.processId(), window, options.replay, kWindowWaitMs, &failure)) {
    std::fprintf(stderr, "kervio_demo: %s\n", failure.c_str());
    return 1;
  }
  const std::string title = titleForReplay(options.replay);
  if (!waitFor([&] { return windowText(window) == title; }, kWindowWaitMs)) {
    std::fprintf(stderr, "kervio_demo: the replay did not open (title \"%s\")\n", windowText(window).c_str());
    return 1;
  }
  std::printf("playing: %s\n", title.c_str());
  std::fflush(stdout);

  if (options.seconds == 0) {
    kervio.waitForExit(INFINITE);
    return 0;
  }

  // Waits the whole time unless the program ends early: holdsFor polls the condition.
  if (!holdsFor([&] { return kervio.running(); }, unsigned(options.seconds) * 1000, 200)) {
    std::fprintf(stderr, "kervio_demo: the program ended during playback\n");
    return 1;
  }

  int rc = 0;
  if (!options.screenshot.empty()) {
    bringToFront(window, kShortWaitMs);
    Image image;
    // A moment for the raised window to be repainted on the screen.
    holdsFor([] { return true; }, 300);
    if (captureWindow(window, image) && writePng(options.screenshot, image)) {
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
