// The demo race server (tools/raceserver) as a viewer meets it: started as a process on a free
// loopback port, logged into with a plain socket, its stream cut into frames and decoded.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <bit>
#include <atomic>
#include <thread>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "live/live_session.h"
#include "live_demo_server_client.h"
#include "platform/clock.h"
#include "platform/posix/posix_net.h"
#include "platform/recording.h"
#include "replay/replay_player.h"
#include "support/replay_fixture.h"
#include "writers/zem_writer.h"

namespace {

using demo_server::Frame;
using demo_server::ServerProcess;
using demo_server::StreamClient;
using demo_server::framesBeforeMotion;

const std::string kTools = KERVIO_TOOLS_DIR;
const std::string kServer = kTools + "/raceserver";
// Tracks of a real size: a lap of about 177,000 race-data units, so that the 512-unit distance
// steps of the motion codes move the cars smoothly; the road is 12,000 track units wide.
const char kOvalLayout[] = "S400000 L180r150000 S400000 L180r150000";
constexpr int32_t kLateralReference = 6000;
constexpr double kTrackUnitsPerRaceUnit = 9.84252;

enum : uint8_t { kStatus = 0, kMotion = 2, kChat = 3, kDrivers = 4, kRaceSetup = 5, kServerName = 6, kTiming = 7 };

struct DriverItem {
  std::string firstName, lastName;
  uint32_t carType = 0, slot = 0;
};

// Driver items of a frame as a viewer reads them; the zero fill at the end makes no item.
std::vector<DriverItem> driverItems(const std::vector<uint8_t>& p) {
  std::vector<DriverItem> items;
  size_t pos = 0;
  while (pos < p.size()) {
    DriverItem d;
    d.firstName = demo_server::shortString(p, pos);
    if (pos >= p.size()) break;
    d.lastName = demo_server::shortString(p, pos);
    if (pos >= p.size() || pos + 3 > p.size()) break;
    d.carType = p[pos];
    d.slot = p[pos + 1];
    pos += 3;
    items.push_back(d);
  }
  return items;
}

// Decodes motion payloads the way a viewer does, keeping each slot's last position between
// messages, and notes every code that a viewer could not use.
struct MotionDecoder {
  struct Car {
    bool seen = false;
    int64_t distanceStep = 0, lateralStep = 0;
  };
  Car last[32];
  int absolute = 0, relative = 0, absent = 0;
  int firstSubFrameAbsolute = 0;  // of the latest message
  std::vector<std::string> faults;

  void forget() {
    for (Car& c : last) c = Car{};
  }

  // The cars of the four sub-frames; false when the payload does not hold them exactly.
  bool decode(const std::vector<uint8_t>& p, uint32_t& time, uint32_t& mask, std::vector<Car> (&subFrames)[4]) {
    if (p.size() < 8) return false;
    time = p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
    mask = p[4] | p[5] << 8 | p[6] << 16 | uint32_t{p[7]} << 24;
    size_t pos = 8;
    firstSubFrameAbsolute = 0;
    for (auto& cars : subFrames) {
      cars.clear();
      for (int slot = 0; slot < 32; ++slot) {
        if (!(mask >> slot & 1)) {
          last[slot] = Car{};
          continue;
        }
        if (pos >= p.size()) return false;
        Car now;
        const uint8_t b0 = p[pos];
        if (b0 == 255) {
          ++absent;
          pos += 1;
        } else if (b0 >= 128) {
          if (pos + 4 > p.size()) return false;
          const uint32_t w = uint32_t{b0} << 24 | p[pos + 1] << 16 | p[pos + 2] << 8 | p[pos + 3];
          now.seen = true;
          now.distanceStep = w & 0x1FFFF;
          now.lateralStep = static_cast<int32_t>(w << 6) >> 23;  // bits 17..25, sign-extended
          ++absolute;
          firstSubFrameAbsolute += &cars == &subFrames[0];
          pos += 4;
        } else {
          if (pos + 2 > p.size()) return false;
          const int s = static_cast<int8_t>(static_cast<uint8_t>(b0 << 1)) >> 1;
          const int d = static_cast<int8_t>(p[pos + 1]);
          if (!last[slot].seen) faults.push_back("relative code for slot " + std::to_string(slot) + " without a position");
          now = last[slot];
          now.distanceStep += d;
          now.lateralStep += s;
          ++relative;
          pos += 2;
        }
        last[slot] = now;
        cars.push_back(now);
      }
    }
    // Only the zero fill of the last word may follow.
    if (p.size() - pos >= 4) return false;
    for (; pos < p.size(); ++pos)
      if (p[pos] != 0) return false;
    return true;
  }
};

class LiveDemoServer : public ::testing::Test {
 protected:
  void SetUp() override {
    zem = folder.path().string() + "/zem";
    for (const char* name : {"oval", "loop"}) {
      zem::InstallOptions o;
      o.trackName = name;
      o.layout = kOvalLayout;
      o.lateralReference = kLateralReference;
      std::string error;
      ASSERT_TRUE(zem::installTrack(zem, o, trackLength, error)) << error;
    }
  }

