#include "live/motion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/byte_reader.h"
#include "race/lateral.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A Motion payload: server time and car mask, then the car codes as given (the caller lays them
// out sub-frame by sub-frame).
Bytes payload(uint32_t serverTime, uint32_t mask, const Bytes& codes = {}) {
  Bytes b(8);
  storeLe32(b.data(), serverTime);
  storeLe32(b.data() + 4, mask);
  b.insert(b.end(), codes.begin(), codes.end());
  return b;
}

// Absolute code for distance step d and lateral step s, with ignored bit 30 set so that a decoder
// that keeps it shows. (Setting all of bits 26..30 would make some negative steps read as 255.)
Bytes absolute(uint32_t d, int32_t s) {
  const uint32_t w = 0x80000000u | 0x40000000u | ((static_cast<uint32_t>(s) & 0x1FF) << 17) | (d & 0x1FFFF);
  return {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8),
          static_cast<uint8_t>(w)};
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes kNone = {0xFF};

CarMotion at(uint32_t trackPos, int32_t lateralCode) {
  return CarMotion{trackPos, lateralFromCode(lateralCode), lateralCode, 1};
}

DriverSlots allDrivers() {
  DriverSlots drivers;
  for (auto& d : drivers) d = initDriver(DriverEntry{});
  return drivers;
}

CarMotion shown(const Driver& d) { return CarMotion{d.trackPos, d.lateral, d.lateralCode, d.seen}; }

// The waiting snapshots, oldest first, left in the queue.
std::vector<MotionSnapshot> waiting(const LiveMotion& m) {
  std::vector<MotionSnapshot> out;
  for (uint32_t i = 0; const MotionSnapshot* s = m.queue().peek(i); ++i) out.push_back(*s);
  return out;
}

std::vector<uint32_t> showTimes(const LiveMotion& m) {
  std::vector<uint32_t> out;
  for (const MotionSnapshot& s : waiting(m)) out.push_back(s.showTime);
  return out;
}

void decode(LiveMotion& m, const Bytes& b, uint32_t now) { m.decode(b.data(), b.size(), now); }

TEST(LiveMotion, FirstMessageSetsTheOffsetAndSchedulesEightSnapshots) {
  LiveMotion m;
  EXPECT_FALSE(m.clockSynchronised());
  decode(m, payload(30, 0), 130);
  EXPECT_TRUE(m.clockSynchronised());
  EXPECT_EQ(m.clockOffset(), 100);
  EXPECT_EQ(showTimes(m), (std::vector<uint32_t>{105, 230, 355, 480, 605, 730, 855, 980}));
}

struct OffsetCase {
  uint32_t measured;  // now - server time of the second message
  int32_t offset;
};

TEST(LiveMotion, LaterMessagesMoveTheOffsetASixtiethTruncatedTowardZero) {
  const OffsetCase cases[] = {{700, 110}, {50, 100}, {40, 99}, {100, 100}, {159, 100}, {160, 101}, {41, 100}};
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.measured);
    LiveMotion m;
    decode(m, payload(30, 0), 130);
    const uint32_t t = 5000;
    decode(m, payload(t, 0), t + c.measured);
    EXPECT_EQ(m.clockOffset(), c.offset);
    // The second message is scheduled with the moved offset.
    EXPECT_EQ(waiting(m)[8].showTime, t + static_cast<uint32_t>(c.offset) + 100 - 125);
  }
}

TEST(LiveMotion, OffsetArithmeticWrapsWithTheTickCount) {
  LiveMotion m;
  // Server clock ahead of the local one: the offset is negative and the schedule wraps past 2^32.
  decode(m, payload(0x10, 0), 0xFFFFFFF0u);
  EXPECT_EQ(m.clockOffset(), -0x20);
  EXPECT_EQ(showTimes(m).front(), 0x10u - 0x20u + 100u - 125u);
  // A measurement 6000 ms above the offset moves it by 100.
  decode(m, payload(0x20, 0), 0x20u - 0x20u + 6000u);
  EXPECT_EQ(m.clockOffset(), -0x20 + 100);
}

struct CodeCase {
  const char* name;
  Bytes before;  // sub-frame 0: the car's previous code
  Bytes code;    // sub-frame 1: the code under test
  CarMotion expected;
};

