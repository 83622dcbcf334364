/*
 * Checks the text of the standings window: lap-time formatting, the window size for a text grid,
 * and the lines RaceOrder::drawStandings sends to a recording surface. Drivers are built through
 * initDriver and finishDriver. Standings are filled by hand or by advanceTo over crossings, then
 * ranked by sortOrder. drawnLines turns the recorded surface calls into each line's y and text.
 */
#include "race/standings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/recording.h"
#include "race/race_order.h"

namespace {

struct LapCase {
  uint32_t ms;
  const char* text;
};

class FormatLapTime : public ::testing::TestWithParam<LapCase> {};

// The '#' fill shows that formatLapTime writes its own terminator. Times round to hundredths with
// halves going up, and the form is picked after rounding, so 59995 ms becomes 60.00 s and prints
// as " 1:00.00".
TEST_P(FormatLapTime, RoundsHalvesUpAndPicksTheForm) {
  char out[kLapTimeTextSize];
  std::memset(out, '#', sizeof out);
  formatLapTime(out, sizeof out, GetParam().ms);
  EXPECT_STREQ(out, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatLapTime,
                         ::testing::Values(LapCase{0, "    0.00"}, LapCase{4, "    0.00"}, LapCase{5, "    0.01"},
                                           LapCase{994, "    0.99"}, LapCase{995, "    1.00"},
                                           LapCase{59994, "   59.99"}, LapCase{59995, " 1:00.00"},
                                           LapCase{91500, " 1:31.50"}, LapCase{3599994, "59:59.99"},
                                           LapCase{3599995, " 1:00:00.00"}, LapCase{3723456, " 1:02:03.46"},
                                           LapCase{36000000, "10:00:00.00"}, LapCase{0xFFFFFFFF, "    -.--"},
                                           // The top of the range must not wrap round to zero.
                                           LapCase{0xFFFFFFFE, "1193:02:47.29"}));

// For each capacity the text is cut to cap-1 characters and ended, and no byte from cap onward
// changes. Cap 1 therefore gives an empty string.
TEST(FormatLapTimeBuffer, ShortBuffersStayTerminatedAndUntouchedBeyondCap) {
  for (size_t cap : {size_t{1}, size_t{5}, size_t{8}, size_t{9}, size_t{13}}) {
    SCOPED_TRACE(cap);
    char out[kLapTimeTextSize + 4];
    std::memset(out, '#', sizeof out);
    formatLapTime(out, cap, 0xFFFFFFFE);
    EXPECT_EQ(std::strlen(out), cap - 1);
    for (size_t i = cap; i < sizeof out; ++i) EXPECT_EQ(out[i], '#') << i;
  }
  formatLapTime(nullptr, 0, 1234);  // nothing to write into: nothing happens
}

// The client area is the grid plus 2 pixels on each side: 41 columns of 8 pixels give 328 + 4 =
// 332, and 20 rows of 13 give 260 + 4 = 264. The outer size adds the frame, here 340 by 294.
TEST(TextWindowSize, ClientHoldsTheGridWithATwoPixelMarginAndTheFrameIsAdded) {
  struct {
    int columns, rows, charWidth, lineHeight, frameW, frameH;
    WindowSize client, outer;
  } cases[] = {
      {41, 20, 8, 13, 8, 30, {332, 264}, {340, 294}},
      {41, 20, 13, 11, 0, 0, {537, 224}, {537, 224}},
      {80, 25, 7, 12, 6, 25, {564, 304}, {570, 329}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textClientSize(c.columns, c.rows, c.charWidth, c.lineHeight), c.client);
    EXPECT_EQ(textWindowSize(c.columns, c.rows, c.charWidth, c.lineHeight, c.frameW, c.frameH), c.outer);
  }
}

// --- drawStandings ---

constexpr int kLineHeight = 11;

std::unique_ptr<Driver> makeDriver(const char* first, const char* last, uint32_t carType) {
  DriverEntry e;
  std::memcpy(e.firstName, first, std::min<size_t>(std::strlen(first), 16));
  std::memcpy(e.lastName, last, std::min<size_t>(std::strlen(last), 16));
  e.carType = carType;
  auto d = initDriver(e);
  finishDriver(*d, "cars67");
  return d;
}

struct Line {
  int y;
  std::string text;
};

// Every text call must follow a switch of the text colour to black and start at x 2. The lines
// keep their drawing order.
std::vector<Line> drawnLines(const RaceOrder& ro, const DriverSlots& drivers) {
  RecordingSurface surface(kLineHeight, 8);
  ro.drawStandings(surface, drivers);
  std::vector<Line> lines;
  bool black = false;
  for (const auto& call : surface.calls) {
    if (call.kind == SurfaceCall::TextColour) black = call.colour == Rgb{0, 0, 0};
    if (call.kind != SurfaceCall::Text) continue;
    EXPECT_TRUE(black) << "text drawn before the colour was set to black";
    EXPECT_EQ(call.v[0], 2);
    lines.push_back({call.v[1], call.text});
  }
  return lines;
}

// Each row starts 2 pixels down and moves one line height per position, so position 2 is at y 24.
int yOf(int position) { return 2 + position * kLineHeight; }

// Standings entries read as race time, last lap, best lap and laps. Training lists only cars with
// a best lap, sorted by that lap, and shows the best lap before the last one. The 3723456 ms last
// lap takes the hour form.
TEST(DrawStandings, TrainingLinesShowBestAndLastLap) {
  DriverSlots drivers;
  drivers[0] = makeDriver("", "Murl", 4);
  drivers[1] = makeDriver("Xavo", "abcdefghijklmnop", 3);  // 18-character display name
  drivers[2] = makeDriver("Abcdefghijklmn", "", 0);        // exactly 14: no blanks
  drivers[3] = makeDriver("Q", "", 1);                     // no best lap: not listed
  RaceOrder ro;
  ro.standings[0] = {0, 93000, 91500, 0};
  ro.standings[1] = {0, kInvalidLap, 91000, 0};
  ro.standings[2] = {0, 3723456, 95000, 0};
  ro.sortOrder();
  auto lines = drawnLines(ro, drivers);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].y, yOf(0));
  EXPECT_EQ(lines[0].text, " 1. X.abcdefghijklmnop EAG   1:31.00     -.--");
  EXPECT_EQ(lines[1].y, yOf(1));
  EXPECT_EQ(lines[1].text, " 2. Murl           FER   1:31.50  1:33.00");
  EXPECT_EQ(lines[1].text.size(), 41u);
  EXPECT_EQ(lines[2].y, yOf(2));
  EXPECT_EQ(lines[2].text, " 3. Abcdefghijklmn BRA   1:35.00  1:02:03.46");
}

