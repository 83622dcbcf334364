// The position slider's numbers: positions as slider values and back, and the text that names
// the session and time of a position.
#include "app/timeline_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct ScaleCase {
  const char* name;
  uint32_t length, position;
  int32_t value;  // the slider value of `position`
};

// A one-hour replay (129600 frames) counts frame by frame; only lengths past kMaxSliderValue are
// scaled, up to the largest a timeline can have.
const ScaleCase kScaleCases[] = {
    {"empty", 0, 0, 0},
    {"empty, past the end", 0, 5, 0},
    {"short file, start", 100, 0, 0},
    {"short file, end", 100, 100, 100},
    {"short file, past the end", 100, 250, 100},
    {"one hour, session mark", 129600, 43200, 43200},
    {"one hour, end", 129600, 129600, 129600},
    {"at the limit, end", kMaxSliderValue, kMaxSliderValue, int32_t(kMaxSliderValue)},
    {"twice the limit, middle", 2 * kMaxSliderValue, kMaxSliderValue + 1, int32_t(kMaxSliderValue / 2)},
    {"twice the limit, end", 2 * kMaxSliderValue, 2 * kMaxSliderValue, int32_t(kMaxSliderValue)},
    {"longest, start", UINT32_MAX, 0, 0},
    {"longest, middle", UINT32_MAX, UINT32_MAX / 2, int32_t(kMaxSliderValue / 2) - 1},
    {"longest, end", UINT32_MAX, UINT32_MAX, int32_t(kMaxSliderValue)},
};

TEST(TimelineScale, PositionsAsSliderValues) {
  for (const ScaleCase& c : kScaleCases) {
    EXPECT_EQ(sliderFromPosition(c.position, c.length), c.value) << c.name;
    EXPECT_LE(sliderMaximum(c.length), int32_t(kMaxSliderValue)) << c.name;
    EXPECT_EQ(sliderFromPosition(c.length, c.length), sliderMaximum(c.length)) << c.name;
    // Back to a position: one with the same slider value, at most one slider step earlier.
    const uint32_t back = positionFromSlider(c.value, c.length);
    EXPECT_EQ(sliderFromPosition(back, c.length), c.value) << c.name;
    EXPECT_LE(back, std::min(c.position, c.length)) << c.name;
  }
}

// Every slider value stands for a position that shows that value again, so the thumb does not
// move when the replay is put where the thumb points; the ends are the file's ends exactly.
TEST(TimelineScale, SliderValuesRoundTripAndKeepTheEnds) {
  for (uint32_t length : {1u, 360u, 129600u, kMaxSliderValue + 1, 3 * kMaxSliderValue + 7, UINT32_MAX}) {
    const int32_t top = sliderMaximum(length);
    EXPECT_EQ(positionFromSlider(0, length), 0u) << length;
    EXPECT_EQ(positionFromSlider(top, length), length) << length;
    EXPECT_EQ(positionFromSlider(-5, length), 0u) << length;
    EXPECT_EQ(positionFromSlider(top + 5, length), length) << length;
    for (int32_t v : {1, top / 3, top / 2, top - 1}) {
      if (v < 0 || v > top) continue;
      EXPECT_EQ(sliderFromPosition(positionFromSlider(v, length), length), v) << length << " " << v;
    }
  }
}

struct PlaceCase {
  uint32_t position;
  const char* text;
};

TEST(TimelineScale, PlaceNamesTheSessionAndItsTime) {
  const std::vector<uint32_t> marks = {720, 2000};  // sessions begin at frames 720 and 2000
  const PlaceCase cases[] = {
      {0, "session 1 00:00"},       {35, "session 1 00:00"},   {36, "session 1 00:01"},
      {719, "session 1 00:19"},     {720, "session 2 00:00"},  {720 + 36 * 30, "session 2 00:30"},
      {1999, "session 2 00:35"},    {2000, "session 3 00:00"}, {2000 + 36 * 3661, "session 3 1:01:01"},
  };
  char text[32];
  for (const PlaceCase& c : cases) {
    formatTimelinePlace(c.position, marks, text, sizeof text);
    EXPECT_EQ(std::string(text), c.text) << c.position;
  }
  formatTimelinePlace(36 * 754, {}, text, sizeof text);
  EXPECT_EQ(std::string(text), "session 1 12:34");
  char small[8];
  formatTimelinePlace(UINT32_MAX, marks, small, sizeof small);
  EXPECT_EQ(std::string(small), "session");  // cut to the buffer, still ended
}

}  // namespace