  // Every server of the test ends cleanly: a sanitizer's finding in it would show here.
  void TearDown() override {
    for (auto& server : servers) EXPECT_EQ(server->stop(), 0);
  }

  // A server on the oval that ends by itself after 30 seconds at the latest.
  ServerProcess* start(std::vector<std::string> args) {
    std::vector<std::string> all = {"--zem", zem, "--track", "oval", "--duration", "30"};
    all.insert(all.end(), args.begin(), args.end());
    const std::string portFile = folder.file("port" + std::to_string(servers.size()));
    servers.push_back(std::make_unique<ServerProcess>(kServer, all, portFile));
    EXPECT_NE(servers.back()->port(), 0) << "the server did not start";
    return servers.back().get();
  }

  fixture::TempFolder folder{"live_demo_server"};
  std::string zem;
  uint32_t trackLength = 0;
  std::vector<std::unique_ptr<ServerProcess>> servers;
};

TEST_F(LiveDemoServer, GreetsWithNameSetupAndTheDriversOfTheMeeting) {
  auto server = start({"--cars", "20", "--seed", "3", "--name", "Test Server", "--password", "pit"});
  StreamClient client;
  ASSERT_TRUE(client.login(server->port(), "pit"));
  const std::vector<Frame> frames = framesBeforeMotion(client);
  ASSERT_GE(frames.size(), 3u);

  ASSERT_EQ(frames[0].type, kServerName);
  size_t pos = 0;
  EXPECT_EQ(demo_server::shortString(frames[0].payload, pos), "Test Server");
  ASSERT_EQ(frames[1].type, kRaceSetup);
  pos = 0;
  EXPECT_EQ(demo_server::shortString(frames[1].payload, pos), "oval");
  EXPECT_EQ(demo_server::shortString(frames[1].payload, pos), "cars67");

  std::map<uint32_t, DriverItem> drivers;
  for (const Frame& f : frames) {
    EXPECT_EQ(f.raw.size(), 8 + 4 * size_t{f.raw[7]});
    if (f.type == kChat) {
      EXPECT_LE(f.payload.size(), 252u);
    }
    if (f.type != kDrivers) continue;
    for (const DriverItem& d : driverItems(f.payload)) {
      ASSERT_LT(d.slot, 32u);
      EXPECT_LE(d.carType, 6u);
      EXPECT_TRUE(drivers.emplace(d.slot, d).second) << "slot " << d.slot << " twice";
    }
  }
  ASSERT_EQ(drivers.size(), 20u);

  // The same meeting written as a replay by zemreplay names the same drivers in the same slots.
  const std::string rpy = folder.file("same.rpy");
  ASSERT_EQ(std::system(("'" + kTools + "/zemreplay' --zem '" + zem + "' --track oval --out '" + rpy +
                         "' --drivers 20 --seed 3 --training 1 --race 1 >/dev/null")
                            .c_str()),
            0);
  RecordingHost host;
  FakeClock clock{1000};
  ReplayPlayer player(rpy.c_str(), zem.c_str(), host, clock);
  ASSERT_NE(player.track, nullptr);
  bool longName = false, noFirstName = false;
  for (const auto& [slot, d] : drivers) {
    ASSERT_NE(player.drivers[slot], nullptr) << slot;
    const DriverEntry& e = player.drivers[slot]->entry;
    EXPECT_EQ(d.firstName, std::string(e.firstName, strnlen(e.firstName, 16))) << slot;
    EXPECT_EQ(d.lastName, std::string(e.lastName, strnlen(e.lastName, 16))) << slot;
    EXPECT_EQ(d.carType, e.carType) << slot;
    longName |= d.lastName.size() == 16;
    noFirstName |= d.firstName.empty();
  }
  EXPECT_TRUE(longName);  // a 16-character name goes without its NUL and still parses
  EXPECT_TRUE(noFirstName);
}

TEST_F(LiveDemoServer, SendsMotionEverySecondWithFourDecodableSubFrames) {
  auto server = start({"--cars", "12", "--training", "0", "--race", "60"});
  StreamClient client;
  ASSERT_TRUE(client.login(server->port(), ""));
  MotionDecoder decoder;
  std::vector<uint32_t> times;
  bool raceReset = false;
  const double lengthRace = trackLength / kTrackUnitsPerRaceUnit;
  const double lateralLimit = kLateralReference / kTrackUnitsPerRaceUnit;
  Frame f;
  while (times.size() < 4 && client.next(f, 5000)) {
    ASSERT_EQ(f.raw.size(), 8 + 4 * size_t{f.raw[7]});
    if (f.type == kTiming && f.payload.size() >= 2 && f.payload[0] == 0xFF && f.payload[1] == 0xFF)
      raceReset = true;  // the race starts with a cleared race order
    if (f.type != kMotion) continue;
    uint32_t time = 0, mask = 0;
    std::vector<MotionDecoder::Car> subFrames[4];
    ASSERT_TRUE(decoder.decode(f.payload, time, mask, subFrames)) << "motion message " << times.size();
    EXPECT_EQ(std::popcount(mask), 12);
    times.push_back(time);
    for (const auto& cars : subFrames) {
      ASSERT_EQ(cars.size(), 12u);
      for (const auto& car : cars) {
        ASSERT_TRUE(car.seen);  // every car of a race is on the track
        EXPECT_GE(car.distanceStep, 0);
        EXPECT_LE(car.distanceStep * 512, lengthRace + 512);
        const double lateral = std::tan(car.lateralStep * 128 * 4.658918e-05) * 26542.44;
        EXPECT_LE(std::fabs(lateral), lateralLimit + 160);
      }
    }
    if (times.size() == 1) {
      EXPECT_EQ(decoder.firstSubFrameAbsolute, 12);  // nothing to be relative to yet
    }
  }
  ASSERT_EQ(times.size(), 4u);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 1000u);
  EXPECT_TRUE(raceReset);
  EXPECT_GT(decoder.relative, 0);
  EXPECT_GT(decoder.absolute, 12);  // the periodic refresh and the cars that cross the line
  EXPECT_TRUE(decoder.faults.empty()) << decoder.faults.front();
}