TEST(LiveMotion, DecodesAbsoluteAndRelativeCarCodes) {
  const CarMotion none{};
  const CodeCase cases[] = {
      {"absolute 80 00 00 01", kNone, {0x80, 0x00, 0x00, 0x01}, at(512, 0)},
      {"absolute 83 FE 00 00", kNone, {0x83, 0xFE, 0x00, 0x00}, at(0, -128)},
      {"absolute, highest distance, ignored bits set", kNone, {0xFE, 0xFF, 0xFF, 0xFF}, at(131071u * 512, -129 * 128)},
      {"first byte 255 is no position whatever follows", absolute(5, 5), {0xFF}, none},
      {"absolute, lateral step 255", kNone, absolute(7, 255), at(7 * 512, 255 * 128)},
      {"absolute, lateral step -256", kNone, absolute(7, -256), at(7 * 512, -256 * 128)},
      {"relative 7F FF", absolute(1000, 10), {0x7F, 0xFF}, at(1000 * 512 - 512, 10 * 128 - 128)},
      {"relative 40 7F", absolute(1000, 10), {0x40, 0x7F}, at(1000 * 512 + 127 * 512, 10 * 128 - 64 * 128)},
      {"relative 3F 80", absolute(1000, 10), {0x3F, 0x80}, at(1000 * 512 - 128 * 512, 10 * 128 + 63 * 128)},
      {"relative below distance 0 wraps", absolute(0, 0), {0x00, 0xFF}, at(0xFFFFFE00u, 0)},
      {"relative after no position", kNone, {0x01, 0x01}, none},
      {"no position", absolute(5, 5), kNone, none},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    LiveMotion m;
    // Slot 31 follows with an absolute code in every sub-frame: it decodes right only when the
    // code under test took exactly its own bytes.
    decode(m, payload(0, 0x80000001u,
                      join({c.before, absolute(77, 3), c.code, absolute(78, 3), kNone, absolute(79, 3), kNone,
                            absolute(80, 3)})),
           0);
    const std::vector<MotionSnapshot> s = waiting(m);
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[3].cars[0], c.expected);
    EXPECT_EQ(s[3].cars[31], at(78 * 512, 3 * 128));
    EXPECT_EQ(s[7].cars[31], at(80 * 512, 3 * 128));
  }
}

TEST(LiveMotion, LateralFollowsTheTangentOfTheCodeTruncatedTowardZero) {
  const struct {
    int32_t code, lateral;
  } cases[] = {{0, 0}, {128, 158}, {640, 791}, {-640, -791}, {-128, -158}, {32767, 599998}, {-32768, -600632}};
  for (const auto& c : cases) EXPECT_EQ(lateralFromCode(c.code), c.lateral) << c.code;
  // Codes far outside what a 9-bit step gives stay finite and within 32 bits.
  for (int32_t code : {33715, 33716, 40000, INT32_MAX, INT32_MIN, -33716}) (void)lateralFromCode(code);
}

TEST(LiveMotion, CarWithoutMaskBitHasNoPositionAndTakesNoBytes) {
  LiveMotion m;
  Bytes codes;
  for (uint32_t k = 0; k < 4; ++k) codes = join({codes, absolute(10 + k, -1)});
  decode(m, payload(0, 0x2, codes), 0);
  const std::vector<MotionSnapshot> s = waiting(m);
  ASSERT_EQ(s.size(), 8u);
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(s[i].cars[0].seen, 0u) << i;
    EXPECT_EQ(s[i].cars[2].seen, 0u) << i;
  }
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(s[2 * k + 1].cars[1], at((10 + k) * 512, -128)) << k;
}

struct InBetweenCase {
  const char* name;
  Bytes first, second;
  CarMotion expected;
};

