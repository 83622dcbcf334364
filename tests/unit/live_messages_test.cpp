// Decoding of every live message into the inbox, and the two rings at their limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "live/live_messages.h"
#include "live/motion.h"
#include "platform/byte_reader.h"
#include "writers/live_frames.h"

namespace {

using live::Bytes;
using live::operator+;

// Passes the frame with its length narrowed to the 16 bits dispatchFrame takes. `now` only matters
// to motion frames, so the other tests leave it at 0.
void dispatch(LiveInbox& inbox, const Bytes& frame, uint32_t now = 0) {
  dispatchFrame(inbox, frame.data(), static_cast<uint16_t>(frame.size()), now);
}

// Stops at the first zero byte or after 16 bytes, whichever comes first. A 16-character name with
// no terminator comes back whole rather than running into the next field.
std::string name16(const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), 16)); }

struct DriverFields {
  std::string first, last;
  uint32_t carType, slot, extra;
};

// Offsets the tests rely on: first name in bytes 0–15, last name in 16–31, then little-endian
// 32-bit car type at 108, slot at 124 and the extra value at 128.
DriverFields fieldsOf(const PendingEntry& e) {
  return {name16(e.bytes), name16(e.bytes + 16), loadLe32(e.bytes + 108), loadLe32(e.bytes + 124), loadLe32(e.bytes + 128)};
}

// The other bytes of a pending entry carry nothing.
bool onlyLiveFieldsSet(const PendingEntry& e) {
  for (size_t i = 0; i < DriverEntry::kSize; ++i) {
    // These ranges are exactly the fields read by fieldsOf: both names (0–31), car type (108–111),
    // slot and extra (124–131).
    const bool live = i < 32 || (i >= 108 && i < 112) || (i >= 124 && i < 132);
    if (!live && e.bytes[i] != 0) return false;
  }
  return true;
}

TEST(LiveMessages, DriverItemsLandInTheirSlots) {
  LiveInbox inbox;
  const std::string sixteen = "ABCDEFGHIJKLMNOP";
  // Frame type 4 carries driver items. The second item's 16-character first name fills its whole
  // field with no terminator, and it passes no extra value.
  dispatch(inbox, live::frame(4, live::driverItem("Ann", "Smith", 2, 5, 9) + live::driverItem(sixteen, "Lee", 6, 31)));
  PendingEntry e;
  ASSERT_TRUE(inbox.drivers[5].take(e));
  DriverFields f = fieldsOf(e);
  EXPECT_EQ(f.first, "Ann");
  EXPECT_EQ(f.last, "Smith");
  EXPECT_EQ(f.carType, 2u);
  EXPECT_EQ(f.slot, 5u);
  EXPECT_EQ(f.extra, 9u);
  EXPECT_TRUE(onlyLiveFieldsSet(e));
  ASSERT_TRUE(inbox.drivers[31].take(e));
  f = fieldsOf(e);
  EXPECT_EQ(f.first, sixteen);
  EXPECT_EQ(f.last, "Lee") << "the last name starts right after the 16th byte of the first";
  EXPECT_EQ(f.carType, 6u);
  EXPECT_TRUE(onlyLiveFieldsSet(e));
  // Each take above clears its slot's flag, so no slot may still be raised afterwards.
  for (int slot = 0; slot < kSlots; ++slot) EXPECT_FALSE(inbox.drivers[slot].raised()) << slot;
}

TEST(LiveMessages, DriverItemsCutShortOrOutOfRange) {
  struct Case {
    const char* what;
    Bytes payload;
    std::vector<int> stored;  // slots with a pending entry afterwards
  };
  // Each case lists the slots expected to hold an entry. Trailing bytes that cannot form a whole
  // item, and slots outside the slot range, must not stop or corrupt the items that decode.
  const Case cases[] = {
      {"ends right after a last name", live::driverItem("A", "B", 1, 3) + live::text("C") + live::text("D"), {3}},
      {"zero fill after an item", live::driverItem("A", "Bc", 1, 4) + Bytes{0, 0, 0}, {4}},
      {"slot 32 and 255 skipped, the next item kept",
       live::driverItem("A", "B", 1, 32) + live::driverItem("C", "D", 1, 255) + live::driverItem("E", "F", 1, 7), {7}},
      {"empty payload", {}, {}},
  };
  for (const auto& c : cases) {
    LiveInbox inbox;
    dispatch(inbox, live::frame(4, c.payload));
    for (int slot = 0; slot < kSlots; ++slot) {
      const bool expected = std::find(c.stored.begin(), c.stored.end(), slot) != c.stored.end();
      EXPECT_EQ(inbox.drivers[slot].raised(), expected) << c.what << ", slot " << slot;
    }
  }
}

