// The results window's picture on the RecordingSurface: positions after each lap, the lap chart's
// and lap-time chart's lines in the cars' colours, the crosses of invalid laps, the table lines and
// the "no results" text; and a repaint that does not touch the heap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/recording.h"
#include "results/results.h"
#include "race/standings.h"
#include "results/results_view.h"
#include "support/heap_count.h"
#include "track/car_marker.h"


namespace {

constexpr uint32_t kInv = kCrossingInvalidLap;

struct CarPlan {
  int slot;
  uint32_t carType;
  const char* name;
  std::vector<uint32_t> training, race;
};

void fillTable(uint32_t* table, const std::vector<uint32_t>& times) {
  std::fill(table, table + kCrossingTableSize, kCrossingEnd);
  std::copy(times.begin(), times.end(), table);
}

// Slot 2 leads lap 0 and 2, slot 5 passes it on lap 1; slot 9 crosses twice and has an invalid
// lap. In training slot 5 sets the best lap on its second crossing, slot 2 beats it on its third.
const std::vector<CarPlan> kCars = {
    {2, 0, "Ada Lind", {1000, 71000, 131000}, {1000, 61000, 121000}},
    {5, 3, "Bo Kern", {2000, 67000}, {1500, 60000, 122000}},
    {9, 5, "Cy Moss", {3000, 90000 | kInv}, {2000, 90000 | kInv}},
};

struct Meeting {
  Meeting() {
    for (const CarPlan& c : kCars) {
      auto driver = std::make_unique<Driver>();
      driver->entry.carType = c.carType;
      driver->entry.slot = uint32_t(c.slot);
      std::strncpy(driver->displayName, c.name, sizeof driver->displayName - 1);
      fillTable(driver->trainingCrossings, c.training);
      fillTable(driver->raceCrossings, c.race);
      drivers[c.slot] = std::move(driver);
    }
    results->loadFromDrivers(drivers);
  }
  DriverSlots drivers;
  std::unique_ptr<Results> results = std::make_unique<Results>();
};

struct PositionCase {
  SessionKind kind;
  int slot, lap, position;
};

TEST(ResultsView, PositionAfterEachLap) {
  const Meeting m;
  const PositionCase cases[] = {
      {SessionKind::Race, 2, 0, 1},     {SessionKind::Race, 5, 0, 2},     {SessionKind::Race, 9, 0, 3},
      {SessionKind::Race, 5, 1, 1},     {SessionKind::Race, 2, 1, 2},     {SessionKind::Race, 9, 1, 3},
      {SessionKind::Race, 2, 2, 1},     {SessionKind::Race, 5, 2, 2},     {SessionKind::Race, 9, 2, 0},
      {SessionKind::Race, 0, 0, 0},  // an empty slot
      {SessionKind::Training, 2, 0, 0},  // the first crossing has no time
      {SessionKind::Training, 5, 1, 1}, {SessionKind::Training, 2, 1, 2},
      {SessionKind::Training, 9, 1, 0},  // its only lap is invalid
      {SessionKind::Training, 2, 2, 1}, {SessionKind::Training, 5, 2, 0},  // no third crossing
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "session " << int(c.kind) << " slot " << c.slot << " lap " << c.lap);
    EXPECT_EQ(positionAfterLap(m.results->session(c.kind), c.slot, c.lap), c.position);
  }
  // The one-pass table that the chart draws from agrees with every single answer.
  for (SessionKind kind : {SessionKind::Training, SessionKind::Race}) {
    LapPositions positions;
    positionsAfterLaps(m.results->session(kind), positions);
    for (int slot = 0; slot < kSlots; ++slot)
      for (int lap = 0; lap < int(kMaxLaps); ++lap)
        ASSERT_EQ(positions[slot][lap], positionAfterLap(m.results->session(kind), slot, lap))
            << "session " << int(kind) << " slot " << slot << " lap " << lap;
  }
}

// The points of each line the chart drew: a line starts at a pen change or a moveTo.
struct Line {
  Rgb colour;
  std::vector<std::pair<int, int>> points;
};
std::vector<Line> linesOf(const RecordingSurface& s) {
  std::vector<Line> lines;
  Rgb pen{};
  for (const SurfaceCall& call : s.calls) {
    if (call.kind == SurfaceCall::Pen) pen = call.colour;
    if (call.kind == SurfaceCall::MoveTo) lines.push_back(Line{pen, {{call.v[0], call.v[1]}}});
    if (call.kind == SurfaceCall::LineTo && !lines.empty()) lines.back().points.push_back({call.v[0], call.v[1]});
  }
  return lines;
}

const Line* lineIn(const std::vector<Line>& lines, Rgb colour, size_t points) {
  for (const Line& line : lines)
    if (line.colour == colour && line.points.size() == points) return &line;
  return nullptr;
}