// The display name is the first initial with a dot plus the last name, or the last name alone. It
// is padded to 14 columns, or to 18 when longer, then followed by one blank and the car code.
TEST(DrawStandings, NameFieldIsFourteenOrEighteenColumns) {
  struct {
    const char* first;
    const char* last;
    size_t blanks;
  } cases[] = {{"", "", 14},          {"", "Murl", 10},           {"", "abcdefghijklmn", 0},
               {"", "abcdefghijklmno", 3}, {"", "abcdefghijklmnop", 2}, {"Xavo", "abcdefghijklmnop", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "/" + c.last);
    DriverSlots drivers;
    drivers[0] = makeDriver(c.first, c.last, 0);
    RaceOrder ro;
    ro.standings[0].bestLap = 90000;
    ro.standings[0].lastLap = 90000;
    auto lines = drawnLines(ro, drivers);
    ASSERT_EQ(lines.size(), 1u);
    const std::string name = drivers[0]->displayName;
    const std::string& t = lines[0].text;
    EXPECT_EQ(t.substr(4, name.size()), name);
    EXPECT_EQ(t.substr(4 + name.size(), c.blanks + 1), std::string(c.blanks + 1, ' '));
    EXPECT_EQ(t.substr(4 + name.size() + c.blanks + 1, 4), "BRA ");
  }
}

TEST(DrawStandings, TrainingWithoutBestLapsDrawsNothing) {
  DriverSlots drivers;
  for (int s = 0; s < kSlots; ++s) drivers[s] = makeDriver("", "Murl", s % 7);
  RaceOrder ro;
  ro.standings[4].lastLap = 95000;  // a last lap alone does not list the car
  ro.standings[5].laps = 3;
  EXPECT_TRUE(drawnLines(ro, drivers).empty());
  ro.resetOrder(1);
  EXPECT_TRUE(drawnLines(ro, drivers).empty());  // a race without crossings is empty too
}

struct LeaderCase {
  uint32_t laps;
  const char* fromColumn23;
};

// From column 23, the leader shows "Lap n" right-aligned in 8 columns, and the line ends with the
// best lap.
TEST(DrawStandings, LeaderShowsLapAndTheCount) {
  const LeaderCase cases[] = {{1, "   Lap 1"},    {5, "   Lap 5"},    {9, "   Lap 9"},   {10, "  Lap 10"},
                              {42, "  Lap 42"},   {99, "  Lap 99"},   {100, " Lap 100"}, {123, " Lap 123"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.laps);
    DriverSlots drivers;
    drivers[7] = makeDriver("Xavo", "Murl", 5);
    RaceOrder ro;
    ro.resetOrder(1);
    ro.standings[7] = {600000, 91000, 90500, c.laps};
    ro.sortOrder();
    auto lines = drawnLines(ro, drivers);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].y, yOf(0));
    const std::string& t = lines[0].text;
    ASSERT_EQ(t.size(), 41u);
    EXPECT_EQ(t.substr(0, 23), " 1. X.Murl         LOT ");
    EXPECT_EQ(t.substr(23, 8), c.fromColumn23);
    EXPECT_EQ(t.substr(31), "   1:30.50");
  }
}