TEST(LiveMessages, TheNewestItemOfASlotStaysPending) {
  LiveInbox inbox;
  // Both items target slot 2, so the later one overwrites the earlier before anything is taken.
  dispatch(inbox, live::frame(4, live::driverItem("Old", "One", 1, 2) + live::driverItem("New", "Two", 3, 2)));
  PendingEntry e;
  ASSERT_TRUE(inbox.drivers[2].take(e));
  EXPECT_EQ(fieldsOf(e).first, "New");
  EXPECT_FALSE(inbox.drivers[2].take(e)) << "taken once";
}

TEST(LiveMessages, RaceSetupWithASixteenCharacterTrackName) {
  LiveInbox inbox;
  // Frame type 5 is the race setup.
  dispatch(inbox, live::frame(5, live::text("abcdefghijklmnop", false) + live::text("LITE65")));
  PendingSetup setup;
  ASSERT_TRUE(inbox.setup.take(setup));
  EXPECT_STREQ(setup.trackName, "abcdefghijklmnop");
  // The track name field has room for a terminator after 16 characters.
  EXPECT_EQ(setup.trackName[16], 0);
  EXPECT_STREQ(setup.carSet, "LITE65") << "the car set starts at payload byte 16";

  dispatch(inbox, live::frame(5, live::text("ring") + live::text("cars67")));
  ASSERT_TRUE(inbox.setup.take(setup));
  EXPECT_STREQ(setup.trackName, "ring");
  EXPECT_STREQ(setup.carSet, "cars67");
}

TEST(LiveMessages, ServerNameOnlyWhenNotEmpty) {
  LiveInbox inbox;
  // Neither an empty string nor an empty payload raises the server name.
  dispatch(inbox, live::frame(6, live::text("")));
  dispatch(inbox, live::frame(6, {}));
  EXPECT_FALSE(inbox.serverName.raised());
  dispatch(inbox, live::frame(6, live::text("Sunday Cup Server!!", false)));
  PendingName name;
  ASSERT_TRUE(inbox.serverName.take(name));
  EXPECT_STREQ(name.name, "Sunday Cup Serve") << "a short string is at most 16 characters";
}

TEST(LiveMessages, StatusAndIgnoredTypes) {
  LiveInbox inbox;
  // Types 1, 8, 200 and 255 must be ignored. The checks below confirm there is no status change,
  // no chat and no driver entry, even though the payloads look valid.
  for (uint8_t type : {1, 8, 200, 255}) dispatch(inbox, live::frame(type, live::text("abcdefgh") + live::driverItem("A", "B", 1, 1)));
  dispatch(inbox, live::frame(0, {}));  // no code byte: nothing to set
  EXPECT_EQ(inbox.currentStatus(), SessionStatus::Ok);
  EXPECT_EQ(inbox.chat.fillLevel(), 0u);
  EXPECT_FALSE(inbox.drivers[1].raised());
  // Frame type 0 copies its first payload byte into the status as is, including 77 and 0.
  for (uint8_t code : {1, 2, 3, 77, 0}) {
    dispatch(inbox, live::frame(0, {code}));
    EXPECT_EQ(static_cast<uint8_t>(inbox.currentStatus()), code);
  }
}

TEST(LiveMessages, ChatFramesUpToSixtyThreeWords) {
  struct Case {
    size_t words;
    bool queued;
  };
  // Each queued text costs its length plus one byte in the ring. For example, 63 words give 252
  // bytes and fill level 253. 64 words give 256 bytes, which is over the 255-byte limit, so
  // nothing is queued.
  for (const Case c : {Case{0, true}, Case{1, true}, Case{63, true}, Case{64, false}, Case{255, false}}) {
    LiveInbox inbox;
    dispatch(inbox, live::frame(3, Bytes(4 * c.words, 'x')));
    EXPECT_EQ(inbox.chat.fillLevel(), c.queued ? 4 * c.words + 1 : 0) << c.words;
    uint8_t out[255];
    EXPECT_EQ(inbox.chat.take(out), c.queued ? 4 * c.words : 0) << c.words;
    EXPECT_EQ(inbox.chat.fillLevel(), 0u);
  }
}

TEST(LiveMessages, TimingRecordsOfWholeTenBytes) {
  LiveInbox inbox;
  const Bytes a = live::timingRecord(3, 1, 1000, 2000), b = live::timingRecord(4, 2, 3000, 4000);
  // 26 bytes make two whole 10-byte records; the remaining 6 bytes are discarded.
  dispatch(inbox, live::frame(7, a + b + Bytes{9, 9, 9, 9}));  // N = 6
  EXPECT_EQ(inbox.timing.count(), 2u);
  TimingRecord r;
  ASSERT_TRUE(inbox.timing.take(r));
  EXPECT_EQ(Bytes(r.bytes, r.bytes + 10), a);
  ASSERT_TRUE(inbox.timing.take(r));
  EXPECT_EQ(Bytes(r.bytes, r.bytes + 10), b);
  EXPECT_FALSE(inbox.timing.take(r));
}

