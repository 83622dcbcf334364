// The Sectors window's picture on the RecordingSurface: the table's order and its purple and green
// marks, the default pair of laps, the comparison chart's lines, sector marks and hover line, the
// "working" text and the cross on the track. The traces come from a LapTraceBuilder fed by hand:
// car 2 laps in 75 s, car 5 one per cent slower (75.75 s).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/recording.h"
#include "race/standings.h"
#include "results/sectors_view.h"
#include "support/replay_fixture.h"
#include "track/car_marker.h"
#include "track/track.h"

namespace {

using lap_analysis::kSectorSteps;
using lap_analysis::kTraceSteps;

constexpr double kLap = 270000;

struct Car {
  int slot;
  const char* name;
  uint32_t lapFrames;  // constant speed: a lap in this many frames, the first crossing at frame 36
};
constexpr Car kCars[] = {{2, "Ada Lind", 2700}, {5, "Bo Kern", 2727}};

struct Traced {
  Traced() {
    for (const Car& c : kCars) {
      auto d = std::make_unique<Driver>();
      d->entry.slot = uint32_t(c.slot);
      std::strncpy(d->displayName, c.name, sizeof d->displayName - 1);
      std::fill(std::begin(d->trainingCrossings), std::end(d->trainingCrossings), kCrossingEnd);
      for (uint32_t n = 0; n < 3; ++n) d->trainingCrossings[n] = (36 + n * c.lapFrames) * 1000 / 36;
      drivers[c.slot] = std::move(d);
    }
    LapTraceBuilder builder(analysis, drivers);
    for (uint32_t f = 0; f < 36 + 2 * 2727 + 9; ++f) {
      builder.beginFrame();
      builder.sessionClock((f * 100 / 36) << 8);
      for (const Car& c : kCars)
        if (f >= 36) builder.carPosition(uint8_t(c.slot), uint32_t(uint64_t(f - 36) * 270000 / c.lapFrames % 270000));
      builder.endFrame();
    }
    builder.finish();
  }
  DriverSlots drivers;
  LapAnalysis analysis{kLap};
  int trace(int slot, int lap) const { return analysis.indexOf(analysis.find(SessionKind::Training, uint8_t(slot), uint16_t(lap))); }
};

// The colour each text was drawn in.
std::vector<std::pair<std::string, Rgb>> texts(const RecordingSurface& s) {
  std::vector<std::pair<std::string, Rgb>> out;
  Rgb colour{};
  for (const SurfaceCall& c : s.calls) {
    if (c.kind == SurfaceCall::TextColour) colour = c.colour;
    if (c.kind == SurfaceCall::Text) out.push_back({c.text, colour});
  }
  return out;
}

// The points of the lines drawn in `pen`, from each moveTo on.
std::vector<std::vector<std::pair<int, int>>> lines(const RecordingSurface& s, Rgb pen) {
  std::vector<std::vector<std::pair<int, int>>> out;
  Rgb current{};
  for (const SurfaceCall& c : s.calls) {
    if (c.kind == SurfaceCall::Pen) current = c.colour;
    if (current != pen) continue;
    if (c.kind == SurfaceCall::MoveTo) out.push_back({{c.v[0], c.v[1]}});
    if (c.kind == SurfaceCall::LineTo && !out.empty()) out.back().push_back({c.v[0], c.v[1]});
  }
  return out;
}

TEST(SectorsView, TheTableMarksTheSessionsBestPurpleAndTheDriversOwnBestGreen) {
  const Traced t;
  RecordingSurface s;
  drawSectorsTable(t.analysis, t.drivers, SessionKind::Training, s);
  const auto drawn = texts(s);
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].first.substr(0, 6), "Driver");
  // Row by row: the faster car first; its best lap and sectors are the session's, in purple.
  std::vector<std::pair<std::string, Rgb>> expected = {
      {"Ada Lind        ", {0, 0, 0}},
      {"1:15.00", {0, 0, 0}},  // last lap: lap 3, equal to the best but not it
      {"  25.00", {0, 0, 0}},     {"  25.00", {0, 0, 0}},     {"  25.00", {0, 0, 0}},
      {"1:15.00", kSessionBestColour},
      {"  25.00", kSessionBestColour}, {"  25.00", kSessionBestColour}, {"  25.00", kSessionBestColour},
      {"1:15.00", {0, 0, 0}},  // ideal
      {"Bo Kern         ", {0, 0, 0}},
      {"1:15.75", {0, 0, 0}},
      {"  25.25", {0, 0, 0}},     {"  25.25", {0, 0, 0}},     {"  25.25", {0, 0, 0}},
      {"1:15.75", kPersonalBestColour},
      {"  25.25", kPersonalBestColour}, {"  25.25", kPersonalBestColour}, {"  25.25", kPersonalBestColour},
      {"1:15.75", {0, 0, 0}},
  };
  const std::vector<std::pair<std::string, Rgb>> rows(drawn.begin() + 2, drawn.end());
  EXPECT_EQ(rows, expected);

  // The followed car's row lies on the band; without it no band is drawn.
  EXPECT_TRUE(lines(s, kFollowBandColour).empty());
  RecordingSurface followed;
  drawSectorsTable(t.analysis, t.drivers, SessionKind::Training, followed, 5);
  const auto band = lines(followed, kFollowBandColour);
  ASSERT_EQ(band.size(), size_t(followed.lineHeight()));
  EXPECT_EQ(band.front().front().second, 2 + 3 * followed.lineHeight());  // the table's second row
}

