/*
 * Keeps the chat lines in a ring: add wraps a text into pieces of at most 41 bytes and passes each
 * to addLine, which copies it into the slot at next_ and moves first_ on when next_ catches up.
 * One slot therefore stays empty, and first_ == next_ means no lines; count, line and draw all
 * walk from first_ to next_.
 */
#include "live/chat_lines.h"

#include <cstring>

#include "platform/surface.h"

namespace {

constexpr int kTextX = 2;
constexpr int kTextY = 2;

uint8_t nextSlot(uint8_t slot) { return static_cast<uint8_t>(slot + 1 == ChatLines::kLineSlots ? 0 : slot + 1); }

}  // namespace

void ChatLines::addLine(const char* bytes, size_t length) {
  std::memcpy(lines_[next_], bytes, length);
  lines_[next_][length] = '\0';
  next_ = nextSlot(next_);
  if (next_ == first_) first_ = nextSlot(first_);  // one slot stays free: the oldest line goes
}

void ChatLines::add(const char* text, size_t length) {
  if (text == nullptr) return;
  for (;;) {
    if (length <= kMaxLineLength) {
      addLine(text, length);
      return;
    }
    // Break before the last space among bytes 1..41, so that the space begins the next line;
    // with none there, cut after 41 bytes.
    size_t lineLength = kMaxLineLength;
    // Looks at bytes 41 down to 1; byte 41 exists because length exceeds 41 here. A space at byte
    // 30 gives a 30-byte line, and the next one starts with that space.
    for (size_t i = kMaxLineLength; i >= 1; --i) {
      if (text[i] == ' ') {
        lineLength = i;
        break;
      }
    }
    addLine(text, lineLength);
    text += lineLength;
    length -= lineLength;
  }
}

size_t ChatLines::count() const {
  // When the ring has wrapped, first_ 15 and next_ 5 give 5 + 20 - 15 = 10 lines.
  return next_ >= first_ ? static_cast<size_t>(next_ - first_) : static_cast<size_t>(next_ + kLineSlots - first_);
}

std::string_view ChatLines::line(size_t i) const {
  if (i >= count()) return {};
  const char* text = lines_[(first_ + i) % kLineSlots];
  return std::string_view(text, strnlen(text, kLineSize));
}

void ChatLines::draw(Surface& surface) const {
  surface.setTextColour(Rgb{0, 0, 0});
  const int lineHeight = surface.lineHeight();
  int y = kTextY;
  for (uint8_t slot = first_; slot != next_; slot = nextSlot(slot)) {
    const char* text = lines_[slot];
    surface.text(kTextX, y, std::string_view(text, strnlen(text, kLineSize)));
    y += lineHeight;
  }
}
