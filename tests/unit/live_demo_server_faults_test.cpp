// The demo race server's hostile options, as a plain client meets them: slow pieces, junk before the
// race, a flood of chat frames, a reset in the middle of a frame, a frame that claims more than is
// sent, and a listener that never answers a connect.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "live_demo_server_client.h"
#include "support/replay_fixture.h"
#include "writers/zem_writer.h"

namespace {

using demo_server::Frame;
using demo_server::ServerProcess;
using demo_server::StreamClient;
using demo_server::framesBeforeMotion;

const std::string kServer = std::string(KERVIO_TOOLS_DIR) + "/raceserver";
constexpr uint8_t kMotion = 2, kChat = 3, kDrivers = 4;

std::string chatText(const Frame& f) {
  const char* text = reinterpret_cast<const char*>(f.payload.data());
  return std::string(text, strnlen(text, f.payload.size()));
}

bool isFloodLine(const Frame& f) { return f.type == kChat && chatText(f).rfind("flood line ", 0) == 0; }

class LiveDemoServerFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    zem = folder.path().string() + "/zem";
    zem::InstallOptions o;
    o.trackName = "oval";
    o.layout = "S400000 L180r150000 S400000 L180r150000";
    o.lateralReference = 6000;
    uint32_t length = 0;
    std::string error;
    ASSERT_TRUE(zem::installTrack(zem, o, length, error)) << error;
  }
  void TearDown() override {
    for (auto& server : servers) EXPECT_EQ(server->stop(), 0);
  }

  // A race from a standing start that ends by itself after 30 seconds at the latest.
  ServerProcess* start(const std::vector<std::string>& faults) {
    std::vector<std::string> all = {"--zem", zem, "--track", "oval", "--duration", "30", "--training", "0",
                                    "--cars", "8", "--seed", "5"};
    all.insert(all.end(), faults.begin(), faults.end());
    servers.push_back(
        std::make_unique<ServerProcess>(kServer, all, folder.file("port" + std::to_string(servers.size()))));
    EXPECT_NE(servers.back()->port(), 0) << "the server did not start";
    return servers.back().get();
  }

  fixture::TempFolder folder{"live_demo_server_faults"};
  std::string zem;
  std::vector<std::unique_ptr<ServerProcess>> servers;
};

struct StreamFault {
  const char* name;
  std::vector<std::string> args;
  size_t junk;        // bytes skipped before the first frame
  int floodLines;     // chat lines "flood line i of n" after the greeting
};

// Whatever comes before or between them, the greeting's frames are those of a plain server, byte
// for byte, and the race goes on to its first motion message.
TEST_F(LiveDemoServerFaults, TheGreetingArrivesWholeAroundTheFault) {
  StreamClient plain;
  ASSERT_TRUE(plain.login(start({})->port(), ""));
  const std::vector<Frame> expected = framesBeforeMotion(plain, 40);
  ASSERT_GE(expected.size(), 5u);
  ASSERT_EQ(expected.back().type, kMotion);

  const StreamFault faults[] = {
      {"pieces of 5 bytes, 20 ms apart", {"--chunk", "5", "--pause", "20"}, 0, 0},
      {"100,000 junk bytes first", {"--junk-bytes", "100000"}, 100000, 0},
      {"a flood of 3000 chat frames", {"--flood", "3000"}, 0, 3000},
  };
  for (const StreamFault& c : faults) {
    SCOPED_TRACE(c.name);
    StreamClient client;
    ASSERT_TRUE(client.login(start(c.args)->port(), ""));
    const std::vector<Frame> got = framesBeforeMotion(client, 4000);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().type, kMotion) << "the race goes on after the fault";
    EXPECT_EQ(client.skipped, c.junk);
    std::vector<Frame> rest;
    int flood = 0;
    for (const Frame& f : got) {
      if (!isFloodLine(f)) {
        rest.push_back(f);
        continue;
      }
      ++flood;
      EXPECT_EQ(chatText(f), "flood line " + std::to_string(flood) + " of " + std::to_string(c.floodLines));
      EXPECT_EQ(rest.size(), expected.size() - 1) << "the flood follows the whole greeting";
    }
    EXPECT_EQ(flood, c.floodLines);
    ASSERT_EQ(rest.size(), expected.size());
    for (size_t i = 0; i + 1 < rest.size(); ++i) EXPECT_EQ(rest[i].raw, expected[i].raw) << "frame " << i;
  }
}

TEST_F(LiveDemoServerFaults, AResetCutsAFrameInHalf) {
  StreamClient client;
  ASSERT_TRUE(client.login(start({"--reset-mid-frame", "1"})->port(), ""));
  Frame f;
  int frames = 0;
  while (frames < 500 && client.next(f)) ++frames;
  EXPECT_GT(frames, 3);
  EXPECT_TRUE(client.closed);
  EXPECT_TRUE(client.reset) << "the connection was closed, not reset";
  // What came of the cut frame, if the reset did not overtake it: its start, never all of it.
  const std::vector<uint8_t>& cut = client.pending();
  if (cut.size() >= 8) {
    EXPECT_LT(cut.size(), 8 + 4 * size_t{cut[7]});
  }
}

// A driver frame that claims 255 words and sends 16 bytes of them; then nothing more, until the
// connection ends with --close-after.
TEST_F(LiveDemoServerFaults, AnOverlongFrameNeverCompletes) {
  struct Case {
    std::vector<std::string> args;
    bool closes;
  };
  const Case cases[] = {{{"--overlong"}, false}, {{"--overlong", "--close-after", "2"}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closes ? "closing" : "staying open");
    StreamClient client;
    ASSERT_TRUE(client.login(start(c.args)->port(), ""));
    Frame f;
    int frames = 0;
    bool welcome = false;
    while (frames < 50 && client.next(f, 3000)) {
      ++frames;
      welcome |= f.type == kChat && chatText(f).rfind("welcome to ", 0) == 0;
      EXPECT_NE(f.type, kMotion) << "the race does not go on behind the overlong frame";
    }
    EXPECT_TRUE(welcome);
    if (c.closes) {
      EXPECT_TRUE(client.readToEnd(10000));
    }
    EXPECT_EQ(client.closed, c.closes);
    const std::vector<uint8_t>& start = client.pending();
    ASSERT_EQ(start.size(), 24u);
    EXPECT_EQ(std::string(start.begin(), start.begin() + 6), "Kervio");
    EXPECT_EQ(start[6], kDrivers);
    EXPECT_EQ(start[7], 255);
  }
}

TEST_F(LiveDemoServerFaults, AStalledServerLeavesAConnectUnanswered) {
  const uint16_t port = start({"--stalled"})->port();
  ASSERT_NE(port, 0);
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  const bool at_once = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  pollfd p{fd, POLLOUT, 0};
  const int answered = at_once ? 1 : poll(&p, 1, 1000);
  close(fd);
  EXPECT_EQ(answered, 0) << "the connect was answered";
}

}  // namespace