TEST(LiveMotion, InBetweenSampleHalvesTowardZeroAndKeepsTheDistanceOverAJump) {
  const CarMotion none{};
  auto mid = [](uint32_t trackPos, int32_t lateral) { return CarMotion{trackPos, lateral, 0, 1}; };
  const InBetweenCase cases[] = {
      {"0 then 512", absolute(0, 0), absolute(1, 0), mid(256, 0)},
      {"512 then 0", absolute(1, 0), absolute(0, 0), mid(256, 0)},
      {"just under a million", absolute(0, 0), absolute(1953, 0), mid(1953 * 256, 0)},
      {"a million or more forward", absolute(0, 0), absolute(1954, 0), mid(0, 0)},
      {"a million or more backward", absolute(1954, 0), absolute(0, 0), mid(1954 * 512, 0)},
      {"signed difference across zero", absolute(0, 0), {0x00, 0xFF}, mid(0xFFFFFF00u, 0)},
      {"lateral 158 and 0", absolute(0, 1), absolute(0, 0), mid(0, 79)},
      {"lateral -158 and 0", absolute(0, -1), absolute(0, 0), mid(0, -79)},
      {"lateral 158 and -791", absolute(0, 1), absolute(0, -5), mid(0, -316)},
      {"no position before", kNone, absolute(1, 0), none},
      {"no position after", absolute(1, 0), kNone, none},
  };
  for (const InBetweenCase& c : cases) {
    SCOPED_TRACE(c.name);
    LiveMotion m;
    decode(m, payload(0, 1, join({c.first, c.second, kNone, kNone})), 0);
    const std::vector<MotionSnapshot> s = waiting(m);
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[2].cars[0], c.expected);
    EXPECT_EQ(s[0].cars[0].seen, 0u);  // nothing before the first message
  }
}

TEST(LiveMotion, InBetweenJoinsTheLastSampleOfThePreviousMessage) {
  LiveMotion m;
  decode(m, payload(0, 1, join({kNone, kNone, kNone, absolute(4, 0)})), 0);
  decode(m, payload(1000, 1, join({absolute(8, 0), kNone, kNone, kNone})), 1000);
  EXPECT_EQ(waiting(m)[8].cars[0], (CarMotion{6 * 512, 0, 0, 1}));
}

TEST(LiveMotion, ReleaseWaitsForTheShowTimePlusTheOnlineDelay) {
  for (uint32_t delay : {0u, 1000u, 4000u}) {
    SCOPED_TRACE(delay);
    LiveMotion m;
    DriverSlots drivers = allDrivers();
    decode(m, payload(30, 1, join({absolute(2, 0), absolute(4, 0), absolute(6, 0), absolute(8, 0)})), 130);
    EXPECT_FALSE(m.release(105 + delay - 1, delay, drivers));
    EXPECT_EQ(m.queue().waiting(), 8u);
    EXPECT_TRUE(m.release(105 + delay, delay, drivers));
    EXPECT_EQ(m.queue().waiting(), 7u);
    EXPECT_EQ(drivers[0]->seen, 0u);  // the in-between before the first sample
    EXPECT_FALSE(m.release(229 + delay, delay, drivers));
    EXPECT_TRUE(m.release(230 + delay, delay, drivers));
    EXPECT_EQ(shown(*drivers[0]), at(2 * 512, 0));
    // A late tick shows everything due at once; the last stays.
    EXPECT_TRUE(m.release(5000 + delay, delay, drivers));
    EXPECT_EQ(m.queue().waiting(), 0u);
    EXPECT_EQ(shown(*drivers[0]), at(8 * 512, 0));
    EXPECT_FALSE(m.release(6000 + delay, delay, drivers));
  }
}

TEST(LiveMotion, ReleaseCopiesEverySlotAndSkipsEmptyOnes) {
  LiveMotion m;
  DriverSlots drivers = allDrivers();
  drivers[5].reset();
  Bytes codes;
  for (int k = 0; k < 4; ++k)
    for (int slot = 0; slot < kSlots; ++slot) codes = join({codes, absolute(slot * 10 + k, slot - 16)});
  decode(m, payload(0, 0xFFFFFFFFu, codes), 0);
  EXPECT_TRUE(m.release(100, 0, drivers));  // through the first full sample
  for (int slot = 0; slot < kSlots; ++slot) {
    if (slot == 5) continue;
    EXPECT_EQ(shown(*drivers[slot]), at(slot * 10 * 512, (slot - 16) * 128)) << slot;
  }
}

