#pragma once
// The chat lines of a live session: each chat text is split into lines of at most 41 characters,
// kept in a ring of 20 slots of which one always stays free, so the newest 19 lines remain. The
// chat window draws them, oldest at the top. Window thread only.
#include <cstddef>
#include <cstdint>
#include <string_view>

class Surface;

class ChatLines {
 public:
  static constexpr int kLineSlots = 20;
  static constexpr size_t kLineSize = 256;
  static constexpr size_t kMaxLineLength = 41;
  // The chat window's grid of fixed-pitch character cells.
  static constexpr int kColumns = 41;
  static constexpr int kRows = 20;

  // Splits one chat text (any bytes, NULs included) into lines and adds them, pushing out the
  // oldest lines beyond 19.
  void add(const char* text, size_t length);

  // The lines held, 0..19, and line i counted from the oldest, up to its first NUL.
  size_t count() const;
  std::string_view line(size_t i) const;

  // Black text in the fixed font, from (2, 2) one line height apart, oldest first.
  void draw(Surface& surface) const;

 private:
  void addLine(const char* bytes, size_t length);

  char lines_[kLineSlots][kLineSize] = {};
  uint8_t first_ = 0;
  uint8_t next_ = 0;
};
