// Replay bytes opened against a demo Zem installation, then played with a fake clock for a bounded
// number of ticks, mostly searching for the next session, and painted after every tick.
#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/recording.h"
#include "replay/replay_player.h"

namespace {
constexpr int kTicks = 48;
constexpr int kNextSession = -1;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string& zem = fuzz::demoZemFolder();
  static const std::string path = fuzz::processFolder() + "/input.rpy";
  if (!fuzz::writeInput(path, data, size)) return 0;

  RecordingHost host;
  FakeClock clock(5000);
  ReplayPlayer player(path.c_str(), zem.c_str(), host, clock);
  // The program drops a replay whose track could not be loaded without playing it.
  if (!player.track) return 0;

  RecordingSurface surface;
  for (int tick = 0; tick < kTicks; ++tick) {
    // Mostly "next Session"; now and then real time and fast play, so that the start tick is
    // recomputed from positions the search reached.
    switch (tick % 8) {
      case 3:
        player.forward();
        break;
      case 6:
        player.play();
        break;
      default:
        if (player.speed != kNextSession) player.nextSession();
        break;
    }
    clock.advance(1000);
    player.stepPlayback();
    surface.clear();
    player.drawReplayOverlay(surface);
    player.drawStandings(surface);
  }
  return 0;
}
