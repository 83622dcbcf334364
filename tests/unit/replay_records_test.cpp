// The records inside frames: positions of the single car and of the car list, stored payloads,
// and records whose lengths or slots break the rules. None may write outside its buffers or put a
// position into a slot without a driver; the frame after a broken record still plays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "platform/recording.h"
#include "replay/replay_format.h"
#include "replay/replay_player.h"
#include "support/replay_fixture.h"

namespace {

using fixture::Bytes;
using fixture::Record;
using fixture::ReplayBytes;

struct Rig {
  explicit Rig(const ReplayBytes& bytes) {
    path = folder.file("records.rpy");
    EXPECT_TRUE(fixture::writeFile(path, bytes.bytes));
    player = std::make_unique<ReplayPlayer>(path.c_str(), "", host, clock);
  }
  // Plays exactly one more frame.
  bool step() {
    clock.set(player->startTick + (player->playbackPosition + 1) * 1000 / 36 + 1);
    return player->stepPlayback();
  }
  fixture::TempFolder folder{"replay_records"};
  std::string path;
  RecordingHost host;
  FakeClock clock{50000};
  std::unique_ptr<ReplayPlayer> player;
};

ReplayBytes withDrivers(uint8_t singleCarSlot = 3) {
  return ReplayBytes::standard({{"Ada", "Lind", 0, 3}, {"Bo", "Kern", 4, 7}}, "ring", "cars67", singleCarSlot);
}

struct LateralCase {
  int16_t code;
  int32_t lateral;
};

TEST(ReplayRecords, TheSingleCarsLateralCodeBecomesAnOffset) {
  // 26542.44 x tan(code x 4.658918e-05), truncated toward zero.
  const LateralCase cases[] = {{0, 0},         {1, 1},         {-1, -1},          {100, 123},        {1000, 1237},
                               {-1000, -1237}, {20000, 35722}, {32767, 599998}, {-32768, -600632}};
  auto bytes = withDrivers();
  bytes.frameStream();
  for (const auto& c : cases) bytes.frame({fixture::singleCar(0x3FFFFFF, c.code)});
  Rig rig(bytes);
  for (const auto& c : cases) {
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(rig.player->drivers[3]->lateral, c.lateral) << c.code;
    EXPECT_EQ(rig.player->drivers[3]->trackPos, 0x3FFFFFFu);
    EXPECT_EQ(rig.player->drivers[3]->seen, 1u);
    EXPECT_EQ(rig.player->drivers[7]->seen, 0u);
  }
}

TEST(ReplayRecords, TheCarListPlacesEachCarAndTheLaterMentionStands) {
  auto bytes = withDrivers();
  Record list = fixture::positionList({{3, 1000, -5}, {7, 2000, 300}, {3, 1500, -32768}, {12, 9, 9}});
  list.payload[3] |= 0x80;  // bit 31 of d0 is not part of the slot: still slot 3
  bytes.frameStream().frame({list});
  Rig rig(bytes);
  ASSERT_TRUE(rig.step());
  EXPECT_EQ(rig.player->drivers[3]->trackPos, 1500u);
  EXPECT_EQ(rig.player->drivers[3]->lateral, -32768);
  EXPECT_EQ(rig.player->drivers[7]->trackPos, 2000u);
  EXPECT_EQ(rig.player->drivers[7]->lateral, 300);
  EXPECT_EQ(rig.player->drivers[12], nullptr);  // an empty slot stays empty
}

TEST(ReplayRecords, ASingleCarSlotOutsideTheRaceOrEmptyIsIgnored) {
  for (uint8_t slot : {uint8_t{40}, uint8_t{255}, uint8_t{5}}) {
    auto bytes = withDrivers(slot);
    bytes.frameStream().frame({fixture::singleCar(777, 10), fixture::positionList({{7, 5, 5}})});
    Rig rig(bytes);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(rig.player->drivers[3]->seen, 0u) << int(slot);
    EXPECT_EQ(rig.player->drivers[3]->trackPos, 0u);
    EXPECT_EQ(rig.player->drivers[7]->trackPos, 5u);  // the rest of the frame is read
  }
}

// A frame with a broken record first, then (where the frame goes on) a good one; the next frame
// must play as written.
struct BrokenCase {
  const char* name;
  Bytes frameBody;       // records of the first frame
  bool secondRecordApplies;
};

Bytes recordBytes(uint16_t type, uint16_t length, size_t payloadBytes, uint8_t fill = 0x5A) {
  Bytes b(4 + payloadBytes, fill);
  storeLe16(b.data(), type);
  storeLe16(b.data() + 2, length);
  return b;
}

Bytes positionRecordBytes(uint32_t slot, uint32_t pos) {
  Record r = fixture::positionList({{slot, pos, 0}});
  Bytes b = recordBytes(3, static_cast<uint16_t>(4 + r.payload.size()), 0);
  b.insert(b.end(), r.payload.begin(), r.payload.end());
  return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class BrokenRecord : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenRecord, DoesNotOverrunAndTheNextFramePlays) {
  const BrokenCase& c = GetParam();
  auto bytes = withDrivers();
  bytes.frameStream();
  bytes.rawFrame(static_cast<uint16_t>(8 + c.frameBody.size()), c.frameBody);
  bytes.frame({fixture::positionList({{3, 4242, 0}})});
  Rig rig(bytes);
  ASSERT_TRUE(rig.step());
  EXPECT_EQ(rig.player->drivers[7]->seen, c.secondRecordApplies ? 1u : 0u);
  EXPECT_EQ(rig.player->drivers[7]->trackPos, c.secondRecordApplies ? 77u : 0u);
  ASSERT_TRUE(rig.step());
  EXPECT_EQ(rig.player->drivers[3]->trackPos, 4242u);
  EXPECT_EQ(rig.player->drivers[7]->seen, 0u);
  EXPECT_EQ(rig.player->playbackPosition, 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Records, BrokenRecord,
    ::testing::Values(
        // Lengths under 5: the rest of the frame is not read as records.
        BrokenCase{"LengthZero", concat({recordBytes(3, 0, 0), positionRecordBytes(7, 77)}), false},
        BrokenCase{"LengthFour", concat({recordBytes(3, 4, 0), positionRecordBytes(7, 77)}), false},
        BrokenCase{"LengthOneLast", concat({positionRecordBytes(7, 77), recordBytes(13, 1, 0)}), true},
        // Payloads over 10000 bytes are stepped over unread; the frame goes on after them.
        BrokenCase{"Payload10004", concat({recordBytes(3, 10008, 10004, 0xFF), positionRecordBytes(7, 77)}), true},
        BrokenCase{"Payload40000", concat({recordBytes(5, 40004, 40000, 0xFF), positionRecordBytes(7, 77)}), true},
        // The largest payload that is read still fits the record buffer.
        BrokenCase{"Payload10000", concat({recordBytes(3, 10004, 10000, 0x00), positionRecordBytes(7, 77)}), true},
        // A list whose length is not a whole number of entries: the partial entry is ignored.
        BrokenCase{"ListWithPartialEntry", concat({recordBytes(3, 4 + 16 + 7, 24, 0xFF), positionRecordBytes(7, 77)}),
                   true},
        // A single-car record too short for its lateral word.
        BrokenCase{"ShortSingleCar", concat({recordBytes(1, 8, 4, 0x11), positionRecordBytes(7, 77)}), true},
        // Types above 15 are skipped.
        BrokenCase{"TypeAbove15", concat({recordBytes(16, 40, 36), recordBytes(0xFFFF, 9, 8), positionRecordBytes(7, 77)}),
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplayRecords, ARecordLongerThanItsFrameDoesNotStallPlayback) {
  auto bytes = withDrivers();
  bytes.frameStream();
  // The frame claims 12 bytes but its only record claims 24: the record is read whole and the next
  // frame header is taken from where it ends, as the lengths say.
  bytes.rawFrame(12, concat({positionRecordBytes(7, 77)}));
  bytes.frame({fixture::positionList({{3, 4242, 0}})});
  Rig rig(bytes);
  ASSERT_TRUE(rig.step());
  EXPECT_EQ(rig.player->drivers[7]->trackPos, 77u);
  ASSERT_TRUE(rig.step());
  EXPECT_EQ(rig.player->drivers[3]->trackPos, 4242u);
}

TEST(ReplayRecords, AFileEndingInsideARecordEndsPlaybackQuietly) {
  auto good = withDrivers();
  good.frameStream().frame({fixture::positionList({{3, 1, 0}})});
  good.frame({fixture::positionList({{3, 2, 0}, {7, 3, 0}}), fixture::sessionClock(1, 500)});
  const size_t secondFrame = good.size() - (8 + 4 + 32 + 8);
  for (size_t cut = secondFrame; cut < good.size(); ++cut) {
    ReplayBytes bytes;
    bytes.bytes.assign(good.bytes.begin(), good.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    Rig rig(bytes);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(rig.player->drivers[3]->trackPos, 1u);
    EXPECT_TRUE(rig.step()) << cut;
    EXPECT_TRUE(rig.step()) << cut;
    EXPECT_EQ(rig.player->playbackPosition, 3u);
    EXPECT_EQ(rig.player->session, 255) << cut;  // the clock record was never complete
  }
}

// The file ends inside a record's payload, and the bytes that are there form a frame of their own:
// a race clock at 01:30 and a position for car 7. Read as a frame, they would switch the session,
// the race order and the clock line. Nothing after a cut record may be read as a frame.
class CutRecord : public ::testing::TestWithParam<uint16_t> {};

TEST_P(CutRecord, TheBytesLeftAreNeverReadAsAFrame) {
  ReplayBytes phantom;
  phantom.frame({fixture::sessionClock(1, 9000), fixture::positionList({{7, 99, 5}})});
  const uint16_t claimed = 400;  // the payload the record header promises; fewer bytes follow
  ASSERT_LT(phantom.size(), claimed);
  auto bytes = withDrivers();
  bytes.frameStream().frame({fixture::positionList({{3, 1, 0}})});
  bytes.rawFrame(static_cast<uint16_t>(8 + 4 + claimed), concat({recordBytes(GetParam(), 4 + claimed, 0), phantom.bytes}));
  Rig rig(bytes);
  ASSERT_TRUE(rig.step());
  for (int tick = 0; tick < 4; ++tick) EXPECT_TRUE(rig.step());
  EXPECT_EQ(rig.player->playbackPosition, 5u);
  EXPECT_EQ(rig.player->session, 255);
  EXPECT_EQ(loadLe32(rig.player->latestRecord[rpy::kSessionClock]), 0u);
  EXPECT_EQ(rig.player->raceOrder.mode, 0);
  EXPECT_EQ(rig.player->drivers[7]->trackPos, 0u);
  EXPECT_EQ(rig.player->drivers[7]->seen, 0u);
  RecordingSurface surface;
  rig.player->drawReplayOverlay(surface);
  for (const auto& call : surface.calls) EXPECT_NE(call.kind, SurfaceCall::Text) << call.text;
}

// A kept type, the car list, the session clock and a type that is skipped.
INSTANTIATE_TEST_SUITE_P(Records, CutRecord, ::testing::Values(uint16_t{5}, uint16_t{3}, uint16_t{13}, uint16_t{40}));

TEST(ReplayRecords, StoredPayloadsKeepTheirFirst1000Bytes) {
  auto bytes = withDrivers();
  Bytes body = recordBytes(5, 4 + 1200, 1200);
  for (size_t i = 0; i < 1200; ++i) body[4 + i] = static_cast<uint8_t>(i * 7);
  Bytes small = recordBytes(9, 13, 12, 0x33);  // length 13: 12 bytes of payload
  bytes.frameStream().rawFrame(static_cast<uint16_t>(8 + body.size() + small.size()), concat({body, small}));
  bytes.frame({fixture::sessionClock(1, 9000)});
  Rig rig(bytes);
  ASSERT_TRUE(rig.step());
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(rig.player->latestRecord[5][i], static_cast<uint8_t>(i * 7)) << i;
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(rig.player->latestRecord[9][i], 0x33);
  EXPECT_EQ(rig.player->latestRecord[9][12], 0);
  ASSERT_TRUE(rig.step());
  EXPECT_EQ(loadLe32(rig.player->latestRecord[13]), (9000u << 8) | 1);
}

}  // namespace

namespace {

// Random damage anywhere in a good file: loading and playing it to the end must stay within its
// buffers (the sanitizer build checks) and every tick must end.
TEST(ReplayRecords, DamagedFilesLoadAndPlayWithoutRunningAway) {
  auto good = ReplayBytes::standard({{"Ada", "Lind", 0, 3}, {"Bo", "Kern", 4, 7}, {"Cy", "Moe", 6, 30}}, "ring",
                                    "cars67", 7);
  good.lapBlock().crossings(3, {1000, 2000}).crossings(30, {1500});
  good.lapBlock().crossings(7, {900});
  good.frameStream();
  for (uint32_t f = 0; f < 60; ++f)
    good.frame({fixture::sessionClock(f < 30 ? 0 : 1, f * 3), fixture::positionList({{3, f, 1}, {30, 2 * f, -1}}),
                fixture::singleCar(f, static_cast<int16_t>(f * 100))});
  uint64_t seed = 0x243F6A8885A308D3ull;
  auto next = [&seed]() {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  int loaded = 0;
  for (int round = 0; round < 400; ++round) {
    ReplayBytes damaged = good;
    const int flips = 1 + static_cast<int>(next() % 8);
    for (int i = 0; i < flips; ++i) damaged.bytes[next() % damaged.bytes.size()] ^= static_cast<uint8_t>(1 + next() % 255);
    if (next() % 4 == 0) damaged.bytes.resize(next() % damaged.bytes.size());
    Rig rig(damaged);
    loaded += rig.host.isEnabled(cmd::Play);
    rig.player->nextSession();
    for (int tick = 0; tick < 200; ++tick) {
      const uint32_t before = rig.player->playbackPosition;
      rig.player->nextSession();
      rig.player->stepPlayback();
      // At most the search's 1000 frames per tick, and each frame needs 8 bytes of the file.
      ASSERT_LE(rig.player->playbackPosition - before, 1000u);
    }
    EXPECT_LE(rig.player->playbackPosition, 200u + damaged.size() / 8 + 1);
  }
  EXPECT_GT(loaded, 100);  // many of the damaged files still load
}

}  // namespace

namespace {

// Several frames in one tick: each tick must end as its last frame leaves the cars, whatever the
// frames before it mentioned.
struct TickCase {
  const char* name;
  std::vector<std::vector<Record>> frames;  // all played in one tick
  uint32_t seen3, seen7;                    // after the tick
  uint32_t trackPos3, trackPos7;
};

class SeveralFramesInOneTick : public ::testing::TestWithParam<TickCase> {};

TEST_P(SeveralFramesInOneTick, SeenFollowsTheLastFrameAndPositionsTheLastMention) {
  const TickCase& c = GetParam();
  auto bytes = withDrivers(3);
  bytes.frameStream();
  for (const auto& records : c.frames) bytes.frame(records);
  Rig rig(bytes);
  const auto frames = static_cast<uint32_t>(c.frames.size());
  rig.clock.set(rig.player->startTick + frames * 1000 / 36 + 1);
  ASSERT_TRUE(rig.player->stepPlayback());
  ASSERT_EQ(rig.player->playbackPosition, frames);
  EXPECT_EQ(rig.player->drivers[3]->seen, c.seen3);
  EXPECT_EQ(rig.player->drivers[7]->seen, c.seen7);
  EXPECT_EQ(rig.player->drivers[3]->trackPos, c.trackPos3);
  EXPECT_EQ(rig.player->drivers[7]->trackPos, c.trackPos7);
}

INSTANTIATE_TEST_SUITE_P(
    Records, SeveralFramesInOneTick,
    ::testing::Values(
        TickCase{"CarLeavesInTheLastFrame",
                 {{fixture::positionList({{3, 10, 0}, {7, 20, 0}})}, {fixture::positionList({{7, 21, 0}})}}, 0, 1, 10,
                 21},
        TickCase{"CarJoinsInTheLastFrame",
                 {{fixture::positionList({{7, 20, 0}})}, {fixture::positionList({{3, 11, 0}, {7, 22, 0}})}}, 1, 1, 11,
                 22},
        TickCase{"LastFrameEmpty", {{fixture::positionList({{7, 20, 0}})}, {fixture::singleCar(12, 0)}, {}}, 0, 0, 12,
                 20},
        TickCase{"CarBackAfterAGap",
                 {{fixture::positionList({{3, 10, 0}})}, {fixture::positionList({{7, 20, 0}})}, {fixture::singleCar(13, 0)}},
                 1, 0, 13, 20},
        TickCase{"SingleCarAfterTheListInOneFrame",
                 {{fixture::positionList({{3, 10, 0}, {7, 20, 0}}), fixture::singleCar(14, 0)}}, 1, 1, 14, 20},
        TickCase{"ListAfterTheSingleCarInOneFrame",
                 {{fixture::singleCar(14, 0), fixture::positionList({{3, 15, 0}})}}, 1, 0, 15, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReplayRecords, ATickClearsSeenOfEveryDriverItsFramesDoNotMention) {
  auto bytes = withDrivers(3);
  bytes.frameStream().frame({fixture::positionList({{7, 20, 0}})}).frame({fixture::positionList({{7, 21, 0}})});
  Rig rig(bytes);
  ASSERT_TRUE(rig.step());
  rig.player->drivers[3]->seen = 1;  // set from outside between two ticks
  ASSERT_TRUE(rig.step());
  EXPECT_EQ(rig.player->drivers[3]->seen, 0u);
  EXPECT_EQ(rig.player->drivers[7]->seen, 1u);
}

// One tick that reads far more than the reader's buffer holds: a kept payload read before the
// buffer was refilled must still be the one stored, and a shorter later one overwrites only its
// own bytes.
TEST(ReplayRecords, KeptPayloadsSurviveRefillsOfTheReadBuffer) {
  auto bytes = withDrivers(3);
  bytes.frameStream();
  Record early{7, Bytes(200), 0};
  for (size_t i = 0; i < early.payload.size(); ++i) early.payload[i] = static_cast<uint8_t>(i + 1);
  bytes.frame({early});
  uint32_t frames = 1;
  while (bytes.size() < 3 * FileReader::kBufferSize) {
    bytes.frame({fixture::positionList({{3, frames, 0}, {7, frames, 0}}), fixture::sessionClock(0, frames)});
    ++frames;
  }
  Record later{9, Bytes(40, 0x44), 0};
  bytes.frame({later});
  Record shorter{9, Bytes(8, 0x55), 0};
  bytes.frame({shorter});
  frames += 2;
  Rig rig(bytes);
  rig.clock.set(rig.player->startTick + frames * 1000 / 36 + 1);
  ASSERT_TRUE(rig.player->stepPlayback());
  ASSERT_EQ(rig.player->playbackPosition, frames);
  for (size_t i = 0; i < early.payload.size(); ++i) ASSERT_EQ(rig.player->latestRecord[7][i], early.payload[i]) << i;
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(rig.player->latestRecord[9][i], 0x55) << i;
  for (size_t i = 8; i < 40; ++i) EXPECT_EQ(rig.player->latestRecord[9][i], 0x44) << i;
  EXPECT_EQ(loadLe32(rig.player->latestRecord[13]), (frames - 3) << 8);
  const uint8_t* list = rig.player->latestRecord[3];
  EXPECT_EQ(loadLe32(list) & 0x3FFFFFF, frames - 3);
  EXPECT_EQ(rig.player->drivers[3]->trackPos, frames - 3);
}

}  // namespace
