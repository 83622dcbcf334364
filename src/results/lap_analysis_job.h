#pragma once
// The lap analysis of a replay worked out on a thread of its own, so that the window stays
// responsive while the frame stream is read: progress in thousandths while it runs, the analysis
// once it is done. The job reads its own copy of the drivers' crossing tables and its own handle
// on the file; destroying it stops the pass and waits for the thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "race/driver.h"
#include "results/lap_analysis.h"

class LapAnalysisJob {
 public:
  LapAnalysisJob(std::string path, uint64_t framesOffset, uint8_t singleCarSlot, const DriverSlots& drivers,
                 double lapLength);
  ~LapAnalysisJob();
  LapAnalysisJob(const LapAnalysisJob&) = delete;
  LapAnalysisJob& operator=(const LapAnalysisJob&) = delete;

  bool done() const { return done_.load(std::memory_order_acquire); }
  uint32_t progress() const { return progress_.load(std::memory_order_relaxed); }
  // Null until done; then the analysis (empty when the file could not be read again).
  const LapAnalysis* analysis() const { return done() ? analysis_.get() : nullptr; }

 private:
  void run();

  std::string path_;
  uint64_t framesOffset_;
  uint8_t singleCarSlot_;
  DriverSlots drivers_;
  std::unique_ptr<LapAnalysis> analysis_;
  std::atomic<uint32_t> progress_{0};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{false};
  std::thread thread_;  // last: started once everything it reads is set
};
