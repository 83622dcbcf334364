#pragma once
// The writing side of a recording: the window thread's tick puts bytes to append and small
// in-place writes into a batch reserved in advance, and hands the batch to a thread of its own,
// which writes it to the file and flushes it. The tick never waits for the disk: handing over
// swaps two batches when the writer is free, and otherwise the tick goes on filling its batch.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

class RecordWriter {
 public:
  static constexpr size_t kBatchBytes = 2 * 1024 * 1024;  // about a minute and a half of 32 cars
  static constexpr size_t kMaxPatches = 4096;
  static constexpr size_t kMaxPatchSize = 192;

  // Takes the open file (written from offset 0 on) and starts the thread. Throws std::bad_alloc or
  // std::system_error when memory or a thread is missing; the file is then closed.
  explicit RecordWriter(std::FILE* file);
  // Writes what is still waiting, ends the thread and closes the file.
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Window thread. Both answer false, keeping nothing, when the batch has no room left (the
  // writer has fallen far behind) or a write failed already.
  bool append(const uint8_t* bytes, size_t size);
  bool patch(uint64_t offset, const uint8_t* bytes, size_t size);
  // Window thread: gives the batch to the writer if it is free (else keeps it); never waits.
  void handOver();
  // Hands the batch over and waits until the writer has written it. Not for the tick: programs
  // that run a race faster than real time (tests, benchmarks) keep the writer up with it this way.
  void drain();
  // Window thread: hands everything over, waits for the writer to write it, ends the thread and
  // closes the file. True when every write succeeded.
  bool finish();
  // A write or flush failed (a full disk, a vanished folder): nothing more is written.
  bool failed() const { return failed_.load(std::memory_order_acquire); }
  // Bytes appended so far (the file's size once written).
  uint64_t appended() const { return appendedTotal_; }

 private:
  struct Patch {
    uint64_t offset = 0;
    uint16_t size = 0;
    uint8_t bytes[kMaxPatchSize] = {};
  };
  struct Batch {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    std::unique_ptr<Patch[]> patches;
    size_t patchCount = 0;
    bool empty() const { return size == 0 && patchCount == 0; }
  };

  void run();
  bool write(Batch& batch);

  std::FILE* file_;
  Batch batches_[2];
  Batch* front_;  // window thread
  Batch* back_;   // the writer's while `backFull_`
  std::mutex mutex_;
  std::condition_variable wake_;
  bool backFull_ = false;  // under mutex_
  bool stop_ = false;      // under mutex_
  std::atomic<bool> failed_{false};
  uint64_t appendedTotal_ = 0;  // window thread
  uint64_t fileEnd_ = 0;        // writer thread
  std::thread thread_;
  bool finished_ = false;
};