TEST(LiveMotion, ReleaseContinuesWhenTheTickCountWraps) {
  const struct {
    uint32_t now;  // local time of the first message, server time 0
    uint32_t delay;
  } cases[] = {{0xFFFFFF00u, 0}, {0xFFFFFF00u, 4000}, {0xFFFFF000u, 4000}, {0xFFFFFFFFu, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    LiveMotion m;
    DriverSlots drivers = allDrivers();
    decode(m, payload(0, 1, join({absolute(1, 0), absolute(2, 0), absolute(3, 0), absolute(4, 0)})), c.now);
    const uint32_t last = c.now + 100 + 750 + c.delay;  // past 2^32 in every case
    ASSERT_LT(last, c.now);
    EXPECT_FALSE(m.release(c.now + 100 - 125 + c.delay - 1, c.delay, drivers));
    EXPECT_TRUE(m.release(last - 126, c.delay, drivers));  // all but the last sample and the one before
    EXPECT_EQ(m.queue().waiting(), 0u + 8 - 6);
    EXPECT_TRUE(m.release(last, c.delay, drivers));
    EXPECT_EQ(shown(*drivers[0]), at(4 * 512, 0));
  }
}

TEST(LiveMotion, FullQueueDropsTheNewestSnapshots) {
  LiveMotion m;
  DriverSlots drivers = allDrivers();
  // Thirteen messages give 104 snapshots: the last four are dropped.
  for (uint32_t n = 0; n < 13; ++n) {
    Bytes codes;
    for (uint32_t k = 0; k < 4; ++k) codes = join({codes, absolute(n * 4 + k, 0)});
    decode(m, payload(n * 1000, 1, codes), n * 1000 + 100);
  }
  EXPECT_EQ(m.queue().waiting(), 100u);
  const std::vector<uint32_t> times = showTimes(m);
  EXPECT_EQ(times.front(), 75u);
  EXPECT_EQ(times.back(), 12000u + 200 + 250);  // message 12, sub-frame 1
  // The queue keeps working across its wrap: a release frees room for the next message.
  EXPECT_TRUE(m.release(12000 + 200 + 250, 0, drivers));
  EXPECT_EQ(shown(*drivers[0]), at(49 * 512, 0));
  EXPECT_EQ(m.queue().waiting(), 0u);
  decode(m, payload(13000, 1, join({absolute(60, 0), kNone, kNone, kNone})), 13100);
  EXPECT_EQ(m.queue().waiting(), 8u);
  EXPECT_EQ(showTimes(m).front(), 13200u - 125);
  EXPECT_EQ(m.queue().peek(1)->cars[0], at(60 * 512, 0));
}

TEST(LiveMotion, TruncatedPayloadIsNeverReadPastAndCutCarsHaveNoPosition) {
  // Three cars with every kind of code; slot 3's codes end where they do to test every cut.
  const Bytes codes = join({absolute(100, 2), kNone, absolute(300, -2),   //
                            {0x7F, 0x01}, absolute(201, 1), {0x01, 0xFF},  //
                            kNone, {0x02, 0x02}, absolute(303, 0),         //
                            absolute(104, 4), {0x40, 0x80}, {0x00, 0x01}});
  const Bytes full = payload(30, 0b1011, codes);
  LiveMotion reference;
  decode(reference, full, 130);
  const std::vector<MotionSnapshot> expected = waiting(reference);
  ASSERT_EQ(expected.size(), 8u);
  ASSERT_EQ(expected[7].cars[3], at(304 * 512, 0));  // the last code was read

  // Where each car code ends in the payload, by sub-frame and slot.
  const int slots[] = {0, 1, 3};
  size_t end = 8;
  size_t ends[4][3];
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) {
      const uint8_t b0 = full[end];
      end += b0 == 0xFF ? 1 : b0 >= 0x80 ? 4 : 2;
      ends[k][i] = end;
    }
  ASSERT_EQ(end, full.size());

  for (size_t size = 0; size <= full.size(); ++size) {
    SCOPED_TRACE(size);
    // An exact-size copy, so that the sanitizers see any read past it.
    auto bytes = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
    std::memcpy(bytes.get(), full.data(), size);
    LiveMotion m;
    m.decode(bytes.get(), size, 130);
    if (size < 8) {
      EXPECT_FALSE(m.clockSynchronised());
      EXPECT_EQ(m.queue().waiting(), 0u);
      continue;
    }
    const std::vector<MotionSnapshot> got = waiting(m);
    ASSERT_EQ(got.size(), 8u);
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 3; ++i) {
        const int slot = slots[i];
        const bool whole = ends[k][i] <= size;
        EXPECT_EQ(got[2 * k + 1].cars[slot], whole ? expected[2 * k + 1].cars[slot] : CarMotion{}) << k << "/" << slot;
        if (!whole) {
          EXPECT_EQ(got[2 * k].cars[slot].seen, 0u);
        }
        EXPECT_EQ(got[2 * k].showTime, expected[2 * k].showTime);
      }
  }
}