TEST_F(LiveDemoServer, ARaceEndsWithLapRecordsAndTheNextMeetingFollows) {
  ServerProcess* server = start({"--cars", "5", "--training", "0", "--race", "5", "--seed", "4"});
  StreamClient client;
  ASSERT_TRUE(client.login(server->port(), ""));
  MotionDecoder decoder;
  int resets = 0, driverFrames = 0, motionInSecondMeeting = 0;
  std::vector<std::vector<uint8_t>> laps;  // the race records of the first meeting
  Frame f;
  while (motionInSecondMeeting < 2 && client.next(f, 5000)) {
    if (f.type == kDrivers) ++driverFrames;
    if (f.type == kTiming) {
      for (size_t pos = 0; pos + 10 <= f.payload.size(); pos += 10) {
        const std::vector<uint8_t> r(f.payload.begin() + pos, f.payload.begin() + pos + 10);
        if ((r[0] & 0x7F) == 0x7F && r[1] == 0xFF) {
          EXPECT_EQ(r[0], 0xFF);  // a race starts
          ++resets;
        } else if (resets == 1) {
          laps.push_back(r);
        }
      }
    }
    if (f.type != kMotion) continue;
    uint32_t time = 0, mask = 0;
    std::vector<MotionDecoder::Car> subFrames[4];
    ASSERT_TRUE(decoder.decode(f.payload, time, mask, subFrames));
    EXPECT_EQ(std::popcount(mask), 5);
    motionInSecondMeeting += resets == 2;
  }
  EXPECT_EQ(resets, 2);
  EXPECT_EQ(driverFrames, 2);  // the next meeting brings its drivers
  EXPECT_EQ(motionInSecondMeeting, 2);
  EXPECT_TRUE(decoder.faults.empty()) << decoder.faults.front();
  // The grid stands behind the line: every car crosses it early in the race and its first record
  // counts one lap at that crossing, without a best lap yet.
  std::set<uint8_t> crossed;
  for (const auto& r : laps) {
    EXPECT_TRUE(r[0] & 0x80);
    const uint32_t lastCrossing = r[2] | r[3] << 8 | r[4] << 16 | uint32_t{r[5]} << 24;
    EXPECT_LE(lastCrossing, 5000u);
    if (r[1] == 1) {
      EXPECT_TRUE(crossed.insert(r[0] & 31).second);
      EXPECT_EQ(r[6] | r[7] | r[8] | r[9], 0);
    }
  }
  EXPECT_EQ(crossed.size(), 5u);
}