TEST(DrawStandings, LeaderWithALongNameKeepsItsCarCode) {
  DriverSlots drivers;
  drivers[0] = makeDriver("Xavo", "abcdefghijklmnop", 0);
  RaceOrder ro;
  ro.resetOrder(1);
  ro.standings[0] = {60000, 0, 0, 5};
  auto lines = drawnLines(ro, drivers);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, " 1. X.abcdefghijklmnop BRA    Lap 5      0.00");
}

// Cars are ranked by laps, then by race time. Second trails by 301234 - 300000 = 1234 ms, shown as
// "1.23". Cars down on laps show the difference, so 5 - 4 gives "-1L" and 5 - 2 gives "-3L".
TEST(DrawStandings, RaceGapsAndLapsDown) {
  DriverSlots drivers;
  drivers[0] = makeDriver("", "Lead", 0);
  drivers[1] = makeDriver("", "Second", 1);
  drivers[2] = makeDriver("", "Lapped", 2);
  drivers[3] = makeDriver("", "Far", 3);
  drivers[4] = makeDriver("", "Waiting", 4);  // no crossing yet: not listed
  RaceOrder ro;
  ro.resetOrder(1);
  ro.standings[0] = {300000, 60000, 59000, 5};
  ro.standings[1] = {301234, 61000, 60000, 5};
  ro.standings[2] = {290000, 62000, 61000, 4};
  ro.standings[3] = {200000, kInvalidLap, 0, 2};
  ro.sortOrder();
  auto lines = drawnLines(ro, drivers);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, " 1. Lead           BRA    Lap 5     59.00");
  EXPECT_EQ(lines[1].text, " 2. Second         BRM     1.23   1:00.00");
  EXPECT_EQ(lines[2].text, " 3. Lapped         COO      -1L   1:01.00");
  EXPECT_EQ(lines[2].text.substr(26, 5), "  -1L");
  EXPECT_EQ(lines[3].text, " 4. Far            EAG      -3L      0.00");
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(lines[p].y, yOf(p));
    EXPECT_EQ(lines[p].text.size(), 41u) << p;
  }
}

// Slot 1 is ranked but has no driver, so it draws nothing. The third car keeps the number 3 and
// row 2, shown 2000 ms behind.
TEST(DrawStandings, SlotWithoutDriverIsSkippedAndKeepsItsRow) {
  DriverSlots drivers;
  drivers[0] = makeDriver("", "Lead", 0);
  drivers[2] = makeDriver("", "Third", 2);
  RaceOrder ro;
  ro.resetOrder(1);
  ro.standings[0] = {100000, 0, 0, 3};
  ro.standings[1] = {101000, 0, 0, 3};  // timing news for a slot that has no driver
  ro.standings[2] = {102000, 0, 0, 3};
  ro.sortOrder();
  auto lines = drawnLines(ro, drivers);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].y, yOf(0));
  EXPECT_EQ(lines[1].y, yOf(2));
  EXPECT_EQ(lines[1].text.substr(0, 4), " 3. ");
  EXPECT_EQ(lines[1].text.substr(23, 8), "    2.00");
}

// At 62000, Murl has crossed at 1000 and 61000, which means lap 2 with a 60000 ms lap. Brin's
// second crossing at 62500 is still ahead, so Brin is one lap down with no lap time.
TEST(DrawStandings, ReplayCrossingsShowUpAsRaceLines) {
  DriverSlots drivers;
  drivers[0] = makeDriver("Xavo", "Murl", 6);
  drivers[1] = makeDriver("", "Brin", 2);
  drivers[0]->raceCrossings[0] = 1000;
  drivers[0]->raceCrossings[1] = 61000;
  drivers[0]->raceCrossings[2] = kCrossingEnd;
  drivers[1]->raceCrossings[0] = 1500;
  drivers[1]->raceCrossings[1] = 62500;
  drivers[1]->raceCrossings[2] = kCrossingEnd;
  RaceOrder ro;
  ro.resetOrder(1);
  ro.advanceTo(62000, drivers);
  auto lines = drawnLines(ro, drivers);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, " 1. X.Murl         HON    Lap 2   1:00.00");
  EXPECT_EQ(lines[1].text, " 2. Brin           COO      -1L      0.00");
}

}  // namespace