// A live race lists only the drivers the server named: the other slots' placeholders stay out.
TEST(SectorsView, TheTableListsOnlyTheShownSlots) {
  const Traced t;
  auto names = [&](uint32_t shown) {
    RecordingSurface s;
    drawSectorsTable(t.analysis, t.drivers, SessionKind::Training, s, kNoSlot, shown);
    std::vector<std::string> out;
    for (const auto& [text, colour] : texts(s))
      if (text == "Ada Lind        " || text == "Bo Kern         ") out.push_back(text);
    return out;
  };
  EXPECT_EQ(names(0xFFFFFFFF), (std::vector<std::string>{"Ada Lind        ", "Bo Kern         "}));
  EXPECT_EQ(names(1u << 5), (std::vector<std::string>{"Bo Kern         "}));
  EXPECT_TRUE(names(1u << 3).empty()) << "a slot without a driver lists nobody";
}

TEST(SectorsView, TheDefaultComparisonIsTheFollowedDriversBestAgainstTheSessionsBest) {
  const Traced t;
  struct Case {
    int followed;
    LapPair expected;
  };
  const Case cases[] = {
      {5, {t.trace(5, 2), t.trace(2, 2)}},
      {2, {t.trace(2, 2), t.trace(5, 2)}},  // the session's best is its own: against the next car's
      {kNoSlot, {t.trace(5, 2), t.trace(2, 2)}},
      {9, {-1, t.trace(2, 2)}},  // a slot without laps
  };
  for (const Case& c : cases) {
    const LapPair p = defaultComparison(t.analysis, SessionKind::Training, c.followed);
    EXPECT_EQ(p.a, c.expected.a) << c.followed;
    EXPECT_EQ(p.b, c.expected.b) << c.followed;
  }
  EXPECT_EQ(defaultComparison(t.analysis, SessionKind::Race, 5).a, -1);
}