struct Refusal {
  const char* label;
  std::vector<std::string> args;
  std::string password;
  uint8_t status;
};

TEST_F(LiveDemoServer, RefusedLoginsGetOneStatusThenTheConnectionCloses) {
  const Refusal cases[] = {
      {"wrong password", {"--password", "secret"}, "guess", 1},
      {"password missing", {"--password", "secret"}, "", 1},
      {"no clients allowed", {"--max-clients", "0"}, "", 2},
      {"status fault", {"--status", "5"}, "", 5},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.label);
    auto server = start(c.args);
    StreamClient client;
    ASSERT_TRUE(client.login(server->port(), c.password));
    Frame f;
    ASSERT_TRUE(client.next(f));
    EXPECT_EQ(f.type, kStatus);
    ASSERT_EQ(f.payload.size(), 4u);
    EXPECT_EQ(f.payload[0], c.status);
    EXPECT_FALSE(client.next(f, 5000));
    EXPECT_TRUE(client.closed);
  }
}

TEST_F(LiveDemoServer, AClientBeyondMaxClientsGetsStatus2AndTheOthersKeepTheirStreams) {
  ServerProcess* server = start({"--max-clients", "2"});
  StreamClient first, second, third;
  Frame f;
  for (StreamClient* client : {&first, &second}) {
    ASSERT_TRUE(client->login(server->port(), ""));
    ASSERT_TRUE(client->next(f));
    EXPECT_EQ(f.type, kServerName);
  }

  ASSERT_TRUE(third.login(server->port(), ""));
  ASSERT_TRUE(third.next(f));
  EXPECT_EQ(f.type, kStatus);
  EXPECT_EQ(f.payload[0], 2);
  EXPECT_TRUE(third.readToEnd(5000));

  // Both logged-in clients still get their races: a motion message comes to each.
  for (StreamClient* client : {&first, &second}) {
    bool motion = false;
    for (int i = 0; i < 40 && !motion && client->next(f); ++i) motion = f.type == kMotion;
    EXPECT_TRUE(motion);
  }
}

TEST_F(LiveDemoServer, ASilentServerAcceptsAndSendsNothing) {
  auto server = start({"--silent", "--duration", "2"});
  StreamClient client;
  ASSERT_TRUE(client.login(server->port(), ""));
  // The server ends after its two seconds; until then not one byte arrives.
  EXPECT_TRUE(client.readToEnd(15000));
  EXPECT_EQ(client.received, 0u);
}