TEST(LiveMotion, ResetRequestTakesTheLastPositionAwayBeforeTheNextMessage) {
  LiveMotion m;
  DriverSlots drivers = allDrivers();
  decode(m, payload(0, 0b11, join({absolute(1, 0), absolute(1, 0), kNone, kNone, kNone, kNone, absolute(9, 0),
                                   absolute(9, 0)})),
         0);
  m.requestReset();
  // Queued snapshots are still shown.
  EXPECT_TRUE(m.release(850, 0, drivers));
  EXPECT_EQ(shown(*drivers[0]), at(9 * 512, 0));
  // After the reset a relative code gives no position and the in-between needs a new start.
  decode(m, payload(1000, 0b11, join({{0x00, 0x01}, absolute(10, 0), kNone, kNone, kNone, kNone, kNone,
                                      absolute(12, 0)})),
         1000);
  std::vector<MotionSnapshot> s = waiting(m);
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[1].cars[0].seen, 0u);
  EXPECT_EQ(s[1].cars[1], at(10 * 512, 0));
  EXPECT_EQ(s[0].cars[1].seen, 0u);
  // Without a request the last motion carries over to the next message.
  decode(m, payload(2000, 0b10, join({{0x00, 0x01}, kNone, kNone, kNone})), 2000);
  s = waiting(m);
  ASSERT_EQ(s.size(), 16u);
  EXPECT_EQ(s[8].cars[1], (CarMotion{12 * 512 + 256, 0, 0, 1}));
  EXPECT_EQ(s[9].cars[1], at(13 * 512, 0));
}

// One thread decodes while another releases: every shown snapshot must be whole (all 32 cars
// from the same sample) and in order, and the last one shown must be the last decoded.
TEST(LiveMotionThreaded, DecodeAndReleaseOnTwoThreads) {
  constexpr uint32_t kMessages = 1500;
  LiveMotion m;
  std::atomic<bool> done{false};
  std::thread receiver([&] {
    for (uint32_t n = 0; n < kMessages; ++n) {
      while (m.queue().waiting() > LiveMotion::kSubFrames * 2 * 10) std::this_thread::yield();
      Bytes codes;
      for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t step = n * 4 + k;
        const Bytes car = absolute(step * 2, static_cast<int32_t>(step % 200) - 100);
        for (int slot = 0; slot < kSlots; ++slot) codes.insert(codes.end(), car.begin(), car.end());
      }
      const Bytes b = payload(n * 1000, 0xFFFFFFFFu, codes);
      m.decode(b.data(), b.size(), n * 1000 + 100);
    }
    done.store(true, std::memory_order_release);
  });

  DriverSlots drivers = allDrivers();
  uint32_t lastPos = 0, shows = 0;
  bool torn = false, backwards = false;
  for (;;) {
    const bool finished = done.load(std::memory_order_acquire);
    if (m.release(0x7FFFFFFFu, 0, drivers)) {
      ++shows;
      const CarMotion first = shown(*drivers[0]);
      for (int slot = 1; slot < kSlots; ++slot) torn |= !(shown(*drivers[slot]) == first);
      if (first.seen != 0) {
        backwards |= first.trackPos < lastPos;
        lastPos = first.trackPos;
      }
    }
    if (finished && m.queue().waiting() == 0) break;
    std::this_thread::yield();
  }
  receiver.join();
  EXPECT_FALSE(torn);
  EXPECT_FALSE(backwards);
  EXPECT_GT(shows, 0u);
  const uint32_t lastStep = kMessages * 4 - 1;
  EXPECT_EQ(shown(*drivers[0]), at(lastStep * 2 * 512, static_cast<int32_t>(lastStep % 200 - 100) * 128));
}

}  // namespace