TEST(SectorsView, TheChartDrawsTheDeltaTheSpeedsTheSectorEndsAndTheHover) {
  const Traced t;
  const ChartBox box{0, 0, kTraceSteps + 8, 300};  // one pixel column per sample
  RecordingSurface s;
  const LapTrace& slow = t.analysis.traces()[t.trace(5, 2)];
  const LapTrace& fast = t.analysis.traces()[t.trace(2, 2)];
  drawLapCompareChart(t.analysis, slow, fast, box, s, 450);

  // Lap a (red): the delta and its speed; lap b (blue): its speed. One point per sample.
  const auto red = lines(s, {200, 0, 0});
  const auto blue = lines(s, {0, 0, 200});
  ASSERT_EQ(red.size(), 2u);
  ASSERT_EQ(blue.size(), 1u);
  const auto& delta = red[0];
  ASSERT_EQ(delta.size(), size_t(kTraceSteps + 1));
  // The slower lap falls behind steadily: from the zero line up to the top of the delta area.
  for (size_t k = 1; k < delta.size(); ++k) {
    EXPECT_EQ(delta[k].first, delta[k - 1].first + 1);
    EXPECT_LE(delta[k].second, delta[k - 1].second + 1);
  }
  const int zeroY = delta.front().second;
  EXPECT_LT(delta.back().second, zeroY - 50);
  // The slower car's speed line lies below the faster one's all along.
  ASSERT_EQ(red[1].size(), blue[0].size());
  for (size_t k = 0; k < blue[0].size(); ++k) EXPECT_GT(red[1][k].second, blue[0][k].second) << k;

  // The sector ends and the hover line, each through both areas.
  const auto grey = lines(s, {128, 128, 128});
  std::vector<int> verticals;
  for (const auto& l : grey)
    if (l.size() == 2 && l[0].first == l[1].first) verticals.push_back(l[0].first);
  EXPECT_EQ(verticals, (std::vector<int>{4 + kSectorSteps, 4 + kSectorSteps, 4 + 2 * kSectorSteps, 4 + 2 * kSectorSteps}));
  const auto hover = lines(s, kHoverColour);
  ASSERT_EQ(hover.size(), 2u);
  EXPECT_EQ(hover[0][0].first, 4 + 450);
  EXPECT_EQ(compareSampleAt(box, s.lineHeight(), 4 + 450), 450);
  EXPECT_EQ(compareSampleAt(box, s.lineHeight(), 1), -1);

  bool speedLabel = false;
  for (const auto& [text, colour] : texts(s)) speedLabel = speedLabel || text.find("track units/s") != std::string::npos;
  EXPECT_TRUE(speedLabel);
}

TEST(SectorsView, WorkingAndNothingToCompare) {
  RecordingSurface s;
  drawSectorsWorking(423, s);
  ASSERT_EQ(texts(s).size(), 1u);
  EXPECT_EQ(texts(s)[0].first, "working 42%");

  const Traced t;
  RecordingSurface view;
  drawSectorsView(t.analysis, t.drivers, SessionKind::Race, LapPair{}, view);
  EXPECT_EQ(texts(view).back().first, "no laps to compare");
}

TEST(SectorsView, TheHoverCrossStandsOnTheTrackWhereACarThereWouldBe) {
  fixture::TempFolder folder{"sectors_view"};
  ASSERT_EQ(fixture::installOvalTrack(folder.path()), "");
  auto track = Track::load(folder.path().string().c_str(), "ring");
  ASSERT_TRUE(track && track->available());
  track->fitToWindow(640, 480);
  const double length = lapLengthOf(track.get()) * lap_analysis::kTrackUnitsPerRaceUnit;
  for (double part : {0.0, 0.25, 0.6}) {
    Driver car;
    car.seen = 1;
    car.trackPos = uint32_t(part * lapLengthOf(track.get()));
    MarkerPoint at;
    ASSERT_TRUE(carMarkerPoint(car, *track, at));
    RecordingSurface s;
    drawTrackCross(*track, car.trackPos * lap_analysis::kTrackUnitsPerRaceUnit, s);
    const auto cross = lines(s, kHoverColour);
    ASSERT_EQ(cross.size(), 4u) << part;
    // The first arm runs from 6 pixels above and left of the point to below and right of it.
    EXPECT_NEAR(cross[0][0].first, at.x - 6, 1) << part;
    EXPECT_NEAR(cross[0][0].second, at.y - 6, 1) << part;
    EXPECT_NEAR(cross[0][1].first, at.x + 7, 1) << part;
  }
  RecordingSurface none;
  drawTrackCross(*track, -1, none);
  EXPECT_TRUE(none.calls.empty());
  EXPECT_GT(length, 0);
}

}  // namespace
