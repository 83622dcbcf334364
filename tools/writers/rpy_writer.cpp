/*
 * RpyWriter collects bytes in a memory buffer and hands them to the open file whenever about a
 * megabyte has built up, and ok_ keeps the first failed write or close so that close() can report
 * it. FrameBuilder assembles the records of one frame in its own body and writeTo passes the
 * finished frame, led by its length, to a writer; clear() starts the next frame. Nothing reaches
 * disk until open() has succeeded, and close(), also run by the destructor, writes what is still
 * buffered.
 */
#include "writers/rpy_writer.h"

#include "platform/byte_reader.h"
#include "replay/replay_format.h"

RpyWriter::~RpyWriter() { close(); }

bool RpyWriter::open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  ok_ = file_ != nullptr;
  buffer_.reserve(1 << 20);
  return ok_;
}

bool RpyWriter::close() {
  // Without an open file there is nothing to flush, so the stored flag is returned as it stands.
  if (!file_) return ok_;
  flush();
  if (std::fclose(file_) != 0) ok_ = false;
  file_ = nullptr;
  return ok_;
}

void RpyWriter::flush() {
  // The buffer is cleared even when no file is open or the write came up short; those bytes are
  // not retried, only ok_ records the failure.
  if (file_ && !buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) ok_ = false;
  buffer_.clear();
}

void RpyWriter::bytes(const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  buffer_.insert(buffer_.end(), p, p + n);
  if (buffer_.size() >= (1 << 20)) flush();
}

// Does not check the 1 MiB threshold; the next bytes() call or close() flushes.
void RpyWriter::zeros(size_t n) { buffer_.insert(buffer_.end(), n, 0); }

void RpyWriter::u16(uint16_t v) {
  uint8_t raw[2];
  storeLe16(raw, v);
  bytes(raw, 2);
}

void RpyWriter::u32(uint32_t v) {
  uint8_t raw[4];
  storeLe32(raw, v);
  bytes(raw, 4);
}

void RpyWriter::chunkHeader(const char (&tag)[4], uint32_t size) {
  bytes(tag, 4);
  u32(0);
  u32(size);
}

void FrameBuilder::beginRecord(uint16_t type, uint16_t length) {
  uint8_t raw[4];
  storeLe16(raw, type);
  storeLe16(raw + 2, length);
  body_.insert(body_.end(), raw, raw + 4);
}

void FrameBuilder::word(uint32_t v) {
  uint8_t raw[4];
  storeLe32(raw, v);
  body_.insert(body_.end(), raw, raw + 4);
}

void FrameBuilder::record(uint16_t type, const std::vector<uint32_t>& words) {
  // The length counts the 4-byte header and 4 bytes per word, e.g. 12 for two words.
  beginRecord(type, static_cast<uint16_t>(4 + 4 * words.size()));
  for (uint32_t w : words) word(w);
}

void FrameBuilder::recordWithLength(uint16_t type, uint16_t length, uint8_t fill) {
  beginRecord(type, length);
  // The bytes written after the header follow rpy::recordPayloadSize(length), not `length` itself,
  // so the field and the bytes written can differ.
  body_.insert(body_.end(), rpy::recordPayloadSize(length), fill);
}

void FrameBuilder::writeTo(RpyWriter& out) const {
  // The length counts the frame header and the body; only its first two bytes carry data, the rest
  // of the header is zero.
  out.u16(static_cast<uint16_t>(rpy::kFrameHeaderSize + body_.size()));
  out.zeros(rpy::kFrameHeaderSize - 2);
  out.bytes(body_.data(), body_.size());
}
