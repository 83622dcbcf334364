#pragma once
// A manual-reset event with a timed wait: the connect-done signal of a live session and the
// "thread has ended" signal that teardown waits for with its bound.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class Event {
 public:
  void set() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      signalled_ = true;
    }
    changed_.notify_all();
  }
  // True when the event is set within `timeoutMs`.
  bool wait(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return signalled_; });
  }
  // Only looks: the live tick asks this every 10 ms, and a zero-length timed wait would still
  // sleep for a scheduler slice (a millisecond and three server calls under Wine).
  bool isSet() {
    std::lock_guard<std::mutex> lock(mutex_);
    return signalled_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool signalled_ = false;
};
