#pragma once
// The common ground of the recorder's tests: a live session on a fake network and a fake clock,
// with a Zem installation in a temporary folder, recording into a real file there. The session is
// stepped as the program's timer steps it; the server's clock runs a fixed amount behind the local
// one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/race_sources.h"
#include "app/recording.h"
#include "live/live_session.h"
#include "platform/clock.h"
#include "platform/null_net.h"
#include "platform/recording.h"
#include "record/live_recorder.h"
#include "support/replay_fixture.h"

class LiveRecordingTest : public ::testing::Test {
 public:
  LiveRecordingTest(const char* folderName, uint32_t localAheadMs)
      : folder(folderName), localAheadMs(localAheadMs), clock(localAheadMs) {
    zemFolder = folder.path().string() + "/zem";
  }

  // The live session, once the fixture installed its track under `zemFolder`.
  void startSession() {
    env = std::make_unique<LiveEnvironment>(LiveEnvironment{net, clock, host, zemFolder.c_str(), delay});
    sources.currentLive = std::make_unique<LiveSession>(*env, LiveServer{0x0100007F, 32001, ""});
    live = sources.currentLive.get();
  }
  // A frame from the server, as the connection hands it over.
  void dispatch(const std::vector<uint8_t>& frame) {
    dispatchFrame(live->inbox(), frame.data(), static_cast<uint16_t>(frame.size()), clock.tickMs());
  }
  // One step of the source at the server time `serverMs`.
  void step() {
    clock.set(serverMs + localAheadMs);
    stepSource(sources);
    // The race runs far faster than real time here: the writer is let catch up now and then.
    if (serverMs % 5000 == 0 && sources.recorder) sources.recorder->drain();
  }
  // Starts recording into `name` in the temporary folder.
  void recordInto(const std::string& name) {
    path = folder.file(name);
    ASSERT_EQ(startRecording(sources, path.c_str(), false), RecordStart::Started);
  }

  fixture::TempFolder folder;
  const uint32_t localAheadMs;
  std::string zemFolder, path;
  NullNet net;
  FakeClock clock;
  RecordingHost host;
  std::atomic<int32_t> delay{0};
  std::unique_ptr<LiveEnvironment> env;
  RaceSources sources;
  LiveSession* live = nullptr;
  uint32_t serverMs = 0;
};
