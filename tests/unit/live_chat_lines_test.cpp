/*
 * Tests for ChatLines, which splits each added text into lines of at most 41 characters and keeps
 * the newest 19 lines in a ring. A line breaks at the last space within reach, and that space
 * starts the next line rather than being dropped. A NUL ends what is shown of a line. draw sets
 * black as the text colour once, then writes each kept line oldest first. The y position of each
 * line goes up by 13, the first argument of RecordingSurface.
 */
#include "live/chat_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/recording.h"

namespace {

// Reads the ring oldest first through count() and line(i), so each test compares whole line lists.
std::vector<std::string> linesOf(const ChatLines& chat) {
  std::vector<std::string> out;
  for (size_t i = 0; i < chat.count(); ++i) out.emplace_back(chat.line(i));
  return out;
}

// n characters cycling through the alphabet, so that a line taken from the wrong place shows.
std::string letters(size_t n, char from = 'a') {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(from + i % 26);
  return s;
}

// Each index in spaces must be below n, because a letter at that place is overwritten.
std::string withSpaces(size_t n, std::initializer_list<size_t> spaces) {
  std::string s = letters(n);
  for (size_t i : spaces) s[i] = ' ';
  return s;
}

struct SplitCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

TEST(LiveChatLines, SplitsTextIntoLinesOfAtMost41Characters) {
  const std::string t50 = withSpaces(50, {10, 45});
  const std::string t60 = withSpaces(60, {41});
  const std::string t100 = letters(100);
  const std::string early = withSpaces(50, {1});
  const std::string lead = withSpaces(50, {0});
  const std::string twoSpaces = withSpaces(90, {20, 30, 60});
  // With spaces at 20, 30 and 60, the last space within 41 characters is at 30. The second line
  // starts with that space, and its last reachable space is at 60, giving two 30-character lines
  // and a rest of 30.
  const SplitCase cases[] = {
      {"one character", "x", {"x"}},
      {"41 without spaces", letters(41), {letters(41)}},
      {"42 without spaces", letters(42), {letters(41), t100.substr(41, 1)}},
      {"50 with spaces at 10 and 45", t50, {t50.substr(0, 10), t50.substr(10)}},
      {"60 with the 42nd a space", t60, {t60.substr(0, 41), t60.substr(41)}},
      {"100 without spaces", t100, {t100.substr(0, 41), t100.substr(41, 41), t100.substr(82)}},
      {"space at position 1", early, {"a", early.substr(1, 41), early.substr(42)}},
      {"space only at position 0", lead, {lead.substr(0, 41), lead.substr(41)}},
      {"last space within reach wins", twoSpaces, {twoSpaces.substr(0, 30), twoSpaces.substr(30, 30), twoSpaces.substr(60)}},
      {"41 spaces", std::string(41, ' '), {std::string(41, ' ')}},
      {"rest of NUL fill gives an empty line", letters(41) + std::string(3, '\0'), {letters(41), ""}},
      {"NUL inside a line ends what is shown", std::string("ab\0cd", 5), {"ab"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChatLines chat;
    chat.add(c.text.data(), c.text.size());
    EXPECT_EQ(linesOf(chat), c.lines);
  }
}

TEST(LiveChatLines, LongestTextOfWordsIsKeptWholeAcrossItsLines) {
  std::string text;
  while (text.size() < 255) text += text.size() % 7 == 3 ? ' ' : static_cast<char>('a' + text.size() % 26);
  text.resize(255);
  ChatLines chat;
  chat.add(text.data(), text.size());
  std::string joined;
  for (const std::string& line : linesOf(chat)) {
    EXPECT_LE(line.size(), ChatLines::kMaxLineLength);
    EXPECT_GE(line.size(), 1u);
    joined += line;
  }
  EXPECT_EQ(joined, text);
}

TEST(LiveChatLines, RingKeepsTheNewest19Lines) {
  for (int texts : {1, 19, 20, 25, 45}) {
    SCOPED_TRACE(texts);
    ChatLines chat;
    for (int i = 0; i < texts; ++i) {
      const std::string t = "line " + std::to_string(i);
      chat.add(t.data(), t.size());
    }
    const int kept = texts < 19 ? texts : 19;
    std::vector<std::string> expected;
    for (int i = texts - kept; i < texts; ++i) expected.push_back("line " + std::to_string(i));
    EXPECT_EQ(linesOf(chat), expected);
  }
}

TEST(LiveChatLines, LinesOfOneLongTextPushOutOlderOnes) {
  ChatLines chat;
  // 17 old lines plus the 3 lines split from 100 characters make 20, so the oldest "old" drops
  // out. That leaves 16 "old" lines at indices 0 to 15.
  for (int i = 0; i < 17; ++i) chat.add("old", 3);
  const std::string t = letters(100, 'A');
  chat.add(t.data(), t.size());
  const std::vector<std::string> lines = linesOf(chat);
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[15], "old");
  EXPECT_EQ(lines[16], t.substr(0, 41));
  EXPECT_EQ(lines[18], t.substr(82));
}

TEST(LiveChatLines, DrawsTheLinesInBlackOneLineHeightApartOldestFirst) {
  ChatLines chat;
  RecordingSurface empty(13, 8);
  chat.draw(empty);
  ASSERT_EQ(empty.calls.size(), 1u);  // the colour only
  EXPECT_EQ(empty.calls[0].kind, SurfaceCall::TextColour);

  // The NUL before "fill" hides the fill. Of 25 texts, "msg 6" through "msg 24" remain, each drawn
  // as one call.
  for (int i = 0; i < 25; ++i) {
    const std::string t = "msg " + std::to_string(i) + std::string("\0fill", 5);
    chat.add(t.data(), t.size());
  }
  RecordingSurface surface(13, 8);
  chat.draw(surface);
  ASSERT_EQ(surface.calls.size(), 20u);
  EXPECT_EQ(surface.calls[0].kind, SurfaceCall::TextColour);
  EXPECT_EQ(surface.calls[0].colour, (Rgb{0, 0, 0}));
  for (int i = 0; i < 19; ++i) {
    const SurfaceCall& call = surface.calls[1 + i];
    EXPECT_EQ(call.kind, SurfaceCall::Text);
    EXPECT_EQ(call.v[0], 2);
    EXPECT_EQ(call.v[1], 2 + i * 13);
    EXPECT_EQ(call.text, "msg " + std::to_string(6 + i));
  }
}

}  // namespace