TEST(LiveMessages, AFullTimingQueueKeepsItsUnreadRecords) {
  TimingQueue queue;
  uint8_t record[10] = {};
  // The queue holds 500 records. Puts 500 to 509 fail and count as dropped, leaving the first 500
  // unread and in order.
  for (uint32_t i = 0; i < 510; ++i) {
    storeLe32(record + 2, i);
    EXPECT_EQ(queue.put(record), i < 500) << i;
  }
  EXPECT_EQ(queue.dropped(), 10u);
  TimingRecord r;
  for (uint32_t i = 0; i < 500; ++i) {
    ASSERT_TRUE(queue.take(r));
    EXPECT_EQ(loadLe32(r.bytes + 2), i);
  }
  EXPECT_FALSE(queue.take(r));
  // Room again after taking: the ring goes on past its wrap.
  storeLe32(record + 2, 777);
  EXPECT_TRUE(queue.put(record));
  ASSERT_TRUE(queue.take(r));
  EXPECT_EQ(loadLe32(r.bytes + 2), 777u);
}

// Moves both ring indices to `index` by queuing and taking texts.
void advanceTo(ChatQueue& queue, uint32_t index) {
  const Bytes filler(255, 'f');
  uint8_t out[255];
  uint32_t at = 0;
  while (at < index) {
    // A put of length L advances the indices by L + 1, so the last step is sized to land exactly
    // on `index`. For 3990: fifteen steps of 256 reach 3840, then a length of 149 adds 150.
    const size_t length = std::min<size_t>(255, index - at - 1);
    ASSERT_TRUE(queue.put(filler.data(), length));
    ASSERT_EQ(queue.take(out), length);
    at += static_cast<uint32_t>(length + 1);
  }
}

TEST(LiveMessages, ChatRingWrapsAtItsEnd) {
  // These starts put the text's bytes right at, or across, the point where the ring indices wrap.
  for (uint32_t start : {3990u, 3998u, 3999u}) {
    ChatQueue queue;
    advanceTo(queue, start);
    const Bytes text = live::text("wrapping text of thirty-one char", false);
    ASSERT_TRUE(queue.put(text.data(), text.size()));
    uint8_t out[255] = {};
    ASSERT_EQ(queue.take(out), text.size()) << start;
    EXPECT_EQ(Bytes(out, out + text.size()), text) << start;
    EXPECT_EQ(queue.fillLevel(), 0u);
  }
}

TEST(LiveMessages, ChatRingFillLevelLimit) {
  struct Case {
    uint32_t inUse;
    bool stored;
  };
  // 3990 bytes in use plus 8 text bytes plus 1 length byte give 3999, which is stored. Starting
  // from 3991 would need 4000, so the put is refused and the fill level stays unchanged.
  for (const Case c : {Case{3990, true}, Case{3991, false}}) {
    ChatQueue queue;
    const Bytes filler(255, 'f');
    uint32_t used = 0;
    while (used < c.inUse) {
      const size_t length = std::min<size_t>(255, c.inUse - used - 1);
      ASSERT_TRUE(queue.put(filler.data(), length));
      used += static_cast<uint32_t>(length + 1);
    }
    ASSERT_EQ(queue.fillLevel(), c.inUse);
    const Bytes eight(8, 'e');
    EXPECT_EQ(queue.put(eight.data(), 8), c.stored) << c.inUse;
    EXPECT_EQ(queue.fillLevel(), c.stored ? 3999u : c.inUse);
    // Everything comes out in order, the eight-byte text last when it was stored.
    uint8_t out[255];
    size_t last = 0, taken = 0;
    while ((last = queue.take(out)) != 0 || queue.fillLevel() != 0) taken = last;
    EXPECT_EQ(taken, c.stored ? 8u : 150u);
  }
}

TEST(LiveMessages, MotionPayloadGoesToTheMotionDecoder) {
  LiveInbox inbox;
  // Slot 0 at an absolute position in each of the four sub-frames.
  const Bytes codes = Bytes{0x80, 0, 0, 1, 0x80, 0, 0, 2, 0x80, 0, 0, 3, 0x80, 0, 0, 4};
  const Bytes frame = live::frame(2, live::motionPayload(30, 1, codes));
  // inbox.motion is still unset, so this frame must change nothing.
  dispatch(inbox, frame, 130);  // no decoder: ignored
  LiveMotion motion;
  inbox.motion = &motion;
  dispatch(inbox, frame, 130);
  // The offset is local time minus server time: 130 − 30 = 100.
  EXPECT_EQ(motion.clockOffset(), 100);
  // The four sub-frames each give a sample plus an in-between snapshot, making 8 in total.
  EXPECT_EQ(motion.queue().waiting(), 8u);
  EXPECT_EQ(motion.lastMotion(0).trackPos, 4u * 512);
}

}  // namespace
