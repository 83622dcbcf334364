#include "replay_play.h"

#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/recording.h"
#include "replay/replay_player.h"

namespace fuzz {

namespace {
constexpr int kTicks = 48;
}  // namespace

void playReplayFile(const std::string& path, uint32_t msPerTick) {
  RecordingHost host;
  FakeClock clock(5000);
  ReplayPlayer player(path.c_str(), demoZemFolder().c_str(), host, clock);
  // The program drops a replay whose track could not be loaded without playing it.
  if (!player.track) return;
  // The main window fits a loaded replay's track to its map area.
  player.track->fitToWindow(640, 480);

  RecordingSurface surface;
  for (int tick = 0; tick < kTicks; ++tick) {
    // Mostly "next Session"; now and then real time, fast play, a pause and jumps back and to
    // anywhere, so that the start tick is recomputed from positions the search reached, a search
    // also starts from a pause and jumps start from every kind of state.
    switch (tick % 8) {
      case 2:
        player.seekBySeconds(-ReplayPlayer::kLongMoveSeconds);
        break;
      case 3:
        player.forward();
        break;
      case 5:
        player.seekTo(static_cast<uint32_t>(tick) * 7919u % (player.timelineLength() + 1));
        break;
      case 6:
        player.play();
        break;
      case 7:
        player.pause();
        break;
      default:
        if (player.speed != ReplayPlayer::kNextSession) player.nextSession();
        break;
    }
    clock.advance(msPerTick);
    player.stepPlayback();
    surface.clear();
    player.drawReplayOverlay(surface);
    player.drawStandings(surface);
  }
}

}  // namespace fuzz
