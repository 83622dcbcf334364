#include "record/record_writer.h"

#include <cstring>

#include <sys/types.h>

namespace {

// Seeks with a 64-bit offset: a recording passes 2 GB after a day and a half.
bool seekTo(std::FILE* file, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

}  // namespace

RecordWriter::RecordWriter(std::FILE* file) : file_(file) {
  try {
    for (Batch& batch : batches_) {
      batch.bytes = std::make_unique<uint8_t[]>(kBatchBytes);
      batch.patches = std::make_unique<Patch[]>(kMaxPatches);
    }
    front_ = &batches_[0];
    back_ = &batches_[1];
    thread_ = std::thread([this] { run(); });
  } catch (...) {
    std::fclose(file_);
    file_ = nullptr;
    throw;
  }
}

RecordWriter::~RecordWriter() { finish(); }

bool RecordWriter::append(const uint8_t* bytes, size_t size) {
  if (failed()) return false;
  if (kBatchBytes - front_->size < size) {
    // The writer has not kept up for over a minute: the recording cannot go on without losing frames.
    failed_.store(true, std::memory_order_release);
    return false;
  }
  std::memcpy(front_->bytes.get() + front_->size, bytes, size);
  front_->size += size;
  appendedTotal_ += size;
  return true;
}

bool RecordWriter::patch(uint64_t offset, const uint8_t* bytes, size_t size) {
  if (failed() || size > kMaxPatchSize) return false;
  if (front_->patchCount == kMaxPatches) {
    failed_.store(true, std::memory_order_release);
    return false;
  }
  Patch& p = front_->patches[front_->patchCount++];
  p.offset = offset;
  p.size = static_cast<uint16_t>(size);
  std::memcpy(p.bytes, bytes, size);
  return true;
}

void RecordWriter::handOver() {
  if (front_->empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  if (backFull_) return;  // the writer is still busy: the batch keeps growing
  std::swap(front_, back_);
  backFull_ = true;
  lock.unlock();
  wake_.notify_one();
}

void RecordWriter::drain() {
  for (int i = 0; i < 2 && !finished_; ++i) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return !backFull_; });
    }
    handOver();
  }
}

bool RecordWriter::finish() {
  if (finished_) return !failed();
  finished_ = true;
  if (thread_.joinable()) {
    // Everything waiting goes out: the back batch first, then the front one.
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return !backFull_; });
      std::swap(front_, back_);
      backFull_ = !back_->empty();
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  if (file_ != nullptr) {
    if (std::fclose(file_) != 0) failed_.store(true, std::memory_order_release);
    file_ = nullptr;
  }
  return !failed();
}

void RecordWriter::run() {
  for (;;) {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return backFull_ || stop_; });
    if (!backFull_) return;
    lock.unlock();
    Batch& batch = *back_;
    if (!failed() && !write(batch)) failed_.store(true, std::memory_order_release);
    batch.size = 0;
    batch.patchCount = 0;
    lock.lock();
    backFull_ = false;
    const bool stop = stop_;
    lock.unlock();
    wake_.notify_all();
    if (stop) return;
  }
}

bool RecordWriter::write(Batch& batch) {
  // The frames first, then the tables in front of them, then one flush: a crossing is never in the
  // file before the frames that come up to it are.
  if (batch.size != 0) {
    if (!seekTo(file_, fileEnd_)) return false;
    if (std::fwrite(batch.bytes.get(), 1, batch.size, file_) != batch.size) return false;
    fileEnd_ += batch.size;
  }
  for (size_t i = 0; i < batch.patchCount; ++i) {
    const Patch& p = batch.patches[i];
    if (p.offset + p.size > fileEnd_) continue;  // room that was never written: nothing to update
    if (!seekTo(file_, p.offset)) return false;
    if (std::fwrite(p.bytes, 1, p.size, file_) != p.size) return false;
  }
  return std::fflush(file_) == 0;
}
