#pragma once
// Cuts the live server's byte stream into frames: the six bytes "Kervio", a type byte, a length
// byte N and 4 x N payload bytes. Bytes that do not start a frame are skipped up to the next magic.
// The receive thread receives straight into the cutter's buffer (space(), room()) and then lets it
// hand every whole frame to a sink (commit()).
#include <cstddef>
#include <cstdint>

// Receives whole frames, in stream order, on the thread that feeds the cutter.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void frame(const uint8_t* frame, uint16_t length) = 0;
};

class FrameCutter {
 public:
  static constexpr uint16_t kBufferSize = 2000;
  static constexpr uint16_t kHeaderSize = 8;
  static constexpr uint16_t kMaxFrameSize = kHeaderSize + 4 * 255;

  // Where the next receive writes, and how much it may write (never less than 973 bytes).
  uint8_t* space() { return buffer_ + end_; }
  uint16_t room() const { return static_cast<uint16_t>(kBufferSize - end_); }

  // Takes `count` bytes received at space() (at most room()), hands every complete frame to the
  // sink and keeps what could still become a frame at the start of the buffer.
  void commit(uint16_t count, FrameSink& sink);

  // Copies arbitrary chunks in through space()/commit(): for feeding from memory.
  void feed(const uint8_t* data, size_t size, FrameSink& sink);

  uint16_t buffered() const { return static_cast<uint16_t>(end_ - pos_); }

 private:
  bool magicAt(uint16_t at) const;
  void compact();

  uint8_t buffer_[kBufferSize] = {};
  uint16_t pos_ = 0;  // first byte not yet parsed
  uint16_t end_ = 0;  // bytes held
};