TEST_F(LiveDemoServer, CloseAfterEndsAHealthyStreamAndTheServerGoesOn) {
  auto server = start({"--close-after", "2", "--training", "0"});
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    StreamClient client;
    ASSERT_TRUE(client.login(server->port(), ""));
    Frame f;
    ASSERT_TRUE(client.next(f));
    EXPECT_EQ(f.type, kServerName);
    // The stream runs (a motion message comes after the first second), then the server closes it.
    bool motion = false;
    for (int i = 0; i < 40 && !motion && client.next(f); ++i) motion = f.type == kMotion;
    EXPECT_TRUE(motion);
    EXPECT_TRUE(client.readToEnd(10000));
  }
}

TEST_F(LiveDemoServer, ChunkedAndJunkedStreamsCarryTheSameFrames) {
  const std::vector<std::string> common = {"--cars", "31", "--seed", "9", "--training", "0"};
  auto plainServer = start(common);
  StreamClient plain;
  ASSERT_TRUE(plain.login(plainServer->port(), ""));
  const std::vector<Frame> expected = framesBeforeMotion(plain);
  ASSERT_GE(expected.size(), 5u);
  EXPECT_EQ(plain.skipped, 0u);

  const std::vector<std::vector<std::string>> faults = {{"--chunk", "3"}, {"--garbage"}, {"--chunk", "7", "--garbage"}};
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault[0] + (fault.size() > 1 ? " " + fault[1] : ""));
    std::vector<std::string> args = common;
    args.insert(args.end(), fault.begin(), fault.end());
    auto server = start(args);
    StreamClient client;
    ASSERT_TRUE(client.login(server->port(), ""));
    const std::vector<Frame> got = framesBeforeMotion(client);
    ASSERT_EQ(got.size(), expected.size());
    // Everything before the first motion message is the same, byte for byte; the motion carries
    // the server's clock, so only its type is compared.
    for (size_t i = 0; i + 1 < got.size(); ++i) EXPECT_EQ(got[i].raw, expected[i].raw) << "frame " << i;
    EXPECT_EQ(got.back().type, kMotion);
    const bool junk = fault.back() == "--garbage";
    EXPECT_EQ(client.skipped > 0, junk);
  }
}

TEST_F(LiveDemoServer, TrackFaultsNameAMissingTrackOrChangeTheTrack) {
  {
    auto server = start({"--missing-track"});
    StreamClient client;
    ASSERT_TRUE(client.login(server->port(), ""));
    Frame f;
    ASSERT_TRUE(client.next(f));
    ASSERT_TRUE(client.next(f));
    ASSERT_EQ(f.type, kRaceSetup);
    size_t pos = 0;
    const std::string track = demo_server::shortString(f.payload, pos);
    EXPECT_FALSE(track.empty());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(zem) / "tracks" / track)) << track;
  }
  auto server = start({"--change-track-after", "1", "--training", "0", "--cars", "6"});
  StreamClient client;
  ASSERT_TRUE(client.login(server->port(), ""));
  MotionDecoder decoder;
  std::vector<std::string> setups;
  int motionAfterChange = 0;
  Frame f;
  while (motionAfterChange < 2 && client.next(f, 5000)) {
    if (f.type == kRaceSetup) {
      size_t pos = 0;
      setups.push_back(demo_server::shortString(f.payload, pos));
      decoder.forget();  // a viewer forgets the last positions with a new track
    }
    if (f.type != kMotion) continue;
    uint32_t time = 0, mask = 0;
    std::vector<MotionDecoder::Car> subFrames[4];
    ASSERT_TRUE(decoder.decode(f.payload, time, mask, subFrames));
    motionAfterChange += setups.size() == 2;
  }
  ASSERT_EQ(setups.size(), 2u);
  EXPECT_EQ(setups[0], "oval");
  EXPECT_EQ(setups[1], "loop");
  EXPECT_EQ(motionAfterChange, 2);
  EXPECT_TRUE(decoder.faults.empty()) << decoder.faults.front();
}

TEST_F(LiveDemoServer, RefusesToStartWithoutItsTrackOrWithBadOptions) {
  const std::string base = "'" + kServer + "' --port 0 --duration 1 --zem '" + zem + "'";
  const std::string lines[] = {
      base + " --track nowhere",
      base + " --track oval --change-track-after 1 --second-track nowhere",
      base + " --track oval --cars 32",
      base + " --track oval --bind not.an.address",
      base + " --track oval --port-file '" + zem + "/no/such/folder/port'",
      "'" + kServer + "' --track oval",
  };
  for (const std::string& line : lines) EXPECT_NE(std::system((line + " >/dev/null 2>&1").c_str()), 0) << line;
  // The same line with the track it has runs its second and ends well.
  EXPECT_EQ(std::system((base + " --track oval >/dev/null 2>&1").c_str()), 0);
}


