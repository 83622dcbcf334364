// The frame cutter fed arbitrary chunks: whole frames in stream order, however the bytes arrive,
// with garbage skipped up to the next magic and the buffer never overflowing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "live/frame_cutter.h"
#include "writers/live_frames.h"

namespace {

using live::Bytes;
using live::operator+;

// Copies each frame's bytes into its own vector so the frames can be compared after the feeds
// return.
struct CollectingSink final : FrameSink {
  std::vector<Bytes> frames;
  void frame(const uint8_t* f, uint16_t length) override { frames.emplace_back(f, f + length); }
};

Bytes patterned(size_t n, uint8_t seed) {
  Bytes out(n);
  // Byte i is seed + 7i, wrapping past 255: seed 1 gives 1, 8, 15 and so on.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(seed + i * 7);
  return out;
}

// Three frames (N = 0, a short chat, N = 255) with garbage before and between, including a false
// start of the magic.
struct Stream {
  std::vector<Bytes> frames = {live::frame(0, {}), live::frame(3, live::text("hello")),
                               live::frame(7, patterned(1020, 1))};
  // The garbage holds false starts of the magic ("xxKerv", "Ker", "Kervi") and ends with "Ke",
  // which the cutter must keep as a possible start.
  Bytes bytes = live::text("xxKerv", false) + frames[0] + Bytes{'K', 'e', 'r'} + frames[1] + live::text("Kervi", false) +
                frames[2] + Bytes{'K', 'e'};
};

TEST(LiveFrameCutter, SplitAtEveryByteGivesTheSameFrames) {
  const Stream s;
  // Every split from 0 to the full size, so an empty first or second feed is tested too.
  for (size_t split = 0; split <= s.bytes.size(); ++split) {
    FrameCutter cutter;
    CollectingSink sink;
    cutter.feed(s.bytes.data(), split, sink);
    cutter.feed(s.bytes.data() + split, s.bytes.size() - split, sink);
    ASSERT_EQ(sink.frames, s.frames) << "split at " << split;
    EXPECT_EQ(cutter.buffered(), 2) << "the trailing 'Ke' may still start a frame";
  }
}

TEST(LiveFrameCutter, OneByteAtATimeAndRandomChunks) {
  const Stream s;
  // A fixed seed keeps the chunk sizes the same on every run.
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    FrameCutter cutter;
    CollectingSink sink;
    size_t at = 0;
    while (at < s.bytes.size()) {
      // Round 0 feeds one byte at a time; later rounds feed 1 to 1,500 bytes.
      const size_t n = std::min(s.bytes.size() - at, round == 0 ? size_t{1} : size_t{random() % 1500 + 1});
      cutter.feed(s.bytes.data() + at, n, sink);
      // Never a whole longest frame of 1,028 bytes held at once.
      ASSERT_LE(cutter.buffered(), 1027);
      at += n;
    }
    EXPECT_EQ(sink.frames, s.frames) << "round " << round;
  }
}

TEST(LiveFrameCutter, ALongestFrameInPiecesBehindMuchGarbageFitsTheBuffer) {
  const Bytes big = live::frame(3, patterned(1020, 9));
  ASSERT_EQ(big.size(), 1028u);
  // 1,999 bytes of garbage, then two longest frames back to back.
  const Bytes stream = patterned(1999, 0) + big + big;
  FrameCutter cutter;
  CollectingSink sink;
  size_t at = 0;
  while (at < stream.size()) {
    // Receive straight into the buffer as the receive thread does: never more than room().
    ASSERT_GE(cutter.room(), 973);
    const size_t n = std::min<size_t>({stream.size() - at, 100, cutter.room()});
    std::copy_n(stream.begin() + at, n, cutter.space());
    cutter.commit(static_cast<uint16_t>(n), sink);
    at += n;
  }
  ASSERT_EQ(sink.frames.size(), 2u);
  EXPECT_EQ(sink.frames[0], big);
  EXPECT_EQ(sink.frames[1], big);
}

TEST(LiveFrameCutter, SeveralFramesInOneChunkComeInOrder) {
  Bytes stream;
  std::vector<Bytes> expected;
  for (uint8_t n = 0; n < 20; ++n) {
    // Type n with 4n payload bytes, so frame sizes run from 8 to 84 bytes.
    expected.push_back(live::frame(n, patterned(4 * n, n)));
    stream = stream + expected.back();
  }
  FrameCutter cutter;
  CollectingSink sink;
  cutter.feed(stream.data(), stream.size(), sink);
  EXPECT_EQ(sink.frames, expected);
  // The stream ends exactly at a frame's end, so nothing is left buffered.
  EXPECT_EQ(cutter.buffered(), 0);
}

TEST(LiveFrameCutter, GarbageAloneKeepsOnlyAPossibleMagicStart) {
  const Bytes garbage = patterned(5000, 3) + live::text("Kervi", false);
  FrameCutter cutter;
  CollectingSink sink;
  cutter.feed(garbage.data(), garbage.size(), sink);
  EXPECT_TRUE(sink.frames.empty());
  EXPECT_LE(cutter.buffered(), 7);
  // "o" completes the magic, then type 6 and length 0 follow, giving an empty type 6 frame.
  const Bytes rest = Bytes{'o', 6, 0};
  cutter.feed(rest.data(), rest.size(), sink);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0], live::frame(6, {}));
}

}  // namespace
