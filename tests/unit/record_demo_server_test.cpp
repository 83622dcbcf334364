// Recording a race of the project's demo race server over loopback: the live session connects,
// the recording runs from the start of the meeting until the server closes the connection in the
// race, and the file then loads with both sessions and the live session's results.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/race_sources.h"
#include "app/recording.h"
#include "live/live_session.h"
#include "live_demo_server_client.h"
#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "platform/posix/posix_net.h"
#include "platform/recording.h"
#include "replay/replay_player.h"
#include "results/results.h"
#include "support/replay_fixture.h"

namespace {

TEST(RecordDemoServer, ARecordedMeetingLoadsWithTheLiveResults) {
  fixture::TempFolder folder{"record_demo"};
  const std::string zem = folder.path().string() + "/zem";
  ASSERT_EQ(fixture::installOvalTrack(zem, "ring"), "");
  demo_server::ServerProcess server(KERVIO_TOOLS_DIR "/raceserver",
                                    {"--zem", zem, "--track", "ring", "--cars", "6", "--training", "12", "--race", "40",
                                     "--lap", "5", "--close-after", "28", "--duration", "60"},
                                    folder.file("port"));
  ASSERT_NE(server.port(), 0) << "the server did not start";
  PosixNet net;
  SteadyClock clock;
  RecordingHost host;
  std::atomic<int32_t> delay{0};
  LiveEnvironment env{net, clock, host, zem.c_str(), delay, 3000, 3000};
  RaceSources sources;
  sources.currentLive = std::make_unique<LiveSession>(env, LiveServer{0x0100007F, server.port(), ""});
  LiveSession* live = sources.currentLive.get();
  const std::string path = folder.file("demo.rpy");
  ASSERT_EQ(startRecording(sources, path.c_str(), false), RecordStart::Started);

  // Ticks every 10 ms until the server's close ends the recording, 45 s at the most.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
  while (isRecording(sources) && std::chrono::steady_clock::now() < deadline) {
    stepSource(sources);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(isRecording(sources)) << "the closed connection ended the recording";
  EXPECT_FALSE(takeRecordingFailure(sources));
  ASSERT_TRUE(live->results);
  EXPECT_EQ(live->raceOrder.mode, 1) << "closed in the race";

  FakeClock playClock{1000};
  RecordingHost playHost;
  ReplayPlayer replay(path.c_str(), zem.c_str(), playHost, playClock);
  ASSERT_TRUE(replay.track);
  int drivers = 0;
  for (int slot = 0; slot < kSlots; ++slot) {
    if (!replay.drivers[slot]) continue;
    ++drivers;
    EXPECT_STREQ(replay.drivers[slot]->displayName, live->drivers[slot]->displayName);
  }
  EXPECT_EQ(drivers, 6);

  // Both sessions' standings as the live session had them when the connection closed.
  Results fromFile;
  fromFile.loadFromDrivers(replay.drivers);
  for (SessionKind kind : {SessionKind::Training, SessionKind::Race}) {
    SCOPED_TRACE(kind == SessionKind::Race ? "race" : "training");
    const SessionResults& a = live->results->session(kind);
    const SessionResults& b = fromFile.session(kind);
    ASSERT_EQ(a.rowCount, b.rowCount);
    for (int i = 0; i < a.rowCount; ++i) {
      EXPECT_EQ(a.rows[i].slot, b.rows[i].slot) << "row " << i;
      const CarStanding& x = a.cars[a.rows[i].slot].standing;
      const CarStanding& y = b.cars[b.rows[i].slot].standing;
      EXPECT_EQ(x.laps, y.laps) << "row " << i;
      EXPECT_EQ(x.bestLap, y.bestLap) << "row " << i;
    }
  }
  EXPECT_GT(fromFile.session(SessionKind::Race).cars[fromFile.session(SessionKind::Race).rows[0].slot].standing.laps, 1u);

  // The frames: training, then race, about 36 a second of the time the motion covered.
  uint32_t kinds = 0, last = 255;
  for (uint32_t p = 1; p <= replay.timelineLength(); ++p) {
    playClock.set(replay.startTick + static_cast<uint32_t>((static_cast<uint64_t>(p) * 1000 + 35) / 36));
    replay.stepPlayback();
    const uint32_t kind = loadLe32(replay.latestRecord[rpy::kSessionClock]) & 0xFF;
    if (kind != last) ++kinds, last = kind;
  }
  EXPECT_EQ(kinds, 2u);
  EXPECT_GT(replay.timelineLength(), 36u * 20);
  sources.currentLive.reset();
  EXPECT_EQ(server.stop(), 0);
}

}  // namespace