// A live session, the viewer's own receive thread and tick, against the demo server's faults.
class LiveFaultDemoServer : public LiveDemoServer {
 protected:
  std::unique_ptr<LiveSession> join(uint16_t port) {
    return std::make_unique<LiveSession>(env, LiveServer{0x0100007F, port, ""});
  }
  bool tickUntil(LiveSession& session, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      session.liveTick();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  void end(std::unique_ptr<LiveSession>& session) {
    EXPECT_TRUE(session->endReceiveThread());
    session.reset();
    EXPECT_LE(host.messages.size(), 1u);
  }

  PosixNet net;
  FakeClock clock{1000};
  RecordingHost host;
  std::atomic<int32_t> delay{0};
  LiveEnvironment env{net, clock, host, zem.c_str(), delay, 3000, 3000};
};

TEST_F(LiveFaultDemoServer, ChunksAndJunkReachTheScreenWhole) {
  auto server = start({"--chunk", "3", "--garbage", "--training", "0", "--cars", "31", "--name", "Junk Yard"});
  env.zemFolder = zem.c_str();
  auto session = join(server->port());
  ASSERT_TRUE(tickUntil(*session, [&] {
    return session->track && !host.titles.empty() && session->chatLines.count() > 0 &&
           std::string(session->drivers[0]->entry.lastName) != "unknown.-";
  }));
  EXPECT_EQ(host.titles.back(), "Junk Yard");
  EXPECT_STREQ(session->trackName(), "oval");
  EXPECT_EQ(session->status(), SessionStatus::Ok);
  EXPECT_TRUE(host.messages.empty());
  end(session);
}

TEST_F(LiveFaultDemoServer, StatusCodesAndAMissingTrackGiveOneMessageAtMost) {
  struct Case {
    std::vector<std::string> args;
    const char* message;  // nullptr: none
  };
  const Case cases[] = {
      {{"--status", "2"}, "number of clients exceeded"},
      {{"--status", "7"}, nullptr},
      {{"--status", "255"}, nullptr},
      {{"--missing-track"}, "not able to load track (nosuchtrack), maybe not installed?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    host.messages.clear();
    env.zemFolder = zem.c_str();
    auto server = start(c.args);
    auto session = join(server->port());
    ASSERT_TRUE(tickUntil(*session, [&] { return session->receiveThreadEnded(); }));
    for (int i = 0; i < 5; ++i) session->liveTick();
    if (c.message)
      EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
    else
      EXPECT_TRUE(host.messages.empty());
    end(session);
  }
}

// Runs a command of the system quietly: true when it succeeded.
bool runQuietly(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Two network namespaces of the test's own, joined by a veth pair with the addresses 10.254.213.1
// (the viewer's end) and 10.254.213.2 (the server's end), which exist nowhere else. When the
// server's end loses its address the server vanishes without a reset, as behind a NAT that forgot
// the connection or a VPN that dropped: the viewer's packets still leave on a working link and are
// dropped on the far side, unanswered. (Taking a veth end down would not do: the other end loses
// its carrier and drops the probes itself, which the system does not count as unanswered.)
// Everything goes with the namespaces at the end.
class VanishingLink {
 public:
  VanishingLink() {
    const std::string id = std::to_string(::getpid());
    viewerSpace_ = "kervio-kav-" + id;
    serverSpace_ = "kervio-kas-" + id;
    viewerEnd_ = "kvv" + id;
    serverEnd_ = "kvs" + id;
    made_ = runQuietly("ip netns add " + viewerSpace_) && runQuietly("ip netns add " + serverSpace_) &&
            runQuietly("ip link add " + viewerEnd_ + " type veth peer name " + serverEnd_) &&
            runQuietly("ip link set " + viewerEnd_ + " netns " + viewerSpace_) &&
            runQuietly("ip link set " + serverEnd_ + " netns " + serverSpace_) &&
            runQuietly("ip -n " + viewerSpace_ + " addr add 10.254.213.1/30 dev " + viewerEnd_) &&
            runQuietly("ip -n " + serverSpace_ + " addr add 10.254.213.2/30 dev " + serverEnd_) &&
            runQuietly("ip -n " + viewerSpace_ + " link set " + viewerEnd_ + " up") &&
            runQuietly("ip -n " + serverSpace_ + " link set " + serverEnd_ + " up");
  }
  ~VanishingLink() {
    runQuietly("ip link del " + viewerEnd_);  // only if it never left the first namespace
    runQuietly("ip netns del " + viewerSpace_);
    runQuietly("ip netns del " + serverSpace_);
  }
  bool made() const { return made_; }
  const std::string& serverSpace() const { return serverSpace_; }
  static constexpr uint32_t kServerIp = 0x02D5FE0A;  // 10.254.213.2 in network byte order
  bool serverVanishes() { return runQuietly("ip -n " + serverSpace_ + " addr flush dev " + serverEnd_); }

  // Runs `make` with the calling thread in the viewer's namespace, so that a thread it starts (the
  // receive thread) and the sockets that thread opens live there; the thread comes back afterwards.
  template <typename Make>
  bool inViewerSpace(Make make) {
    const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int there = ::open(("/run/netns/" + viewerSpace_).c_str(), O_RDONLY | O_CLOEXEC);
    const bool entered = home >= 0 && there >= 0 && ::setns(there, CLONE_NEWNET) == 0;
    if (entered) make();
    const bool back = !entered || ::setns(home, CLONE_NEWNET) == 0;
    if (home >= 0) ::close(home);
    if (there >= 0) ::close(there);
    return entered && back;
  }

 private:
  std::string viewerSpace_, serverSpace_, viewerEnd_, serverEnd_;
  bool made_ = false;
};

// The server vanishes in the middle of a race without a word: keep-alive notices, the receive fails
// and the session says "connection closed", about 20 seconds (10 s idle, ten probes 1 s apart) after
// the last byte.
TEST_F(LiveFaultDemoServer, AServerThatVanishesWithoutAWordEndsTheConnection) {
  VanishingLink link;
  if (!link.made()) GTEST_SKIP() << "no network namespaces here (needs root and ip)";
  const std::string portFile = folder.file("vanishing.port");
  ServerProcess server(::access("/usr/sbin/ip", X_OK) == 0 ? "/usr/sbin/ip" : "/sbin/ip",
                       {"netns", "exec", link.serverSpace(), kServer, "--zem", zem, "--track", "oval", "--bind",
                        "10.254.213.2", "--training", "0", "--duration", "90"},
                       portFile);
  ASSERT_NE(server.port(), 0) << "the server did not start in its namespace";
  env.zemFolder = zem.c_str();
  std::unique_ptr<LiveSession> session;
  ASSERT_TRUE(link.inViewerSpace(
      [&] { session = std::make_unique<LiveSession>(env, LiveServer{VanishingLink::kServerIp, server.port(), ""}); }));
  ASSERT_TRUE(tickUntil(*session, [&] { return session->track != nullptr && !host.titles.empty(); }))
      << "the race did not come through the link";
  ASSERT_FALSE(session->receiveThreadEnded());

  ASSERT_TRUE(link.serverVanishes());
  const auto downAt = std::chrono::steady_clock::now();
  const auto deadline = downAt + std::chrono::seconds(45);  // the bound of about 20 s, and room
  while (!session->receiveThreadEnded() && std::chrono::steady_clock::now() < deadline) {
    session->liveTick();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(session->receiveThreadEnded()) << "the vanished server was never noticed";
  std::printf("[ figure   ] connection closed %.1f s after the server vanished\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - downAt).count());
  for (int i = 0; i < 5; ++i) session->liveTick();
  EXPECT_EQ(host.messages, std::vector<std::string>{"connection closed"});
  end(session);
  EXPECT_EQ(server.stop(), 0);
}

}  // namespace
