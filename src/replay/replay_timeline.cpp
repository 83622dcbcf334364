/*
 * Keeps timeline points in position order, each with an offset into one shared byte buffer where
 * the kept bytes of all points lie back to back, so a point's bytes end where the next one's
 * begin.
 */
#include "replay/replay_timeline.h"

#include <algorithm>

void ReplayTimeline::clear() {
  points_.clear();
  kept_.clear();
  marks_.clear();
  frames_ = 0;
}

uint8_t* ReplayTimeline::addPoint(const TimelinePoint& point, size_t keptBytes) {
  points_.push_back(point);
  // The offset is set here, whatever the caller passed, so kept bytes stay in point order.
  points_.back().keptOffset = kept_.size();
  kept_.resize(kept_.size() + keptBytes);
  return kept_.data() + points_.back().keptOffset;
}

size_t ReplayTimeline::pointBefore(uint32_t position) const {
  // Points are in the order of their positions; the first one stands at position 0.
  const auto after = std::lower_bound(points_.begin(), points_.end(), position,
                                      [](const TimelinePoint& p, uint32_t pos) { return p.position < pos; });
  // Example: with points at 0 and 360, position 360 gives index 0 and position 361 gives index 1.
  return after == points_.begin() ? 0 : static_cast<size_t>(after - points_.begin()) - 1;
}

size_t ReplayTimeline::keptSize(size_t index) const {
  const uint64_t end = index + 1 < points_.size() ? points_[index + 1].keptOffset : kept_.size();
  return static_cast<size_t>(end - points_[index].keptOffset);
}

void ReplayTimeline::addMark(uint32_t position) {
  if (marks_.size() < kMaxMarks) marks_.push_back(position);
}

void ReplayTimeline::finish(uint32_t frames) {
  frames_ = frames;
  points_.shrink_to_fit();
  kept_.shrink_to_fit();
  marks_.shrink_to_fit();
}

size_t ReplayTimeline::memoryBytes() const {
  return points_.capacity() * sizeof(TimelinePoint) + kept_.capacity() + marks_.capacity() * sizeof(uint32_t);
}