Rgb colourOf(uint32_t carType) { return markerColoursFor(carType).fill; }

TEST(ResultsView, LapChartDrawsEachCarsPositionsInItsColour) {
  const Meeting m;
  RecordingSurface s;
  const ChartBox box{100, 50, 300, 200};
  drawLapChart(m.results->session(SessionKind::Race), m.drivers, box, s);
  const std::vector<Line> lines = linesOf(s);
  const Line* ada = lineIn(lines, colourOf(0), 3);
  const Line* bo = lineIn(lines, colourOf(3), 3);
  const Line* cy = lineIn(lines, colourOf(5), 2);
  ASSERT_TRUE(ada && bo && cy);
  // Lap 0 at the left edge of the plot, the last lap at its right edge; first place on top.
  EXPECT_LT(ada->points[0].first, bo->points[1].first);
  EXPECT_EQ(ada->points[2].first, bo->points[2].first);
  EXPECT_GT(ada->points[2].first, ada->points[1].first);
  EXPECT_LT(ada->points[0].second, bo->points[0].second);  // lap 0: Ada first
  EXPECT_GT(ada->points[1].second, bo->points[1].second);  // lap 1: Bo first
  EXPECT_LT(ada->points[2].second, bo->points[2].second);  // lap 2: Ada again
  EXPECT_EQ(cy->points[1].second, std::max({ada->points[1].second, bo->points[1].second, cy->points[1].second}));
  for (const Line& line : lines)
    for (auto [x, y] : line.points) {
      EXPECT_GE(x, box.x);
      EXPECT_LE(x, box.x + box.width);
      EXPECT_GE(y, box.y);
      EXPECT_LE(y, box.y + box.height);
    }
  EXPECT_EQ(s.pen, Rgb{}) << "the pen is put back";
}

TEST(ResultsView, LapTimeChartDrawsValidLapsAndCrossesInvalidOnes) {
  const Meeting m;
  RecordingSurface s;
  const ChartBox box{0, 0, 400, 300};
  drawLapTimeChart(m.results->session(SessionKind::Race), m.drivers, box, s);
  const std::vector<Line> lines = linesOf(s);
  // Ada: 60 s then 60 s; Bo: 58.5 s then 62 s (slower laps stand higher).
  const Line* ada = lineIn(lines, colourOf(0), 2);
  const Line* bo = lineIn(lines, colourOf(3), 2);
  ASSERT_TRUE(ada && bo);
  EXPECT_EQ(ada->points[0].second, ada->points[1].second);
  EXPECT_GT(bo->points[0].second, ada->points[0].second);
  EXPECT_LT(bo->points[1].second, ada->points[1].second);
  EXPECT_EQ(bo->points[0].second, box.y + box.height - 4) << "the fastest lap on the floor";
  // Cy's only lap is invalid: a cross of two strokes on the plot's floor, in its colour.
  int strokes = 0;
  for (const Line& line : lines)
    if (line.colour == colourOf(5)) {
      ASSERT_EQ(line.points.size(), 2u);
      EXPECT_NE(line.points[0].first, line.points[1].first);
      EXPECT_NE(line.points[0].second, line.points[1].second);
      ++strokes;
    }
  EXPECT_EQ(strokes, 2);
  // Every valid lap has a dot in its car's colour, centred on its point; pen and brush are put back.
  int dots = 0;
  Rgb brush{};
  for (const SurfaceCall& call : s.calls) {
    if (call.kind == SurfaceCall::Brush) brush = call.colour;
    if (call.kind != SurfaceCall::Ellipse) continue;
    ++dots;
    const std::pair<int, int> centre{(call.v[0] + call.v[2] - 1) / 2, (call.v[1] + call.v[3] - 1) / 2};
    const Line* line = brush == colourOf(0) ? ada : brush == colourOf(3) ? bo : nullptr;
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(centre == line->points[0] || centre == line->points[1]);
  }
  EXPECT_EQ(dots, 4);
  EXPECT_EQ(s.pen, Rgb{});
  EXPECT_EQ(s.brush, (Rgb{255, 255, 255}));
}

std::vector<std::string> textsOf(const RecordingSurface& s) {
  std::vector<std::string> texts;
  for (const SurfaceCall& call : s.calls)
    if (call.kind == SurfaceCall::Text) texts.push_back(call.text);
  return texts;
}

