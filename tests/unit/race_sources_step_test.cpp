// A step of the race source that shows a message box: the window's messages go on meanwhile, and
// one of them may close the sources (the main window going). The session must outlive the step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/race_sources.h"
#include "live/live_messages.h"
#include "live/live_session.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/null_net.h"
#include "writers/live_frames.h"

namespace {

using live::operator+;

// A host whose message box runs `whileShown`, as the modal loop of a real box handles messages.
class ModalHost final : public Host {
 public:
  void enableCommand(int, bool) override {}
  void invalidateStandings() override {}
  void invalidateChat() override {}
  void showMessage(const char* text) override {
    messages.emplace_back(text);
    if (whileShown) whileShown();
  }
  void setWindowTitles(const char*) override {}
  void setWaitCursor(bool) override {}
  void invalidateMapArea(bool) override {}
  MapAreaSize mapAreaSize() override { return {640, 480}; }
  void renameHistoryServer(uint32_t, uint16_t, const char*) override {}

  std::function<void()> whileShown;
  std::vector<std::string> messages;
};

class SourceStep : public ::testing::Test {
 protected:
  void SetUp() override {
    sources.currentLive = std::make_unique<LiveSession>(env, LiveServer{0x0100007F, 32001, ""});
    // A race setup naming a track that is not installed: the tick shows a message box.
    const live::Bytes f = live::frame(5, live::text("nowhere") + live::text("cars67"));
    dispatchFrame(sources.currentLive->inbox(), f.data(), uint16_t(f.size()), clock.tickMs());
  }
  NullNet net;
  FakeClock clock{5000};
  ModalHost host;
  std::atomic<int32_t> delay{0};
  LiveEnvironment env{net, clock, host, "", delay};
  RaceSources sources;
};

TEST_F(SourceStep, ClosingWhileTheStepShowsABoxWaitsForTheStepToReturn) {
  bool stillThere = false;
  bool nestedRepaint = false;
  host.whileShown = [&] {
    EXPECT_TRUE(sourceStepping(sources));
    nestedRepaint = stepSource(sources);  // the timer goes on while the box is open
    closeSourcesAfterStep(sources);       // the main window is destroyed
    stillThere = sources.currentLive != nullptr;
  };
  EXPECT_FALSE(stepSource(sources)) << "a closed source asks for no repaint";
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_TRUE(nestedRepaint);
  EXPECT_TRUE(stillThere) << "the session was deleted under its own tick";
  EXPECT_EQ(sources.currentLive, nullptr);
  EXPECT_FALSE(sourceStepping(sources));
}

TEST_F(SourceStep, OutsideAStepClosingIsImmediateAndNothingIsLeftPending) {
  EXPECT_FALSE(sourceStepping(sources));
  closeSourcesAfterStep(sources);
  EXPECT_EQ(sources.currentLive, nullptr);
  // A later source is not closed by the step after it.
  sources.currentLive = std::make_unique<LiveSession>(env, LiveServer{0x0100007F, 32002, ""});
  EXPECT_TRUE(stepSource(sources));
  EXPECT_NE(sources.currentLive, nullptr);
}

}  // namespace
