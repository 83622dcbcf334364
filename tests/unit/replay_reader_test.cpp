// Reading a replay up to its frame stream: chunk order, drivers, crossing tables and the many ways
// a file can be short or wrong. No Zem folder is given here, so `track` stays none; that the
// reading got through to the end is seen from the replay commands being enabled, which happens
// only after the "PTPR" header was found.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/recording.h"
#include "replay/replay_player.h"
#include "support/replay_fixture.h"

namespace {

using fixture::DriverPlan;
using fixture::ReplayBytes;

constexpr int kReplayCommands[] = {cmd::Play, cmd::Pause, cmd::Forward, cmd::NextSession};

std::vector<DriverPlan> someDrivers(int n, uint32_t firstSlot = 0) {
  std::vector<DriverPlan> list;
  for (int i = 0; i < n; ++i)
    list.push_back({"Ivo", "Driver" + std::to_string(i), static_cast<uint32_t>(i % 7), firstSlot + i});
  return list;
}

struct Loaded {
  RecordingHost host;
  FakeClock clock{5000};
  std::unique_ptr<ReplayPlayer> player;
  bool readToFrames() const { return host.isEnabled(cmd::Play); }
  int driverCount() const {
    int n = 0;
    for (const auto& d : player->drivers) n += d != nullptr;
    return n;
  }
};

class ReplayReader : public ::testing::Test {
 protected:
  void load(const fixture::Bytes& bytes, Loaded& out) {
    const std::string path = folder.file("case.rpy");
    ASSERT_TRUE(fixture::writeFile(path, bytes));
    out.player = std::make_unique<ReplayPlayer>(path.c_str(), folder.path().string().c_str(), out.host, out.clock);
  }
  fixture::TempFolder folder{"replay_reader"};
};

std::vector<uint32_t> table(const uint32_t* t) {
  std::vector<uint32_t> v;
  for (int i = 0; i < kCrossingTableSize; ++i) {
    if ((t[i] & kCrossingTimeMask) == kCrossingEnd) return v;
    v.push_back(t[i]);
  }
  v.push_back(0xDEADBEEF);  // no end mark within the table
  return v;
}

TEST_F(ReplayReader, AFileWithoutLapBlocksLoadsWithEmptyTablesAndStartsTheClock) {
  auto bytes = ReplayBytes::standard(someDrivers(3, 4)).frameStream();
  Loaded r;
  load(bytes.bytes, r);
  ASSERT_TRUE(r.readToFrames());
  EXPECT_EQ(r.player->track, nullptr);  // no track in an empty folder
  EXPECT_EQ(r.driverCount(), 3);
  for (int s = 4; s < 7; ++s) {
    ASSERT_NE(r.player->drivers[s], nullptr);
    EXPECT_TRUE(table(r.player->drivers[s]->trainingCrossings).empty());
    EXPECT_TRUE(table(r.player->drivers[s]->raceCrossings).empty());
  }
  EXPECT_STREQ(r.player->drivers[5]->displayName, "I.Driver1");
  EXPECT_STREQ(r.player->drivers[5]->carCode, "BRM ");
  EXPECT_EQ(r.player->startTick, 5000u);
  EXPECT_EQ(r.player->speed, 1);
  EXPECT_EQ(r.player->playbackPosition, 0u);
  EXPECT_EQ(r.player->session, 255);
  EXPECT_EQ(r.player->raceOrder.mode, 0);
  for (int c : kReplayCommands) EXPECT_TRUE(r.host.isEnabled(c)) << c;
  r.player.reset();
  for (int c : kReplayCommands) EXPECT_FALSE(r.host.isEnabled(c)) << c;
}

TEST_F(ReplayReader, OneLapBlockFillsTrainingAndRaceAlike) {
  auto bytes = ReplayBytes::standard(someDrivers(2));
  bytes.lapBlock().crossings(0, {1000, 61000 | kCrossingInvalidLap, 120000}).crossings(1, {2000}).frameStream();
  Loaded r;
  load(bytes.bytes, r);
  ASSERT_TRUE(r.readToFrames());
  const std::vector<uint32_t> car0 = {1000, 61000 | kCrossingInvalidLap, 120000};
  EXPECT_EQ(table(r.player->drivers[0]->trainingCrossings), car0);
  EXPECT_EQ(table(r.player->drivers[1]->trainingCrossings), std::vector<uint32_t>{2000});
  for (int s = 0; s < 2; ++s)
    EXPECT_EQ(0, std::memcmp(r.player->drivers[s]->trainingCrossings, r.player->drivers[s]->raceCrossings,
                             sizeof r.player->drivers[s]->raceCrossings));
}

TEST_F(ReplayReader, ThreeLapBlocksKeepTheFirstForTrainingAndTheLastForTheRace) {
  auto bytes = ReplayBytes::standard(someDrivers(3));
  bytes.lapBlock().crossings(0, {100}).crossings(1, {200});
  bytes.lapBlock().crossings(0, {300, 400}).crossings(1, {500}).crossings(2, {600});
  bytes.lapBlock().crossings(0, {700}).crossings(2, {800, 900});
  bytes.frameStream();
  Loaded r;
  load(bytes.bytes, r);
  ASSERT_TRUE(r.readToFrames());
  auto& d = r.player->drivers;
  EXPECT_EQ(table(d[0]->trainingCrossings), std::vector<uint32_t>{100});
  EXPECT_EQ(table(d[1]->trainingCrossings), std::vector<uint32_t>{200});
  EXPECT_TRUE(table(d[2]->trainingCrossings).empty());
  EXPECT_EQ(table(d[0]->raceCrossings), std::vector<uint32_t>{700});
  EXPECT_TRUE(table(d[1]->raceCrossings).empty());  // in block 2, not in block 3
  EXPECT_EQ(table(d[2]->raceCrossings), (std::vector<uint32_t>{800, 900}));
}

struct SizeCase {
  const char* name;
  uint32_t size;       // the chunk's size field
  size_t entries;      // entries expected in the table; SIZE_MAX: the chunk is skipped
};

class CrossingChunkSize : public ReplayReader, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(CrossingChunkSize, FillsOrSkipsAndReadsOnAfterIt) {
  const SizeCase& c = GetParam();
  auto bytes = ReplayBytes::standard(someDrivers(2));
  // Two blocks: slot 0 gets a table of 5 in training, then the sized chunk in the race; slot 1's
  // crossings after the sized chunk show that reading went on in step with the chunks.
  bytes.lapBlock().crossings(0, {1, 2, 3, 4, 5});
  bytes.lapBlock().crossings(0, {9, 9, 9, 9, 9, 9}).crossingsSized(c.size, 0, c.size).crossings(1, {77, 78});
  bytes.frameStream();
  Loaded r;
  load(bytes.bytes, r);
  ASSERT_TRUE(r.readToFrames());
  auto race = table(r.player->drivers[0]->raceCrossings);
  if (c.entries == SIZE_MAX) {
    EXPECT_EQ(race.size(), 6u);  // the earlier chunk of this block stands
  } else {
    ASSERT_EQ(race.size(), c.entries);
    for (size_t i = 0; i < race.size(); ++i) {
      // Payload byte k holds (0x10 + k) mod 256; entry i is bytes 4 + 4i .. 7 + 4i, little-endian.
      auto byteAt = [](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(0x10 + k)); };
      const size_t k = 4 + 4 * i;
      EXPECT_EQ(race[i], byteAt(k) | byteAt(k + 1) << 8 | byteAt(k + 2) << 16 | byteAt(k + 3) << 24) << i;
    }
    EXPECT_EQ(r.player->drivers[0]->raceCrossings[c.entries] & kCrossingTimeMask, kCrossingEnd);
  }
  EXPECT_EQ(table(r.player->drivers[1]->raceCrossings), (std::vector<uint32_t>{77, 78}));
  EXPECT_EQ(table(r.player->drivers[0]->trainingCrossings), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
}

INSTANTIATE_TEST_SUITE_P(Sizes, CrossingChunkSize,
                         ::testing::Values(SizeCase{"Size4Empties", 4, 0}, SizeCase{"Size7GivesNone", 7, 0},
                                           SizeCase{"Size8GivesOne", 8, 1}, SizeCase{"Size11GivesOne", 11, 1},
                                           SizeCase{"Size519Gives128", 519, 128},
                                           SizeCase{"Size516Gives128", 516, 128},
                                           SizeCase{"Size3IsSkipped", 3, SIZE_MAX},
                                           SizeCase{"Size0IsSkipped", 0, SIZE_MAX},
                                           SizeCase{"Size520IsSkipped", 520, SIZE_MAX},
                                           SizeCase{"Size4000IsSkipped", 4000, SIZE_MAX}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CountCase {
  const char* name;
  int drivers;
  bool loads;
};

class DriverCount : public ReplayReader, public ::testing::WithParamInterface<CountCase> {};

TEST_P(DriverCount, AtMost31DriverChunks) {
  auto bytes = ReplayBytes::standard(someDrivers(GetParam().drivers)).frameStream();
  Loaded r;
  load(bytes.bytes, r);
  EXPECT_EQ(r.readToFrames(), GetParam().loads);
  EXPECT_EQ(r.driverCount(), std::min(GetParam().drivers, 31));
}

INSTANTIATE_TEST_SUITE_P(Counts, DriverCount,
                         ::testing::Values(CountCase{"None", 0, true}, CountCase{"One", 1, true},
                                           CountCase{"ThirtyOne", 31, true}, CountCase{"ThirtyTwo", 32, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReplayReader, ADriverChunkSizeRemainderIsNotReadAsADriver) {
  ReplayBytes bytes;
  bytes.fileHeader().replayHeader(0).setup("ring", "cars67");
  bytes.chunkHeader("SLRD", 2 * 152 + 151).chunkHeader("TNRD", 140).raw(fixture::driverEntry({"A", "B", 0, 3}));
  bytes.chunkHeader("TNRD", 140).raw(fixture::driverEntry({"C", "D", 0, 9})).frameStream();
  Loaded r;
  load(bytes.bytes, r);
  EXPECT_TRUE(r.readToFrames());
  EXPECT_EQ(r.driverCount(), 2);
}

TEST_F(ReplayReader, ACarSetInCapitalsIsMatchedInSmallLetters) {
  auto bytes = ReplayBytes::standard({{"Ana", "Lund", 3, 0}, {"", "Vo", 0, 1}}, "ring", "CARS67").frameStream();
  Loaded r;
  load(bytes.bytes, r);
  ASSERT_TRUE(r.readToFrames());
  EXPECT_STREQ(r.player->drivers[0]->carCode, "EAG ");
  EXPECT_STREQ(r.player->drivers[1]->carCode, "BRA ");
  EXPECT_EQ(0, std::memcmp(r.player->replaySetup + 16, "cars67\0", 7));
  EXPECT_STREQ(r.player->drivers[1]->displayName, "Vo");
}

TEST_F(ReplayReader, ACarSetFillingAll16BytesStaysWithinItsField) {
  auto bytes = ReplayBytes::standard(someDrivers(1), "ring", "CARS67CARS67CARS").frameStream();
  Loaded r;
  load(bytes.bytes, r);
  ASSERT_TRUE(r.readToFrames());
  EXPECT_STREQ(r.player->drivers[0]->carCode, "??? ");
  EXPECT_EQ(0, std::memcmp(r.player->replaySetup + 16, "cars67cars67cars", 16));
}

TEST_F(ReplayReader, HostileSlotsAreLeftOut) {
  ReplayBytes bytes;
  bytes.fileHeader().replayHeader(0).setup("ring", "lite65");
  bytes.drivers({{"A", "Out", 0, 32}, {"B", "Far", 0, 0xFFFFFFFF}, {"C", "In", 3, 31}, {"D", "First", 1, 2},
                 {"E", "Second", 2, 2}});
  bytes.lapBlock().crossings(40, {1, 2}).crossings(5, {3}).crossings(0xFFFFFFFF, {4}).crossings(31, {1000});
  bytes.frameStream();
  Loaded r;
  load(bytes.bytes, r);
  ASSERT_TRUE(r.readToFrames());
  EXPECT_EQ(r.driverCount(), 2);
  ASSERT_NE(r.player->drivers[31], nullptr);
  EXPECT_STREQ(r.player->drivers[31]->carCode, "BT7 ");
  ASSERT_NE(r.player->drivers[2], nullptr);
  EXPECT_STREQ(r.player->drivers[2]->displayName, "E.Second");  // the later driver replaces the earlier
  EXPECT_EQ(table(r.player->drivers[31]->trainingCrossings), std::vector<uint32_t>{1000});
  EXPECT_TRUE(table(r.player->drivers[2]->trainingCrossings).empty());
}

TEST_F(ReplayReader, ATrackNameWithoutTerminatorDoesNotRunIntoTheCarSet) {
  auto bytes = ReplayBytes::standard(someDrivers(1), "abcdefghijklmnop", "cars67").frameStream();
  Loaded r;
  load(bytes.bytes, r);
  EXPECT_TRUE(r.readToFrames());
  EXPECT_EQ(r.player->track, nullptr);
}

TEST_F(ReplayReader, AMissingFileYieldsAnUnusableReplay) {
  RecordingHost host;
  FakeClock clock;
  {
    ReplayPlayer player(folder.file("absent.rpy").c_str(), folder.path().string().c_str(), host, clock);
    EXPECT_EQ(player.track, nullptr);
    EXPECT_FALSE(host.isEnabled(cmd::Play));
    EXPECT_FALSE(player.stepPlayback());  // never started: nothing plays
  }
  ReplayPlayer folderAsFile(folder.path().string().c_str(), "", host, clock);
  EXPECT_EQ(folderAsFile.track, nullptr);
}

// Every chunk with its tag replaced, and every possible cut of a good file before the frame stream.
TEST_F(ReplayReader, AWrongTagAnywhereStopsTheLoad) {
  auto good = ReplayBytes::standard(someDrivers(2));
  good.lapBlock().crossings(0, {1, 2});
  good.lapBlock().crossings(1, {3});
  good.frameStream();
  // Offsets of the chunk tags in the file above.
  std::vector<size_t> tags = {12, 12 + 88, 12 + 88 + 196, 12 + 88 + 196 + 12, 12 + 88 + 196 + 12 + 152};
  size_t at = 12 + 88 + 196 + 12 + 2 * 152;
  tags.push_back(at);       // BTPL
  tags.push_back(at + 12);  // ORPL with two entries: 24 bytes
  tags.push_back(at + 36);  // BTPL
  tags.push_back(at + 48);  // ORPL with one entry: 20 bytes
  tags.push_back(at + 68);  // PTPR
  ASSERT_EQ(good.size(), at + 80);
  for (size_t i = 0; i < tags.size(); ++i) {
    auto bytes = good.bytes;
    bytes[tags[i] + 3] ^= 0x20;  // DHPr, FNKw, ...
    Loaded r;
    load(bytes, r);
    // A lap block tag changed into something else ends the blocks, and that header is then not
    // "PTPR"; an "ORPL" tag changed likewise. Every case stops before the frames.
    EXPECT_FALSE(r.readToFrames()) << "tag " << i;
  }
  Loaded r;
  load(good.bytes, r);
  EXPECT_TRUE(r.readToFrames());
}

TEST_F(ReplayReader, AFileCutAnywhereBeforeTheFramesFailsAndNeverLoops) {
  auto good = ReplayBytes::standard(someDrivers(2));
  good.lapBlock().crossings(0, {1, 2}).crossingsSized(600, 1, 600);
  good.lapBlock().crossings(1, {3});
  good.frameStream();
  for (size_t cut = 0; cut < good.size(); ++cut) {
    fixture::Bytes bytes(good.bytes.begin(), good.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    Loaded r;
    load(bytes, r);
    EXPECT_FALSE(r.readToFrames()) << "cut at " << cut;
  }
}

TEST_F(ReplayReader, AFileEndingRightAfterTheFrameHeaderLoadsAndPlaysNoFrame) {
  auto bytes = ReplayBytes::standard(someDrivers(1)).frameStream();
  Loaded r;
  load(bytes.bytes, r);
  ASSERT_TRUE(r.readToFrames());
  r.clock.advance(1000);
  EXPECT_TRUE(r.player->stepPlayback());  // frames fell due; the first read finds the end
  EXPECT_EQ(r.player->playbackPosition, 1u);
  EXPECT_EQ(r.player->session, 255);
  EXPECT_EQ(r.player->drivers[0]->seen, 0u);
}

}  // namespace