TEST(ResultsView, TableShowsTheChosenSessionsClassification) {
  const Meeting m;
  struct Case {
    SessionKind kind;
    std::vector<std::string> lines;  // the texts before the charts' titles
  } cases[] = {
      {SessionKind::Race,
       {" Training  [Race]  (Tab: switch)", "Pos Driver               Car  Laps     Best Gap          Inv",
        " 1. Ada Lind             ???     3  1:00.00 leader         0",
        " 2. Bo Kern              ???     3    58.50 +1.00          0",
        " 3. Cy Moss              ???     2          +1 lap         1"}},
      {SessionKind::Training,
       {"[Training]  Race   (Tab: switch)", "Pos Driver               Car  Laps     Best Gap          Inv",
        " 1. Ada Lind             ???     3  1:00.00 leader         0",
        " 2. Bo Kern              ???     2  1:05.00 +5.00          0",
        "    Cy Moss              ???     2                         1"}},  // no valid lap: no place
  };
  for (const Case& c : cases) {
    RecordingSurface s;
    drawResultsView(m.results.get(), &m.drivers, c.kind, s);
    std::vector<std::string> texts = textsOf(s);
    ASSERT_GE(texts.size(), c.lines.size() + 2);
    texts.resize(c.lines.size());
    EXPECT_EQ(texts, c.lines);
  }
}

// A replay's picture names the moment it shows on the session line, right of the session names;
// without a moment (a live race) nothing more is drawn.
TEST(ResultsView, TheSessionLineNamesTheMomentOfAReplay) {
  const Meeting m;
  struct Case {
    ResultsMoment moment;
    const char* text;
  } cases[] = {{ResultsMoment::AsOfNow, "[As of now]  Final  (N)"}, {ResultsMoment::Final, " As of now  [Final] (N)"}};
  RecordingSurface plain;
  drawResultsView(m.results.get(), &m.drivers, SessionKind::Race, plain);
  for (const Case& c : cases) {
    RecordingSurface s;
    drawResultsView(m.results.get(), &m.drivers, SessionKind::Race, s, kNoSlot, c.moment);
    ASSERT_EQ(s.calls.size(), plain.calls.size() + 1) << c.text;
    int found = 0;
    for (const SurfaceCall& call : s.calls) {
      if (call.kind != SurfaceCall::Text || call.text != c.text) continue;
      ++found;
      EXPECT_EQ(call.v[0], 2 + kResultsMomentColumn * s.maxCharWidth());
      EXPECT_EQ(call.v[1], 2);
    }
    EXPECT_EQ(found, 1) << c.text;
  }
}

TEST(ResultsView, WithoutResultsSaysSo) {
  const Meeting m;
  for (bool withDrivers : {false, true}) {
    RecordingSurface s;
    drawResultsView(nullptr, withDrivers ? &m.drivers : nullptr, SessionKind::Race, s);
    EXPECT_EQ(textsOf(s), std::vector<std::string>{"no results"});
  }
}

bool sameCall(const SurfaceCall& x, const SurfaceCall& y) {
  if (x.kind != y.kind || x.text != y.text || !(x.colour == y.colour)) return false;
  return std::equal(x.v, x.v + 8, y.v);
}

bool sameCalls(const std::vector<SurfaceCall>& a, const std::vector<SurfaceCall>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameCall);
}

bool draws(const SurfaceCall& call) {
  return call.kind != SurfaceCall::Pen && call.kind != SurfaceCall::Brush && call.kind != SurfaceCall::TextColour;
}

// The calls cut into runs, each starting at a change of pen, or of brush after drawing (a car's
// line starts with its pen and brush; the chart puts them back at its end).
std::vector<std::vector<SurfaceCall>> runsByPen(const std::vector<SurfaceCall>& calls) {
  std::vector<std::vector<SurfaceCall>> runs(1);
  for (const SurfaceCall& call : calls) {
    const bool afterDrawing = !runs.back().empty() && draws(runs.back().back());
    if (call.kind == SurfaceCall::Pen || (call.kind == SurfaceCall::Brush && afterDrawing)) runs.emplace_back();
    runs.back().push_back(call);
  }
  return runs;
}

SurfaceCall shifted(SurfaceCall call, int dx, int dy) {
  if (call.kind == SurfaceCall::MoveTo || call.kind == SurfaceCall::LineTo || call.kind == SurfaceCall::Ellipse) {
    call.v[0] += dx;
    call.v[1] += dy;
  }
  if (call.kind == SurfaceCall::Ellipse) {
    call.v[2] += dx;
    call.v[3] += dy;
  }
  return call;
}

