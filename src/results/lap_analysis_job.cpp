/*
 * Runs the replay lap analysis on a thread that the constructor starts; the destructor sets the
 * cancel flag and joins it.
 */
#include "results/lap_analysis_job.h"

#include <utility>

LapAnalysisJob::LapAnalysisJob(std::string path, uint64_t framesOffset, uint8_t singleCarSlot,
                               const DriverSlots& drivers, double lapLength)
    : path_(std::move(path)),
      framesOffset_(framesOffset),
      singleCarSlot_(singleCarSlot),
      analysis_(std::make_unique<LapAnalysis>(lapLength)) {
  for (int slot = 0; slot < kSlots; ++slot)
    if (drivers[slot]) drivers_[slot] = std::make_unique<Driver>(*drivers[slot]);
  thread_ = std::thread([this] { run(); });
}

LapAnalysisJob::~LapAnalysisJob() {
  cancel_.store(true);
  if (thread_.joinable()) thread_.join();
}

void LapAnalysisJob::run() {
  buildReplayLapAnalysis(path_.c_str(), framesOffset_, singleCarSlot_, drivers_, *analysis_, &progress_, &cancel_);
  // Set to 1000 even when the pass was cancelled or failed. done_ is stored last, with release, so
  // a reader that sees it set also sees the finished analysis.
  progress_.store(1000);
  done_.store(true, std::memory_order_release);
}
