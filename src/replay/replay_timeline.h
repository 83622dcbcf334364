#pragma once
// The timeline of a replay, built in one pass over the frame stream at load: points along the
// stream, at least 10 s of frames apart, each holding where its next frame begins and what playing
// up to it left behind that the frames after it need not repeat (the positions of cars not seen
// since, the race order's ties, the older tails of kept payloads). A jump restores the last point
// before its target and plays only the frames from there.
#include <cstddef>
#include <cstdint>
#include <vector>

struct TimelinePoint {
  uint64_t fileOffset = 0;  // first byte of the next frame
  uint64_t keptOffset = 0;  // where this point's kept bytes begin
  uint32_t position = 0;    // frames consumed
  uint32_t sessionTimeMs = 0;  // highest session time read since the race order was last reset
  uint16_t keptTypes = 0;   // bit t: the head of the type-t payload is kept here
  uint8_t session = 0;
  uint8_t mode = 0;         // of the race order
  bool clockRead = false;   // a session clock record came before: the order was advanced
  uint8_t order[32] = {};
};

class ReplayTimeline {
 public:
  static constexpr uint32_t kPointFrames = 360;  // 10 s of frames at least between two points
  // A point is placed only where the file bytes since the last one are at least this many times
  // what the point keeps, so that even a file made to defeat it keeps a small index.
  static constexpr uint64_t kFileBytesPerKeptByte = 16;
  static constexpr size_t kMaxMarks = 32;

  void clear();
  bool empty() const { return points_.empty(); }
  // Appends a point and room for its kept bytes, which the caller fills.
  uint8_t* addPoint(const TimelinePoint& point, size_t keptBytes);
  // Index of the last point before `position`; the first point for position 0.
  size_t pointBefore(uint32_t position) const;
  const TimelinePoint& point(size_t index) const { return points_[index]; }
  const TimelinePoint& lastPoint() const { return points_.back(); }
  // The kept bytes of a point.
  const uint8_t* kept(size_t index) const { return kept_.data() + points_[index].keptOffset; }
  size_t keptSize(size_t index) const;
  // A session change at `position` (the first frame of the new session); the first kMaxMarks are kept.
  void addMark(uint32_t position);
  void finish(uint32_t frames);

  uint32_t frames() const { return frames_; }
  const std::vector<uint32_t>& marks() const { return marks_; }
  size_t pointCount() const { return points_.size(); }
  // Heap bytes held by the timeline.
  size_t memoryBytes() const;

 private:
  std::vector<TimelinePoint> points_;
  std::vector<uint8_t> kept_;
  std::vector<uint32_t> marks_;
  uint32_t frames_ = 0;
};