// A followed car's lines are the ones it has unfollowed, moved after every other car's and drawn
// three times: as they are, a pixel right, a pixel down. Everything else is drawn as before; a
// followed slot that is no car of the session changes nothing.
TEST(ResultsView, TheFollowedCarsChartLinesComeLastAndThicker) {
  const Meeting m;
  using Chart = void (*)(const SessionResults&, const DriverSlots&, ChartBox, Surface&, int);
  const Chart charts[] = {drawLapChart, drawLapTimeChart};
  int drawing = 0;  // cases in which the followed car draws anything
  for (Chart chart : charts)
    for (SessionKind kind : {SessionKind::Training, SessionKind::Race})
      for (int followed : {2, 5, 9}) {
        SCOPED_TRACE(testing::Message() << (chart == drawLapChart ? "lap chart" : "lap times") << ", session "
                                        << int(kind) << ", car " << followed);
        const SessionResults& session = m.results->session(kind);
        const ChartBox box{10, 20, 300, 200};
        RecordingSurface plain, absent, marked;
        chart(session, m.drivers, box, plain, kNoSlot);
        chart(session, m.drivers, box, absent, 4);
        chart(session, m.drivers, box, marked, followed);
        EXPECT_TRUE(sameCalls(absent.calls, plain.calls)) << "slot 4 holds no car";

        std::vector<std::vector<SurfaceCall>> runs = runsByPen(plain.calls);
        const Rgb colour = colourOf(m.drivers[followed]->entry.carType);
        auto mine = std::find_if(runs.begin(), runs.end(), [&](const auto& run) {
          return !run.empty() && run[0].kind == SurfaceCall::Pen && run[0].colour == colour;
        });
        ASSERT_NE(mine, runs.end());
        std::vector<SurfaceCall> thick;
        size_t head = 0;  // its pen and brush
        while (head < mine->size() && !draws((*mine)[head])) thick.push_back((*mine)[head++]);
        for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}})
          for (size_t i = head; i < mine->size(); ++i) thick.push_back(shifted((*mine)[i], dx, dy));
        drawing += thick.size() > head;
        runs.erase(mine);
        // After the other cars' runs, before pen and brush are put back.
        auto carRun = [&](const auto& run) {
          for (const CarPlan& car : kCars)
            if (!run.empty() && run[0].kind == SurfaceCall::Pen && run[0].colour == colourOf(car.carType)) return true;
          return false;
        };
        auto last = std::find_if(runs.rbegin(), runs.rend(), carRun);
        runs.insert(last.base(), thick);
        std::vector<SurfaceCall> expected;
        for (const auto& run : runs) expected.insert(expected.end(), run.begin(), run.end());
        EXPECT_TRUE(sameCalls(marked.calls, expected));
      }
  EXPECT_GE(drawing, 10) << "only Cy's lap chart has no position to draw";
}

// The followed car's table row lies on the follow band; no other row, and nobody followed: no band.
TEST(ResultsView, TheFollowedCarsRowLiesOnTheBand) {
  const Meeting m;
  auto bands = [](const RecordingSurface& s) {
    std::vector<size_t> at;
    for (size_t i = 0; i < s.calls.size(); ++i)
      if (s.calls[i].kind == SurfaceCall::Pen && s.calls[i].colour == kFollowBandColour) at.push_back(i);
    return at;
  };
  RecordingSurface plain;
  drawResultsView(m.results.get(), &m.drivers, SessionKind::Race, plain);
  EXPECT_TRUE(bands(plain).empty());
  struct Case {
    int slot, row;  // the race's rows: Ada (2), Bo (5), Cy (9)
    const char* name;
  } cases[] = {{2, 0, "Ada Lind"}, {5, 1, "Bo Kern"}, {9, 2, "Cy Moss"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSurface s;
    drawResultsView(m.results.get(), &m.drivers, SessionKind::Race, s, c.slot);
    const std::vector<size_t> at = bands(s);
    ASSERT_EQ(at.size(), 1u);
    RecordingSurface band(s.lineHeight(), s.maxCharWidth());
    drawFollowBand(band, kResultsHeaderRows + c.row, kResultsColumns);
    ASSERT_LE(at[0] + band.calls.size(), s.calls.size());
    EXPECT_TRUE(sameCalls({s.calls.begin() + at[0], s.calls.begin() + at[0] + band.calls.size()}, band.calls));
    const SurfaceCall& text = s.calls[at[0] + band.calls.size()];
    EXPECT_EQ(text.kind, SurfaceCall::Text);
    EXPECT_NE(text.text.find(c.name), std::string::npos) << "the band lies under the car's own row";
    EXPECT_EQ(text.v[1], 2 + (kResultsHeaderRows + c.row) * s.lineHeight());
  }
}

// Draws nothing, allocates nothing: for counting the heap during a repaint.
TEST(ResultsView, RepaintDoesNotAllocate) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers bring their own allocation functions: the heap is not counted";
#endif
  const Meeting m;
  CountingSurface s{13, 8};
  const long before = heapAllocations();
  for (SessionKind kind : {SessionKind::Training, SessionKind::Race}) {
    drawResultsView(m.results.get(), &m.drivers, kind, s);
    drawResultsView(m.results.get(), &m.drivers, kind, s, 5);
  }
  EXPECT_EQ(heapAllocations(), before);
}

}  // namespace
